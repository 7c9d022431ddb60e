#pragma once
// Power 67: the thrown spinning projectile of hero 11. A throwing animation aims the hero at a
// target ahead; at its release point a projectile leaves the hand with the power's damage, a
// trail and the power's sound, and the power's model spins at it while it flies. When it is
// gone the model comes back to the hand and dissolves into particles.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power67Instance {
  PowerInstance base;       // +0
  int32_t phase;            // +48, 0 aiming, 1 in flight, 2 dissolving, 3 finishing
  int32_t endTick;          // +52, cleared one step before it falls due
  uint32_t releaseMarker;   // +56, 0 once the projectile is launched
  uint32_t animation;       // +60
  uint32_t model;           // +64
  uint32_t modelSecond;     // +68
  uint32_t projectile;      // +72, ObjectHandle
  float holdMatrix[12];     // +76, Matrix43
  float fade;               // +124
  int32_t trail;            // +128, -1 until the launch
  int32_t sound;            // +132
  float aimPitch;           // +136

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t HoldMatrix(X86Context& c, uint32_t self, uint32_t out);
  static void AddTrailPoints(X86Context& c, uint32_t self);
  static void UpdateAim(X86Context& c, uint32_t self);
  static void UpdateFlight(X86Context& c, uint32_t self);
  static void UpdateDissolve(X86Context& c, uint32_t self);
  static uint32_t Vtable();
};
static_assert(sizeof(Power67Instance) == 140 && offsetof(Power67Instance, endTick) == 52 &&
              offsetof(Power67Instance, projectile) == 72 && offsetof(Power67Instance, holdMatrix) == 76 &&
              offsetof(Power67Instance, fade) == 124 && offsetof(Power67Instance, aimPitch) == 136);

struct Power67CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower67Vtable = 0x1C0B90;
inline constexpr uint32_t kPower67InstanceConstructAt = dispatch::TitleEntry(29, 0x660);
inline constexpr uint32_t kPower67InstanceDestructAt = dispatch::TitleEntry(29, 0x661);
inline constexpr uint32_t kPower67InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x662);
inline constexpr uint32_t kPower67InstanceUpdateAt = dispatch::TitleEntry(29, 0x663);
inline constexpr uint32_t kPower67InstanceDrawAt = dispatch::TitleEntry(29, 0x664);
inline constexpr uint32_t kPower67HoldMatrixAt = dispatch::TitleEntry(29, 0x665);
inline constexpr uint32_t kPower67AddTrailPointsAt = dispatch::TitleEntry(29, 0x666);
inline constexpr uint32_t kPower67UpdateAimAt = dispatch::TitleEntry(29, 0x667);
inline constexpr uint32_t kPower67UpdateFlightAt = dispatch::TitleEntry(29, 0x668);
inline constexpr uint32_t kPower67UpdateDissolveAt = 0xC2A32;
// The particle template the model dissolves into.
inline constexpr uint32_t kPower67DissolveTemplate = 0x44E728;
// The hold's turn about x, in Angle16 units, and the spin of each drawn frame.
inline constexpr int32_t kPower67HoldTurn = -31181;
inline constexpr int32_t kPower67Spin = -5000;

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower67Animation, 29, 0xCD000, "p67_throw");
// Found in the image: the animation name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower67Animation, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_TEXT(kPower67AlternateAnimation, 29, 0xCD020, "p67_throw_b");
// Found in the image: the alternate animation name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower67AlternateAnimation, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower67Model, 29, 0xCD040, "p67_disc");
// Found in the image: the first item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower67Model, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXT(kPower67ModelSecond, 29, 0xCD060, "p67_disc_b");
// Found in the image: the second item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower67ModelSecond, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgument(0, 0x53968, 2, 1).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXT(kPower67Sound, 29, 0xCD080, "p67_spin");
// Found in the image: the third item the instance's constructor finds (FindPackItem), its sound.
GUEST_LOCATE(kPower67Sound, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgument(0, 0x53968, 3, 1).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXT(kPower67ProjectileName, 29, 0xCD0A0, "p67_projectile");
GUEST_STAND_IN_VALUE(float, kPower67Blend, 29, 0xCD100, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower67Blend, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower67ReleaseTime, 29, 0xCD104, 0.4f);
// Found in the image: the time of the instance's marker (AnimationPlayer::AddMarker).
GUEST_LOCATE(kPower67ReleaseTime, 0, InInstanceConstructor(kPower67Vtable, 2, guest::CallArgumentWord(0, 0x153A3, 1, 1).Of(1).Within(0.0, 100.0)));
// The hold's offset in the hand, along x and y.
GUEST_STAND_IN_VALUE(float, kPower67HoldX, 29, 0xCD108, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower67HoldY, 29, 0xCD10C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower67TrailWidth, 29, 0xCD110, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower67TrailSeconds, 29, 0xCD114, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower67ProjectileSpeed, 29, 0xCD118, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower67AimRadius, 29, 0xCD11C, 40.0f);
GUEST_STAND_IN_VALUE(float, kPower67AimSector, 29, 0xCD120, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower67MinAimDistance, 29, 0xCD124, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower67TargetHeight, 29, 0xCD128, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower67TurnRate, 29, 0xCD12C, 0.3f);
GUEST_STAND_IN_VALUE(float, kPower67QuickTurnRate, 29, 0xCD130, 0.2f);
GUEST_STAND_IN_VALUE(float, kPower67FadeStep, 29, 0xCD134, 0.05f);
// Found in the image: the step Power67Instance::UpdateDissolve adds to the fade, the one float it adds
// (the unit it compares the fade with and the 1.0 it hands the section matrices are not added).
GUEST_LOCATE(kPower67FadeStep, 0, guest::FloatRead(kPower67UpdateDissolveAt, 1).For(guest::kAdded).OfDistinct(1).Within(1.0e-6, 1.0));
GUEST_STAND_IN_VALUE(float, kPower67FadeLevels, 29, 0xCD138, 127.0f);
// The velocity the dissolve's particles leave with, a global of the title.
GUEST_UNLOCATED_DATA(kPower67DissolveVelocity, 29, 0xCD200, 12);

}  // namespace powers
