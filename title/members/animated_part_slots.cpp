// The animated part's virtual table in the image: the step, the play, the root movement and the
// turn that the parts' and the movers' code call are the part's own routines.
#include "host/runtime/bind.h"
#include "title/members/animated_part.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kApUpdateSlot = 1, kApPlaySlot = 2, kApMotionSlot = 7, kApTurnSlot = 8;

GUEST_IMAGE_VTABLE(
    kAnimatedPartVtable, "AnimatedPart",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, float rate)>(kApUpdateSlot, "AnimatedPart::Update",
                                                                           0x1040F4),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t extra, uint32_t item, uint32_t mode)>(
        kApPlaySlot, "AnimatedPart::PlayAnimation", 0x104180),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t out, uint32_t angle)>(kApMotionSlot,
                                                                                "AnimatedPart::GetMotion", 0x1042FC),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kApTurnSlot, "AnimatedPart::GetTurn", 0x104392));

}  // namespace
}  // namespace members
