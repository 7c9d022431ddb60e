#pragma once
// The particle fountain component: for a fixed lifetime it holds a looping sound at its owner,
// sprays two streams of particles from a point offset from the owner and drops up to ten
// ground marks around it; at the end it drops a last mark and deletes itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/component_classes.h"
#include "title/components/registered_object.h"
#include "title/components/stand_in_templates.h"

namespace components {

struct ParticleFountainComponent {
  RegisteredObject base;
  float lifetime;        // +12
  int32_t lastTick;      // +16
  float elapsed;         // +20
  uint32_t extraA;       // +24, not read here
  uint32_t extraB;       // +28
  uint32_t extraC;       // +32
  float offset[3];       // +36
  int32_t marksDropped;  // +48
  int32_t sound;         // +52, SoundHandle

  // ParticleFountainComponent::ParticleFountainComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t extraA, uint32_t extraB,
                            uint32_t extraC, float x, float y, float z);
  static void Destroy(X86Context& c, uint32_t self);  // ~ParticleFountainComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // The per-frame operation; the step record is not read. Always true.
  static bool Update(X86Context& c, uint32_t self, uint32_t stepRecord);
};
static_assert(sizeof(ParticleFountainComponent) == 56 && offsetof(ParticleFountainComponent, offset) == 36 &&
              offsetof(ParticleFountainComponent, sound) == 52);

// The class's table and type record in the image.
inline constexpr uint32_t kParticleFountainComponentVtable = 0x1B5FF4;
inline constexpr uint32_t kParticleFountainComponentType = 0x1DD9D4;
uint32_t ParticleFountainComponentVtable();

// Values of the title's data whose image addresses are not known here; each stands in for the
// image's own.
GUEST_STAND_IN_VALUE(float, kFountainLifetime, 14, 0xB8240, 10.0f);
// The fade-in and the random unit are image words declared with other families: the fade-in
// is the beam chain's rate factor, the random unit the scale of the object random draw.
inline constexpr guest::ImageConstant<float, 0x1B4990> kFountainFadeIn;
GUEST_STAND_IN_VALUE(float, kFountainFadeRate, 14, 0xB8248, 2.0f);
GUEST_STAND_IN_VALUE(float, kFountainWobble, 14, 0xB824C, 0.1f);
GUEST_STAND_IN_VALUE(float, kFountainWobbleFreq, 14, 0xB8250, 3.0f);
GUEST_STAND_IN_VALUE(float, kFountainRise, 14, 0xB8254, 4.0f);
inline constexpr guest::ImageConstant<float, 0x1B4954> kFountainRandomUnit;
GUEST_STAND_IN_VALUE(float, kStreamLift, 14, 0xB825C, 3.0f);
GUEST_STAND_IN_VALUE(float, kStreamSpreadA, 14, 0xB8260, 0.5f);
GUEST_STAND_IN_VALUE(float, kStreamSpeedA, 14, 0xB8264, 1.5f);
GUEST_STAND_IN_VALUE(float, kStreamSpreadB, 14, 0xB8268, 0.25f);
GUEST_STAND_IN_VALUE(float, kStreamSpeedB, 14, 0xB826C, 2.5f);
GUEST_STAND_IN_VALUE(float, kMarkRandomScale, 14, 0xB8270, 1.0f / 32768.0f);
GUEST_STAND_IN_VALUE(float, kMarkSizeRandom, 14, 0xB8274, 1.0f / 65536.0f);
GUEST_STAND_IN_TEXT(kFountainSoundPack, 14, 0xB8280, "ambient");
// Found in the image: the pack the fountain's per-frame operation hands FindPackItem.
GUEST_LOCATE(kFountainSoundPack, 0, guest::InVirtual(kParticleFountainComponentVtable, kComponentStepSlot, guest::CallArgument(0, 0x53968, 1, 0).Of(1)));
GUEST_STAND_IN_TEXT(kFountainSound, 14, 0xB82A0, "fountain");
// Found in the image: the sound the fountain's per-frame operation hands FindPackItem.
GUEST_LOCATE(kFountainSound, 0, guest::InVirtual(kParticleFountainComponentVtable, kComponentStepSlot, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
// The two stream templates (particle definitions the effects code fills).
GUEST_STAND_IN_TEMPLATES(kFountainStreamA, 14, 0xB8400, 1);
GUEST_STAND_IN_TEMPLATES(kFountainStreamB, 14, 0xB8500, 1);

bool AttachParticleFountainComponent(X86Context& c, uint32_t owner, uint32_t extraA, uint32_t extraB, uint32_t extraC,
                                     float x, float y, float z);

}  // namespace components
