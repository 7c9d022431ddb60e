/*
 * Keeps one process-wide change count for each guest data address, behind a mutex, and feeds it
 * into the texture keys, so that a noted change counts even when the fingerprint stays the same.
 * The upload half converts a texture face by face and level by level. It lets the extension edit
 * the pixels in place before the caller receives them.
 */
#include "host/gpu/texture_cache.h"

#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "host/runtime/memory.h"
#include "host/shaders/hash.h"
#include "host/shaders/keys.h"

namespace gpu {
namespace {

struct Counts {
  std::mutex mutex;
  std::unordered_map<uint32_t, uint32_t> map;
};
// Never deleted, so the lock and the map stay usable while other statics are destroyed at exit.
Counts& TheCounts() {
  static Counts* c = new Counts;
  return *c;
}

}  // namespace

uint32_t TextureChangeCount(uint32_t data) {
  Counts& c = TheCounts();
  std::lock_guard lock(c.mutex);
  // find adds no entry, so asking about unchanged addresses does not grow the map.
  auto it = c.map.find(data);
  return it == c.map.end() ? 0 : it->second;
}

void NoteTextureChange(uint32_t data) {
  Counts& c = TheCounts();
  std::lock_guard lock(c.mutex);
  ++c.map[data];
}

void ResetTextureChangeCounts() {
  Counts& c = TheCounts();
  std::lock_guard lock(c.mutex);
  c.map.clear();
}

uint64_t TextureKey(const TextureDesc& desc, std::span<const uint32_t> palette, Extension* extension) {
  auto bytes = memory::HostSpan(desc.data, TextureByteSize(desc));
  if (!bytes) return 0;
  std::optional<std::span<const uint8_t>> pal;
  // Starts as zeros, so a palette of fewer than 256 entries is keyed as if padded with zeros.
  std::array<uint8_t, 1024> buffer{};
  if (desc.format == kFmtP8) {
    std::memcpy(buffer.data(), palette.data(), std::min<size_t>(palette.size(), 256) * 4);
    pal = std::span<const uint8_t>(buffer);
  }
  uint64_t salt = extension ? extension->TextureKeySalt(desc) : 0;
  return TextureCacheKey(MemoryFingerprint(*bytes), TextureChangeCount(desc.data), pal, salt);
}

std::vector<UploadImage> PrepareUpload(const TextureDesc& desc, std::span<const uint32_t> palette,
                                       Extension* extension) {
  std::vector<UploadImage> out;
  const uint32_t faces = desc.cube ? 6 : 1;
  for (uint32_t face = 0; face < faces; ++face)
    for (uint32_t level = 0; level < desc.levels; ++level) {
      UploadImage u;
      u.face = face, u.level = level;
      u.image = ConvertToArgb(desc, face, level, palette);
      // An empty image skips the extension but is still stored, which keeps a face and level at
      // index face * levels + level.
      if (extension && !u.image.pixels.empty()) {
        TextureUpload t;
        t.desc = &desc;
        t.format = &FormatTable(desc.format);
        t.face = face, t.level = level;
        t.pixels = u.image.pixels.data();
        // The depth slices count as one tall image, so the extension gets them all in a single
        // call.
        t.width = u.image.width, t.height = u.image.height * u.image.depth;
        t.pitch = u.image.pitch();
        extension->TextureUploaded(t);
      }
      out.push_back(std::move(u));
    }
  return out;
}

}  // namespace gpu
