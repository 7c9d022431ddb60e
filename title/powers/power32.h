#pragma once
// Power 32: hero 3's held combo. An opening animation, then a looping combo whose strikes fall
// at markers timed by a shared cycle of six values while the button is held and the energy
// lasts, then a finishing animation with one last strike. Two trails follow the hero's limbs
// for every animation cycle.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power32Instance {
  PowerInstance base;   // +0
  int32_t phase;        // +48, 0 opening, 1 combo, 2 finish
  int32_t endTick;      // +52, when the current animation ends
  uint32_t marker;      // +56, pending strike marker, 0 none
  int32_t heldSound;    // +60, -1 none
  uint32_t animation;   // +64

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void UpdateOpening(X86Context& c, uint32_t self);
  static void UpdateCombo(X86Context& c, uint32_t self);
  static void UpdateFinish(X86Context& c, uint32_t self);
  static float NextStrikeTime(uint8_t variant);
  static void AttachTrails(X86Context& c, uint32_t self, int32_t finish);
  static void Strike(X86Context& c, uint32_t self, int32_t finish);
};
static_assert(sizeof(Power32Instance) == 68 && offsetof(Power32Instance, marker) == 56 &&
              offsetof(Power32Instance, heldSound) == 60 && offsetof(Power32Instance, animation) == 64);

struct Power32 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

// Which of the six combo strike times comes next: shared by every use and never reset.
GUEST_GLOBAL(int32_t, Power32StrikeCounter, 0x44D668);

inline constexpr uint32_t kPower32Vtable = 0x1BF47C;
inline constexpr uint32_t kPower32InstanceVtable = 0x1BF460;
inline constexpr uint32_t kPower32Descriptor = 0x41E078;

inline constexpr uint32_t kPower32ConstructAt = 0xB2634;
inline constexpr uint32_t kPower32CreateInstanceAt = 0xB2778;
inline constexpr uint32_t kPower32InstanceConstructAt = 0xB267C;
inline constexpr uint32_t kPower32InstanceUpdateAt = 0xB2609;
inline constexpr uint32_t kPower32InstanceUpdateOpeningAt = 0xB23DB;
inline constexpr uint32_t kPower32InstanceUpdateComboAt = 0xB24B4;
inline constexpr uint32_t kPower32InstanceUpdateFinishAt = 0xB25B9;
inline constexpr uint32_t kPower32InstanceNextStrikeTimeAt = 0xB20B1;
inline constexpr uint32_t kPower32InstanceAttachTrailsAt = 0xB2178;
inline constexpr uint32_t kPower32InstanceStrikeAt = 0xB225E;
inline constexpr uint32_t kPower32InstanceDeletingDestructorAt = 0xB2756;

}  // namespace powers
