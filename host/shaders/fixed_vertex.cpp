/*
 * Writes the HLSL vertex shader that stands in for the fixed-function pipeline, for one
 * combination of inputs, lighting and texture coordinate settings. The key is decoded while
 * generating, so the shader holds only the chosen paths. Text is appended in dependency order:
 * declarations, inputs and registers, then position, colours, texture coordinates and fog, then an
 * epilogue that fills VOut. Untransformed vertices get cp, vp and vn first, which lighting,
 * coordinate generation and the fixed epilogue read; pretransformed ones set oPos instead and skip
 * all of these.
 */
#include "host/shaders/fixed_vertex.h"

#include "host/shaders/declarations.h"
#include "host/shaders/vertex_program.h"

namespace gpu {
namespace {

// Attribute roles of the fixed-function vertex.
constexpr int kPosition = 0;
constexpr int kNormal = 2;
constexpr int kDiffuse = 3;
constexpr int kSpecular = 4;
constexpr int kFog = 5;
constexpr int kFirstTexCoord = 9;

// sp is the position in console pixels. With surf.x at 640, a vertex at 639.5 is moved to the
// right edge by making x equal w; the bottom edge works likewise with -w. AddUnstretchEdgeFix
// searches for the "o.pos = cp" line and inserts code that reads sp as the position before the
// move, so sp must be computed before cp changes and that line must keep its exact text.
constexpr const char kFixedEpilogue[] =
    "\n"
    "    VOut o;\n"
    "    // like the pretransformed ones, target sized passes end half a console pixel short of "
    "the far edges\n"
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
    "}\n";

class Attributes {
 public:
  explicit Attributes(uint16_t mask) : mask_(mask) {}
  // Bit i of the mask and the input named v followed by i are the same attribute.
  bool Present(int i) const { return ((mask_ >> i) & 1) != 0; }
  // The attribute's text, or the constant an absent one reads.
  std::string Text(int i) const {
    if (Present(i)) return FormatText("i.v%d", i);
    switch (i) {
      case kNormal:
      case kSpecular:
      case kFog: return "float4(0,0,0,0)";
      case kDiffuse: return "float4(1,1,1,1)";
      default: return "float4(0,0,0,1)";
    }
  }

 private:
  uint16_t mask_;
};

// A material colour taken from a vertex colour when its source field asks for one that is
// present, else from the material.
std::string MaterialSource(const Attributes& in, uint32_t lighting, int shift, const char* material) {
  // Each source field is two bits wide. With lighting 0x100 and shift 8 it is 1, which picks i.v3
  // if the diffuse input is present; 0, 3 or an absent input fall through to the material.
  uint32_t source = (lighting >> shift) & 3;
  if (source == 1 && in.Present(kDiffuse)) return "i.v3";
  if (source == 2 && in.Present(kSpecular)) return "i.v4";
  return material;
}

void EmitLight(std::string& text, int light, uint32_t type, bool specular) {
  // Each light takes seven vectors of lt, so light 2 starts at lt[14] and has its position in
  // lt[17]. The emitted block has its own braces, which lets every light reuse the names l, att
  // and nl.
  int b = 7 * light;
  text += "    {\n        float3 l;\n        float att = 1;\n";
  if (type == kLightDirectional) {
    text += FormatText("        l = -normalize(lt[%d].xyz);\n", b + 4);
  } else {
    // The lower bound of 1e-6 avoids a division by zero when the light sits on the vertex.
    text += FormatText(
        "        float3 d = lt[%d].xyz - vp;\n        float dist = length(d);\n"
        "        l = d / max(dist, 1e-6);\n",
        b + 3);
    text += FormatText(
        "        att = dist > lt[%d].w ? 0 : 1 / max(lt[%d].x + lt[%d].y * dist + lt[%d].z * dist "
        "* dist, 1e-6);\n",
        b + 3, b + 5, b + 5, b + 5);
    if (type == kLightSpot) {
      text += FormatText("        float rho = dot(-l, normalize(lt[%d].xyz));\n", b + 4);
      // Full strength above the first cosine, none at or below the second, a power curve between:
      // with 0.9 and 0.7, a rho of 0.8 gives 0.5 raised to lt[b + 4].w.
      text += FormatText(
          "        att *= rho > lt[%d].x ? 1 : rho <= lt[%d].y ? 0 : pow(saturate((rho - lt[%d].y) "
          "/ (lt[%d].x - lt[%d].y)), lt[%d].w);\n",
          b + 6, b + 6, b + 6, b + 6, b + 6, b + 4);
    }
  }
  text += FormatText("        la += att * lt[%d].rgb;\n", b + 2);
  text += "        float nl = dot(vn, l);\n";
  text += FormatText("        ld += att * lt[%d].rgb * max(nl, 0);\n", b);
  // Unlike the ambient part, specular needs the surface to face the light; the highlight uses the
  // vector halfway between light and eye.
  if (specular)
    text += FormatText(
        "        if (nl > 0) ls += att * lt[%d].rgb * pow(max(dot(vn, normalize(l + eye)), 0), "
        "mat[4].x);\n",
        b + 1);
  text += "    }\n";
}

void EmitLitColours(std::string& text, const Attributes& in, const FixedVertexKey& key) {
  uint32_t lighting = key.lighting;
  bool specular = (lighting & kLightingSpecular) != 0;
  text += "    float4 md = " + MaterialSource(in, lighting, 8, "mat[0]") +
          ", ms = " + MaterialSource(in, lighting, 10, "mat[2]") +
          ", ma = " + MaterialSource(in, lighting, 12, "mat[1]") +
          ", me = " + MaterialSource(in, lighting, 14, "mat[3]") + ";\n";
  text += "    float3 la = 0, ld = 0, ls = 0;\n";
  if (lighting & kLightingLocalViewer)
    text += "    float3 eye = -normalize(vp);\n";
  else
    text += "    float3 eye = float3(0, 0, 1);\n";
  for (int i = 0; i < kLightCount; ++i) {
    // Two bits a light, the lowest for light 0: 0x9 gives light 0 type 1 and light 1 type 2. Type
    // 0 emits nothing.
    uint32_t type = (key.light_types >> (2 * i)) & 3;
    if (type != 0) EmitLight(text, i, type, specular);
  }
  // Alpha comes from the diffuse source alone. Sums above 1 are allowed here, as the epilogue
  // saturates them.
  text += "    oD0 = float4(me.rgb + ma.rgb * (amb.rgb + la) + md.rgb * ld, md.a);\n";
  if (specular)
    text += "    oD1 = float4(ms.rgb * ls, ms.a);\n";
  else
    text += "    oD1 = float4(0,0,0,0);\n";
}

void EmitTexCoord(std::string& text, const Attributes& in, int stage, uint32_t word,
                  bool pretransformed) {
  // Example: 0x2201 selects set 1 (attribute 10), generation 0, a count of 2, no projection and 2
  // components. If that input is present, i.v10.xy is extended to (x, y, 1, 0), multiplied by the
  // stage's matrix and written as (x, y, 0, 1).
  uint32_t set = word & 3;
  uint32_t generation = (word >> 4) & 7;
  uint32_t count = (word >> 8) & 7;
  bool projected = ((word >> 11) & 1) != 0;
  uint32_t components = (word >> 12) & 7;
  std::string source = in.Text(kFirstTexCoord + int(set));

  // Must come before the generated cases, which read vn and vp; a pretransformed vertex declares
  // neither.
  if (pretransformed || (generation == 0 && count == 0)) {
    text += FormatText("    oT%d = %s;\n", stage, source.c_str());
    return;
  }
  std::string e;
  switch (generation) {
    case 1: e = "float4(vn, 1)"; break;
    case 2: e = "float4(vp, 1)"; break;
    case 3: e = "float4(reflect(normalize(vp), vn), 1)"; break;
    default:
      switch (components) {
        case 3: e = FormatText("float4(%s.xyz, 1)", source.c_str()); break;
        // The 1 sits directly after the given components, so with two of them the matrix's third
        // row acts as the translation.
        case 2: e = FormatText("float4(%s.xy, 1, 0)", source.c_str()); break;
        case 1: e = FormatText("float4(%s.x, 1, 0, 0)", source.c_str()); break;
        default: e = source; break;
      }
  }
  if (count == 0) {
    text += FormatText("    oT%d = %s;\n", stage, e.c_str());
    return;
  }
  text += FormatText("    {\n        float4 tc = mul(%s, tm[%d]);\n", e.c_str(), stage);
  // Moves the last counted component into w: a count of 3 picks tc[2], and 4 or more picks tc[3].
  // Zero has returned above, so the index cannot wrap.
  if (projected)
    text += FormatText("        oT%d = float4(tc.xy, tc.z, tc[%u]);\n", stage, (count < 4 ? count : 4u) - 1);
  else
    text += FormatText("        oT%d = float4(tc.xy, %s, 1);\n", stage, count >= 3 ? "tc.z" : "0");
  text += "    }\n";
}

}  // namespace

std::string GenerateFixedVertexHlsl(uint16_t input_mask, bool pretransformed, uint64_t layout_word,
                                    const FixedVertexKey& key) {
  Attributes in(input_mask);
  std::string text = SharedDeclarationsHlsl();
  text.reserve(8192);
  text += VertexPreludeHlsl();
  text += VertexInputsHlsl(input_mask, layout_word);
  text += VertexRegisterDeclarationsHlsl();

  std::string position = in.Text(kPosition);
  if (pretransformed) {
    text += "    float4 rhw = " + position + ";\n";
    // The input's fourth component is the reciprocal of w: 0.5 gives 2, and 0 gives 1 instead of
    // dividing by zero.
    text += "    float w = rhw.w == 0 ? 1 : 1 / rhw.w;\n";
    text += "    oPos = float4(rhw.xy, rhw.z / surf.z, w);\n";
  } else {
    text += "    float4 ip = float4(" + position + ".xyz, 1);\n";
    text += "    float4 cp = mul(ip, wvp);\n";
    text += "    float3 vp = mul(ip, wv).xyz;\n";
    // A fourth component of 0 keeps any translation in wvn out of the normal.
    text += "    float3 vn = mul(float4(" + in.Text(kNormal) + ".xyz, 0), wvn).xyz;\n";
    // An absent normal reads as zero; normalizing it would divide by zero, so it stays zero.
    if (key.lighting & kLightingNormalize) text += "    vn = dot(vn, vn) > 0 ? normalize(vn) : vn;\n";
  }

  if (!pretransformed && (key.lighting & kLightingOn)) {
    EmitLitColours(text, in, key);
  } else {
    text += "    oD0 = " + in.Text(kDiffuse) + ";\n";
    text += "    oD1 = " + in.Text(kSpecular) + ";\n";
  }
  text += "    oB0 = oD0;\n    oB1 = oD1;\n";
  for (int s = 0; s < kTextureStageCount; ++s) EmitTexCoord(text, in, s, key.texcoords[s], pretransformed);
  text += "    oFog = " + in.Text(kFog) + ";\n";
  // The fixed epilogue reads cp, which only the untransformed path declares, so this choice must
  // match the position branch above.
  text += pretransformed ? PositionEpilogueHlsl() : kFixedEpilogue;
  return text;
}

}  // namespace gpu
