// The state switch of the non-player characters and the percentage test.

#include "title/characters/npc_state_machine.h"

#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/math/random.h"

namespace characters {

// Nothing checks n against the table's length, so the caller must pass an index that has an entry.
uint32_t NpcStateObject(uint32_t machine, uint8_t n) {
  return memory::Load32(memory::Ref<NpcStateMachine>(machine).table + 4u * n);
}

void CallStateSlot(X86Context& c, uint32_t state, uint32_t slot) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, core::VirtualSlot(state, slot), state);
}

// The draw is 0..99, so p of 0 or less always fails and 100 or more always succeeds, yet the
// shared state still advances. From state 0 the high word is 15470, which leaves 70: 70 fails, 71
// passes.
uint32_t PercentChance(int32_t p) {
  math::RandomState = math::RandomState.Get() * 1664525u + 1013904223u;
  const int32_t v = int32_t((math::RandomState.Get() >> 16) % 100u);
  return v < p ? 1u : 0u;
}
GUEST_ROUTINE(0x131CB8, PercentChance, guest::Cdecl);

void NpcStateMachine::ApplyRequest(X86Context& c, uint32_t self) {
  NpcStateMachine& m = memory::Ref<NpcStateMachine>(self);
  if (m.requested == m.current) {
    m.requested = kNoStateRequest;
    return;
  }
  if (m.requested == kNoStateRequest) return;
  CallStateSlot(c, NpcStateObject(self, m.current), kStateSlotExit);
  // Read again after Exit, so a request that Exit writes is the one entered.
  NpcStateMachine& after = memory::Ref<NpcStateMachine>(self);
  after.previous = after.current;
  after.current = after.requested;
  // Cleared before Enter runs, so a request made inside Enter survives for the next call.
  after.requested = kNoStateRequest;
  CallStateSlot(c, NpcStateObject(self, after.current), kStateSlotEnter);
}
GUEST_ROUTINE(kNpcStateMachineApplyRequestAt, NpcStateMachine::ApplyRequest, guest::Thiscall);

}  // namespace characters
