// The running power base's virtual table in the image: the deleting destructor and End are the
// base's own routines; the base's answer to a state change, its per-step update, its draw and
// the operation an instance calls on itself (slot 5, at the end of a charge or while it lingers)
// lie at places of the image nothing names (every power class puts its own update in their
// place) and stand in. The answer lets every state through, as the power-use state does when no
// power is current; the update, the draw and the self-notice do nothing.
#include "title/powers/power_instance_slots.h"

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/powers/power_base.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kPowerBaseEndAt = 0x69FD4;

GUEST_IMAGE_VTABLE(
    kPowerInstanceVtable, "PowerInstance",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kInstanceDeleteSlot,
                                                                   "PowerInstance::DeletingDestructor",
                                                                   kInstanceDeletingDestructorAt),
    guest::Slot<Thiscall, void(uint32_t self)>(kInstanceEndSlot, "PowerInstance::End", kPowerBaseEndAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self, int32_t state)>(kInstanceAllowsSlot,
                                                                 "PowerInstance::AllowsOwnerStateChange"),
    guest::Slot<Thiscall, void(uint32_t self, float x, float y, float z, int32_t heading)>(kInstanceUpdateSlot,
                                                                                         "PowerInstance::Update"),
    guest::Slot<Thiscall, void(uint32_t self)>(kInstanceDrawSlot, "PowerInstance::Draw"),
    guest::Slot<Thiscall, void(uint32_t self)>(kInstanceSelfNoticeSlot, "PowerInstance slot 5 (self-notice)"));

void PowerInstanceUpdateStandIn(uint32_t, float, float, float, int32_t) {}

}  // namespace

uint8_t PowerInstanceAllowsStandIn(uint32_t, int32_t) { return 1; }
void PowerInstanceDrawStandIn(uint32_t) {}
void PowerInstanceSelfNoticeStandIn(uint32_t) {}

GUEST_STAND_IN_VIRTUAL(kPowerInstanceVtable, kInstanceAllowsSlot, PowerInstanceAllowsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerInstanceVtable, kInstanceUpdateSlot, PowerInstanceUpdateStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerInstanceVtable, kInstanceDrawSlot, PowerInstanceDrawStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerInstanceVtable, kInstanceSelfNoticeSlot, PowerInstanceSelfNoticeStandIn,
                       guest::Thiscall);

}  // namespace powers
