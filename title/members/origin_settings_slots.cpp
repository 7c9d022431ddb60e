// The origin member's virtual table in the image: the slots the parts' frame step, the target
// bookkeeping, the wander and leash code and the definitions that fill the member as a parameter
// block call. Each of the member's values is set through an even slot and read back through the
// next odd one, the pairs in the order the member lays the values out and its accessors lie in
// the code, as the two slots its callers name keep it (9, the +10 value's getter, and 11, the
// origin's address): 2 / 3 the +4 value (the near range), 4 / 5 the +6 value (the search range,
// which the bookkeeping copies into the near range), 6 / 7 the +8 angle (the half view angle), 8 /
// 9 the +10 value (the wander radius), 10 / 11 the origin point, 12 / 13, 14 / 15 and 16 / 17 the
// +24, +25 and +28 fractions (the body radius, the reach distance and the lead speed: 0, no lead,
// until a definition sets it), 18 the +26 byte's setter and 20 / 21 the +27 byte (the percentage
// the controller commands set and the searches read back). The per-frame step (slot 1) lies at a
// place of the image nothing names and stands in: it keeps nothing.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/origin_settings.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kOriginTable = kOriginSettingsVtable;
constexpr uint32_t kOriginStepSlot = 1, kOriginSetValueSlot = 2, kOriginValueSlot = 5, kOriginRadiusSlot = 9,
                   kOriginSetPointSlot = 10, kOriginPointSlot = 11, kOriginLeadSpeedSlot = 17;
constexpr uint32_t kOriginNearSlot = 3, kOriginSetSearchSlot = 4, kOriginSetAngleSlot = 6, kOriginAngleSlot = 7,
                   kOriginSetRadiusSlot = 8, kOriginSetBodySlot = 12, kOriginBodySlot = 13, kOriginSetReachSlot = 14,
                   kOriginReachSlot = 15, kOriginSetLeadSlot = 16, kOriginSetByteSlot = 18,
                   kOriginSetPercentSlot = 20, kOriginPercentSlot = 21;
using OriginSet = void(uint32_t self, float value);
using OriginGet = double(uint32_t self);

GUEST_IMAGE_VTABLE(
    kOriginTable, "OriginSettings",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kOriginStepSlot, "OriginSettings slot 1 (step)"),
    guest::Slot<Thiscall, OriginSet>(kOriginSetValueSlot, "OriginSettings::SetValue4", 0x1043E4),
    guest::Slot<Thiscall, OriginGet>(kOriginNearSlot, "OriginSettings::GetValue4", 0x1043D4),
    guest::Slot<Thiscall, OriginSet>(kOriginSetSearchSlot, "OriginSettings::SetValue6", 0x104408),
    guest::Slot<Thiscall, OriginGet>(kOriginValueSlot, "OriginSettings::GetValue6", 0x1043F8),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t angle)>(kOriginSetAngleSlot, "OriginSettings::SetAngle8",
                                                              0x104421),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kOriginAngleSlot, "OriginSettings::GetAngle8", 0x10441C),
    guest::Slot<Thiscall, OriginSet>(kOriginSetRadiusSlot, "OriginSettings::SetValue10", 0x10443D),
    guest::Slot<Thiscall, OriginGet>(kOriginRadiusSlot, "OriginSettings::GetValue10", 0x10442D),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t point)>(kOriginSetPointSlot, "OriginSettings::SetOrigin",
                                                              0x104455),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kOriginPointSlot, "OriginSettings::GetOrigin", 0x104451),
    guest::Slot<Thiscall, OriginSet>(kOriginSetBodySlot, "OriginSettings::SetFraction24", 0x10448A),
    guest::Slot<Thiscall, OriginGet>(kOriginBodySlot, "OriginSettings::GetFraction24", 0x104466),
    guest::Slot<Thiscall, OriginSet>(kOriginSetReachSlot, "OriginSettings::SetFraction25", 0x1044B9),
    guest::Slot<Thiscall, OriginGet>(kOriginReachSlot, "OriginSettings::GetFraction25", 0x1044A3),
    guest::Slot<Thiscall, OriginSet>(kOriginSetLeadSlot, "OriginSettings::SetFraction28", 0x1044E8),
    guest::Slot<Thiscall, OriginGet>(kOriginLeadSpeedSlot, "OriginSettings::GetFraction28", 0x1044D2),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t value)>(kOriginSetByteSlot, "OriginSettings::SetByte26",
                                                              0x104505),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t percent)>(kOriginSetPercentSlot, "OriginSettings::SetByte27",
                                                                0x104513),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kOriginPercentSlot, "OriginSettings::GetByte27", 0x10450F));

void OriginStepStandIn(uint32_t, uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginStepSlot, OriginStepStandIn, guest::Thiscall);

}  // namespace members
