/*
 * Checks the generated shader text by comparing it with literal HLSL, so even a change of spacing
 * or parentheses fails a test. Most tests start from a zero key, set a few fields and look at the
 * whole text, at the body cut out by Body, or at one stage's lines from EmitTextureMode. Tests of
 * hook behaviour install AnsweringHooks through a ScopedHooks object, declared before the text is
 * generated; the other tests expect the default hooks' text.
 */
#include "host/shaders/pixel_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/shaders/declarations.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/test_hooks.h"

namespace gpu {
namespace {

// Packs five bits per stage, the layout StageTextureMode unpacks. CombinerKey(1, 16) stores 1 | 16
// << 5 = 513, and 513 >> 5 is 16 again for stage 1. Modes must stay below 32 or they run into the
// next stage's field.
PixelShaderKey CombinerKey(uint32_t mode0 = 0, uint32_t mode1 = 0, uint32_t mode2 = 0, uint32_t mode3 = 0) {
  PixelShaderKey key = testing::ZeroKey();
  key.programmable = 1;
  key.texture_modes = mode0 | mode1 << 5 | mode2 << 10 | mode3 << 15;
  return key;
}

// The body of main between the fog line and the alpha test.
std::string Body(const std::string& text) {
  // This must match the generator's fog line character for character, because the body is taken to
  // begin right after it. The closing marker is searched for from that point on.
  const std::string start = "    float4 fogin = float4(fogcolor.rgb, saturate(i.fogamt));\n";
  size_t begin = text.find(start) + start.size();
  return text.substr(begin, text.find("alphatest(outc.a);\n", begin) - begin);
}

// Colour and alpha share the same two arguments and both third arguments are 0. The default
// alphaOp of 0 keeps the current alpha, and result 1 writes cur where 5 writes tmp.
StageRecord Stage(uint32_t colorOp, uint32_t arg1, uint32_t arg2, uint32_t alphaOp = 0, uint32_t result = 1) {
  return {colorOp, arg1, arg2, 0, alphaOp, arg1, arg2, 0, result};
}

TEST(PixelShader, Frame) {
  PixelShaderKey key = testing::ZeroKey();
  std::string text = GeneratePixelHlsl(key);
  ShaderHooks defaults;
  // The helper is spelled out again rather than shared with the generator, so an accidental edit
  // there shows up here. The literals are split at other places, which makes no difference once
  // the compiler has joined them.
  std::string head = SharedDeclarationsHlsl() +
                     "\n// unorm to byte b, less lo under 128 or hi from 128, over d\n"
                     "float3 sbyte(float3 u, float lo, float hi, float d) { float3 b = u * 255; return (b - (b >= 128 ? "
                     "hi : lo)) / d; }\n" +
                     defaults.ShadowFunction();
  // Searching backwards from position 0 can match only at the start, so this asserts that the text
  // begins with head.
  EXPECT_EQ(text.rfind(head, 0), 0u);
  EXPECT_TRUE(testing::Has(text, "float4 spreadtap(Texture2D t, SamplerState s, float2 uv, float4 w, float m)"));
  EXPECT_TRUE(testing::Has(text, "void alphatest(float a)"));
  EXPECT_TRUE(testing::Has(text,
                  "Texture2D tex0 : register(t0);\nSamplerState smp0 : register(s0);\n"
                  "Texture2D tex1 : register(t1);\nSamplerState smp1 : register(s1);\n"
                  "Texture2D tex2 : register(t2);\nSamplerState smp2 : register(s2);\n"
                  "Texture2D tex3 : register(t3);\nSamplerState smp3 : register(s3);\n"
                  "float4 main(VOut i, bool front : SV_IsFrontFace) : SV_Target {\n"
                  "    float4 tc0 = i.tc0, tc1 = i.tc1, tc2 = i.tc2, tc3 = i.tc3;\n"
                  "    float4 v0 = i.d0, v1 = i.d1;\n"
                  "    if (misc.w == 0) v1 = float4(0, 0, 0, 1);\n"
                  "    float4 fogin = float4(fogcolor.rgb, saturate(i.fogamt));\n"));
  // A disabled stage 0: the diffuse colour plus specular, fogged, then the alpha test
  // before the hook's statements.
  EXPECT_EQ(text.substr(text.find("float4 cur")),
            "float4 cur = v0, tmp = 0;\n"
            "cur.rgb = saturate(cur.rgb + v1.rgb);\n"
            "float4 outc = float4(lerp(fogin.rgb, cur.rgb, fogin.a), cur.a);\n"
            "alphatest(outc.a);\n"
            "outc.rgb = saturate(outc.rgb);\n"
            "return outc;\n}\n");

  // With two_sided set, the colours are chosen by the facing input of main, which is declared in
  // either case.
  key.two_sided = 1;
  EXPECT_TRUE(testing::Has(GeneratePixelHlsl(key), "    float4 v0 = front ? i.d0 : i.b0, v1 = front ? i.d1 : i.b1;\n"));
}

TEST(PixelShader, TextureDeclarations) {
  PixelShaderKey key = testing::ZeroKey();
  // The record's fields are, in order, kind, linear, depth class and flags. Kind 1 is 2D, 2
  // volume, 3 cube and 0 no texture.
  key.textures[0] = {2, 0, 0, 0};
  key.textures[1] = {3, 0, 0, 0};
  key.textures[2] = {3, 0, 1, 0};  // depth compare whatever the kind
  key.textures[3] = {0, 0, 2, 0};
  EXPECT_TRUE(testing::Has(GeneratePixelHlsl(key),
                  "Texture3D tex0 : register(t0);\nSamplerState smp0 : register(s0);\n"
                  "TextureCube tex1 : register(t1);\nSamplerState smp1 : register(s1);\n"
                  "Texture2D<float> tex2 : register(t2);\nSamplerComparisonState smp2 : register(s2);\n"
                  "Texture2D<float> tex3 : register(t3);\nSamplerComparisonState smp3 : register(s3);\n"));
}

TEST(PixelShader, FixedFunctionStages) {
  PixelShaderKey key = testing::ZeroKey();
  key.stages[0] = Stage(4, 0x02, 0x00, 2);
  // Alpha op 0 makes the alpha expression cur.a, and result 5 sends the whole value to tmp, so the
  // final colour still comes from stage 0's cur.
  key.stages[1] = Stage(7, 0x02, 0x01, 0, 5);
  key.stages[2] = Stage(1, 0x02, 0x01, 2);
  key.stages[3] = Stage(4, 0x02, 0x01, 2);  // after a disabled stage: ignored
  key.textures[0] = {1, 1, 0, 0};
  key.alpha_kill = 0x3;
  key.projective = 0x2;
  EXPECT_EQ(Body(GeneratePixelHlsl(key)),
            "float4 cur = v0, tmp = 0;\n"
            "float4 t0 = tex0.Sample(smp0, tc0.xy / texsize[0].xy + texsize[0].zw);\n"
            "if (t0.a == 0) discard;\n"
            "{ float3 c3 = saturate((t0).rgb * (v0).rgb); float c1 = saturate((t0).a); cur = float4(c3, c1); }\n"
            "float4 t1 = float4(1,1,1,1);\n"
            "if (t1.a == 0) discard;\n"
            "{ float3 c3 = saturate((t1).rgb + (cur).rgb); float c1 = saturate(cur.a); tmp = float4(c3, c1); }\n"
            "cur.rgb = saturate(cur.rgb + v1.rgb);\n"
            "float4 outc = float4(lerp(fogin.rgb, cur.rgb, fogin.a), cur.a);\n");
}

// The third argument of each channel is the record's fourth (colour) or eighth (alpha) word:
// multiply add is a0 + a1 * a2, linear interpolation lerp(a2, a1, a0).
TEST(PixelShader, FixedFunctionThirdArguments) {
  PixelShaderKey key = testing::ZeroKey();
  // Op 23 is the multiply add and 24 the interpolation, swapped between colour and alpha so that
  // each op is seen in both channels. The arguments all differ within a channel, so a mix-up in
  // their order would change the text.
  key.stages[0] = {23, 0x02, 0x03, 0x04, 24, 0x00, 0x01, 0x05, 1};
  // The higher bits of an argument modify it: 0x12 comes out as 1 - t1 and 0x22 as t1 with its
  // alpha in all components. Stage 1 has no texture, so t1 itself is white.
  key.stages[1] = {24, 0x01, 0x05, 0x12, 23, 0x22, 0x03, 0x04, 5};
  key.textures[0] = {1, 0, 0, 0};
  EXPECT_EQ(Body(GeneratePixelHlsl(key)),
            "float4 cur = v0, tmp = 0;\n"
            "float4 t0 = tex0.Sample(smp0, tc0.xy + texsize[0].zw);\n"
            "{ float3 c3 = saturate((v1).rgb + (t0).rgb * (tfactor).rgb); "
            "float c1 = saturate(lerp((cur).a, (v0).a, (tmp).a)); cur = float4(c3, c1); }\n"
            "float4 t1 = float4(1,1,1,1);\n"
            "{ float3 c3 = saturate(lerp((tmp).rgb, (cur).rgb, ((1 - t1)).rgb)); "
            "float c1 = saturate((v1).a + ((t1).aaaa).a * (tfactor).a); tmp = float4(c3, c1); }\n"
            "cur.rgb = saturate(cur.rgb + v1.rgb);\n"
            "float4 outc = float4(lerp(fogin.rgb, cur.rgb, fogin.a), cur.a);\n");
}

struct FetchCase {
  StageTextureRecord texture;
  bool projective;
  const char* line;
};

TEST(PixelShader, FixedFunctionFetches) {
  // The cube row sets the spread flag and still expects an ordinary sample, since only 2D textures
  // are spread. The volume row sets the projective bit and expects no division by w.
  const FetchCase cases[] = {
      {{1, 0, 0, 0}, false, "float4 t1 = tex1.Sample(smp1, tc1.xy + texsize[1].zw);\n"},
      {{1, 0, 0, 0}, true, "float4 t1 = tex1.Sample(smp1, (tc1.xy / tc1.w) + texsize[1].zw);\n"},
      {{1, 1, 0, 4}, true, "float4 t1 = spreadtap(tex1, smp1, (tc1.xy / tc1.w) / texsize[1].xy + texsize[1].zw, spread[1], 1);\n"},
      {{2, 0, 0, 0}, true, "float4 t1 = tex1.Sample(smp1, tc1.xyz);\n"},
      {{3, 0, 0, 4}, false, "float4 t1 = tex1.Sample(smp1, tc1.xyz);\n"},
      {{0, 0, 0, 0}, true, "float4 t1 = float4(1,1,1,1);\n"},
      // A depth texture always divides by w, whatever the projective bit.
      {{1, 1, 2, 0}, false,
       "float4 t1 = shadow(tex1, smp1, (tc1.xy / tc1.w) / texsize[1].xy + texsize[1].zw, tc1.z / tc1.w, 2, i.pos.xy, texsize[1].xy);\n"},
      {{3, 0, 1, 0}, false,
       "float4 t1 = shadow(tex1, smp1, (tc1.xy / tc1.w) + texsize[1].zw, tc1.z / tc1.w, 1, i.pos.xy, texsize[1].xy);\n"},
  };
  for (const FetchCase& c : cases) {
    PixelShaderKey key = testing::ZeroKey();
    // Stage 0 has to be enabled, because a disabled stage ends the chain before stage 1 is
    // reached. It selects the diffuse colour and needs no texture.
    key.stages[0] = Stage(2, 0x00, 0x00);
    key.stages[1] = Stage(2, 0x02, 0x00);
    key.textures[1] = c.texture;
    // Bit 1 belongs to stage 1, the stage under test.
    key.projective = c.projective ? 0x2 : 0;
    EXPECT_TRUE(testing::Has(GeneratePixelHlsl(key), c.line)) << c.line;
  }
}

TEST(PixelShader, FixedFunctionHooks) {
  // Installed before the text is generated, as the generator takes the current hooks when it
  // starts.
  testing::ScopedHooks scope(std::make_shared<testing::AnsweringHooks>());
  PixelShaderKey key = testing::ZeroKey();
  key.stages[0] = Stage(2, 0x02, 0x00);
  key.stages[1] = Stage(2, 0x02, 0x00);
  key.textures[0] = {3, 0, 0, 0};
  key.textures[1] = {1, 0, 0, 4};
  key.alpha_kill = 1;
  std::string text = GeneratePixelHlsl(key);
  // Checks two things at once: the cube sample is the hook's replacement, and the hook's line
  // after the fetch stands before the alpha kill, which therefore tests the edited value.
  EXPECT_TRUE(testing::Has(text, "float4 t0 = tex0.SampleLevel(smp0, tc0.xyz, 0);\nt0.rgb *= 1 + hvn_point.w;\n"
                        "if (t0.a == 0) discard;\n"));
  // The last argument is the hook's scale, where the default hooks give 1.
  EXPECT_TRUE(testing::Has(text, "float4 t1 = spreadtap(tex1, smp1, tc1.xy + texsize[1].zw, spread[1], hvn_point.w);\n"));
  // The hook's closing statement follows the alpha test, so the test has already used the
  // unclamped alpha.
  EXPECT_TRUE(testing::Has(text, "alphatest(outc.a);\noutc = saturate(outc);\nreturn outc;\n}\n"));
}

TEST(PixelShader, CombinerFrame) {
  // Stage 0 passes its coordinates through, stages 1 and 3 make dot products and stage 2 is the
  // compare mode.
  PixelShaderKey key = CombinerKey(4, 10, 5, 17);
  key.textures[0] = {1, 0, 0, 0};
  key.alpha_kill = 0xF;  // none of these modes reads a texture: no kill
  std::string body = Body(GeneratePixelHlsl(key));
  // Kill lines would stand directly before r0, which is what this looks for. A plain search for
  // discard would not do, because mode 5 at stage 2 writes discards of its own.
  EXPECT_FALSE(testing::Has(body, "discard;\nfloat4 r0"));
  EXPECT_TRUE(testing::Has(body, "float4 r0 = float4(0, 0, 0, t0.a), r1 = 0;\n"));

  // Stage 0 now has mode 0, so r0 starts with alpha 1 instead of t0.a.
  key = CombinerKey(0, 1, 0, 2);
  key.textures[1] = {1, 0, 0, 0};
  key.textures[3] = {2, 0, 0, 0};
  key.alpha_kill = 0xF;
  body = Body(GeneratePixelHlsl(key));
  // All four kill bits are set, but only stages 1 and 3 read a texture, so just those two get a
  // kill line, after the last fetch.
  EXPECT_EQ(body,
            "float4 t0 = float4(0,0,0,1);\n"
            "float4 t1 = tex1.Sample(smp1, (tc1.xy / tc1.w) + texsize[1].zw);\n"
            "float4 t2 = float4(0,0,0,1);\n"
            "float4 t3 = tex3.Sample(smp3, tc3.xyz / tc3.w);\n"
            "if (t1.a == 0) discard;\n"
            "if (t3.a == 0) discard;\n"
            "float4 r0 = float4(0, 0, 0, 1), r1 = 0;\n"
            "float4 outc = float4(lerp(fogin.rgb, r0.rgb, fogin.a), r0.a);\n");
}

struct PixelModeCase {
  uint32_t mode;
  StageTextureRecord texture;
  const char* lines;
};

// Stage 2 of a key whose stages 0 and 1 ran a fetch and a dot product, reading stage 1
// (bits 16..19 of input_texture) with dot mapping 1; stage 3 reads stage 0 with mapping 2.
TEST(TextureModes, Stage2) {
  // Most modes appear once, with a texture kind that suits them, and modes 1 and 2 also with a
  // depth class. Mode 7 uses a volume, so its coordinates gain a z of 0 and lose the size and
  // offset suffix. Mode 13 reads its 2D texture with the first two of three dot products.
  const PixelModeCase cases[] = {
      {0, {1, 0, 0, 0}, "float4 t2 = float4(0,0,0,1);\n"},
      {1, {1, 1, 0, 0}, "float4 t2 = tex2.Sample(smp2, (tc2.xy / tc2.w) / texsize[2].xy + texsize[2].zw);\n"},
      {1, {1, 0, 1, 0}, "float4 t2 = shadow(tex2, smp2, (tc2.xy / tc2.w) + texsize[2].zw, 0, 1, i.pos.xy, texsize[2].xy);\n"},
      {2, {1, 0, 2, 0},
       "float4 t2 = shadow(tex2, smp2, (tc2.xy / tc2.w) + texsize[2].zw, tc2.z / tc2.w, 2, i.pos.xy, texsize[2].xy);\n"},
      {2, {2, 0, 0, 0}, "float4 t2 = tex2.Sample(smp2, tc2.xyz / tc2.w);\n"},
      {3, {3, 0, 0, 0}, "float4 t2 = tex2.Sample(smp2, tc2.xyz);\n"},
      {4, {0, 0, 0, 0}, "float4 t2 = tc2;\n"},
      {5, {0, 0, 0, 0},
       "float4 t2 = 0;\nif (tc2.x < 0) discard;\nif (tc2.y >= 0) discard;\nif (tc2.z < 0) discard;\n"
       "if (tc2.w >= 0) discard;\n"},
      {6, {1, 0, 0, 0},
       "float2 duv2 = sbyte(t1.bgr, 0, 256, 127).xy;\n"
       "float4 t2 = tex2.Sample(smp2, (tc2.xy + float2(dot(bumpmat[2].xz, duv2), dot(bumpmat[2].yw, duv2))) + "
       "texsize[2].zw);\n"},
      {7, {2, 0, 0, 0},
       "float2 duv2 = sbyte(t1.bgr, 0, 256, 127).xy;\n"
       "float4 t2 = tex2.Sample(smp2, float3(tc2.xy + float2(dot(bumpmat[2].xz, duv2), dot(bumpmat[2].yw, duv2)), 0));\n"
       "t2 *= bumplum[2].x * t1.r + bumplum[2].y;\n"},
      {8, {1, 0, 0, 0}, "float4 t2 = 0;\n"},
      {9, {1, 0, 0, 0},
       "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\n"
       "float4 t2 = tex2.Sample(smp2, (float2(dp1, dp2)) + texsize[2].zw);\n"},
      {10, {1, 0, 0, 0}, "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\nfloat4 t2 = 0;\n"},
      {11, {3, 0, 0, 0},
       "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\n"
       "float dp2n = dot(tc3.xyz, sbyte(t0.rgb, 0, 256, 127));\n"
       "float4 t2 = tex2.Sample(smp2, float3(dp1, dp2, dp2n));\n"},
      {12, {3, 0, 0, 0},
       "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\n"
       "float3 nrm2 = float3(dp0, dp1, dp2), eye2 = float3(tc0.w, tc1.w, tc2.w);\n"
       "float3 refl2 = 2 * nrm2 * dot(nrm2, eye2) / dot(nrm2, nrm2) - eye2;\n"
       "float4 t2 = tex2.Sample(smp2, refl2);\n"},
      {13, {1, 0, 0, 0},
       "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\n"
       "float4 t2 = tex2.Sample(smp2, (float3(dp0, dp1, dp2)).xy + texsize[2].zw);\n"},
      {14, {3, 0, 0, 0},
       "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\n"
       "float4 t2 = tex2.Sample(smp2, float3(dp0, dp1, dp2));\n"},
      {15, {1, 0, 0, 4}, "float4 t2 = spreadtap(tex2, smp2, (t1.ar) + texsize[2].zw, spread[2], 1);\n"},
      {16, {3, 0, 0, 0}, "float4 t2 = tex2.Sample(smp2, float3(t1.gb, 1));\n"},
      {17, {0, 0, 0, 0}, "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\nfloat4 t2 = 0;\n"},
      {18, {1, 0, 0, 0}, "float4 t2 = 0;\n"},
      {31, {1, 0, 0, 0}, "float4 t2 = 0;\n"},
      // No texture: the sampling forms read the neutral value.
      {13, {0, 0, 0, 0}, "float dp2 = dot(tc2.xyz, sbyte(t1.rgb, -0.5, 255.5, 127.5));\nfloat4 t2 = float4(0,0,0,1);\n"},
  };
  for (const PixelModeCase& c : cases) {
    // Mode 17 at stages 0 and 1 makes dp0 and dp1 count as defined, so the modes that look back
    // name them instead of 0.
    PixelShaderKey key = CombinerKey(17, 17, c.mode, 0);
    key.textures[2] = c.texture;
    // The value is 0x323. Stage 2 uses the middle nibble, 2, hence the -0.5 and 255.5 form in the
    // expected lines, and mode 11's extra dot product uses the top nibble, 3.
    key.dot_mapping = 0x3 | 0x2 << 4 | 0x3 << 8;
    key.input_texture = 1u << 16 | 0u << 20;
    // Stage 2's nibble is 0xA, binary 1010 with x lowest, so y and w discard at or above 0 and x
    // and z below 0.
    key.compare_mode = 0xA00;
    // Compares stage 2's full output, so a stray extra line fails too.
    EXPECT_EQ(EmitTextureMode(key, 2), c.lines) << "mode " << c.mode;
  }
}

TEST(TextureModes, SamplingFormsByKind) {
  struct Case {
    uint32_t mode;
    StageTextureRecord texture;
    const char* fetch;
  };
  // Mode 16 brings a two-component coordinate and mode 3 a three-component one. Together the rows
  // show how each is fitted to the texture kind: cut to .xy for 2D, given a z of 0 for a volume.
  const Case cases[] = {
      {16, {1, 1, 0, 0}, "float4 t1 = tex1.Sample(smp1, (t0.gb) / texsize[1].xy + texsize[1].zw);\n"},
      {16, {2, 0, 0, 0}, "float4 t1 = tex1.Sample(smp1, float3(t0.gb, 0));\n"},
      {16, {0, 0, 0, 0}, "float4 t1 = float4(0,0,0,1);\n"},
      {3, {1, 0, 0, 4}, "float4 t1 = spreadtap(tex1, smp1, (tc1.xyz).xy + texsize[1].zw, spread[1], 1);\n"},
      {3, {2, 0, 0, 0}, "float4 t1 = tex1.Sample(smp1, tc1.xyz);\n"},
  };
  for (const Case& c : cases) {
    PixelShaderKey key = CombinerKey(1, c.mode);
    key.textures[1] = c.texture;
    EXPECT_EQ(EmitTextureMode(key, 1), c.fetch);
  }
  // Cube samples go through the hooks' replacement when it answers.
  testing::ScopedHooks scope(std::make_shared<testing::AnsweringHooks>());
  // Stage 1 reads t0 as its source, and the cube coordinate is completed with a z of 1 before it
  // is handed to the hook.
  PixelShaderKey key = CombinerKey(1, 16);
  key.textures[1] = {3, 0, 0, 0};
  EXPECT_EQ(EmitTextureMode(key, 1), "float4 t1 = tex1.SampleLevel(smp1, float3(t0.gb, 1), 0);\n");
}

// Reads the console leaves undefined become neutral values instead of names the text
// has not declared.
TEST(TextureModes, ReadsOfMissingValuesAreNeutral) {
  // A stage reading its own or a later stage's result.
  PixelShaderKey key = CombinerKey(6, 0, 15, 16);
  key.textures[0] = {1, 0, 0, 0};
  key.textures[2] = {1, 0, 0, 0};
  key.textures[3] = {1, 0, 0, 0};
  // Stage 2 is told to read itself and stage 3 to read stage 9, which does not exist. Both fail
  // the check for an earlier stage and give the neutral value.
  key.input_texture = 2u << 16 | 9u << 20;
  // Stage 0 has no earlier stage at all, so its bump source is neutral whatever input_texture
  // holds.
  EXPECT_EQ(EmitTextureMode(key, 0),
            "float2 duv0 = sbyte(float4(0,0,0,1).bgr, 0, 256, 127).xy;\n"
            "float4 t0 = tex0.Sample(smp0, (tc0.xy + float2(dot(bumpmat[0].xz, duv0), dot(bumpmat[0].yw, duv0))) + "
            "texsize[0].zw);\n");
  EXPECT_EQ(EmitTextureMode(key, 2), "float4 t2 = tex2.Sample(smp2, (float4(0,0,0,1).ar) + texsize[2].zw);\n");
  EXPECT_EQ(EmitTextureMode(key, 3), "float4 t3 = tex3.Sample(smp3, (float4(0,0,0,1).gb) + texsize[3].zw);\n");

  // Dot products no earlier stage made, and the coordinates of a stage past 3.
  key = CombinerKey(9, 1, 13, 11);
  // Cube textures everywhere keep the size and offset suffix out of the expected lines and leave
  // only the coordinates to compare.
  for (int n = 0; n < 4; ++n) key.textures[n] = {3, 0, 0, 0};
  key.input_texture = 1u << 16 | 1u << 20;
  // Mode 9 pairs the previous stage's dot product with its own. Stage 0 has no previous stage, so
  // the first value is 0, and the cube adds the 1. With dot_mapping zero the colour is used
  // unmapped.
  EXPECT_EQ(EmitTextureMode(key, 0), "float dp0 = dot(tc0.xyz, float4(0,0,0,1).rgb);\n"
                                     "float4 t0 = tex0.Sample(smp0, float3(float2(0, dp0), 1));\n");
  // Stage 0 made dp0, but stage 1 runs mode 1, which makes no dot product, so the middle component
  // is 0.
  EXPECT_EQ(EmitTextureMode(key, 2), "float dp2 = dot(tc2.xyz, t1.rgb);\n"
                                     "float4 t2 = tex2.Sample(smp2, float3(dp0, 0, dp2));\n");
  // Mode 11 at stage 3 reaches for the coordinates of stage 4, which become four zeros. dp2 is
  // real because stage 2 runs mode 13.
  EXPECT_EQ(EmitTextureMode(key, 3), "float dp3 = dot(tc3.xyz, t1.rgb);\n"
                                     "float dp3n = dot(float4(0,0,0,0).xyz, t1.rgb);\n"
                                     "float4 t3 = tex3.Sample(smp3, float3(dp2, dp3, dp3n));\n");
  // Mode 12 looks back two stages, so at stage 1 it asks for stage -1: the dot product becomes 0
  // and the eye component comes from zero coordinates.
  key = CombinerKey(12, 12);
  key.textures[0] = key.textures[1] = {3, 0, 0, 0};
  EXPECT_EQ(EmitTextureMode(key, 1),
            "float dp1 = dot(tc1.xyz, t0.rgb);\n"
            "float3 nrm1 = float3(0, dp0, dp1), eye1 = float3(float4(0,0,0,0).w, tc0.w, tc1.w);\n"
            "float3 refl1 = 2 * nrm1 * dot(nrm1, eye1) / dot(nrm1, nrm1) - eye1;\n"
            "float4 t1 = tex1.Sample(smp1, refl1);\n");
}

TEST(TextureModes, DepthTexturesAreOnlyReadByComparison) {
  // A depth-compare stage is declared with a comparison sampler; modes that would sample
  // it normally read the neutral value.
  for (uint32_t mode : {3u, 6u, 13u, 15u}) {
    PixelShaderKey key = CombinerKey(1, mode);
    key.textures[0] = {1, 0, 0, 0};
    // The record is also a cube with the spread flag set, to show that the depth class outranks
    // both. The modes in the loop cover the two-component and the three-component sampling paths.
    key.textures[1] = {3, 0, 2, kSpreadSampling};
    std::string lines = EmitTextureMode(key, 1);
    // Any use of the sampler would put smp1 into the lines, so this catches an ordinary sample and
    // a shadow fetch alike.
    EXPECT_FALSE(testing::Has(lines, "smp1")) << mode;
    EXPECT_TRUE(testing::Has(lines, "float4 t1 = float4(0,0,0,1);\n")) << mode;
  }
}

TEST(PixelShader, CombinerAlphaKillSkipsFetchlessModes) {
  // Runs through every value the five-bit mode field can hold.
  for (uint32_t mode = 0; mode < 32; ++mode) {
    PixelShaderKey key = CombinerKey(1, mode);
    key.textures[0] = key.textures[1] = {1, 0, 0, 0};
    key.alpha_kill = 0x2;
    // Written out by hand instead of calling the generator's own test, so a change to that list
    // must be repeated here. Modes 8 and 18 to 31 are not in it, and the kill line is expected for
    // them.
    bool fetchless = mode == 0 || mode == 4 || mode == 5 || mode == 10 || mode == 17;
    EXPECT_EQ(testing::Has(GeneratePixelHlsl(key), "if (t1.a == 0) discard;\n"), !fetchless) << mode;
  }
}

TEST(PixelShader, CombinerHooksAfterEachFetch) {
  testing::ScopedHooks scope(std::make_shared<testing::AnsweringHooks>());
  // Stages 2 and 3 have mode 0 and no texture, yet the hook is asked after them as well; the
  // expected text includes its line after stage 2's neutral value.
  PixelShaderKey key = CombinerKey(1, 4);
  key.textures[0] = {1, 0, 0, 0};
  EXPECT_TRUE(testing::Has(Body(GeneratePixelHlsl(key)),
                  "float4 t0 = tex0.Sample(smp0, (tc0.xy / tc0.w) + texsize[0].zw);\nt0.rgb *= 1 + hvn_point.w;\n"
                  "float4 t1 = tc1;\nt1.rgb *= 1 + hvn_point.w;\n"
                  "float4 t2 = float4(0,0,0,1);\nt2.rgb *= 1 + hvn_point.w;\n"));
}

TEST(PixelShader, EdgeFixGoesThroughTheEdit) {
  PixelShaderKey key = CombinerKey(1);
  key.textures[0] = {1, 0, 0, 0};
  // Generated before edge_fix is set, so the two texts come from keys that differ in that field
  // alone.
  std::string plain = GeneratePixelHlsl(key);
  key.edge_fix = 1;
  EXPECT_EQ(GeneratePixelHlsl(key), AddUnstretchEdgeFix(plain));
  // Without this check the equality above would also hold if the edit found nothing to change and
  // returned its input.
  EXPECT_NE(GeneratePixelHlsl(key), plain);
}

}  // namespace
}  // namespace gpu
