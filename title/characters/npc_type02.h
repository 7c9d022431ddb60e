#pragma once
// NpcType02, the encounter that fights in phases around a home point: it throws minions, fires
// charged shots, ring waves and beams, drives the four arena props it finds, and once its first
// form is beaten transforms into a second one.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

inline constexpr uint32_t kNpcType02Vtable = 0x1C85C4;
inline constexpr uint32_t kNpcType02Size = 2032;
// The class's word of the character-type slots, naming the live encounter.
inline constexpr uint32_t kNpcType02Instance = 0x453A38;
// The next slot of the prop registry and its four handles.
GUEST_GLOBAL(int32_t, NpcType02PropSlotIndex, 0x453A70);
GUEST_DATA(NpcType02PropHandles, 0x453F48, 16);
inline constexpr uint32_t kNpcType02PropSlotIndex = NpcType02PropSlotIndex.kAddress;
inline constexpr uint32_t kNpcType02PropHandles = NpcType02PropHandles;
// The attack choice's remembered picks, shared by every instance, and their first-use bits
// (1 close range, 2 phase 2, 4 phase 3).
GUEST_GLOBAL(int32_t, NpcType02LastPickClose, 0x454010);
GUEST_GLOBAL(int32_t, NpcType02LastPickPhase2, 0x45400C);
GUEST_GLOBAL(int32_t, NpcType02LastPickPhase3, 0x454008);
GUEST_GLOBAL(uint8_t, NpcType02PickGuards, 0x454014);
// The ring waves: one attack at a time, so their state is shared.
GUEST_GLOBAL(int32_t, NpcType02WaveRingCount, 0x1E66C0);
GUEST_GLOBAL(int32_t, NpcType02WaveClock, 0x1E66C4);
GUEST_DATA(NpcType02WaveWarned, 0x454018, 14);
GUEST_DATA(NpcType02WaveSwept, 0x454028, 14);
GUEST_DATA(NpcType02WaveRadius, 0x454038, 28);
GUEST_DATA(NpcType02WaveCentre, 0x454054, 12);
GUEST_GLOBAL(uint8_t, NpcType02WaveCentreGuard, 0x454060);
// The ground wave: its radius and whether it has hit each player.
GUEST_GLOBAL(float, NpcType02GroundWaveRadius, 0x454090);
GUEST_DATA(NpcType02GroundWaveHit, 0x454094, 2);
// The transformation's frame marks (set once, guard bits 0..8) and the spin of its ring.
GUEST_DATA(NpcType02TransformMarks, 0x454068, 36);
GUEST_GLOBAL(uint32_t, NpcType02TransformGuards, 0x45408C);
GUEST_GLOBAL(float, NpcType02TransformSpin, 0x454064);
// The minions' type name.
inline constexpr uint32_t kNpcType02MinionName = 0x1BD31C;

// One damaging light effect drawn with trail pairs: a bar travelling out from an origin, or a
// wall of six stacked trails turning around it.
struct NpcType02Beam {
  math::Vec3f origin;     // +0
  math::Vec3f direction;  // +12 bar: travel; wall: inner end A
  math::Vec3f side;       // +24 bar: side vector; wall: outer end B
  float progress;         // +36 count / total
  float width;            // +40 bar only
  int32_t count;          // +44
  int32_t total;          // +48
  int32_t countdown;      // +52 bar: countdown; wall: start angle
  int32_t intensity;      // +56 wall: 0..200
  uint8_t damaged[2];     // +60 per player
  uint8_t crossed[2];     // +62 bar: per player
  uint32_t trails[6];     // +64 bar: one id; wall: six

  static uint32_t Construct(uint32_t self);  // NpcType02Beam::NpcType02Beam
  static void UpdateBar(X86Context& c, uint32_t self);
  static void UpdateWall(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType02Beam) == 88);
static_assert(offsetof(NpcType02Beam, progress) == 36 && offsetof(NpcType02Beam, count) == 44 &&
              offsetof(NpcType02Beam, intensity) == 56 && offsetof(NpcType02Beam, damaged) == 60 &&
              offsetof(NpcType02Beam, crossed) == 62 && offsetof(NpcType02Beam, trails) == 64);

struct NpcType02 {
  members::Character base;   // +0
  int32_t turnAccumulator;   // +1144 recent heading changes
  int32_t clearedWord1148;   // +1148
  int32_t turnScriptTimer;   // +1152
  uint32_t companion;        // +1156 ModalEmitter, or 0
  math::Vec3f pointsA[8];    // +1160
  int32_t word1256;          // +1256
  uint32_t handleA;          // +1260 ObjectHandle: the minion of node 1
  uint32_t handleB;          // +1264 ObjectHandle: the minion of node 0
  int32_t state;             // +1268 0..12
  int32_t previousState;     // +1272
  int32_t behaviourSet;      // +1276 0..3
  int32_t phase;             // +1280
  int32_t stateTimer;        // +1284
  int32_t behaviourSetTimer; // +1288
  int32_t state3Param;       // +1292
  int32_t state3Count;       // +1296
  int32_t state4Param;       // +1300 at most 7
  int32_t state4Delay;       // +1304
  int32_t state5Param;       // +1308
  int32_t state5Count;       // +1312
  float closeRange;          // +1316
  int32_t lastCloseScript;   // +1320
  int32_t nextCloseScript;   // +1324
  int32_t decisionTimer;     // +1328
  float value1332;           // +1332 vortex radius
  float word1336;            // +1336 vortex height factor
  float value1340;           // +1340 effect height
  uint32_t soundBankName;    // +1344
  uint8_t secondForm;        // +1348
  uint8_t ignoreDamage;      // +1349
  uint8_t pad1350[2];
  uint32_t savedMaskLow;     // +1352
  uint32_t savedMaskHigh;    // +1356
  math::Vec3f homePosition;  // +1360
  math::Vec3f pointsB[8];    // +1372 the transformation's ring
  int32_t eventFrame[5];     // +1468 frames of the minion throw
  int32_t spawnedCount;      // +1488 minions alive
  NpcType02Beam beamsA[2];   // +1492 bars
  NpcType02Beam beamsB[4];   // +1668 walls
  int32_t soundHandleA;      // +2020 -1: none
  int32_t loopSoundHandle;   // +2024 -1: none
  uint8_t propsFound;        // +2028
  uint8_t retargetPending;   // +2029
  uint8_t pad2030[2];

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // NpcType02::NpcType02
  static void Destroy(X86Context& c, uint32_t self);  // NpcType02::~NpcType02
  // State changes.
  static void SetBehaviourSet(uint32_t self, int32_t set);
  static void EnterState1(uint32_t self, uint8_t flag);
  static void EnterState3(uint32_t self, int32_t param);
  static void EnterState4(X86Context& c, uint32_t self, int32_t count);
  static void EnterState5(X86Context& c, uint32_t self, int32_t param);
  static void EnterState7(uint32_t self, uint8_t flag);
  static void EnterState8(X86Context& c, uint32_t self);
  static void EnterState9(uint32_t self);
  static void EnterState10(X86Context& c, uint32_t self);
  static void EnterState12(X86Context& c, uint32_t self);
  static void CheckRetarget(X86Context& c, uint32_t self);
  static void EnterState0(X86Context& c, uint32_t self, uint8_t flag);
  // Phases, props and the waiting states.
  static void SetPropsMode(X86Context& c, uint32_t self, int32_t mode);
  static void StartPhase(X86Context& c, uint32_t self);
  static void EndPhase(X86Context& c, uint32_t self);
  static void StateWait(X86Context& c, uint32_t self, uint8_t flag);
  static void StateReturnHome(X86Context& c, uint32_t self, uint8_t flag);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // The per-frame update, its state switches and the message handler.
  static void UpdateBehaviour(X86Context& c, uint32_t self);
  static void RunStateSet1(X86Context& c, uint32_t self);
  static void RunStateSet2(X86Context& c, uint32_t self);
  static void RunStateSet3(X86Context& c, uint32_t self);
  static void HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object);
  // State handlers reached by a jump from the switches (no entries of their own).
  static void StateCloseRange(X86Context& c, uint32_t self);
  static void StateChargedShots(X86Context& c, uint32_t self);
  static void StateRingWaves(X86Context& c, uint32_t self);
  static void StateGroundWave(X86Context& c, uint32_t self);
  static void StateTwinBeams(X86Context& c, uint32_t self);
  static void StateBeamFan(X86Context& c, uint32_t self);
  static void StateTransform(X86Context& c, uint32_t self);
  // The minion throw, by animation frame.
  static void OnThrowFrame(X86Context& c, uint32_t self, int32_t frame, uint8_t enterState1);
  static void EmitTrailPuff(X86Context& c, uint32_t point);
  static void StateResume(X86Context& c, uint32_t self);
  static void StateDefeated(X86Context& c, uint32_t self);
  // The frame step, the attack choice and the damage.
  static void StepFrame(X86Context& c, uint32_t self);
  static void ChooseAttack(X86Context& c, uint32_t self, uint32_t unused);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static bool IsHarmless(X86Context& c, uint32_t self, uint32_t object);
};
static_assert(sizeof(NpcType02) == kNpcType02Size);
static_assert(offsetof(NpcType02, turnAccumulator) == 1144 && offsetof(NpcType02, companion) == 1156 &&
              offsetof(NpcType02, pointsA) == 1160 && offsetof(NpcType02, word1256) == 1256 &&
              offsetof(NpcType02, handleA) == 1260 && offsetof(NpcType02, state) == 1268 &&
              offsetof(NpcType02, phase) == 1280 && offsetof(NpcType02, state3Param) == 1292 &&
              offsetof(NpcType02, state5Count) == 1312 && offsetof(NpcType02, closeRange) == 1316 &&
              offsetof(NpcType02, decisionTimer) == 1328 && offsetof(NpcType02, soundBankName) == 1344 &&
              offsetof(NpcType02, secondForm) == 1348 && offsetof(NpcType02, ignoreDamage) == 1349 &&
              offsetof(NpcType02, savedMaskLow) == 1352 && offsetof(NpcType02, homePosition) == 1360 &&
              offsetof(NpcType02, pointsB) == 1372 && offsetof(NpcType02, eventFrame) == 1468 &&
              offsetof(NpcType02, spawnedCount) == 1488 && offsetof(NpcType02, beamsA) == 1492 &&
              offsetof(NpcType02, beamsB) == 1668 && offsetof(NpcType02, soundHandleA) == 2020 &&
              offsetof(NpcType02, loopSoundHandle) == 2024 && offsetof(NpcType02, propsFound) == 2028 &&
              offsetof(NpcType02, retargetPending) == 2029);

// The prop registry, the random point of the global generator, the minion burst and the
// effect burst of the timed entries.
void NpcType02RememberProp(X86Context& c, uint32_t object);
uint32_t RandomPointInUnitSphereGlobal(X86Context& c, uint32_t out);
uint32_t NpcType02MinionBurst(X86Context& c, uint32_t minion);
void NpcType02EffectBurst(X86Context& c, uint32_t position, float size);

// The companion emitter's mode test.
uint32_t ModalEmitterIsModeBelow2(uint32_t self);

}  // namespace characters

namespace characters {

inline constexpr uint32_t kNpcType02PropVtable = 0x1C84AC;

// The level prop NpcType02 switches through its modes and whose collapse ends a phase.
struct NpcType02Prop {
  uint8_t base[248];           // +0 WorldObject
  uint8_t worldMatrix[48];     // +248
  math::Vec3f sectionPoint;    // +296 point A
  math::Vec3f propertyValues;  // +308 point B of a two-point prop
  uint8_t animation[40];       // +320 AnimationPlayer
  float unit;                  // +360 animation speed in mode 0
  int32_t mode;                // +364 0, 1 or 2
  uint8_t usesDisplayObject;   // +368
  uint8_t pad369[3];
  uint32_t companionObject;    // +372
  uint32_t displayObject;      // +376 AnimatedObject, or 0
  uint32_t word380;            // +380

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // NpcType02Prop::NpcType02Prop
  static void Destroy(X86Context& c, uint32_t self);  // NpcType02Prop::~NpcType02Prop
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void SetMode(uint32_t self, int32_t mode);
  static void CreateDisplayObject(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(NpcType02Prop) == 384);
static_assert(offsetof(NpcType02Prop, sectionPoint) == 296 && offsetof(NpcType02Prop, animation) == 320 &&
              offsetof(NpcType02Prop, unit) == 360 && offsetof(NpcType02Prop, mode) == 364 &&
              offsetof(NpcType02Prop, usesDisplayObject) == 368 && offsetof(NpcType02Prop, displayObject) == 376);

}  // namespace characters
