#pragma once
// Power 26: hero 3's swinging beam. After a wind-up and a reach of eight updates the beam
// seizes the first target in range, and the hero spins on the spot swinging it around on a
// circle at its side: what the circle meets is knocked aside, and the target and what it
// touches take damage through the target's contact callback. The hero's own beam is borrowed
// for the whole use.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power25.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power26Instance {
  PowerInstance base;                 // +0
  int32_t phase;                      // +48, 0 wind-up, 1 reach, 2 swing
  int32_t count;                      // +52, updates in the phase
  int32_t length;                     // +56
  math::Vec3f aim;                    // +60
  uint32_t pad72;                     // +72
  float holdDistance;                 // +76
  int32_t turnSpeed;                  // +80, Angle16 units per update
  int32_t swingAngle;                 // +84, modulo 0xFFFE
  int32_t seizeHeading;               // +88
  int32_t heldSound;                  // +92, -1 none
  uint32_t heroBeam;                  // +96
  uint8_t beamA[kPowerBeamSize];      // +100
  uint8_t beamB[kPowerBeamSize];      // +228
  uint8_t beamC[kPowerBeamSize];      // +356
  uint32_t target;                    // +484, ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void UpdateWindUp(X86Context& c, uint32_t self);
  static void UpdateReach(X86Context& c, uint32_t self);
  // 1 when it has ended the power (the instance is gone).
  static uint8_t UpdateSwing(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t OnContact(X86Context& c, uint32_t object, uint32_t contact);
};
static_assert(sizeof(Power26Instance) == 488 && offsetof(Power26Instance, holdDistance) == 76 &&
              offsetof(Power26Instance, heldSound) == 92 && offsetof(Power26Instance, heroBeam) == 96 &&
              offsetof(Power26Instance, beamA) == 100 && offsetof(Power26Instance, beamB) == 228 &&
              offsetof(Power26Instance, beamC) == 356 && offsetof(Power26Instance, target) == 484);

struct Power26 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, uint32_t hero);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

// The contact callback is a plain function, so the class keeps what it needs in statics: one
// set for every instance. Two heroes swinging at once share them: the later use's damage and
// hero, and whichever instance seized last.
GUEST_GLOBAL(float, Power26TouchDamage, 0x44D658);
GUEST_GLOBAL(float, Power26HeldDamage, 0x44D65C);
GUEST_GLOBAL(uint32_t, Power26Holder, 0x44D660);
GUEST_DATA(kPower26HeroHandle, 0x44D664, 4);

inline constexpr uint32_t kPower26Vtable = 0x1BF238;
inline constexpr uint32_t kPower26InstanceVtable = 0x1BF27C;
inline constexpr uint32_t kPower26Descriptor = 0x41CC08;

inline constexpr uint32_t kPower26ConstructAt = 0xAF702;
inline constexpr uint32_t kPower26TestFlag4At = 0xAF748;
inline constexpr uint32_t kPower26CanActivateAt = 0xAF795;
inline constexpr uint32_t kPower26CreateInstanceAt = 0xB0CEB;
inline constexpr uint32_t kPower26InstanceConstructAt = 0xB018D;
inline constexpr uint32_t kPower26InstanceUpdateAt = 0xB0D5F;
inline constexpr uint32_t kPower26InstanceUpdateWindUpAt = 0xB0575;
inline constexpr uint32_t kPower26InstanceUpdateReachAt = 0xAFEAB;
inline constexpr uint32_t kPower26InstanceUpdateSwingAt = 0xB07F0;
inline constexpr uint32_t kPower26InstanceDrawAt = 0xAF79A;
// The contact callback phase 1 installs on the seized target: (object, contact) -> al.
inline constexpr guest::EntryAddress<0xAFCC0, guest::Cdecl, uint8_t(uint32_t object, uint32_t contact)>
    kPower26InstanceOnContactAt;
inline constexpr uint32_t kPower26InstanceDestructAt = 0xB03B4;
inline constexpr uint32_t kPower26InstanceDeletingDestructorAt = 0xB0D43;

}  // namespace powers
