#pragma once
// AnimatedHeroPusher, a level entity with an animated model that, while enabled, loops its
// animation and a held sound and moves the heroes standing in front of it along its band,
// handing their session objects a push direction. Touching it hurts until its animation raises
// flag bit 0x80, which also ends the pushing for good.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kAnimatedHeroPusherVtable = 0x1C6C0C;

struct AnimatedHeroPusher {
  uint8_t group[152];    // +0   GroupObject
  uint8_t holder[444];   // +152 AnimatedPartHolder (slot 35)
  uint8_t enabled;       // +596
  uint8_t pad597[3];
  int32_t loopHandle;    // +600 -1 = none
  uint32_t loopItem;     // +604 0 = not yet looked up

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                            uint32_t properties);  // AnimatedHeroPusher::AnimatedHeroPusher
  static void OnTouch(X86Context& c, uint32_t self, uint32_t word, uint32_t other);
  static void SetEnabled(X86Context& c, uint32_t self, uint32_t flag);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(AnimatedHeroPusher) == 608 && offsetof(AnimatedHeroPusher, holder) == 152 &&
              offsetof(AnimatedHeroPusher, enabled) == 596 && offsetof(AnimatedHeroPusher, loopItem) == 604);

}  // namespace world
