#pragma once
// The regeneration component's update: part of each reserve of a player's slot moves into
// the hero's health and energy every update, with a smaller base regeneration on top; health
// moves from its reserve only once the hero has gone unhit for the component's delay.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// The component is the record of the two-parameter class (DualParamComponent): health rates
// at +0x10 and +0x14, the delay at +0x1C, energy rates at +0x20 and +0x24, the energy refill
// countdown at +0x28 and the two factors at +0x30 and +0x34.
bool RegenerationComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

// What the update reads of the hero and its player's slot.
inline constexpr uint32_t kRegenHeroVitals = 88;       // embedded object; its slot 9 is a float
inline constexpr uint32_t kRegenHeroPlayerIndex = 872;
inline constexpr uint32_t kRegenHeroMode = 1872;
inline constexpr uint32_t kRegenHeroDelayCounter = 960;  // s16, cleared by hits
inline constexpr uint32_t kRegenHeroSecondCounter = 970;  // s16
inline constexpr uint32_t kRegenSlots = 0x44A820;
inline constexpr uint32_t kRegenSlotSize = 184;
inline constexpr uint32_t kRegenSlotHealth = 0x0C;
inline constexpr uint32_t kRegenSlotMaxHealth = 0x10;
inline constexpr uint32_t kRegenSlotHealthReserve = 0x18;
inline constexpr uint32_t kRegenSlotEnergy = 0x44;
inline constexpr uint32_t kRegenSlotMaxEnergy = 0x48;
inline constexpr uint32_t kRegenSlotEnergyReserve = 0x4C;
inline constexpr uint32_t kRegenSlotHero = 0x6C;

}  // namespace components
