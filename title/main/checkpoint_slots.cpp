// The checkpoint's virtual table in the image: the deleting destructor, the per-step update, the
// draw, and the reading and writing of its own saved state, at the slots the object passes, the
// deletion and the saved-game code call on every game object, are the checkpoint's own routines.
#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/main/checkpoint.h"

namespace mainloop {
namespace {

using guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kCheckpointVtable, "CheckpointObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                  "CheckpointDeletingDestructor", 0x1CD18),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "CheckpointUpdate", 0x1CF72),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "CheckpointDraw", 0x1CD5D),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t saved)>(core::kSlotLoadExtra, "CheckpointLoadState",
                                                                  0x1CF00),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t destination)>(core::kSlotWriteState, "CheckpointSaveState",
                                                                        0x1CB5D));

}  // namespace
}  // namespace mainloop
