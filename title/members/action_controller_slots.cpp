// The action controller's virtual table in the image: the slots the parts' step, the hit and
// event forwarding and the controller's own state code call. The step, hit, event, queue,
// request, state and active-action slots are the controller's own routines. The flag clear,
// the flag query and the two tests of the parts' step live at places of the image nothing
// names and stand in from the record as their callers rely on: the query answers the flag word
// +52 that the state setter writes, the clear takes the named flag bits out of it (the carrying
// flag follows the carrying state through the setter and the clear), leaving the exclusive
// state alone and asking for no action; the free-to-move and aiming tests answer 0, so the step
// neither chases nor turns beyond what the animation gives. As the mode object the script
// commands reach, the controller is handed an animation item and a 16-bit value through slots 12
// and 13 (the two play commands); the routines there are not tied to a slot, and stand in
// through the controller's two plays of a given item, in the order they lie in the code: the one
// that adds the controller's mode bit (12) and the plain one (13).
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/action_controller.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kCTable = kActionControllerVtable;
constexpr uint32_t kCUpdateSlot = 1, kCClearFlagsSlot = 7, kCFlagsSlot = 8, kCFreeSlot = 10, kCAimsSlot = 11,
                   kCPlayWithModeSlot = 12, kCPlaySlot = 13;
constexpr uint32_t kCUpdateAt = 0x107102, kCOnHitAt = 0x104925, kCReactAt = 0x10739B, kCQueueAt = 0x104991,
                   kCRequestAt = 0x1090D8, kCSetStateAt = 0x1049BB, kCActiveAt = 0x10749C;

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
        kCClearFlagsSlot, "ActionController slot 7 (clear flags)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCFlagsSlot, "ActionController slot 8 (flag word)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kControllerSlotActive, "ActionController::GetActiveAction",
                                                  kCActiveAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kCFreeSlot, "ActionController slot 10 (free to move)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kCAimsSlot, "ActionController slot 11 (aims at its target)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t item, uint32_t value)>(
        kCPlayWithModeSlot, "ActionController slot 12 (play with its mode)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t item, uint32_t value)>(kCPlaySlot,
                                                                                 "ActionController slot 13 (play)"));

void ActionControllerClearFlagsStandIn(uint32_t self, uint32_t, uint32_t request) {
  memory::Ref<ActionController>(self).state &= ~(request & ~kControllerStates);
}
uint32_t ActionControllerFlagsStandIn(uint32_t self) { return memory::Ref<ActionController>(self).state; }
uint8_t ActionControllerFreeStandIn(uint32_t) { return 0; }
uint8_t ActionControllerAimsStandIn(uint32_t) { return 0; }
uint32_t ActionControllerPlayWithModeStandIn(X86Context& c, uint32_t self, uint32_t item, uint32_t value) {
  return ActionController::PlayAnimationWithMode(c, self, item, value);
}
uint32_t ActionControllerPlayStandIn(X86Context& c, uint32_t self, uint32_t item, uint32_t value) {
  return ActionController::PlayAnimation(c, self, item, value);
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kCTable, kCClearFlagsSlot, ActionControllerClearFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCTable, kCFlagsSlot, ActionControllerFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCTable, kCFreeSlot, ActionControllerFreeStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCTable, kCAimsSlot, ActionControllerAimsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCTable, kCPlayWithModeSlot, ActionControllerPlayWithModeStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCTable, kCPlaySlot, ActionControllerPlayStandIn, guest::Thiscall);

}  // namespace members
