#pragma once
// Scaled rendering support in shader text: the edge fix that keeps full-target passes
// from stretching their textures when their far edges are pulled out, and the expansion
// that draws points as quads from the vertex stage.

#include <string>

namespace gpu {

// Replaces the first occurrence of search by before + search + after; a text without it
// comes back unchanged.
std::string WrapFirst(const std::string& text, const std::string& search, const std::string& before,
                      const std::string& after);

// The edge-fix edits, for vertex and pixel texts alike (edits that find nothing do nothing).
std::string AddUnstretchEdgeFix(const std::string& text);

// The point expansion, for the vertex text of a draw of points: the text's main function
// becomes point_vertex, and a new main runs it for the draw's point (one instance per
// point, its attributes read per instance) and moves the result to its corner of the
// point's quad, the vertex id 0 to 3 giving top left, top right, bottom left and bottom
// right (a strip of four). A point covers one console pixel, its left and top edges half a
// host pixel further; with the title extension's hvn_point constant declared and its
// sprite flag set, it is a sprite of its point size in console pixels, clamped to the
// constant's minimum and maximum, with sprite coordinates in tc3. A text without a main
// function comes back unchanged.
std::string AddPointExpansion(const std::string& vertex_text);

}  // namespace gpu
