#pragma once
// What the object script commands share: the argument block (argument n is the word at
// block + 4n), the found-object list that the find commands fill and the next command walks,
// script texts resolved into 256-character strings, and the builders that turn a script
// text into a pack, item or script name (cut at its first '.', a fixed suffix appended when
// it fits).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace world {

inline uint32_t CommandArg(uint32_t block, uint32_t n) { return memory::Load32(block + 4 * n); }

inline constexpr int32_t kFoundObjectCapacity = 96;
GUEST_DATA(kFoundObjects, 0x44F3A0, kFoundObjectCapacity * 4);
GUEST_GLOBAL(uint32_t, FoundObjectIndex, 0x44F398);

inline constexpr uint32_t kCommandTextSize = 256;

// The text of a script argument in a 256-byte buffer of `frame`.
uint32_t ResolveCommandText(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t text);

uint32_t MakePackName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
uint32_t MakeModelItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
uint32_t MakeSecondItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
uint32_t MakeAnimationItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
uint32_t MakeScriptName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
uint32_t MakeSoundItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text);
int32_t ClampIndex15(uint32_t n);

}  // namespace world
