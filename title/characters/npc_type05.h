#pragma once
// NpcType05, the arena guardian: it circles its home point, closes in with combos and single
// strikes, drains, sends waves and blast lines, seizes a hero in its holding prop, shows a
// countdown that ends in a sweep across the arena, and turns to a second phase when weak.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

inline constexpr uint32_t kNpcType05Vtable = 0x1C8C5C;
// The pack the class takes its props and sounds from.
inline constexpr uint32_t kNpcType05Pack = 0x1B60F4;

struct NpcType05 {
  members::Character base;     // +0
  uint32_t effectPackName;     // +1144
  int32_t state;               // +1148 0..11
  int32_t stateFrames;         // +1152
  int32_t updateCount;         // +1156
  math::Vec3f home;            // +1160
  math::Vec3f orbitPoint;      // +1172
  float orbitRadius;           // +1184
  float waveRadius;            // +1188
  int32_t waveAngle;           // +1192
  int32_t comboCount;          // +1196
  int32_t strikeCount;         // +1200
  uint8_t byte1204;            // +1204
  uint8_t pad1205[3];
  float float1208;             // +1208
  int32_t phase;               // +1212
  int32_t tauntFrames;         // +1216
  uint8_t atHome;              // +1220
  uint8_t pad1221[3];
  int32_t sweepSide;           // +1224
  uint8_t timerPhaseStart;     // +1228
  uint8_t pad1229[3];
  int32_t state2Limit;         // +1232
  int32_t fenceCountdown[2];   // +1236
  uint32_t timerElement;       // +1244
  uint32_t firstProp;          // +1248
  uint32_t holdProp;           // +1252
  uint8_t sweepActive;         // +1256
  uint8_t allInside;           // +1257
  uint8_t secondPhase;         // +1258
  uint8_t seizing;             // +1259
  uint8_t state10Cue;          // +1260
  uint8_t pad1261[3];
  int32_t holdFrames;          // +1264
  int32_t drainLimit;          // +1268
  int32_t framesSinceHold;     // +1272
  uint32_t heldHero;           // +1276
  math::Vec3f sweepMarkers[3]; // +1280
  math::Vec3f sweepDirection;  // +1316
  int32_t timerMinutes;        // +1328
  int32_t timerSeconds;        // +1332
  int32_t timerFrames;         // +1336
  uint8_t beamOn;              // +1340
  uint8_t pad1341[3];
  int32_t beamFrames;          // +1344
  uint8_t byte1348;            // +1348
  uint8_t pad1349[3];
  int32_t rockfallTimer;       // +1352
  math::Vec3f blastDirection;  // +1356
  uint8_t segmentEffectDone;   // +1368
  uint8_t pad1369[3];
  int32_t drainSound;          // +1372
  int32_t ambientSounds[3];    // +1376
  uint32_t unused1388;         // +1388

  // Construction, destruction and the small overrides.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType05::NpcType05
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t IsFirstProp(uint32_t self, uint32_t object);
  static void PrepareRender(X86Context& c, uint32_t self);
  // The update, the state changes and the close-range states.
  static void Update(X86Context& c, uint32_t self);
  static void EnterState2(X86Context& c, uint32_t self, uint8_t flag);
  static void EnterState4(X86Context& c, uint32_t self);
  static void EnterState5(X86Context& c, uint32_t self, int32_t limit);
  static void EnterState6(X86Context& c, uint32_t self);
  static void EnterState7(X86Context& c, uint32_t self, uint32_t unused);
  static void EnterState8(X86Context& c, uint32_t self);
  static void EnterState9(X86Context& c, uint32_t self, uint8_t useOwnPosition);
  static void EnterState10(X86Context& c, uint32_t self);
  static void EnterState11(X86Context& c, uint32_t self);
  static void ChooseAttack(X86Context& c, uint32_t self);
  static void RunState0(X86Context& c, uint32_t self);
  static void RunState2(X86Context& c, uint32_t self);
  static void RunState4(X86Context& c, uint32_t self);
  static void RunState7(X86Context& c, uint32_t self);
  static void RunState10(X86Context& c, uint32_t self);
  // The countdown and the sweeps.
  static void UpdateTimer(X86Context& c, uint32_t self);
  static void BeginSweep(X86Context& c, uint32_t self, int32_t side);
  static void SetupSweepMarkers(X86Context& c, uint32_t self);
  static void DrawSweepMarkers(X86Context& c, uint32_t self);
  static uint8_t RunSweep(X86Context& c, uint32_t self, int32_t side);
  // Damage and the second phase.
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void RunState9(X86Context& c, uint32_t self);
  static void SpawnRingObjects(X86Context& c, uint32_t self);
  // The drain state and the blast line.
  static void RunState5(X86Context& c, uint32_t self);
  static void RunState8(X86Context& c, uint32_t self);
  static void DrainBeam(X86Context& c, uint32_t self);
  static void SeizeNearestHero(X86Context& c, uint32_t self);
  // The wave, the hold, the fence and the rock fall.
  static void RunState6(X86Context& c, uint32_t self);
  static void UpdateHold(X86Context& c, uint32_t self);
  static void CheckFence(X86Context& c, uint32_t self);
  static void ShockFenceCrossers(X86Context& c, uint32_t self);
  static void UpdateRockfall(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType05) == 1392);
static_assert(offsetof(NpcType05, effectPackName) == 1144 && offsetof(NpcType05, home) == 1160 &&
              offsetof(NpcType05, orbitRadius) == 1184 && offsetof(NpcType05, strikeCount) == 1200 &&
              offsetof(NpcType05, float1208) == 1208 && offsetof(NpcType05, atHome) == 1220 &&
              offsetof(NpcType05, sweepSide) == 1224 && offsetof(NpcType05, state2Limit) == 1232 &&
              offsetof(NpcType05, timerElement) == 1244 && offsetof(NpcType05, sweepActive) == 1256 &&
              offsetof(NpcType05, state10Cue) == 1260 && offsetof(NpcType05, heldHero) == 1276 &&
              offsetof(NpcType05, sweepMarkers) == 1280 && offsetof(NpcType05, timerMinutes) == 1328 &&
              offsetof(NpcType05, beamFrames) == 1344 && offsetof(NpcType05, rockfallTimer) == 1352 &&
              offsetof(NpcType05, blastDirection) == 1356 && offsetof(NpcType05, drainSound) == 1372 &&
              offsetof(NpcType05, ambientSounds) == 1376);

// Points the holding prop's handle (+248) at a game object, or empties it with 0.
void NpcType05PropSetHeldObject(X86Context& c, uint32_t prop, uint32_t object);  // AnimatedObject::SetHeldObject

// A random direction of unit length, written to `out`; returns `out`.
uint32_t RandomUnitDirection(X86Context& c, uint32_t out);

// The index of the last close-attack script, shared by every instance.
GUEST_GLOBAL(int32_t, NpcType05LastComboScript, 0x45476C);

}  // namespace characters
