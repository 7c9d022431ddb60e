// The block pool's virtual table in the image, in slot order: the deleting destructor, the chunk
// allocation and the chunk release, the pool's own routines. The extended pool (the path node
// pool) adds four words of its own and keeps the base's destructor; its table's three operations
// lie at places of the image nothing names. The pool's growth and trimming reach its chunk
// allocation and release through them, so they stand in with the base's: a chunk of the size
// asked, tagged with the pool's name, and its release; and the deleting destructor is the base's
// destructor, then the block goes back when flag bit 0 asks.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/allocator.h"

namespace core {
namespace {

using guest::Thiscall;

constexpr uint32_t kPoolDeleteSlot = 0, kPoolAllocChunkSlot = 1, kPoolFreeChunkSlot = 2;
constexpr uint32_t kPoolDeleteAt = 0x55D18, kPoolAllocChunkAt = 0x559AC, kPoolFreeChunkAt = 0x559BE;

using DeleteSlot = uint32_t(uint32_t self, uint32_t flags);
using AllocChunkSlot = uint32_t(uint32_t self, uint32_t size);
using FreeChunkSlot = void(uint32_t self, uint32_t chunk);

constexpr guest::Entry<kPoolDeleteAt, Thiscall, DeleteSlot> kPoolDelete;
constexpr guest::Entry<kPoolAllocChunkAt, Thiscall, AllocChunkSlot> kPoolAllocChunk;
constexpr guest::Entry<kPoolFreeChunkAt, Thiscall, FreeChunkSlot> kPoolFreeChunk;

GUEST_IMAGE_VTABLE(kBlockPoolVtable, "BlockPool",
                   guest::Slot<Thiscall, DeleteSlot>(kPoolDeleteSlot, "BlockPool::DeletingDestructor", kPoolDeleteAt),
                   guest::Slot<Thiscall, AllocChunkSlot>(kPoolAllocChunkSlot, "BlockPool::AllocChunk",
                                                         kPoolAllocChunkAt),
                   guest::Slot<Thiscall, FreeChunkSlot>(kPoolFreeChunkSlot, "BlockPool::FreeChunk", kPoolFreeChunkAt));

GUEST_IMAGE_VTABLE(
    kExtendedBlockPoolVtable, "ExtendedBlockPool",
    guest::Slot<Thiscall, DeleteSlot>(kPoolDeleteSlot, "ExtendedBlockPool slot 0 (deleting destructor)"),
    guest::Slot<Thiscall, AllocChunkSlot>(kPoolAllocChunkSlot, "ExtendedBlockPool slot 1 (chunk allocation)"),
    guest::Slot<Thiscall, FreeChunkSlot>(kPoolFreeChunkSlot, "ExtendedBlockPool slot 2 (chunk release)"));

uint32_t ExtendedBlockPoolDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  return kPoolDelete(c, self, flags);
}
uint32_t ExtendedBlockPoolAllocChunkStandIn(X86Context& c, uint32_t self, uint32_t size) {
  return kPoolAllocChunk(c, self, size);
}
void ExtendedBlockPoolFreeChunkStandIn(X86Context& c, uint32_t self, uint32_t chunk) { kPoolFreeChunk(c, self, chunk); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kExtendedBlockPoolVtable, kPoolDeleteSlot, ExtendedBlockPoolDeleteStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kExtendedBlockPoolVtable, kPoolAllocChunkSlot, ExtendedBlockPoolAllocChunkStandIn,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kExtendedBlockPoolVtable, kPoolFreeChunkSlot, ExtendedBlockPoolFreeChunkStandIn,
                       guest::Thiscall);

}  // namespace core
