// The virtual tables in the image of the effect classes that the object passes reach through the
// game object's slots: the update (slot 22) and the draw (slot 23) where the class gives them,
// and the light's deleting destructor (slot 20); each is the class's own routine.
#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/effects/effect_lights.h"
#include "title/effects/floating_texts.h"
#include "title/effects/glow_and_spin_objects.h"

namespace effects {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr auto Update(const char* name, uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, name, entry);
}
constexpr auto Draw(const char* name, uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, name, entry);
}

GUEST_IMAGE_VTABLE(kGlowSpriteVtable, "GlowSpriteObject", Update("GlowSpriteObject::Update", 0x3ED25));
GUEST_IMAGE_VTABLE(kSpinningModelVtable, "SpinningModelObject", Update("SpinningModelObject::Update", 0x402BC),
                   Draw("SpinningModelObject::Draw", 0x41038));
GUEST_IMAGE_VTABLE(kFloatingTextVtable, "FloatingTextObject", Update("FloatingTextObject::Update", 0x3EFFC),
                   Draw("FloatingTextObject::Draw", 0x3F03A));
GUEST_IMAGE_VTABLE(kEffectLightVtable, "EffectLight",
                   Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "EffectLight::DeletingDestructor", 0x41329),
                   Update("EffectLight::Update", 0x40474));

}  // namespace
}  // namespace effects
