#pragma once
// Two small objects that show an effect for a fixed number of updates and then retire: an
// orange glow sprite with a pulsing size, and a model drawn three times around a point,
// spinning and tinted.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace effects {

struct GlowSpriteObject {
  core::GameObject base;
  int16_t countdown;  // +88: 100 at creation
  uint16_t pad90;

  // GlowSpriteObject::GlowSpriteObject
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(GlowSpriteObject) == 92 && offsetof(GlowSpriteObject, countdown) == 88);

struct SpinningModelObject {
  core::GameObject base;
  int32_t left;   // +88: updates left
  int32_t total;  // +92: the duration given
  int16_t red, green, blue;
  int16_t extra;  // +102: kept, not read here
  uint32_t model;       // +104: pack item
  uint32_t secondItem;  // +108

  // SpinningModelObject::SpinningModelObject
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t duration, int32_t red,
                            int32_t green, int32_t blue, uint32_t extra, uint32_t modelPack, uint32_t modelItem,
                            uint32_t secondPack, uint32_t secondItem);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(SpinningModelObject) == 112 && offsetof(SpinningModelObject, red) == 96 &&
              offsetof(SpinningModelObject, extra) == 102 && offsetof(SpinningModelObject, model) == 104);

inline constexpr uint32_t kGlowSpriteVtable = 0x1B80B4;
inline constexpr uint32_t kSpinningModelVtable = 0x1B8264;
inline constexpr uint32_t kGlowParticleTemplate = 0x2C1D40;
inline constexpr uint32_t kGlowSpriteTextureWord = 0x2C2FD8;
// The model draw byte the spinning model sets for its draw and puts back.
inline constexpr uint32_t kSpinDrawByte = 0x3165FC;

}  // namespace effects
