#pragma once
// The level's walkable floor: small height fields (patches) placed in the world, indexed by a
// coarse grid of floor cells. The queries every moving thing makes against it: the highest
// floor under a point, under a sphere with and without a reach limit, flagged samples near a
// point, the patches over a rectangle, and the switch that takes a blocker's patch away.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/scene/level_geometry.h"

namespace scene {

// Bumped once by every floor query; a patch taken by a query carries its value, so a patch
// listed by several cells is taken once without a clearing pass.
GUEST_GLOBAL(uint32_t, FloorQueryStamp, 0x446668);

// Constants of the title's data.
inline constexpr guest::ImageConstant<float, 0x1BBD58> kFloorCellScale;      // floor cells per world unit
inline constexpr guest::ImageConstant<float, 0x1B4A0C> kFloorSampleScale;    // samples per world unit
inline constexpr guest::ImageConstant<float, 0x1B99C0> kFloorRotationScale;  // fixed point to float
inline constexpr guest::ImageConstant<float, 0x1B4994> kFloorMinReach;
inline constexpr guest::ImageConstant<float, 0x1B3D48> kFloorNoHitValue;
inline constexpr guest::ImageConstant<float, 0x1B3D70> kFloorOne;  // 1.0

// What the sphere queries report when they find no floor.
inline constexpr int32_t kNoFloor = -1000000;
// The list the sphere queries collect into, on their stack: 63 patches and the ending 0.
inline constexpr int32_t kFloorQueryListWords = 64;
inline constexpr uint32_t kEndOfCellList = 0xFFFF;

using CollectConv = guest::Conv<0, guest::Reg::Esi>;  // the level in esi, the rest on the stack

double FloorHeightAtPoint(X86Context& c, uint32_t level, float x, float y);
void CollectFloorPatches(X86Context& c, uint32_t level, float minX, float minY, float maxX, float maxY, uint32_t list,
                         int32_t capacity);
double FloorHeightAt(X86Context& c, uint32_t level, float x, float y, float z, float radius);
double FloorHeightAtSimple(X86Context& c, uint32_t level, float x, float y, float z, float radius);
double QueryFloorPatches(X86Context& c, uint32_t level, float x, float y, float z, float radius, uint32_t mask);
void SetFloorPatchEnabled(uint32_t level, int32_t blocker, int32_t enabled);

// A world point in a patch's own frame (single precision): u along the patch's rotation, v
// across it, reversed for a mirrored patch.
struct PatchPoint {
  float u, v;
};
PatchPoint PatchLocal(const FloorPatch& p, float x, float y);
// A direction in the plane turned into the patch's frame the same way.
PatchPoint PatchDirection(const FloorPatch& p, float dx, float dy);

}  // namespace scene
