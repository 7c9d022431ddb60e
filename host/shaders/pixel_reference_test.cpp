#include "host/shaders/test_pixel_reference.h"

#include <gtest/gtest.h>

#include "host/shaders/test_hooks.h"

namespace gpu::testing {
namespace {

constexpr double kEps = 1e-9;

void ExpectColor(const ReferencePixel& p, const Vec4& want) {
  EXPECT_FALSE(p.discarded);
  EXPECT_EQ(p.uncertain, "");
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.color[c], want[c], kEps) << "component " << c;
}

// One fixed-function stage: colour op over (arg1, arg2, arg0), alpha op over the same codes.
PixelShaderKey OneStage(uint32_t colorOp, uint32_t arg1, uint32_t arg2, uint32_t arg0 = 0, uint32_t alphaOp = 1) {
  PixelShaderKey key = ZeroKey();
  key.stages[0] = {colorOp, arg1, arg2, arg0, alphaOp, arg1, arg2, arg0, 1};
  key.stages[1].color_op = 1;
  return key;
}

TEST(PixelReference, FixedStageModulatesTheTextureThenAddsSpecularAndFog) {
  ReferenceTexture texture{1, 1, {0xFF804020}};
  PixelShaderKey key = OneStage(4, 2, 0);  // texture times diffuse
  key.textures[0].kind = kTexture2D;
  PixelInputs in;
  in.stages[0].texture = &texture;
  in.stages[0].texsize = {1, 1, 0, 0};
  in.coordinates[0] = {0.5, 0.5, 0, 1};
  in.diffuse = {0.4, 0.6, 0.8, 0.5};
  in.specular = {0.1, 0.2, 0.9, 0};
  in.specular_enable = true;
  in.fog_factor = 0.75;
  in.fog_color = {1, 0, 0.5, 0};
  // cur = texel x diffuse; alpha op 1 keeps the diffuse alpha; specular added and clamped;
  // then 3/4 of the colour and 1/4 of the fog colour.
  double r = 0.4 * 128 / 255 + 0.1, g = 0.6 * 64 / 255 + 0.2, b = std::min(0.8 * 32 / 255 + 0.9, 1.0);
  ExpectColor(ShadePixel(key, in), {0.25 + 0.75 * r, 0.75 * g, 0.125 + 0.75 * b, 0.5});
  // Without the specular switch the specular colour reads (0, 0, 0, 1); without fog the
  // factor is 1.
  in.specular_enable = false;
  in.fog_factor = 1;
  ExpectColor(ShadePixel(key, in), {0.4 * 128 / 255, 0.6 * 64 / 255, 0.8 * 32 / 255, 0.5});
}

TEST(PixelReference, FixedStageOperations) {
  // Argument 1 the diffuse colour, argument 2 the texture factor, argument 0 the specular.
  PixelInputs in;
  in.diffuse = {0.6, 0.2, 0.9, 0.25};
  in.texture_factor = {0.5, 0.4, 0.1, 0.75};
  in.specular = {0.3, 0.7, 0.2, 0.5};
  in.specular_enable = true;
  const Vec4 d = in.diffuse, f = in.texture_factor, s = in.specular;
  struct Case {
    uint32_t op;
    Vec4 colour;  // before the specular add
  } cases[] = {
      {2, d},
      {3, f},
      {5, {0.6, 0.16, 0.18, 0}},                          // modulate 2x
      {9, {(0.6 + 0.5 - 0.5) * 2, (0.2 + 0.4 - 0.5) * 2, 1}},  // add signed 2x, clamped
      {10, {0.1, 0, 0.8}},                                // subtract, clamped
      {11, {0.6 + 0.5 * 0.4, 0.2 + 0.4 * 0.8, 0.9 + 0.1 * 0.1}},
      {12, {0.5 + 0.25 * 0.1, 0.4 - 0.25 * 0.2, 0.1 + 0.25 * 0.8}},  // blend by diffuse alpha
      {15, {0.5 + 0.75 * 0.1, 0.4 - 0.75 * 0.2, 0.1 + 0.75 * 0.8}},  // blend by factor alpha
      {18, {0.6 + 0.5 * 0.25, 0.2 + 0.4 * 0.25, 0.9 + 0.1 * 0.25}},  // modulate alpha, add colour
      {21, {0.4 * 0.5 + 0.25, 0.8 * 0.4 + 0.25, 0.1 * 0.1 + 0.25}},  // modulate inverse colour, add alpha
      // dot product of (0.2, -0.6, 0.8) and (0, -0.2, -0.8): 0.12 - 0.64 < 0, clamped to 0
      {22, {0, 0, 0}},
      {23, {0.3 + 0.3, 0.7 + 0.08, 0.2 + 0.09}},  // multiply add, argument 0 first
      {24, {0.5 + 0.3 * 0.1, 0.4 - 0.7 * 0.2, 0.1 + 0.2 * 0.8}},
      {25, d},  // unsupported: the current register (the diffuse colour) stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    PixelShaderKey key = OneStage(c.op, 0, 3, 4);
    Vec4 want;
    for (int k = 0; k < 3; ++k) want[k] = std::min(std::max(c.colour[k], 0.0), 1.0) + s[k];
    for (int k = 0; k < 3; ++k) want[k] = std::min(want[k], 1.0);
    want[3] = d[3];
    ExpectColor(ShadePixel(key, in), want);
  }
  // On the alpha channel operations 18 to 21 give argument 1.
  PixelShaderKey key = OneStage(2, 0, 3, 4, 19);
  EXPECT_NEAR(ShadePixel(key, in).color[3], d[3], kEps);
  // Complement and alpha replication: argument 0x30 is 1 - the diffuse alpha everywhere.
  key = OneStage(2, 0x30, 3);
  in.specular_enable = false;
  ExpectColor(ShadePixel(key, in), {0.75, 0.75, 0.75, 0.25});
}

TEST(PixelReference, ResultToTheTemporaryRegisterAndStagesAfterTheFirstDisabledOne) {
  PixelInputs in;
  in.diffuse = {0.2, 0.4, 0.6, 0.8};
  in.texture_factor = {1, 0.5, 0.25, 0.5};
  PixelShaderKey key = ZeroKey();
  key.stages[0] = {2, 3, 0, 0, 2, 3, 0, 0, 5};  // factor into tmp: cur stays diffuse
  key.stages[1] = {4, 1, 5, 0, 3, 1, 5, 0, 1};  // cur times tmp; alpha from tmp
  key.stages[2] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  key.stages[3] = {2, 3, 0, 0, 2, 3, 0, 0, 1};  // after the disabled stage: nothing
  ExpectColor(ShadePixel(key, in), {0.2, 0.2, 0.15, 0.5});
}

TEST(PixelReference, AlphaTestFunctions) {
  // Alpha 0.5 is 127.5 of 255, rounded to the even 128; the reference is 128.
  PixelInputs in;
  in.diffuse = {0, 0, 0, 0.5};
  in.alpha_reference = 128;
  PixelShaderKey key = OneStage(1, 0, 0);
  const bool passes[8] = {false, false, true, true, false, false, true, true};
  for (uint32_t f = 0; f < 8; ++f) {
    in.alpha_function = f;
    EXPECT_EQ(ShadePixel(key, in).discarded, !passes[f]) << f;
  }
  in.alpha_function = 2;
  in.diffuse[3] = 129.6 / 255;  // 130
  EXPECT_TRUE(ShadePixel(key, in).discarded);
  in.diffuse[3] = 127.50001 / 255;  // just past a half: a GPU's rounding may go either way
  EXPECT_NE(ShadePixel(key, in).uncertain, "");
}

// A combiner key whose stage 0 writes the sum (or mux) of AB = v0 x 1 and CD = C0 x 1 to r0.
PixelShaderKey MuxKey(bool highBit) {
  PixelShaderKey key = ZeroKey();
  key.programmable = 1;
  key.combiner_count = 1 | (highBit ? 0x100 : 0);
  constexpr uint32_t kV0 = 4, kC0 = 1, kOne = 0x20;  // zero, unsigned inverted
  key.rgb_inputs[0] = kV0 << 24 | kOne << 16 | kC0 << 8 | kOne;
  key.rgb_outputs[0] = 12 << 8 | 0x4000;
  key.texture_modes = 1;  // stage 0 samples: r0.a starts as t0.a
  key.textures[0].kind = kTexture2D;
  return key;
}

TEST(PixelReference, TheMuxReadsTheLowBitOrTheHighBitOfR0Alpha) {
  ReferenceTexture texture{2, 1, {0x80000000, 0x81000000}};  // alphas 128 and 129
  PixelInputs in;
  in.stages[0].texture = &texture;
  in.stages[0].texsize = {2, 1, 0, 0};
  in.diffuse = {0.2, 0.4, 0.6, 1};
  in.combiner_constants[0] = {0.9, 0.8, 0.7, 1};
  for (bool highBit : {false, true}) {
    SCOPED_TRACE(highBit);
    in.coordinates[0] = {0.25, 0.5, 0, 1};  // byte 128
    ReferencePixel p = ShadePixel(MuxKey(highBit), in);
    ExpectColor(p, highBit ? Vec4{0.9, 0.8, 0.7, 128 / 255.0} : Vec4{0.2, 0.4, 0.6, 128 / 255.0});
    in.coordinates[0] = {0.75, 0.5, 0, 1};  // byte 129: both pick CD
    ExpectColor(ShadePixel(MuxKey(highBit), in), {0.9, 0.8, 0.7, 129 / 255.0});
  }
}

TEST(PixelReference, GeneralStageMappingsDotProductsAndBlueToAlpha) {
  PixelInputs in;
  in.diffuse = {0.75, 0.25, 1, 0.5};
  in.specular = {0.5, 0.5, 0.25, 1};
  in.specular_enable = true;
  PixelShaderKey key = ZeroKey();
  key.programmable = 1;
  key.combiner_count = 1;
  // RGB: A = expand(v0), B = expand(v1), dot product to r1 (with its blue into r1's alpha);
  // C = half-bias v0, D = signed negate v1 to r0, the output scaled by 2.
  key.rgb_inputs[0] = (4 | 2 << 5) << 24 | (5 | 2 << 5) << 16 | (4 | 4 << 5) << 8 | (5 | 7 << 5);
  key.rgb_outputs[0] = 13 << 4 | 12 | 0x2000 | 16 << 12 | 0x80000;
  // Alpha: A = v0.a, B = v1.b (blue on the alpha portion) to r0's alpha.
  key.alpha_inputs[0] = (4 | 0x10) << 24 | 5 << 16;
  key.alpha_outputs[0] = 12 << 4 | 16 << 12;
  // The final combiner: A = zero inverted (1), B = r1, C = D = 0; G = r1.a (both signed).
  constexpr uint32_t kSigned = 6 << 5;
  key.final_inputs_abcd = 0x20 << 24 | (13 | kSigned) << 16;
  key.final_inputs_efg = (13 | 0x10 | kSigned) << 8;
  // expand(v0) = (0.5, -0.5, 1), expand(v1) = (0, 0, -0.5): dot -0.5, times 2, clamped: -1.
  // r1.rgb = -1 everywhere, its alpha the blue: -1; the colour is clamped by the target,
  // the alpha is G.
  ReferencePixel p = ShadePixel(key, in);
  ExpectColor(p, {0, 0, 0, -1});
  // r0: (0.25, -0.25, 0.5) x -(0.5, 0.5, 0.25) x 2, alpha 0.5 x 0.25 x 2.
  key.final_inputs_abcd = 0x20 << 24 | (12 | kSigned) << 16;
  key.final_inputs_efg = (12 | 0x10 | kSigned) << 8;
  ExpectColor(ShadePixel(key, in), {0, 0.25, 0, 0.25});
}

TEST(PixelReference, FinalCombinerSumAndProductRegisters) {
  PixelInputs in;
  in.diffuse = {0.5, 0.5, 0.5, 1};
  in.specular = {0.75, 0.5, 0.25, 1};
  in.specular_enable = true;
  in.fog_color = {0.2, 0.4, 0.6, 0};
  in.fog_factor = 0.25;
  PixelShaderKey key = ZeroKey();
  key.programmable = 1;  // no stages: r0 = (0, 0, 0, 1)
  // A = fog alpha (0.25), B = E x F, C = v1 + r0 (clamped), D = 0.
  // E = fog colour, F = v0: E x F = (0.1, 0.2, 0.3).
  key.final_inputs_abcd = (3 | 0x10) << 24 | 15 << 16 | 14 << 8;
  key.final_inputs_efg = 3u << 24 | 4u << 16 | (3 | 0x10) << 8 | 0x80;
  // 0.25 x EF + 0.75 x (v1 + 0); alpha G = the fog factor.
  ExpectColor(ShadePixel(key, in), {0.025 + 0.5625, 0.05 + 0.375, 0.075 + 0.1875, 0.25});
  // With 1 - r0 in the sum: v1 + 1, clamped to 1.
  key.final_inputs_efg |= 0x20;
  ExpectColor(ShadePixel(key, in), {0.025 + 0.75, 0.05 + 0.75, 0.075 + 0.75, 0.25});
}

TEST(PixelReference, BumpEnvironmentOffsetsTheCoordinates) {
  // Stage 0's texel: blue 127 (du = 1), green 129 (dv = (129 - 256) / 127 = -1).
  ReferenceTexture source{1, 1, {0xFF00817Fu}};
  ReferenceTexture bumped{4, 4, {}};
  for (uint32_t i = 0; i < 16; ++i) bumped.texels.push_back(0xFF000000 | i);
  PixelShaderKey key = ZeroKey();
  key.programmable = 1;
  key.texture_modes = 1 | 6 << 5;
  key.textures[0].kind = key.textures[1].kind = kTexture2D;
  key.final_inputs_abcd = 0x20 << 24 | 9 << 16;  // t1
  PixelInputs in;
  in.stages[0].texture = &source;
  in.stages[0].texsize = {1, 1, 0, 0};
  in.stages[1].texture = &bumped;
  in.stages[1].texsize = {4, 4, 0, 0};
  in.stages[1].bumpmat = {0.25, 0, 0, 0.5};
  in.coordinates[0] = {0.5, 0.5, 0, 1};
  in.coordinates[1] = {0.125, 0.625, 0, 1};  // moved to (0.375, 0.125): texel (1, 0)
  ExpectColor(ShadePixel(key, in), {0, 0, 1 / 255.0, 0});
  // With luminance: the texel times 0.5 x red (0) + 0.25.
  key.texture_modes = 1 | 7 << 5;
  in.stages[1].bumplum = {0.5, 0.25, 0, 0};
  ExpectColor(ShadePixel(key, in), {0, 0, 0.25 / 255.0, 0});
}

TEST(PixelReference, ClipPlaneAndAlphaKillDiscard) {
  PixelShaderKey key = ZeroKey();
  key.programmable = 1;
  key.texture_modes = 5;
  PixelInputs in;
  in.coordinates[0] = {0.5, 0.25, 0.125, 1};
  EXPECT_FALSE(ShadePixel(key, in).discarded);
  in.coordinates[0][2] = -0.125;  // any negative component discards with the bits clear
  EXPECT_TRUE(ShadePixel(key, in).discarded);
  key.compare_mode = 0xB;  // x, y, w discard at zero or above; z below zero
  in.coordinates[0] = {-0.5, -0.25, 0.125, -1};
  EXPECT_FALSE(ShadePixel(key, in).discarded);
  // Alpha kill: a texel of alpha 0 discards; a stage in pass-coordinates mode never does.
  ReferenceTexture texture{1, 1, {0x00FFFFFF}};
  key = ZeroKey();
  key.programmable = 1;
  key.texture_modes = 1 | 4 << 5;
  key.textures[0].kind = kTexture2D;
  key.alpha_kill = 1;
  in = {};
  in.stages[0].texture = &texture;
  in.stages[0].texsize = {1, 1, 0, 0};
  in.coordinates[0] = {0.5, 0.5, 0, 1};
  EXPECT_TRUE(ShadePixel(key, in).discarded);
  key.alpha_kill = 2;
  EXPECT_FALSE(ShadePixel(key, in).discarded);
}

TEST(PixelReference, TwoSidedKeysReadTheBackColoursOfBackFaces) {
  PixelShaderKey key = OneStage(2, 0, 0);
  PixelInputs in;
  in.diffuse = {0.1, 0.2, 0.3, 0.4};
  in.back_diffuse = {0.5, 0.6, 0.7, 0.8};
  in.front = false;
  ExpectColor(ShadePixel(key, in), in.diffuse);
  key.two_sided = 1;
  ExpectColor(ShadePixel(key, in), in.back_diffuse);
}

TEST(PixelReference, LinearTexturesTakeTexelCoordinatesAndEdgesAreUncertain) {
  ReferenceTexture texture{4, 2, {}};
  for (uint32_t i = 0; i < 8; ++i) texture.texels.push_back(0xFF000000 | i << 16);
  PixelShaderKey key = OneStage(2, 2, 0, 0, 2);
  key.textures[0] = {kTexture2D, 1, 0, 0};
  PixelInputs in;
  in.stages[0].texture = &texture;
  in.stages[0].texsize = {4, 2, 0, 0};
  in.coordinates[0] = {2.5, 1.5, 0, 1};  // texel (2, 1), by a linear texture's texel coordinates
  ExpectColor(ShadePixel(key, in), {6 / 255.0, 0, 0, 1});
  in.coordinates[0] = {6.5, -0.5, 0, 1};  // wrapped: texel (2, 1) again
  ExpectColor(ShadePixel(key, in), {6 / 255.0, 0, 0, 1});
  in.coordinates[0] = {3.001, 1.5, 0, 1};  // near the edge between texels 2 and 3
  EXPECT_NE(ShadePixel(key, in).uncertain, "");
  in.coordinates[0] = {3.0, 1.5, 0, 1};  // on it: the texel after it
  ExpectColor(ShadePixel(key, in), {7 / 255.0, 0, 0, 1});
}

TEST(PixelReference, GapsNameWhatIsNotModelled) {
  PixelShaderKey key = ZeroKey();
  key.textures[0].kind = kTexture2D;
  EXPECT_EQ(ReferenceGaps(key), "");
  key.textures[1] = {kTexture2D, 0, 1, 0};
  key.textures[2].kind = kTextureVolume;
  key.textures[3] = {kTextureCube, 0, 0, kSpreadSampling};
  EXPECT_EQ(ReferenceGaps(key), "stage 1 compares depth; stage 2 samples a volume; stage 3 samples a cube; "
                                "stage 3 spreads its samples");
  EXPECT_NE(ShadePixel(key, PixelInputs{}).uncertain.find("not modelled"), std::string::npos);
  EXPECT_EQ(ReferenceArgb({1.2, 0.5, 128 / 255.0, -0.1}), 0x00FF8080u);
}

}  // namespace
}  // namespace gpu::testing
