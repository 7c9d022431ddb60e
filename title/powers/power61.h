#pragma once
// Power 61 of hero 10: a charged bolt along the hero's facing. Particles converge on the hero's
// hand, more on every update, until a marker of the animation launches a kind-52 bolt from the
// hand; the power then waits for the animation's end. Also the end-time test that other powers
// share.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power61 {
  static uint32_t Construct(X86Context& c, uint32_t self);  // Power61::Power61
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

struct Power61Instance {
  PowerInstance base;        // +0
  int32_t phase;             // +48: 0 charging, 1 launched, 2 waiting for the end
  int32_t endTick;           // +52
  uint32_t marker;           // +56, the launch marker; 0 once launched
  ParticleGroupRef group;    // +60, the converging particles
  int32_t particles;         // +116, converging particles per update
  uint32_t animation;        // +120

  // Power61Instance::Power61Instance
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateCharging(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power61Instance) == 124 && offsetof(Power61Instance, marker) == 56 &&
              offsetof(Power61Instance, group) == 60 && offsetof(Power61Instance, particles) == 116 &&
              offsetof(Power61Instance, animation) == 120);

// Ends the running power this once GameTick has reached its end time (+52); otherwise returns
// how far ahead that time still lies (negative).
int32_t EndPowerWhenDue(X86Context& c, uint32_t self);

inline constexpr uint32_t kPower61Vtable = 0x1C0ADC;
inline constexpr uint32_t kPower61InstanceVtable = 0x1C0B1C;

inline constexpr uint32_t kPower61ConstructAt = 0xC1D2E;
inline constexpr uint32_t kPower61CreateInstanceAt = 0xC2176;
inline constexpr uint32_t kPower61InstanceConstructAt = 0xC1D8B;
inline constexpr uint32_t kPower61InstanceUpdateAt = 0xC21A5;
inline constexpr uint32_t kPower61InstanceDeletingDestructorAt = 0xC1E40;
inline constexpr uint32_t kPower61InstanceUpdateChargingAt = 0xC1E62;
inline constexpr uint32_t kEndPowerWhenDueAt = 0xC1D7B;

}  // namespace powers
