#pragma once
// Path requests: a ring of 128 requests for a route on the navigation grid, each served by
// one search whose goal test (a circle, or the distance to a target with a floor ray or a
// segment cast towards it) and start cell are prepared here; the outcome goes back to the
// requester through its virtual slot 28. Nothing in the title fills the ring yet.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/scene/view_transforms.h"

namespace scene {

struct PathRequest {
  uint32_t level;          // LevelGeometry
  float startX, startY, startZ;
  float targetX, targetY, targetZ;
  float range;             // the tests use its square
  uint32_t route;          // (x, y) pairs ended by (-1, -1)
  int32_t routeCapacity;   // pairs, the ending pair included
  uint32_t requester;      // ObjectHandle: its link node's +12 is the object; 0 once it is gone
  int32_t goalType;        // 0 circle, 1 cast within range, 2 floor ray outside range, 3 cast outside range
};
static_assert(sizeof(PathRequest) == 48 && offsetof(PathRequest, route) == 32 && offsetof(PathRequest, goalType) == 44);

inline constexpr int32_t kPathRequestCount = 128;
inline constexpr uint32_t kPathRequesterObject = 12;  // the link node's word that names the object
inline constexpr uint32_t kPathAnswerSlot = 28;
// A generation of the wipe stops taking cells once it holds more than this.
inline constexpr int32_t kPathWipeGeneration = 496;

GUEST_DATA(PathRequestRing, 0x4475F0, kPathRequestCount * sizeof(PathRequest));
GUEST_GLOBAL(int32_t, PathRequestRead, 0x446678);
GUEST_GLOBAL(int32_t, PathRequestWrite, 0x446674);
GUEST_GLOBAL(int32_t, PathSearchActive, 0x44667C);
GUEST_GLOBAL(int32_t, PathPreviousStart, 0x446670);
GUEST_GLOBAL(uint32_t, PathGoalTest, 0x449C50);
GUEST_DATA(PathTarget, 0x4466AC, 12);
GUEST_GLOBAL(float, PathRangeSq, 0x444614);
GUEST_GLOBAL(uint32_t, PathTestLevel, 0x444618);
GUEST_GLOBAL(float, PathTestZ, 0x44461C);
GUEST_GLOBAL(uint32_t, PathTestIgnore, 0x444620);

inline constexpr uint32_t kProcessPathRequestsAt = 0x7B78B;
inline constexpr guest::EntryAddress<0x7626F, guest::Cdecl, uint32_t(float x, float y)> kPointInQueryCircleAt;
inline constexpr guest::EntryAddress<0x7B5CA, guest::Cdecl, uint32_t(float x, float y)> kCastTestWithinRangeAt;
inline constexpr guest::EntryAddress<0x796BF, guest::Cdecl, uint32_t(float x, float y)> kFloorRayTestOutsideRangeAt;
inline constexpr guest::EntryAddress<0x7B6A2, guest::Cdecl, uint32_t(float x, float y)> kCastTestOutsideRangeAt;

inline PathRequest& PathRequestAt(int32_t i) {
  return memory::Ref<PathRequest>(PathRequestRing + uint32_t(i & (kPathRequestCount - 1)) * sizeof(PathRequest));
}

void ProcessPathRequests(X86Context& c, int32_t force);
uint32_t CastTestWithinRange(X86Context& c, float x, float y);
uint32_t FloorRayTestOutsideRange(X86Context& c, float x, float y);
uint32_t CastTestOutsideRange(X86Context& c, float x, float y);
void DestroyPathRequest(X86Context& c, uint32_t self);

}  // namespace scene
