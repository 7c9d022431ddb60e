// The animation-state record and the target point of the walker controllers.

#include "title/world/anim_state_records.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/core/lighting.h"
#include "title/core/missing_items.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/script/entries.h"
#include "title/world/object_frame.h"
#include "title/world/script_ref_records.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The record's own slots it calls, and those of its owner's members.
constexpr uint32_t kAnimSlotPlay = 5;
constexpr uint32_t kAnimSlotSix = 6;
constexpr uint32_t kAnimSlotSeven = 7;
constexpr uint32_t kAnimPartPlay = 2;
constexpr uint32_t kScriptMemberPackDirectory = 12;
constexpr uint32_t kControllerGoalMember = 8;
constexpr uint32_t kGoalMemberGoalObject = 5;
constexpr uint32_t kGoalObjectPoint = 7;
constexpr uint32_t kGoalObjectGround = 11;
constexpr uint32_t kObjectPointSlot = 8;

constexpr uint32_t kAnimStandName = 0x1C2A14;
constexpr uint32_t kAnimMoveName = 0x1BCA64;
constexpr uint32_t kAnimIdleMoveName = 0x1BCEB8;
// The destructor of the shared script key, run at exit.
constexpr guest::EntryAddress<0x17CADE, guest::Cdecl, void()> kAnimScriptKeyDestructor;

// Half the height of the band around the target, and below it the amount by which one FollowFloor
// call changes the vertical displacement.
constexpr guest::ImageConstant<float, 0x1B4A24> kAnimHoverBand;
constexpr guest::ImageConstant<float, 0x1B4A74> kAnimHoverStep;
// Bit 2 of the level flag byte: walkers do not follow the floor.
constexpr uint8_t kAnimNoFloorBit = 4;

AnimStateRecord& Anim(uint32_t self) { return memory::Ref<AnimStateRecord>(self); }

// The exclusive group replaced by one of its flags.
void AnimSetGroup(uint32_t self, uint32_t flag) { Anim(self).flags = (Anim(self).flags & ~kAnimGroupMask) | flag; }

}  // namespace

uint32_t AnimStateRecord::Construct(uint32_t self, uint32_t animatedPart) {
  AnimStateRecord& r = Anim(self);
  r.vtable = kAnimStateRecordVtable;
  r.animatedPart = animatedPart;
  r.flags = 1;
  r.current = 0;
  return self;
}
GUEST_ROUTINE(0xD7538, AnimStateRecord::Construct, Thiscall);

uint32_t AnimStateRecord::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Anim(self).vtable = kAnimStateRecordVtable;
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xD7555, AnimStateRecord::DeletingDestructor, Thiscall);

// Overwrites the whole flags word, so held flags and 0x400000 go too. Writing current directly
// also leaves the final numbers 18 and 19, which PlayAnimation refuses to replace.
void AnimStateRecord::Reset(uint32_t self, uint32_t) {
  Anim(self).current = 0;
  Anim(self).flags = 1;
}
GUEST_ROUTINE(0xD6835, AnimStateRecord::Reset, Thiscall);

// Returns 1 when the request is accepted, even if nothing ends up playing. The early refusals
// leave the state alone, while an unknown number clears current and still returns 0.
uint32_t AnimStateRecord::PlayAnimation(X86Context& c, uint32_t self, uint32_t owner, int32_t number) {
  const int32_t current = Anim(self).current;
  // This comes before the switch, so in a final state even number 0 is refused. Asking for the
  // current number does not restart it.
  if (current == kAnimFinalA || current == kAnimFinalB || number == current) return 0;
  const uint32_t directory = WorldMember(c, WorldMember(c, owner, kSlotScript), kScriptMemberPackDirectory);
  if (directory == 0) return 0;
  uint32_t name = 0;
  switch (number) {
    case 0:
      Anim(self).current = 0;
      return 1;
    case 1: name = kAnimStandName; break;
    case 2: name = (Anim(self).flags & kAnimFlagWalk) ? kAnimMoveName : kAnimIdleMoveName; break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: name = kAnimMoveName; break;
    case 8:
      // Slot seven runs while current still holds the old number; 8 itself is not stored here.
      WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kAnimSlotSeven, owner, 2u);
      Anim(self).current = 0;
      return 1;
    default:
      Anim(self).current = 0;
      return 0;
  }
  const uint32_t entry = core::FindExpectedDirectoryEntry(c, "objects", "animation", directory, name, 0);
  // A missing entry, or one with zero at +4, counts as accepted but leaves current at 0, so
  // repeating the request looks the name up again.
  if (entry == 0 || memory::Load32(entry + 4) == 0) {
    Anim(self).current = 0;
    return 1;
  }
  WorldSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, Anim(self).animatedPart, kAnimPartPlay, 0u,
                                                          memory::Load32(entry + 4), 1u);
  Anim(self).current = number;
  // current is already 7 by the time slot six runs.
  if (number == 7) WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kAnimSlotSix, owner, 2u);
  return 1;
}
GUEST_ROUTINE(0xD6843, AnimStateRecord::PlayAnimation, Thiscall);

// Acts on one flag per call, chosen by the order of the branches. With flags 0x41, a request of
// 0x10 | 0x2 gives 0x51 and the walk bit has no effect. Returns 1 even when nothing changes.
uint32_t AnimStateRecord::SetFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t flags) {
  const bool locked = (core::LevelSpotFlags & kAnimNoFloorBit) != 0;
  if (flags & kAnimHeldFlags) {
    const uint32_t held = (flags & 0x8) ? 0x8 : (flags & 0x10) ? 0x10 : 0x20;
    Anim(self).flags |= held;
    // PlayAnimation would refuse 1 if it were current already, or if current were 18 or 19, so the
    // number is cleared before the call.
    Anim(self).current = 0;
    WorldSlot<uint32_t(uint32_t, uint32_t, int32_t)>(c, self, kAnimSlotPlay, owner, 1);
  } else if (flags & kAnimFlag400000) {
    Anim(self).flags |= kAnimFlag400000;
  } else if (flags & kAnimFlagWalk) {
    // The level bit does not block this flag, unlike the group flags below. Bits outside 0x247
    // survive: 0x401 becomes 0x402.
    AnimSetGroup(self, kAnimFlagWalk);
  } else {
    // A request of 0x41 takes 0x1, the earlier in this list. The search ends at the first match
    // even when the level bit blocks the change.
    for (uint32_t f : {0x1u, 0x4u, 0x200u, 0x40u})
      if (flags & f) {
        if (!locked) AnimSetGroup(self, f);
        break;
      }
  }
  return 1;
}
GUEST_ROUTINE(0xD6919, AnimStateRecord::SetFlags, Thiscall);

void AnimStateRecord::ClearFlags(uint32_t self, uint32_t, uint32_t flags) {
  // Falls back to 1 without checking which group flag was set: 0x40 with a request of 0x4 becomes
  // 0x1. Bit 0x1 in the request prevents this for 0x4, 0x40 and 0x200, but not for the walk flag.
  if ((flags & kAnimFlagWalk) || ((flags & 0x244) && !(flags & 0x1))) AnimSetGroup(self, 0x1);
  for (uint32_t f : {0x8u, 0x10u, 0x20u, kAnimFlag400000})
    if (flags & f) Anim(self).flags &= ~f;
  // Clearing 0x8 when it stands alone would otherwise leave no state at all.
  if (Anim(self).flags == 0) Anim(self).flags = 1;
}
GUEST_ROUTINE(0xD69E4, AnimStateRecord::ClearFlags, Thiscall);

uint32_t AnimStateRecord::GetFlags(uint32_t self) { return Anim(self).flags; }
GUEST_ROUTINE(0xD6A3C, AnimStateRecord::GetFlags, Thiscall);

uint32_t AnimStateRecord::IsSettled(uint32_t self) { return (Anim(self).flags & kAnimHeldFlags) == 0 ? 1 : 0; }
GUEST_ROUTINE(0xD6A40, AnimStateRecord::IsSettled, Thiscall);

uint32_t AnimStateRecord::IsOrdinaryAnimation(uint32_t self) {
  const int32_t n = Anim(self).current;
  return (n >= 0 && n <= 8) || n == 19 || n == 20 ? 1 : 0;
}
GUEST_ROUTINE(0xD6A4B, AnimStateRecord::IsOrdinaryAnimation, Thiscall);

// Leaves current as it was, so PlayAnimation goes on refusing the old number afterwards.
void AnimStateRecord::PlayOnPart(X86Context& c, uint32_t self, uint32_t a, uint32_t b) {
  WorldSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, Anim(self).animatedPart, kAnimPartPlay, 0u, a, b);
}
GUEST_ROUTINE(0xD6A8B, AnimStateRecord::PlayOnPart, Thiscall);

void AnimStateRecord::FollowFloor(X86Context& c, uint32_t self, uint32_t step) {
  if (core::LevelSpotFlags & kAnimNoFloorBit) {
    // Replaces the whole word, not just the group: 0x9 becomes 0x2, dropping the held flag.
    if (!(Anim(self).flags & kAnimFlagWalk)) Anim(self).flags = kAnimFlagWalk;
    return;
  }
  if (!(Anim(self).flags & kAnimFlagWalk)) return;
  const uint32_t o = memory::Ref<MotionStep>(step).object;
  const math::Vec3f p = WorldPosition(c, o);
  const float z = p.z;
  const float radius = float(WorldSlot<double(uint32_t)>(c, o, kSlotRadius));
  double g = core::kFloorHeightAt(c, core::FloorObjectWord, p.x, p.y, p.z, radius);
  auto goalObject = [&] {
    const uint32_t controller = WorldMember(c, o, kSlotMemberE);
    return WorldMember(c, WorldMember(c, controller, kControllerGoalMember), kGoalMemberGoalObject);
  };
  const uint32_t m = goalObject();
  // The mask ignores bit 0, so 0x40 and 0x41 both match, and the goal point's z replaces the floor
  // height.
  if ((WorldSlot<uint8_t(uint32_t)>(c, m, kGoalObjectGround) & 0xFE) == 0x40)
    g = memory::LoadF32(WorldMember(c, goalObject(), kGoalObjectPoint) + 8);
  // The lift is added to either source of height; animation 8 aims at the bare height.
  if (Anim(self).current != 8) g = fpu::Round(c, g + core::LevelSpotLift);
  const float h = kAnimHoverBand();
  const float u = kAnimHoverStep();
  float& dz = memory::Ref<MotionStep>(step).displacement.z;
  // With g 12, h 0.5 and u 0.125, a z of 12.75 lowers dz by 0.125, while 12.5 and 11.5 leave it
  // alone because both comparisons are strict. Only the step's displacement changes here, not the
  // object's position.
  if (z > fpu::Round(c, g + h))
    dz = float(fpu::Round(c, double(dz) - u));
  else if (z < fpu::Round(c, g - h))
    dz = float(fpu::Round(c, double(dz) + u));
}
GUEST_ROUTINE(0xD7572, AnimStateRecord::FollowFloor, Thiscall);

// One shared record, valid until the next call.
uint32_t AnimStateRecord::ScriptKey(X86Context& c, uint32_t self) {
  // The guard bit limits construction and the exit registration to the first call.
  if (!(AnimStateScriptKeyGuard & 1)) {
    AnimStateScriptKeyGuard = uint8_t(AnimStateScriptKeyGuard | 1);
    ScriptRefWithByteConstruct(c, kAnimStateScriptKey);
    crt::kAtexit(c, int32_t(kAnimScriptKeyDestructor));
  }
  guest::StackFrame frame(c);
  const uint32_t empty = frame.Alloc(12);
  const uint32_t keyed = frame.Alloc(20);
  script::kScriptRefCtor(c, empty);
  components::kScriptRefWithByteCopyConstruct(c, keyed, empty, uint32_t(uint8_t(Anim(self).current)));
  // The value is assigned into the one shared record, so an address handed out earlier now shows
  // this number too.
  ScriptRefWithByteAssign(c, kAnimStateScriptKey, keyed);
  memory::Store32(keyed, kScriptRefWithByteVtable);
  script::kScriptRefDtor(c, keyed);
  script::kScriptRefDtor(c, empty);
  return kAnimStateScriptKey;
}
GUEST_ROUTINE(0xD76CD, AnimStateRecord::ScriptKey, Thiscall);

uint32_t TargetPoint::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kTargetPointVtable);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xD751B, TargetPoint::DeletingDestructor, Thiscall);

void TargetPoint::Clear(uint32_t self) {
  const float s = memory::LoadF32(kTargetPointSentinel);
  memory::Ref<TargetPoint>(self).point = {s, s, s};
}
GUEST_ROUTINE(0xD67D6, TargetPoint::Clear, Thiscall);

uint32_t TargetPoint::IsSet(uint32_t self) {
  // Only x is compared, so a point whose x equals the sentinel reads as unset whatever y and z
  // hold.
  return memory::Ref<TargetPoint>(self).point.x != memory::LoadF32(kTargetPointSentinel) ? 1 : 0;
}
GUEST_ROUTINE(0xD6802, TargetPoint::IsSet, Thiscall);

// Copies the three floats, so later movement of the object is not followed.
void TargetPoint::SetFromObject(X86Context& c, uint32_t self, uint32_t, uint32_t object, uint32_t) {
  memory::Ref<TargetPoint>(self).point = memory::Ref<math::Vec3f>(WorldMember(c, object, kObjectPointSlot));
}
GUEST_ROUTINE(0xD681B, TargetPoint::SetFromObject, Thiscall);

}  // namespace world
