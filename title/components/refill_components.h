#pragma once
// Refill and hero flag components: the refill that a level-up starts (per-frame rates that
// bring the owner's value and a hero's energy to their ceilings over 140 frames, an effect and
// a sound), and the component that keeps three flag bytes of a hero raised while attached.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/hero_state_components.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kRefillComponentVtable = 0x1B6724;
inline constexpr uint32_t kRefillComponentType = 0x1DDB64;

struct RefillComponent {
  RegisteredObject base;
  float valueRate;        // +12
  float energyRate;       // +16
  int32_t refillFrames;   // +20
  uint32_t stateA;        // +24
  float stepA;            // +28
  uint32_t stateB;        // +32
  uint32_t stateC;        // +36
  uint8_t flagA;          // +40
  uint8_t flagB;          // +41
  uint8_t flagC;          // +42
  uint8_t pad43;
  float effectScale;      // +44
  uint32_t links;         // +48, LinkList head
  uint8_t particles[56];  // +52, ParticleGroupRef

  // RefillComponent::RefillComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t unusedByte);
  static void Destroy(X86Context& c, uint32_t self);  // ~RefillComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(RefillComponent) == 108 && offsetof(RefillComponent, refillFrames) == 20 &&
              offsetof(RefillComponent, flagA) == 40 && offsetof(RefillComponent, effectScale) == 44 &&
              offsetof(RefillComponent, particles) == 52);

// While attached it keeps the hero's flags raised; its update (the rising scan) climbs a
// height band up the owner's model for 60 updates while particles rise and the owner fades.
struct HeroFlagsComponent {
  RegisteredObject base;
  int32_t duration;  // +12  updates the scan runs: 60
  int32_t elapsed;   // +16  updates so far
  float height;      // +20  the band's height above the owner's position

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // HeroFlagsComponent::HeroFlagsComponent
  static void Destroy(X86Context& c, uint32_t self);                         // ~HeroFlagsComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);  // model_dissolve_components.cpp
};
static_assert(sizeof(HeroFlagsComponent) == 24 && offsetof(HeroFlagsComponent, duration) == 12 &&
              offsetof(HeroFlagsComponent, height) == 20);

// The class's table and type record in the image.
inline constexpr uint32_t kHeroFlagsComponentVtable = 0x1B677C;
inline constexpr uint32_t kHeroFlagsComponentType = 0x1DDB80;
uint32_t HeroFlagsComponentVtable();

// The hero's own refill byte (its player index is with the hero state components), and the
// player records.
inline constexpr uint32_t kHeroRefillActiveOffset = 0x3D4;
inline constexpr uint32_t kRefillPlayerSlots = 0x44A820;
inline constexpr uint32_t kRefillPlayerSlotSize = 184;
inline constexpr uint32_t kPlayerSlotEnergyOffset = 0x44;  // the ceiling follows it

// Values of the title's data. The refill's step is the image's; the rest stand in for
// values whose image addresses are not known here.
GUEST_IMAGE_VALUE(float, kRefillStep, 0x1B4794);
GUEST_STAND_IN_VALUE(float, kRefillScale, 14, 0xB8200, 1.0f);
GUEST_STAND_IN_VALUE(float, kRefillLift, 14, 0xB8204, 0.5f);
GUEST_STAND_IN_VALUE(float, kRefillEffectA, 14, 0xB8208, 1.0f);
GUEST_STAND_IN_VALUE(float, kRefillEffectB, 14, 0xB820C, 0.8f);
GUEST_STAND_IN_VALUE(float, kRefillEffectC, 14, 0xB8210, 0.3f);
GUEST_STAND_IN_VALUE(float, kRefillEffectD, 14, 0xB8214, 1.0f);
// The effect's life word after its sizes (the flash effects of the title pass 0.5 there).
GUEST_STAND_IN_VALUE(float, kRefillEffectLife, 14, 0xB8218, 0.5f);
GUEST_STAND_IN_TEXT(kRefillSound, 14, 0xB8220, "levelup");
// Found in the image: what RefillComponent's constructor hands FindPackItem.
GUEST_LOCATE(kRefillSound, 0, guest::CallArgument(0x2F992, 0x53968, 1, 1).Of(1));

bool AttachRefillComponent(X86Context& c, uint32_t owner, uint32_t unusedByte);
bool AttachHeroFlagsComponent(X86Context& c, uint32_t owner);

}  // namespace components
