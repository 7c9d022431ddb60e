#pragma once
// Power 25: hero 3's reaching beam. A wind-up looks for a target along the hero's heading,
// a reach of eight updates runs a beam from the hero's hand to it, and the target is handed
// to a chain beam on the hero that takes in further objects near it. The hero's own beam is
// borrowed for the wind-up and the reach.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

// The 128-byte beam shape record of the beam powers (fields the powers read or write).
inline constexpr uint32_t kPowerBeamSize = 128;
inline constexpr uint32_t kPowerBeamPointCount = 0;
inline constexpr uint32_t kPowerBeamRate = 8;
inline constexpr uint32_t kPowerBeamPoints = 20;
inline constexpr uint32_t kPowerBeamEnd = 24;
inline constexpr uint32_t kPowerBeamKind4Rate = 92;
inline constexpr uint32_t kPowerBeamPointSize = 24;

struct Power25Instance {
  PowerInstance base;                 // +0
  int32_t phase;                      // +48, 0 wind-up, 1 reach, 2 linger
  int32_t count;                      // +52, updates in the phase
  int32_t length;                     // +56, the phase's length in updates
  math::Vec3f aim;                    // +60
  uint32_t pad72;                     // +72
  uint32_t heroBeam;                  // +76, the hero's own beam while borrowed
  uint8_t beamA[kPowerBeamSize];      // +80, hand to target
  uint8_t beamB[kPowerBeamSize];      // +208, ends at the hero's node 0
  uint8_t beamC[kPowerBeamSize];      // +336, at beam A's tip
  uint32_t target;                    // +464, ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void UpdateWindUp(X86Context& c, uint32_t self);
  static void UpdateReach(X86Context& c, uint32_t self);
  static void UpdateLinger(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power25Instance) == 468 && offsetof(Power25Instance, aim) == 60 &&
              offsetof(Power25Instance, heroBeam) == 76 && offsetof(Power25Instance, beamA) == 80 &&
              offsetof(Power25Instance, beamB) == 208 && offsetof(Power25Instance, beamC) == 336 &&
              offsetof(Power25Instance, target) == 464);

// The descriptor class of power 25.
struct Power25 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, uint32_t hero);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower25Vtable = 0x1BF17C;
inline constexpr uint32_t kPower25InstanceVtable = 0x1BF1D4;
inline constexpr uint32_t kPower25Descriptor = 0x41C8A0;

inline constexpr uint32_t kPower25ConstructAt = 0xAEA1E;
inline constexpr uint32_t kPower25TestFlag4At = 0xAEA5D;
inline constexpr uint32_t kPower25CreateInstanceAt = 0xAF667;
inline constexpr uint32_t kPower25InstanceConstructAt = 0xAF2E2;
inline constexpr uint32_t kPower25InstanceUpdateAt = 0xAF6DB;
inline constexpr uint32_t kPower25InstanceUpdateWindUpAt = 0xAEFE4;
inline constexpr uint32_t kPower25InstanceUpdateReachAt = 0xAF51A;
inline constexpr uint32_t kPower25InstanceUpdateLingerAt = 0xAF2CB;
inline constexpr uint32_t kPower25InstanceDrawAt = 0xAEAAA;
inline constexpr uint32_t kPower25InstanceDestructAt = 0xAF4CD;
inline constexpr uint32_t kPower25InstanceDeletingDestructorAt = 0xAF6BF;

// The hero's own beam.
inline constexpr uint32_t kHeroPowerBeam = 1144;

}  // namespace powers
