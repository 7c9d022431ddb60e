#pragma once
// Small helpers for kernel exports: the optional guest pointers they read and write.

#include <cstdint>
#include <optional>

#include "host/runtime/memory.h"

namespace kernel {

// A 64-bit interval or time behind a guest pointer; absent for a null pointer.
inline std::optional<int64_t> ReadInterval(uint32_t pointer) {
  if (!pointer) return std::nullopt;
  return int64_t(memory::Load64(pointer));
}

// Writes an output word when the caller gave a place for it.
inline void StoreIfGiven(uint32_t pointer, uint32_t value) {
  if (pointer) memory::Store32(pointer, value);
}
inline void StoreByteIfGiven(uint32_t pointer, uint8_t value) {
  if (pointer) memory::Store8(pointer, value);
}

// BOOLEAN arguments travel as a stack word whose low byte counts.
inline bool Flag(uint32_t word) { return (word & 0xFF) != 0; }

}  // namespace kernel
