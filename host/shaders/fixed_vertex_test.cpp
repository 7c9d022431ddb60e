/*
 * Checks the generated fixed-function vertex shader as text, comparing exact HLSL lines, so a
 * change of spacing or statement order in the generator fails here. Each test fills a zeroed key,
 * calls the generator and inspects the result, mostly after Body has cut away the declarations and
 * the epilogue. Texcoord packs the key words that select a stage's coordinate source and
 * transform. Nothing is compiled or run, and the tests share no state.
 */
#include "host/shaders/fixed_vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/shaders/declarations.h"
#include "host/shaders/test_hooks.h"
#include "host/shaders/vertex_program.h"

namespace gpu {
namespace {

// Bit n stands for input register vn: bits 0, 2, 3, 4, 5 and 9 to 12 are set, so coordinate set s
// is read from v(9 + s).
constexpr uint16_t kAll = 0x1E3D;  // position, normal, colours, fog, coordinates 0..3

// The text between the register declarations and the epilogue.
std::string Body(const std::string& text, bool pretransformed) {
  size_t begin = text.find(VertexRegisterDeclarationsHlsl()) + std::string(VertexRegisterDeclarationsHlsl()).size();
  size_t end = text.rfind(pretransformed ? PositionEpilogueHlsl() : "\n    VOut o;\n");
  return text.substr(begin, end - begin);
}

// Packs one stage's word: set in bits 0..3, generation 4..7, transform count 8..10, projected flag
// 11, component count from 12. Texcoord(1, 3, 4, true, 2) gives 0x2C31. Values are not masked, so
// one too large for its field would spill into the next.
uint32_t Texcoord(uint32_t set, uint32_t generation, uint32_t count, bool projected, uint32_t components) {
  return set | generation << 4 | count << 8 | uint32_t(projected) << 11 | components << 12;
}

TEST(FixedVertex, PretransformedPassesEverythingThrough) {
  FixedVertexKey key{};
  // Lighting, lights, generation and transforms are all requested so that the expected text proves
  // they are ignored for transformed vertices. Only the set number still counts: set 1 makes all
  // four stages read v10.
  key.lighting = 0xFFFF;
  key.light_types = 0xFFFF;
  for (uint32_t& t : key.texcoords) t = Texcoord(1, 3, 4, true, 2);
  std::string text = GenerateFixedVertexHlsl(kAll, true, 0, key);
  // A reverse search limited to position 0 is a prefix test: it yields 0 on a match and npos
  // otherwise, without scanning the rest of the text.
  EXPECT_EQ(text.rfind(SharedDeclarationsHlsl() + VertexPreludeHlsl() + VertexInputsHlsl(kAll, 0) +
                           VertexRegisterDeclarationsHlsl(), 0),
            0u);
  // The fourth position component holds a reciprocal, so w is inverted back, and a zero becomes 1
  // instead of dividing by zero.
  EXPECT_EQ(Body(text, true),
            "    float4 rhw = i.v0;\n"
            "    float w = rhw.w == 0 ? 1 : 1 / rhw.w;\n"
            "    oPos = float4(rhw.xy, rhw.z / surf.z, w);\n"
            "    oD0 = i.v3;\n    oD1 = i.v4;\n"
            "    oB0 = oD0;\n    oB1 = oD1;\n"
            "    oT0 = i.v10;\n    oT1 = i.v10;\n    oT2 = i.v10;\n    oT3 = i.v10;\n"
            "    oFog = i.v5;\n");
  // The size is tested first because the subtraction is unsigned and would wrap for a text shorter
  // than the epilogue.
  EXPECT_TRUE(text.size() > std::string(PositionEpilogueHlsl()).size() &&
              text.compare(text.size() - std::string(PositionEpilogueHlsl()).size(), std::string::npos,
                           PositionEpilogueHlsl()) == 0);
}

// With no input bit set, no i.v register may appear, as the shader would not declare it. Each read
// turns into a constant: diffuse is white, specular, normal and fog are zero, and position and
// coordinates are (0,0,0,1).
TEST(FixedVertex, AbsentAttributesReadConstants) {
  FixedVertexKey key{};
  std::string body = Body(GenerateFixedVertexHlsl(0, false, 0, key), false);
  EXPECT_EQ(body,
            "    float4 ip = float4(float4(0,0,0,1).xyz, 1);\n"
            "    float4 cp = mul(ip, wvp);\n"
            "    float3 vp = mul(ip, wv).xyz;\n"
            "    float3 vn = mul(float4(float4(0,0,0,0).xyz, 0), wvn).xyz;\n"
            "    oD0 = float4(1,1,1,1);\n    oD1 = float4(0,0,0,0);\n"
            "    oB0 = oD0;\n    oB1 = oD1;\n"
            "    oT0 = float4(0,0,0,1);\n    oT1 = float4(0,0,0,1);\n    oT2 = float4(0,0,0,1);\n"
            "    oT3 = float4(0,0,0,1);\n"
            "    oFog = float4(0,0,0,0);\n");
}

TEST(FixedVertex, LightingWithoutLights) {
  FixedVertexKey key{};
  // Lighting is on but all light types are 0, so the sums stay zero and the colour reduces to
  // emissive plus material ambient times global ambient. Without the local viewer flag the eye
  // vector is a constant.
  key.lighting = kLightingOn;
  std::string body = Body(GenerateFixedVertexHlsl(kAll, false, 0, key), false);
  EXPECT_TRUE(testing::Has(body,
                  "    float3 vn = mul(float4(i.v2.xyz, 0), wvn).xyz;\n"
                  "    float4 md = mat[0], ms = mat[2], ma = mat[1], me = mat[3];\n"
                  "    float3 la = 0, ld = 0, ls = 0;\n"
                  "    float3 eye = float3(0, 0, 1);\n"
                  "    oD0 = float4(me.rgb + ma.rgb * (amb.rgb + la) + md.rgb * ld, md.a);\n"
                  "    oD1 = float4(0,0,0,0);\n"));
  // The semicolon matters: "float3 l" alone would also match the declaration of la, which is
  // present.
  EXPECT_FALSE(testing::Has(body, "float3 l;"));
  EXPECT_FALSE(testing::Has(body, "normalize(vn)"));
}

TEST(FixedVertex, MaterialSources) {
  // Each source takes two bits from bit 8 up: 1 reads v3, 2 reads v4, and 0 or 3 the material. The
  // material array has its own order, with ambient at 1 and specular at 2.
  FixedVertexKey key{};
  // Diffuse from colour 1, specular from colour 2, ambient 3 (material), emissive 2.
  key.lighting = kLightingOn | 1u << 8 | 2u << 10 | 3u << 12 | 2u << 14;
  EXPECT_TRUE(testing::Has(GenerateFixedVertexHlsl(kAll, false, 0, key),
                  "    float4 md = i.v3, ms = i.v4, ma = mat[1], me = i.v4;\n"));
  // A source whose vertex colour is absent falls back to the material.
  EXPECT_TRUE(testing::Has(GenerateFixedVertexHlsl(0x1, false, 0, key),
                  "    float4 md = mat[0], ms = mat[2], ma = mat[1], me = mat[3];\n"));
  // Swaps diffuse and specular and gives ambient a vertex colour, which the first key left with
  // the material.
  key.lighting = kLightingOn | 2u << 8 | 1u << 10 | 1u << 12 | 1u << 14;
  EXPECT_TRUE(testing::Has(GenerateFixedVertexHlsl(kAll, false, 0, key),
                  "    float4 md = i.v4, ms = i.v3, ma = i.v3, me = i.v3;\n"));
}

TEST(FixedVertex, LightBlocks) {
  FixedVertexKey key{};
  key.lighting = kLightingOn | kLightingSpecular | kLightingLocalViewer | kLightingNormalize;
  // Two bits per light. Each light owns seven consecutive lt registers, so light 1 starts at lt[7]
  // and light 2 at lt[14]; the position of light 1 is therefore lt[7 + 3] = lt[10].
  key.light_types = 3u << 0 | 1u << 2 | 2u << 4;  // directional, point, spot on lights 0..2
  std::string body = Body(GenerateFixedVertexHlsl(kAll, false, 0, key), false);
  // The normal is normalized before the light blocks that use it, and a zero normal is left alone.
  // In the point light, the 1e-6 floors keep a vertex at the light's position, or all-zero
  // attenuation factors, from dividing by zero.
  EXPECT_TRUE(testing::Has(body,
                  "    vn = dot(vn, vn) > 0 ? normalize(vn) : vn;\n"
                  "    float4 md = mat[0], ms = mat[2], ma = mat[1], me = mat[3];\n"
                  "    float3 la = 0, ld = 0, ls = 0;\n"
                  "    float3 eye = -normalize(vp);\n"
                  "    {\n        float3 l;\n        float att = 1;\n"
                  "        l = -normalize(lt[4].xyz);\n"
                  "        la += att * lt[2].rgb;\n"
                  "        float nl = dot(vn, l);\n"
                  "        ld += att * lt[0].rgb * max(nl, 0);\n"
                  "        if (nl > 0) ls += att * lt[1].rgb * pow(max(dot(vn, normalize(l + eye)), 0), mat[4].x);\n"
                  "    }\n"
                  "    {\n        float3 l;\n        float att = 1;\n"
                  "        float3 d = lt[10].xyz - vp;\n        float dist = length(d);\n"
                  "        l = d / max(dist, 1e-6);\n"
                  "        att = dist > lt[10].w ? 0 : 1 / max(lt[12].x + lt[12].y * dist + lt[12].z * dist * dist, 1e-6);\n"
                  "        la += att * lt[9].rgb;\n"));
  // The cone factor is 1 above lt[20].x, 0 at or below lt[20].y and a power curve between. With
  // limits 0.9 and 0.5, rho 0.7 gives 0.5 raised to lt[18].w. Equal limits never select the
  // quotient, because the two comparisons then cover every rho.
  EXPECT_TRUE(testing::Has(body,
                  "        att = dist > lt[17].w ? 0 : 1 / max(lt[19].x + lt[19].y * dist + lt[19].z * dist * dist, 1e-6);\n"
                  "        float rho = dot(-l, normalize(lt[18].xyz));\n"
                  "        att *= rho > lt[20].x ? 1 : rho <= lt[20].y ? 0 : pow(saturate((rho - lt[20].y) / "
                  "(lt[20].x - lt[20].y)), lt[18].w);\n"
                  "        la += att * lt[16].rgb;\n"
                  "        float nl = dot(vn, l);\n"
                  "        ld += att * lt[14].rgb * max(nl, 0);\n"
                  "        if (nl > 0) ls += att * lt[15].rgb * pow(max(dot(vn, normalize(l + eye)), 0), mat[4].x);\n"
                  "    }\n"
                  "    oD0 = float4(me.rgb + ma.rgb * (amb.rgb + la) + md.rgb * ld, md.a);\n"
                  "    oD1 = float4(ms.rgb * ls, ms.a);\n"));
  // One brace per enabled light: unused lights emit no block, and the zero coordinate words add no
  // transform blocks.
  EXPECT_EQ(std::count(body.begin(), body.end(), '{'), 3);

  // Specular off: no specular terms.
  key.lighting &= ~kLightingSpecular;
  body = Body(GenerateFixedVertexHlsl(kAll, false, 0, key), false);
  EXPECT_FALSE(testing::Has(body, "ls +="));
  EXPECT_TRUE(testing::Has(body, "    oD1 = float4(0,0,0,0);\n"));
}

// A packed word for stage 0 and the exact text that stage must produce.
struct TexcoordCase {
  uint32_t word;
  const char* text;
};

// A transform first pads the input with 1 after its last component, then zeros: two components
// become (x, y, 1, 0). Counts below 3 drop z unless projected. Projection puts component count - 1
// into w, so count 2 takes tc[1], and count 7 is held to tc[3]. Generations 5 and 6 read the
// vertex set, padded even without a transform.
TEST(FixedVertex, TextureCoordinates) {
  const TexcoordCase cases[] = {
      // No generation, no transform: straight through, whatever the component count.
      {Texcoord(2, 0, 0, false, 1), "    oT0 = i.v11;\n"},
      {Texcoord(0, 0, 0, true, 3), "    oT0 = i.v9;\n"},
      {Texcoord(0, 1, 0, false, 2), "    oT0 = float4(vn, 1);\n"},
      {Texcoord(0, 2, 0, false, 2), "    oT0 = float4(vp, 1);\n"},
      {Texcoord(0, 3, 0, false, 2), "    oT0 = float4(reflect(normalize(vp), vn), 1);\n"},
      {Texcoord(1, 0, 2, false, 3),
       "    {\n        float4 tc = mul(float4(i.v10.xyz, 1), tm[0]);\n        oT0 = float4(tc.xy, 0, 1);\n    }\n"},
      {Texcoord(1, 0, 4, true, 3),
       "    {\n        float4 tc = mul(float4(i.v10.xyz, 1), tm[0]);\n        oT0 = float4(tc.xy, tc.z, tc[3]);\n    }\n"},
      {Texcoord(3, 0, 1, false, 2),
       "    {\n        float4 tc = mul(float4(i.v12.xy, 1, 0), tm[0]);\n        oT0 = float4(tc.xy, 0, 1);\n    }\n"},
      {Texcoord(0, 5, 3, false, 1),
       "    {\n        float4 tc = mul(float4(i.v9.x, 1, 0, 0), tm[0]);\n        oT0 = float4(tc.xy, tc.z, 1);\n    }\n"},
      {Texcoord(0, 0, 7, true, 4),
       "    {\n        float4 tc = mul(i.v9, tm[0]);\n        oT0 = float4(tc.xy, tc.z, tc[3]);\n    }\n"},
      {Texcoord(0, 2, 2, true, 4),
       "    {\n        float4 tc = mul(float4(vp, 1), tm[0]);\n        oT0 = float4(tc.xy, tc.z, tc[1]);\n    }\n"},
      {Texcoord(0, 6, 0, false, 2), "    oT0 = float4(i.v9.xy, 1, 0);\n"},
  };
  for (const TexcoordCase& c : cases) {
    FixedVertexKey key{};
    key.texcoords[0] = c.word;
    std::string body = Body(GenerateFixedVertexHlsl(kAll, false, 0, key), false);
    // 15 is the length of the searched line with its newline. The other stages keep zero words, so
    // stage 1 is a plain assignment that marks where stage 0 ends.
    size_t begin = body.find("    oB1 = oD1;\n") + 15;
    size_t end = body.find("    oT1 = ");
    EXPECT_EQ(body.substr(begin, end - begin), c.text) << std::hex << c.word;
  }
  // The stage number goes into the texts of stages 1..3 too.
  FixedVertexKey key{};
  // Set 1 on stage 3 keeps input and stage apart: v10 is read, while tm[3] and oT3 follow the
  // stage.
  key.texcoords[3] = Texcoord(1, 0, 2, false, 3);
  EXPECT_TRUE(testing::Has(GenerateFixedVertexHlsl(kAll, false, 0, key),
                  "    {\n        float4 tc = mul(float4(i.v10.xyz, 1), tm[3]);\n        oT3 = float4(tc.xy, 0, 1);\n    }\n"));
}

TEST(FixedVertex, Epilogue) {
  std::string text = GenerateFixedVertexHlsl(kAll, false, 0, FixedVertexKey{});
  // The substring runs to the end of the text, so nothing may follow the closing brace. The edge
  // lines work in pixels: on a 640 wide target, sp.x = 639.5 within 0.001 moves to the right edge,
  // cp.x = cp.w. The y axis is flipped, so its far edge is -cp.w.
  EXPECT_EQ(text.substr(text.find("    oFog = i.v5;\n")),
            "    oFog = i.v5;\n"
            "\n"
            "    VOut o;\n"
            "    // like the pretransformed ones, target sized passes end half a console pixel short of the far edges\n"
            "    float2 sp = (float2(cp.x, -cp.y) / cp.w + 1) * 0.5 * surf.xy;\n"
            "    if (surf.w == 0 && abs(sp.x - (surf.x - 0.5)) < 1e-3) cp.x = cp.w;\n"
            "    if (surf.w == 0 && abs(sp.y - (surf.y - 0.5)) < 1e-3) cp.y = -cp.w;\n"
            "    o.pos = cp;\n"
            "    o.d0 = saturate(oD0);\n"
            "    o.d1 = saturate(oD1);\n"
            "    o.b0 = o.d0;\n"
            "    o.b1 = o.d1;\n"
            "    o.tc0 = oT0;\n"
            "    o.tc1 = oT1;\n"
            "    o.tc2 = oT2;\n"
            "    o.tc3 = oT3;\n"
            "    o.fogamt = fogfactor(abs(cp.z));\n"
            "    o.point_size = 1;\n"
            "    return o;\n"
            "}\n");
}

}  // namespace
}  // namespace gpu
