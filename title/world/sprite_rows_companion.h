#pragma once
// SpriteRowsCompanion, the 56-byte companion a ListedWorldObject keeps in companion mode 1: each
// active frame it queues four rows of sprites across its owner's width, and its second
// operation counts its fade down and lays four rows of trail pairs, setting the owner's mode to
// 2 when the countdown runs out.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kSpriteRowsCompanionVtable = 0x1C60A4;

struct SpriteRowsCompanion {
  uint32_t vtable;      // +0
  uint32_t owner;       // +4  ListedWorldObject
  uint32_t rows[3];     // +8  trail-pair handles of rows 1 to 3
  float top;            // +20 owner's z + height at construction
  float base;           // +24 owner's z at construction
  int32_t word28;       // +28 0
  int32_t word32;       // +32 1
  uint32_t extent;      // +36 copy of the owner's +24
  uint8_t byte40;       // +40 1
  uint8_t pad41[3];
  uint32_t row0;        // +44 trail-pair handle of row 0
  int32_t countdown;    // +48 90; counted down in owner mode 1
  float brightness;     // +52 1.0; rewritten from the countdown

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // SpriteRowsCompanion::SpriteRowsCompanion
  static void Update(X86Context& c, uint32_t self);
  static void UpdateTrailRows(X86Context& c, uint32_t self);
};
static_assert(sizeof(SpriteRowsCompanion) == 56 && offsetof(SpriteRowsCompanion, top) == 20 &&
              offsetof(SpriteRowsCompanion, extent) == 36 && offsetof(SpriteRowsCompanion, row0) == 44 &&
              offsetof(SpriteRowsCompanion, countdown) == 48 && offsetof(SpriteRowsCompanion, brightness) == 52);

}  // namespace world
