#pragma once
// The weakening effect: a timed component that scales down the amount of every value record
// passing through its owner's components, drawn as small sprites on the owner's model.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

struct WeakenEffect {
  uint32_t vtable;         // +0
  uint32_t registryLinks;  // +4
  uint32_t owner;          // +8, ObjectHandle
  int32_t endTick;         // +12
  int32_t word16;          // +16, -1
  float strength;          // +20, 0 none .. 1 the value becomes 0
  int32_t updates;         // +24

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, float strength);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static uint32_t AdjustValue(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(WeakenEffect) == 28 && offsetof(WeakenEffect, endTick) == 12 &&
              offsetof(WeakenEffect, strength) == 20 && offsetof(WeakenEffect, updates) == 24);

inline constexpr uint32_t kWeakenEffectVtable = 0x1BDA6C;
inline constexpr uint32_t kWeakenEffectType = 0x1E3A98;

inline constexpr uint32_t kAttachTimedEffectAt = 0x96F2D;
inline constexpr uint32_t kWeakenEffectConstructAt = 0x96E84;
inline constexpr uint32_t kWeakenEffectUpdateAt = 0x96ED0;
inline constexpr uint32_t kWeakenEffectAdjustValueAt = 0x96F0F;
inline constexpr uint32_t kWeakenEffectDrawAt = 0x9A013;
inline constexpr uint32_t kWeakenEffectDeletingDestructorAt = 0x99FF1;

// Puts a weakening effect on a player's object, or refreshes the one it carries; 1 when a new
// one was added.
uint8_t AttachTimedEffect(X86Context& c, uint32_t target, float seconds, float strength);

}  // namespace powers
