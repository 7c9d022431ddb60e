// The group object's virtual table in the image: the deleting destructor at the game object's
// slot 20 is the class's own.
#include "host/runtime/bind.h"
#include "title/members/group_object.h"
#include "title/members/member_calls.h"

namespace members {
namespace {

GUEST_IMAGE_VTABLE(kGroupObjectVtable, "GroupObject",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       kObjDelete, "GroupObject::DeletingDestructor", 0x10957F));

}  // namespace
}  // namespace members
