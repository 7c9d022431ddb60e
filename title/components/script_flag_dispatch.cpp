/*
 * Implements the guest routines of three small components, each registered at its image address
 * and working on a record in guest memory. For the event component, recording a hit gathers flags
 * and attacker in the record, and the next update hands them to the script and clears them. The
 * counter component runs its script on each update instead. Both hold a script reference at +12
 * whose entry parameter doubles as a deletion mark, so a take-over can replace the script or end
 * the component. The flag component and the owner byte tests just read state, apart from the
 * filter that edits a hit's record in place.
 */
#include "title/components/script_flag_dispatch.h"

#include "title/components/attach.h"
#include "title/components/slot_calls.h"
#include "title/components/state_bit_components.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Each call here passes 0 as the object, which turns the comparison into the question whether the
// handle refers to anything.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kScriptsHandleDiffers;

constexpr uint32_t kScriptsRef = offsetof(ScriptHandleComponent, script);
// The entry parameter lies 8 bytes into the reference, at +20 of the record.
constexpr uint32_t kScriptsEntry = kScriptsRef + 8;
constexpr uint32_t kScriptEventAttacker = offsetof(ScriptHandleComponent, target);
constexpr uint32_t kScriptEventPending = offsetof(ScriptHandleComponent, value);
constexpr uint32_t kScriptEventBitFlag = 0x100;
constexpr uint32_t kScriptEventAcceptSlot = 16;
constexpr uint32_t kScriptCounterAcceptSlot = 15;
constexpr uint32_t kScriptsUpdated = 0x10;  // the owner's state bit of the updated list
// Keeps bits 5 to 9 and 15 of the upper half, which are bits 21 to 25 and 31 of the whole flag
// word.
constexpr uint16_t kFlagsKeptHigh = 0x83E0;
constexpr uint32_t kFlagsStripsKnockback = 0x10;
constexpr uint32_t kOwnerByte1176 = 1176;
constexpr uint32_t kOwnerByte1149 = 1149;
constexpr uint32_t kOwnerByte1174 = 1174;

// The record holds a handle, not a plain address, so the owner is resolved anew at each use.
uint32_t ScriptsOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

bool ScriptsMarkedForDeletion(uint32_t self) { return int32_t(memory::Load32(self + kScriptsEntry)) == kScriptRefDeleteMark; }

// Second half of a visitor call: the component picks the visitor's slot for its own class and
// passes itself as the argument.
uint32_t ScriptsVisit(X86Context& c, uint32_t self, uint32_t visitor, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, visitor, slot, self);
}

FlagsComponent& FlagsRecordOf(uint32_t self) { return memory::Ref<FlagsComponent>(self); }

}  // namespace

// Hits recorded since the last update run the script once: the owner, the last recorded
// attacker (or 0), and 1 when any of them had flag 0x100. Returns 0 whatever it did.
bool ScriptEventComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  // The mark is tested before the pending hits, so a marked component is deleted without running
  // its script even when hits are waiting.
  if (ScriptsMarkedForDeletion(self)) {
    DeleteComponent(c, self);
    return false;
  }
  // Either part is enough to run the script: an attacker whose hit had no flags, or flags without
  // an attacker. A hit with neither leaves no trace.
  if (memory::Load32(self + kScriptEventPending) == 0 && !kScriptsHandleDiffers(c, self + kScriptEventAttacker, 0))
    return false;
  const uint32_t bit = (memory::Load32(self + kScriptEventPending) & kScriptEventBitFlag) ? 1 : 0;
  const uint32_t other = kScriptsHandleDiffers(c, self + kScriptEventAttacker, 0)
                             ? core::kObjectHandleGet(c, self + kScriptEventAttacker)
                             : 0;
  const uint32_t ref = self + kScriptsRef;
  // The script receives its arguments in push order: owner, attacker, flag bit. kNullToZero is
  // applied to both objects, so the script sees 0 for a missing one.
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, ScriptsOwner(c, self)));
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, other));
  script::kScriptRefPushArg(c, ref, bit);
  script::kScriptRefRunEntry(c, ref);
  // Both parts have to be cleared, since either one left over would run the script again on the
  // next update.
  memory::Store32(self + kScriptEventPending, 0);
  math::kObjectHandleSet(c, self + kScriptEventAttacker, 0);
  return false;
}
GUEST_ROUTINE(0x2A513, ScriptEventComponentUpdate, Thiscall);

// The flags add up; an event without an attacker keeps the one recorded before. The owner is
// put into the updated list so that the script runs on its next update.
void ScriptEventComponentRecordDamage(X86Context& c, uint32_t self, uint32_t event) {
  // Flags 0x100 followed by 0x2000 leave 0x2100 pending, so the update still finds 0x100 although
  // the later hit lacked it.
  memory::Store32(self + kScriptEventPending,
                  memory::Load32(self + kScriptEventPending) | memory::Load32(event + kHitRecordFlags));
  if (kScriptsHandleDiffers(c, event + kHitRecordAttacker, 0))
    math::kObjectHandleSet(c, self + kScriptEventAttacker, core::kObjectHandleGet(c, event + kHitRecordAttacker));
  const uint32_t owner = ScriptsOwner(c, self);
  // The state bit is tested first so that an owner already in the updated list is not entered a
  // second time.
  if (!(uint32_t(core::kGetStateMask(c, owner)) & kScriptsUpdated)) core::kEnterListState10(c, owner);
}
GUEST_ROUTINE(0x2A5CA, ScriptEventComponentRecordDamage, Thiscall);

uint32_t ScriptEventComponentAccept(X86Context& c, uint32_t self, uint32_t visitor) {
  return ScriptsVisit(c, self, visitor, kScriptEventAcceptSlot);
}
GUEST_ROUTINE(0x2A629, ScriptEventComponentAccept, Thiscall);

// The whole reference is taken over, entry parameter and with it a deletion mark.
bool ScriptEventComponentTakeOver(X86Context& c, uint32_t self, uint32_t other) {
  // Hits already recorded in this component stay pending, because neither the flags at +28 nor the
  // attacker at +24 is touched here.
  script::kScriptRefAssign(c, self + kScriptsRef, other + kScriptsRef);
  return false;
}
GUEST_ROUTINE(0x2A638, ScriptEventComponentTakeOver, Thiscall);

// The script runs on every update with the owner and the count of earlier runs.
bool ScriptCounterComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  if (ScriptsMarkedForDeletion(self)) {
    DeleteComponent(c, self);
    // Unlike the event component's update, this one answers true on both paths, deletion included.
    return true;
  }
  const uint32_t ref = self + kScriptsRef;
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, ScriptsOwner(c, self)));
  script::kScriptRefPushArg(c, ref, memory::Ref<ScriptComponent>(self).value);
  script::kScriptRefRunEntry(c, ref);
  // Counting after the run gives the first run 0 and the second 1.
  memory::Ref<ScriptComponent>(self).value += 1;
  return true;
}
GUEST_ROUTINE(0x2A64D, ScriptCounterComponentUpdate, Thiscall);

uint32_t ScriptCounterComponentAccept(X86Context& c, uint32_t self, uint32_t visitor) {
  return ScriptsVisit(c, self, visitor, kScriptCounterAcceptSlot);
}
GUEST_ROUTINE(0x2A69A, ScriptCounterComponentAccept, Thiscall);

bool ScriptCounterComponentTakeOver(X86Context& c, uint32_t self, uint32_t other) {
  script::kScriptRefAssign(c, self + kScriptsRef, other + kScriptsRef);
  // The count restarts for the new script; the other component's own count is not taken over.
  memory::Ref<ScriptComponent>(self).value = 0;
  return false;
}
GUEST_ROUTINE(0x2A6A9, ScriptCounterComponentTakeOver, Thiscall);

uint32_t AcceptVisitorSlot11(X86Context& c, uint32_t self, uint32_t visitor) { return ScriptsVisit(c, self, visitor, 11); }
GUEST_ROUTINE(0x2A9CB, AcceptVisitorSlot11, Thiscall);
uint32_t AcceptVisitorSlot7(X86Context& c, uint32_t self, uint32_t visitor) { return ScriptsVisit(c, self, visitor, 7); }
GUEST_ROUTINE(0x2BC55, AcceptVisitorSlot7, Thiscall);
uint32_t AcceptVisitorSlot6(X86Context& c, uint32_t self, uint32_t visitor) { return ScriptsVisit(c, self, visitor, 6); }
GUEST_ROUTINE(0x2BD44, AcceptVisitorSlot6, Thiscall);

// The answer is inverted: a set bit means false, so a flag word of 0 answers true to all four
// questions. The second argument is ignored.
bool FlagsComponent::IsBit0Clear(uint32_t self, uint32_t) { return !(FlagsRecordOf(self).flags & 0x1); }
GUEST_ROUTINE(0x2BC64, FlagsComponent::IsBit0Clear, Thiscall);
bool FlagsComponent::IsBit1Clear(uint32_t self, uint32_t) { return !(FlagsRecordOf(self).flags & 0x2); }
GUEST_ROUTINE(0x2BC6E, FlagsComponent::IsBit1Clear, Thiscall);
bool FlagsComponent::IsBit2Clear(uint32_t self, uint32_t) { return !(FlagsRecordOf(self).flags & 0x4); }
GUEST_ROUTINE(0x2BC7A, FlagsComponent::IsBit2Clear, Thiscall);
bool FlagsComponent::IsBit3Clear(uint32_t self, uint32_t) { return !(FlagsRecordOf(self).flags & 0x8); }
GUEST_ROUTINE(0x2BC87, FlagsComponent::IsBit3Clear, Thiscall);

bool FlagsComponent::TakeOver(uint32_t self, uint32_t other) {
  // The whole word is replaced, not merged, so bits set here before are lost unless the other
  // component has them too.
  FlagsRecordOf(self).flags = FlagsRecordOf(other).flags;
  return false;
}
GUEST_ROUTINE(0x2BC94, FlagsComponent::TakeOver, Thiscall);

// With bit 4: the knock-back selectors (flag bits 16 to 20 and 26 to 30) and the impulse go.
void FlagsComponent::FilterDamageEvent(uint32_t self, uint32_t event) {
  if (!(FlagsRecordOf(self).flags & kFlagsStripsKnockback)) return;
  // Works on the upper 16 bits alone, so the lower half of the flags survives: 0x7C1F0123 becomes
  // 0x00000123, and 0xFFFFFFFF becomes 0x83E0FFFF.
  memory::Store16(event + kHitRecordFlagsHigh, uint16_t(memory::Load16(event + kHitRecordFlagsHigh) & kFlagsKeptHigh));
  memory::Ref<math::Vec3f>(event + kHitRecordImpulse) = {0.0f, 0.0f, 0.0f};
}
GUEST_ROUTINE(0x2BCA3, FlagsComponent::FilterDamageEvent, Thiscall);

bool IsOwnerByte1176Clear(X86Context& c, uint32_t self) {
  // The byte is read relative to the resolved owner, so the component must have one when this is
  // called.
  return memory::Load8(ScriptsOwner(c, self) + kOwnerByte1176) == 0;
}
GUEST_ROUTINE(0x2A8C9, IsOwnerByte1176Clear, Thiscall);
bool IsOwnerByte1149Clear(X86Context& c, uint32_t self) {
  return memory::Load8(ScriptsOwner(c, self) + kOwnerByte1149) == 0;
}
GUEST_ROUTINE(0x2A8E1, IsOwnerByte1149Clear, Thiscall);
// Hands back the byte itself, not a yes or no as the two tests above do.
uint8_t GetOwnerByte1174(X86Context& c, uint32_t self) { return memory::Load8(ScriptsOwner(c, self) + kOwnerByte1174); }
GUEST_ROUTINE(0x2A9DA, GetOwnerByte1174, Thiscall);

}  // namespace components
