// The origin member's virtual table in the image: the slots the parts' frame step, the target
// bookkeeping and the wander and leash code call, with what those calls fix. The wander radius
// (slot 9) and the origin's address (slot 11) are the member's own routines; the step, the
// value pair the bookkeeping copies (slots 5 and 2), the origin point it hands over (10) and the
// lead speed (17) lie at places of the image nothing names and stand in: the step and the
// setters keep nothing, the value answers 0.0 and the lead speed 0.0, so no point is led.
//
// As the parameter block the definitions fill and the reach and target searches read, the member
// is set through even slots and read back through the next odd one. The routines the image holds
// there are not tied to slots; they stand in from the member's fields in the order the member
// lays them out and its accessors come, the order the two bound slots (9 the +10 value, 11 the
// origin) keep: 3 the +4 value (near range) and 4 the +6 value's setter, 6 / 7 the +8 angle,
// 8 the +10 value's setter, 12 / 13, 14 / 15 and 16 the +24, +25 and +28 fractions (body radius,
// reach distance), 18 the +26 byte and 20 / 21 the +27 byte (the percentage the controller
// commands set and the searches read back). Each setter keeps only its own field.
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
constexpr uint32_t kOriginGetValue10At = 0x10442D, kOriginGetOriginAt = 0x104451;

GUEST_IMAGE_VTABLE(
    kOriginTable, "OriginSettings",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kOriginStepSlot, "OriginSettings slot 1 (step)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetValueSlot, "OriginSettings slot 2 (set value)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginNearSlot, "OriginSettings slot 3 (near range)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetSearchSlot,
                                                           "OriginSettings slot 4 (set search range)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginValueSlot, "OriginSettings slot 5 (value)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t angle)>(kOriginSetAngleSlot,
                                                              "OriginSettings slot 6 (set half view angle)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kOriginAngleSlot, "OriginSettings slot 7 (half view angle)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetRadiusSlot,
                                                           "OriginSettings slot 8 (set wander radius)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginRadiusSlot, "OriginSettings::GetValue10", kOriginGetValue10At),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t point)>(kOriginSetPointSlot,
                                                              "OriginSettings slot 10 (set point)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kOriginPointSlot, "OriginSettings::GetOrigin", kOriginGetOriginAt),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetBodySlot,
                                                           "OriginSettings slot 12 (set body radius)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginBodySlot, "OriginSettings slot 13 (body radius)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetReachSlot,
                                                           "OriginSettings slot 14 (set reach distance)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginReachSlot, "OriginSettings slot 15 (reach distance)"),
    guest::Slot<Thiscall, void(uint32_t self, float value)>(kOriginSetLeadSlot, "OriginSettings slot 16 (set lead)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kOriginLeadSpeedSlot, "OriginSettings slot 17 (lead speed)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t value)>(kOriginSetByteSlot,
                                                              "OriginSettings slot 18 (set a byte)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t percent)>(kOriginSetPercentSlot,
                                                                "OriginSettings slot 20 (set percentage)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kOriginPercentSlot, "OriginSettings slot 21 (percentage)"));

void OriginStepStandIn(uint32_t, uint32_t) {}
void OriginSetValueStandIn(uint32_t, float) {}
double OriginValueStandIn(uint32_t) { return 0.0; }
void OriginSetPointStandIn(uint32_t, uint32_t) {}
double OriginLeadSpeedStandIn(uint32_t) { return 0.0; }
double OriginNearStandIn(uint32_t self) { return OriginSettings::GetValue4(self); }
void OriginSetSearchStandIn(X86Context& c, uint32_t self, float value) { OriginSettings::SetValue6(c, self, value); }
void OriginSetAngleStandIn(uint32_t self, uint32_t angle) { OriginSettings::SetAngle8(self, angle); }
uint32_t OriginAngleStandIn(uint32_t self) { return OriginSettings::GetAngle8(self); }
void OriginSetRadiusStandIn(X86Context& c, uint32_t self, float value) { OriginSettings::SetValue10(c, self, value); }
void OriginSetBodyStandIn(X86Context& c, uint32_t self, float value) { OriginSettings::SetFraction24(c, self, value); }
double OriginBodyStandIn(X86Context& c, uint32_t self) { return OriginSettings::GetFraction24(c, self); }
void OriginSetReachStandIn(X86Context& c, uint32_t self, float value) { OriginSettings::SetFraction25(c, self, value); }
double OriginReachStandIn(X86Context& c, uint32_t self) { return OriginSettings::GetFraction25(c, self); }
void OriginSetLeadStandIn(X86Context& c, uint32_t self, float value) { OriginSettings::SetFraction28(c, self, value); }
void OriginSetByteStandIn(uint32_t self, uint32_t value) { OriginSettings::SetByte26(self, value); }
void OriginSetPercentStandIn(uint32_t self, uint32_t percent) { OriginSettings::SetByte27(self, percent); }
uint8_t OriginPercentStandIn(uint32_t self) { return OriginSettings::GetByte27(self); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginStepSlot, OriginStepStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetValueSlot, OriginSetValueStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginValueSlot, OriginValueStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetPointSlot, OriginSetPointStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginLeadSpeedSlot, OriginLeadSpeedStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginNearSlot, OriginNearStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetSearchSlot, OriginSetSearchStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetAngleSlot, OriginSetAngleStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginAngleSlot, OriginAngleStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetRadiusSlot, OriginSetRadiusStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetBodySlot, OriginSetBodyStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginBodySlot, OriginBodyStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetReachSlot, OriginSetReachStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginReachSlot, OriginReachStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetLeadSlot, OriginSetLeadStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetByteSlot, OriginSetByteStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginSetPercentSlot, OriginSetPercentStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOriginTable, kOriginPercentSlot, OriginPercentStandIn, guest::Thiscall);

}  // namespace members
