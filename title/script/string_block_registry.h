#pragma once
// The string-block registry: the address of every string of a loaded string-block pack item
// kept in one open-addressed hash set; and the keyed lookup that answers a default entry
// instead of nothing.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace script {

// 8192 slots of the title's zero-initialised data; a slot holds a string's address or 0.
inline constexpr uint32_t kStringBlockSlots = 8192;
GUEST_DATA(StringBlockSet, 0x437378, kStringBlockSlots * 4);
// The entry LookupOrDefault answers for a key the service does not know.
inline constexpr uint32_t kLookupDefaultEntry = 0x1DFF44;

uint32_t StringHash13(uint32_t text, int32_t length);
void RegisterStringBlock(X86Context& c, uint32_t block);
void UnregisterStringBlock(X86Context& c, uint32_t block);
uint32_t LookupOrDefault(X86Context& c, uint32_t key);

}  // namespace script
