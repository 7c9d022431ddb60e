// The animated part's virtual table in the image: the step, the play, the root movement and the
// turn that the parts' and the movers' code call are the part's own routines, and so are the
// play mode (slot 5), which the action controller keeps with a queued action, the test of play
// flags (slot 6), which its step asks with the kept mode to learn whether the action's animation
// still plays, and the result of the part's last update (slot 9), which its step hands the
// action's script: the part's small accessors lie in the code in that order. As the pose object
// the script commands and the node placement reach, the part's track weight setter and getter
// (slots 3 and 4: a channel byte, and the weight) are its own, and its animation player (slot
// 10, the player at +4) is reached through the accessor every class with its member at +4 shares.
#include "host/runtime/bind.h"
#include "title/members/animated_part.h"
#include "title/members/member_f.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kApUpdateSlot = 1, kApPlaySlot = 2, kApSetWeightSlot = 3, kApWeightSlot = 4, kApTickSlot = 5, kApTestFlagsSlot = 6,
                   kApMotionSlot = 7, kApTurnSlot = 8, kApValueSlot = 9, kApAnimationSlot = 10;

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
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApTickSlot, "AnimatedPart::GetPlayMode", 0x1042B7),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t mask)>(kApTestFlagsSlot, "AnimatedPart::TestPlayFlags",
                                                                 0x1042E8),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApTurnSlot, "AnimatedPart::GetTurn", 0x104392),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApValueSlot, "AnimatedPart::GetUpdateResult", 0x10439A),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApAnimationSlot, "GetMember4Address", kGetMember4AddressAt));

}  // namespace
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
