#pragma once
// The fixed-function texture stages of the pixel pipeline as HLSL expressions: one stage
// argument, and one stage operation over its arguments.

#include <cstdint>
#include <string>

namespace gpu {

// The expression of an argument code (source in bits 0..3, complement 0x10, alpha
// replicate 0x20) on the colour (.rgb) or alpha (.a) channel.
std::string StageArgument(uint32_t code, int stage, bool alpha);

// The expression of a stage operation over the argument expressions a1, a2, a0:
// three components on the colour channel, one on the alpha channel.
std::string EmitStageOperation(uint32_t operation, const std::string& a1, const std::string& a2,
                               const std::string& a0, int stage, bool alpha);

}  // namespace gpu
