#pragma once
// NpcType11, the large walker of the beam-device arena: a game object with its own members, a
// table of seven embedded states (idle, dead, move, attack machine, tethered and two idle-type
// states) and the state switch the non-player characters share. It steers around the arena's
// centre by four corner waypoints, strikes heroes in arcs and takes extra damage from the beam
// device.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/constants.h"
#include "title/members/animated_part.h"
#include "title/members/member_a.h"
#include "title/members/member_b.h"
#include "title/members/member_f.h"
#include "title/members/owned_object_list.h"
#include "title/world/hit_point_members.h"

namespace characters {

// The state switch record (the characters' shared one): current, requested (0xFF none), previous.
struct Npc11StateSwitch {
  uint8_t current;    // +0
  uint8_t requested;  // +1
  uint8_t previous;   // +2
  uint8_t pad3;
  uint32_t table;     // +4
};
static_assert(sizeof(Npc11StateSwitch) == 8);

struct NpcType11SimpleState {
  uint32_t vtable;  // +0
  uint32_t owner;   // +4
};

struct NpcType11MoveState {
  uint32_t vtable;      // +0
  uint32_t owner;       // +4
  int32_t mode;         // +8  0 start, 1 pursue, 2 and 3 the charges
  int32_t modeFrames;   // +12
  uint32_t words[5];    // +16 cleared by the owner's constructor
};
static_assert(sizeof(NpcType11MoveState) == 36);

struct NpcType11AttackState {
  uint32_t vtable;   // +0
  int32_t endTick;   // +4
  uint32_t handle;   // +8 ObjectHandle
};
struct NpcType11AnimationAttack {
  NpcType11AttackState base;  // +0
  uint32_t animation;         // +12
  uint32_t marker;            // +16
  int32_t markerCount;        // +20
};
static_assert(sizeof(NpcType11AnimationAttack) == 24);

struct NpcType11AttackMachine {
  uint32_t vtable;                       // +0
  uint32_t owner;                        // +4
  NpcType11AnimationAttack attackA;      // +8   slot 0
  NpcType11AnimationAttack attackB;      // +32  slot 1
  NpcType11AnimationAttack attackC;      // +56  slot 2
  NpcType11AnimationAttack attackD;      // +80  slot 3
  NpcType11AttackState grab;             // +104 slot 4
  NpcType11AnimationAttack attackE;      // +116 slot 5
  uint32_t slots[6];                     // +140
  int32_t currentAttack;                 // +164
  int32_t chosenAttack;                  // +168
};
static_assert(sizeof(NpcType11AttackMachine) == 172 && offsetof(NpcType11AttackMachine, slots) == 140 &&
              offsetof(NpcType11AttackMachine, chosenAttack) == 168);

struct NpcType11TetheredState {
  uint32_t vtable;  // +0
  uint32_t owner;   // +4
  int32_t endTick;  // +8
};

struct NpcType11 {
  core::GameObject base;                 // +0
  Npc11StateSwitch stateMachine;         // +88
  members::MemberB motion;               // +96
  members::MemberF moveGoal;             // +120
  members::MemberA renderPart;           // +156
  uint32_t target;                       // +204 ObjectHandle
  world::MemberG vitals;                 // +208
  members::OwnedObjectList ownedObjects; // +240
  members::AnimatedPartHolder model;     // +252
  uint32_t stateTable[7];                // +696
  int32_t pendingState;                  // +724 -1: none
  NpcType11SimpleState idleState;        // +728 state 0
  NpcType11SimpleState deadState;        // +736 state 1
  NpcType11MoveState moveState;          // +744 state 2
  NpcType11AttackMachine attackMachine;  // +780 state 3
  NpcType11TetheredState tetheredState;  // +952 state 4
  NpcType11SimpleState state5;           // +964
  NpcType11SimpleState state6;           // +972
  uint8_t started;                       // +980
  uint8_t dormant;                       // +981
  uint8_t reserved982[42];               // +982 the allocation's tail, not written by the class

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType11::NpcType11
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetOwnedObjects(uint32_t self);
  static uint32_t GetVitals(uint32_t self);
  static void AttachTo(X86Context& c, uint32_t self, uint32_t a, uint32_t b);
  // Update and action choice.
  static void UpdateFrame(X86Context& c, uint32_t self);
  static uint8_t ChooseAction(X86Context& c, uint32_t self);
  // Target and steering.
  static void SteerTowardsTarget(X86Context& c, uint32_t self);
  static void TurnTowardsDirection(X86Context& c, uint32_t self, float dx, float dy, float dz, float rate);
  // Hits.
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static uint32_t PickHitAnimation(X86Context& c, uint32_t self, uint32_t kind);
};
static_assert(sizeof(NpcType11) == 1024);
static_assert(offsetof(NpcType11, stateMachine) == 88 && offsetof(NpcType11, motion) == 96 &&
              offsetof(NpcType11, moveGoal) == 120 && offsetof(NpcType11, renderPart) == 156 &&
              offsetof(NpcType11, target) == 204 && offsetof(NpcType11, vitals) == 208 &&
              offsetof(NpcType11, ownedObjects) == 240 && offsetof(NpcType11, model) == 252 &&
              offsetof(NpcType11, stateTable) == 696 && offsetof(NpcType11, pendingState) == 724 &&
              offsetof(NpcType11, idleState) == 728 && offsetof(NpcType11, moveState) == 744 &&
              offsetof(NpcType11, attackMachine) == 780 && offsetof(NpcType11, tetheredState) == 952 &&
              offsetof(NpcType11, state5) == 964 && offsetof(NpcType11, state6) == 972 &&
              offsetof(NpcType11, started) == 980 && offsetof(NpcType11, dormant) == 981);

uint32_t NpcType11MoveStateIsModeTwoOrThree(uint32_t self);
void NpcType11MoveStateSetMode(X86Context& c, uint32_t self, int32_t mode);
void NpcType11MoveStatePlayModeAnimation(X86Context& c, uint32_t self);
int32_t PositiveModulo(X86Context& c, int32_t a, int32_t b);
int32_t NpcType11Octant(float x, float y);
void NpcType11StrikeInArc(X86Context& c, uint32_t attacker, float rMin, float rMax, float hMax, float aMax,
                          float damage, uint32_t kind);

inline constexpr uint32_t kNpcType11ConstructAt = 0x13286E;

// Entries of routines whose addresses the image keeps to itself.
inline constexpr uint32_t kNpcType11DestroyAt = dispatch::TitleEntry(24, 0x1A0);
inline constexpr uint32_t kNpcType11DeletingDestructorAt = dispatch::TitleEntry(24, 0x1A1);
inline constexpr uint32_t kNpcType11GetRenderPartAt = dispatch::TitleEntry(24, 0x1A2);
inline constexpr uint32_t kNpcType11GetOwnedObjectsAt = dispatch::TitleEntry(24, 0x1A3);
inline constexpr uint32_t kNpcType11GetVitalsAt = dispatch::TitleEntry(24, 0x1A4);
inline constexpr uint32_t kNpcType11AttachToAt = dispatch::TitleEntry(24, 0x1A5);
inline constexpr uint32_t kNpcType11StateSetOwnerAt = dispatch::TitleEntry(24, 0x1A6);
inline constexpr uint32_t kNpcType11StateNothingAt = dispatch::TitleEntry(24, 0x1A7);
inline constexpr uint32_t kNpcType11AttackStateDeletingDestructorAt = dispatch::TitleEntry(24, 0x1A8);
// The attack machine and its states.
inline constexpr uint32_t kNpcType11AttackMachineConstructAt = dispatch::TitleEntry(24, 0x1E0);
inline constexpr uint32_t kNpcType11AttackMachineEnterAt = dispatch::TitleEntry(24, 0x1E1);
inline constexpr uint32_t kNpcType11AttackMachineExitAt = dispatch::TitleEntry(24, 0x1E2);
inline constexpr uint32_t kNpcType11AttackMachineUpdateAt = dispatch::TitleEntry(24, 0x1E3);
inline constexpr uint32_t kNpcType11AttackMachineDestroyAt = dispatch::TitleEntry(24, 0x1E4);
// Operations of the attack states by machine slot: Enter, Update, and the one Exit they share.
inline constexpr uint32_t NpcType11AttackEnterAt(uint32_t slot) { return dispatch::TitleEntry(24, 0x1F0 + slot); }
inline constexpr uint32_t NpcType11AttackUpdateAt(uint32_t slot) { return dispatch::TitleEntry(24, 0x1F6 + slot); }
inline constexpr uint32_t kNpcType11AttackExitAt = dispatch::TitleEntry(24, 0x1FC);
inline constexpr uint32_t kNpcType11GrabBeamAttachAt = dispatch::TitleEntry(24, 0x200);
// The move state's Enter and Update, the other states' operations.
inline constexpr uint32_t kNpcType11MoveStateEnterAt = dispatch::TitleEntry(24, 0x213);
inline constexpr uint32_t kNpcType11MoveStateUpdateAt = dispatch::TitleEntry(24, 0x214);
inline constexpr uint32_t kNpcType11DeadStateEnterAt = dispatch::TitleEntry(24, 0x220);
inline constexpr uint32_t kNpcType11TetheredStateEnterAt = dispatch::TitleEntry(24, 0x221);
inline constexpr uint32_t kNpcType11TetheredStateUpdateAt = dispatch::TitleEntry(24, 0x222);
inline constexpr uint32_t kNpcType11PlayIdleFromBasePackAt = dispatch::TitleEntry(24, 0x223);
inline constexpr uint32_t kNpcType11PlayIdleFromAttackPackAt = dispatch::TitleEntry(24, 0x224);
inline constexpr uint32_t kNpcType11TrackTargetAt = dispatch::TitleEntry(24, 0x225);
inline constexpr uint32_t kNpcType11UpdateFrameAt = dispatch::TitleEntry(24, 0x1B0);
inline constexpr uint32_t kNpcType11ChooseActionAt = dispatch::TitleEntry(24, 0x1B1);
inline constexpr uint32_t kNpcType11SteerTowardsTargetAt = dispatch::TitleEntry(24, 0x1C0);
inline constexpr uint32_t kNpcType11TurnTowardsDirectionAt = dispatch::TitleEntry(24, 0x1C1);
inline constexpr uint32_t kPositiveModuloAt = dispatch::TitleEntry(24, 0x1C2);
inline constexpr uint32_t kNpcType11OnHitAt = dispatch::TitleEntry(24, 0x1D0);
inline constexpr uint32_t kNpcType11PickHitAnimationAt = dispatch::TitleEntry(24, 0x1D1);
inline constexpr uint32_t kNpcType11StrikeInArcAt = dispatch::TitleEntry(24, 0x1D2);
inline constexpr uint32_t kNpcType11MoveStateSetModeAt = dispatch::TitleEntry(24, 0x210);
inline constexpr uint32_t kNpcType11MoveStateIsModeTwoOrThreeAt = dispatch::TitleEntry(24, 0x211);
inline constexpr uint32_t kNpcType11MoveStatePlayModeAnimationAt = dispatch::TitleEntry(24, 0x212);
// The shared state switch (the characters' ApplyRequest).
inline constexpr uint32_t kNpc11ApplyRequestAt = dispatch::TitleEntry(24, 0x10);
// The beam device the level registered (its getter).
inline constexpr uint32_t kNpc11GetBeamDeviceAt = dispatch::TitleEntry(24, 0x240);

// Values of the image nobody has placed; each stands in with a working choice.
// Construction (names and scales).
GUEST_STAND_IN_VALUE(float, kNpc11SizeScale, 24, 0x34010, 1.5f);
// Found in the image: the float NpcType11::NpcType11 scales its size by.
GUEST_LOCATE(kNpc11SizeScale, 0, guest::FloatRead(0x13286E, 1).Of(1).Within(0.0, 100.0));
// The update and the action choice: distances in world units, facings as cosines.
GUEST_STAND_IN_VALUE(float, kNpc11ActivationLine, 24, 0x36000, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpc11TurnRate, 24, 0x36004, 0.1f);
GUEST_STAND_IN_VALUE(float, kNpc11FacingThreshold, 24, 0x36008, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpc11R0, 24, 0x3600C, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R1, 24, 0x36010, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R2, 24, 0x36014, 12.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R3Min, 24, 0x36018, 14.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R3Max, 24, 0x3601C, 24.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R4, 24, 0x36020, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R5Min, 24, 0x36024, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpc11R5Max, 24, 0x36028, 80.0f);
GUEST_STAND_IN_VALUE(float, kNpc11C0, 24, 0x3602C, 0.9f);
GUEST_STAND_IN_VALUE(float, kNpc11C34, 24, 0x36030, 0.8f);
GUEST_STAND_IN_VALUE(float, kNpc11C5, 24, 0x36034, 0.95f);
GUEST_STAND_IN_VALUE(float, kNpc11SightHeight, 24, 0x36038, 6.0f);
GUEST_STAND_IN_VALUE(float, kNpc11H1, 24, 0x3603C, 4.0f);
GUEST_STAND_IN_VALUE(float, kNpc11DecisionInterval, 24, 0x36040, 1.0f);
// The floor ray's answer when nothing lies on the segment: the title's -1.0.
inline constexpr auto kNpc11RayNothingHit = math::kMinusOne;
// The arena around its centre (0, Cy): the zone, the corner waypoints, the waypoint radius
// (squared) and the distance that stands for a dead hero.
GUEST_STAND_IN_VALUE(float, kNpc11CentreY, 24, 0x38000, 100.0f);
GUEST_STAND_IN_VALUE(float, kNpc11ZoneX, 24, 0x38004, 60.0f);
GUEST_STAND_IN_VALUE(float, kNpc11ZoneY, 24, 0x38008, 60.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WaypointXa, 24, 0x3800C, -40.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WaypointXc, 24, 0x38010, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WaypointYb, 24, 0x38014, 140.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WaypointYd, 24, 0x38018, 60.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WaypointRadius, 24, 0x3801C, 25.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MissingHeroDistance, 24, 0x38020, 99999.0f);
// Hits: the pack and its two hit animations, the blend rates, the beam factor and the
// angle-unit factor of the arc strike (degrees per angle unit).
GUEST_STAND_IN_TEXT(kNpc11BasePack, 24, 0x3A000, "npc11");
GUEST_STAND_IN_TEXT(kNpc11HitAnimationA, 24, 0x3A010, "hit_a");
GUEST_STAND_IN_TEXT(kNpc11HitAnimationB, 24, 0x3A020, "hit_b");
GUEST_STAND_IN_VALUE(float, kNpc11HitBlendA, 24, 0x3A030, 0.1f);
GUEST_STAND_IN_VALUE(float, kNpc11HitBlendB, 24, 0x3A034, 0.2f);
GUEST_STAND_IN_VALUE(float, kNpc11BeamDamageFactor, 24, 0x3A038, 4.0f);
GUEST_STAND_IN_VALUE(float, kNpc11AngleUnit, 24, 0x3A03C, 0.0054931640625f);
// The move state's animations: the attack pack, the four modes' names and the shared blend.
GUEST_STAND_IN_TEXT(kNpc11AttackPack, 24, 0x42000, "npc11_attack");
// Found in the image: what BeamDevice::BeamDevice hands SoundRef::SoundRef.
GUEST_LOCATE(kNpc11AttackPack, 0, guest::CallArgument(0x133581, 0x6B45E, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kNpc11ModeAnimation0, 24, 0x42020, "walk_start");
GUEST_STAND_IN_TEXT(kNpc11ModeAnimation1, 24, 0x42030, "walk");
GUEST_STAND_IN_TEXT(kNpc11ModeAnimation2, 24, 0x42040, "charge_a");
GUEST_STAND_IN_TEXT(kNpc11ModeAnimation3, 24, 0x42050, "charge_b");
GUEST_STAND_IN_VALUE(float, kNpc11AttackBlend, 24, 0x42060, 0.2f);
GUEST_STAND_IN_VALUE(float, kNpc11SteerInterval, 24, 0x42064, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpc11ChargeInterval, 24, 0x42068, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpc11WalkTurnRate, 24, 0x4206C, 0.15f);
GUEST_STAND_IN_VALUE(float, kNpc11EyeHeight, 24, 0x42070, 6.0f);
// The attacks (block of the attack states): names, marker times, ranges, damages, trails.
GUEST_STAND_IN_TEXT(kNpc11AttackNameA, 24, 0x3E000, "attack_a");
GUEST_STAND_IN_TEXT(kNpc11AttackNameB, 24, 0x3E010, "attack_b");
GUEST_STAND_IN_TEXT(kNpc11AttackNameC, 24, 0x3E020, "attack_c");
GUEST_STAND_IN_TEXT(kNpc11AttackNameD, 24, 0x3E030, "attack_d");
GUEST_STAND_IN_TEXT(kNpc11AttackNameE, 24, 0x3E040, "attack_e");
GUEST_STAND_IN_TEXT(kNpc11GrabAnimation, 24, 0x3E050, "grab");
GUEST_STAND_IN_VALUE(float, kNpc11MarkerA0, 24, 0x3E060, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerA1, 24, 0x3E064, 20.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerB0, 24, 0x3E068, 12.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerB1, 24, 0x3E06C, 24.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerC0, 24, 0x3E070, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerC1, 24, 0x3E074, 16.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerD0, 24, 0x3E078, 14.0f);
GUEST_STAND_IN_VALUE(float, kNpc11MarkerE0, 24, 0x3E07C, 15.0f);
GUEST_STAND_IN_VALUE(float, kNpc11CloseRange, 24, 0x3E080, 12.0f);
GUEST_STAND_IN_VALUE(float, kNpc11RingRange, 24, 0x3E084, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpc11ArcR1, 24, 0x3E088, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpc11RangeB, 24, 0x3E08C, 16.0f);
GUEST_STAND_IN_VALUE(float, kNpc11RiseB, 24, 0x3E090, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpc11AngleB, 24, 0x3E094, 60.0f);
GUEST_STAND_IN_VALUE(float, kNpc11RangeC, 24, 0x3E098, 14.0f);
GUEST_STAND_IN_VALUE(float, kNpc11AngleC, 24, 0x3E09C, 90.0f);
GUEST_STAND_IN_VALUE(float, kNpc11DamageA, 24, 0x3E0A0, 20.0f);
GUEST_STAND_IN_VALUE(float, kNpc11DamageB, 24, 0x3E0A4, 25.0f);
GUEST_STAND_IN_VALUE(float, kNpc11DamageC, 24, 0x3E0A8, 15.0f);
GUEST_STAND_IN_VALUE(float, kNpc11DamageD, 24, 0x3E0AC, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpc11TrailWidth, 24, 0x3E0B0, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpc11TrailValue, 24, 0x3E0B4, 0.5f);
// The small states: animation names, the reaction blend and the idle turn rate.
GUEST_STAND_IN_TEXT(kNpc11DeathAnimation, 24, 0x44000, "death");
GUEST_STAND_IN_TEXT(kNpc11TetheredAnimation, 24, 0x44010, "tethered");
GUEST_STAND_IN_TEXT(kNpc11IdleAnimation, 24, 0x44020, "idle");
GUEST_STAND_IN_VALUE(float, kNpc11ReactionBlend, 24, 0x44030, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpc11IdleTurnRate, 24, 0x44034, 0.1f);
// The three slot objects of the level that the beam device and the NPC's death switch.
GUEST_STAND_IN_TEXT(kNpc11SlotName0, 24, 0x48000, "beam_slot_a");
GUEST_STAND_IN_TEXT(kNpc11SlotName1, 24, 0x48010, "beam_slot_b");
GUEST_STAND_IN_TEXT(kNpc11SlotName2, 24, 0x48020, "beam_slot_c");

}  // namespace characters
