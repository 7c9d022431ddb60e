#pragma once
// The action interpreter's value stack and a timeline's variables: every value is a text.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// The title's shared default text (a blank value).
GUEST_FIXED_TEXT(kSwfDefaultText, 30, 0x40000, "", "the game's own value: the shared default text is blank");
inline constexpr uint32_t kSwfPopBufferBytes = 128;

uint32_t InitNullWord(uint32_t self);

struct SwfStringStackOps {
  static uint8_t Push(X86Context& c, uint32_t self, uint32_t text);
  static uint32_t Pop(X86Context& c, uint32_t self, uint32_t destination);
  static void Clear(X86Context& c, uint32_t self);
};

struct SwfVariableListOps {
  static uint32_t Find(uint32_t self, uint32_t name);
  static uint32_t Get(uint32_t self, uint32_t name);
  static uint32_t NewEntry(X86Context& c, uint32_t self, uint32_t name, uint32_t value);
  static void Set(X86Context& c, uint32_t self, uint32_t name, uint32_t value);
  static void Clear(X86Context& c, uint32_t self);
};

}  // namespace frontend
