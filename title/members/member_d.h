#pragma once
// MemberD, the member with which a game object records who holds it: a handle to the
// holder and three state bytes. The holder keeps the other side of the hold in its MemberE
// (its slot 36); every bind, release and clear is made on both sides.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace members {

inline constexpr uint32_t kMemberDVtable = 0x1C7A34;

struct MemberD {
  uint32_t vtable;         // +0
  uint32_t holder;         // +4   ObjectHandle, empty when nobody holds the owner
  uint8_t holdBegun;       // +8
  uint8_t releasePending;  // +9
  uint8_t flags;           // +10  1 when built
  uint8_t pad11;

  static uint32_t Construct(X86Context& c, uint32_t self);  // MemberD::MemberD
  static void Destroy(X86Context& c, uint32_t self);        // ~MemberD
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Detach(X86Context& c, uint32_t self, uint32_t object);
  static uint32_t ApplyPendingRelease(X86Context& c, uint32_t self, uint32_t objectWord);
  static void SetFlags(uint32_t self, uint32_t value);
  static uint8_t GetFlags(uint32_t self);
  static void SetHolder(X86Context& c, uint32_t self, uint32_t object, uint32_t holder);
  static void BeginHold(X86Context& c, uint32_t self, uint32_t object);
  static void RequestRelease(X86Context& c, uint32_t self, uint32_t unused);
  static uint8_t IsReleasePending(uint32_t self);
  static uint8_t IsHeld(X86Context& c, uint32_t self);
};
static_assert(sizeof(MemberD) == 12 && offsetof(MemberD, holder) == 4 && offsetof(MemberD, holdBegun) == 8 &&
              offsetof(MemberD, releasePending) == 9 && offsetof(MemberD, flags) == 10);

// MemberD's table slots.
inline constexpr uint32_t kMemberDSlotGetFlags = 2;
inline constexpr uint32_t kMemberDSlotSetFlags = 3;
inline constexpr uint32_t kMemberDSlotSetHolder = 4;
inline constexpr uint32_t kMemberDSlotHolderHandle = 5;
inline constexpr uint32_t kMemberDSlotHoldTaken = 6;
inline constexpr uint32_t kMemberDSlotHoldReleased = 7;
inline constexpr uint32_t kMemberDSlotReleasePending = 8;
inline constexpr uint32_t kMemberDSlotIsHeld = 9;

// MemberE's table slots as the hold's two sides call them.
inline constexpr uint32_t kMemberESlotSetHeld = 1;
inline constexpr uint32_t kMemberESlotHeldHandle = 2;
inline constexpr uint32_t kMemberESlotTakeHold = 3;
inline constexpr uint32_t kMemberESlotRelease = 4;
inline constexpr uint32_t kMemberESlotUpdate = 5;
inline constexpr uint32_t kMemberESlotActive = 6;
inline constexpr uint32_t kMemberESlotHandNode = 7;
inline constexpr uint32_t kMemberESlotSetStored = 9;
inline constexpr uint32_t kMemberESlotGetStored = 10;

// The handle destructor that sits beside MemberD: releases the handle's link pair.
void DestroyObjectHandle(X86Context& c, uint32_t handle);

}  // namespace members
