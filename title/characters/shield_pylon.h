#pragma once
// ShieldPylon, the world objects that feed NpcType07's phase-two shield: dormant and immune
// until the shield first goes up, then active, throwing effects at NpcType07 and open to
// hits; each one's end lowers NpcType07's count of standing pylons. Its values and names of the
// title's data are working values standing in for the game's own.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/members/animated_part.h"
#include "title/world/world_object.h"

namespace characters {

struct ShieldPylon {
  world::WorldObject base;            // +0
  members::AnimatedPartHolder model;  // +248
  uint8_t dormant;                    // +692 hits are ignored while set
  uint8_t pad693[3];
  uint32_t idleAnimation;             // +696 pack item
  uint8_t pad700[4];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // ShieldPylon::ShieldPylon
  static void Destroy(X86Context& c, uint32_t self);  // ShieldPylon::~ShieldPylon
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static void UpdateFrame(X86Context& c, uint32_t self);
};
static_assert(sizeof(ShieldPylon) == 704 && offsetof(ShieldPylon, model) == 248 &&
              offsetof(ShieldPylon, dormant) == 692 && offsetof(ShieldPylon, idleAnimation) == 696);

inline constexpr uint32_t kShieldPylonConstructAt = 0x130B6C;
inline constexpr uint32_t kShieldPylonDestroyAt = dispatch::TitleEntry(24, 0x150);
inline constexpr uint32_t kShieldPylonDeletingDestructorAt = dispatch::TitleEntry(24, 0x151);
inline constexpr uint32_t kShieldPylonOnHitAt = dispatch::TitleEntry(24, 0x152);
inline constexpr uint32_t kShieldPylonUpdateFrameAt = dispatch::TitleEntry(24, 0x153);

uint32_t ShieldPylonVtable();

GUEST_STAND_IN_TEXT(kShieldPylonPack, 24, 0x2A000, "pylon");
// Found in the image: what ShieldPylon::ShieldPylon hands FindPackItem.
GUEST_LOCATE(kShieldPylonPack, 0, guest::CallArgument(0x130B6C, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kShieldPylonIdle, 24, 0x2A010, "pylon_idle");
// Found in the image: what ShieldPylon::ShieldPylon hands FindPackItem.
GUEST_LOCATE(kShieldPylonIdle, 0, guest::CallArgument(0x130B6C, 0x53968, 1, 1).Of(1));
// A hit of exactly this amount does nothing (the shield's own feedback).
GUEST_STAND_IN_VALUE(float, kShieldPylonIgnoredHit, 24, 0x2A020, 0.0f);
// Waking with the shield, and the effects thrown at NpcType07.
GUEST_STAND_IN_TEXT(kShieldPylonWake, 24, 0x2A040, "pylon_wake");
GUEST_STAND_IN_TEXT(kShieldPylonActive, 24, 0x2A060, "pylon_active");
GUEST_STAND_IN_TEXT(kShieldPylonEffectName, 24, 0x2A080, "pylon_spark");
GUEST_STAND_IN_VALUE(float, kShieldPylonWakeBlend, 24, 0x2A100, 0.25f);
GUEST_STAND_IN_VALUE(float, kShieldPylonEffectHeight, 24, 0x2A104, 3.0f);
GUEST_STAND_IN_VALUE(float, kShieldPylonPairSize, 24, 0x2A108, 1.5f);
GUEST_STAND_IN_VALUE(float, kShieldPylonSegmentA, 24, 0x2A10C, 0.5f);
GUEST_STAND_IN_VALUE(float, kShieldPylonSegmentB, 24, 0x2A110, 0.25f);
GUEST_STAND_IN_VALUE(int32_t, kShieldPylonEffectKind, 24, 0x2A114, 16);

}  // namespace characters
