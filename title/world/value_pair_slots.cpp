// The plain hit points' virtual table in the image. The pair keeps two floats and no flags, so
// the flag word its owners read before a hit (slot 5) stands in as 0: no hit is ignored. The
// owners read and write the current value through slots 9 and 10 and the maximum through 7 and
// 8; the routines the image holds there lie at places nothing ties to a slot, so they stand in
// from the record: the current value is the first float (+4, the one the pair's getter answers)
// and the maximum the second (+8, the one its setter keeps), so each getter answers what its
// setter was last given and neither setter touches the other float.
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
double ValuePairMaximumStandIn(uint32_t self) { return memory::Ref<ValuePair>(self).second; }
void ValuePairSetMaximumStandIn(uint32_t self, float value) { memory::Ref<ValuePair>(self).second = value; }
double ValuePairCurrentStandIn(uint32_t self) { return memory::Ref<ValuePair>(self).first; }
void ValuePairSetCurrentStandIn(uint32_t self, float value) { memory::Ref<ValuePair>(self).first = value; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kFlagsSlot, ValuePairFlagsStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kMaximumSlot, ValuePairMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetMaximumSlot, ValuePairSetMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kCurrentSlot, ValuePairCurrentStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetCurrentSlot, ValuePairSetCurrentStandIn, Thiscall);

}  // namespace world
