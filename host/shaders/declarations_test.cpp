/*
 * Pins the exact text of the declarations block and the default hooks, the length limit of
 * FormatText, and the switch between installed and default hooks. Most checks compare literal
 * shader lines, because the edge fix and the point expansion search for some of them character by
 * character. Title hooks are installed through a scope object, so the tests that use them also
 * rely on the defaults being back once it ends.
 */
#include "host/shaders/declarations.h"

#include <gtest/gtest.h>

#include <string>

#include "host/shaders/test_hooks.h"

namespace gpu {
namespace {

TEST(FormatText, KeepsAtMost1023Characters) {
  std::string long_text(2000, 'x');
  std::string out = FormatText("a%sb", long_text.c_str());
  EXPECT_EQ(out.size(), 1023u);
  // The leading "a" takes one place, 1022 of the 2000 x's fill the rest, and the final "b" is cut.
  EXPECT_EQ(out, "a" + std::string(1022, 'x'));
  EXPECT_EQ(FormatText("c[%u] %d %c", 191u, -3, 'w'), "c[191] -3 w");
  // Exactly at the limit, nothing may be lost.
  EXPECT_EQ(FormatText("%s", std::string(1023, 'y').c_str()).size(), 1023u);
}

TEST(SharedDeclarations, DefaultHooksDeclareExtAfterWvp) {
  std::string text = SharedDeclarationsHlsl();
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("\nstruct VOut {\n    float4 pos : SV_Position;\n", 0), 0u);
  EXPECT_NE(text.find("    float4x4 wvp;\n    float4 ext;\n    float4 spread[4];\n    float4x4 wv;\n"),
            std::string::npos);
  EXPECT_NE(text.find("cbuffer VC : register(b0) { float4 c[192]; };\ncbuffer DC : register(b1) {\n"
                      "    float4 surf;\n    float4 fogp;\n    float4 fogcolor;\n    float4 misc;\n"
                      "    float4 pc[18];\n    float4 tfactor;\n    float4 texsize[4];\n"
                      "    float4 bumpmat[4];\n    float4 bumplum[4];\n"),
            std::string::npos);
  // 77 is the length of the expected ending, so nothing may follow the closing brace line.
  EXPECT_EQ(text.substr(text.size() - 77), "    float4x4 tm[4];\n    float4 mat[5];\n    float4 amb;\n    float4 lt[56];\n};\n");
  // The edge fix finds this line; it appears once.
  EXPECT_EQ(testing::Count(text, "    float fogamt : TEXCOORD4;\n"), 1u);
  EXPECT_NE(text.find("    float fogamt : TEXCOORD4;\n    float point_size : TEXCOORD6;\n};\n"),
            std::string::npos);
}

TEST(SharedDeclarations, TitleHooksDeclareTheirConstantInTheSamePlace) {
  // Taken before the title hooks are installed; otherwise both texts would carry the title's
  // constant.
  std::string defaults = SharedDeclarationsHlsl();
  testing::ScopedHooks scope(std::make_shared<testing::TitleHooks>());
  std::string title = SharedDeclarationsHlsl();
  EXPECT_NE(title.find("    float4x4 wvp;\n    float4 hvn_point;\n    float4 spread[4];\n"), std::string::npos);
  std::string expected = defaults;
  // 16 is the length of the replaced ext line. The comparison then proves that the two texts
  // differ in nothing else.
  expected.replace(expected.find("    float4 ext;\n"), 16, "    float4 hvn_point;\n");
  EXPECT_EQ(title, expected);
}

TEST(ShaderHooks, DefaultTexts) {
  ShaderHooks hooks;
  EXPECT_EQ(hooks.ConstantDeclaration(), "    float4 ext;\n");
  EXPECT_EQ(hooks.ShadowFunction(),
            "// the sampler compares, a linear filter blends the four results like the console does\n"
            "float4 shadow(Texture2D<float> t, SamplerComparisonState s, float2 uv, float z, int fmt, float2 px, "
            "float2 size) {\n"
            "    float mx = fmt == 2 ? 65535.0 : 16777215.0;\n"
            "    return t.SampleCmpLevelZero(s, uv, clamp(z, 0, mx) / mx).xxxx;\n"
            "}\n");
  // The record values here are arbitrary, since the default hooks ignore their arguments.
  EXPECT_EQ(hooks.SpreadScale({1, 0, 0, 4}), "1");
  EXPECT_EQ(hooks.CubeSample({3, 0, 0, 0}, 2, "tc2.xyz"), "");
  EXPECT_EQ(hooks.AfterFetch({1, 0, 0, 0}, 0), "");
  EXPECT_EQ(hooks.AfterAlphaTest(), "outc.rgb = saturate(outc.rgb);\n");
}

TEST(ShaderHooks, CurrentFallsBackToTheDefaults) {
  EXPECT_EQ(CurrentShaderHooks()->ConstantDeclaration(), "    float4 ext;\n");
  {
    testing::ScopedHooks scope(std::make_shared<testing::TitleHooks>());
    EXPECT_EQ(CurrentShaderHooks()->ConstantDeclaration(), "    float4 hvn_point;\n");
  }
  EXPECT_EQ(CurrentShaderHooks()->ConstantDeclaration(), "    float4 ext;\n");
}

}  // namespace
}  // namespace gpu
