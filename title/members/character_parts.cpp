// CharacterParts' routines: construction and teardown, the hit and notification entries
// that hand a record to the controller, the active target slot and the route member, and the
// member accessors.

#include "title/members/character_parts.h"

#include <cstdlib>

#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/members/member_calls.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Runs a composite object whose members lie inside it at fixed offsets, so self is a guest address
// and a member is reached as self plus its offset. Construct must run before anything else,
// because it writes the table through which ActiveTargetMember finds the current target slot. Hits
// and notices go to the controller first and to the target or route member after it. The selector
// byte ties this code to Step: it decides which target slot the hit and notice code sees.
// lastHitTick is written here and read there to hold off the leash.
constexpr guest::Entry<0x38BDE, Cdecl, int32_t(float a, float b)> kPartsAtan2Angle16;
constexpr uint32_t kPartsCastSource = 0x1DCEC4;
constexpr uint32_t kPartsCastTarget = 0x1E6630;

// The active target slot's MemberF (this slot 8, then its slot 5).
uint32_t ActiveTargetMember(X86Context& c, uint32_t self) {
  // Goes through table slot 8 rather than reading selector, so the answer follows whatever Step
  // has selected at that moment.
  return MemberOf(c, MemberOf(c, self, kPartsSlotActiveTarget), 5);
}

}  // namespace

// Builds the members in layout order. The owner must already answer its position slot, since
// origin is constructed from that result, and the controller receives the address of the part
// built just before it.
uint32_t CharacterParts::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Store32(self, kCharacterPartsVtable);
  world::kAnimatedPartConstruct(c, self + offsetof(CharacterParts, part));
  world::kActionControllerConstruct(c, self + offsetof(CharacterParts, controller), self + offsetof(CharacterParts, part));
  world::kMemberHConstruct(c, self + offsetof(CharacterParts, route), owner);
  world::kOriginSettingsConstruct(c, self + offsetof(CharacterParts, origin), MemberOf(c, owner, kObjPosition));
  memory::Ref<CharacterParts>(self).flags528 = 0;
  world::kTargetScriptSlotConstruct(c, self + offsetof(CharacterParts, first));
  world::kTargetScriptSlotConstruct(c, self + offsetof(CharacterParts, second));
  CharacterParts& p = memory::Ref<CharacterParts>(self);
  p.lastHitTick = 0;
  p.selector = 1;
  return self;
}
GUEST_ROUTINE(0x10772D, CharacterParts::Construct, Thiscall);

// Tears down in the reverse order of Construct. The table is stored again first, so virtual calls
// made during teardown resolve to this class even when a derived table was in place. Origin and
// route get just their table words back, with no destroy call.
void CharacterParts::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCharacterPartsVtable);
  world::kTargetScriptSlotDestroy(c, self + offsetof(CharacterParts, second));
  world::kTargetScriptSlotDestroy(c, self + offsetof(CharacterParts, first));
  memory::Store32(self + offsetof(CharacterParts, origin), kOriginSettingsVtable);
  memory::Store32(self + offsetof(CharacterParts, route), kMemberHVtable);
  world::kActionControllerDestroy(c, self + offsetof(CharacterParts, controller));
  world::kAnimatedPartDestroy(c, self + offsetof(CharacterParts, part));
}
GUEST_ROUTINE(0x1077A2, CharacterParts::Destroy, Thiscall);

// The base constructor writes its own table, so the typed table has to be stored after it; the
// other order would leave the object running the base Step.
uint32_t TypedCharacterParts::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  CharacterParts::Construct(c, self, owner);
  memory::Store32(self, kTypedCharacterPartsVtable);
  memory::Ref<TypedCharacterParts>(self).typedOwner =
      crt::kDynamicCast(c, owner, 0, kPartsCastSource, kPartsCastTarget, 0);
  return self;
}
GUEST_ROUTINE(0x10AF1C, TypedCharacterParts::Construct, Thiscall);

// Restores the three plain words to their constructed values and leaves the embedded members as
// they are.
void CharacterParts::Reset(uint32_t self) {
  CharacterParts& p = memory::Ref<CharacterParts>(self);
  p.flags528 = 0;
  p.lastHitTick = 0;
  p.selector = 1;
}
GUEST_ROUTINE(0x104ECC, CharacterParts::Reset, Thiscall);

void CharacterParts::OnHit(X86Context& c, uint32_t self, uint32_t record) {
  MemberSlot<void(uint32_t, uint32_t)>(c, self + offsetof(CharacterParts, controller), kControllerSlotHit, record);
  MemberSlot<void(uint32_t, uint32_t)>(c, ActiveTargetMember(c, self), 2, record);
  // Step adds 300 ticks to this stamp, and until they have passed the leash can't end a chase.
  memory::Ref<CharacterParts>(self).lastHitTick = state::GameTick;
}
GUEST_ROUTINE(0x104EE2, CharacterParts::OnHit, Thiscall);

void CharacterParts::OnNotify(X86Context& c, uint32_t self, uint32_t a) {
  MemberSlot<void(uint32_t, uint32_t)>(c, self + offsetof(CharacterParts, controller), kControllerSlotEvent, a);
  // The record carries a handle at +8; an empty one ends the work here, after the controller has
  // had its event.
  if (kMembersHandleDiffers(c, a + 8, 0) == 0) return;
  const uint32_t route = self + offsetof(CharacterParts, route);
  if (MemberSlot<uint8_t(uint32_t)>(c, route, 2) == 0) return;
  const uint32_t t = core::kObjectHandleGet(c, a + 8);
  const uint32_t current = core::kObjectHandleGet(c, MemberOf(c, ActiveTargetMember(c, self), 5));
  // Nothing to do when the notice names the object already targeted.
  if (current == t) return;
  const uint32_t o = memory::Load32(a);
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, o, kObjPosition));
  const math::Vec3f q = memory::Ref<math::Vec3f>(MemberOf(c, t, kObjPosition));
  // Bearing from the record's object to the object named by the handle, in the ground plane.
  const int32_t angle1 = kPartsAtan2Angle16(c, q.y - p.y, q.x - p.x);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  // The second bearing uses the route point answered by the parts of the record's object, written
  // into the stack vector.
  const uint32_t r = MemberOf(c, MemberOf(c, o, kObjParts), kPartsSlotRoute);
  MemberSlot<void(uint32_t, uint32_t)>(c, r, 4, v.address);
  const int32_t angle2 = kPartsAtan2Angle16(c, v->y - p.y, v->x - p.x);
  // Narrowing to 16 bits wraps the difference to the short way round: 0x7FF0 minus -0x7FF0 is
  // 0xFFE0, which becomes -32.
  const int16_t d = int16_t(angle1 - angle2);
  // 0xFFF is just under 22.5 degrees of a 65536-unit circle. Within it the route gets the same
  // slot 1 call that Step makes for a defeated owner.
  if (std::abs(int32_t(d)) <= 0xFFF) MemberSlot<void(uint32_t)>(c, route, 1);
}
GUEST_ROUTINE(0x104F1C, CharacterParts::OnNotify, Thiscall);

void CharacterParts::AddFlags528(uint32_t self, uint32_t bits) { memory::Ref<CharacterParts>(self).flags528 |= bits; }
GUEST_ROUTINE(0x10504E, CharacterParts::AddFlags528, Thiscall);
uint32_t CharacterParts::GetFlags528(uint32_t self) { return memory::Ref<CharacterParts>(self).flags528; }
GUEST_ROUTINE(0x10505B, CharacterParts::GetFlags528, Thiscall);
uint32_t GetPartsController(uint32_t self) { return self + offsetof(CharacterParts, controller); }
GUEST_ROUTINE(0x105062, GetPartsController, Thiscall);
// A selector other than 2 falls back to the first slot.
uint32_t CharacterParts::GetActiveTargetSlot(uint32_t self) {
  return memory::Ref<CharacterParts>(self).selector == 2 ? self + offsetof(CharacterParts, second)
                                                          : self + offsetof(CharacterParts, first);
}
GUEST_ROUTINE(0x105069, CharacterParts::GetActiveTargetSlot, Thiscall);
uint32_t CharacterParts::GetFirstTargetSlot(uint32_t self) { return self + offsetof(CharacterParts, first); }
GUEST_ROUTINE(0x10507F, CharacterParts::GetFirstTargetSlot, Thiscall);
uint32_t CharacterParts::GetSecondTargetSlot(uint32_t self) { return self + offsetof(CharacterParts, second); }
GUEST_ROUTINE(0x105086, CharacterParts::GetSecondTargetSlot, Thiscall);
uint32_t CharacterParts::GetOriginSettings(uint32_t self) { return self + offsetof(CharacterParts, origin); }
GUEST_ROUTINE(0x10508D, CharacterParts::GetOriginSettings, Thiscall);

}  // namespace members
