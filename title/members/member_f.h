#pragma once
// MemberF, the target member: the object (through a handle) or the point its owner heads
// for, the rule by which the target is chosen and the flags of that rule.

#include <cstddef>
#include <cstdint>
#include "title/world/entries.h"

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace members {

inline constexpr uint32_t kMemberFVtable = 0x1C7A8C;

struct MemberF {
  uint32_t vtable;     // +0
  uint32_t target;     // +4   ObjectHandle
  math::Vec3f point;   // +8
  uint8_t hasPoint;    // +20
  uint8_t code;        // +21  target rule
  uint16_t ruleFlags;  // +22  2 when built
  uint16_t moveFlags;  // +24  2 when built
  uint16_t pad26;      // +26  not written when built
  uint32_t pool;       // +28  waypoint pool name, 0 = none
  int16_t poolIndex;   // +32  -1 = none
  uint16_t pad34;

  static uint32_t Construct(X86Context& c, uint32_t self);  // MemberF::MemberF
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t record, uint32_t active);
  static void Reset(X86Context& c, uint32_t self);
  static void OfferTarget(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t HasTarget(X86Context& c, uint32_t self);
  static void SetTargetObject(X86Context& c, uint32_t self, uint32_t object);
  static void SetTargetPoint(X86Context& c, uint32_t self, uint32_t point);
  static uint32_t GetGoalPosition(X86Context& c, uint32_t self);
  static uint32_t GetTargetPosition(X86Context& c, uint32_t self);
  static void SetWaypointPool(X86Context& c, uint32_t self, uint32_t name);
  static void SetTargetCode(X86Context& c, uint32_t self, uint32_t code);
  static uint8_t GetTargetCode(uint32_t self);
  static void SetRuleFlags(uint32_t self, uint32_t flags);
  static uint32_t GetRuleFlags(uint32_t self);
  static void SetMoveFlags(uint32_t self, uint32_t flags);
  static uint32_t GetMoveFlags(uint32_t self);
  static void WanderAroundOrigin(X86Context& c, uint32_t self, uint32_t owner);
  static void TargetOrigin(X86Context& c, uint32_t self, uint32_t owner);
  static void UpdateObjectTarget(X86Context& c, uint32_t self, uint32_t owner, uint32_t fullCheck);
  static void TargetPlayerInRange(X86Context& c, uint32_t self, uint32_t owner);
  static void FollowWaypointPool(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(MemberF) == 36 && offsetof(MemberF, target) == 4 && offsetof(MemberF, point) == 8 &&
              offsetof(MemberF, hasPoint) == 20 && offsetof(MemberF, code) == 21 &&
              offsetof(MemberF, ruleFlags) == 22 && offsetof(MemberF, moveFlags) == 24 &&
              offsetof(MemberF, pool) == 28 && offsetof(MemberF, poolIndex) == 32);

// Shared accessors that lie beside MemberF.
using world::kGetMember4AddressAt;
uint32_t GetMember4Address(uint32_t self);
uint32_t GetMember28(uint32_t self);

}  // namespace members
