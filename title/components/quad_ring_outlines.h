#pragma once
// Outlines traced with particles through attachment nodes of the owner's model, every frame
// while no front-end screen is over the game: the four edges of a quadrilateral through
// nodes 0 to 3, captured on the first frame, whose particles start older the farther the
// nearer hero is; and a closed ring through nodes 0 to 7 pushed away from the opposite node.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace components {

// The quadrilateral's record is the one its factory builds (TypedComponentK): the first-frame
// flag at +12, the start age at +16, then these corner words from +20.
struct QuadOutlineCorners {
  math::Vec3f edge1;       // +20 A1 − A0
  math::Vec3f edge2;       // +32 A3 − A1
  math::Vec3f first[4];    // +44 A0..A3
  math::Vec3f second[4];   // +92 B0..B3, rewritten into corner velocities
};
static_assert(sizeof(QuadOutlineCorners) == 120);

void NodeQuadOutlineComponentDraw(X86Context& c, uint32_t self);
// The ring's record is its factory's (DefinitionModeComponent): the colour index at +12.
void NodeRingOutlineComponentDraw(X86Context& c, uint32_t self);

inline constexpr uint32_t kRingOutlineColourDefs = 0x2AF6C8;  // four templates, 88 bytes apart
inline constexpr uint32_t kRingOutlineOtherDef = 0x2AF670;
inline constexpr uint32_t kQuadOutlineDef = 0x2AF618;

}  // namespace components
