#pragma once
// Power 78 of hero index 13: a held cone blast. After the start animation a cone opens from
// node 8 of the hero's model over 24 ticks, filled with particles every step; the objects in
// it are collected every 6 ticks, struck every 60 and given a timed component. The instance
// keeps power 4's layout, whose cone step and particle count it shares.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power04.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power78Instance {
  PowerInstance base;       // +0
  uint32_t words48[3];      // +48
  math::Vec3f coneOrigin;   // +60, node 8 of the owner's model
  math::Vec3f coneAxis;     // +72
  math::Vec3f coneEdgeA;    // +84
  math::Vec3f coneEdgeB;    // +96
  math::Vec3f coneUp;       // +108
  float coneOpen;           // +120, 0..1
  float coneRadius;         // +124
  uint32_t word128;         // +128
  float coneAngle;          // +132
  int32_t openStartTick;    // +136
  int32_t openEndTick;      // +140
  int32_t startAnimEndTick; // +144
  uint32_t word148;         // +148
  int32_t heldSound;        // +152, -1 none
  int32_t holdCount;        // +156

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  // Damages an object that may be struck and throws r hit effects on it.
  static void StrikeObject(X86Context& c, uint32_t self, int32_t mode, uint32_t object);
  // The step's particles: bursts at the edges while the cone opens, then points inside it.
  static void FillCone(X86Context& c, uint32_t self);
  // A point of the cone at the share t of its reach, spread between the edges and along the up.
  static void ConePoint(X86Context& c, uint32_t self, uint32_t out, float t);
  // Now and then one of the first two templates, and now and then the third.
  static void EmitAt(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
};
static_assert(sizeof(Power78Instance) == sizeof(Power04Instance) &&
              offsetof(Power78Instance, coneOrigin) == offsetof(Power04Instance, origin) &&
              offsetof(Power78Instance, coneUp) == offsetof(Power04Instance, normal) &&
              offsetof(Power78Instance, coneOpen) == offsetof(Power04Instance, spread) &&
              offsetof(Power78Instance, coneRadius) == offsetof(Power04Instance, reach) &&
              offsetof(Power78Instance, coneAngle) == offsetof(Power04Instance, angle) &&
              offsetof(Power78Instance, openStartTick) == offsetof(Power04Instance, startTick) &&
              offsetof(Power78Instance, openEndTick) == offsetof(Power04Instance, fullSpreadTick) &&
              offsetof(Power78Instance, heldSound) == offsetof(Power04Instance, heldSound) &&
              offsetof(Power78Instance, holdCount) == offsetof(Power04Instance, activeUpdates));

inline constexpr uint32_t kPower78Descriptor = 0x1C15F0;  // its table
// The instance's further slot, after Draw.
inline constexpr uint32_t kPower78StrikeObjectSlot = 5;

inline constexpr uint32_t kPower78InstanceConstructAt = dispatch::TitleEntry(29, 0x720);
inline constexpr uint32_t kPower78InstanceDestructAt = dispatch::TitleEntry(29, 0x721);
inline constexpr uint32_t kPower78InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x722);
inline constexpr uint32_t kPower78InstanceUpdateAt = dispatch::TitleEntry(29, 0x723);
inline constexpr uint32_t kPower78StrikeObjectAt = dispatch::TitleEntry(29, 0x724);
inline constexpr uint32_t kPower78FillConeAt = dispatch::TitleEntry(29, 0x725);
inline constexpr uint32_t kPower78ConePointAt = dispatch::TitleEntry(29, 0x726);
inline constexpr uint32_t kPower78EmitAtAt = 0xC8D38;

// The cone's particle templates.
inline constexpr uint32_t kPower78DefA = 0x44EC00, kPower78DefB = 0x44EC58, kPower78DefC = 0x44ECB0;

// Stand-ins for the image's names (variant form first in each pair) and constants.
GUEST_STAND_IN_TEXTS(kPower78Names, 29, 0xE4000, 32, "p78_start_alt", "p78_start", "p78_pose_alt", "p78_pose",
                     "p78_layer", "p78_close_alt", "p78_close", "p78_start_snd", "p78_held_snd");
// Found in the image: the alternate start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower78Names, 0, InInstanceConstructor(kPower78Descriptor, 3, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
// Found in the image: the start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower78Names, 1, InInstanceConstructor(kPower78Descriptor, 3, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower78Blend, 29, 0xE4200, 0.125f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower78Blend, 0, InInstanceConstructor(kPower78Descriptor, 3, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower78QueryFactor, 29, 0xE4204, 1.5f);
GUEST_STAND_IN_VALUE(float, kPower78TimingFactor, 29, 0xE4208, 60.0f);
GUEST_STAND_IN_VALUE(float, kPower78EdgeChance, 29, 0xE420C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower78EdgeJitter, 29, 0xE4210, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower78Half, 29, 0xE4214, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower78FillThreshold, 29, 0xE4218, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower78FillSpread, 29, 0xE421C, 20.0f);
GUEST_STAND_IN_VALUE(float, kPower78EmitSpeed, 29, 0xE4220, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower78UpSpread, 29, 0xE4224, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower78ChanceAB, 29, 0xE4228, 0.75f);
// Found in the image: the chances Power78Instance::EmitAt tests, each the one float it compares with
// the answer of its own draw of PowerInstance::RandomFloat (guest 0x9D3DE): the first draw decides the
// first or second template's particle, the second the third's.
GUEST_LOCATE(kPower78ChanceAB, 0, guest::FloatRead(0xC8D38, 1).ComparedWithTheAnswerOf(0x9D3DE, 1).OfDistinct(1).Within(0.0, 1.0));
GUEST_STAND_IN_VALUE(float, kPower78ChanceC, 29, 0xE422C, 0.25f);
GUEST_LOCATE(kPower78ChanceC, 0, guest::FloatRead(0xC8D38, 1).ComparedWithTheAnswerOf(0x9D3DE, 2).OfDistinct(1).Within(0.0, 1.0));
GUEST_STAND_IN_VALUE(float, kPower78HitHeight, 29, 0xE4230, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower78HitCentre, 29, 0xE4234, 0.25f);

}  // namespace powers
