#pragma once
// The component that links up to ten objects to the hero's power beam: it takes the beam
// over, pulls the chained objects together, throws sparks along the beam and hands the beam
// back when it ends.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/effect_routines.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kBeamChainVtable = 0x1B75EC;
inline constexpr int32_t kBeamChainHandles = 11;
inline constexpr int32_t kBeamChainMostObjects = 10;
inline constexpr int32_t kBeamChainQuerySize = 64;
inline constexpr int32_t kBeamChainPoints = 100;
// The hero's members the component reads and writes back.
inline constexpr uint32_t kBeamChainHeroBeam = 1144;
inline constexpr uint32_t kBeamChainHeroState = 1872;
// The character of the class that reacts to being chained, and its lock byte.
inline constexpr uint32_t kBeamChainReactingCharacter = 0x453A44;
inline constexpr uint32_t kBeamChainReactLock = 1220;
// The beam's point count (first word) and point buffer (24-byte points).
inline constexpr uint32_t kBeamPointBuffer = 20;
inline constexpr uint32_t kBeamPointSize = 24;

struct BeamChainComponent {
  RegisteredObject base;
  uint32_t savedPointCount;  // +12
  float storedValue;         // +16
  uint32_t lastTick;         // +20
  float elapsed;             // +24
  float duration;            // +28
  uint32_t beam;             // +32
  uint32_t ownerObject;      // +36
  int32_t count;             // +40
  int32_t sound;             // +44
  uint32_t chain[kBeamChainHandles];  // +48
  float range;               // +92
  int32_t limit;             // +96

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float value, uint32_t target, float range,
                            float duration, int32_t limit);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void CollectTargets(X86Context& c, uint32_t self);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t step);
};
static_assert(sizeof(BeamChainComponent) == 100 && offsetof(BeamChainComponent, beam) == 32);
static_assert(offsetof(BeamChainComponent, count) == 40 && offsetof(BeamChainComponent, chain) == 48);
static_assert(offsetof(BeamChainComponent, range) == 92 && offsetof(BeamChainComponent, limit) == 96);

// The title's values (stand-ins for the image's data where no address is known).
GUEST_STAND_IN_VALUE(float, kBeamSparkStep, 14, 0xC8100, 8.0f);
GUEST_STAND_IN_VALUE(float, kBeamSparkChance, 14, 0xC8104, 0.25f);
GUEST_STAND_IN_VALUE(float, kBeamSparkJitter, 14, 0xC8108, 2.0f);
GUEST_STAND_IN_TEXT(kBeamChainSoundItem, 14, 0xC8120, "BeamChainLoop");
// The spark templates: the plain one and the one for detailed sparks (start-up builds them).
GUEST_DATA(kBeamChainEffectDefA, 0x2AF510, kDrawableDefBytes);
GUEST_DATA(kBeamChainEffectDefB, 0x2AF568, kDrawableDefBytes);

bool AttachBeamChainComponent(X86Context& c, uint32_t owner, float value, uint32_t target, float range, float duration,
                              int32_t limit);

}  // namespace components
