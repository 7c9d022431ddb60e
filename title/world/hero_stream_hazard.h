#pragma once
// HeroStreamHazard, a level entity that streams particles from two points of its model along
// its side while it is enabled and near a viewer, and every sixth tick pushes or hurts the
// heroes that stand in the stream's band.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kHeroStreamHazardVtable = 0x1C6B1C;
inline constexpr uint32_t kHeroStreamHazardSize = 168;

struct HeroStreamHazard {
  uint8_t group[152];  // +0   GroupObject
  uint8_t enabled;     // +152
  uint8_t pad153[3];
  int32_t loopHandle;  // +156 -1 = none
  uint32_t loopItem;   // +160 0 = not yet looked up
  uint32_t unused164;  // +164

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, int32_t heading, uint32_t position,
                            uint32_t properties);  // HeroStreamHazard::HeroStreamHazard
  static void PrepareRender(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void SetEnabled(X86Context& c, uint32_t self, uint32_t flag);
};
static_assert(sizeof(HeroStreamHazard) == kHeroStreamHazardSize && offsetof(HeroStreamHazard, loopHandle) == 156 &&
              offsetof(HeroStreamHazard, loopItem) == 160);

}  // namespace world
