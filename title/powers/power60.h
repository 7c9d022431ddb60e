#pragma once
// Power 60 of hero 10: a charged strike. Particles gather towards the hero while one animation
// plays; one marker starts a bursting effect, another strikes the target in reach, sweeps the
// other objects ahead and spreads a ring of particles; a third releases the hero. Also the
// random direction that this power and power 62 draw.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power60 {
  static uint32_t Construct(X86Context& c, uint32_t self);  // Power60::Power60
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

struct Power60Instance {
  PowerInstance base;     // +0
  int32_t phase;          // +48: 0 charging, 1 released, 2 recovery
  int32_t endTick;        // +52
  uint32_t marker;        // +56, the strike marker, then the release marker
  uint32_t burstMarker;   // +60, 0 once reached
  int32_t gathering;      // +64, gathering particle pairs per update
  uint8_t bursting;       // +68
  uint8_t pad69[3];
  uint32_t animation;     // +72

  // Power60Instance::Power60Instance
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateCharging(X86Context& c, uint32_t self);
  static void UpdateReleased(X86Context& c, uint32_t self);
  static void UpdateRecovery(X86Context& c, uint32_t self);
  static void EmitBurst(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power60Instance) == 76 && offsetof(Power60Instance, burstMarker) == 60 &&
              offsetof(Power60Instance, gathering) == 64 && offsetof(Power60Instance, bursting) == 68 &&
              offsetof(Power60Instance, animation) == 72);

// A random unit vector into out: three draws of the global generator, each spread to about
// -1..1, normalised (not uniform over the sphere). Two copies stand in the image, one for
// this power and one for power 62; both run this.
uint32_t Power60RandomDirection(X86Context& c, uint32_t out);
uint32_t Power62RandomDirection(X86Context& c, uint32_t out);

inline constexpr uint32_t kPower60Vtable = 0x1C0918;
inline constexpr uint32_t kPower60InstanceVtable = 0x1C095C;

inline constexpr uint32_t kPower60ConstructAt = 0xC0356;
inline constexpr uint32_t kPower60CreateInstanceAt = 0xC070B;
inline constexpr uint32_t kPower60InstanceConstructAt = 0xC03A3;
inline constexpr uint32_t kPower60InstanceUpdateAt = 0xC0D19;
inline constexpr uint32_t kPower60InstanceDeletingDestructorAt = 0xC073A;
inline constexpr uint32_t kPower60InstanceUpdateChargingAt = 0xC075C;
inline constexpr uint32_t kPower60InstanceUpdateReleasedAt = 0xC06BF;
inline constexpr uint32_t kPower60InstanceUpdateRecoveryAt = 0xC06F9;
inline constexpr uint32_t kPower60InstanceEmitBurstAt = 0xC0472;
inline constexpr uint32_t kPower60RandomDirectionAt = 0xC02FA;
inline constexpr uint32_t kPower62RandomDirectionAt = 0xC0D44;

}  // namespace powers
