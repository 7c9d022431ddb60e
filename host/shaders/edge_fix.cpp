#include "host/shaders/edge_fix.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/shaders/declarations.h"

namespace gpu {
namespace {

constexpr const char kUnstretch[] =
    "// moves a coordinate back by how far its vertex was moved onto the target's edge,\n"
    "// along the coordinate's own screen-space gradient\n"
    "float4 unstretch(float4 t, float4 e) {\n"
    "    float2 d = e.zw - e.xy, g = float2(ddx(e.x), ddy(e.y));\n"
    "    return t + (d.x != 0 ? d.x / g.x * ddx(t) : 0) + (d.y != 0 ? d.y / g.y * ddy(t) : 0);\n"
    "}\n";

// The point expansion's main function, after its first line, in this order: the point's
// vertex, then its corner of the quad. The kPointSprite parts come only with the title
// extension's point constant declared.
constexpr const char kPointVertex[] = "    VOut o = point_vertex(%s);\n";
constexpr const char kPointSprite[] =
    "    float size = clamp(o.point_size, hvn_point.y, hvn_point.z);\n"
    "    bool sprite = hvn_point.x != 0;\n";
constexpr const char kPointCorner[] =
    "    // half a console pixel in clip units\n"
    "    float2 h = o.pos.w / surf.xy;\n"
    "    // a target is read half a host pixel back: left and top reach 0.499 host pixels further\n"
    "    float2 back = (0.5 - 1e-3) * 2 * h / surf.w;\n";
constexpr const char kPointSpriteSize[] =
    "    if (sprite) {\n"
    "        // console pixels; the larger target already scales the quad to host pixels\n"
    "        h *= size;\n"
    "        back = 0;\n"
    "    }\n";
constexpr const char kPointMove[] =
    "    // corners 0 to 3: top left, top right, bottom left, bottom right\n"
    "    o.pos.x += (%s & 1) ? h.x : -h.x - back.x;\n"
    "    o.pos.y += (%s & 2) ? -h.y : h.y + back.y;\n";
constexpr const char kPointSpriteCoordinates[] =
    "    if (sprite) o.tc3 = float4((%s & 1) ? 1 : 0, (%s & 2) ? 1 : 0, 1, 1);\n";

}  // namespace

namespace {

// Finds the search texts of the edits. They begin with blanks and common words, which a
// plain find would compare at nearly every position: each search looks instead for the
// search text's character that is rarest in the shader text, and compares around it.
class Finder {
 public:
  // Every eighth character is enough to tell the common ones from the rare ones.
  explicit Finder(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 8) ++counts_[static_cast<unsigned char>(text[i])];
  }

  // The first occurrence of search in text, or npos.
  size_t Find(const std::string& text, const std::string& search) const {
    size_t m = search.size(), n = text.size();
    if (m == 0 || m > n) return std::string::npos;
    auto count = [&](size_t i) { return counts_[static_cast<unsigned char>(search[i])]; };
    size_t k = 0;
    for (size_t i = 1; i < m; ++i)
      if (count(i) < count(k)) k = i;
    const char* t = text.data();
    // The anchor character sits at k in the match, so it lies in [k, n - m + k].
    for (size_t from = k; from <= n - m + k;) {
      const void* hit = std::memchr(t + from, search[k], n - m + k + 1 - from);
      if (hit == nullptr) break;
      size_t at = size_t(static_cast<const char*>(hit) - t);
      if (std::memcmp(t + at - k, search.data(), m) == 0) return at - k;
      from = at + 1;
    }
    return std::string::npos;
  }

 private:
  uint32_t counts_[256] = {};
};

void WrapFirstInPlace(std::string& text, const Finder& finder, const std::string& search,
                      const std::string& before, const std::string& after) {
  size_t at = finder.Find(text, search);
  if (at == std::string::npos) return;
  text.insert(at + search.size(), after);
  text.insert(at, before);
}

}  // namespace

std::string WrapFirst(const std::string& text, const std::string& search, const std::string& before,
                      const std::string& after) {
  std::string result = text;
  WrapFirstInPlace(result, Finder(text), search, before, after);
  return result;
}

std::string AddUnstretchEdgeFix(const std::string& text) {
  std::string t = text;
  t.reserve(text.size() + 512);
  // Counted once: the edits add a few hundred characters, which hardly change which
  // characters are rare.
  Finder finder(text);
  WrapFirstInPlace(t, finder, "    float fogamt : TEXCOORD4;\n", "",
                   "    noperspective float4 e : TEXCOORD5;\n");
  WrapFirstInPlace(t, finder, "    if (surf.w == 0 && abs(p.x - (surf.x - 0.5)) < 1e-3) p.x = surf.x;\n",
                   "    o.e.xy = p.xy;\n", "");
  WrapFirstInPlace(t, finder, "    if (surf.w == 0 && abs(p.y - (surf.y - 0.5)) < 1e-3) p.y = surf.y;\n", "",
                   "    o.e.zw = p.xy;\n");
  WrapFirstInPlace(t, finder, "    o.pos = cp;\n",
                   "    o.e = float4(sp, (float2(cp.x, -cp.y) / cp.w + 1) * 0.5 * surf.xy);\n", "");
  WrapFirstInPlace(t, finder, "float4 main(VOut i, bool front", kUnstretch, "");
  for (int n = 0; n < 4; ++n) WrapFirstInPlace(t, finder, FormatText("i.tc%d", n), "unstretch(", ", i.e)");
  return t;
}

// The game draws point lists (the hero's shadow among them) with the console's point sprites,
// which Direct3D 12 does not have; the plain way to make each point a quad would be a geometry
// shader. Here the vertex stage does it instead: the back end draws one instance a point,
// a strip of four vertices, and this text's main runs the generated vertex function for the
// instance's point and moves it to the corner the vertex id names, with the arithmetic, the order
// of the corners and the sprite coordinates such a geometry shader would have. The reason is the
// compiler: every text the program generates must compile with vkd3d-shader, the program's own
// HLSL compiler under Wine (halvern_hlsl.dll), which has no geometry stage and refuses a gs_5_0
// text.
std::string AddPointExpansion(const std::string& text) {
  static const std::string kMain = "VOut main(";
  const size_t at = text.find(kMain);
  const size_t close = at == std::string::npos ? at : text.find(')', at);
  if (close == std::string::npos) return text;
  // "VIn i" or "VRaw ri": the inputs and their name.
  const std::string parameter = text.substr(at + kMain.size(), close - at - kMain.size());
  const std::string name = parameter.substr(parameter.rfind(' ') + 1);
  // Both are declared before main: a draw without attributes has the vertex id among its
  // inputs already, and the title's hooks declare the point constant.
  const std::string_view head(text.data(), at);
  const bool idInInputs = head.find("    uint id : SV_VertexID;\n") != std::string_view::npos;
  const std::string corner = idInInputs ? name + ".id" : "corner";
  const bool spriteConstant = head.find("    float4 hvn_point;\n") != std::string_view::npos;

  std::string t;
  t.reserve(text.size() + 1024);
  t.append(head).append("VOut point_vertex(").append(text, at + kMain.size());
  t += "VOut main(" + parameter + (idInInputs ? "" : ", uint corner : SV_VertexID") + ") {\n";
  t += FormatText(kPointVertex, name.c_str());
  if (spriteConstant) t += kPointSprite;
  t += kPointCorner;
  if (spriteConstant) t += kPointSpriteSize;
  t += FormatText(kPointMove, corner.c_str(), corner.c_str());
  if (spriteConstant) t += FormatText(kPointSpriteCoordinates, corner.c_str(), corner.c_str());
  t += "    return o;\n}\n";
  return t;
}

}  // namespace gpu
