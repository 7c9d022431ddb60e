#pragma once
// Power 64: the held stream of hero 11. A wind-up, then a looping stream animation and sound
// while particles spray forward from node 8 of the hero's model and what is in front takes
// damage every tenth tick; free for 60 steps, then charged each step until the input is
// released or the energy runs out, when a closing animation plays and the power ends with it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power64Instance {
  PowerInstance base;          // +0
  uint8_t particleGroup[56];   // +48, a ParticleGroupRef
  int32_t phase;               // +104: 0 wind-up, 1 holding, 2 closing
  int32_t endTick;             // +108
  int32_t sound;               // +112, the loop; -1 none
  uint32_t animation;          // +116
  int32_t holdSteps;           // +120

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static void EmitStream(X86Context& c, uint32_t self);
  static void DamageStep(X86Context& c, uint32_t self, uint8_t force);
  static uint32_t Vtable();
};
static_assert(sizeof(Power64Instance) == 124 && offsetof(Power64Instance, phase) == 104 &&
              offsetof(Power64Instance, endTick) == 108 && offsetof(Power64Instance, sound) == 112 &&
              offsetof(Power64Instance, animation) == 116 && offsetof(Power64Instance, holdSteps) == 120);

struct Power64CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower64Vtable = 0x1C0E0C;
inline constexpr uint32_t kPower64InstanceConstructAt = dispatch::TitleEntry(29, 0x690);
inline constexpr uint32_t kPower64InstanceDestructAt = dispatch::TitleEntry(29, 0x691);
inline constexpr uint32_t kPower64InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x692);
inline constexpr uint32_t kPower64InstanceUpdateAt = dispatch::TitleEntry(29, 0x693);
inline constexpr uint32_t kPower64InstanceDamageStepAt = dispatch::TitleEntry(29, 0x694);
inline constexpr uint32_t kPower64InstanceEmitStreamAt = 0xC382B;
inline constexpr uint32_t kPower64StreamTemplate = 0x44E888;
inline constexpr uint32_t kPower64StreamSecondTemplate = 0x44E8E0;

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower64WindUpAlt, 29, 0xCA000, "p64_windup_alt");
// Found in the image: the alternate wind-up name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower64WindUpAlt, 0, InInstanceConstructor(kPower64Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower64WindUp, 29, 0xCA020, "p64_windup");
// Found in the image: the wind-up name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower64WindUp, 0, InInstanceConstructor(kPower64Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_TEXT(kPower64StreamAlt, 29, 0xCA040, "p64_stream_alt");
GUEST_STAND_IN_TEXT(kPower64Stream, 29, 0xCA060, "p64_stream");
GUEST_STAND_IN_TEXT(kPower64Overlay, 29, 0xCA080, "p64_arm");
GUEST_STAND_IN_TEXT(kPower64StartSound, 29, 0xCA0A0, "p64_start");
GUEST_STAND_IN_TEXT(kPower64LoopSound, 29, 0xCA0C0, "p64_loop");
GUEST_STAND_IN_TEXT(kPower64CloseSound, 29, 0xCA0E0, "p64_close");
GUEST_STAND_IN_VALUE(float, kPower64Blend, 29, 0xCA100, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower64Blend, 0, InInstanceConstructor(kPower64Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower64CloseBlend, 29, 0xCA104, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower64Channel, 29, 0xCA108, 0.3f);
// Range: the stat times the factor, at most the cap; speed: range - offset, at least the floor.
GUEST_STAND_IN_VALUE(float, kPower64RangeFactor, 29, 0xCA10C, 1.0f);
// Found in the image: the stream's range factor, the float EmitStream multiplies into one product (the
// stat; the spread scales the three components of each direction, the cap the product is held to is
// compared).
GUEST_LOCATE(kPower64RangeFactor, 0,
             guest::FloatRead(kPower64InstanceEmitStreamAt, 1).For(guest::kMultiplied).InProducts(1).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower64RangeCap, 29, 0xCA110, 60.0f);
GUEST_UNREACHED(kPower64RangeCap, 0, "Power64Instance::EmitStream",
                "the stream compares two constants with what it works out, the cap the range is held below and the "
                "floor the speed is held above; which is which is told only by the sense of each compare, which a "
                "compiler writes as it likes (a branch either way round, a conditional move), and by where each is "
                "read, which is its compiler's too");
GUEST_STAND_IN_VALUE(float, kPower64SpeedOffset, 29, 0xCA114, 5.0f);
GUEST_STAND_IN_VALUE(float, kPower64SpeedFloor, 29, 0xCA118, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower64Spread, 29, 0xCA11C, 2.0f);
// The damage each tenth tick is the scaled value times both factors.
GUEST_STAND_IN_VALUE(float, kPower64DamageFactorA, 29, 0xCA120, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower64DamageFactorB, 29, 0xCA124, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower64Sector, 29, 0xCA128, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower64PushFactor, 29, 0xCA12C, 1.0f);

}  // namespace powers
