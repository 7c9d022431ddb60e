#pragma once
// Debris: the spawner that launches a piece once per period while a player is near, the
// piece that flies, bounces, hurts, leaves a trail and may split, and the fragments it splits
// into. Spawner and pieces share the spawner's count of ground effects.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "title/core/game_object.h"
#include "title/main/damage_options.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kDebrisSpawnerVtable = 0x1C664C;
inline constexpr uint32_t kDebrisSpawnerSize = 104;
inline constexpr uint32_t kDebrisPieceVtable = 0x1C677C;
inline constexpr uint32_t kDebrisPieceSize = 232;
inline constexpr uint32_t kDebrisFragmentVtable = 0x1C683C;
inline constexpr uint32_t kDebrisFragmentSize = 136;

// The local damage options the damage passes hand to ApplyDamage: the whole record, since
// its initialisation writes up to its fourth keyed entry.
using mainloop::kDamageOptionsInitAt;
using mainloop::kDamageOptionsSetKeyedAt;
inline constexpr uint32_t kHitEffectListSize = mainloop::kDamageOptionsRecordSize;

struct DebrisSpawner {
  core::GameObject base;   // +0
  uint8_t byte88;          // +88
  uint8_t groundEffects;   // +89 shared with the pieces
  uint8_t startMode;       // +90 1 beside and above with a velocity, 0 around without one
  uint8_t attachSetting;   // +91
  int32_t period;          // +92 updates
  int32_t counter;         // +96
  uint8_t trailA;          // +100
  uint8_t trailB;          // +101
  uint16_t pad102;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t heading, float x, float y, float z,
                            uint32_t properties);  // DebrisSpawner::DebrisSpawner
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(DebrisSpawner) == kDebrisSpawnerSize && offsetof(DebrisSpawner, groundEffects) == 89 &&
              offsetof(DebrisSpawner, period) == 92 && offsetof(DebrisSpawner, trailB) == 101);

struct DebrisPiece {
  core::GameObject base;   // +0
  math::Vec3f velocity;    // +88
  uint32_t nodeNext;       // +100 CellGrid node
  uint32_t nodePrevious;   // +104
  uint8_t nodeByte108;     // +108
  uint8_t nodeByte109;     // +109
  uint8_t node110[18];     // +110
  float nodeSize;          // +128
  float nodeInverse;       // +132
  float nodeSize2;         // +136
  float nodeInverse2;      // +140
  uint32_t node144;        // +144
  math::Vec3f nodePosition;  // +148
  int32_t word160;         // +160 -1
  uint8_t descending;      // +164
  uint8_t sized;           // +165
  uint8_t bounces;         // +166
  uint8_t hasVelocity;     // +167
  uint8_t attachSetting;   // +168
  uint8_t pad169[3];
  float floorAtBounce;     // +172
  float removalHeight;     // +176
  int16_t spin;            // +180
  int16_t spinSpeed;       // +182
  uint32_t groundEffects;  // +184 the spawner's counter byte
  int32_t variant;         // +188
  uint8_t trailA;          // +192
  uint8_t trailB;          // +193
  uint8_t retired;         // +194
  uint8_t pad195;
  uint32_t items[8];       // +196 model, second model, three first-contact and three removal sounds
  uint32_t pad228;

  static uint32_t Construct(X86Context& c, uint32_t self, float sx, float sy, float sz, uint32_t heading,
                            uint32_t groundEffects, float x, float y, float z, uint32_t velocity, uint32_t setting,
                            uint32_t trailA, uint32_t trailB);  // DebrisPiece::DebrisPiece
  static void Destroy(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Bounce(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(DebrisPiece) == kDebrisPieceSize && offsetof(DebrisPiece, nodeSize) == 128 &&
              offsetof(DebrisPiece, nodePosition) == 148 && offsetof(DebrisPiece, word160) == 160 &&
              offsetof(DebrisPiece, floorAtBounce) == 172 && offsetof(DebrisPiece, spin) == 180 &&
              offsetof(DebrisPiece, groundEffects) == 184 && offsetof(DebrisPiece, trailA) == 192 &&
              offsetof(DebrisPiece, items) == 196);

struct DebrisFragment {
  core::GameObject base;   // +0
  math::Vec3f velocity;    // +88
  uint8_t bounces;         // +100
  uint8_t attachSetting;   // +101
  int16_t spin;            // +102
  int16_t spinSpeed;       // +104
  uint16_t pad106;
  float removalHeight;     // +108
  int32_t variant;         // +112
  uint8_t trailA;          // +116
  uint8_t trailB;          // +117
  uint8_t retired;         // +118
  uint8_t pad119;
  uint32_t model;          // +120
  uint32_t secondModel;    // +124
  uint32_t sound;          // +128
  uint32_t pad132;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t parent, uint32_t sound);  // DebrisFragment::DebrisFragment
  static void Draw(X86Context& c, uint32_t self);
  static void Bounce(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(DebrisFragment) == kDebrisFragmentSize && offsetof(DebrisFragment, spinSpeed) == 104 &&
              offsetof(DebrisFragment, removalHeight) == 108 && offsetof(DebrisFragment, trailA) == 116 &&
              offsetof(DebrisFragment, model) == 120);

}  // namespace world
