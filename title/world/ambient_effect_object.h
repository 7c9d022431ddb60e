#pragma once
// AmbientEffectObject: a placed object that fills the space around the viewer with particles
// from two emitters every step while it is enabled. Its placement's integer properties set
// the emitters, a global wind it switches on and off on a random timer, a level flag bit and a
// two-phase event timer that snapshots the draw settings. Up to four register in a global table
// through which a script command enables them by name.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kAmbientEffectVtable = 0x1C2E64;
inline constexpr uint32_t kAmbientEffectSize = 704;
// The table has room for this many registered objects.
inline constexpr uint32_t kAmbientEffectSlots = 4;

// The template parameters of one emitter, as the placement gives them.
struct AmbientEmitterDef {
  uint8_t b[8];   // +0
  int16_t w[3];   // +8
  uint8_t c[3];   // +14
};
static_assert(sizeof(AmbientEmitterDef) == 18 && offsetof(AmbientEmitterDef, c) == 14);

// How one emitter throws its particles.
struct AmbientEmitterMotion {
  int32_t count;        // +0 particles per step
  int32_t speed;        // +4
  int32_t speedSpread;  // +8
  int32_t angleA;       // +12 low 16 bits used
  int32_t angleASpread; // +16
  int32_t angleB;       // +20 low 16 bits used
  int32_t angleBSpread; // +24
  int32_t wind;         // +28 wind factor
};
static_assert(sizeof(AmbientEmitterMotion) == 32);

struct AmbientRecord {
  math::Vec3f offset;
  uint32_t time;
};
static_assert(sizeof(AmbientRecord) == 16);

struct AmbientEffectObject {
  core::GameObject base;              // +0
  AmbientRecord records[6];           // +88
  uint8_t snapshot[56];               // +184 draw settings
  uint8_t eventPhase;                 // +240 0 normal, 1 event
  uint8_t pad241[3];
  uint32_t eventEnd;                  // +244
  AmbientEmitterDef def1;             // +248
  uint8_t pad266[54];
  uint8_t template1[88];              // +320 DrawableDef
  AmbientEmitterMotion motion1;       // +408
  AmbientEmitterDef def2;             // +440
  uint8_t pad458[54];
  uint8_t template2[88];              // +512 DrawableDef
  AmbientEmitterMotion motion2;       // +600
  int32_t windOn;                     // +632 game ticks
  int32_t windOff;                    // +636
  int32_t windAngle;                  // +640 low 16 bits used
  uint32_t windSwitch;                // +644 game tick of the next switch
  uint8_t levelFlag;                  // +648
  uint8_t pad649[3];
  int32_t eventTime;                  // +652
  int32_t normalTime;                 // +656
  int32_t eventAngle;                 // +660
  int32_t unused[9];                  // +664
  uint8_t enabled;                    // +700
  uint8_t pad701[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // AmbientEffectObject::AmbientEffectObject
  static void ReadProperties(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(AmbientEffectObject) == kAmbientEffectSize);
static_assert(offsetof(AmbientEffectObject, snapshot) == 184 && offsetof(AmbientEffectObject, eventEnd) == 244 &&
              offsetof(AmbientEffectObject, def1) == 248 && offsetof(AmbientEffectObject, template1) == 320 &&
              offsetof(AmbientEffectObject, motion1) == 408 && offsetof(AmbientEffectObject, def2) == 440 &&
              offsetof(AmbientEffectObject, template2) == 512 && offsetof(AmbientEffectObject, motion2) == 600 &&
              offsetof(AmbientEffectObject, windOn) == 632 && offsetof(AmbientEffectObject, windSwitch) == 644 &&
              offsetof(AmbientEffectObject, levelFlag) == 648 && offsetof(AmbientEffectObject, eventTime) == 652 &&
              offsetof(AmbientEffectObject, unused) == 664 && offsetof(AmbientEffectObject, enabled) == 700);

}  // namespace world
