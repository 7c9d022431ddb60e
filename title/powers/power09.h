/*
 * Lays out, as it sits in guest memory, the object behind one use of the beam, and declares the
 * routines that work on it. Objects are known by 32-bit guest address, so the methods are static
 * and take the object as self beside the machine context c. CreateInstance on the descriptor leads
 * to Power09Instance::Construct; from then on Update moves the instance on and phase tells which
 * of the four step routines applies. The address constants at the end tie the routines and tables
 * to their places in the guest image.
 */
#pragma once
// Power 9: hero 3's pulling beam. After a wind-up and a reach of eight updates the beam
// seizes the first target in range, drags it to the hero and the hero strikes it once with a
// knock-back. The hero's own beam is borrowed until the target arrives.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power25.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power09Instance {
  PowerInstance base;                 // +0
  int32_t phase;                      // +48, 0 wind-up, 1 reach, 2 pull, 3 strike
  int32_t count;                      // +52
  int32_t length;                     // +56
  math::Vec3f aim;                    // +60
  uint32_t pad72;                     // +72
  // Keeps the address of the hero's own beam while the hero's powerBeam field reads 0; the
  // destructor writes it back.
  uint32_t heroBeam;                  // +76
  uint8_t beamA[kPowerBeamSize];      // +80
  uint8_t beamB[kPowerBeamSize];      // +208
  uint8_t beamC[kPowerBeamSize];      // +336
  uint32_t target;                    // +464, ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void UpdateWindUp(X86Context& c, uint32_t self);
  static void UpdateReach(X86Context& c, uint32_t self);
  static void UpdatePull(X86Context& c, uint32_t self);
  static void UpdateStrike(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
// The fields are reached by fixed offset, so a field added or resized must keep the sum: 80 + 3 x
// 128 = 464 for target, and 4 more bytes give 468, the size CreateInstance allocates.
static_assert(sizeof(Power09Instance) == 468 && offsetof(Power09Instance, heroBeam) == 76 &&
              offsetof(Power09Instance, beamA) == 80 && offsetof(Power09Instance, beamC) == 336 &&
              offsetof(Power09Instance, target) == 464);

struct Power09 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, uint32_t hero);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower09Vtable = 0x1BF304;
inline constexpr uint32_t kPower09InstanceVtable = 0x1BF348;
inline constexpr uint32_t kPower09Descriptor = 0x419220;

inline constexpr uint32_t kPower09ConstructAt = 0xB0DB4;
inline constexpr uint32_t kPower09TestFlag4At = 0xB0DD9;
inline constexpr uint32_t kPower09CreateInstanceAt = 0xB200C;
inline constexpr uint32_t kPower09InstanceConstructAt = 0xB1802;
inline constexpr uint32_t kPower09InstanceUpdateAt = 0xB2080;
inline constexpr uint32_t kPower09InstanceUpdateWindUpAt = 0xB1A3B;
inline constexpr uint32_t kPower09InstanceUpdateReachAt = 0xB1450;
inline constexpr uint32_t kPower09InstanceUpdatePullAt = 0xB158B;
inline constexpr uint32_t kPower09InstanceUpdateStrikeAt = 0xB1CFF;
inline constexpr uint32_t kPower09InstanceDrawAt = 0xB0E26;
inline constexpr uint32_t kPower09InstanceDrawSecondAt = 0xB0E77;
inline constexpr uint32_t kPower09InstanceDestructAt = 0xB19F3;
inline constexpr uint32_t kPower09InstanceDeletingDestructorAt = 0xB2064;

}  // namespace powers
