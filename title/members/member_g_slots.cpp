// The hit-point member's virtual table in the image: the slots the damage, the character state
// and the world objects call. The flag word, the maximum's setter and the current value's query
// and setter are the member's own routines; the maximum's query lives at a place of the image
// nothing names and stands in from the record: it answers the maximum the setter keeps at +4.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/world/hit_point_members.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kGTable = world::kMemberGVtable;
constexpr uint32_t kGFlagsSlot = 5, kGMaximumSlot = 7, kGSetMaximumSlot = 8, kGCurrentSlot = 9,
                   kGSetCurrentSlot = 10;
constexpr uint32_t kGFlagsAt = 0xD74EF, kGSetMaximumAt = 0xD74D0, kGCurrentAt = 0xD7504, kGSetCurrentAt = 0xD74F6;

GUEST_IMAGE_VTABLE(
    world::kMemberGVtable, "MemberG",
    guest::Slot<Thiscall, uint64_t(uint32_t self)>(kGFlagsSlot, "MemberG::GetFlags", kGFlagsAt),
    guest::Slot<Thiscall, double(uint32_t self)>(kGMaximumSlot, "MemberG slot 7 (maximum)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kGSetMaximumSlot, "MemberG::SetMaximum", kGSetMaximumAt),
    guest::Slot<Thiscall, double(uint32_t self)>(kGCurrentSlot, "MemberG::GetCurrent", kGCurrentAt),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kGSetCurrentSlot, "MemberG::SetCurrent", kGSetCurrentAt));

double MemberGMaximumStandIn(uint32_t self) { return memory::Ref<world::MemberG>(self).maximum; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kGTable, kGMaximumSlot, MemberGMaximumStandIn, guest::Thiscall);

}  // namespace members
