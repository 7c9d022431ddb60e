#pragma once
// Power 7: a charged strike. While held the hero charges, with a pulsing glow at node 1 of its
// model; on release the strike animation plays and at its marker the nearest target in front
// takes a hit scaled by the charge, the objects around are struck too and the screen shakes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power07Instance {
  PowerInstance base;    // +0
  int32_t phase;         // +48, 0 charging, 1 striking
  uint32_t marker;       // +52, of the current animation (0 none)
  int32_t pulse;         // +56
  float lastCharge;      // +60, the value last given to EmitCharge
  int32_t loopSound;     // +64, -1 none
  int32_t startSound;    // +68, -1 after the release
  int32_t loopDelay;     // +72
  uint32_t animation;    // +76
  uint8_t struck;        // +80
  uint8_t pad81[3];
  float maxCharge;       // +84
  float chargeStep;      // +88
  float charge;          // +92

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Charge(X86Context& c, uint32_t self);
  static void Strike(X86Context& c, uint32_t self);
  static void EmitCharge(X86Context& c, uint32_t self, float charge);
};
static_assert(sizeof(Power07Instance) == 96 && offsetof(Power07Instance, marker) == 52 &&
              offsetof(Power07Instance, loopSound) == 64 && offsetof(Power07Instance, animation) == 76 &&
              offsetof(Power07Instance, struck) == 80 && offsetof(Power07Instance, charge) == 92);

// The descriptor class of power 7.
struct Power07 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, int32_t n);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower07Vtable = 0x1BE440;
inline constexpr uint32_t kPower07InstanceVtable = 0x1BE494;
inline constexpr uint32_t kPower07Descriptor = 0x418B50;

inline constexpr uint32_t kPower07ConstructAt = 0xA2A0E;
inline constexpr uint32_t kPower07TestFlag4At = 0xA2A56;
inline constexpr uint32_t kPower07CreateInstanceAt = 0xA2EC8;
inline constexpr uint32_t kPower07InstanceConstructAt = 0xA2A67;
inline constexpr uint32_t kPower07InstanceDestructAt = 0xA2B55;
inline constexpr uint32_t kPower07InstanceDeletingDestructorAt = 0xA2EF7;
inline constexpr uint32_t kPower07InstanceUpdateAt = 0xA3403;
inline constexpr uint32_t kPower07InstanceChargeAt = 0xA2F13;
inline constexpr uint32_t kPower07InstanceStrikeAt = 0xA30D1;
inline constexpr uint32_t kPower07InstanceEmitChargeAt = 0xA2BB5;
inline constexpr uint32_t kPower07FirstTargetInRangeAt = 0xA2E67;
// Strikes the objects around an instance's owner but the excluded one; non-zero when it struck.
inline constexpr uint32_t kStrikeObjectsAroundAt = 0xCCDDD;

// The first object the strike would take, from a hero's target list (which it releases).
uint32_t Power07FirstTargetInRange(X86Context& c, uint32_t self, uint32_t hero);

}  // namespace powers
