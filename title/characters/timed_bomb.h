#pragma once
// TimedBomb, the level's thrown bomb: it flies under its own motion until it lands, arms, and
// explodes 180 updates later over its blast radius; a carrier's hold pauses the countdown and a
// throw makes it explode on its first contact. A light blinks on it all along, each interval a
// fixed factor of the one before. Its values and names of the title's data are working values
// standing in for the game's own.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/members/animated_part.h"
#include "title/members/member_a.h"
#include "title/members/member_b.h"
#include "title/members/member_d.h"
#include "title/world/hit_point_members.h"

namespace characters {

struct TimedBomb {
  core::GameObject base;              // +0
  world::MemberG vitals;              // +88
  members::MemberA renderPart;        // +120
  members::MemberD carry;             // +168
  members::AnimatedPartHolder model;  // +180
  members::MemberB motion;            // +624
  uint32_t bombState;                 // +648 phase, countdown and blink bits below
  uint8_t tail652[4];                 // +652 the allocation's tail, not written by the class

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // TimedBomb::TimedBomb
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void FlyStep(X86Context& c, uint32_t self);
  static void LandedStep(uint32_t self);
  static void ArmedStep(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t IgnoresContact(X86Context& c, uint32_t self, uint32_t other);
};
static_assert(sizeof(TimedBomb) == 656);
static_assert(offsetof(TimedBomb, vitals) == 88 && offsetof(TimedBomb, renderPart) == 120 &&
              offsetof(TimedBomb, carry) == 168 && offsetof(TimedBomb, model) == 180 &&
              offsetof(TimedBomb, motion) == 624 && offsetof(TimedBomb, bombState) == 648);

// The bits of `bombState`.
inline constexpr uint32_t kBombPhaseMask = 0x3;              // 0 flying, 1 landed, 2 armed
inline constexpr uint32_t kBombCountdownShift = 2;           // 16 bits
inline constexpr uint32_t kBombCountdownMask = 0xFFFFu << 2;
inline constexpr uint32_t kBombBlinkOn = 1u << 18;
inline constexpr uint32_t kBombBlinkFramesShift = 19;        // 5 bits
inline constexpr uint32_t kBombBlinkPeriodShift = 24;        // 5 bits

uint32_t TimedBombVtable();

inline constexpr uint32_t kTimedBombConstructAt = 0x125575;
inline constexpr uint32_t kTimedBombDestroyAt = dispatch::TitleEntry(23, 0x6F0);
inline constexpr uint32_t kTimedBombDeletingDestructorAt = dispatch::TitleEntry(23, 0x6F1);
inline constexpr uint32_t kTimedBombUpdateFrameAt = dispatch::TitleEntry(23, 0x6F2);
inline constexpr uint32_t kTimedBombFlyStepAt = dispatch::TitleEntry(23, 0x6F3);
inline constexpr uint32_t kTimedBombLandedStepAt = dispatch::TitleEntry(23, 0x6F4);
inline constexpr uint32_t kTimedBombArmedStepAt = dispatch::TitleEntry(23, 0x6F5);
inline constexpr uint32_t kTimedBombDrawAt = dispatch::TitleEntry(23, 0x6F6);
inline constexpr uint32_t kTimedBombIgnoresContactAt = dispatch::TitleEntry(23, 0x6F7);

// The factor of each blink interval over the one before (a working choice).
GUEST_STAND_IN_VALUE(float, kBombBlinkDecay, 23, 0xDE000, 0.8f);
GUEST_STAND_IN_VALUE(float, kBombDamage, 23, 0xDE004, 40.0f);
GUEST_STAND_IN_VALUE(float, kBombEffectSize, 23, 0xDE008, 2.0f);
GUEST_STAND_IN_VALUE(float, kBombLandingBlend, 23, 0xDE00C, 0.1f);
GUEST_STAND_IN_TEXT(kBombPack, 23, 0xDE020, "bomb");
// Found in the image: what TimedBomb::TimedBomb hands FindPackItem.
GUEST_LOCATE(kBombPack, 0, guest::CallArgument(0x125575, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kBombLandingItem, 23, 0xDE030, "bomb_land");
GUEST_STAND_IN_TEXT(kBombIdleItem, 23, 0xDE040, "bomb_idle");
// Found in the image: what TimedBomb::TimedBomb hands FindPackItem.
GUEST_LOCATE(kBombIdleItem, 0, guest::CallArgument(0x125575, 0x53968, 1, 1).Of(1));
// Objects of this name let a flying bomb through.
GUEST_STAND_IN_TEXT(kBombPassThroughName, 23, 0xDE050, "bomb_thrower");
GUEST_STAND_IN_VALUE(float, kBombRadius, 23, 0xDE060, 1.5f);
// Found in the image: the radius TimedBomb::TimedBomb hands GameObject::SetIndexedWord8.
GUEST_LOCATE(kBombRadius, 0, guest::CallArgumentWord(0x125575, 0x5A1CB, 1, 0).Of(1).Within(0.0, 10000.0));
GUEST_STAND_IN_VALUE(float, kBombSizeFactor, 23, 0xDE064, 1.0f);
// Found in the image: the word TimedBomb::TimedBomb reads for its size factor, kept or handed to a
// setter, the one besides the radius it hands SetIndexedWord8 (read the same way when both are
// calls' arguments).
GUEST_LOCATE(kBombSizeFactor, 0, guest::WordRead(0x125575, 1).Of(1).OtherThan(guest::AddressOf(kBombRadius)).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kBombLightSize, 23, 0xDE068, 1.2f);
GUEST_STAND_IN_VALUE(float, kBombBlastRadius, 23, 0xDE06C, 12.0f);
// The texture record of the blinking light's sprite.
GUEST_UNLOCATED_GLOBAL(uint32_t, BombSpriteTexture, 23, 0xDE080, 0);

// The model node the light blinks at.
inline constexpr int32_t kBombLightNode = 1;

}  // namespace characters
