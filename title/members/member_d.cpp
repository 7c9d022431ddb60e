// MemberD's routines: construction and teardown, and the held object's side of a hold.

#include "title/members/member_d.h"

#include "title/members/member_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// The holder's MemberE (its slot 36).
uint32_t HolderMemberE(X86Context& c, uint32_t holder) { return MemberOf(c, holder, kObjMemberE); }

// Whether `holder`'s MemberE holds `object` (0 = holds nothing).
bool HolderHolds(X86Context& c, uint32_t holder, uint32_t object) {
  // An empty held handle compares equal to object 0, so passing 0 asks whether the holder has
  // nothing in hand.
  const uint32_t handle = MemberOf(c, HolderMemberE(c, holder), kMemberESlotHeldHandle);
  return core::kObjectHandleIs(c, handle, object) != 0;
}

// Unbinds on the holder's side: its MemberE lets go of whatever it holds.
void HolderUnbind(X86Context& c, uint32_t holder) {
  // Callers empty their own handle first, so MemberESetHeldObject finds no recorded holder and
  // only drops its handle instead of calling back into SetHolder.
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, HolderMemberE(c, holder), kMemberESlotSetHeld, holder, 0u);
}

}  // namespace

uint32_t MemberD::Construct(X86Context& c, uint32_t self) {
  memory::Ref<MemberD>(self).vtable = kMemberDVtable;
  math::kObjectHandleInit(c, self + offsetof(MemberD, holder));
  MemberD& d = memory::Ref<MemberD>(self);
  d.holdBegun = 0;
  d.releasePending = 0;
  d.flags = 1;
  return self;
}
GUEST_ROUTINE(0x105EDC, MemberD::Construct, Thiscall);

// Releases only this side's links; unlike Detach, it makes no call on the holder's MemberE.
void MemberD::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<MemberD>(self).vtable = kMemberDVtable;
  DestroyObjectHandle(c, self + offsetof(MemberD, holder));
}
GUEST_ROUTINE(0x105EFD, MemberD::Destroy, Thiscall);

void DestroyObjectHandle(X86Context& c, uint32_t handle) { math::kReleaseLinks(c, handle); }
GUEST_ROUTINE(0x105F06, DestroyObjectHandle, Thiscall);

void MemberD::Detach(X86Context& c, uint32_t self, uint32_t object) {
  const uint32_t handle = self + offsetof(MemberD, holder);
  const uint32_t h = core::kObjectHandleGet(c, handle);
  if (HolderHolds(c, h, object)) {
    // The holder has to be read before the handle is emptied, since the handle is the only way to
    // reach its MemberE.
    const uint32_t h2 = core::kObjectHandleGet(c, handle);
    math::kObjectHandleSet(c, handle, 0);
    HolderUnbind(c, h2);
  } else {
    // The holder has something else in hand, so its MemberE is left alone and only this record is
    // dropped.
    math::kObjectHandleSet(c, handle, 0);
  }
  MemberD& d = memory::Ref<MemberD>(self);
  d.holdBegun = 0;
  d.releasePending = 0;
  d.flags = 1;
}
GUEST_ROUTINE(0x103CC9, MemberD::Detach, Thiscall);

uint32_t MemberD::ApplyPendingRelease(X86Context& c, uint32_t self, uint32_t objectWord) {
  if (memory::Ref<MemberD>(self).releasePending == 0) return 0;
  // Cleared before the call, so one request leads to one release even if the setter comes back
  // here. The argument is the address of a word holding the object, not the object itself.
  memory::Ref<MemberD>(self).releasePending = 0;
  return MemberSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, self, kMemberDSlotSetHolder, memory::Load32(objectWord),
                                                            0u);
}
GUEST_ROUTINE(0x103D3E, MemberD::ApplyPendingRelease, Thiscall);

// Keeps the low byte only: 0x1206 stores 6.
void MemberD::SetFlags(uint32_t self, uint32_t value) { memory::Ref<MemberD>(self).flags = uint8_t(value); }
GUEST_ROUTINE(0x103D57, MemberD::SetFlags, Thiscall);

// An even flag byte reads with its three low bits cleared.
uint8_t MemberD::GetFlags(uint32_t self) {
  // A stored 6 reads as 0 and 0xFE as 0xF8, while 5 reads as 5; the stored byte is not changed.
  const uint8_t b = memory::Ref<MemberD>(self).flags;
  return (b & 1) ? b : uint8_t(b & ~7);
}
GUEST_ROUTINE(0x103D61, MemberD::GetFlags, Thiscall);

void MemberD::SetHolder(X86Context& c, uint32_t self, uint32_t object, uint32_t holder) {
  const uint32_t handle = self + offsetof(MemberD, holder);
  if (holder != 0) {
    // A hold that has begun cannot be taken over, and a new holder is accepted only after its own
    // MemberE has bound the object.
    if (MemberSlot<uint8_t(uint32_t)>(c, self, kMemberDSlotIsHeld) != 0) return;
    if (!HolderHolds(c, holder, object)) return;
    if (kMembersHandleDiffers(c, handle, holder) == 0) return;
    if (kMembersHandleDiffers(c, handle, 0) != 0) {
      const uint32_t old = core::kObjectHandleGet(c, handle);
      math::kObjectHandleSet(c, handle, 0);
      HolderUnbind(c, old);
    }
    math::kObjectHandleSet(c, handle, holder);
    return;
  }
  // With nobody recorded there is nothing to clear, and the controller is not notified either.
  if (kMembersHandleDiffers(c, handle, 0) == 0) return;
  const uint32_t h = core::kObjectHandleGet(c, handle);
  // Three cases: the holder still holds this object and both sides are cleared, it holds nothing
  // and only the record goes, or it holds another object and the record stays. The notice below is
  // sent in all three.
  if (HolderHolds(c, h, object)) {
    math::kObjectHandleSet(c, handle, 0);
    HolderUnbind(c, h);
  } else if (HolderHolds(c, h, 0)) {
    math::kObjectHandleSet(c, handle, 0);
  }
  const uint32_t parts = MemberOf(c, object, kObjParts);
  const uint32_t controller = MemberOf(c, parts, 6);
  MemberSlot<void(uint32_t, uint32_t)>(c, controller, 7, 16u);
}
GUEST_ROUTINE(0x103D6B, MemberD::SetHolder, Thiscall);

void MemberD::BeginHold(X86Context& c, uint32_t self, uint32_t object) {
  const uint32_t handle = self + offsetof(MemberD, holder);
  if (kMembersHandleDiffers(c, handle, 0) == 0 || memory::Ref<MemberD>(self).holdBegun != 0) return;
  // Set before the holder is asked, because MemberETakeHold tests IsHeld at its end and would
  // otherwise send the hold-taken notice back here.
  memory::Ref<MemberD>(self).holdBegun = 1;
  const uint64_t mask = core::kGetStateMask(c, object);
  if (((mask >> 32) & 4) == 0) core::kSetStateMask(c, object, uint32_t(mask) | 0x4000000, uint32_t(mask >> 32));
  const uint32_t m = HolderMemberE(c, core::kObjectHandleGet(c, handle));
  if (MemberSlot<uint8_t(uint32_t)>(c, m, kMemberESlotActive) == 0)
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, m, kMemberESlotTakeHold, core::kObjectHandleGet(c, handle), object);
}
GUEST_ROUTINE(0x103EBD, MemberD::BeginHold, Thiscall);

void MemberD::RequestRelease(X86Context& c, uint32_t self, uint32_t) {
  MemberD& d = memory::Ref<MemberD>(self);
  // Both bytes change before the holder is asked, so MemberERelease no longer sees a begun hold
  // and does not send its own notice. The holder record stays until ApplyPendingRelease clears it.
  d.holdBegun = 0;
  d.releasePending = 1;
  const uint32_t handle = self + offsetof(MemberD, holder);
  if (kMembersHandleDiffers(c, handle, 0) == 0) return;
  const uint32_t m = HolderMemberE(c, core::kObjectHandleGet(c, handle));
  if (MemberSlot<uint8_t(uint32_t)>(c, m, kMemberESlotActive) != 0)
    MemberSlot<void(uint32_t, uint32_t)>(c, m, kMemberESlotRelease, core::kObjectHandleGet(c, handle));
}
GUEST_ROUTINE(0x103F4F, MemberD::RequestRelease, Thiscall);

uint8_t MemberD::IsReleasePending(uint32_t self) { return memory::Ref<MemberD>(self).releasePending; }
GUEST_ROUTINE(0x103FAF, MemberD::IsReleasePending, Thiscall);

// A recorded holder alone does not count as held; BeginHold must have run too.
uint8_t MemberD::IsHeld(X86Context& c, uint32_t self) {
  return (kMembersHandleDiffers(c, self + offsetof(MemberD, holder), 0) != 0 &&
          memory::Ref<MemberD>(self).holdBegun != 0)
             ? 1
             : 0;
}
GUEST_ROUTINE(0x10402C, MemberD::IsHeld, Thiscall);

}  // namespace members
