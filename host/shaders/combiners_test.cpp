/*
 * Checks the emitted HLSL as text, from single inputs up to whole combiner programs. Tests start
 * from a zeroed key, set the fields they need and compare strings, so a change of spacing,
 * brackets or order in the emitters can fail here even when the shader would compute the same. The
 * smaller pieces run on a CombinerContext made by hand, the whole sequence through EmitCombiners.
 */
#include "host/shaders/combiners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/shaders/test_hooks.h"

namespace gpu {
namespace {

// Zeroing the whole object lets a test set just the fields it is about; zero final inputs also
// mean no final combiner.
PixelShaderKey CombinerKey() {
  PixelShaderKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  key.programmable = 1;
  return key;
}

TEST(CombinerInput, RegistersChannelsAndMappings) {
  PixelShaderKey key = CombinerKey();
  CombinerContext context(key);
  // Without the unique-constant flags a stage other than 0 must still read pc[0] and pc[1].
  context.stage = 3;
  const char* registers[16] = {"float4(0,0,0,0)", "pc[0]", "pc[1]", "fogin", "v0", "v1",
                               "float4(0,0,0,0)", "float4(0,0,0,0)", "t0", "t1", "t2", "t3", "r0", "r1",
                               "(float4(v1.rgb + r0.rgb, 0))", "float4(0,0,0,0)"};
  for (uint32_t reg = 0; reg < 16; ++reg) {
    std::string x = registers[reg];
    // Mapping 6 adds nothing around the text, which leaves the register and swizzle bare for
    // comparison.
    EXPECT_EQ(CombinerInput(context, {reg, false, 6}, false), x + ".rgb") << reg;
    EXPECT_EQ(CombinerInput(context, {reg, true, 6}, false), x + ".aaa") << reg;
    EXPECT_EQ(CombinerInput(context, {reg, false, 6}, true), x + ".b") << reg;
    EXPECT_EQ(CombinerInput(context, {reg, true, 6}, true), x + ".a") << reg;
  }
  const char* mappings[8] = {"max(v0.rgb, 0)",          "(1 - saturate(v0.rgb))",  "(2 * max(v0.rgb, 0) - 1)",
                             "(-2 * max(v0.rgb, 0) + 1)", "(max(v0.rgb, 0) - 0.5)", "(-max(v0.rgb, 0) + 0.5)",
                             "v0.rgb",                  "-v0.rgb"};
  for (uint32_t m = 0; m < 8; ++m) EXPECT_EQ(CombinerInput(context, {4, false, m}, false), mappings[m]) << m;
  // The field byte: register in bits 0..3, alpha in bit 4, mapping in 5..7.
  CombinerInputField f = CombinerInputField::FromByte(0xFC);
  // 0xFC is 1111 1100 in binary: the low four bits are 12, the next bit is set, and the top three
  // are 7.
  EXPECT_EQ(f.reg, 12u);
  EXPECT_TRUE(f.alpha_channel);
  EXPECT_EQ(f.mapping, 7u);
}

TEST(CombinerInput, ConstantIndices) {
  PixelShaderKey key = CombinerKey();
  CombinerContext context(key);
  context.stage = 5;
  EXPECT_EQ(CombinerInput(context, {1, false, 6}, false), "pc[0].rgb");
  EXPECT_EQ(CombinerInput(context, {2, false, 6}, false), "pc[1].rgb");
  // The context refers to key rather than copying it, so the change is seen at once. Stage 5 then
  // reads 2 * 5 = 10, while register 2 stays shared.
  key.combiner_count = kCombinerUniqueC0;
  EXPECT_EQ(CombinerInput(context, {1, false, 6}, false), "pc[10].rgb");
  EXPECT_EQ(CombinerInput(context, {2, false, 6}, false), "pc[1].rgb");
  key.combiner_count = kCombinerUniqueC1;
  EXPECT_EQ(CombinerInput(context, {1, false, 6}, false), "pc[0].rgb");
  EXPECT_EQ(CombinerInput(context, {2, false, 6}, false), "pc[11].rgb");
  // kCombinerUniqueC1 is still set here, and the final stage ignores it.
  context.stage = kFinalCombinerStage;
  EXPECT_EQ(CombinerInput(context, {1, false, 6}, false), "pc[16].rgb");
  EXPECT_EQ(CombinerInput(context, {2, false, 6}, false), "pc[17].rgb");
}

TEST(CombinerInput, SumAndProductRegisters) {
  PixelShaderKey key = CombinerKey();
  CombinerContext context(key);
  context.stage = kFinalCombinerStage;
  context.clamp_sum = true;
  context.invert_v1 = true;
  EXPECT_EQ(CombinerInput(context, {14, false, 6}, false), "saturate(float4((1 - v1).rgb + r0.rgb, 0)).rgb");
  context.clamp_sum = false;
  context.invert_v1 = false;
  context.invert_r0 = true;
  EXPECT_EQ(CombinerInput(context, {14, false, 6}, false), "(float4(v1.rgb + (1 - r0).rgb, 0)).rgb");
  // E times F exists once the final combiner has built them; before, it reads zero.
  EXPECT_EQ(CombinerInput(context, {15, false, 6}, false), "float4(0,0,0,0).rgb");
  const std::string e = "t0.rgb", f = "v1.rgb";
  context.final_e = e;
  context.final_f = f;
  EXPECT_EQ(CombinerInput(context, {15, false, 0}, false), "max(float4(t0.rgb * v1.rgb, 0).rgb, 0)");
}

TEST(ApplyOutputMapping, Codes) {
  const char* expected[8] = {"x", "(x - 0.5)", "(x * 2)", "((x - 0.5) * 2)", "(x * 4)", "x", "(x / 2)", "x"};
  // Codes 40 and 56, at indexes 5 and 7, have no mapping of their own and return x as it is.
  for (uint32_t code = 0; code < 8; ++code) EXPECT_EQ(ApplyOutputMapping("x", code * 8), expected[code]) << code;
}

TEST(GeneralCombiner, OnePortion) {
  PixelShaderKey key = CombinerKey();
  CombinerContext context(key);
  // A = v0 (identity), B = t0 alpha (invert), C = r0 (signed), D = zero.
  uint32_t inputs = 0x04u << 24 | (0x30u | 0x8) << 16 | (0xC0u | 0xC) << 8 | 0x00;
  // CD goes to r1, AB to r0 and the sum to v0. 0x2000 makes AB a dot product, 16 << 12 doubles the
  // three results, and the last two bits copy blue to alpha for AB and CD.
  uint32_t outputs = 0xD | 0xC << 4 | 0x4 << 8 | 0x2000 | 16 << 12 | 0x80000 | 0x40000;
  std::string writes = EmitGeneralCombiner(context, inputs, outputs, false);
  EXPECT_EQ(context.text,
            "float3 abc = clamp((float3)(dot(max(v0.rgb, 0), (1 - saturate(t0.aaa))) * 2), -1, 1);\n"
            "float3 cdc = clamp((float3)((r0.rgb * max(float4(0,0,0,0).rgb, 0)) * 2), -1, 1);\n"
            "float3 msc = clamp((float3)((dot(max(v0.rgb, 0), (1 - saturate(t0.aaa))) + (r0.rgb * "
            "max(float4(0,0,0,0).rgb, 0))) * 2), -1, 1);\n");
  EXPECT_EQ(writes, "r0.rgb = abc;\nr0.a = abc.b;\nr1.rgb = cdc;\nr1.a = cdc.b;\nv0.rgb = msc;\n");

  // The alpha portion: blue or alpha channels, no blue to alpha, float values.
  CombinerContext alpha(key);
  // 0x984 sends CD to v0, AB to t0 and the mux result to t1. 0xC0000 asks for blue to alpha, which
  // the alpha portion must ignore.
  writes = EmitGeneralCombiner(alpha, 0x1C0D0809, 0x984 | 0x1000 | 0x4000 | 0xC0000, true);
  EXPECT_EQ(alpha.text,
            "float aba = clamp((float)(max(r0.a, 0) * max(r1.b, 0)), -1, 1);\n"
            "float cda = clamp((float)dot(max(t0.b, 0), max(t1.b, 0)), -1, 1);\n"
            "float msa = clamp((float)(((uint(r0.a * 255) & 1) == 1) ? (float)dot(max(t0.b, 0), max(t1.b, 0)) : "
            "(float)(max(r0.a, 0) * max(r1.b, 0))), -1, 1);\n");
  EXPECT_EQ(writes, "t0.a = aba;\nv0.a = cda;\nt1.a = msa;\n");
}

TEST(GeneralCombiner, UnwritableDestinationsStillCompute) {
  PixelShaderKey key = CombinerKey();
  for (uint32_t dest : {0u, 1u, 2u, 3u, 6u, 7u, 14u, 15u}) {
    CombinerContext context(key);
    // One code fills the three destination fields, and the blue-to-alpha bits are set too, so the
    // .a writes must vanish along with their register.
    std::string writes = EmitGeneralCombiner(context, 0x04050C0D, dest | dest << 4 | dest << 8 | 0xC0000, false);
    EXPECT_EQ(writes, "") << dest;
    EXPECT_EQ(std::count(context.text.begin(), context.text.end(), '\n'), 3) << dest;
  }
}

TEST(GeneralCombiner, MuxOnTheHighBit) {
  PixelShaderKey key = CombinerKey();
  key.combiner_count = kCombinerMuxMsb;
  CombinerContext context(key);
  // The destination codes are zero, so just the computed text matters. C and D, here r0 and r1,
  // are taken when the test holds.
  EmitGeneralCombiner(context, 0x04050C0D, 0x4000, false);
  EXPECT_TRUE(testing::Has(context.text, "float3 msc = clamp((float3)((r0.a >= 0.5) ? (float3)(max(r0.rgb, 0) * "
                                "max(r1.rgb, 0)) : (float3)(max(v0.rgb, 0) * max(v1.rgb, 0))), -1, 1);\n"));
}

TEST(Combiners, StageSequence) {
  PixelShaderKey key = CombinerKey();
  key.combiner_count = 0xFF;  // runs eight stages
  for (int s = 0; s < 8; ++s) {
    key.rgb_inputs[s] = 0x04050C0D;
    // The RGB sum goes to r0 and the alpha sum to r1, so the two writes can be told apart in the
    // text.
    key.rgb_outputs[s] = 0xC00;
    key.alpha_inputs[s] = 0x14151C1D;
    key.alpha_outputs[s] = 0xD00;
  }
  std::string text = EmitCombiners(key);
  // A stage opens one brace and nothing else in the text has one, so this counts the stages: 0xFF
  // is cut to 8.
  EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 8);
  // All computations of a stage come before its writes: RGB writes, then alpha writes.
  EXPECT_TRUE(testing::Has(text, "float msa = clamp((float)((max(v0.a, 0) * max(v1.a, 0)) + (max(r0.a, 0) * max(r1.a, 0))), -1, 1);\n"
                        "r0.rgb = msc;\nr1.a = msa;\n}\n"));
  // The last closing brace and the fog line, with their line ends, are 64 characters.
  EXPECT_EQ(text.substr(text.size() - 64), "}\nfloat4 outc = float4(lerp(fogin.rgb, r0.rgb, fogin.a), r0.a);\n");

  key.combiner_count = 0;
  EXPECT_EQ(EmitCombiners(key), "float4 outc = float4(lerp(fogin.rgb, r0.rgb, fogin.a), r0.a);\n");
}

TEST(Combiners, FinalCombiner) {
  PixelShaderKey key = CombinerKey();
  // A = fog alpha, B = E*F, C = sum, D = zero; E = t0, F = v1 (invert), G = r0 (alpha of the blue).
  key.final_inputs_abcd = 0x13u << 24 | 0x0Fu << 16 | 0x0Eu << 8 | 0x00;
  // 0x25 is register 5 with mapping 1, hence 1 - saturate(v1.rgb) for F. kFinalInvertV1 is left
  // out, so v1 stays plain in the sum.
  key.final_inputs_efg = 0x08u << 24 | 0x25u << 16 | 0x0Cu << 8 | kFinalClampSum | kFinalInvertR0;
  // The lerp arguments appear in the order C, B, A, and the product inside B holds E and F with
  // their own mappings already applied.
  EXPECT_EQ(EmitCombiners(key),
            "float4 outc;\n"
            "outc.rgb = max(float4(0,0,0,0).rgb, 0) + lerp(max(saturate(float4(v1.rgb + (1 - r0).rgb, 0)).rgb, 0), "
            "max(float4(max(t0.rgb, 0) * (1 - saturate(v1.rgb)), 0).rgb, 0), max(fogin.aaa, 0));\n"
            "outc.a = max(r0.b, 0);\n");
}

}  // namespace
}  // namespace gpu
