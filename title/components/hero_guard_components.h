#pragma once
// Components the player's hero attaches on entering its state 15, one class per hero: the
// guard that answers hits with guard animations and trails and cancels hits from in front,
// the variant swap with its countdown, and three small markers.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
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

// The classes' tables in the image (their type records are read through the tables' locators).
inline constexpr uint32_t kGuardAnimationVtable = 0x1B6AA4;
inline constexpr uint32_t kVariantSwapVtable = 0x1B6AFC;
inline constexpr uint32_t kHeroParticleVtable = 0x1B6B54;
inline constexpr uint32_t kHeroMarkVtable = 0x1B6BAC;
inline constexpr uint32_t kHeroTimerVtable = 0x1B6C04;
inline constexpr uint32_t kHeroItemPairVtable = 0x1B6C7C;
// The hero's byte that the timer component raises while it lives.
inline constexpr uint32_t kGuardHeroTimerFlag = 104;

// The title's data (stand-ins until located).
GUEST_STAND_IN_VALUE(float, kGuardBlend, 14, 0xCD400, 0.1f);
GUEST_STAND_IN_VALUE(float, kGuardTrailWidth, 14, 0xCD404, 4.0f);
GUEST_STAND_IN_VALUE(float, kGuardReach, 14, 0xCD408, 2.0f);
GUEST_STAND_IN_VALUE(float, kGuardReduce, 14, 0xCD40C, 0.5f);
GUEST_STAND_IN_VALUE(float, kGuardVertical, 14, 0xCD410, 0.0f);
// The five guard animations' names: a table of text pointers of the image.
GUEST_IMAGE_DATA(kGuardAnimNameTable, 0x1DD638, 5 * 4);
GUEST_STAND_IN_TEXTS(kSwapItemNamesA, 14, 0xCD600, 32, "swap_a0", "swap_a1", "swap_a2");
GUEST_STAND_IN_TEXTS(kSwapItemNamesB, 14, 0xCD660, 32, "swap_b0", "swap_b1", "swap_b2");
GUEST_STAND_IN_TEXT(kSwapSoundName, 14, 0xCD6C0, "swap");
// Found in the image: what VariantSwapComponent's constructor hands FindPackItem after its item loop.
GUEST_LOCATE(kSwapSoundName, 0, guest::CallArgument(0x3036B, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));
// The item pair's names, texts of the image.
inline constexpr uint32_t kItemPairNameA = 0x1B6C68;
inline constexpr uint32_t kItemPairNameB = 0x1B6C58;

bool AttachGuardAnimationComponent(X86Context& c, uint32_t owner);
bool AttachVariantSwapComponent(X86Context& c, uint32_t owner);
bool AttachHeroParticleComponent(X86Context& c, uint32_t owner);
bool AttachHeroMarkComponent(X86Context& c, uint32_t owner);
bool AttachHeroTimerComponent(X86Context& c, uint32_t owner);
bool AttachHeroItemPairComponent(X86Context& c, uint32_t owner);

}  // namespace components
