#pragma once
// The fixed-function vertex pipeline as one HLSL vertex shader (vs_5_0, entry main):
// transformation, lighting, texture-coordinate generation and transforms, fog; or the
// pass-through of already transformed vertices.

#include <cstdint>
#include <string>

#include "host/shaders/keys.h"

namespace gpu {

// Everything the text depends on is in the arguments; matrices, material, lights and fog
// values are draw constants. Never fails.
std::string GenerateFixedVertexHlsl(uint16_t input_mask, bool pretransformed, uint64_t layout_word,
                                    const FixedVertexKey& key);

}  // namespace gpu
