// The hazard cloud's virtual table in the image: the deleting destructor, the per-step update and
// the draw, at the slots the object passes and the object's deletion call on every game object,
// are the cloud's own routines.
#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/main/hazard_cloud.h"

namespace mainloop {
namespace {

using guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kHazardCloudVtable, "HazardCloud",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                  "HazardCloud::DeletingDestructor", 0x3C0D1),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "HazardCloud::Update", 0x3B4A9),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "HazardCloud::Draw", 0x3BBC7));

}  // namespace
}  // namespace mainloop
