#pragma once
// Power 73: the timed strike sequence of hero 14. A one-shot strike animation during which the
// power keeps the hero turned toward a target ahead and strikes it at the frame times that the
// text database lists for the hero and the level; the last strike pushes the target away. The
// hero's rate factor is raised for the whole run and six dark trails follow its limbs.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

// One strike of the timed strike powers (68 and 73): its time on the animation and, in the low
// 5 bits of the word, the model node of the hero at which its burst appears. Constructed by
// the routine at 0xA7BAD.
struct PowerStrike {
  float time;     // +0
  uint16_t word;  // +4
  uint16_t pad6;
};
static_assert(sizeof(PowerStrike) == 8);
inline constexpr uint32_t kPowerStrikes = 6;
inline constexpr uint32_t kPowerStrikeNodeBits = 0x1F;
inline constexpr uint32_t kPowerStrikeKeySize = 16;
inline constexpr uint32_t kPowerStrikeFrameSlots = 8;
inline constexpr uint32_t kPowerStrikeHasEntrySlot = 14;

// Reads the strike times that the text database lists for the owner's hero under the prefix,
// for one animation, into the six strikes at `strikes` (frame numbers times frameTime);
// returns how many were read, 0 when the database has no entry.
int32_t ReadPowerStrikeTimes(X86Context& c, uint32_t owner, uint32_t prefix, uint32_t table, uint32_t animationName,
                             float frameTime, uint32_t strikes);

struct Power73Instance {
  PowerInstance base;              // +0
  int32_t endTick;                 // +48
  uint32_t strikeMarker;           // +52
  uint32_t animation;              // +56
  PowerStrike strikes[kPowerStrikes];  // +60
  int32_t strikeCount;             // +108
  int32_t nextStrike;              // +112

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a4, uint32_t a3, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static uint32_t Vtable();
};
static_assert(sizeof(Power73Instance) == 116 && offsetof(Power73Instance, strikes) == 60 &&
              offsetof(Power73Instance, strikeCount) == 108 && offsetof(Power73Instance, nextStrike) == 112);

struct Power73CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower73Vtable = 0x1C1240;
inline constexpr uint32_t kPower73InstanceConstructAt = dispatch::TitleEntry(29, 0x6E0);
inline constexpr uint32_t kPower73InstanceDestructAt = dispatch::TitleEntry(29, 0x6E1);
inline constexpr uint32_t kPower73InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6E2);
inline constexpr uint32_t kPower73InstanceUpdateAt = dispatch::TitleEntry(29, 0x6E3);

// Values of the image that nobody has located; each stands in for the title's own.
// The strike animation by level, 0 to 5, 32 bytes apart.
GUEST_STAND_IN_TEXTS(kPower73Animations, 29, 0xDC000, 32, "p73_strike0", "p73_strike1", "p73_strike2",
                     "p73_strike3", "p73_strike4", "p73_strike5");
GUEST_STAND_IN_TEXT(kPower73KeyPrefix, 29, 0xDC100, "p73_");
GUEST_STAND_IN_TEXT(kPower73KeyTable, 29, 0xDC120, "strike_frames");
GUEST_STAND_IN_TEXT(kPower73StartSound, 29, 0xDC140, "p73_start");
// Found in the image: what the instance's constructor hands FindPackItem.
GUEST_LOCATE(kPower73StartSound, 0, InInstanceConstructor(kPower73Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower73Blend, 29, 0xDC160, 0.1f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower73Blend, 0, InInstanceConstructor(kPower73Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower73FrameTime, 29, 0xDC164, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower73RateCap, 29, 0xDC168, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower73TrailWidth, 29, 0xDC16C, 0.1f);
// Found in the image: the width the instance's constructor hands its first trail (AttachTrailComponentMode3).
GUEST_LOCATE(kPower73TrailWidth, 0, InInstanceConstructor(kPower73Vtable, 2, guest::CallArgumentWord(0, 0x33914, 1, 5).InTheOrderTheyRun().Within(0.0, 10000.0)));
GUEST_STAND_IN_VALUE(float, kPower73SearchRadius, 29, 0xDC170, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower73SearchSector, 29, 0xDC174, 45.0f);
GUEST_STAND_IN_VALUE(float, kPower73Push, 29, 0xDC178, 10.0f);

}  // namespace powers
