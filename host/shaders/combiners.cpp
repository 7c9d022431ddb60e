/*
 * Writes the HLSL text of a pixel shader's register combiners from the packed words of a
 * PixelShaderKey. EmitCombiners runs the general stages in order, each as an RGB and an alpha
 * portion, then adds the final combiner or a plain fog blend. Inputs get their register from
 * RegisterText and their swizzle and mapping from CombinerInput. The CombinerContext carries the
 * stage number, the final combiner's flags and the E and F texts, which must be set before an
 * input that depends on them is built.
 */
#include "host/shaders/combiners.h"

#include "host/shaders/declarations.h"

namespace gpu {
namespace {

constexpr const char kZero[] = "float4(0,0,0,0)";

std::string RegisterText(const CombinerContext& context, uint32_t reg) {
  const PixelShaderKey& key = context.key;
  bool final = context.stage == kFinalCombinerStage;
  int s = context.stage;
  switch (reg) {
    case 1: {
      // With unique constants stage 3 reads pc[6] and pc[7]; without them the general stages share
      // pc[0] and pc[1]. Eight stages fill 0 to 15, so the final combiner's pair is 16 and 17.
      int index = final ? 16 : (key.combiner_count & kCombinerUniqueC0) ? 2 * s : 0;
      return FormatText("pc[%d]", index);
    }
    case 2: {
      int index = final ? 17 : (key.combiner_count & kCombinerUniqueC1) ? 2 * s + 1 : 1;
      return FormatText("pc[%d]", index);
    }
    case 3: return "fogin";
    case 4: return "v0";
    case 5: return "v1";
    case 8: return "t0";
    case 9: return "t1";
    case 10: return "t2";
    case 11: return "t3";
    case 12: return "r0";
    case 13: return "r1";
    case 14:
      return FormatText("%s(float4(%s.rgb + %s.rgb, 0))", context.clamp_sum ? "saturate" : "",
                        context.invert_v1 ? "(1 - v1)" : "v1", context.invert_r0 ? "(1 - r0)" : "r0");
    case 15:
      // The E times F product exists only once the final combiner has built E and F;
      // anywhere else it reads zero.
      if (context.final_e.empty() || context.final_f.empty()) return kZero;
      return "float4(" + context.final_e + " * " + context.final_f + ", 0)";
    default: return kZero;  // 0 and the unused codes 6, 7
  }
}

// The register a destination code writes, or null for one that cannot be written.
const char* WritableRegister(uint32_t code) {
  switch (code) {
    case 4: return "v0";
    case 5: return "v1";
    case 8: return "t0";
    case 9: return "t1";
    case 10: return "t2";
    case 11: return "t3";
    case 12: return "r0";
    case 13: return "r1";
    default: return nullptr;
  }
}

}  // namespace

std::string CombinerInput(const CombinerContext& context, const CombinerInputField& input,
                          bool alpha_portion) {
  std::string x = RegisterText(context, input.reg);
  if (alpha_portion)
    x += input.alpha_channel ? ".a" : ".b";
  else
    x += input.alpha_channel ? ".aaa" : ".rgb";
  // For x = 0.75 the mappings 0 to 7 give 0.75, 0.25, 0.5, -0.5, 0.25, -0.25, 0.75 and -0.75. Only
  // 6 and 7 take a negative register value as it is instead of as zero.
  switch (input.mapping) {
    case 0: return "max(" + x + ", 0)";
    case 1: return "(1 - saturate(" + x + "))";
    case 2: return "(2 * max(" + x + ", 0) - 1)";
    case 3: return "(-2 * max(" + x + ", 0) + 1)";
    case 4: return "(max(" + x + ", 0) - 0.5)";
    case 5: return "(-max(" + x + ", 0) + 0.5)";
    case 6: return x;
    default: return "-" + x;
  }
}

// x must bind as one term, since operators are pasted next to it: a bare p + q would have only q
// scaled. Codes 40 and 56 leave it unchanged.
std::string ApplyOutputMapping(const std::string& x, uint32_t code) {
  switch (code) {
    case 8: return "(" + x + " - 0.5)";
    case 16: return "(" + x + " * 2)";
    case 24: return "((" + x + " - 0.5) * 2)";
    case 32: return "(" + x + " * 4)";
    case 48: return "(" + x + " / 2)";
    default: return x;
  }
}

// The register writes are handed back rather than appended, so that EmitCombiners can place them
// after both portions have read the old registers.
std::string EmitGeneralCombiner(CombinerContext& context, uint32_t inputs, uint32_t outputs,
                                bool alpha_portion) {
  const char* type = alpha_portion ? "float" : "float3";
  const char* channel = alpha_portion ? "a" : "rgb";
  const char* suffix = alpha_portion ? "a" : "c";
  auto input = [&](int shift) {
    return CombinerInput(context, CombinerInputField::FromByte((inputs >> shift) & 0xFF), alpha_portion);
  };
  std::string a = input(24), b = input(16), c = input(8), d = input(0);

  std::string ab = (outputs & 0x2000) ? "dot(" + a + ", " + b + ")" : "(" + a + " * " + b + ")";
  std::string cd = (outputs & 0x1000) ? "dot(" + c + ", " + d + ")" : "(" + c + " * " + d + ")";
  // Moves bits 15 to 17 down to 3 to 5, which gives a multiple of 8; the mask drops the dot and
  // mux bits below them.
  uint32_t mapping = (outputs >> 12) & 0x38;

  context.text += FormatText("%s ab%s = clamp((%s)%s, -1, 1);\n", type, suffix, type,
                             ApplyOutputMapping(ab, mapping).c_str());
  context.text += FormatText("%s cd%s = clamp((%s)%s, -1, 1);\n", type, suffix, type,
                             ApplyOutputMapping(cd, mapping).c_str());
  std::string sum;
  // Both branches use the unmapped products, so the output mapping applies to the result once. The
  // mux takes CD when its test on r0.a holds, otherwise AB.
  if (outputs & 0x4000) {
    const char* test = (context.key.combiner_count & kCombinerMuxMsb) ? "r0.a >= 0.5"
                                                                      : "(uint(r0.a * 255) & 1) == 1";
    sum = FormatText("((%s) ? (%s)%s : (%s)%s)", test, type, cd.c_str(), type, ab.c_str());
  } else {
    sum = "(" + ab + " + " + cd + ")";
  }
  context.text += FormatText("%s ms%s = clamp((%s)%s, -1, 1);\n", type, suffix, type,
                             ApplyOutputMapping(sum, mapping).c_str());

  // Order matters when destinations coincide: the later write wins, so the sum overrides CD and CD
  // overrides AB.
  std::string writes;
  if (const char* r = WritableRegister((outputs >> 4) & 15)) {
    writes += FormatText("%s.%s = ab%s;\n", r, channel, suffix);
    if (!alpha_portion && (outputs & 0x80000)) writes += FormatText("%s.a = abc.b;\n", r);
  }
  if (const char* r = WritableRegister(outputs & 15)) {
    writes += FormatText("%s.%s = cd%s;\n", r, channel, suffix);
    if (!alpha_portion && (outputs & 0x40000)) writes += FormatText("%s.a = cdc.b;\n", r);
  }
  if (const char* r = WritableRegister((outputs >> 8) & 15))
    writes += FormatText("%s.%s = ms%s;\n", r, channel, suffix);
  return writes;
}

std::string EmitCombiners(const PixelShaderKey& key) {
  CombinerContext context(key);
  uint32_t count = key.combiner_count & 0xFF;
  if (count > 8) count = 8;
  for (uint32_t s = 0; s < count; ++s) {
    context.stage = int(s);
    // The braces give each stage its own scope, as the local names abc, msa and the rest repeat.
    context.text += "{\n";
    std::string rgbWrites = EmitGeneralCombiner(context, key.rgb_inputs[s], key.rgb_outputs[s], false);
    std::string alphaWrites =
        EmitGeneralCombiner(context, key.alpha_inputs[s], key.alpha_outputs[s], true);
    context.text += rgbWrites + alphaWrites + "}\n";
  }

  std::string text = context.text;
  // Whole words are tested, so a flag set alone in final_inputs_efg already selects the final
  // combiner.
  if (key.final_inputs_abcd == 0 && key.final_inputs_efg == 0) {
    text += "float4 outc = float4(lerp(fogin.rgb, r0.rgb, fogin.a), r0.a);\n";
    return text;
  }

  uint32_t efg = key.final_inputs_efg;
  uint32_t abcd = key.final_inputs_abcd;
  // Stage and flags are set before the first input is built. E and F come next, while final_e and
  // final_f are still empty, so register 15 reads zero inside them; A to D and G then see the
  // product.
  context.stage = kFinalCombinerStage;
  context.clamp_sum = (efg & kFinalClampSum) != 0;
  context.invert_v1 = (efg & kFinalInvertV1) != 0;
  context.invert_r0 = (efg & kFinalInvertR0) != 0;
  auto rgb = [&](uint32_t byte) { return CombinerInput(context, CombinerInputField::FromByte(byte), false); };
  std::string e = rgb((efg >> 24) & 0xFF);
  std::string f = rgb((efg >> 16) & 0xFF);
  context.final_e = e;
  context.final_f = f;
  std::string a = rgb((abcd >> 24) & 0xFF), b = rgb((abcd >> 16) & 0xFF);
  std::string c = rgb((abcd >> 8) & 0xFF), d = rgb(abcd & 0xFF);
  std::string g = CombinerInput(context, CombinerInputField::FromByte((efg >> 8) & 0xFF), true);
  text += "float4 outc;\n";
  // lerp(c, b, a) is c * (1 - a) + b * a: A 0.25, B 1, C 0 and D 0.5 give 0.75.
  text += "outc.rgb = " + d + " + lerp(" + c + ", " + b + ", " + a + ");\n";
  text += "outc.a = " + g + ";\n";
  return text;
}

}  // namespace gpu
