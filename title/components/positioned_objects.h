#pragma once
// Positioned effect objects: a small game object placed at a point that draws one of eight
// fixed visuals every frame and retires itself; and the spawning of effect objects by kind.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace components {

struct PositionedObject {
  core::GameObject base;
  int32_t mode;        // which visual, 0..7
  int32_t frameCount;  // updates run so far
  float radius;        // of the cloud (modes 0, 1) or the ring (mode 5)
  uint32_t pad100;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position, int32_t mode);  // PositionedObject::PositionedObject
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(PositionedObject) == 104 && offsetof(PositionedObject, mode) == 88 &&
              offsetof(PositionedObject, radius) == 96);

// The cloud's 35 points, shared by every positioned object in mode 0 or 1.
inline constexpr uint32_t kPositionedPointCount = 35;
GUEST_UNLOCATED_DATA(PositionedPointTable, 14, 0xA0600, 12 * kPositionedPointCount);

inline constexpr uint32_t kEffectObjectBytes = 208;

// KindRegistry::SpawnEffectObjects (on the registry, whose state it does not use).
void SpawnEffectObjects(X86Context& c, uint32_t registry, uint32_t creator, uint32_t position, uint32_t direction,
                        int32_t kind, uint32_t extra);

// Constants of the title's data whose image addresses are not known here (stand-ins for the
// image's).
GUEST_STAND_IN_VALUE(float, kPositionedSink, 14, 0xA0844, 0.01f);
GUEST_STAND_IN_VALUE(float, kPositionedCloudGrowth, 14, 0xA083C, 0.1f);
GUEST_STAND_IN_VALUE(float, kPositionedJitterCloudGrowth, 14, 0xA0840, 0.1f);
GUEST_STAND_IN_VALUE(float, kPositionedJitter, 14, 0xA0848, 0.1f);
GUEST_STAND_IN_VALUE(float, kPositionedRingGrowth, 14, 0xA0858, 0.5f);
GUEST_STAND_IN_VALUE(float, kPositionedRingLimit, 14, 0xA085C, 10.0f);
GUEST_STAND_IN_VALUE(float, kSpreadD8, 14, 0xA086C, 0.25f);
GUEST_STAND_IN_VALUE(float, kSpreadD11, 14, 0xA0870, 0.25f);
GUEST_STAND_IN_VALUE(float, kPositionedFadeAlpha, 14, 0xA0834, 128.0f);  // A
GUEST_STAND_IN_VALUE(float, kPositionedFadeStep, 14, 0xA0838, 0.05f);    // F

// The sprite images the title's main function loads at start-up.
inline constexpr uint32_t kFirstSpriteImage = 0x2C2FD8;
inline constexpr uint32_t kSecondSpriteImage = 0x2C2FD4;
inline constexpr uint32_t kThirdSpriteImage = 0x2C2FD0;

}  // namespace components
