#pragma once
// Power 66: a one-shot ground blast. At the impact point of the hero's blast animation a blast
// component is attached at node 19 of the hero's model, the controllers rumble and everything
// within the blast radius and below a height limit above the hero takes the power's damage;
// the power ends when the animation has played out.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/sound_name_components.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power66Instance {
  PowerInstance base;      // +0
  int32_t endTick;         // +48
  uint32_t impactMarker;   // +52, stays set after the impact
  uint32_t animation;      // +56

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  // The instance's table.
  static uint32_t Vtable();
};
static_assert(sizeof(Power66Instance) == 60 && offsetof(Power66Instance, endTick) == 48 &&
              offsetof(Power66Instance, impactMarker) == 52 && offsetof(Power66Instance, animation) == 56);

struct Power66CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower66Vtable = 0x1C0C3C;
inline constexpr uint32_t kPower66InstanceConstructAt = dispatch::TitleEntry(29, 0x670);
inline constexpr uint32_t kPower66InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x671);
inline constexpr uint32_t kPower66InstanceUpdateAt = 0xC2C7E;
inline constexpr uint32_t kPower66BlastTemplate = 0x44E780;
// The positional sound component's attach: it plays a sound item of a pack on its object.
using components::kAttachPositionalSoundComponentAt;

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower66Animation, 29, 0xCE000, "p66_blast");
// Found in the image: the animation name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower66Animation, 0, InInstanceConstructor(kPower66Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower66Sound, 29, 0xCE020, "p66_blast_sound");
// Found in the image: the item the instance's constructor hands its sound component.
GUEST_LOCATE(kPower66Sound, 0, InInstanceConstructor(kPower66Vtable, 2, guest::CallArgument(0, 0x35F35, 1, 2).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower66Blend, 29, 0xCE040, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower66Blend, 0, InInstanceConstructor(kPower66Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower66ImpactTime, 29, 0xCE044, 0.5f);
// Found in the image: the time of the instance's marker (AnimationPlayer::AddMarker).
GUEST_LOCATE(kPower66ImpactTime, 0, InInstanceConstructor(kPower66Vtable, 2, guest::CallArgumentWord(0, 0x153A3, 1, 1).Of(1).Within(0.0, 100.0)));
GUEST_STAND_IN_VALUE(float, kPower66SoundStart, 29, 0xCE048, 1.0f);
// Found in the image: the start value the instance's constructor hands its sound component.
GUEST_LOCATE(kPower66SoundStart, 0, InInstanceConstructor(kPower66Vtable, 2, guest::CallArgumentWord(0, 0x35F35, 1, 3).Of(1).Within(-10000.0, 10000.0)));
// The circle's radius grows by the first value a level from the second.
GUEST_STAND_IN_VALUE(float, kPower66CirclePerLevel, 29, 0xCE04C, 0.5f);
// Found in the image: Power66Instance::Update's floats, each told by what it does and where its result
// lands: the circle's growth per level (multiplied) and base (added) in the radius it hands
// PointOnCircle (guest 0x3C4EE, argument 4), the blast radius's factor (multiplied) and the size added
// to it in the size it hands AttachTypedComponentE (guest 0x33E11, argument 2); the rumble's two land
// in RumbleAllPlayers.
GUEST_LOCATE(kPower66CirclePerLevel, 0,
             guest::FloatRead(kPower66InstanceUpdateAt, 1).For(guest::kMultiplied).CarriedAs(0x3C4EE, 4).OfDistinct(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower66CircleBase, 29, 0xCE050, 1.5f);
GUEST_LOCATE(kPower66CircleBase, 0,
             guest::FloatRead(kPower66InstanceUpdateAt, 1).For(guest::kAdded).CarriedAs(0x3C4EE, 4).OfDistinct(1).Within(-1.0e4, 1.0e4));
// The blast radius is the stat times this factor.
GUEST_STAND_IN_VALUE(float, kPower66RadiusFactor, 29, 0xCE054, 1.0f);
GUEST_LOCATE(kPower66RadiusFactor, 0,
             guest::FloatRead(kPower66InstanceUpdateAt, 1).For(guest::kMultiplied).CarriedAs(0x33E11, 2).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower66BlastSize, 29, 0xCE058, 1.0f);
GUEST_LOCATE(kPower66BlastSize, 0,
             guest::FloatRead(kPower66InstanceUpdateAt, 1).For(guest::kAdded).CarriedAs(0x33E11, 2).OfDistinct(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower66BlastSecond, 29, 0xCE05C, 0.5f);
// Found in the image: the word Power66Instance::Update hands AttachTypedComponentE.
GUEST_LOCATE(kPower66BlastSecond, 0, guest::CallArgumentWord(0xC2C7E, 0x33E11, 1, 3).Of(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower66RumblePerLevel, 29, 0xCE060, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower66RumbleBase, 29, 0xCE064, 0.3f);
// Objects higher than the hero's height times this above its feet are spared.
GUEST_STAND_IN_VALUE(float, kPower66HeightFactor, 29, 0xCE068, 1.5f);

}  // namespace powers
