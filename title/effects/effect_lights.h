#pragma once
// Effect lights: short-lived coloured point lights that ramp their colour and radius from
// start to end values, may follow another object, and retire themselves when done.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/main/game_state.h"

namespace effects {

struct EffectLight {
  core::GameObject base;
  mainloop::GridNode node;  // +88: the light record filed in the cell grid
  uint32_t target;          // +148: ObjectHandle to the object followed, empty for none
  float red, green, blue, alpha;
  float redStep, greenStep, blueStep, alphaStep;
  float radius;
  float radiusStep;
  int32_t endTick;         // game tick at which the light ends, -1 for none
  uint32_t allowNegative;  // non-zero: the colour may fall below 0, to the floor constant

  // EffectLight::EffectLight
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, float red, float green,
                            float blue, float alpha, float endRed, float endGreen, float endBlue, float endAlpha,
                            float radius, float endRadius, float nodeValue, float duration, uint32_t target,
                            uint32_t allowNegative);
  static void Update(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);  // EffectLight::~EffectLight
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(EffectLight) == 200);
static_assert(offsetof(EffectLight, node) == 88 && offsetof(EffectLight, target) == 148 &&
              offsetof(EffectLight, red) == 152 && offsetof(EffectLight, redStep) == 168 &&
              offsetof(EffectLight, radius) == 184 && offsetof(EffectLight, endTick) == 192 &&
              offsetof(EffectLight, allowNegative) == 196);

inline constexpr uint32_t kEffectLightVtable = 0x1B831C;

}  // namespace effects
