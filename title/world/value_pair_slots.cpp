// The plain hit points' virtual table in the image. The pair keeps two floats and no flags; its
// owners read a flag word before a hit (slot 5), get and set the maximum through slots 7 and 8
// and the current value through slots 9 and 10. Of the routines that lie there, the pair's family
// in the code holds the flag word of a member that keeps none (0: no hit is ignored), one that
// reads the float +4 and one that writes the float +8, in that order, so the maximum is the float
// +4 (where the flagged hit-point member keeps its maximum too) and the current value the float
// +8. The maximum's setter and the current value's getter lie at places of the image nothing
// names and stand in from the record: each keeps or answers its own float.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/world/hit_point_members.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kFlagsSlot = 5, kMaximumSlot = 7, kSetMaximumSlot = 8, kCurrentSlot = 9, kSetCurrentSlot = 10;

GUEST_IMAGE_VTABLE(kValuePairVtable, "ValuePair",
                   guest::Slot<Thiscall, uint64_t(uint32_t self)>(kFlagsSlot, "ValuePair::NoFlags", 0xD67C3),
                   guest::Slot<Thiscall, double(uint32_t self)>(kMaximumSlot, "ValuePair::GetFirst", 0xD67AC),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kSetMaximumSlot,
                                                                           "ValuePair slot 8 (set maximum)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(kCurrentSlot, "ValuePair slot 9 (current)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kSetCurrentSlot, "ValuePair::SetSecond",
                                                                           0xD67B0));

void ValuePairSetMaximumStandIn(uint32_t self, float value) { memory::Ref<ValuePair>(self).first = value; }
double ValuePairCurrentStandIn(uint32_t self) { return memory::Ref<ValuePair>(self).second; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetMaximumSlot, ValuePairSetMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kCurrentSlot, ValuePairCurrentStandIn, Thiscall);

}  // namespace world
