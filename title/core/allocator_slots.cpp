// The block pool's virtual table in the image, in slot order: the deleting destructor, the chunk
// allocation and the chunk release, the pool's own routines.
#include "host/runtime/bind.h"
#include "title/core/allocator.h"

namespace core {
namespace {

using guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kBlockPoolVtable, "BlockPool",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(0, "BlockPool::DeletingDestructor", 0x55D18),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t size)>(1, "BlockPool::AllocChunk", 0x559AC),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t chunk)>(2, "BlockPool::FreeChunk", 0x559BE));

}  // namespace
}  // namespace core
