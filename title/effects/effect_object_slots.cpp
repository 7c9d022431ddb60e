// The effect object's virtual table in the image: the object passes reach its per-step update,
// its draw and its contact handler through it, and an object is deleted through its deleting
// destructor; all four are the effect object's own routines, as is the render part's accessor
// (slot 38, the part at +120) that the section search and the owners' drawing reach. The motion
// member's accessor (slot 34), which the powers call on the effects they launch to set and read
// their velocity, is not among the routines known here: it stands in with the member at +96.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object.h"
#include "title/effects/effect_objects.h"

namespace effects {
namespace {

using guest::Thiscall;

constexpr uint32_t kEffectMotionSlot = 34;  // () -> the motion member

uint32_t EffectMotionMemberStandIn(uint32_t self) { return self + uint32_t(offsetof(EffectObject, motion)); }

GUEST_IMAGE_VTABLE(
    kEffectObjectVtableAt, "EffectObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                  "EffectObject::DeletingDestructor", 0xE761B),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "EffectObject::Update", 0xE73DD),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "EffectObject::Draw", 0xE7244),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t flags, uint32_t other)>(
        core::kSlotContact, "EffectObject::HandleContact", 0xE7637),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotRender, "EffectRenderPart", 0xE63C4));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kEffectObjectVtableAt, kEffectMotionSlot, EffectMotionMemberStandIn, Thiscall);

}  // namespace effects
