// The animated part's virtual table in the image: the step, the play, the root movement and the
// turn that the parts' and the movers' code call are the part's own routines. The tick the action
// controller keeps with a queued action and the value its step hands its script live at places
// of the image nothing names and stand in with nothing done: no tick (0) and no value (0), so the
// script runs on its own tick and countdown only. As the pose object the script commands and the
// node placement reach, the part's track weight setter and getter (slots 3 and 4: a channel
// byte, and the weight) are its own; the animation value slot 10 answers, the current animation
// data or the image's "no animation" sentinel, has no field the callers name, and stands in with
// the sentinel.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/animated_part.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kApTable = kAnimatedPartVtable;
constexpr uint32_t kApUpdateSlot = 1, kApPlaySlot = 2, kApSetWeightSlot = 3, kApWeightSlot = 4, kApTickSlot = 5,
                   kApMotionSlot = 7, kApTurnSlot = 8, kApValueSlot = 9, kApAnimationSlot = 10;
constexpr uint32_t kApNoAnimation = 0x2ADB2C;

GUEST_IMAGE_VTABLE(
    kAnimatedPartVtable, "AnimatedPart",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, float rate)>(kApUpdateSlot, "AnimatedPart::Update",
                                                                           0x1040F4),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t extra, uint32_t item, uint32_t mode)>(
        kApPlaySlot, "AnimatedPart::PlayAnimation", 0x104180),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t channel, float weight)>(
        kApSetWeightSlot, "AnimatedPart::SetTrackWeight", 0x106AE9),
    guest::Slot<Thiscall, double(uint32_t self, uint32_t channel)>(kApWeightSlot, "AnimatedPart::GetTrackWeight",
                                                                  0x106B33),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t out, uint32_t angle)>(kApMotionSlot,
                                                                                "AnimatedPart::GetMotion", 0x1042FC),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApTickSlot, "AnimatedPart slot 5 (tick)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApTurnSlot, "AnimatedPart::GetTurn", 0x104392),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApValueSlot, "AnimatedPart slot 9 (script value)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApAnimationSlot, "AnimatedPart slot 10 (animation value)"));

uint32_t AnimatedPartTickStandIn(uint32_t) { return 0; }
uint32_t AnimatedPartValueStandIn(uint32_t) { return 0; }
uint32_t AnimatedPartAnimationStandIn(uint32_t) { return kApNoAnimation; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kApTable, kApTickSlot, AnimatedPartTickStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kApTable, kApValueSlot, AnimatedPartValueStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kApTable, kApAnimationSlot, AnimatedPartAnimationStandIn, guest::Thiscall);
}  // namespace members

namespace members {
namespace {

// The holder's table: the objects that keep one reach its animated part through slot 7, the
// holder's own accessor.
GUEST_IMAGE_VTABLE(kAnimatedPartHolderVtable, "AnimatedPartHolder",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(7, "AnimatedPartHolder::GetAnimatedPart",
                                                                        0x1050BD));

}  // namespace
}  // namespace members
