#pragma once
// The game's 256-character text value: how command handlers read a text argument of a
// script, and a bounded copy of a text of the title.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/script/entries.h"

namespace script {

inline constexpr uint32_t kFixedStringSize = 256;
inline constexpr uint32_t kFixedStringMaxLength = kFixedStringSize - 1;

struct FixedString256 {
  char text[kFixedStringSize];
};
static_assert(sizeof(FixedString256) == 256);

// (this, module, value): value is a script data address when module is not null, else a
// guest pointer to a text of the title. Returns this.
constexpr guest::Entry<kFixedString256CStrAt, guest::Thiscall, uint32_t(uint32_t self)> kFixedString256CStr;

// The same construction for a host caller; the text lands at self.
void BuildFixedString256(uint32_t self, uint32_t module, uint32_t value);

}  // namespace script
