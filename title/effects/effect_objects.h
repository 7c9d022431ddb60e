#pragma once
// Effect objects: moving effects that fly from a position along a direction, trail particles
// along their path, damage what they hit and end on a hit or when their life runs out. What
// they show and do comes from their kind object's operations.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace effects {

struct EffectObject {
  core::GameObject base;
  uint32_t kind;         // +88: KindObject*, owned
  uint32_t creator;      // +92: ObjectHandle to the maker, never hit by the effect
  uint8_t motion[24];    // +96: the motion member
  uint8_t render[48];    // +120: the render part
  uint8_t owned[12];     // +168: the list of owned objects
  int16_t life;          // +180: steps left
  int16_t startDelay;    // +182: the effect acts once this falls below 0
  float stretch;         // +184: the draw scales the y and z rows by it
  uint32_t word188;
  uint32_t sweepMaskA;   // +192, +196: exclusion words of the swept move
  uint32_t sweepMaskB;
  uint8_t oriented;      // +200: the draw orients the object along its motion
  uint8_t rest[7];

  // EffectObject::EffectObject
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t creator, uint32_t position, int32_t indexValue,
                            uint32_t direction, uint32_t renderA, uint32_t renderB, int32_t kind, uint32_t name);
  // EffectObject::EffectObjectAt
  static uint32_t ConstructAt(X86Context& c, uint32_t self, uint32_t creator, float x, float y, float z, float dx,
                              float dy, float dz, int32_t kind, uint32_t name);
  static void Destroy(X86Context& c, uint32_t self);  // EffectObject::~EffectObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetOwnedList(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void HandleContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
};
static_assert(sizeof(EffectObject) == 208);
static_assert(offsetof(EffectObject, kind) == 88 && offsetof(EffectObject, creator) == 92 &&
              offsetof(EffectObject, motion) == 96 && offsetof(EffectObject, render) == 120 &&
              offsetof(EffectObject, owned) == 168 && offsetof(EffectObject, life) == 180 &&
              offsetof(EffectObject, startDelay) == 182 && offsetof(EffectObject, stretch) == 184 &&
              offsetof(EffectObject, sweepMaskA) == 192 && offsetof(EffectObject, oriented) == 200);

// The record the update hands to the motion member and the owned list for one step.
struct EffectStepRecord {
  uint32_t object;
  float timeScale;             // 1.0
  math::Vec3f displacement;    // filled by the motion member
  int16_t turn;
  uint16_t pad22;
  uint32_t flags;
};
static_assert(sizeof(EffectStepRecord) == 28 && offsetof(EffectStepRecord, displacement) == 8 &&
              offsetof(EffectStepRecord, turn) == 20 && offsetof(EffectStepRecord, flags) == 24);

// What the effect leaves in a target's model when it sticks.
struct StuckModelRecord {
  uint32_t model;
  uint32_t renderWord;
  float orientation[9];
  int32_t section;
  float extent;
};
static_assert(sizeof(StuckModelRecord) == 52 && offsetof(StuckModelRecord, section) == 44);

inline constexpr uint32_t kEffectObjectVtableAt = 0x1C4D74;
inline constexpr int16_t kEffectObjectLife = 300;
// The game-session byte under which an effect ends with its creator.
inline constexpr uint32_t kEffectEndsWithCreatorByte = 0x2C301C;

// Bits of the kind object's flag word, as the effect object reads them.
inline constexpr uint32_t kKindSticks = 0x01;
inline constexpr uint32_t kKindPersistent = 0x02;
inline constexpr uint32_t kKindHoming = 0x04;
inline constexpr uint32_t kKindStickForward = 0x08;
inline constexpr uint32_t kKindIgnoresBit34 = 0x10;
inline constexpr uint32_t kKindScenePassThrough = 0x20;
inline constexpr uint32_t kKindIgnoresObjects = 0x40;
inline constexpr uint32_t kKindSameSideGoesOn = 0x80;

// The kind object's operations, by virtual slot.
inline constexpr uint32_t kKindOpDelete = 0;
inline constexpr uint32_t kKindOpStart = 1;
inline constexpr uint32_t kKindOpStep = 2;
inline constexpr uint32_t kKindOpFrame = 3;
inline constexpr uint32_t kKindOpImpact = 4;
inline constexpr uint32_t kKindOpHit = 5;

uint32_t HandleMotionObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

}  // namespace effects
