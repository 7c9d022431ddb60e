// The plain hit points' virtual table in the image. The pair keeps two floats and no flags, so
// the flag word its owners read before a hit (slot 5) stands in as 0: no hit is ignored. Which
// float the getters and setters of slots 7 to 10 reach is fixed by routines of the image that
// no slot is tied to, so those slots are left to the table the image holds.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/world/hit_point_members.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kFlagsSlot = 5;

GUEST_IMAGE_VTABLE(kValuePairVtable, "ValuePair",
                   guest::Slot<Thiscall, uint64_t(uint32_t self)>(kFlagsSlot, "ValuePair slot 5 (flag word)"));

uint64_t ValuePairFlagsStandIn(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kFlagsSlot, ValuePairFlagsStandIn, Thiscall);

}  // namespace world
