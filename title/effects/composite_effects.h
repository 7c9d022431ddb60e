#pragma once
// Composite effects: one entry point for 32 numbered effects. The image's table names, for
// each effect kind, the recipe that plays it (particle clouds, sparks with a sound, small
// sprays, glow objects, a flash with a light, explosion bursts, a directed cone spray); 28
// recipes serve the 32 kinds.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace effects {

inline constexpr uint32_t kSpawnCompositeEffectAt = 0x41365;
inline constexpr int32_t kCompositeKinds = 32;
inline constexpr int32_t kCompositeAnywhereKind = 5;  // played also far from the view point
// The image's table of recipes, entry kind - 1 for kind k.
GUEST_IMAGE_DATA(kCompositeKindTable, 0x430D9, kCompositeKinds * 4);

// The recipes, by the addresses the table holds.
enum CompositeBody : uint32_t {
  kBodySparksLevel = 0x413BC,  // only while the level-state word is set
  kBodySparks = 0x413C9,
  kBodyImpactCloud = 0x415C5,
  kBodyCloudRaised = 0x4170F,
  kBodyCloudScattered = 0x41827,
  kBodyGlowSprites = 0x41971,
  kBodyRisingPuffsA = 0x41A74,
  kBodyRisingPuffsB = 0x41B5E,
  kBodyCloudLarge = 0x41C48,
  kBodyTwoClouds = 0x41D90,
  kBodyTwoCloudsSmall = 0x42004,
  kBodyDiscByKind = 0x42336,
  kBodyDiscA = 0x42432,
  kBodyDiscB = 0x424DD,
  kBodySingle = 0x42588,
  kBodyLaunch = 0x425AF,
  kBodyTwoPuffsUp = 0x4267A,
  kBodyFountainPair = 0x4283C,
  kBodyFlash = 0x42919,
  kBodyBall = 0x429EB,
  kBodyBallSpray = 0x42A81,
  kBodyAlongDirection = 0x42C13,
  kBodyBurst = 0x42C6F,
  kBodyBurstLarge = 0x42C93,
  kBodyBurstOwnTemplates = 0x42C9B,
  kBodyConeSpray = 0x42DA9,
  kBodyShellA = 0x42F90,
  kBodyShellB = 0x4302F,
};

// The templates built on first use, each guarded by one bit of this byte.
GUEST_GLOBAL(uint8_t, CompositeTemplateGuards, 0x2C11E0);
inline constexpr uint32_t kCompositeBurstSmoke = 0x2C1188, kCompositeBurstTrail = 0x2C1130;
inline constexpr uint32_t kCompositeBurstShell = 0x2C10D8, kCompositeConeSpray = 0x2C1080;
// The word of the level state that the level sparks wait for.
inline constexpr uint32_t kCompositeLevelStateWord = 0x2AFD4C;
inline constexpr uint32_t kPowerSeedStateWord = 0x2AFA2C;

void SpawnCompositeEffect(X86Context& c, int32_t kind, float x, float y, float z, float dx, float dy, float dz);

}  // namespace effects
