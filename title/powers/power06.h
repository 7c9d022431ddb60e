/*
 * Lays out the state of one running dash and names the addresses under which its routines are
 * bound. Power06 is the descriptor side: it can look for a target and creates a Power06Instance
 * for an owner. From then on the instance's Update is the driver, calling the steering, movement,
 * touch, wave and effect methods in a fixed order. They pass results to one another through the
 * fields, chiefly direction, speed, touched and endTick, and not through return values, apart from
 * MoveOwner's.
 */
#pragma once
// Power 6: the hero turns towards a target during its wind-up, then dashes along its heading
// while the player steers; the first object its fist touches sets off a shock wave that hits
// everything around the impact point once, and the power ends after a recovery.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

// The methods are static and take the instance's guest address as self. Routines are handed
// addresses inside it, computed with offsetof, so the order and size of the fields are part of the
// contract.
struct Power06Instance {
  PowerInstance base;        // +0
  uint32_t owner;            // +48
  uint32_t target;           // +52, ObjectHandle of the aim target
  uint16_t dashHeading;      // +56
  // The owner's heading as steering last left it; the next turn is measured against this.
  uint16_t seenHeading;      // +58
  math::Vec3f direction;     // +60
  float speed;               // +72
  int32_t createdTick;       // +76
  int32_t windUpEndTick;     // +80
  int32_t endTick;           // +84, 0 while dashing
  // Sum of the distances really moved, compared with the reach that ends the dash.
  float covered;             // +88
  math::Vec3f impact;        // +92
  int32_t burstTick;         // +104
  // Shared by the touch test and the wave's search, so one must release it before the other fills
  // it.
  uint32_t found;            // +108, link list head
  float waveRadius;          // +112
  // Fixed at creation; also the radius within which the touch test gathers objects.
  float waveLimit;           // +116
  uint32_t word120;          // +120
  math::Vec3f before;        // +124
  float lastStep;            // +136
  uint8_t touched;           // +140
  uint8_t pad141[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Steer(X86Context& c, uint32_t self, uint8_t lockOn);
  static void StartDash(X86Context& c, uint32_t self);
  static void EndDash(X86Context& c, uint32_t self);
  static uint8_t MoveOwner(X86Context& c, uint32_t self);
  static uint8_t DetectImpact(X86Context& c, uint32_t self);
  static uint8_t ShockWaveStep(X86Context& c, uint32_t self);
  static void HitTarget(X86Context& c, uint32_t self, int32_t kind, uint32_t target);
  static void DamageTarget(X86Context& c, uint32_t self, uint32_t target, float scale);
  static void EmitEffects(X86Context& c, uint32_t self);
};
// Moving or resizing a field stops the build here. CreateInstance allocates exactly this size.
static_assert(sizeof(Power06Instance) == 144 && offsetof(Power06Instance, target) == 52 &&
              offsetof(Power06Instance, direction) == 60 && offsetof(Power06Instance, speed) == 72 &&
              offsetof(Power06Instance, windUpEndTick) == 80 && offsetof(Power06Instance, impact) == 92 &&
              offsetof(Power06Instance, found) == 108 && offsetof(Power06Instance, waveLimit) == 116 &&
              offsetof(Power06Instance, before) == 124 && offsetof(Power06Instance, touched) == 140);

struct Power06 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
  static uint32_t FindAimTarget(X86Context& c, uint32_t self, uint32_t owner);
};

inline constexpr uint32_t kPower06Vtable = 0x1BE144;
inline constexpr uint32_t kPower06InstanceVtable = 0x1BE194;
inline constexpr uint32_t kPower06Descriptor = 0x4187E8;

// GUEST_ROUTINE pairs each of these with its method in the source file; DetectImpact is bound to
// two of them.
inline constexpr uint32_t kPower06ConstructAt = 0xA00B6;
inline constexpr uint32_t kPower06CreateInstanceAt = 0xA07C4;
inline constexpr uint32_t kPower06FindAimTargetAt = 0xA00FE;
inline constexpr uint32_t kPower06InstanceConstructAt = 0xA0175;
inline constexpr uint32_t kPower06InstanceDestructAt = 0xA0355;
inline constexpr uint32_t kPower06InstanceDeletingDestructorAt = 0xA0809;
inline constexpr uint32_t kPower06InstanceUpdateAt = 0xA0825;
inline constexpr uint32_t kPower06InstanceSteerAt = 0x9F79F;
inline constexpr uint32_t kPower06InstanceStartDashAt = 0x9F8CB;
inline constexpr uint32_t kPower06InstanceEndDashAt = 0xA0067;
inline constexpr uint32_t kPower06InstanceMoveOwnerAt = 0x9FF45;
inline constexpr uint32_t kPower06InstanceDetectImpactAt = 0xA037A;
inline constexpr uint32_t kPower06InstanceDetectImpactLoopAt = 0xA0482;
inline constexpr uint32_t kPower06InstanceShockWaveStepAt = 0xA05BE;
inline constexpr uint32_t kPower06InstanceHitTargetAt = 0x9FDFD;
inline constexpr uint32_t kPower06InstanceDamageTargetAt = 0x9FCF6;
inline constexpr uint32_t kPower06InstanceEmitEffectsAt = 0x9F916;

}  // namespace powers
