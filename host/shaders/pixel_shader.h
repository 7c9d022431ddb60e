#pragma once
// Pixel shaders (ps_5_0, entry main) from a pixel-shader key: texture fetches by
// addressing mode, alpha kill, register combiners or fixed-function stage blending,
// specular add, fog, alpha test and the final colour.

#include <string>

#include "host/shaders/keys.h"

namespace gpu {

// The whole pixel shader. Depends only on the key and the current hooks' texts.
std::string GeneratePixelHlsl(const PixelShaderKey& key);

// The lines that define stage N's texture result tN on the combiner path.
std::string EmitTextureMode(const PixelShaderKey& key, int stage);

// The texture mode of a stage on the combiner path.
inline uint32_t StageTextureMode(const PixelShaderKey& key, int stage) {
  return (key.texture_modes >> (5 * stage)) & 31;
}

}  // namespace gpu
