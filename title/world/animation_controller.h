#pragma once
// The members through which a character drives its eight-track animation player: the
// player itself (AnimationPlayer8), the controller that plays, blends, advances and weights
// the owner's player, and the driver that pairs a controller with a route member.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/entries.h"

namespace world {

inline constexpr uint32_t kAnimationControllerVtable = 0x1BA0C4;
inline constexpr uint32_t kAnimationDriverVtable = 0x1BA120;
inline constexpr uint32_t kAnimationPlayer8Size = 264;
inline constexpr uint32_t kAnimationDriverSize = 168;

// Where the controller finds its owner's player and the results of the last step.
inline constexpr uint32_t kOwnerDisplacement = 124;  // two floats
inline constexpr uint32_t kOwnerStepWord = 132;      // 16 bits
inline constexpr uint32_t kOwnerPlayer = 164;        // AnimationPlayer8

struct AnimationController {
  uint32_t vtable;  // +0
  uint32_t owner;   // +4
  int16_t result;   // +8  low 16 bits of the last advance
  uint16_t pad10;   // +10

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(uint32_t self);
  static void Stop(X86Context& c, uint32_t self);
  static void Advance(X86Context& c, uint32_t self, uint32_t record, float rate);
  static void Play(X86Context& c, uint32_t self, uint16_t trackFlags, uint32_t animation, uint32_t mode);
  static uint32_t FlagClass(uint32_t self);
  static uint32_t TestFlags(uint32_t self, uint16_t mask);
  static void RotatedDisplacement(X86Context& c, uint32_t self, uint32_t out, int16_t angle);
  static uint16_t GetStepWord(uint32_t self);
  static uint32_t GetPlayer(uint32_t self);
  static void SetTrackWeight(uint32_t self, uint8_t index, float weight);
  static double GetTrackWeight(uint32_t self, uint8_t index);
};
static_assert(sizeof(AnimationController) == 12 && offsetof(AnimationController, result) == 8);

struct AnimationDriver {
  uint32_t vtable;                 // +0
  AnimationController controller;  // +4
  uint8_t route[152];              // +16 MemberH

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(X86Context& c, uint32_t self);
};
static_assert(sizeof(AnimationDriver) == kAnimationDriverSize && offsetof(AnimationDriver, route) == 16);

uint32_t AnimationPlayer8Construct(X86Context& c, uint32_t self);

// The members' constructors and destructors as the character classes call them.
inline constexpr guest::Entry<0xDF7F1, guest::Thiscall, uint32_t(uint32_t self, uint32_t owner)>
    kAnimationDriverConstruct;
inline constexpr guest::Entry<0xDED13, guest::Thiscall, void(uint32_t self)> kAnimationDriverDestroy;

}  // namespace world
