/*
 * Fixes the layout of the hero object in guest memory and declares the routines that work on it,
 * together with their guest addresses. Code holds a hero as a 32-bit guest address, passes it as
 * self to the static methods and reaches the fields through Hero(self). Behaviour is split over
 * state objects, found by state number in a table inside the hero, while a separate group of
 * fields tracks what the hero carries. Changes of state and of carry mode are requested by one
 * call and applied by another. The assertions after the struct guard the offsets that everything
 * here depends on.
 */
#pragma once
// The player's hero: the 2048-byte object over the hero base and the game object, its
// nineteen embedded states and their table, and the routines of the hero class.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/core/hero_copy.h"

namespace hero {

inline constexpr uint32_t kHeroCharacterVtable = core::kHeroCharacterVtable;
inline constexpr uint32_t kHeroCharacterVtable88 = core::kHeroCharacterVtable88;
// Sizes stateTable: 19 addresses of 4 bytes take 76 bytes, from +1784 to +1860, where groundHeight
// starts. Another count would move the fields behind the table and fail the assertions.
inline constexpr uint32_t kHeroStateCount = 19;

// The hero's state numbers that its own code names.
enum HeroStateNumber : int32_t {
  kStateDefault = 0,
  kStateMelee = 1,
  kStateKnockdown = 3,
  kStateJump = 6,
  kStateHover = 8,
  kStateDive = 10,
  kStateDefeated = 12,
  kStatePowerUse = 17,
};
// This value and the next are negative, so neither can be confused with a state number, which runs
// from 0 to 18.
inline constexpr int32_t kNoState = -1;
inline constexpr int32_t kPreviousStateRequest = -2;

// Slots of a state object's table.
inline constexpr uint32_t kStateEnterSlot = 0;
inline constexpr uint32_t kStateExitSlot = 1;
inline constexpr uint32_t kStateUpdateSlot = 2;
inline constexpr uint32_t kStateBindSlot = 3;
// Slots count 4-byte addresses, so slot 4 lies 16 bytes into the table.
inline constexpr uint32_t kStateAllowsSlot = 4;

// While this state-mask bit is set every change of state lands in the defeated state.
inline constexpr uint32_t kDefeatedMaskBit = 0x800000;

// Order, width and padding of the fields are fixed by the guest layout. Links to other objects are
// 32-bit guest addresses; host pointers would be 8 bytes wide on a 64-bit build and shift
// everything behind them. Gaps are written as end minus start, such as 872 - 92 = 780 bytes, so
// each can be checked against the offsets beside it. The methods are static because a hero exists
// only as a guest address, not as a host object.
struct HeroCharacter {
  core::GameObject base;        // +0
  // Table address of the second base. It can sit at +88 only while core::GameObject is exactly 88
  // bytes long.
  uint32_t vtable88;            // +88
  uint8_t pad92[872 - 92];
  int32_t player;               // +872
  // Parts of this gap are in use: the release tests set a float at +892 and expect a throw to
  // clear it. Look for raw offsets before giving any of it a name or a new purpose.
  uint8_t pad876[952 - 876];
  int32_t word952;              // +952
  uint8_t pad956[978 - 956];
  uint8_t hoverMode;            // +978
  uint8_t hideDrawn;            // +979
  uint8_t ignoreDamage;         // +980
  uint8_t holdMovement;         // +981
  uint8_t fixedMovement;        // +982
  uint8_t refuseJump;           // +983
  uint8_t noCandidates;         // +984
  uint8_t unshieldedTest;       // +985
  uint8_t oneShotHold;          // +986
  uint8_t flag987;              // +987
  int16_t animationCountdown;   // +988
  uint8_t heavyHits;            // +990
  uint8_t heroFlags;            // +991, bit 0: can hover
  float previousVelocity[2];    // +992
  float velocity[2];            // +1000
  uint8_t pad1008[4];
  // Embedded by size only: 1012 + 60 = 1072, where listNext starts. A byte array has no alignment
  // of its own, so the fields before it have to place it correctly.
  uint8_t light[60];            // +1012, GridNode
  uint32_t listNext;            // +1072
  uint32_t listPrevious;        // +1076
  uint8_t flag1080;             // +1080
  uint8_t flag1081;             // +1081
  uint8_t pad1082[1120 - 1082];
  float values1120[3];          // +1120
  float previousRootHeight;     // +1132
  uint8_t liftClass;            // +1136
  uint8_t pad1137[3];
  uint32_t model;               // +1140, ModelInstance
  uint32_t powerBeam;           // +1144
  uint8_t animation2[40];       // +1148, one-track AnimationPlayer
  float accumulatedDamage;      // +1188
  uint32_t hitKindWord;         // +1192
  // 1196 + 588 = 1784, so the table of state addresses follows the state objects without a gap.
  uint8_t states[588];          // +1196
  uint32_t stateTable[kHeroStateCount];  // +1784
  float groundHeight;           // +1860
  uint32_t modelResource;       // +1864
  uint32_t word1868;            // +1868
  // Signed, as are the two below, because the special values -1 and -2 share the type of the state
  // numbers.
  int32_t currentState;         // +1872
  int32_t previousState;        // +1876
  int32_t pendingState;         // +1880
  // In the release tests a carried object can be dropped from modes 1 and 2, a grabbed character
  // released from 4 and 5 and thrown from 5 only. Mode 0 is empty hands.
  int32_t carryMode;            // +1884
  int32_t previousCarryMode;    // +1888
  // A drop writes 0 here and leaves carryMode as it is, so until the request is applied the two
  // fields can disagree. The release tests use -1 for no request.
  int32_t requestedCarryMode;   // +1892
  uint8_t memberE[136];         // +1896
  uint32_t attachedObjects;     // +2032
  float stickMagnitude;         // +2036
  // Throwing a carried object sets this back to 0.
  int32_t loadSizeClass;        // +2040
  uint32_t companion;           // +2044

  // HeroCharacter::HeroCharacter
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, int16_t heading, int32_t player);
  // HeroCharacter::Update: once per update step
  static void Update(X86Context& c, uint32_t self);
  // HeroCharacter::MoveStep: moves the hero in one of the movement modes; the animation step's events
  static uint16_t MoveStep(X86Context& c, uint32_t self, int32_t mode, uint32_t pad, uint32_t external);
  // HeroCharacter::FindAttachedObjectOfType
  static uint32_t FindAttachedObjectOfType(X86Context& c, uint32_t self, uint32_t type);
  // HeroCharacter::IsOpponent, IsUnshieldedTarget, AttachObject
  static uint32_t IsOpponent(uint32_t self, uint32_t other);
  // Answers a single byte where IsOpponent answers a full word, so a caller that reads the whole
  // result register must use its low 8 bits only.
  static uint8_t IsUnshieldedTarget(uint32_t self, uint32_t other);
  static void AttachObject(X86Context& c, uint32_t self, uint32_t object);
  // HeroCharacter::CollectTargetsInRange
  static void CollectTargetsInRange(X86Context& c, uint32_t self, uint32_t unused, float distance,
                                    uint8_t heightTest, float range, uint32_t maskA, uint32_t maskB,
                                    uint8_t requireBit);
  // HeroCharacter::StartEquippedPower (also UsePower, StartPower)
  static uint32_t StartEquippedPower(X86Context& c, uint32_t self, int32_t e);
  // HeroCharacter::PlaceAttachedObjects
  static void PlaceAttachedObjects(X86Context& c, uint32_t self, float x, float y, float z);
  // HeroCharacter::SetPromptText: shows a UTF-16 prompt in the player's HUD element, hides it for 0
  static void SetPromptText(X86Context& c, uint32_t self, uint32_t text);
  // HeroCharacter::UpdateTrail, EmitPositionCue
  static void UpdateTrail(X86Context& c, uint32_t self);
  static void EmitPositionCue(X86Context& c, uint32_t self);
  // HeroCharacter::OnDamage: records a damage record aimed at the hero for the next step
  static void OnDamage(X86Context& c, uint32_t self, uint32_t record);
  // HeroCharacter::OnCollision, IsCarrying
  static void OnCollision(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
  static bool IsCarrying(uint32_t self);
  // HeroCharacter::~HeroCharacter
  static void Destruct(X86Context& c, uint32_t self);
  // HeroCharacter::InitStateTable
  static uint32_t InitStateTable(uint32_t self);
  // HeroCharacter::ResetFromPowerState
  static void ResetFromPowerState(X86Context& c, uint32_t self, float x, float y, float z);
  // HeroCharacter::SetBaseTracks, SetTurnTracks, SetMoveTracks, SetCarryTracks
  static void SetBaseTracks(X86Context& c, uint32_t self);
  static void SetTurnTracks(X86Context& c, uint32_t self);
  static void SetMoveTracks(X86Context& c, uint32_t self);
  static void SetCarryTracks(X86Context& c, uint32_t self);
  // HeroCharacter::IsAnimationPlaying
  static uint32_t IsAnimationPlaying(uint32_t self, uint32_t animation);
  // HeroCharacter::UpdateAnimation: advances the tracks, answers the step's animation events
  static uint16_t UpdateAnimation(X86Context& c, uint32_t self, float dt);
  // HeroCharacter::ResetUpperTracks
  static void ResetUpperTracks(uint32_t self);
  // HeroCharacter::ClearTrackWeights
  static void ClearTrackWeights(uint32_t self, uint8_t keepFirst);
  // HeroCharacter::GetSubState, RequestSubState, ApplyRequestedSubState (the carry mode)
  static int32_t GetSubState(uint32_t self);
  // Asking and applying are separate steps: code that needs the new mode at once must not expect
  // GetSubState to show it right after a request.
  static void RequestSubState(uint32_t self, int32_t mode);
  static void ApplyRequestedSubState(uint32_t self);
  // Health of the hero's player, on the hero's second base (+88).
  static void SetMaxHealth(uint32_t self, float v);
  // The getters answer double although the setters take float. Widening a float to double is
  // exact, so a value keeps its worth on the way out.
  static double GetMaxHealth(uint32_t self);
  static void SetHealth(uint32_t self, float v);
  static double GetHealth(uint32_t self);
  // HeroCharacter::ResetDamageState, PickNearerTarget, UpdateGroundHeight, Start/StopViewEnvelope
  static void ResetDamageState(X86Context& c, uint32_t self);
  static int32_t PickNearerTarget(X86Context& c, uint32_t self);
  static void UpdateGroundHeight(X86Context& c, uint32_t self);
  static void StartViewEnvelope(X86Context& c, uint32_t self);
  static void StopViewEnvelope(uint32_t self);
  // HeroCharacter::GetReach: how far the hero's blows reach, on the x87 stack
  static double GetReach(X86Context& c, uint32_t self);
  // HeroCharacter::RequestState: -2 asks for the previous state; 1 when the current state allows it
  static uint32_t RequestState(X86Context& c, uint32_t self, int32_t state);
  // The change of state Update makes once a step.
  static void ApplyPendingState(X86Context& c, uint32_t self);
};
static_assert(sizeof(HeroCharacter) == core::kHeroCharacterSize);
// The size check alone would miss a field that grows while a gap shrinks by the same amount; these
// offsets catch it. Fields left out, such as previousCarryMode, are held in place by checked
// neighbours on both sides.
static_assert(offsetof(HeroCharacter, vtable88) == 88 && offsetof(HeroCharacter, player) == 872 &&
              offsetof(HeroCharacter, word952) == 952 && offsetof(HeroCharacter, hoverMode) == 978 &&
              offsetof(HeroCharacter, animationCountdown) == 988 && offsetof(HeroCharacter, heroFlags) == 991 &&
              offsetof(HeroCharacter, previousVelocity) == 992 && offsetof(HeroCharacter, velocity) == 1000 &&
              offsetof(HeroCharacter, light) == 1012 && offsetof(HeroCharacter, listNext) == 1072 &&
              offsetof(HeroCharacter, flag1080) == 1080 && offsetof(HeroCharacter, values1120) == 1120 &&
              offsetof(HeroCharacter, previousRootHeight) == 1132 && offsetof(HeroCharacter, liftClass) == 1136 &&
              offsetof(HeroCharacter, model) == 1140 && offsetof(HeroCharacter, powerBeam) == 1144 &&
              offsetof(HeroCharacter, animation2) == 1148 && offsetof(HeroCharacter, accumulatedDamage) == 1188 &&
              offsetof(HeroCharacter, states) == 1196 && offsetof(HeroCharacter, stateTable) == 1784 &&
              offsetof(HeroCharacter, groundHeight) == 1860 && offsetof(HeroCharacter, modelResource) == 1864 &&
              offsetof(HeroCharacter, currentState) == 1872 && offsetof(HeroCharacter, previousState) == 1876 &&
              offsetof(HeroCharacter, pendingState) == 1880 && offsetof(HeroCharacter, carryMode) == 1884 &&
              offsetof(HeroCharacter, requestedCarryMode) == 1892 && offsetof(HeroCharacter, memberE) == 1896 &&
              offsetof(HeroCharacter, attachedObjects) == 2032 && offsetof(HeroCharacter, companion) == 2044);

// Gives a reference into guest memory, so assigning to a field changes the hero itself. Nothing
// here checks that self is the address of a hero.
inline HeroCharacter& Hero(uint32_t self) { return memory::Ref<HeroCharacter>(self); }

// Entries of the hero class.
inline constexpr uint32_t kHeroConstructAt = 0x83436;
// Guest addresses of the routines, in the form the release tests hand to Call. They follow no
// regular spacing, so none can be worked out from its neighbours.
inline constexpr uint32_t kHeroUpdateAt = 0x851E3;
inline constexpr uint32_t kMoveStepAt = 0x80178;
inline constexpr uint32_t kHeroDestructAt = 0x7F5CA;
inline constexpr uint32_t kStartEquippedPowerAt = 0x7E45B;
inline constexpr uint32_t kOnCollisionAt = 0x817E1;
inline constexpr uint32_t kOnDamageAt = 0x81509;
inline constexpr uint32_t kIsCarryingAt = 0x81A3B;
inline constexpr uint32_t kIsPlayerActionAllowedAt = 0x81BB8;
inline constexpr uint32_t kUpdateTrailAt = 0x7E39D;
inline constexpr uint32_t kSetPromptTextAt = 0x7D2C1;
inline constexpr uint32_t kEmitPositionCueAt = 0x7DD89;
inline constexpr uint32_t kCollectTargetsInRangeAt = 0x7E4F0;
inline constexpr uint32_t kIsOpponentAt = 0x7DA92;
inline constexpr uint32_t kIsUnshieldedTargetAt = 0x7DA6B;
inline constexpr uint32_t kAttachObjectAt = 0x7E6EC;
inline constexpr uint32_t kInitStateTableAt = 0x7F303;
inline constexpr uint32_t kResetFromPowerStateAt = 0x7F3E8;
inline constexpr uint32_t kRequestStateAt = 0x69B33;
inline constexpr uint32_t kFirstLivingHeroHasFlagAt = 0x7E40A;

// Sub-state means the carry mode in these three names.
inline constexpr uint32_t kGetSubStateAt = 0x7E7A9;
inline constexpr uint32_t kRequestSubStateAt = 0x7E79C;
inline constexpr uint32_t kApplyRequestedSubStateAt = 0x7E7B0;
inline constexpr uint32_t kSetMaxHealthAt = 0x7E9B1;
inline constexpr uint32_t kGetMaxHealthAt = 0x7E9CE;
inline constexpr uint32_t kSetHealthAt = 0x7E9E1;
inline constexpr uint32_t kGetHealthAt = 0x7EA0E;
inline constexpr uint32_t kIsPadButtonDownAt = 0x7CD38;
inline constexpr uint32_t kGetPlayerSpeedScaleAt = 0x7D9A3;

// These four belong to no particular hero: they take a player index, a pad or nothing in place of
// self.
uint32_t FirstLivingHeroHasFlag();
bool IsPlayerActionAllowed(X86Context& c, int32_t i, int32_t action);
uint32_t IsPadButtonDown(uint32_t pad, uint32_t mask);
// The context is const here, so the function can read the machine state but not change it through
// this reference.
double GetPlayerSpeedScale(const X86Context& c, int32_t i);

}  // namespace hero
