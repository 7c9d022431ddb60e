#pragma once
// Scaled rendering support in shader text: the edge fix that keeps full-target passes
// from stretching their textures when their far edges are pulled out, and the geometry
// shader that turns points into quads.

#include <string>

namespace gpu {

// Replaces the first occurrence of search by before + search + after; a text without it
// comes back unchanged.
std::string WrapFirst(const std::string& text, const std::string& search, const std::string& before,
                      const std::string& after);

// The edge-fix edits, for vertex and pixel texts alike (edits that find nothing do nothing).
std::string AddUnstretchEdgeFix(const std::string& text);

// The point-sprite geometry shader (gs_5_0, entry main). It reads the extension's
// hvn_point constant by name.
std::string GeneratePointSpriteHlsl();

}  // namespace gpu
