#include "host/shaders/edge_fix.h"

#include <gtest/gtest.h>

#include <string>

#include "host/shaders/declarations.h"
#include "host/shaders/fixed_vertex.h"
#include "host/shaders/test_hooks.h"
#include "host/shaders/vertex_program.h"

namespace gpu {
namespace {

TEST(WrapFirst, WrapsOnlyTheFirstOccurrence) {
  EXPECT_EQ(WrapFirst("a x b x", "x", "<", ">"), "a <x> b x");
  EXPECT_EQ(WrapFirst("abc", "x", "<", ">"), "abc");
  EXPECT_EQ(WrapFirst("ab", "abc", "<", ">"), "ab");
  EXPECT_EQ(WrapFirst("", "abc", "<", ">"), "");
}

TEST(EdgeFix, TextWithoutTheLinesIsUnchanged) {
  const std::string text = "float4 main() : SV_Target { return 0; }\n";
  EXPECT_EQ(AddUnstretchEdgeFix(text), text);
}

TEST(EdgeFix, VertexProgramRecordsThePositionAroundTheMove) {
  std::string text = AddUnstretchEdgeFix(GenerateVertexProgramHlsl({}, 1, 0));
  EXPECT_TRUE(testing::Has(text, "    float fogamt : TEXCOORD4;\n    noperspective float4 e : TEXCOORD5;\n"
                        "    float point_size : TEXCOORD6;\n"));
  EXPECT_TRUE(testing::Has(text,
                  "    o.e.xy = p.xy;\n"
                  "    if (surf.w == 0 && abs(p.x - (surf.x - 0.5)) < 1e-3) p.x = surf.x;\n"
                  "    if (surf.w == 0 && abs(p.y - (surf.y - 0.5)) < 1e-3) p.y = surf.y;\n"
                  "    o.e.zw = p.xy;\n"));
  EXPECT_FALSE(testing::Has(text, "unstretch"));
}

TEST(EdgeFix, FixedFunctionRecordsThePositionBeforeItsUse) {
  std::string text = AddUnstretchEdgeFix(GenerateFixedVertexHlsl(1, false, 0, FixedVertexKey{}));
  EXPECT_TRUE(testing::Has(text, "    o.e = float4(sp, (float2(cp.x, -cp.y) / cp.w + 1) * 0.5 * surf.xy);\n    o.pos = cp;\n"));
  EXPECT_EQ(testing::Count(text, "noperspective float4 e : TEXCOORD5;"), 1u);
  // The pretransformed path ends with the program's epilogue and gets its edits.
  text = AddUnstretchEdgeFix(GenerateFixedVertexHlsl(1, true, 0, FixedVertexKey{}));
  EXPECT_TRUE(testing::Has(text, "    o.e.xy = p.xy;\n"));
  EXPECT_TRUE(testing::Has(text, "    o.e.zw = p.xy;\n"));
}

TEST(EdgeFix, PixelTextCorrectsEachCoordinateOnce) {
  std::string text =
      "    float fogamt : TEXCOORD4;\n"
      "float4 main(VOut i, bool front : SV_IsFrontFace) : SV_Target {\n"
      "    float4 tc0 = i.tc0, tc1 = i.tc1, tc2 = i.tc2, tc3 = i.tc3;\n"
      "    float4 again = i.tc0;\n";
  std::string fixed = AddUnstretchEdgeFix(text);
  size_t unstretch = fixed.find("float4 unstretch(float4 t, float4 e) {");
  ASSERT_NE(unstretch, std::string::npos);
  EXPECT_LT(unstretch, fixed.find("float4 main(VOut i, bool front"));
  EXPECT_TRUE(testing::Has(fixed, "    float4 tc0 = unstretch(i.tc0, i.e), tc1 = unstretch(i.tc1, i.e), "
                         "tc2 = unstretch(i.tc2, i.e), tc3 = unstretch(i.tc3, i.e);\n"
                         "    float4 again = i.tc0;\n"));
  EXPECT_EQ(testing::Count(fixed, "unstretch(i."), 4u);
  // A pixel where the vertex did not move gets no correction, even without a gradient.
  EXPECT_TRUE(testing::Has(fixed, "(d.x != 0 ? d.x / g.x * ddx(t) : 0) + (d.y != 0 ? d.y / g.y * ddy(t) : 0)"));
}

TEST(PointSprite, DeclarationsThenTheGeometryShader) {
  testing::ScopedHooks scope(std::make_shared<testing::TitleHooks>());
  std::string text = GeneratePointSpriteHlsl();
  std::string declarations = SharedDeclarationsHlsl();
  ASSERT_EQ(text.rfind(declarations, 0), 0u);
  std::string gs = text.substr(declarations.size());
  EXPECT_EQ(gs.rfind("[maxvertexcount(4)]\nvoid main(point VOut v[1], inout TriangleStream<VOut> strip) {\n", 0), 0u);
  EXPECT_TRUE(testing::Has(gs, "clamp(v[0].point_size, hvn_point.y, hvn_point.z)"));
  EXPECT_TRUE(testing::Has(gs, "hvn_point.x != 0"));
  EXPECT_TRUE(testing::Has(gs, "float2 h = v[0].pos.w / surf.xy;"));
  EXPECT_TRUE(testing::Has(gs, "float2 back = (0.5 - 1e-3) * 2 * h / surf.w;"));
  // Corners top-left, top-right, bottom-left, bottom-right; sprite coordinates only for sprites.
  EXPECT_TRUE(testing::Has(gs, "o.pos.x += (i & 1) ? h.x : -h.x - back.x;"));
  EXPECT_TRUE(testing::Has(gs, "o.pos.y += (i & 2) ? -h.y : h.y + back.y;"));
  EXPECT_TRUE(testing::Has(gs, "if (sprite) o.tc3 = float4((i & 1) ? 1 : 0, (i & 2) ? 1 : 0, 1, 1);"));
  EXPECT_FALSE(testing::Has(gs, "TEXCOORD5"));
}

}  // namespace
}  // namespace gpu
