/*
 * Lays out the state of one use of the power in guest memory and lists the guest addresses its
 * methods are bound to. CreateInstance on the descriptor makes an instance, and Update then runs
 * WindUp, StrikeStep or Finish according to phase. The methods are static and take the instance as
 * a guest address, so they share state only through these fields.
 */
#pragma once
// Power 50 of hero 4: a wind-up that picks up to ten visible targets ahead, then a dash to
// each of them in turn with a strike, and the hero put back where the use began.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

// The offsets are fixed because guest code shares this layout. The fields must keep their order
// and size.
struct Power50Instance {
  PowerInstance base;     // +0
  int32_t phase;          // +48, 0 wind-up, 1 strikes, 2 finish
  // Compared with the game tick; the strikes begin once the tick is equal or later.
  int32_t windUpEnd;      // +52, 0 until the wind-up began
  int32_t wait;           // +56, updates before the next strike step
  // Taken from the stat table in the wind-up, with the fraction cut off.
  int32_t mostStrikes;    // +60
  // Number of handles filled from index 0, at most 10.
  int32_t targetCount;    // +64
  int32_t strikes;        // +68
  int32_t current;        // +72, -1 before the first strike
  // Only consulted and changed with a single target.
  uint8_t hop;            // +76
  uint8_t pad77[3];
  uint32_t targets[10];   // +80, object handles
  math::Vec3f start;      // +120
  // Hero position just before the latest strike's dash; a random hop leaves it unchanged.
  math::Vec3f lastDash;   // +132
  uint32_t animation;     // +144
  uint32_t dashSound;     // +148

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void WindUp(X86Context& c, uint32_t self);
  static void StrikeStep(X86Context& c, uint32_t self);
  static void Finish(X86Context& c, uint32_t self);
  static uint8_t NextTarget(X86Context& c, uint32_t self);
  static void FaceTarget(X86Context& c, uint32_t self, int32_t index);
  static void RandomHop(X86Context& c, uint32_t self);
  static void AttachLimbTrails(X86Context& c, uint32_t self);
  static void TintOwner(X86Context& c, uint32_t self);
};
// Stops the build if an edit shifts the layout. 152 is also the size CreateInstance allocates.
static_assert(sizeof(Power50Instance) == 152 && offsetof(Power50Instance, hop) == 76 &&
              offsetof(Power50Instance, targets) == 80 && offsetof(Power50Instance, start) == 120 &&
              offsetof(Power50Instance, lastDash) == 132 && offsetof(Power50Instance, dashSound) == 148);

struct Power50 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

// Written into the first word of the descriptor and of each instance.
inline constexpr uint32_t kPower50Vtable = 0x1C0194;
inline constexpr uint32_t kPower50InstanceVtable = 0x1C01D4;

// The .cpp binds each method to one of these, and the tests call several by the bare number.
inline constexpr uint32_t kPower50ConstructAt = 0xBA3AB;
inline constexpr uint32_t kPower50CreateInstanceAt = 0xBAE5C;
inline constexpr uint32_t kPower50InstanceConstructAt = 0xBA7A5;
inline constexpr uint32_t kPower50InstanceUpdateAt = 0xBAEAA;
inline constexpr uint32_t kPower50InstanceWindUpAt = 0xBA87E;
inline constexpr uint32_t kPower50InstanceStrikeStepAt = 0xBAB2A;
inline constexpr uint32_t kPower50InstanceFinishAt = 0xBA5C1;
inline constexpr uint32_t kPower50InstanceNextTargetAt = 0xBA724;
inline constexpr uint32_t kPower50InstanceFaceTargetAt = 0xBA4E7;
inline constexpr uint32_t kPower50InstanceRandomHopAt = 0xBA617;
inline constexpr uint32_t kPower50InstanceAttachLimbTrailsAt = 0xBA415;
inline constexpr uint32_t kPower50InstanceTintOwnerAt = 0xBA3F7;
inline constexpr uint32_t kPower50InstanceDestructAt = 0xBA85B;
inline constexpr uint32_t kPower50InstanceDeletingDestructorAt = 0xBAE8E;

}  // namespace powers
