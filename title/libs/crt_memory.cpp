/*
 * Carries out the C library's block operations and heap calls on guest addresses, each bound to
 * the guest address where the title calls it. The block operations rely on range-checked memory
 * helpers and turn a refused range into a guest trap. The heap calls rest on the pool allocator,
 * with Calloc and Realloc built on Malloc and Free.
 */
#include "title/libs/crt_memory.h"
#include "title/libs/entries.h"

#include <algorithm>

#include "host/kernel/allocators.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"

namespace crt {

void OutOfGuestMemory(X86Context& c, uint32_t address, uint64_t size) {
  runtime::Trap(&c, address, "access of %llu bytes at guest address %08X runs past the end of guest memory",
                static_cast<unsigned long long>(size), address);
}

uint32_t Memcpy(X86Context& c, uint32_t destination, uint32_t source, uint32_t size) {
  return Memmove(c, destination, source, size);
}
GUEST_ROUTINE(0x162920, Memcpy, guest::Cdecl);

uint32_t Memmove(X86Context& c, uint32_t destination, uint32_t source, uint32_t size) {
  if (!memory::MoveInGuest(destination, source, size))
    OutOfGuestMemory(c, memory::Fits(source, size) ? destination : source, size);
  return destination;
}
GUEST_OVERRIDE(libs::kMemmoveAt, Memmove, guest::Cdecl);

uint32_t Memset(X86Context& c, uint32_t destination, int32_t value, uint32_t size) {
  if (!memory::FillGuest(destination, uint8_t(value), size)) OutOfGuestMemory(c, destination, size);
  return destination;
}
GUEST_ROUTINE(0x161D90, Memset, guest::Cdecl);

int32_t Memcmp(X86Context& c, uint32_t a, uint32_t b, uint32_t size) {
  auto left = memory::HostSpan(a, size), right = memory::HostSpan(b, size);
  // The trap does not return, so both spans are valid below.
  if (!left || !right) OutOfGuestMemory(c, left ? b : a, size);
  int r = size ? std::memcmp(left->data(), right->data(), size) : 0;
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
GUEST_ROUTINE(0x163F30, Memcmp, guest::Cdecl);

uint32_t Malloc(uint32_t size) { return memory::AllocatePool(size); }
GUEST_OVERRIDE(libs::kMallocAt, Malloc, guest::Cdecl);

void Free(uint32_t block) {
  if (block) memory::FreePool(block);
}
GUEST_OVERRIDE(libs::kFreeAt, Free, guest::Cdecl);

uint32_t Calloc(uint32_t count, uint32_t size) {
  // The product is formed in 64 bits: 0x10000 times 0x10000 would wrap to 0 and yield a tiny block
  // instead of a failure.
  uint64_t total = uint64_t(count) * size;
  return total > 0xFFFFFFFFull ? 0 : Malloc(uint32_t(total));  // blocks come zero-filled
}
GUEST_OVERRIDE(libs::kCallocAt, Calloc, guest::Cdecl);

uint32_t Realloc(X86Context& c, uint32_t block, uint32_t size) {
  if (!block) return Malloc(size);
  if (size == 0) {
    Free(block);
    return 0;
  }
  uint32_t old = memory::PoolAllocationSize(block);
  if (!old) return 0;  // not a block of ours: the caller keeps what it has
  // A block that is already large enough stays where it is, so shrinking never moves it.
  if (size <= old) return block;
  uint32_t grown = Malloc(size);
  // The old block is freed only after the copy, so a failed allocation leaves it intact.
  if (!grown) return 0;
  memory::MoveInGuest(grown, block, old);
  Free(block);
  return grown;
}
GUEST_OVERRIDE(libs::kReallocAt, Realloc, guest::Cdecl);

}  // namespace crt
