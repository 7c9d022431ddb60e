#pragma once
// The bitmap character: a texture record of the packs' format that lies inside the movie's
// file image, prepared in place and drawn, for the shapes whose fill it is, as one textured
// quad of its screen size through the current draw matrix.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"

namespace frontend {

inline constexpr uint32_t kSwfBitmapConstructAt = FrontEndEntry(0xF0);           // (id) -> this
inline constexpr uint32_t kSwfBitmapSetTextureAt = FrontEndEntry(0xF1);          // (record, length)
inline constexpr uint32_t kSwfBitmapReleaseTextureAt = FrontEndEntry(0xF2);      // ()
inline constexpr uint32_t kSwfBitmapDrawAt = FrontEndEntry(0xF3);                // (colour transform or null)
inline constexpr uint32_t kSwfBitmapDestructAt = FrontEndEntry(0xF4);            // ()
inline constexpr uint32_t kSwfBitmapDeletingDestructorAt = FrontEndEntry(0xF5);  // (flags) -> this

inline constexpr uint32_t kSwfTextureHeaderBytes = 64;

struct SwfBitmap {
  SwfCharacter base;                       // +0
  float screenWidth;                       // +40
  float screenHeight;                      // +44
  uint8_t texture[kSwfTextureHeaderBytes]; // +48  copy of the prepared record's header
  uint32_t recordLength;                   // +112
};
static_assert(sizeof(SwfBitmap) == 116 && offsetof(SwfBitmap, texture) == 48 &&
              offsetof(SwfBitmap, recordLength) == 112);

// The quad's vertex alpha and depth; they stand in for the image's values.
GUEST_STAND_IN_VALUE(float, kSwfBitmapVertexAlpha, 30, 0x1E000, 1.0f);
GUEST_STAND_IN_VALUE(float, kSwfBitmapDepth, 30, 0x1E004, 0.0f);

struct SwfBitmapOps {
  static uint32_t Vtable();
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id);
  static void SetTexture(X86Context& c, uint32_t self, uint32_t record, uint32_t length);
  static void ReleaseTexture(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self, uint32_t colorTransform);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace frontend
