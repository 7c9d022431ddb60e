#pragma once
// The console's register combiners as HLSL: general combiner stages (an RGB and an
// alpha portion each) and the final combiner, on the combiner path of the pixel shader.

#include <cstdint>
#include <string>

#include "host/shaders/keys.h"

namespace gpu {

// Bits of PixelShaderKey::combiner_count above the stage count.
inline constexpr uint32_t kCombinerMuxMsb = 0x100;
inline constexpr uint32_t kCombinerUniqueC0 = 0x1000;
inline constexpr uint32_t kCombinerUniqueC1 = 0x10000;
// Flags of final_inputs_efg.
inline constexpr uint32_t kFinalClampSum = 0x80;
inline constexpr uint32_t kFinalInvertV1 = 0x40;
inline constexpr uint32_t kFinalInvertR0 = 0x20;
// The stage number of the final combiner.
inline constexpr int kFinalCombinerStage = 8;

// What the emitters share while one pixel shader's combiners are written.
struct CombinerContext {
  explicit CombinerContext(const PixelShaderKey& k) : key(k) {}
  const PixelShaderKey& key;
  int stage = 0;
  std::string final_e, final_f;  // the final combiner's E and F inputs, once built
  bool clamp_sum = false, invert_v1 = false, invert_r0 = false;
  std::string text;              // the stages written so far
};

// One 8-bit input field: register in bits 0..3, alpha channel in bit 4, mapping in 5..7.
struct CombinerInputField {
  uint32_t reg;
  bool alpha_channel;
  uint32_t mapping;
  static CombinerInputField FromByte(uint32_t byte) {
    return {byte & 15, ((byte >> 4) & 1) != 0, (byte >> 5) & 7};
  }
};

// The expression of one input in an RGB (float3) or alpha (float) portion.
std::string CombinerInput(const CombinerContext& context, const CombinerInputField& input,
                          bool alpha_portion);
// The expression scaled or biased by an output mapping code (0, 8, ... 56).
std::string ApplyOutputMapping(const std::string& x, uint32_t code);
// Appends one portion's computations to the context's text; returns its register writes.
std::string EmitGeneralCombiner(CombinerContext& context, uint32_t inputs, uint32_t outputs,
                                bool alpha_portion);
// The general stages and the final combiner (or the fogged r0 without one), ending with
// the definition of outc.
std::string EmitCombiners(const PixelShaderKey& key);

}  // namespace gpu
