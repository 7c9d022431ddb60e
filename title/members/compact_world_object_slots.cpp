// The compact world object's virtual table in the image: the deleting destructor at slot 20,
// the per-step update and the draw that the object passes call are the class's own.
#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/members/compact_world_object.h"

namespace members {
namespace {

using guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kCompactWorldObjectVtable, "CompactWorldObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                  "CompactWorldObject::DeletingDestructor", 0x109802),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "CompactWorldObject::Update", 0x10981E),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "CompactWorldObject::Draw", 0x109633));

}  // namespace
}  // namespace members
