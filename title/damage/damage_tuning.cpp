// Reward pickups and the session's damage tuning values.

#include "title/damage/damage_tuning.h"

#include "title/math/constants.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/damage/entries.h"

namespace damage {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kLargeFrom = 143;       // eleven small pickups or more
constexpr int32_t kMostSmallPickups = 10;  // beyond this, five small become one large
constexpr int32_t kSmallPerLarge = 5;

void SpawnPickups(X86Context& c, float x, float y, float z, int32_t count, int32_t value, uint32_t large) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t block = core::kOperatorNew(c, kRewardPickupSize);
    if (block) kRewardPickupConstruct(c, block, x, y, z, value, large);  // a failed allocation skips one
  }
}

}  // namespace

// The remainder of the amount over 13 is lost; the pickups spread themselves from one point.
void SpawnRewardPickups(X86Context& c, float x, float y, float z, int32_t amount) {
  int32_t small = amount / kSmallPickupValue;
  int32_t large = 0;
  if (amount >= kLargeFrom) {
    while (small > kMostSmallPickups) {
      small -= kSmallPerLarge;
      ++large;
    }
  }
  SpawnPickups(c, x, y, z, small, kSmallPickupValue, 0);
  SpawnPickups(c, x, y, z, large, kLargePickupValue, 1);
}
GUEST_ROUTINE(0x46D64, SpawnRewardPickups, Cdecl);

double FloatRemainder(X86Context& c, float a, float b) { return math::kFmodf(c, a, b); }
GUEST_ROUTINE(0x45327, FloatRemainder, Cdecl);

uint32_t RandomBit(X86Context& c) { return math::kRandomNext(c) & 1; }
GUEST_ROUTINE(0x46C23, RandomBit, Cdecl);

double GetDamageScale() { return DamageScale; }
GUEST_ROUTINE(0x4700A, GetDamageScale, Cdecl);

void SetDamageScale(float v) { DamageScale = v; }
GUEST_ROUTINE(0x47025, SetDamageScale, Cdecl);

double GetAttackScale() { return AttackScale; }
GUEST_ROUTINE(0x47011, GetAttackScale, Cdecl);

// A single-precision division: the caller never passes 0.
void SetAttackScaleInverse(float v) { AttackScale = math::kOne() / v; }
GUEST_ROUTINE(0x47034, SetAttackScaleInverse, Cdecl);

double GetPlayLevelFactor() {
  return memory::LoadF32(kPlayLevelFactors.kAddress + 4 * uint32_t(int32_t(state::GameMode)));
}
GUEST_ROUTINE(0x47018, GetPlayLevelFactor, Cdecl);

double GetPresentScale() { return math::kOne(); }
GUEST_ROUTINE(0x46C34, GetPresentScale, Cdecl);

}  // namespace damage
