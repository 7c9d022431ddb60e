#pragma once
// Experience awards and the level-up of a player's hero, and the player's meter: its decay
// while not full and its tiers spent one at a time while full.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kAwardExperienceAt = 0x7D5EE;
inline constexpr uint32_t kAddExperienceAt = 0x7D411;
inline constexpr uint32_t kDropMeterTierAt = 0x7D667;
inline constexpr uint32_t kDrainMeterAt = 0x7D6E2;
inline constexpr uint32_t kDecayMeterAt = 0x7D707;

// The top level a hero reaches.
inline constexpr int8_t kHeroTopLevel = 20;

void AwardExperience(X86Context& c, int32_t i, int32_t amount);
// HeroCharacter::AddExperience, DropMeterTier, DrainMeter, DecayMeter
void HeroCharacterAddExperience(X86Context& c, uint32_t self, float amount);
void HeroCharacterDropMeterTier(uint32_t self);
void HeroCharacterDrainMeter(uint32_t self);
void HeroCharacterDecayMeter(uint32_t self);

}  // namespace hero
