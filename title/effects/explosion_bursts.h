#pragma once
// Explosion bursts: a shell of particles, ballistic trails, rising fire puffs, smoke puffs and
// one explosion sound chosen by the blast's size.

#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

// The default templates of the burst (smoke, trails, shell) and the fire puffs'.
inline constexpr uint32_t kBurstSmokeTemplate = 0x2C1EA0;
inline constexpr uint32_t kBurstTrailTemplate = 0x2C1DF0;
inline constexpr uint32_t kBurstShellTemplate = 0x2C1D98;
inline constexpr uint32_t kBurstFireTemplate = 0x2C1E48;
// The words that hold the explosion sounds' item names, and their pack's name.
inline constexpr uint32_t kBurstSmallSoundWord = 0x1DE2F4;
inline constexpr uint32_t kBurstMediumSoundWord = 0x1DE2F8;
inline constexpr uint32_t kBurstLargeSoundWord = 0x1DE2FC;
inline constexpr uint32_t kEffectSoundPack = 0x1B47DC;
inline constexpr int32_t kBurstShellCount = 44;
inline constexpr int32_t kBurstTrailSteps = 40;

void SpawnEffectBurst(X86Context& c, float x, float y, float z, float size, uint32_t smoke, uint32_t trail,
                      uint32_t shell, uint32_t quiet);
void SpawnEffectSpray(X86Context& c, float x, float y, float z, float size, uint32_t direction, uint32_t quiet,
                      int32_t shellCount);

}  // namespace effects
