#pragma once
// The portable half of the texture cache: keys made from the guest bytes, the change count
// and the extension's salt, and the conversion of every face and level into 0xAARRGGBB
// pixels that the extension sees before they go to the GPU.

#include <cstdint>
#include <span>
#include <vector>

#include "host/gpu/backend.h"
#include "host/gpu/resource.h"

namespace gpu {

// The change count of the cached texture at a guest data address (0 when none). A lock of
// the texture raises it, so the next draw uploads it again even when sampling the bytes
// would miss the change.
uint32_t TextureChangeCount(uint32_t data);
void NoteTextureChange(uint32_t data);
void ResetTextureChangeCounts();  // tests

// The cache key of a texture: fingerprint of its guest bytes, its change count, its
// palette (format 11) and the extension's salt. 0 when its bytes lie outside the space.
uint64_t TextureKey(const TextureDesc& desc, std::span<const uint32_t> palette, Extension* extension);

// One face and level, converted and seen by the extension.
struct UploadImage {
  uint32_t face = 0, level = 0;
  ArgbImage image;
};
// Every face (6 for a cube map) and level of the texture, in that order.
std::vector<UploadImage> PrepareUpload(const TextureDesc& desc, std::span<const uint32_t> palette,
                                       Extension* extension);

}  // namespace gpu
