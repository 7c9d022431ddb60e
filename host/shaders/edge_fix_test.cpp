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

// The expansion keeps the vertex text as it was, its main renamed, and adds a main that runs
// it for the instance's point and moves it to the corner the vertex id picks, for each form of
// inputs; the sprite's size and coordinates only where the title's point constant is declared.
TEST(PointExpansion, RunsTheVertexTextAndMovesItToItsCorner) {
  struct Case {
    const char* what;
    uint16_t mask;
    uint64_t layout;
    bool title;
    const char* main;  // the new main's first line
    const char* corner;
  } cases[] = {
      {"inputs as they come", 0x9, 0, true, "VOut main(VIn i, uint corner : SV_VertexID) {\n", "corner"},
      {"inputs widened", 0x21, 0x100001, true, "VOut main(VRaw ri, uint corner : SV_VertexID) {\n", "corner"},
      {"no inputs", 0, 0, true, "VOut main(VIn i) {\n", "i.id"},
      {"default hooks", 0x9, 0, false, "VOut main(VIn i, uint corner : SV_VertexID) {\n", "corner"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::shared_ptr<const ShaderHooks> hooks =
        k.title ? std::make_shared<testing::TitleHooks>() : std::make_shared<ShaderHooks>();
    testing::ScopedHooks scope(hooks);
    const std::string vertex = GenerateVertexProgramHlsl({}, k.mask, k.layout);
    const std::string text = AddPointExpansion(vertex);
    const size_t wrapper = text.find(k.main);
    ASSERT_NE(wrapper, std::string::npos) << text;
    std::string before = vertex;
    before.replace(before.find("VOut main("), 10, "VOut point_vertex(");
    EXPECT_EQ(text.substr(0, wrapper), before);
    EXPECT_EQ(testing::Count(text, "VOut main("), 1u);
    const std::string body = text.substr(wrapper);
    const std::string c = k.corner;
    const std::string lines[] = {
        std::string("    VOut o = point_vertex(") + (k.layout ? "ri" : "i") + ");\n",
        "    float2 h = o.pos.w / surf.xy;\n",
        "    float2 back = (0.5 - 1e-3) * 2 * h / surf.w;\n",
        "    o.pos.x += (" + c + " & 1) ? h.x : -h.x - back.x;\n",
        "    o.pos.y += (" + c + " & 2) ? -h.y : h.y + back.y;\n",
        "    return o;\n}\n",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = body.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << " in order in\n" << body;
      if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_EQ(body.size(), at) << "nothing after the function";
    // The sprite: its size between the two limits, the quad that size in console pixels with
    // no extension to the left and top, and coordinates 0 to 1 across it in tc3.
    const std::string sprite[] = {
        "    float size = clamp(o.point_size, hvn_point.y, hvn_point.z);\n",
        "    bool sprite = hvn_point.x != 0;\n",
        "    if (sprite) {\n",
        "        h *= size;\n",
        "        back = 0;\n",
        "    if (sprite) o.tc3 = float4((" + c + " & 1) ? 1 : 0, (" + c + " & 2) ? 1 : 0, 1, 1);\n",
    };
    for (const std::string& line : sprite) EXPECT_EQ(testing::Has(body, line), k.title) << line;
    EXPECT_EQ(testing::Has(body, "hvn_point"), k.title);
  }
}

TEST(PointExpansion, TextWithoutAMainIsUnchanged) {
  for (const std::string text : {"float4 main() : SV_Target { return 0; }\n", "VOut main(", ""})
    EXPECT_EQ(AddPointExpansion(text), text);
}

}  // namespace
}  // namespace gpu
