#pragma once
// One-shot burst components: built, they throw composite effects over their owner's body and
// debris from its model (the first class also plays a sound), then delete themselves in their
// own constructor. Neither is ever attached.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"

namespace components {

// Both classes are as large as the bare base.
struct BurstEffectComponent {
  RegisteredObject base;

  // BurstEffectComponent::BurstEffectComponent; the object is gone when it returns.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t limit);
};
struct BurstEffectComponentB {
  RegisteredObject base;

  // BurstEffectComponentB::BurstEffectComponentB; the object is gone when it returns.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t limit);
};
static_assert(sizeof(BurstEffectComponent) == 12 && sizeof(BurstEffectComponentB) == 12);


uint32_t BurstEffectComponentVtable();
uint32_t BurstEffectComponentBVtable();

bool AttachBurstEffectComponent(X86Context& c, uint32_t owner, int32_t limit);
bool AttachBurstEffectComponentB(X86Context& c, uint32_t owner, int32_t limit);

// The title's global mode flag: while it is set, some spawners take a lighter path (the burst
// factory only puffs). Written outside this role.
GUEST_UNLOCATED_GLOBAL(uint8_t, GlobalModeByte, 14, 0xB9000, 0);

// Values of the title's data not known here (stand-ins).
GUEST_STAND_IN_VALUE(float, kBurstPuffLift, 14, 0xB9010, 0.5f);       // of the owner's height
// Found in the image: the factor AttachBurstEffectComponent raises the puff by, the float it multiplies
// beside its call of SpawnPuffEffect (guest 0xEF112).
GUEST_LOCATE(kBurstPuffLift, 0, guest::FloatRead(0x33085, 1).For(guest::kMultiplied).Beside(0xEF112).OfDistinct(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kBurstPuffSize, 14, 0xB9014, 1.0f);       // handed to the puff
// Found in the image: the size AttachBurstEffectComponent hands SpawnPuffEffect.
GUEST_LOCATE(kBurstPuffSize, 0, guest::CallArgumentWord(0x33085, 0xEF112, 1, 1).Of(1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kBurstRandomScale, 14, 0xB9018, 1.0f / 65536.0f);  // 16-bit draw to 0..1
GUEST_STAND_IN_VALUE(float, kBurstHeightScale, 14, 0xB901C, 0.1f);    // size byte to height
GUEST_STAND_IN_VALUE(float, kBurstSpreadScale, 14, 0xB9020, 1.0f);    // of the owner's radius
// The burst sound: its pack is the one of the loop-sound components.
GUEST_STAND_IN_TEXT(kBurstSoundPack, 14, 0xB9040, "Components");
GUEST_STAND_IN_TEXT(kBurstSoundItem, 14, 0xB9060, "Burst");

}  // namespace components
