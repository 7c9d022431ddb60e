#pragma once
// Reward pickups scattered for a beaten character, and the session's damage tuning values:
// the damage and attack scales, the play-level factor, the float remainder of the damage roll,
// a random bit and the present routine's scale.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace damage {

GUEST_GLOBAL(float, DamageScale, 0x1DE5AC);
GUEST_GLOBAL(float, AttackScale, 0x1DE5A8);  // the unit over the damage scale
// The first of the per-play-level factors; the play-level setting indexes them.
GUEST_IMAGE_VALUE(float, kPlayLevelFactors, 0x1B8B80);

inline constexpr int32_t kSmallPickupValue = 13;
inline constexpr int32_t kLargePickupValue = 65;
inline constexpr uint32_t kRewardPickupSize = 200;

void SpawnRewardPickups(X86Context& c, float x, float y, float z, int32_t amount);
double FloatRemainder(X86Context& c, float a, float b);
uint32_t RandomBit(X86Context& c);
double GetDamageScale();
void SetDamageScale(float v);
double GetAttackScale();
void SetAttackScaleInverse(float v);
double GetPlayLevelFactor();
double GetPresentScale();

}  // namespace damage
