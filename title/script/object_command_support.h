#pragma once
// Steps the object commands share: reading arguments and walking the objects of a name.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/fixed_string.h"
#include "title/core/entries.h"

namespace script {

inline int32_t ObjectArg(uint32_t args, uint32_t i) { return int32_t(memory::Load32(args + 4 * i)); }

// Argument i as a fixed string in the command's frame.
inline uint32_t NameArg(guest::StackFrame& frame, uint32_t module, uint32_t args, uint32_t i) {
  const uint32_t text = frame.Alloc(kFixedStringSize);
  BuildFixedString256(text, module, uint32_t(ObjectArg(args, i)));
  return text;
}

// Every object of the name, found before the first action: at most capacity - 1.
template <class F>
void ForEachNamed(X86Context& c, guest::StackFrame& frame, uint32_t name, int32_t capacity, F action) {
  const uint32_t list = frame.Alloc(4 * uint32_t(capacity));
  core::kFindObjectsByName(c, name, list, capacity);
  for (int32_t i = 0; i < capacity; ++i) {
    const uint32_t object = memory::Load32(list + 4 * uint32_t(i));
    if (!object) break;
    action(object);
  }
}

}  // namespace script
