#pragma once
// RewardPickup: the experience pickup a defeated object drops. Thrown up and outwards, it
// falls and bounces, flies to the nearest hero once it has landed and that hero comes near,
// and on contact shares its experience between the players; left alone it fades and retires.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kRewardPickupVtable = 0x1C3E4C;
inline constexpr uint32_t kRewardPickupSize = 200;

struct RewardPickup {
  core::GameObject base;   // +0
  uint8_t active;          // +88 the last activation result
  uint8_t pad89[7];        // +89
  uint8_t renderPart[48];  // +96 MemberA
  uint8_t moving;          // +144 1 while thrown
  uint8_t large;           // +145
  uint8_t pad146[6];       // +146
  float ground;            // +152 only ever raised
  int32_t landingLatch;    // +156 non-zero until the first bounce
  int32_t value;           // +160 experience
  uint8_t pad164[4];       // +164
  math::Vec3f velocity;    // +168
  float attractSpeed;      // +180
  int32_t haloAlpha;       // +184
  int32_t coreAlpha;       // +188
  int32_t age;             // +192
  int32_t life;            // +196

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t value, uint32_t large);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Collect(X86Context& c, uint32_t self, uint32_t other);
  static void Fall(X86Context& c, uint32_t self);
  static uint8_t Attract(X86Context& c, uint32_t self);
};
static_assert(sizeof(RewardPickup) == kRewardPickupSize);
static_assert(offsetof(RewardPickup, active) == 88 && offsetof(RewardPickup, renderPart) == 96 &&
              offsetof(RewardPickup, moving) == 144 && offsetof(RewardPickup, large) == 145 &&
              offsetof(RewardPickup, ground) == 152 && offsetof(RewardPickup, landingLatch) == 156 &&
              offsetof(RewardPickup, value) == 160 && offsetof(RewardPickup, velocity) == 168 &&
              offsetof(RewardPickup, attractSpeed) == 180 && offsetof(RewardPickup, haloAlpha) == 184 &&
              offsetof(RewardPickup, coreAlpha) == 188 && offsetof(RewardPickup, age) == 192 &&
              offsetof(RewardPickup, life) == 196);

}  // namespace world
