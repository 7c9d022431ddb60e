#pragma once
// Sprite and line lists: camera-facing textured quads and two-coloured line segments that any
// code queues for exactly one frame; the particle drawing callback draws and empties both.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace effects {

struct SpriteRecord {
  math::Vec3f position;
  float size;        // already scaled to the screen at queue time
  float depthBias;   // drawn this far closer to the camera
  uint8_t colour[4]; // red, green, blue, alpha 0..128
  uint32_t texture;  // TextureRecord; 0 once drawn
  int16_t rotation;  // Angle16
  int16_t flags;     // bit 1: additive blending
};
static_assert(sizeof(SpriteRecord) == 32 && offsetof(SpriteRecord, texture) == 24);

enum SpriteFlags : int16_t { kSpriteAdditive = 0x0002 };

struct LineRecord {
  math::Vec3f a;
  math::Vec3f b;
  uint8_t colourA[4];
  uint8_t colourB[4];
  uint32_t value;  // the caller's, carried and not read
};
static_assert(sizeof(LineRecord) == 36 && offsetof(LineRecord, colourB) == 28);

inline constexpr int32_t kSpriteCapacity = 256;
inline constexpr int32_t kLineCapacity = 512;
GUEST_DATA(kSprites, 0x3D64B0, kSpriteCapacity * sizeof(SpriteRecord));
GUEST_GLOBAL(int32_t, SpriteCount, 0x3D5A94);
GUEST_DATA(kLines, 0x3D84B0, kLineCapacity * sizeof(LineRecord));
GUEST_GLOBAL(int32_t, LineCount, 0x3453C8);

void QueueSprite(X86Context& c, float x, float y, float z, float depthBias, float size, int32_t red, int32_t green,
                 int32_t blue, int32_t alpha, uint32_t texture, int32_t rotation, int32_t flags);
void QueueLine(float ax, float ay, float az, float bx, float by, float bz, uint32_t redA, uint32_t greenA,
               uint32_t blueA, uint32_t alphaA, uint32_t redB, uint32_t greenB, uint32_t blueB, uint32_t alphaB,
               uint32_t value);
void DrawSpriteList(X86Context& c);
void DrawLineList(X86Context& c);
float TexelScale(X86Context& c, int32_t n);

}  // namespace effects
