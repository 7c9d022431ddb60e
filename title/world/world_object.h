#pragma once
// WorldObject: the 248-byte base of the level's breakable placed objects. To the GameObject
// base it adds a render part, an attachment, a motion member, a list of owned objects, hit
// points, a staged damage model, a set of model parts chosen from the definition, flags from
// the text database and the pack of the object that replaces it when it breaks.
//
// Hits arrive through slot 29 (LivingObjectStep); the per-frame update and the draw are the
// base steps of derived classes, which build on this record as it is laid out here.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/world/hit_point_members.h"
#include "title/world/entries.h"

namespace world {

inline constexpr uint32_t kWorldObjectVtable = 0x1C31BC;
inline constexpr uint32_t kWorldObjectSize = 248;

struct WorldObject {
  core::GameObject base;          // +0
  uint32_t partsMaskLow;          // +88  the chosen parts of part group 3 (bit i = part i)
  uint32_t partsMaskHigh;         // +92
  uint8_t renderPart[48];         // +96  MemberA; slot 38
  uint8_t attachment[12];         // +144 MemberD (parent handle and state bytes); slot 37
  uint8_t motion[24];             // +156 MemberB; slot 34
  uint8_t ownedObjects[12];       // +180 OwnedObjectList: every hit is passed to it first
  int16_t stageCount;             // +192 damage stages (2)
  int16_t stage;                  // +194 current stage, 0 = intact
  int16_t stagePoints;            // +196 hit points of one stage: (int)maximum >> 1
  int16_t stagePointsLeft;        // +198 hit points left in the current stage
  math::Vec3f placement;          // +200 where it was placed (the replacement comes here)
  ValuePair hitPoints;            // +212 slot 40
  int8_t selfHits;                // +224 hits the first update applies (placement, at most 3)
  int8_t burstStrength;           // +225 effect burst at the last stage, 0..5
  uint8_t replacementSpawned;     // +226
  uint8_t hasBreakableLayer;      // +227 the model has parts in group 3
  uint8_t layerBroken;            // +228
  uint8_t replaceOnStage;         // +229 spawn the replacement already at an intermediate stage
  uint8_t destroyed;              // +230 the next update retires it
  uint8_t large;                  // +231 GameObject +8 exceeds the large-object constant
  int32_t attachCounter;          // +232 up to 60 while unattached, down while attached
  int32_t lastSprayTick;          // +236 GameTick of the last piece spray
  uint8_t strikeFlag;             // +240 copied into every strike record
  uint8_t definitionFlag;         // +241 the definition's flag column equals 1
  uint8_t unused242[6];           // +242 not written

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // WorldObject::WorldObject
  static void Destroy(X86Context& c, uint32_t self);  // WorldObject::~WorldObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t Motion(uint32_t self);
  static uint32_t Attachment(uint32_t self);
  static uint32_t RenderPart(uint32_t self);
  static uint32_t HitPoints(uint32_t self);
  static uint32_t OwnedObjects(uint32_t self);
  static uint32_t WriteState(X86Context& c, uint32_t self, uint32_t buffer);
  static uint32_t ReadState(X86Context& c, uint32_t self, uint32_t buffer);
  static uint32_t SharesParentStateBits(X86Context& c, uint32_t self, uint32_t other);
  static void ParseRange(X86Context& c, uint32_t text, uint32_t outMin, uint32_t outMax);
  static void ChooseRandomParts(X86Context& c, uint32_t self, int32_t minimum, int32_t maximum);
  static uint32_t ApplyPartsMask(X86Context& c, uint32_t self);

  // world_object_damage.cpp
  static void LivingObjectStep(X86Context& c, uint32_t self, uint32_t record);
  static void AdvanceDamageStage(X86Context& c, uint32_t self, float amount, uint32_t hitter);
  static void Break(X86Context& c, uint32_t self, uint8_t flag);
  static void Shatter(X86Context& c, uint32_t self, uint32_t word);
  static void StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
  static void SpawnReplacement(X86Context& c, uint32_t self);
  static void PlayBreakSound(X86Context& c, uint32_t self);

  // world_object_pieces.cpp
  static void SprayPieces(X86Context& c, uint32_t self, float amount, uint32_t hitter);
  static void ScatterPieces(X86Context& c, uint32_t self, float amount, uint32_t hitter);
  static void BreakOffLayer(X86Context& c, uint32_t self, uint32_t flag);
  static void EmitBreakParticles(X86Context& c, uint32_t self);
  static void EdgePointToward(X86Context& c, uint32_t self, uint32_t other, uint32_t out);

  // world_object_update.cpp
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void UpdateAttachCounter(X86Context& c, uint32_t self);
  static int32_t FadeWhileAttached(X86Context& c, uint32_t self);
};
static_assert(sizeof(WorldObject) == kWorldObjectSize);
static_assert(offsetof(WorldObject, partsMaskLow) == 88 && offsetof(WorldObject, renderPart) == 96 &&
              offsetof(WorldObject, attachment) == 144 && offsetof(WorldObject, motion) == 156 &&
              offsetof(WorldObject, ownedObjects) == 180 && offsetof(WorldObject, stageCount) == 192 &&
              offsetof(WorldObject, stagePointsLeft) == 198 && offsetof(WorldObject, placement) == 200 &&
              offsetof(WorldObject, hitPoints) == 212 && offsetof(WorldObject, selfHits) == 224 &&
              offsetof(WorldObject, destroyed) == 230 && offsetof(WorldObject, attachCounter) == 232 &&
              offsetof(WorldObject, lastSprayTick) == 236 && offsetof(WorldObject, strikeFlag) == 240 &&
              offsetof(WorldObject, definitionFlag) == 241);

inline WorldObject& WorldObjectAt(uint32_t self) { return memory::Ref<WorldObject>(self); }

// The run-time type records the world objects cast with: every game object, and the objects
// of the hero's powers (which neither push pieces nor get an edge point).
inline constexpr uint32_t kGameObjectTypeRecord = 0x1DCEC4;
inline constexpr uint32_t kHeroPowerObjectTypeRecord = 0x1E3BD8;

// The 20-byte state record WorldObject writes and reads.
struct WorldObjectState {
  uint8_t replacementSpawned;  // +0
  uint8_t layerBroken;         // +1
  uint16_t zero;               // +2
  int16_t stage;               // +4
  int16_t stagePointsLeft;     // +6
  uint32_t groupWord;          // +8  the render part's group word
  uint32_t partsMaskHigh;      // +12
  uint32_t partsMaskLow;       // +16
};
static_assert(sizeof(WorldObjectState) == 20 && offsetof(WorldObjectState, groupWord) == 8);

// Part groups of a model: group k is selected by the render part's group word 1 << k. Group
// 3 is the breakable layer the constructor chooses from; pieces use groups 2 and 4.
inline constexpr uint32_t kGroupWordBreakable = 8;
inline constexpr int32_t kBreakableGroup = 3;

// The definition tables and columns of the world objects.
inline constexpr uint32_t kWorldObjectTable = 0x1BD304;
inline constexpr uint32_t kReplacementColumn = 0x1C3294;
inline constexpr uint32_t kObjectFlagTable = 0x1BE8DC;
inline constexpr uint32_t kObjectFlagColumn = 0x1BD310;

// State bits of the low word the world objects use.
inline constexpr uint32_t kStateSelfHits = 0x4000000;
inline constexpr uint32_t kStateIgnoresHits = 0x800000;
inline constexpr uint32_t kStateDestroyed = 0xA00200;

// The class's routines as its families call one another (each family reaches the others'
// through their entries).
inline constexpr guest::Entry<0xDA05C, guest::Thiscall, void(uint32_t self)> kWorldObjectEmitBreakParticles;
inline constexpr guest::Entry<0xDAC7D, guest::Thiscall, void(uint32_t self, float amount, uint32_t hitter)>
    kWorldObjectSprayPieces;
inline constexpr guest::Entry<0xDAEED, guest::Thiscall, void(uint32_t self, float amount, uint32_t hitter)>
    kWorldObjectScatterPieces;
inline constexpr guest::Entry<0xDB1A7, guest::Thiscall, void(uint32_t self, uint32_t flag)> kWorldObjectBreakOffLayer;
inline constexpr guest::Entry<0xDA24A, guest::Thiscall, void(uint32_t self, uint32_t other, uint32_t out)>
    kWorldObjectEdgePointToward;
inline constexpr guest::Entry<0xDA4C9, guest::Thiscall, uint32_t(uint32_t self)> kWorldObjectApplyPartsMask;

// The base operations that derived classes build on: their constructors and destructors run
// the base's, their hit handlers pass hits on to the base's, and their per-frame update and
// draw call the base's steps.
inline constexpr guest::Entry<0xDB5E5, guest::Thiscall, void(uint32_t self, uint32_t flags, uint32_t other)>
    kWorldObjectStruckBy;
inline constexpr guest::Entry<0xDB750, guest::Thiscall, void(uint32_t self, uint8_t flag)> kWorldObjectBreak;

}  // namespace world
