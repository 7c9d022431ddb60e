#pragma once
// CyclingSprayHazard, a level entity that turns itself on and off on a rhythm from its
// property list. While on and near a viewer it sprays particles along its side and, every 15
// ticks, casts a damage ray that way; it holds a loop sound while on.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kCyclingSprayHazardVtable = 0x1C6A14;
inline constexpr uint32_t kCyclingSprayHazardSize = 184;

struct CyclingSprayHazard {
  uint8_t group[152];  // +0   GroupObject
  uint8_t enabled;     // +152
  uint8_t on;          // +153 phase: 1 on, 0 off
  uint8_t pad154[2];
  int32_t ticksLeft;   // +156 in the current phase
  int32_t onLength;    // +160
  int32_t offLength;   // +164
  int32_t startDelay;  // +168 counted down before the first phase change
  int32_t loopHandle;  // +172 held loop sound, -1 = none
  uint32_t loopItem;   // +176 0 = not looked up
  uint32_t unused180;  // +180

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, int32_t heading, uint32_t position,
                            uint32_t properties);  // CyclingSprayHazard::CyclingSprayHazard
  static void Update(X86Context& c, uint32_t self);
  static void SetEnabled(X86Context& c, uint32_t self, uint32_t flag);
};
static_assert(sizeof(CyclingSprayHazard) == kCyclingSprayHazardSize);
static_assert(offsetof(CyclingSprayHazard, enabled) == 152 && offsetof(CyclingSprayHazard, ticksLeft) == 156 &&
              offsetof(CyclingSprayHazard, startDelay) == 168 && offsetof(CyclingSprayHazard, loopItem) == 176);

}  // namespace world
