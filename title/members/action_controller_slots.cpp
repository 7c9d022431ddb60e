// The action controller's virtual table in the image: the slots the parts' step, the hit and
// event forwarding and the controller's own state code call, each the controller's own routine:
// the step, hit, event, queue, request and state routines, the flag clear that undoes the state
// setter, the flag word's getter (+52), the active action, the free-to-act test that lets the
// step chase, and, as the mode object the script commands reach, its two plays of a given item
// (slots 12 and 13, an animation item and a 16-bit value), in the order they lie in the code: the
// one that adds the controller's mode bit and the plain one. The aiming test of the parts' step
// (slot 11) lies at a place of the image nothing names and stands in: it answers 0, so the step
// turns no further than the animation gives.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/action_controller.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kCTable = kActionControllerVtable;
constexpr uint32_t kCUpdateSlot = 1, kCClearFlagsSlot = 7, kCFlagsSlot = 8, kCFreeSlot = 10, kCAimsSlot = 11,
                   kCPlayWithModeSlot = 12, kCPlaySlot = 13;
constexpr uint32_t kCUpdateAt = 0x107102, kCOnHitAt = 0x104925, kCReactAt = 0x10739B, kCQueueAt = 0x104991,
                   kCRequestAt = 0x1090D8, kCSetStateAt = 0x1049BB, kCClearStateAt = 0x104B9E, kCFlagsAt = 0x104CF5,
                   kCActiveAt = 0x10749C, kCFreeAt = 0x104D1D, kCPlayWithModeAt = 0x104D84, kCPlayAt = 0x104DB5;

GUEST_IMAGE_VTABLE(
    kActionControllerVtable, "ActionController",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kCUpdateSlot, "ActionController::Update", kCUpdateAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kControllerSlotHit, "ActionController::OnHit",
                                                               kCOnHitAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kControllerSlotEvent, "ActionController::ReactToEvent",
                                                               kCReactAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t action)>(kControllerSlotQueue, "ActionController::QueueAction",
                                                               kCQueueAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t object, uint32_t code)>(
        kControllerSlotRequest, "ActionController::Request", kCRequestAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t owner, uint32_t request)>(
        kControllerSlotSetState, "ActionController::SetStateFlags", kCSetStateAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t owner, uint32_t request)>(
        kCClearFlagsSlot, "ActionController::ClearStateFlags", kCClearStateAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCFlagsSlot, "GetMember52", kCFlagsAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kControllerSlotActive, "ActionController::GetActiveAction",
                                                  kCActiveAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCFreeSlot, "ActionController::IsFreeToAct", kCFreeAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kCAimsSlot, "ActionController slot 11 (aims at its target)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t item, uint32_t value)>(
        kCPlayWithModeSlot, "ActionController::PlayAnimationWithMode", kCPlayWithModeAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t item, uint32_t value)>(
        kCPlaySlot, "ActionController::PlayAnimation", kCPlayAt));

uint8_t ActionControllerAimsStandIn(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kCTable, kCAimsSlot, ActionControllerAimsStandIn, guest::Thiscall);

}  // namespace members
