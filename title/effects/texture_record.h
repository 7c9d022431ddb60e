#pragma once
// The 64-byte record that describes every picture the title draws from its packs and level
// cells. The particle, sprite and trail drawing read its size, texture and palette; the
// texture cache of the scene prepares, decodes and releases what it owns.

#include <cstddef>
#include <cstdint>

namespace effects {

struct TextureRecord {
  int16_t width;
  int16_t height;
  uint16_t flags;
  int16_t ringIndex;      // the decode ring's entry that holds the decoded texture
  uint32_t data;          // in the file an offset; then the data's address, or the created texture
  uint32_t decoded;       // the decoded texture of a compressed record, 0 while not decoded
  uint32_t palette;       // 0 when none
  int32_t lastUse;        // 0 in the file; -1 once prepared; then the frame that last drew it
  uint8_t pad24[8];
  uint32_t drawLists[8];  // the platform layer's draw-command list heads for this frame
};
static_assert(sizeof(TextureRecord) == 64);
static_assert(offsetof(TextureRecord, data) == 8 && offsetof(TextureRecord, palette) == 16);
static_assert(offsetof(TextureRecord, lastUse) == 20 && offsetof(TextureRecord, drawLists) == 32);

enum TextureRecordFlags : uint16_t {
  kTextureKeepsColours = 0x0008,  // palette colours are used as they are
  kTextureHasPointers = 0x0100,   // compressed: the data holds pointers to relocate
  kTextureOwnsObjects = 0x4000,   // the record owns GPU objects to release
};

}  // namespace effects
