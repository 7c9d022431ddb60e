#pragma once
// NpcType01, the arena opponent that fights in three phases around a home point: it sorts six
// linked arena objects into slots, creates three phase objects and a ring barrier, and lets
// itself be hurt only as the phases complete.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/members/presence_component.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

inline constexpr uint32_t kNpcType01Vtable = 0x1C823C;

struct NpcType01 {
  members::Character base;  // +0
  uint32_t parts;           // +1144 NpcType01Parts, or 0
  math::Vec3f home;         // +1148
  math::Vec3f heroStart;    // +1160 player 0's hero when the setup ran
  math::Vec3f destination;  // +1172 state 8
  int32_t state;            // +1184 0..10
  int32_t subState;         // +1188 0..3 have handlers; 5 none
  int32_t stateFrames;      // +1192
  int32_t subStateFrames;   // +1196
  int32_t word1200;         // +1200
  uint32_t innerTrail;      // +1204
  uint32_t outerTrail;      // +1208
  float ringHeight;         // +1212
  int32_t ringAngle;        // +1216 0..0xFFFE
  int32_t phase;            // +1220 current phase object 0..2, -1 after the last
  uint8_t phaseDone[3];     // +1224
  uint8_t pending;          // +1227 a completed phase waits for a hero
  uint32_t barrier;         // +1228 ListedWorldObject, or 0
  uint32_t phaseObjects[3]; // +1232
  uint32_t listCursor;      // +1244
  uint32_t linkHandles[6];  // +1248 ObjectHandle per slot
  uint32_t links[6];        // +1272 the same objects as plain pointers
  math::Vec3f points[12];   // +1296 two target points per slot
  uint8_t heroesPlaced;     // +1440
  uint8_t heroesHeld;       // +1441
  uint8_t heroNear;         // +1442
  uint8_t engaged;          // +1443
  uint8_t returning;        // +1444
  uint8_t pad1445[3];
  int32_t firstCounter;     // +1448
  int32_t secondCounter;    // +1452
  int16_t viewWord;         // +1456
  uint16_t pad1458;
  int32_t word1460;         // +1460
  uint8_t unused1464[8];    // +1464
  math::Vec3f pairA[2];     // +1472
  math::Vec3f pairB[2];     // +1496
  uint32_t decoration;      // +1520 AnimatedObject, or 0
  int32_t lastDecision;     // +1524 GameTick of the last attack decision
  uint8_t modalRequested;   // +1528
  uint8_t lowering;         // +1529
  uint8_t pad1530[2];
  int32_t heldSound;        // +1532 -1: none

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // NpcType01::NpcType01
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetParts(uint32_t self);
  // The update and the states.
  static void Update(X86Context& c, uint32_t self);
  static void UpdateState0(X86Context& c, uint32_t self);
  static void UpdateState2(X86Context& c, uint32_t self);
  static void UpdateState3(X86Context& c, uint32_t self);
  static void UpdateState4(X86Context& c, uint32_t self);
  static void UpdateState5(X86Context& c, uint32_t self);
  static void UpdateState6(X86Context& c, uint32_t self);
  static void UpdateState7(X86Context& c, uint32_t self);
  static void UpdateState8(X86Context& c, uint32_t self);
  static void UpdateState9(X86Context& c, uint32_t self);
  static uint32_t EnterState3(X86Context& c, uint32_t self);
  static void EnterState5(X86Context& c, uint32_t self);
  static void EnterState6(X86Context& c, uint32_t self);
  static void EnterState8(X86Context& c, uint32_t self, uint32_t point);
  static void EnterState10(X86Context& c, uint32_t self);
  static void StartReturnHome(X86Context& c, uint32_t self);
  static void UpdateReturnHome(X86Context& c, uint32_t self);
  // Damage, contact and the ring.
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object);
  static bool OwnsStageObject(uint32_t self, uint32_t object);
  static void CheckPhaseObjectContacts(X86Context& c, uint32_t self);
  static void UpdateRing(X86Context& c, uint32_t self);
  // Phases and linked objects.
  static void UpdateSubstate0(X86Context& c, uint32_t self);
  static void UpdateSubstate1(X86Context& c, uint32_t self);
  static void UpdateSubstate2(X86Context& c, uint32_t self);
  static void UpdateSubstate3(X86Context& c, uint32_t self);
  static bool UpdateLinkPair(X86Context& c, uint32_t self, int32_t i, int32_t j);
  static void CheckPhaseProgress(X86Context& c, uint32_t self);
  static int32_t CountActiveLinks(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType01) == 1536);
static_assert(offsetof(NpcType01, parts) == 1144 && offsetof(NpcType01, home) == 1148 &&
              offsetof(NpcType01, destination) == 1172 && offsetof(NpcType01, state) == 1184 &&
              offsetof(NpcType01, word1200) == 1200 && offsetof(NpcType01, ringHeight) == 1212 &&
              offsetof(NpcType01, phase) == 1220 && offsetof(NpcType01, pending) == 1227 &&
              offsetof(NpcType01, barrier) == 1228 && offsetof(NpcType01, phaseObjects) == 1232 &&
              offsetof(NpcType01, listCursor) == 1244 && offsetof(NpcType01, linkHandles) == 1248 &&
              offsetof(NpcType01, links) == 1272 && offsetof(NpcType01, points) == 1296 &&
              offsetof(NpcType01, heroesPlaced) == 1440 && offsetof(NpcType01, returning) == 1444 &&
              offsetof(NpcType01, firstCounter) == 1448 && offsetof(NpcType01, viewWord) == 1456 &&
              offsetof(NpcType01, word1460) == 1460 && offsetof(NpcType01, pairA) == 1472 &&
              offsetof(NpcType01, pairB) == 1496 && offsetof(NpcType01, decoration) == 1520 &&
              offsetof(NpcType01, modalRequested) == 1528 && offsetof(NpcType01, heldSound) == 1532);

// The parts object the class hands out in place of the embedded one.
inline constexpr uint32_t kNpcType01PartsSize = 728;
uint32_t NpcType01PartsDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

// The marker component the class attaches to itself and to its linked objects: the members'
// presence component.
inline constexpr uint32_t kTypedMarkerComponentVtable = members::kPresenceComponentVtable;
inline constexpr uint32_t kTypedMarkerComponentType = 0x1E65E4;
bool AttachTypedMarkerComponent(X86Context& c, uint32_t object);
uint32_t RandomFloatUnitVector(X86Context& c, uint32_t out);

// The view object, the heroes of the two player slots.
inline constexpr uint32_t kNpcViewObjectWord = 0x2C2FA4;
inline constexpr uint32_t kNpcZeroVector = 0x2AFA3C;
// The global list of the arena's linked objects (node: next +0, object +12).
inline constexpr uint32_t kNpcLinkedObjectList = 0x452A20;
// The tick of the last player script of the class, shared by every instance.
inline constexpr uint32_t kNpcType01LastPlayerScript = 0x4537AC;

}  // namespace characters
