// A small shared method of the characters' code that the allocator also uses on its pools:
// the object's word at +24 takes the value.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace characters {

inline constexpr uint32_t kStoredWordOffset = 24;

void StoreWordAt24(uint32_t self, uint32_t value) { memory::Store32(self + kStoredWordOffset, value); }
GUEST_ROUTINE(0x125B03, StoreWordAt24, guest::Thiscall);

}  // namespace characters
