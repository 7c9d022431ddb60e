#pragma once
// Impact effects: a short burst of particles where two things strike each other and one
// impact sound for each side, chosen from the impact-kind table and its sound list.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/main/damage_options.h"

namespace effects {

// One row of the impact-kind table: its name and, for each of the three variants, the number
// of its sounds and the index of the first in the sound list.
struct ImpactKindRecord {
  uint32_t name;
  int8_t count[3];
  uint8_t unused7;
  int16_t base[3];
  uint8_t unused14[2];
};
static_assert(sizeof(ImpactKindRecord) == 16 && offsetof(ImpactKindRecord, count) == 4 &&
              offsetof(ImpactKindRecord, base) == 8);

inline constexpr int32_t kImpactKindCount = 22;
static_assert(mainloop::kImpactEffectEntries == uint32_t(kImpactKindCount));
inline constexpr uint32_t kImpactKindTable = mainloop::kImpactEffectTable;
// The list of the impact sounds' items and its number of entries (the main loop's level reset
// clears both).
inline constexpr auto& ImpactSoundList = mainloop::ImpactEffectBlock;
inline constexpr auto& ImpactSoundCount = mainloop::ImpactEffectCompanion;
// The bank names: guest pointers right behind the table, ended by a null pointer.
inline constexpr uint32_t kImpactSoundBankNames = 0x1DFF00;
inline constexpr int32_t kImpactUnknownKind = 3;
inline constexpr uint32_t kImpactBurstTemplateA = 0x2C1E48;
inline constexpr uint32_t kImpactBurstTemplateB = 0x2C1EA0;
// Flags: no particles, no sounds.
inline constexpr uint32_t kImpactNoParticles = 1;
inline constexpr uint32_t kImpactNoSounds = 4;

void SpawnImpactEffect(X86Context& c, uint32_t position, float size, int32_t kindA, int32_t variantA, int32_t kindB,
                       int32_t variantB, uint32_t flags);
void SpawnImpactEffectBetween(X86Context& c, uint32_t position, float size, uint32_t a, uint32_t b, uint32_t flags);
void SpawnImpactEffectAt(X86Context& c, uint32_t position, float size, int32_t kind, int32_t variant, uint32_t flags,
                         uint32_t burst);
uint32_t RandomFloatInUnitSphere(X86Context& c, uint32_t out);
int32_t FindImpactKindByName(X86Context& c, uint32_t name);
void LoadImpactSounds(X86Context& c);

}  // namespace effects
