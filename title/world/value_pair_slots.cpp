// The plain hit points' virtual table in the image. The pair keeps two floats and no flags, so
// the flag word its owners read before a hit (slot 5) stands in as 0: no hit is ignored. Its
// owners get and set the maximum through slots 7 and 8 and the current value through slots 9
// and 10; of the routines that lie there, the image's family of the pair names one that reads
// the float +4 and one that writes the float +8, in that order, so the maximum is the float +4
// (where the flagged hit-point member keeps its maximum too) and the current value the float +8.
// The four stand in from the record: each setter keeps what its getter answers.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/world/hit_point_members.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kFlagsSlot = 5, kMaximumSlot = 7, kSetMaximumSlot = 8, kCurrentSlot = 9, kSetCurrentSlot = 10;

GUEST_IMAGE_VTABLE(kValuePairVtable, "ValuePair",
                   guest::Slot<Thiscall, uint64_t(uint32_t self)>(kFlagsSlot, "ValuePair slot 5 (flag word)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(kMaximumSlot, "ValuePair slot 7 (maximum)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kSetMaximumSlot,
                                                                           "ValuePair slot 8 (set maximum)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(kCurrentSlot, "ValuePair slot 9 (current)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kSetCurrentSlot,
                                                                           "ValuePair slot 10 (set current)"));

uint64_t ValuePairFlagsStandIn(uint32_t) { return 0; }
double ValuePairMaximumStandIn(uint32_t self) { return memory::Ref<ValuePair>(self).first; }
void ValuePairSetMaximumStandIn(uint32_t self, float value) { memory::Ref<ValuePair>(self).first = value; }
double ValuePairCurrentStandIn(uint32_t self) { return memory::Ref<ValuePair>(self).second; }
void ValuePairSetCurrentStandIn(uint32_t self, float value) { memory::Ref<ValuePair>(self).second = value; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kFlagsSlot, ValuePairFlagsStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kMaximumSlot, ValuePairMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetMaximumSlot, ValuePairSetMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kCurrentSlot, ValuePairCurrentStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetCurrentSlot, ValuePairSetCurrentStandIn, Thiscall);

}  // namespace world
