// The presence component's virtual table in the image: the component list deletes its
// components through slot 20, the class's own deleting destructor.
#include "host/runtime/bind.h"
#include "title/members/member_calls.h"
#include "title/members/presence_component.h"

namespace members {
namespace {

GUEST_IMAGE_VTABLE(kPresenceComponentVtable, "PresenceComponent",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       kObjDelete, "PresenceComponent::DeletingDestructor", 0x10AEFA));

}  // namespace
}  // namespace members
