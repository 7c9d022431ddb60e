#pragma once
// The C runtime's memory routines and its heap, over guest memory. Ranges that run past
// the end of guest memory fault as the guest's own instructions would (a guest trap).

#include <cstdint>

#include "host/runtime/context.h"

namespace crt {

// memcpy is safe for overlapping ranges, as the title's copies of a buffer onto itself
// rely on.
uint32_t Memcpy(X86Context& c, uint32_t destination, uint32_t source, uint32_t size);
uint32_t Memmove(X86Context& c, uint32_t destination, uint32_t source, uint32_t size);
uint32_t Memset(X86Context& c, uint32_t destination, int32_t value, uint32_t size);
int32_t Memcmp(X86Context& c, uint32_t a, uint32_t b, uint32_t size);

// The heap: 16-byte aligned blocks, zero-filled when handed out. Malloc(0) gives a block
// of its own; Free(0) and Free of an address that is no block do nothing.
uint32_t Malloc(uint32_t size);
void Free(uint32_t block);
uint32_t Calloc(uint32_t count, uint32_t size);
uint32_t Realloc(X86Context& c, uint32_t block, uint32_t size);

// Traps for an access that would leave guest memory.
[[noreturn]] void OutOfGuestMemory(X86Context& c, uint32_t address, uint64_t size);

}  // namespace crt
