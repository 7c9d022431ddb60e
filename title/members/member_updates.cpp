// The per-step updates of the target and route members, and the scalar deleting destructors
// of the member classes a character embeds and of the group object.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/character_parts.h"
#include "title/members/group_object.h"
#include "title/members/member_calls.h"
#include "title/members/member_d.h"
#include "title/members/member_f.h"
#include "title/members/member_h.h"
#include "title/members/script_ref_pair.h"
#include "title/members/target_script_slot.h"
#include "title/state/frame.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The members' own operations, reached through their entries.
constexpr guest::Entry<0x106C4D, Thiscall, void(uint32_t self, uint32_t owner, uint32_t fullCheck)>
    kUpdatesObjectTarget;
constexpr guest::Entry<0x106E32, Thiscall, void(uint32_t self, uint32_t owner)> kUpdatesPlayerInRange;
constexpr guest::Entry<0x1047DC, Thiscall, void(uint32_t self, uint32_t owner)> kUpdatesWanderAroundOrigin;
constexpr guest::Entry<0x1048CF, Thiscall, void(uint32_t self, uint32_t owner)> kUpdatesTargetOrigin;
constexpr guest::Entry<0x106F32, Thiscall, void(uint32_t self, uint32_t owner)> kUpdatesFollowWaypointPool;
constexpr guest::Entry<0x105843, Thiscall, uint8_t(uint32_t self, uint32_t owner)> kUpdatesRequestIfMoved;
constexpr guest::Entry<0x105767, Thiscall, void(uint32_t self, uint32_t owner, uint32_t position)> kUpdatesAdvance;
constexpr uint32_t kUpdatesHeldBySlot = 9;  // MemberD: held by someone
// The approach point is refreshed once every this many ticks, at a tick that depends on the
// member's address so that characters do not all refresh in the same step.
constexpr int32_t kUpdatesApproachPeriod = 15;

}  // namespace

void MemberF::Update(X86Context& c, uint32_t self, uint32_t record, uint32_t active) {
  const uint32_t owner = memory::Ref<world::MotionStep>(record).object;
  const uint32_t handle = self + offsetof(MemberF, target);
  // A target that someone holds is no target for this rule.
  if ((memory::Ref<MemberF>(self).ruleFlags & 0x4) != 0 && kMembersHandleDiffers(c, handle, 0) != 0) {
    const uint32_t t = core::kObjectHandleGet(c, handle);
    if (MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, t, kObjMemberD), kUpdatesHeldBySlot) != 0)
      math::kObjectHandleSet(c, handle, 0);
  }
  switch (memory::Ref<MemberF>(self).code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      kUpdatesObjectTarget(c, self, owner, active);
      break;
    case 5:
      if (active != 0) kUpdatesPlayerInRange(c, self, owner);
      break;
    case 32:
      if (active != 0) kUpdatesWanderAroundOrigin(c, self, owner);
      break;
    case 33:
      if (active != 0) kUpdatesTargetOrigin(c, self, owner);
      break;
    case 64:
    case 65:
      if (active != 0) kUpdatesFollowWaypointPool(c, self, owner);
      break;
    default:
      break;
  }
  if (memory::Ref<MemberF>(self).moveFlags == 8 && kMembersHandleDiffers(c, handle, 0) != 0) {
    const int32_t k = (int32_t(self) >> 4) + int32_t(uint32_t(state::GameTick));
    if (k % kUpdatesApproachPeriod == 0) {
      guest::StackFrame frame(c);
      auto v = frame.New<math::Vec3f>();
      const uint32_t p = world::kComputeApproachPoint(c, v.address, owner, core::kObjectHandleGet(c, handle));
      MemberF& f = memory::Ref<MemberF>(self);
      f.point = memory::Ref<math::Vec3f>(p);
      f.hasPoint = 1;
    }
  }
}
GUEST_ROUTINE(0x108FCD, MemberF::Update, Thiscall);

void MemberH::Update(X86Context& c, uint32_t self, uint32_t record, uint32_t target, uint32_t /*flag*/) {
  MemberH& h = memory::Ref<MemberH>(self);
  if (h.coolDown != 0) h.coolDown = uint8_t(h.coolDown - 1);
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, memory::Ref<world::MotionStep>(record).object, kObjPosition));
  kUpdatesRequestIfMoved(c, self, target);
  guest::StackFrame frame(c);
  const uint32_t pair = frame.Alloc(8);
  memory::StoreF32(pair, p.x);
  memory::StoreF32(pair + 4, p.y);
  kUpdatesAdvance(c, self, target, pair);
}
GUEST_ROUTINE(0x108F31, MemberH::Update, Thiscall);

uint32_t MemberD::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kMemberDDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x108F95, MemberD::DeletingDestructor, Thiscall);

uint32_t MemberF::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  kMemberFDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x108FB1, MemberF::DeletingDestructor, Thiscall);

uint32_t TargetScriptSlot::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kTargetScriptSlotDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x10952B, TargetScriptSlot::DeletingDestructor, Thiscall);

uint32_t CharacterParts::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  kCharacterPartsDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x109547, CharacterParts::DeletingDestructor, Thiscall);

uint32_t ScriptRefPair::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kScriptRefPairDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x109563, ScriptRefPair::DeletingDestructor, Thiscall);

uint32_t GroupObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kGroupObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10957F, GroupObject::DeletingDestructor, Thiscall);

}  // namespace members
