// The origin member's virtual table in the image: the slots the parts' frame step, the target
// bookkeeping and the wander and leash code call, with what those calls fix. The wander radius
// (slot 9) and the origin's address (slot 11) are the member's own routines; the step, the
// value pair the bookkeeping copies (slots 5 and 2), the origin point it hands over (10) and the
// lead speed (17) lie at places of the image nothing names and stand in: the step and the
// setters keep nothing, the value answers 0.0 and the lead speed 0.0, so no point is led.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/origin_settings.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kOriginTable = kOriginSettingsVtable;
constexpr uint32_t kOriginStepSlot = 1, kOriginSetValueSlot = 2, kOriginValueSlot = 5, kOriginRadiusSlot = 9,
                   kOriginSetPointSlot = 10, kOriginPointSlot = 11, kOriginLeadSpeedSlot = 17;
constexpr uint32_t kOriginGetValue10At = 0x10442D, kOriginGetOriginAt = 0x104451;

GUEST_IMAGE_VTABLE(
    kOriginTable, "OriginSettings",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kOriginStepSlot, "OriginSettings slot 1 (step)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetValueSlot, "OriginSettings slot 2 (set value)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginValueSlot, "OriginSettings slot 5 (value)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginRadiusSlot, "OriginSettings::GetValue10", kOriginGetValue10At),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t point)>(kOriginSetPointSlot,
                                                              "OriginSettings slot 10 (set point)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kOriginPointSlot, "OriginSettings::GetOrigin", kOriginGetOriginAt),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginLeadSpeedSlot, "OriginSettings slot 17 (lead speed)"));

void OriginStepStandIn(uint32_t, uint32_t) {}
void OriginSetValueStandIn(uint32_t, float) {}
double OriginValueStandIn(uint32_t) { return 0.0; }
void OriginSetPointStandIn(uint32_t, uint32_t) {}
double OriginLeadSpeedStandIn(uint32_t) { return 0.0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginStepSlot, OriginStepStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetValueSlot, OriginSetValueStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginValueSlot, OriginValueStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetPointSlot, OriginSetPointStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginLeadSpeedSlot, OriginLeadSpeedStandIn, guest::Thiscall);

}  // namespace members
