#pragma once
// Power 68: the strike combo of hero 12. A one-shot combo animation chosen by the level during
// which the power keeps the hero turned toward a target ahead and strikes it at the frame
// times that the text database lists for the hero, with a burst at a model node of the hero.
// The hero's rate factor is raised for the whole run and four coloured trails follow its limbs.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power73.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power68Instance {
  PowerInstance base;                 // +0
  PowerStrike strikes[kPowerStrikes];  // +48
  int32_t strikeCount;                // +96
  int32_t nextStrike;                 // +100
  int32_t endTick;                    // +104
  uint32_t animation;                 // +108
  uint32_t strikeMarker;              // +112

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void SetStrikeNodes(X86Context& c, uint32_t self);
  static void AttachTrails(X86Context& c, uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static uint32_t Vtable();
};
static_assert(sizeof(Power68Instance) == 116 && offsetof(Power68Instance, strikes) == 48 &&
              offsetof(Power68Instance, strikeCount) == 96 && offsetof(Power68Instance, strikeMarker) == 112);

struct Power68CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower68Vtable = 0x1C10C4;
inline constexpr uint32_t kPower68InstanceConstructAt = dispatch::TitleEntry(29, 0x6C0);
inline constexpr uint32_t kPower68InstanceDestructAt = dispatch::TitleEntry(29, 0x6C1);
inline constexpr uint32_t kPower68InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6C2);
inline constexpr uint32_t kPower68InstanceUpdateAt = dispatch::TitleEntry(29, 0x6C3);
inline constexpr uint32_t kPower68InstanceSetStrikeNodesAt = dispatch::TitleEntry(29, 0x6C4);
inline constexpr uint32_t kPower68InstanceAttachTrailsAt = dispatch::TitleEntry(29, 0x6C5);

// Values of the image that nobody has located; each stands in for the title's own.
// The combo animation by level, 0 to 5, 32 bytes apart.
GUEST_STAND_IN_TEXTS(kPower68Animations, 29, 0xD8000, 32, "p68_combo0", "p68_combo1", "p68_combo2", "p68_combo3",
                     "p68_combo4", "p68_combo5");
GUEST_STAND_IN_TEXT(kPower68KeyPrefix, 29, 0xD8100, "p68_");
GUEST_STAND_IN_TEXT(kPower68KeyTable, 29, 0xD8120, "strike_frames");
GUEST_STAND_IN_TEXT(kPower68StartSound, 29, 0xD8140, "p68_start");
// Found in the image: what the instance's constructor hands FindPackItem.
GUEST_LOCATE(kPower68StartSound, 0, InInstanceConstructor(kPower68Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower68Blend, 29, 0xD8160, 0.1f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower68Blend, 0, InInstanceConstructor(kPower68Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower68FrameTime, 29, 0xD8164, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower68RateCap, 29, 0xD8168, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower68TrailWidth, 29, 0xD816C, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower68TrailScale, 29, 0xD8170, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower68SearchRadius, 29, 0xD8174, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower68SearchSector, 29, 0xD8178, 45.0f);
GUEST_STAND_IN_VALUE(float, kPower68ImpactSize, 29, 0xD817C, 1.0f);

}  // namespace powers
