#pragma once
// The script reference records with mode fields: ScriptRefWithByte (a ScriptRef, two 16-bit
// words and a mode byte; its record view is the components' own) and the equality tests
// that compare such records.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/object_routines.h"

namespace world {

using components::ScriptRefWithByte;
using components::kScriptRefWithByteVtable;

uint32_t ScriptRefWithByteConstruct(X86Context& c, uint32_t self);  // ScriptRefWithByte::ScriptRefWithByte()
uint32_t ScriptRefWithByteAssign(X86Context& c, uint32_t self, uint32_t source);  // operator=
uint32_t ScriptRefEquals(uint32_t self, uint32_t other);
uint32_t KeyTripleEquals(uint32_t self, uint32_t other);
uint32_t WordDiffers(uint32_t word, uint32_t value);

}  // namespace world
