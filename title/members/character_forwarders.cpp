// Small routines of the character over its held-by member and its script hooks: the reset
// to the dormant list, the test of the holder's team bits, and two hook forwarders.

#include <cstddef>
#include <cstdint>

#include "title/members/character.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kForwardersHeldFlags = 2;     // MemberD: its flag word
constexpr uint32_t kForwardersSetHeldFlags = 3;  // MemberD: store it
constexpr uint32_t kForwardersHolder = 5;        // MemberD: pointer to its handle
constexpr uint32_t kForwardersHeld = 9;
constexpr uint32_t kForwardersHeld2 = 8;
// The high-word team bits that two objects share when they are on one side.
constexpr uint32_t kForwardersTeamBits = 0x1E;

uint32_t ForwardersHeldBy(uint32_t self) { return self + offsetof(Character, heldBy); }
uint32_t ForwardersHooks(uint32_t self) { return self + offsetof(Character, hooks); }

}  // namespace

void Character::ResetToDormant(X86Context& c, uint32_t self) {
  core::kGameObjectReset(c, self);
  MembersChangeLowMask(c, self, 0x80000000u, 0);
  const uint32_t d = ForwardersHeldBy(self);
  uint32_t f = MemberOf(c, d, kForwardersHeldFlags);
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kForwardersSetHeldFlags, f & ~1u);
  f = MemberOf(c, d, kForwardersHeldFlags);
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kForwardersSetHeldFlags, f | 4u);
  core::kEnterListState40(c, self);
}
GUEST_ROUTINE(0x105598, Character::ResetToDormant, Thiscall);

uint8_t Character::TargetSharesMaskBits(X86Context& c, uint32_t self) {
  const uint32_t d = ForwardersHeldBy(self);
  if (MemberSlot<uint8_t(uint32_t)>(c, d, kForwardersHeld) == 0 &&
      MemberSlot<uint8_t(uint32_t)>(c, d, kForwardersHeld2) == 0)
    return 0;
  const uint32_t t = core::kObjectHandleGet(c, MemberOf(c, d, kForwardersHolder));
  const uint32_t ht = uint32_t(core::kGetStateMask(c, t) >> 32);
  const uint32_t hs = uint32_t(core::kGetStateMask(c, self) >> 32);
  return (ht & hs & kForwardersTeamBits) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x1055E8, Character::TargetSharesMaskBits, Thiscall);

uint8_t Character::ForwardHookSlot8(X86Context& c, uint32_t self, uint32_t argument) {
  return MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, ForwardersHooks(self), 8, self, argument);
}
GUEST_ROUTINE(0x105640, Character::ForwardHookSlot8, Thiscall);

uint8_t Character::ForwardHookSlot10(X86Context& c, uint32_t self, uint32_t argument) {
  return MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, ForwardersHooks(self), 10, self, argument);
}
GUEST_ROUTINE(0x105655, Character::ForwardHookSlot10, Thiscall);

}  // namespace members
