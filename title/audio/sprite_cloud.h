#pragma once
// A level object that keeps a ring of up to 99 drifting, growing, fading and spinning
// sprites around its position while a player is near.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"

namespace audio {

inline constexpr uint32_t kSpriteCloudRing = 100;

struct CloudSprite {
  int16_t x, y;  // offsets from the object
  int16_t age;
  int16_t driftX, driftY;
};
static_assert(sizeof(CloudSprite) == 10);

struct SpriteCloud {
  core::GameObject base;
  uint32_t sprite;
  CloudSprite sprites[kSpriteCloudRing];
  uint16_t head;  // the oldest live sprite
  uint16_t tail;  // the next free record
  int32_t startColour[4];
  int32_t endColour[4];
  int32_t startSize;
  int32_t endSize;
  int32_t ageStep;
  int32_t driftScale;
  int32_t nudgeStrength;
  int16_t birthInterval;
  int16_t spinRate;
  float lifetime;
  float spread;
  float zOffset;
  int32_t nudgePeriod;
  int32_t nextNudge;
  int32_t tickCounter;

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t, uint32_t);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(SpriteCloud) == 1176 && offsetof(SpriteCloud, sprites) == 92 &&
              offsetof(SpriteCloud, head) == 1092 && offsetof(SpriteCloud, startColour) == 1096 &&
              offsetof(SpriteCloud, birthInterval) == 1148 && offsetof(SpriteCloud, lifetime) == 1152 &&
              offsetof(SpriteCloud, tickCounter) == 1172);

inline constexpr uint32_t kSpriteCloudVtable = 0x1BA97C;
inline constexpr uint32_t kConstructSpriteCloudAt = dispatch::TitleEntry(13, 0x91A);

// The sprite image the title keeps for the cloud (a game-state word).
GUEST_UNLOCATED_GLOBAL(uint32_t, SpriteCloudImage, 13, 0x97000, 0u);
// Stand-ins for the image's constants: the sprites' lifetime in seconds, the birth disc's
// radius scale, the height added to every sprite, the scale from the unit disc to offset
// units, the world size of one offset unit, the reach of a nearby player, the centre of a
// random fraction and the sprites' depth.
GUEST_STAND_IN_VALUE(float, kCloudLifetime, 13, 0x97004, 4.0f);
GUEST_STAND_IN_VALUE(float, kCloudSpread, 13, 0x97008, 1.0f);
GUEST_STAND_IN_VALUE(float, kCloudZOffset, 13, 0x9700C, 0.0f);
GUEST_STAND_IN_VALUE(float, kCloudOffsetScale, 13, 0x97010, 400.0f);
GUEST_STAND_IN_VALUE(float, kCloudUnit, 13, 0x97014, 0.01f);
// Found in the image: the offset unit, the one constant the cloud's draw multiplies the sprites' whole
// offsets and age by (the reach it hands IsNearAnyPlayer may be loaded onto the x87 stack too).
GUEST_LOCATE(kCloudUnit, 0,
             guest::InVirtual(0x1BA97C, core::kSlotDraw,
                              guest::FloatRead(0, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1).Within(1.0e-6, 1.0)));
GUEST_STAND_IN_VALUE(float, kCloudRadius, 13, 0x97018, 40.0f);
// Found in the image: the word the cloud's update hands IsNearAnyPlayer.
GUEST_LOCATE(kCloudRadius, 0,
             guest::InVirtual(0x1BA97C, core::kSlotUpdate,
                              guest::CallArgumentWord(0, 0x45EFD, 1, 1).Of(1).Within(0.01, 1.0e6)));
GUEST_STAND_IN_VALUE(float, kCloudRandomCentre, 13, 0x9701C, 0.5f);
GUEST_STAND_IN_VALUE(float, kCloudSpriteDepth, 13, 0x97020, 0.0f);
// Found in the image: the word the cloud's draw hands QueueSprite.
GUEST_LOCATE(kCloudSpriteDepth, 0,
             guest::InVirtual(0x1BA97C, core::kSlotDraw,
                              guest::CallArgumentWord(0, 0x606D9, 1, 3).Of(1).Within(-1.0e4, 1.0e4)));

}  // namespace audio

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace audio {

inline constexpr guest::Entry<kConstructSpriteCloudAt, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t, uint32_t)>
    kSpriteCloudConstruct;

}  // namespace audio
