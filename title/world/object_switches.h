#pragma once
// Switching an object out of and back into the active world, resetting its members in a
// fixed order, passing one record to its members, and stepping its render part's colours.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

// The low-word bits a disabled object carries: list state 0x80, 0x200, 0x8000, 0x20000 and
// 0x200000.
inline constexpr uint32_t kDisabledBits = 0x228280;
// What enabling clears (the four disabling bits besides the list state, and 0x10 itself,
// which it then sets).
inline constexpr uint32_t kEnableKeeps = 0xFFDD7DEF;

void SetObjectDisabled(X86Context& c, uint32_t object);
void SetObjectEnabled(X86Context& c, uint32_t object);
void RunObjectSequence(X86Context& c, uint32_t object);
void CallObjectHooks(X86Context& c, uint32_t object);
void BroadcastToMembers(X86Context& c, uint32_t object, uint32_t record);
// Adds a signed delta to each byte of colour A (B), each clamped to 0..255 on its own.
void AddToObjectColor(X86Context& c, uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3);
void AddToObjectColorB(X86Context& c, uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3);

}  // namespace world
