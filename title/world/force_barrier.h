#pragma once
// ForceBarrier: a group object that, while active, keeps a looping sound, pushes the living
// player heroes out of the strip in front of it, hurts objects that touch it and draws red
// lines around and between the nodes of its model.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kForceBarrierVtable = 0x1C68FC;
inline constexpr uint32_t kForceBarrierSize = 168;

struct ForceBarrier {
  uint8_t group[152];  // +0 GroupObject
  uint8_t active;      // +152
  uint8_t pad153[3];
  int32_t sound;       // +156 SoundHandle, -1 = none
  uint32_t soundItem;  // +160 0 until found
  uint32_t pad164;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t heading, uint32_t position,
                            uint32_t properties);  // ForceBarrier::ForceBarrier
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void SetActive(X86Context& c, uint32_t self, uint32_t on);
  static void Touch(X86Context& c, uint32_t self, uint32_t word, uint32_t object);
};
static_assert(sizeof(ForceBarrier) == kForceBarrierSize && offsetof(ForceBarrier, active) == 152 &&
              offsetof(ForceBarrier, sound) == 156 && offsetof(ForceBarrier, soundItem) == 160);

}  // namespace world
