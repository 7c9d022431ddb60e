// The hero's state machine: the table of its nineteen embedded states, the change of state
// made once a step, and the reset after a power has moved the hero.

#include "host/runtime/memory.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_character.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace hero {
namespace {

using guest::Thiscall;

constexpr uint32_t kHeroSetPositionSlot = 0;

// Two loads: the object's first word is its table, and entries are four bytes apart, so slot 4 is
// read at table + 16. It serves states and the hero itself alike.
uint32_t StatesVirtual(uint32_t state, uint32_t slot) { return memory::Load32(memory::Load32(state) + 4 * slot); }

uint32_t StateObject(uint32_t self, int32_t n) { return Hero(self).stateTable[n]; }

}  // namespace

// Stores absolute guest addresses, so it has to run for a hero before ApplyPendingState looks any
// state up. Returns the address of the last state.
uint32_t HeroCharacter::InitStateTable(uint32_t self) {
  uint32_t last = 0;
  for (uint32_t n = 0; n < kHeroStateCount; ++n) {
    last = self + core::kHeroStates[n].offset;
    Hero(self).stateTable[n] = last;
  }
  return last;
}
GUEST_ROUTINE(kInitStateTableAt, HeroCharacter::InitStateTable, guest::Thiscall);

void HeroCharacter::ApplyPendingState(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
  if (h.pendingState == kNoState) return;
  const uint32_t current = StateObject(self, h.currentState);
  const uint32_t allowed =
      guest::CallAt<Thiscall, uint32_t(uint32_t, int32_t)>(c, StatesVirtual(current, kStateAllowsSlot), current, h.pendingState);
  // Only the low byte is the answer: 0xFFFFFF00 is a refusal.
  if ((allowed & 0xFF) != 0) {
    h.previousState = h.currentState;
    guest::CallAt<Thiscall, void(uint32_t)>(c, StatesVirtual(current, kStateExitSlot), current);
    // Tested after Exit, so a bit that Exit sets counts too. It overrides a target already
    // allowed, without asking again: with 0 pending, state 12 is entered.
    if ((Hero(self).base.stateMaskLow & kDefeatedMaskBit) != 0) Hero(self).pendingState = kStateDefeated;
    Hero(self).currentState = Hero(self).pendingState;
    const uint32_t next = StateObject(self, Hero(self).currentState);
    guest::CallAt<Thiscall, void(uint32_t)>(c, StatesVirtual(next, kStateEnterSlot), next);
  }
  // Reached on refusal as well, which drops the request. Coming after Enter, it also discards a
  // pendingState written during Enter.
  Hero(self).pendingState = kNoState;
}

void HeroCharacter::ResetFromPowerState(X86Context& c, uint32_t self, float x, float y, float z) {
  if (Hero(self).currentState == kStatePowerUse) components::kRequestState(c, self, kStateDefault);
  // The position goes over as the address of the three arguments.
  guest::StackFrame frame(c);
  // Three floats of four bytes; the frame must outlive the call below, which receives only their
  // address.
  const uint32_t position = frame.Alloc(12);
  memory::StoreF32(position, x);
  memory::StoreF32(position + 4, y);
  memory::StoreF32(position + 8, z);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StatesVirtual(self, kHeroSetPositionSlot), self, position);
  if (const uint32_t model = Hero(self).model) mainloop::kEnableRootMatrix(c, model);
}
GUEST_ROUTINE(kResetFromPowerStateAt, HeroCharacter::ResetFromPowerState, guest::Thiscall);

}  // namespace hero
