// The effect object's virtual table in the image: the object passes reach its per-step update,
// its draw and its contact handler through it, and an object is deleted through its deleting
// destructor; all four are the effect object's own routines, as is the render part's accessor
// (slot 38, the part at +120) that the section search and the owners' drawing reach.
#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/effects/effect_objects.h"

namespace effects {
namespace {

using guest::Thiscall;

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
}  // namespace effects
