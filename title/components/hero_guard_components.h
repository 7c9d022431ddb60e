#pragma once
// Components the player's hero attaches on entering its state 15, one class per hero: the
// guard that answers hits with guard animations and trails and cancels hits from in front,
// the variant swap with its countdown, and three small markers.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/components/value_records.h"

namespace components {

struct GuardAnimationComponent {
  RegisteredObject base;
  uint8_t flags;           // +12: bit 0 active, bits 1-3 the last guard animation
  uint8_t pad[3];
  int32_t guardCounter;    // +16
  uint32_t guardAnims[5];  // +20

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Hit(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(GuardAnimationComponent) == 40);

struct VariantSwapComponent {
  RegisteredObject base;
  uint8_t flags;           // +12: bit 0 active, bits 1-4 set by its per-frame code
  uint8_t pad[3];
  int32_t swapCounter;     // +16
  uint32_t savedVariant;   // +20
  uint32_t swapItems[3];   // +24

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(VariantSwapComponent) == 36);

struct HeroParticleComponent {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad[3];
  ParticleGroupRef particles;  // +16
};
static_assert(offsetof(HeroParticleComponent, particles) == 16);

struct HeroMarkComponent {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad[3];
};
static_assert(sizeof(HeroMarkComponent) == 16);

struct HeroTimerComponent {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad[3];
  int32_t stamps[4];  // +16
};
static_assert(sizeof(HeroTimerComponent) == 32);

struct HeroItemPairComponent {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad[3];
  uint32_t itemA, itemB;  // +16, +20

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(HeroItemPairComponent) == 24);

// The hero's members these components read and write. The pack, player index, variant byte,
// animation player and states are the hero's own layout; its swap byte and timer flag are kept
// beside it (HeroSideByteAt).
inline constexpr uint32_t kGuardHeroAnimationPlayer = 164;
inline constexpr uint32_t kGuardHeroDefinition = 608;  // pointer; its first word names the pack
inline constexpr uint32_t kGuardHeroVariantByte = 978;

// The title's data (stand-ins until located).
GUEST_UNLOCATED_VALUE(float, kGuardBlend, 14, 0xCD400, 0.1f);
GUEST_UNLOCATED_VALUE(float, kGuardTrailWidth, 14, 0xCD404, 4.0f);
GUEST_UNLOCATED_VALUE(float, kGuardReach, 14, 0xCD408, 2.0f);
GUEST_UNLOCATED_VALUE(float, kGuardReduce, 14, 0xCD40C, 0.5f);
GUEST_UNLOCATED_VALUE(float, kGuardVertical, 14, 0xCD410, 0.0f);
GUEST_UNLOCATED_TEXTS(kGuardAnimNames, 14, 0xCD500, 32, "guard_0", "guard_1", "guard_2", "guard_3", "guard_4");
GUEST_UNLOCATED_TEXTS(kSwapItemNamesA, 14, 0xCD600, 32, "swap_a0", "swap_a1", "swap_a2");
GUEST_UNLOCATED_TEXTS(kSwapItemNamesB, 14, 0xCD660, 32, "swap_b0", "swap_b1", "swap_b2");
GUEST_UNLOCATED_TEXT(kSwapSoundName, 14, 0xCD6C0, "swap");
GUEST_UNLOCATED_TEXT(kItemPairNameA, 14, 0xCD6E0, "pair_a");
GUEST_UNLOCATED_TEXT(kItemPairNameB, 14, 0xCD700, "pair_b");

bool AttachGuardAnimationComponent(X86Context& c, uint32_t owner);
bool AttachVariantSwapComponent(X86Context& c, uint32_t owner);
bool AttachHeroParticleComponent(X86Context& c, uint32_t owner);
bool AttachHeroMarkComponent(X86Context& c, uint32_t owner);
bool AttachHeroTimerComponent(X86Context& c, uint32_t owner);
bool AttachHeroItemPairComponent(X86Context& c, uint32_t owner);

}  // namespace components
