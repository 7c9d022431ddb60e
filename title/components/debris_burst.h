#pragma once
// The debris burst component: a model that falls onto a point or bursts there, throwing
// rigid-body pieces and damaging its surroundings, then deletes itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct DebrisBurstComponent {
  RegisteredObject base;
  uint32_t pad12;
  uint8_t model[48];       // +16 MemberA
  math::Vec3f position;    // +64
  float fallStep;          // +76
  float effectLevel;       // +80
  int32_t framesRun;       // +84
  int32_t delay;           // +88
  uint8_t burstMode;       // +92
  uint8_t pad93[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t delay, uint32_t point,
                            float fallStep, uint8_t burstMode);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // The per-update operation; its one argument (the list's step record) is not read.
  static bool Update(X86Context& c, uint32_t self, uint32_t stepRecord);
};
static_assert(sizeof(DebrisBurstComponent) == 96 && offsetof(DebrisBurstComponent, position) == 64 &&
              offsetof(DebrisBurstComponent, burstMode) == 92);

inline constexpr uint32_t kDebrisBurstComponentVtable = 0x1B6114;

bool AttachDebrisBurstComponent(X86Context& c, uint32_t owner, int32_t delay, uint32_t point, float fallStep,
                                uint8_t burstMode);

// Values and names of the title's data (stand-ins).
GUEST_STAND_IN_VALUE(float, kDebrisDetailLimit, 14, 0xB0600, 0.5f);
// The pieces' spread is the image word that the beam chain restores the beam with.
inline constexpr guest::ImageConstant<float, 0x1B4FD4> kBurstPieceSpread;
GUEST_STAND_IN_VALUE(float, kDebrisSpan, 14, 0xB0608, 20.0f);
GUEST_STAND_IN_VALUE(float, kShadowLift, 14, 0xB060C, 0.05f);
GUEST_STAND_IN_VALUE(float, kRingSpeed, 14, 0xB0610, 3.0f);
GUEST_STAND_IN_VALUE(float, kImpactDamage, 14, 0xB0614, 20.0f);
GUEST_STAND_IN_VALUE(float, kImpactRadius, 14, 0xB0618, 6.0f);
GUEST_STAND_IN_VALUE(float, kBurstRampRate, 14, 0xB061C, 0.01f);
GUEST_STAND_IN_VALUE(float, kBurstLevel, 14, 0xB0620, 1.0f);
GUEST_STAND_IN_VALUE(float, kBurstDamageMin, 14, 0xB0624, 1.0f);
GUEST_STAND_IN_VALUE(float, kBurstDamageMax, 14, 0xB0628, 2.0f);
GUEST_STAND_IN_VALUE(float, kBurstDamageRadius, 14, 0xB062C, 4.0f);
GUEST_STAND_IN_VALUE(float, kDebrisLevelMin, 14, 0xB0630, 0.5f);
GUEST_STAND_IN_VALUE(float, kDebrisLevelMax, 14, 0xB0634, 1.0f);
// The constructor's calls of FindPackItem (guest 0x53968), in the order each mode's branch makes
// them: the falling mode's (beside its call of FloorHeightAt, guest 0x7571A) its two models and then
// one of its impact sounds, the burst mode's (apart from that call) its two models and its sound;
// six calls in all, the two modes' sounds made by one call a compiler may merge.
constexpr guest::Locator kBurstModeFind(uint32_t call, uint32_t argument) {
  return guest::CallArgument(0x2E9C8, 0x53968, call, argument).Apart(0x7571A).InTheOrderTheyRun().Of(6);
}
constexpr guest::Locator kFallingModeFind(uint32_t call, uint32_t argument) {
  return guest::CallArgument(0x2E9C8, 0x53968, call, argument).Beside(0x7571A).InTheOrderTheyRun().Of(6);
}
GUEST_STAND_IN_TEXT(kBurstModelPack, 14, 0xB0700, "burst");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kBurstModelPack, 0, kBurstModeFind(1, 0));
GUEST_STAND_IN_TEXT(kBurstModelA, 14, 0xB0720, "burst_a");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kBurstModelA, 0, kBurstModeFind(1, 1));
GUEST_STAND_IN_TEXT(kBurstModelB, 14, 0xB0740, "burst_b");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kBurstModelB, 0, kBurstModeFind(2, 1));
GUEST_STAND_IN_TEXT(kBurstSound, 14, 0xB0760, "burst_snd");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kBurstSound, 0, kBurstModeFind(3, 1));
GUEST_STAND_IN_TEXT(kDebrisModelPack, 14, 0xB0780, "debris");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kDebrisModelPack, 0, kFallingModeFind(1, 0));
GUEST_STAND_IN_TEXT(kDebrisModelA, 14, 0xB07A0, "debris_a");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kDebrisModelA, 0, kFallingModeFind(1, 1));
GUEST_STAND_IN_TEXT(kDebrisModelB, 14, 0xB07C0, "debris_b");
// Found in the image: what the debris burst's constructor hands FindPackItem.
GUEST_LOCATE(kDebrisModelB, 0, kFallingModeFind(2, 1));
// The three impact sounds, one table of names 32 bytes apart.
GUEST_STAND_IN_TEXTS(kDebrisSounds, 14, 0xB0800, 32, "debris_hit0", "debris_hit1", "debris_hit2");
// The ring the falling model sprays on impact, a particle template of the image.
inline constexpr uint32_t kDebrisRingTemplate = 0x2AEAC0;

}  // namespace components
