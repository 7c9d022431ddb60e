// The small records of the power layer with tables of their own in the image: the stat table
// reference, whose one slot the descriptors reach is its deleting destructor (slot 0); and the
// two cues, whose tables hold two slots each (the hero cue's table follows the cue's after one
// word): the deleting destructor at slot 0 and the cue's update at slot 1, through which the
// hero's boost component runs the hero cue. Each is the class's own routine.
#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {
namespace {

using guest::Slot;
using guest::Thiscall;

using DeleteSlot = uint32_t(uint32_t self, uint32_t flags);
using UpdateSlot = uint8_t(uint32_t self);

GUEST_IMAGE_VTABLE(kStatTableRefVtable, "StatTableRef",
                   Slot<Thiscall, DeleteSlot>(0, "StatTableRef::DeletingDestructor", kStatTableDeletingDestructorAt));
GUEST_IMAGE_VTABLE(kPowerCueVtable, "PowerCue", Slot<Thiscall, DeleteSlot>(0, "PowerCue::DeletingDestructor", 0x9CEDC),
                   Slot<Thiscall, UpdateSlot>(1, "PowerCue::Update", 0x9B9A6));
GUEST_IMAGE_VTABLE(kHeroPowerCueVtable, "HeroPowerCue",
                   Slot<Thiscall, DeleteSlot>(0, "HeroPowerCue::DeletingDestructor", 0x9CEF8),
                   Slot<Thiscall, UpdateSlot>(1, "HeroPowerCue::Update", 0x9CF14));

}  // namespace
}  // namespace powers
