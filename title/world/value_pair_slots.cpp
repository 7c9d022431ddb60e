// The plain hit points' virtual table in the image. The pair keeps two floats and no flags, so
// the flag word its owners read before a hit (slot 5) stands in as 0: no hit is ignored. Its
// getters and setters of the maximum (slots 7 and 8) and of the current value (9 and 10) are
// routines of the image that no slot is tied to; they stand in as a pair that keeps what it is
// given, the maximum in the first float (+4) as the hit-point member keeps its own, the current
// value in the second (+8), so that each getter answers what its setter stored last.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/world/hit_point_members.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kFlagsSlot = 5, kMaximumSlot = 7, kSetMaximumSlot = 8, kCurrentSlot = 9, kSetCurrentSlot = 10;
constexpr uint32_t kMaximumAt = 4, kCurrentAt = 8;

GUEST_IMAGE_VTABLE(kValuePairVtable, "ValuePair",
                   guest::Slot<Thiscall, uint64_t(uint32_t self)>(kFlagsSlot, "ValuePair slot 5 (flag word)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(kMaximumSlot, "ValuePair slot 7 (maximum)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kSetMaximumSlot,
                                                                           "ValuePair slot 8 (set the maximum)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(kCurrentSlot, "ValuePair slot 9 (current value)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(
                       kSetCurrentSlot, "ValuePair slot 10 (set the current value)"));

uint64_t ValuePairFlagsStandIn(uint32_t) { return 0; }
double ValuePairMaximumStandIn(uint32_t self) { return memory::LoadF32(self + kMaximumAt); }
void ValuePairSetMaximumStandIn(uint32_t self, float value) { memory::StoreF32(self + kMaximumAt, value); }
double ValuePairCurrentStandIn(uint32_t self) { return memory::LoadF32(self + kCurrentAt); }
void ValuePairSetCurrentStandIn(uint32_t self, float value) { memory::StoreF32(self + kCurrentAt, value); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kFlagsSlot, ValuePairFlagsStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kMaximumSlot, ValuePairMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetMaximumSlot, ValuePairSetMaximumStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kCurrentSlot, ValuePairCurrentStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kValuePairVtable, kSetCurrentSlot, ValuePairSetCurrentStandIn, Thiscall);

}  // namespace world
