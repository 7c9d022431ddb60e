#pragma once
// Power 74 of hero index 14: held sweeping strikes. A start animation with one strike, a loop
// that strikes again and again while the button is held and energy lasts, and a closing
// animation with a final strike; each strike hits everything in a sweep in front of the hero.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power74Instance {
  PowerInstance base;     // +0
  int32_t phase;          // +48: 0 start, 1 loop, 2 closing
  int32_t endTick;        // +52
  uint32_t strikeMarker;  // +56, 0 when none is pending
  uint32_t animation;     // +60

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Strike(X86Context& c, uint32_t self, uint8_t final);
  static void AttachTrails(X86Context& c, uint32_t self, uint8_t closing);
};
static_assert(sizeof(Power74Instance) == 64 && offsetof(Power74Instance, phase) == 48 &&
              offsetof(Power74Instance, strikeMarker) == 56 && offsetof(Power74Instance, animation) == 60);


// The next loop strike's time (the variant's table), advancing the shared cursor.
float Power74NextStrikeTime(uint8_t variant);

inline constexpr uint32_t kPower74Descriptor = 0x1C1374;  // its table
inline constexpr uint32_t kPower74InstanceConstructAt = dispatch::TitleEntry(29, 0x6F0);
inline constexpr uint32_t kPower74InstanceDestructAt = dispatch::TitleEntry(29, 0x6F1);
inline constexpr uint32_t kPower74InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6F2);
inline constexpr uint32_t kPower74InstanceUpdateAt = dispatch::TitleEntry(29, 0x6F3);
inline constexpr uint32_t kPower74InstanceStrikeAt = dispatch::TitleEntry(29, 0x6F4);
inline constexpr uint32_t kPower74InstanceAttachTrailsAt = dispatch::TitleEntry(29, 0x6F5);
inline constexpr uint32_t kPower74NextStrikeTimeAt = dispatch::TitleEntry(29, 0x6F6);

// Which loop strike comes next, 0..5, shared by every use of the power.
GUEST_UNLOCATED_GLOBAL(int32_t, Power74StrikeCursor, 29, 0xDE000, 0);
using Power74StrikeTable = std::array<float, 6>;
// The loop's strike times in the animation's time units, for the plain form and the variant.
// Stand-ins for the image's tables; the plain table's first word is also the blend time.
GUEST_STAND_IN_VALUE(Power74StrikeTable, kPower74StrikeTimes, 29, 0xDE010,
                     (Power74StrikeTable{0.125f, 0.375f, 0.625f, 0.25f, 0.5f, 0.75f}));
GUEST_STAND_IN_VALUE(Power74StrikeTable, kPower74VariantStrikeTimes, 29, 0xDE030,
                     (Power74StrikeTable{0.1875f, 0.4375f, 0.6875f, 0.3125f, 0.5625f, 0.8125f}));

// Stand-ins for the image's animation names (variant form first in each pair) and constants.
GUEST_STAND_IN_TEXTS(kPower74AnimationNames, 29, 0xDE100, 32, "p74_start_alt", "p74_start", "p74_loop_alt", "p74_loop",
                     "p74_close_alt", "p74_close");
// Found in the image: the alternate start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower74AnimationNames, 0, InInstanceConstructor(kPower74Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
// Found in the image: the start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower74AnimationNames, 1, InInstanceConstructor(kPower74Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower74FirstStrike, 29, 0xDE050, 0.3125f);
GUEST_STAND_IN_VALUE(float, kPower74VariantFirstStrike, 29, 0xDE054, 0.375f);
GUEST_STAND_IN_VALUE(float, kPower74ClosingStrike, 29, 0xDE058, 0.4375f);
GUEST_STAND_IN_VALUE(float, kPower74RadiusFactor, 29, 0xDE05C, 2.5f);
GUEST_STAND_IN_VALUE(float, kPower74SectorAngle, 29, 0xDE060, 1.25f);
GUEST_STAND_IN_VALUE(float, kPower74TrailWidth, 29, 0xDE064, 3.0f);

}  // namespace powers
