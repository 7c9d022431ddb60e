#pragma once
// The state switch of the non-player characters that run embedded state objects, and the
// percentage test on the title's global random state that character code branches on.
//
// A state object begins with its table and its owner; the table's slots are, in order, Enter,
// Exit, Update, Draw and SetOwner (owner), each with the state object in ecx.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace characters {

inline constexpr uint8_t kNoStateRequest = 0xFF;

// State-object table slots.
inline constexpr uint32_t kStateSlotEnter = 0;
inline constexpr uint32_t kStateSlotExit = 1;
inline constexpr uint32_t kStateSlotUpdate = 2;
inline constexpr uint32_t kStateSlotDraw = 3;
inline constexpr uint32_t kStateSlotSetOwner = 4;

struct NpcStateMachine {
  uint8_t current;    // +0
  uint8_t requested;  // +1 0xFF: none
  uint8_t previous;   // +2 the state left last
  uint8_t pad3;
  uint32_t table;     // +4 entry n: the state object of state n

  static void ApplyRequest(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcStateMachine) == 8 && offsetof(NpcStateMachine, table) == 4);

struct NpcState {
  uint32_t vtable;  // +0
  uint32_t owner;   // +4
};
static_assert(sizeof(NpcState) == 8);

inline constexpr uint32_t kNpcStateMachineApplyRequestAt = dispatch::TitleEntry(24, 0x010);

uint32_t PercentChance(int32_t p);

// Calls slot `slot` of a state object (no arguments but the object).
void CallStateSlot(X86Context& c, uint32_t state, uint32_t slot);
// The state object of state `n` of the machine.
uint32_t NpcStateObject(uint32_t machine, uint8_t n);

}  // namespace characters
