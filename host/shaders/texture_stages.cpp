/*
 * Builds HLSL source text for one texture stage; the arithmetic itself runs later, in the shader.
 * StageArgument turns an argument code into a parenthesised expression ending in .rgb or .a, and
 * EmitStageOperation joins such expressions by plain concatenation, relying on both the
 * parentheses and the suffix. The text names registers such as cur, tmp and tfactor, which the
 * enclosing shader has to declare.
 */
#include "host/shaders/texture_stages.h"

#include "host/shaders/declarations.h"

namespace gpu {

std::string StageArgument(uint32_t code, int stage, bool alpha) {
  std::string x;
  switch (code & 15) {
    case 0: x = "v0"; break;
    case 2: x = FormatText("t%d", stage); break;
    case 3: x = "tfactor"; break;
    case 4: x = "v1"; break;
    case 5: x = "tmp"; break;
    default: x = "cur"; break;  // 1, and the unknown sources
  }
  // Alpha replication goes before the complement, so with both bits set the result is one minus
  // the alpha.
  if (code & 0x20) x = "(" + x + ").aaaa";
  if (code & 0x10) x = "(1 - " + x + ")";
  return "(" + x + ")" + (alpha ? ".a" : ".rgb");
}

std::string EmitStageOperation(uint32_t operation, const std::string& a1, const std::string& a2,
                               const std::string& a0, int stage, bool alpha) {
  // Sums and products come back without outer parentheses, so a caller must wrap the result before
  // adding a swizzle or another operator.
  const std::string current = alpha ? "cur.a" : "cur.rgb";
  // The alpha of argument 1 with its modifiers: ".rgb" swapped for ".a".
  auto alphaOf1 = [&] { return a1.substr(0, a1.size() >= 4 ? a1.size() - 4 : 0) + ".a"; };
  switch (operation) {
    case 2: return a1;
    case 3: return a2;
    case 4: return a1 + " * " + a2;
    case 5: return a1 + " * " + a2 + " * 2";
    case 6: return a1 + " * " + a2 + " * 4";
    case 7: return a1 + " + " + a2;
    case 8: return a1 + " + " + a2 + " - 0.5";
    case 9: return "(" + a1 + " + " + a2 + " - 0.5) * 2";
    case 10: return a1 + " - " + a2;
    case 11: return a1 + " + " + a2 + " * (1 - " + a1 + ")";
    // HLSL lerp(x, y, s) gives x at 0 and y at 1, so argument 1 shows fully when the blend factor
    // is 1.
    case 12: return "lerp(" + a2 + ", " + a1 + ", v0.a)";
    case 13: return "lerp(" + a2 + ", " + a1 + ", cur.a)";
    case 14: return FormatText("lerp(%s, %s, t%d.a)", a2.c_str(), a1.c_str(), stage);
    case 15: return "lerp(" + a2 + ", " + a1 + ", tfactor.a)";
    case 16: return FormatText("%s + %s * (1 - t%d.a)", a1.c_str(), a2.c_str(), stage);
    case 18: return alpha ? a1 : a1 + " + " + a2 + " * " + alphaOf1();
    case 19: return alpha ? a1 : a1 + " * " + a2 + " + " + alphaOf1();
    case 20: return alpha ? a1 : a1 + " + " + a2 + " * (1 - " + alphaOf1() + ")";
    case 21: return alpha ? a1 : "(1 - " + a1 + ") * " + a2 + " + " + alphaOf1();
    case 22:
      // On the alpha channel both arguments are single values, whose dot product is their
      // product.
      if (alpha) return "saturate(((" + a1 + " - 0.5) * 2) * ((" + a2 + " - 0.5) * 2))";
      return FormatText("saturate(dot((%s - 0.5) * 2, (%s - 0.5) * 2))", a1.c_str(), a2.c_str());
    case 23: return a0 + " + " + a1 + " * " + a2;
    case 24: return "lerp(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return current;  // 0, 1, 17 and 25 up: the current register stays
  }
}

}  // namespace gpu
