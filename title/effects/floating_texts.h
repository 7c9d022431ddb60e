#pragma once
// Floating text objects: a short text shown at a point of the world, projected to the screen
// every frame with a small random offset, fading out over its last 30 updates.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace effects {

inline constexpr uint32_t kFloatingTextNarrowMax = 9;
inline constexpr uint32_t kFloatingTextWideMax = 16;

struct FloatingTextObject {
  core::GameObject base;
  char text[kFloatingTextNarrowMax + 1];          // +88
  uint16_t wideText[kFloatingTextWideMax + 1];    // +98, UTF-16
  int32_t offsetX;                                // +132
  int32_t offsetY;
  float valueA;          // +140: kept for the caller, not read here
  uint32_t flag;         // +144: picks the colour
  float valueB;          // +148: kept for the caller, not read here
  int32_t kind;          // +152: 0, 1 or 2
  uint32_t noNarrowText; // +156: 1 when the wide text is drawn
  int16_t alpha;         // +160
  int16_t life;          // +162: updates left
  uint32_t pad164;

  // FloatingTextObject::FloatingTextObject
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t text, uint32_t flag,
                            float valueB, float valueA, int32_t kind, uint32_t wideText);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(FloatingTextObject) == 168);
static_assert(offsetof(FloatingTextObject, text) == 88 && offsetof(FloatingTextObject, wideText) == 98 &&
              offsetof(FloatingTextObject, offsetX) == 132 && offsetof(FloatingTextObject, valueA) == 140 &&
              offsetof(FloatingTextObject, kind) == 152 && offsetof(FloatingTextObject, alpha) == 160 &&
              offsetof(FloatingTextObject, life) == 162);

inline constexpr uint32_t kFloatingTextVtable = 0x1B816C;
// The words that gate the drawing: drawing switched on, the overlay state and a pause byte.
inline constexpr uint32_t kFloatingTextEnabledWord = 0x2AE2E0;
inline constexpr uint32_t kFloatingTextOverlayWord = 0x2C44EC;
inline constexpr uint32_t kFloatingTextPauseByte = 0x2C2EFC;
inline constexpr uint32_t kFloatingTextViewStateWord = 0x2C2FA4;
inline constexpr uint32_t kFloatingTextViewProjection = 0x4466E8;

}  // namespace effects
