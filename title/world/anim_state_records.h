#pragma once
// Two small member records of the walker controllers:
// - AnimStateRecord: the walker's animation state (a group of exclusive state flags, a few
//   independent ones, the number of the animation playing and the animated part that plays
//   it); it starts animations by number from the owner's definition pack and keeps a
//   walking object at hover height above the floor;
// - TargetPoint: one optional point (three floats, all a sentinel when unset).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kAnimStateRecordVtable = 0x1C29D4;
inline constexpr uint32_t kTargetPointVtable = 0x1C29AC;

struct AnimStateRecord {
  uint32_t vtable;        // +0
  uint32_t animatedPart;  // +4  AnimatedPart
  uint32_t flags;         // +8  one of the group 0x247, and 0x8, 0x10, 0x20, 0x400000
  int32_t current;        // +12 animation number, 0 = none

  static uint32_t Construct(uint32_t self, uint32_t animatedPart);  // AnimStateRecord::AnimStateRecord
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Reset(uint32_t self, uint32_t ignored);
  static uint32_t PlayAnimation(X86Context& c, uint32_t self, uint32_t owner, int32_t number);
  static uint32_t SetFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t flags);
  static void ClearFlags(uint32_t self, uint32_t owner, uint32_t flags);
  static uint32_t GetFlags(uint32_t self);
  static uint32_t IsSettled(uint32_t self);
  static uint32_t IsOrdinaryAnimation(uint32_t self);
  static void PlayOnPart(X86Context& c, uint32_t self, uint32_t a, uint32_t b);
  static void FollowFloor(X86Context& c, uint32_t self, uint32_t step);
  static uint32_t ScriptKey(X86Context& c, uint32_t self);
};
static_assert(sizeof(AnimStateRecord) == 16 && offsetof(AnimStateRecord, current) == 12);

struct TargetPoint {
  uint32_t vtable;    // +0
  math::Vec3f point;  // +4  all the sentinel when unset

  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Clear(uint32_t self);
  static uint32_t IsSet(uint32_t self);
  static void SetFromObject(X86Context& c, uint32_t self, uint32_t ignored, uint32_t object, uint32_t ignored2);
};
static_assert(sizeof(TargetPoint) == 16);

// State flags.
inline constexpr uint32_t kAnimGroupMask = 0x247;
inline constexpr uint32_t kAnimFlagWalk = 0x2;
inline constexpr uint32_t kAnimHeldFlags = 0x8 | 0x10 | 0x20;
inline constexpr uint32_t kAnimFlag400000 = 0x400000;
// The animation numbers that, once current, no request changes (until the reset).
inline constexpr int32_t kAnimFinalA = 18;
inline constexpr int32_t kAnimFinalB = 19;

// The shared record ScriptKey hands out, and the bit that says it has been built.
GUEST_DATA(kAnimStateScriptKey, 0x44F5FC, 20);
GUEST_GLOBAL(uint8_t, AnimStateScriptKeyGuard, 0x44F610);

inline constexpr uint32_t kTargetPointSentinel = 0x1B47FC;

}  // namespace world
