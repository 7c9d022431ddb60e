#pragma once
// Pack model objects (a model from a resource pack shown with a mask of visible parts, with
// drift, fall, spin and a life timer) and the rigid bodies derived from them, which tumble
// on the level's floor as boxes and leave a static pack model object where they come to rest.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/physics/rigid_body.h"

namespace components {

struct PackModelObject {
  core::GameObject base;        // +0
  char packName[16];            // +88
  char modelItemName[64];       // +104
  char secondItemName[64];      // +168
  math::Vec3f boundsCentre;     // +232
  float planarVelocity[2];      // +244
  float centreHeight;           // +252
  int16_t spinSpeed;            // +256
  uint16_t pad258;
  math::Matrix43 frame;         // +260
  uint32_t modelFlags;          // +308
  uint8_t renderPart[48];       // +312 MemberA
  uint8_t motion[24];           // +360 MemberB
  int16_t lifeTimer;            // +384
  uint8_t fadeSteps;            // +386
  uint8_t timerRunning;         // +387
  float stepLength;             // +388

  // PackModelObject::PackModelObject and its item, fixed and fixed-by-name forms.
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t packName,
                            uint32_t itemName, uint32_t secondName, uint32_t maskLow, uint32_t maskHigh,
                            uint32_t spawnFlags);
  static uint32_t ConstructFromItems(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                     uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh, uint32_t spawnFlags);
  static uint32_t ConstructFixed(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                 uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh, uint32_t modelFlags,
                                 uint32_t frame);
  static uint32_t ConstructFixedByName(X86Context& c, uint32_t self, float x, float y, float z, uint32_t packName,
                                       uint32_t itemName, uint32_t secondName, uint32_t maskLow, uint32_t maskHigh,
                                       uint32_t modelFlags, uint32_t frame);
  static void Destroy(X86Context& c, uint32_t self);  // ~PackModelObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void ApplySpawnFlags(X86Context& c, uint32_t self, uint32_t flags);
  static void StartLifeTimer(X86Context& c, uint32_t self);
  static void Activate(X86Context& c, uint32_t self, int16_t timer);
  static void ActivateWithByte(X86Context& c, uint32_t self, uint8_t fade);
  static uint32_t ReturnsOne(uint32_t self, uint32_t a, uint32_t b);
  static uint32_t ReturnsZero(uint32_t self, uint32_t a);

  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  // The fade of a timed object past its timer, for the draw; false when it is not fading.
  static bool SetFadeLevel(X86Context& c, uint32_t self);
  // Retires the object when the first player's hero stands far above it; true when it did.
  static bool RetireFarBelowHero(X86Context& c, uint32_t self);
  static uint32_t WriteState(X86Context& c, uint32_t self, uint32_t stream);
  static uint32_t ReadState(X86Context& c, uint32_t self, uint32_t stream);
};
static_assert(sizeof(PackModelObject) == 392);
static_assert(offsetof(PackModelObject, boundsCentre) == 232 && offsetof(PackModelObject, planarVelocity) == 244);
static_assert(offsetof(PackModelObject, frame) == 260 && offsetof(PackModelObject, modelFlags) == 308);
static_assert(offsetof(PackModelObject, renderPart) == 312 && offsetof(PackModelObject, motion) == 360);
static_assert(offsetof(PackModelObject, lifeTimer) == 384 && offsetof(PackModelObject, stepLength) == 388);

struct RigidBodyObject {
  PackModelObject pack;         // +0
  physics::RigidBody body;         // +392
  int32_t lastVisiblePart;      // +544
  int32_t contactSkip;          // +548
  float bounceFactor;           // +552
  float scale;                  // +556
  float floorHeight;            // +560
  uint8_t contactThisStep;      // +564
  uint8_t touchedLevel;         // +565
  uint8_t trailMode;            // +566
  uint8_t restBudget;           // +567

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                            uint32_t model, uint32_t poseSource, uint32_t packName, uint32_t itemName,
                            uint32_t secondName, uint32_t maskLow, uint32_t maskHigh, uint32_t spawnFlags,
                            uint32_t unused, float scale);
  static uint32_t ConstructFromPreset(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                      uint32_t item, uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                      uint32_t spawnFlags, uint32_t unused, float scale);
  static uint32_t Reinitialise(X86Context& c, uint32_t self, float x, float y, float z, uint32_t frame,
                               uint32_t item, uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                               uint32_t spawnFlags, float scale);
  static uint32_t ConstructUnposed(X86Context& c, uint32_t self, float x, float y, float z, uint32_t packName,
                                   uint32_t itemName, uint32_t secondName, uint32_t maskLow, uint32_t maskHigh,
                                   uint32_t spawnFlags, uint32_t unused, float scale);
  static uint32_t ConstructFromItems(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                     uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh, uint32_t spawnFlags,
                                     uint32_t unused, float scale);
  static uint32_t ConstructPreset(X86Context& c, uint32_t self, float x, float y, float z, int32_t mask);
  static uint32_t ConstructPresetB(X86Context& c, uint32_t self, float x, float y, float z, int32_t mask);
  static void UpdateTransform(X86Context& c, uint32_t self, uint32_t spawnFlags);
  static bool IsMoving(X86Context& c, uint32_t self);
  static void SetTrailMode(uint32_t self, uint8_t mode);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);  // the simulation step
  // Slot 20 of the preset classes: the body needs no destruction work of its own.
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(RigidBodyObject) == 568);
static_assert(offsetof(RigidBodyObject, body) == 392 && offsetof(RigidBodyObject, lastVisiblePart) == 544);
static_assert(offsetof(RigidBodyObject, scale) == 556 && offsetof(RigidBodyObject, restBudget) == 567);

// modelFlags bits.
inline constexpr uint32_t kPackStatic = 0x1;
inline constexpr uint32_t kPackFlag2 = 0x2;
inline constexpr uint32_t kPackImpactSoundA = 0x4;
inline constexpr uint32_t kPackImpactSoundB = 0x8;
inline constexpr uint32_t kPackFlag10 = 0x10;
inline constexpr uint32_t kPackTimed = 0x20;
inline constexpr uint32_t kPackCountsDown = 0x80;
inline constexpr uint32_t kPackBlastOnExpiry = 0x100;
inline constexpr uint32_t kPackHarmful = 0x200;
inline constexpr uint32_t kPackCopyRuns = 0x400;

// State mask bits these objects set.
inline constexpr uint32_t kPackMortalState = 0x4000000;
inline constexpr uint32_t kPackDisposableState = 0x1000000;

// Class tables of the image.
inline constexpr uint32_t kPackModelObjectVtable = 0x1C576C;
inline constexpr uint32_t kPresetRigidBodyVtable = 0x1C591C;
inline constexpr uint32_t kPresetRigidBodyBVtable = 0x1C59D4;

// Values of the image: the seconds-to-ticks factor, which is also the spread of the upward
// kick, and its negative; the tick-to-time factor. The game objects' constants declare the
// first and the last.
inline constexpr auto kTicksPerSecond = core::kPushScale;
inline constexpr auto kRiseESpread = kTicksPerSecond;
GUEST_IMAGE_VALUE(float, kNegTicksPerSecond, 0x1B58D4);
inline constexpr auto kPackTickToTime = core::kMoveDisplacementScale;

// Virtual slots of the class (the object's own table).
inline constexpr uint32_t kPackSlotUpdate = core::kSlotUpdate;
inline constexpr uint32_t kPackSlotDraw = core::kSlotDraw;
inline constexpr uint32_t kPackSlotReadState = core::kSlotLoadExtra;
inline constexpr uint32_t kPackSlotWriteState = core::kSlotWriteState;
inline constexpr uint32_t kSlotMotion = 34;

// Values of the title's data these classes read; their image addresses are not known here, so
// the named values below stand in for the image's own.
GUEST_STAND_IN_VALUE(float, kPackSlot4Value, 14, 0xB0000, 1.0f);
GUEST_STAND_IN_VALUE(float, kRandomCentre, 14, 0xB0004, 0.5f);
GUEST_STAND_IN_VALUE(float, kDriftA, 14, 0xB0008, 2.0f);
GUEST_STAND_IN_VALUE(float, kDriftB, 14, 0xB000C, 4.0f);
GUEST_STAND_IN_VALUE(float, kDriftC, 14, 0xB0010, 6.0f);
GUEST_STAND_IN_VALUE(float, kRiseC, 14, 0xB0014, 8.0f);
GUEST_STAND_IN_VALUE(float, kRiseD, 14, 0xB0018, 4.0f);
GUEST_STAND_IN_VALUE(float, kRiseDSpread, 14, 0xB001C, 4.0f);
GUEST_STAND_IN_VALUE(float, kRiseE, 14, 0xB0020, 6.0f);
GUEST_STAND_IN_VALUE(float, kModeRiseMax, 14, 0xB0028, 2.0f);
GUEST_STAND_IN_VALUE(float, kModeVelocityScale, 14, 0xB002C, 0.5f);
GUEST_STAND_IN_VALUE(float, kMinPlanarSpeed, 14, 0xB0038, 0.001f);
GUEST_STAND_IN_VALUE(float, kSweepZ, 14, 0xB003C, 0.0f);
GUEST_STAND_IN_VALUE(float, kWallResponse, 14, 0xB0040, 1.0f);
GUEST_STAND_IN_VALUE(float, kFallAcceleration, 14, 0xB0044, 0.1f);
GUEST_STAND_IN_VALUE(float, kLandingFriction, 14, 0xB0048, 0.8f);
GUEST_STAND_IN_VALUE(float, kImpactSpeed, 14, 0xB004C, -0.5f);
GUEST_STAND_IN_VALUE(float, kBounce, 14, 0xB0050, -0.4f);
GUEST_STAND_IN_VALUE(float, kBelowHeroLimit, 14, 0xB0054, 100.0f);
GUEST_STAND_IN_VALUE(float, kFadeLevelScale, 14, 0xB0058, 127.0f);
GUEST_STAND_IN_VALUE(float, kQuatWScale, 14, 0xB005C, 32767.0f);
GUEST_STAND_IN_VALUE(float, kQuatByteInverse, 14, 0xB0060, 1.0f / 127.0f);
GUEST_STAND_IN_VALUE(float, kQuatWInverse, 14, 0xB0064, 1.0f / 32767.0f);
GUEST_STAND_IN_VALUE(float, kSpinScaleA, 14, 0xB0068, 0.05f);
inline constexpr auto kFloorMargin = kSpinScaleA;
GUEST_STAND_IN_VALUE(float, kSpinScaleB, 14, 0xB006C, 0.1f);
GUEST_STAND_IN_VALUE(float, kSpinZ, 14, 0xB0070, 0.2f);
GUEST_STAND_IN_VALUE(float, kRestLinear, 14, 0xB0074, 0.5f);
inline constexpr auto kAngularMax = kRestLinear;
inline constexpr auto kAngularMin = kImpactSpeed;
GUEST_STAND_IN_VALUE(float, kRestAngular, 14, 0xB0078, 0.01f);
GUEST_STAND_IN_VALUE(float, kPresetScale, 14, 0xB007C, 1.0f);
GUEST_STAND_IN_VALUE(float, kContactVolume, 14, 0xB0080, 1.0f);
GUEST_STAND_IN_VALUE(float, kGravityFactor, 14, 0xB0084, 1.0f);
GUEST_STAND_IN_VALUE(float, kModeGravityFactor, 14, 0xB0088, 0.5f);
inline constexpr auto kPushOut = kModeGravityFactor;
GUEST_STAND_IN_VALUE(float, kHitReach, 14, 0xB008C, 2.0f);
GUEST_STAND_IN_VALUE(float, kHitDamage, 14, 0xB0090, 10.0f);
GUEST_STAND_IN_VALUE(float, kHitSlowdown, 14, 0xB0094, 0.5f);
GUEST_STAND_IN_VALUE(float, kImpactVelocity, 14, 0xB0098, -0.5f);
GUEST_STAND_IN_VALUE(float, kDamping, 14, 0xB009C, 0.98f);
GUEST_STAND_IN_VALUE(float, kSnapMargin, 14, 0xB00A0, 0.1f);
GUEST_STAND_IN_VALUE(float, kTrailSize, 14, 0xB00A4, 0.1f);
GUEST_STAND_IN_VALUE(float, kLastingEffectSize, 14, 0xB00A8, 1.0f);
// The level probe's radius is the box-inertia constant of the rigid-body code.
inline constexpr auto kProbeRadius = physics::kBoxInertiaFactor;

// Texts of the title's data (stand-ins: their image addresses are not known here).
GUEST_STAND_IN_TEXT(kCommonSoundPack, 14, 0xB0100, "common");
// Found in the image: the pack RefillComponent's constructor hands FindPackItem.
GUEST_LOCATE(kCommonSoundPack, 0, guest::CallArgument(0x2F992, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kFirstContactFormat, 14, 0xB0120, "land%d");
// Found in the image: the format RigidBodyObject::Update hands sprintf for the first contact's sound,
// in the branch that looks up no hit sound's keys (TextDatabase::FindByKeys), wherever a compiler
// lays the two branches out.
GUEST_LOCATE(kFirstContactFormat, 0,
             guest::InVirtual(kPresetRigidBodyVtable, kPackSlotUpdate, guest::CallArgument(0, 0x1620E6, 1, 1).Of(2).Apart(0x1C923)));
GUEST_STAND_IN_TEXT(kHitSoundFormat, 14, 0xB0140, "%s_hit%d");
// Found in the image: the format RigidBodyObject::Update hands sprintf for the hit sound, beside its
// look-up of the hit sound's keys.
GUEST_LOCATE(kHitSoundFormat, 0,
             guest::InVirtual(kPresetRigidBodyVtable, kPackSlotUpdate, guest::CallArgument(0, 0x1620E6, 1, 1).Of(2).Beside(0x1C923)));
GUEST_STAND_IN_TEXT(kImpactItemA, 14, 0xB0160, "impact_a");
GUEST_STAND_IN_TEXT(kImpactItemB, 14, 0xB0180, "impact_b");
GUEST_STAND_IN_TEXT(kHitSoundKeyA, 14, 0xB01A0, "debris");
// Found in the image: the keys RigidBodyObject::Update hands TextDatabase::FindByKeys.
GUEST_LOCATE(kHitSoundKeyA, 0, guest::InVirtual(kPresetRigidBodyVtable, kPackSlotUpdate, guest::CallArgument(0, 0x1C923, 1, 0).Of(1)));
GUEST_STAND_IN_TEXT(kHitSoundKeyB, 14, 0xB01C0, "sound");
// Found in the image: the keys RigidBodyObject::Update hands TextDatabase::FindByKeys.
GUEST_LOCATE(kHitSoundKeyB, 0, guest::InVirtual(kPresetRigidBodyVtable, kPackSlotUpdate, guest::CallArgument(0, 0x1C923, 1, 2).Of(1)));

// Fixed names of the two preset classes, in the image.
inline constexpr uint32_t kPresetPackName = 0x1B60A4, kPresetItemName = 0x1B60B4, kPresetSecondName = 0x1B60C4;
inline constexpr uint32_t kPresetBPackName = 0x1C5A84, kPresetBItemName = 0x1C5A90,
                          kPresetBSecondName = 0x1C5AA0;

// Globals of the game state these objects read: the fall scale (the level's gravity value) and
// the mode byte whose bit 0 one world-object class writes each step (unlocated).
GUEST_GLOBAL(float, GravityValue, 0x1DE2A4);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameStateFlags, 19, 0xB0000, uint8_t(0));

// A zero vector of the effects code that the title only reads.
GUEST_IMAGE_DATA(SharedZeroVector, 0x2AFA3C, 12);

// The rigid body's own class table: the image's is not located. It is filled on first use
// from the table of the preset class, which adds nothing to it.
inline constexpr uint32_t kRigidBodyVtableSlots = 48;
GUEST_UNLOCATED_DATA(kRigidBodyObjectTable, 14, 0xB1000, 4 * (kRigidBodyVtableSlots + 1));

}  // namespace components
