#pragma once
// The one routine every hit between two game objects passes through: it scales and draws the
// amount, shows the hit to the attacker's components, works out the knock-back, lets a
// guarding target block, delivers the hit and reacts to what the target lost.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/damage_event.h"

namespace damage {

using components::DamageEvent;

// Amount popups on.
GUEST_GLOBAL(uint32_t, DamageNumbersOption, 0x2AE2E0);
// The hero factor of the game mode applies to hits on heroes.
GUEST_GLOBAL(uint8_t, HeroDamageFactorSwitch, 0x2C3018);
// The particle template of the sparks of a blocked hit.
inline constexpr uint32_t kBlockSparksDef = 0x2C30D8;

// Damage flags.
inline constexpr uint32_t kFlagPopupStyle = 0x1;
inline constexpr uint32_t kFlagHeavy = 0x800;
inline constexpr uint32_t kFlagNoPopup = 0x800000;
inline constexpr uint32_t kFlagKeepChanceA = 0x4000000;
inline constexpr uint32_t kFlagKeepChanceB = 0x8000000;
inline constexpr uint32_t kFlagsKnockBack = 0x7C000000;

// State-mask bits: low word by value, high word (bits 32 to 63) by value of the high word.
inline constexpr uint32_t kStateNoDamageDealt = 0x8;
inline constexpr uint32_t kStateHero = 0x100000;
inline constexpr uint32_t kStateDead = 0x800000;
inline constexpr uint32_t kStateProjectile = 0x40000000;
inline constexpr uint32_t kStateAttached = 0x80000000;
inline constexpr uint32_t kHighFullPathBits = 0x1E;  // bits 33 to 36
inline constexpr uint32_t kHighShielded = 0x4;       // bit 34
inline constexpr uint32_t kHighPlayerSide = 0x8;     // bit 35
inline constexpr uint32_t kHighEnemySide = 0x10;     // bit 36
inline constexpr uint32_t kHighSmallReward = 0x400;  // bit 42
inline constexpr uint32_t kHighNoReward = 0x800;     // bit 43

uint32_t ApplyDamage(X86Context& c, uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t flags,
                     uint32_t unused, uint32_t amountOut, uint32_t resultOut, uint32_t impulse);

}  // namespace damage
