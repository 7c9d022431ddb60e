#pragma once
// HeroCharacterBase: the animated, damageable game object the player's hero is built on.
// This family holds the definition-number lookup that the components read through the
// hero's definition record.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kHeroCharacterBaseSize = 868;
// The definition record: +0 pack name, +4 pack generation, then (item name, item) pairs.
inline constexpr uint32_t kHeroDefinitionRecord = 608;

inline constexpr uint32_t kHeroCharacterVtable = 0x1BA19C;
inline constexpr uint32_t kHeroSecondVtable = 0x1BA15C;

// HeroCharacterBase::HeroCharacterBase and its destructor.
uint32_t HeroCharacterBaseConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                    uint32_t heading, uint32_t definition, float health, uint32_t properties,
                                    uint32_t itemNames);
void HeroCharacterBaseDestroy(X86Context& c, uint32_t self);

// The 12-byte saved state: the render part's group word, the health fraction and the kept flags.
uint32_t HeroCharacterBaseSaveState(X86Context& c, uint32_t self, uint32_t out);
uint32_t HeroCharacterBaseRestoreState(X86Context& c, uint32_t self, uint32_t in);

int32_t LookupDefinitionNumber(X86Context& c, uint32_t object, int32_t index, uint32_t key);

}  // namespace world
