#pragma once
// SpawnerMachine, a level machine that releases characters of one type and keeps at most two of
// them alive: it counts down, waits for room, opens over 120 frames, spawns one child through
// the level's spawn hook and closes over 250 frames. Sparkles, three sparks running round loops
// of model nodes, a jet that grows and shrinks with the machines' openings and closings, nozzle
// particles and four pulsing lights make it look alive.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/animated_part.h"
#include "title/world/world_object.h"

namespace characters {

struct SparkMover {
  math::Vec3f target;    // +0
  math::Vec3f position;  // +12
  math::Vec3f step;      // +24
  int32_t targetNode;    // +36
  int32_t firstNode;     // +40
};
static_assert(sizeof(SparkMover) == 44);

struct SpawnerMachine {
  world::WorldObject base;            // +0
  uint8_t waiting;                    // +248 spawn state: waiting for room among the children
  uint8_t opening;                    // +249 spawn state: the opening runs
  uint8_t spawning;                   // +250 spawn state: spawn on this frame
  uint8_t effectsOn;                  // +251
  uint8_t nozzlesOn;                  // +252
  uint8_t pad253[3];
  float countdownSeconds;             // +256
  int32_t stateFrames;                // +260
  int32_t state;                      // +264 0 countdown, 1 closing, 2 spawn, 3 defeated
  int32_t maxAlive;                   // +268
  int32_t alive;                      // +272
  int32_t spawned;                    // +276
  int32_t jetLength;                  // +280
  float sparkSegmentFrames;           // +284
  float lightPulse[4];                // +288
  uint32_t children;                  // +304 LinkList: each node's value is a child
  SparkMover sparks[3];               // +308
  float worldMatrix[12];              // +440 Matrix43
  members::AnimatedPartHolder model;  // +488
  uint32_t pad932;                    // the 64-bit state mask aligns the object to 8

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // SpawnerMachine::SpawnerMachine
  static void Destroy(X86Context& c, uint32_t self);  // SpawnerMachine::~SpawnerMachine
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void Countdown(X86Context& c, uint32_t self);
  static void CoolDown(X86Context& c, uint32_t self);
  static void Spawn(X86Context& c, uint32_t self);
  static void ReleaseDefeated(X86Context& c, uint32_t self);
  static void MoveSparks(X86Context& c, uint32_t self);
  static void EmitJet(X86Context& c, uint32_t self);
  static void EmitNozzles(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(SpawnerMachine) == 936);
static_assert(offsetof(SpawnerMachine, waiting) == 248 && offsetof(SpawnerMachine, nozzlesOn) == 252 &&
              offsetof(SpawnerMachine, countdownSeconds) == 256 && offsetof(SpawnerMachine, state) == 264 &&
              offsetof(SpawnerMachine, jetLength) == 280 && offsetof(SpawnerMachine, lightPulse) == 288 &&
              offsetof(SpawnerMachine, children) == 304 && offsetof(SpawnerMachine, sparks) == 308 &&
              offsetof(SpawnerMachine, worldMatrix) == 440 && offsetof(SpawnerMachine, model) == 488);

uint32_t SpawnerMachineVtable();

inline constexpr uint32_t kSpawnerConstructAt = 0x13A6D8;
inline constexpr uint32_t kSpawnerUpdateFrameAt = 0x13A911;
// The jet's routine names two templates and the sparks' one, which tells the two steps apart.
inline constexpr uint32_t kSpawnerEmitJetAt = 0x139B32;
inline constexpr uint32_t kSpawnerMoveSparksAt = 0x139E01;
inline constexpr uint32_t kSpawnerEmitNozzlesAt = 0x139FC9;
inline constexpr uint32_t kSpawnerEntry(uint32_t k) { return dispatch::TitleEntry(24, 0x170 + k); }
inline constexpr uint32_t kSpawnerDestroyAt = kSpawnerEntry(0);
inline constexpr uint32_t kSpawnerDeletingDestructorAt = kSpawnerEntry(1);
inline constexpr uint32_t kSpawnerCountdownAt = kSpawnerEntry(2);
inline constexpr uint32_t kSpawnerCoolDownAt = kSpawnerEntry(3);
inline constexpr uint32_t kSpawnerSpawnAt = kSpawnerEntry(4);
inline constexpr uint32_t kSpawnerReleaseDefeatedAt = kSpawnerEntry(5);
inline constexpr uint32_t kSpawnerDrawAt = dispatch::TitleEntry(24, 0x180);

// Shared by every machine of the level: set while any machine's opening or closing runs.
GUEST_UNLOCATED_GLOBAL(uint8_t, SpawnerJetGrow, 24, 0x2E000, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SpawnerJetFade, 24, 0x2E001, 0);
// Title constants and names of the machine (working values).
GUEST_STAND_IN_VALUE(float, kSpawnerCountdownLength, 24, 0x2E100, 8.0f);
// Found in the image: the word SpawnerMachine::SpawnerMachine keeps as the machine's countdown
// (countdownSeconds, +256; the blend time it hands the animation player is a call's argument).
GUEST_LOCATE(kSpawnerCountdownLength, 0, guest::WordRead(0x13A6D8, 1).IntoField(256).Of(1).Within(0.0, 100000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerCountdownRate, 24, 0x2E104, 60.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerIdleSparkTime, 24, 0x2E108, 20.0f);
// Found in the image: the word SpawnerMachine::SpawnerMachine keeps as the sparks' frames per node
// (sparkSegmentFrames, +284).
GUEST_LOCATE(kSpawnerIdleSparkTime, 0, guest::WordRead(0x13A6D8, 1).IntoField(284).Of(1).Within(0.0, 100000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerOpeningSparkTime, 24, 0x2E10C, 6.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerBlend, 24, 0x2E110, 0.3f);
// Found in the image: the blend SpawnerMachine::SpawnerMachine hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kSpawnerBlend, 0, guest::CallArgumentWord(0x13A6D8, 0x1455F, 1, 2).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kSpawnerChildComponentValue, 24, 0x2E114, 1.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightMax, 24, 0x2E118, 40.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightStart1, 24, 0x2E11C, 10.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightStart2, 24, 0x2E120, 20.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightStart3, 24, 0x2E124, 30.0f);
GUEST_STAND_IN_TEXT(kSpawnerPack, 24, 0x2E200, "spawner");
// Found in the image: what SpawnerMachine::SpawnerMachine hands FindPackItem.
GUEST_LOCATE(kSpawnerPack, 0, guest::CallArgument(0x13A6D8, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXTS(kSpawnerItems, 24, 0x2E220, 32, "spawner_idle", "spawner_opening", "spawner_opened",
                     "spawner_closing", "spawner_spawn");
// Found in the image: what SpawnerMachine::SpawnerMachine hands FindPackItem.
GUEST_LOCATE(kSpawnerItems, 0, guest::CallArgument(0x13A6D8, 0x53968, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kSpawnerChildType, 24, 0x2E2C0, "spawnling");
GUEST_STAND_IN_TEXT(kSpawnerChildScript, 24, 0x2E2E0, "spawnling_enter");
inline constexpr uint32_t kSpawnerIdle = 0, kSpawnerOpening = 1, kSpawnerOpened = 2, kSpawnerClosing = 3,
                          kSpawnerSpawnSound = 4;

// The effects' constants and templates (working values), and the two sprites the title loads at
// its start.
GUEST_STAND_IN_VALUE(int32_t, kSpawnerSparkleCount, 24, 0x30000, 3);
GUEST_STAND_IN_VALUE(float, kSpawnerSparkleSpeed, 24, 0x30004, 4.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerSparkleSpread, 24, 0x30008, 10.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerRandomScale, 24, 0x3000C, 2.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerSparkTolerance, 24, 0x30010, 1.0f);
// Found in the image: the one float SpawnerMachine::MoveSparks compares (x, y and z with the
// tolerance), read once or at each comparison.
GUEST_LOCATE(kSpawnerSparkTolerance, 0, guest::FloatRead(kSpawnerMoveSparksAt, 1).For(guest::kCompared).OfDistinct(1).Within(0.0, 10000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerSparkSpriteA, 24, 0x30014, 0.0f);
// Found in the image: what SpawnerMachine::MoveSparks hands QueueSprite.
GUEST_LOCATE(kSpawnerSparkSpriteA, 0,
             guest::CallArgumentWord(kSpawnerMoveSparksAt, 0x606D9, 1, 3).Of(1).Within(-10000.0, 10000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerSparkSpriteSize, 24, 0x30018, 6.0f);
// Found in the image: what SpawnerMachine::MoveSparks hands QueueSprite.
GUEST_LOCATE(kSpawnerSparkSpriteSize, 0,
             guest::CallArgumentWord(kSpawnerMoveSparksAt, 0x606D9, 1, 4).Of(1).Within(0.0, 10000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerJetOffset, 24, 0x3001C, 20.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerJetHeight, 24, 0x30020, 15.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerJetSpeed, 24, 0x30024, 3.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerJetSpacing, 24, 0x30028, 5.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerNozzleSpeed, 24, 0x3002C, 0.5f);
// Found in the image: the one float SpawnerMachine::EmitNozzles multiplies (the nozzles' directions by
// it; the 0.0 it hands the emissions is not).
GUEST_LOCATE(kSpawnerNozzleSpeed, 0, guest::FloatRead(0x139FC9, 1).For(guest::kMultiplied).OfDistinct(1).Within(0.0, 10000.0));
GUEST_STAND_IN_VALUE(float, kSpawnerLightFloor, 24, 0x30030, 8.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightStep, 24, 0x30034, 2.0f);
GUEST_STAND_IN_VALUE(float, kSpawnerLightSize, 24, 0x30038, 0.0f);
// The particle templates the title builds at start-up, each named by the routine that emits it:
// the sparkles by the update, the spark by MoveSparks, the jet's two by EmitJet (in address
// order) and the nozzles' by EmitNozzles.
inline constexpr uint32_t kSpawnerSparkleDef = 0x456AE0;
inline constexpr uint32_t kSpawnerSparkDef = 0x456B38;
inline constexpr uint32_t kSpawnerJetDefs[2] = {0x456A30, 0x456A88};
inline constexpr uint32_t kSpawnerNozzleDef = 0x456B90;
GUEST_UNLOCATED_GLOBAL(uint32_t, SpawnerGlowSprite, 24, 0x302C0, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SpawnerSparkSprite, 24, 0x302C4, 0);

}  // namespace characters
