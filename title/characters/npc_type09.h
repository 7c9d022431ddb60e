/*
 * Lays out the NPC and the states and attacks nested inside it as views over guest memory. The
 * methods are static and take self, a 32-bit guest address that memory::Ref turns into a
 * reference, so the fields are what successive calls share. Control runs from the NPC's state
 * machine to one of seven embedded states, and the attack state hands it on to one of five attacks
 * together with the owner's address. The entry constants near the end are what GUEST_ROUTINE binds
 * the C++ functions to. The asserted sizes and offsets must hold, or these views read the wrong
 * bytes.
 */
#pragma once
// NpcType09, the summoner: a game object (not a Character) with its own model, motion, render
// part, owned objects, health and move goal, a target hero, and a machine of seven embedded
// states; its attack state carries five attacks (combo, beam, burst, lunge, sweep).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_state_machine.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace characters {

// State 0: stands, faces the target, may play one queued one-shot animation.
struct NpcType09IdleState {
  // Every state begins with its NpcState, eight bytes wide here because the next field sits at +8.
  // N9Owner reads any state address as an NpcState, so a base moved away from +0 would make it
  // return some other field.
  NpcState base;               // +0
  // Room for 63 characters and the terminating zero; a longer name written here would run into
  // oneShotFrames at +72.
  char pendingAnimation[64];   // +8 empty: none
  int32_t oneShotFrames;       // +72

  static void Enter(X86Context& c, uint32_t self);
  static void Exit(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint8_t IsFree(uint32_t self);
  static void SetPendingAnimation(uint32_t self, uint32_t name);
};
// 8 + 64 + 4 = 76. A different size would shift the states that follow in NpcType09, beginning
// with deathState at 96 + 76 = 172.
static_assert(sizeof(NpcType09IdleState) == 76);

// State 2: the summon (its operations belong to the summon family).
struct NpcType09SummonState {
  NpcState base;          // +0
  uint32_t markerA;       // +8
  uint32_t markerB;       // +12
  // marks has room for three points, so this must not pass 3 when it bounds an index: marks[3]
  // would lie at 40 + 36 = 76, which is already point.
  int32_t markCount;      // +16
  int32_t endTick;        // +20
  int32_t mode;           // +24
  uint32_t animation;     // +28
  uint32_t markModelA;    // +32
  uint32_t markModelB;    // +36
  math::Vec3f marks[3];   // +40
  math::Vec3f point;      // +76
  float markMatrix[12];   // +88
  uint8_t phaseSummon;    // +136
  uint8_t pad137[3];

  static void Enter(X86Context& c, uint32_t self);
  static uint32_t Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void SetMode(uint32_t self, int32_t mode);
};
// The offset is checked as well as the size, since bytes moved from marks to the fields after
// markMatrix would still add up to 140.
static_assert(sizeof(NpcType09SummonState) == 140 && offsetof(NpcType09SummonState, markMatrix) == 88);

// State 3: walks to the move goal.
struct NpcType09ApproachState {
  NpcState base;             // +0
  int32_t mode;              // +8 0 or 1: walk A or B
  int32_t stuckFrames;       // +12
  math::Vec3f lastPosition;  // +16

  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void SetMode(X86Context& c, uint32_t self, int32_t mode);
  static void StartAnimation(X86Context& c, uint32_t self);
  static void CountStuck(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType09ApproachState) == 28);

// The attacks: table, end tick, target handle, then each class's own fields.
struct NpcType09Attack {
  // The table address is the object's first word, where a virtual call looks for it. It is a
  // 32-bit guest value rather than a host pointer, so a 64-bit host build keeps the same layout.
  uint32_t vtable;  // +0
  // An absolute tick, not a duration: N9AttackPlay stores the current GameTick plus the clip's
  // length. An attack begun at tick 1000 with a clip of 45 gets 1045, and the test GameTick <
  // endTick lets it run through tick 1044.
  int32_t endTick;  // +4
  // Each attack has its own target, separate from the NPC's target at +1260. The searches ahead
  // write this one, and 0 means empty, which N9AttackTarget tests before it resolves the handle.
  uint32_t target;  // +8 ObjectHandle
};
static_assert(sizeof(NpcType09Attack) == 12);

// The order of animation and marker differs between the attacks: combo and lunge put animation at
// +12 and marker at +16, while beam, burst and sweep have them the other way round. A size check
// can't notice a swap, so an attack must be read through its own struct.
struct NpcType09ComboAttack {
  NpcType09Attack base;  // +0
  uint32_t animation;    // +12
  // The marker now being waited for. It becomes 0 after the third hit, which ends the marker tests
  // while the clip plays out.
  uint32_t marker;       // +16
  // Counts the hit markers set so far, so it is also the number of the hit being waited for: 1
  // after Enter, then 2, then 3. It doubles as the index of the next marker's time, which counts
  // from 0.
  int32_t hitIndex;      // +20

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType09ComboAttack) == 24);

// The one attack that declares its own Exit and Draw; the other four have just Enter and Update.
struct NpcType09BeamAttack {
  NpcType09Attack base;    // +0
  uint32_t marker;         // +12
  uint32_t animation;      // +16
  // Kept as raw bytes, so C++ neither constructs nor destroys the group inside. Its 56 bytes end
  // at 20 + 56 = 76, which the check on beamStart pins down.
  uint8_t particles[56];   // +20 ParticleGroupRef
  math::Vec3f beamStart;   // +76
  math::Vec3f beamVector;  // +88
  uint8_t beamOn;          // +100
  uint8_t altAnimation;    // +101
  uint8_t pad102[2];
  // Since -1 stands for no sound, zero-filled memory does not mean that nothing is playing. The
  // same holds for burstSound in the burst.
  int32_t beamSound;       // +104 -1: none

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static void Exit(X86Context& c, uint32_t self, uint32_t owner);
  static void Draw(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t owner);
  static void EmitBeamParticles(X86Context& c, uint32_t self, float dx, float dy, float dz, float fraction);
};
static_assert(sizeof(NpcType09BeamAttack) == 108 && offsetof(NpcType09BeamAttack, beamStart) == 76);

struct NpcType09BurstAttack {
  NpcType09Attack base;  // +0
  uint32_t marker;       // +12
  uint32_t animation;    // +16
  uint8_t bursting;      // +20
  uint8_t pad21[3];
  int32_t burstSound;    // +24 -1: none

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType09BurstAttack) == 28);

struct NpcType09LungeAttack {
  NpcType09Attack base;  // +0
  uint32_t animation;    // +12
  uint32_t marker;       // +16
  // Set when the lunge's marker fires with the target in reach, and read when the clip ends: 1
  // leads into the follow-up animation, 0 ends the attack. Starting the follow-up clears it, so
  // that runs at most once per Enter.
  uint8_t hitLanded;     // +20
  uint8_t pad21[3];

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType09LungeAttack) == 24);

struct NpcType09SweepAttack {
  NpcType09Attack base;  // +0
  uint32_t marker;       // +12
  uint32_t animation;    // +16
  // 1 from the firing of the first marker until the second one fires; the sweep deals damage on
  // each update in between.
  uint8_t sweeping;      // +20
  uint8_t pad21[3];

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType09SweepAttack) == 24);

// State 4: runs one of the five attacks.
struct NpcType09AttackState {
  NpcState base;                      // +0
  // The attacks are embedded, not allocated: 8 + 24 + 108 + 28 + 24 + 24 = 216. Resizing one of
  // them moves variants, which the offset check below reports.
  NpcType09ComboAttack comboAttack;   // +8
  NpcType09BeamAttack beamAttack;     // +32
  NpcType09BurstAttack burstAttack;   // +140
  NpcType09LungeAttack lungeAttack;   // +168
  NpcType09SweepAttack sweepAttack;   // +192
  uint32_t variants[5];               // +216
  // Signed because of the -1. The attacks are numbered 0 to 4, so -1 has to be ruled out before
  // this is used as an index into variants.
  int32_t currentAttack;              // +236 -1: none yet
  int32_t requestedAttack;            // +240

  static uint32_t Construct(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  // By the Microsoft C++ convention bit 0 of flags asks for the storage to be freed as well. This
  // state lies at +348 inside the NPC and has no block of its own, so it must not be freed
  // separately.
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // The state interface (the owner is the state's own).
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType09AttackState) == 244 && offsetof(NpcType09AttackState, variants) == 216);

// State 5: hidden for a number of frames (its operations belong to the summon family).
struct NpcType09HiddenState {
  NpcState base;          // +0
  int32_t duration;       // +8
  uint8_t effectSpawned;  // +12
  uint8_t pad13[3];

  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType09HiddenState) == 16);

// State 6: plays one of two animations and moves by their displacement.
struct NpcType09DisplaceState {
  NpcState base;    // +0
  int32_t mode;     // +8
  int32_t endTick;  // +12

  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType09DisplaceState) == 16);

// One contiguous block with the states embedded by value, so an NPC and its states share a
// lifetime. Code holding just a state's address gets back to the NPC through N9Owner. A field
// added or resized in any nested struct moves whatever follows it here, and the checks below are
// there to stop the build when that happens.
struct NpcType09 {
  core::GameObject base;                 // +0
  NpcStateMachine stateMachine;          // +88
  NpcType09IdleState idleState;          // +96
  // A bare NpcState: dying keeps no fields of its own, and the eight bytes carry nothing beyond
  // what every state has.
  NpcState deathState;                   // +172
  NpcType09SummonState summonState;      // +180
  NpcType09ApproachState approachState;  // +320
  NpcType09AttackState attackState;      // +348
  NpcType09HiddenState hiddenState;      // +592
  NpcType09DisplaceState displaceState;  // +608
  // Three flags and a pad byte fill +624 to +627, which puts the model on a four-byte boundary at
  // +628.
  uint8_t hidden;                        // +624 not drawn while set
  uint8_t ignoreHits;                    // +625
  uint8_t holdDecisions;                 // +626
  uint8_t pad627;
  // This and the five arrays after it reserve space as plain bytes. C++ runs no constructor or
  // destructor for what lives in them, so that has to be done by routines given the address, for
  // example self + 628 for the model.
  uint8_t model[444];                    // +628 AnimatedPartHolder
  uint8_t motion[24];                    // +1072 MemberB
  uint8_t renderPart[48];                // +1096 MemberA
  uint8_t ownedObjects[12];              // +1144 OwnedObjectList
  uint8_t vitals[32];                    // +1156 MemberG
  uint8_t moveGoal[36];                  // +1188 MemberF
  int32_t phase;                         // +1224 health phases passed
  // Seven entries, as many as there are state numbers, in 32-bit guest form: 1228 + 7 * 4 = 1256,
  // where pendingState begins.
  uint32_t stateTable[7];                // +1228
  // Distinct from stateMachine.requested, which N9Request writes. This field is signed and can say
  // none, while N9Request takes a uint8_t, so a -1 passed on unchecked would arrive as 255.
  int32_t pendingState;                  // +1256 -1: none
  uint32_t target;                       // +1260 ObjectHandle
  uint32_t summonedA;                    // +1264 ObjectHandle: the circle of modes 2 and 3
  uint32_t summonedB;                    // +1268 ObjectHandle: the circle of mode 1
  // Raised by the sweep when it starts. It belongs to the NPC and not to the attack, so its value
  // outlasts the call that set it.
  uint8_t noTurn;                        // +1272
  uint8_t pad1273[3];
  // Brings the struct from 1276 to the full 1288 bytes, so that sizeof matches the allocation.
  uint8_t tail1276[12];                  // +1276 the rest of the factory's allocation, never touched

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType09::NpcType09
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetModel(uint32_t self);
  static uint32_t GetMotion(uint32_t self);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetOwnedObjects(uint32_t self);
  static uint32_t GetVitals(uint32_t self);
  // Takes a state's address, as DeathEnter does, where the other methods of this struct take the
  // NPC's. For the death state that is self + 172; the NPC's own address would make the GameObject
  // fields pass for an NpcState.
  static void StateSetOwner(uint32_t state, uint32_t owner);
  // The update, drawing, events and targeting.
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void OnEvent(X86Context& c, uint32_t self, uint32_t kind, uint32_t object);
  static void ChooseNearestHero(X86Context& c, uint32_t self);
  // The direction need not have unit length: N9AttackAim passes the plain difference between two
  // positions.
  static void TurnTowardsDirection(X86Context& c, uint32_t self, float x, float y, float z, float rate);
  static void SetPendingState(X86Context& c, uint32_t self, int32_t state);
  static uint8_t CheckPendingState(X86Context& c, uint32_t self);
  // The decision step.
  static uint8_t ChooseAction(X86Context& c, uint32_t self);
  // Hits and health phases.
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static uint32_t PickHitAnimation(X86Context& c, uint32_t self, uint32_t kindFlags);
  // State operations that need nothing but the state.
  static void DeathEnter(X86Context& c, uint32_t state);
};
static_assert(sizeof(NpcType09) == 1288);
// A size check alone misses two equal fields trading places, and these offsets catch that for the
// members listed. ignoreHits and holdDecisions lie between hidden and model without a check of
// their own, so a swap of those two would still compile.
static_assert(offsetof(NpcType09, stateMachine) == 88 && offsetof(NpcType09, idleState) == 96 &&
              offsetof(NpcType09, deathState) == 172 && offsetof(NpcType09, summonState) == 180 &&
              offsetof(NpcType09, approachState) == 320 && offsetof(NpcType09, attackState) == 348 &&
              offsetof(NpcType09, hiddenState) == 592 && offsetof(NpcType09, displaceState) == 608 &&
              offsetof(NpcType09, hidden) == 624 && offsetof(NpcType09, model) == 628 &&
              offsetof(NpcType09, motion) == 1072 && offsetof(NpcType09, renderPart) == 1096 &&
              offsetof(NpcType09, ownedObjects) == 1144 && offsetof(NpcType09, vitals) == 1156 &&
              offsetof(NpcType09, moveGoal) == 1188 && offsetof(NpcType09, phase) == 1224 &&
              offsetof(NpcType09, stateTable) == 1228 && offsetof(NpcType09, pendingState) == 1256 &&
              offsetof(NpcType09, target) == 1260 && offsetof(NpcType09, summonedB) == 1268 &&
              offsetof(NpcType09, noTurn) == 1272);

// The state numbers.
inline constexpr uint8_t kN9DyingState = 1;
// Idle is 0, hidden 5 and displace 6. The numbers follow the order in which the states are
// embedded, and NpcType09StateVtable takes the same ones.
inline constexpr uint8_t kN9SummonState = 2;
inline constexpr uint8_t kN9ApproachState = 3;
inline constexpr uint8_t kN9AttackState = 4;
// A link list's node: the next node first, the listed object at +12.
inline constexpr uint32_t kN9NodeNext = 0;
// With the next link at +0, a node's address is also the address of its link, so a walk steps on
// by loading the word at the node itself.
inline constexpr uint32_t kN9NodeValue = 12;

// Gives a reference into guest memory and not a copy, so N9(owner).noTurn = 1 changes the object
// itself.
inline NpcType09& N9(uint32_t self) { return memory::Ref<NpcType09>(self); }
// Works for each of the seven states, because their NpcState sits at +0. An attack begins with
// NpcType09Attack instead and must not be passed here; its methods receive the owner as an
// argument.
inline uint32_t N9Owner(uint32_t state) { return memory::Ref<NpcState>(state).owner; }
// Plain address arithmetic, self + 88, without reading memory.
inline uint32_t N9Machine(uint32_t self) { return self + offsetof(NpcType09, stateMachine); }
// Only records the wish in the machine's requested field; no Enter or Exit runs inside this call.
// A second request made before the field is read replaces the first.
inline void N9Request(uint32_t self, uint8_t state) { N9(self).stateMachine.requested = state; }
// The object of the target handle (0 when the handle is empty).
uint32_t N9TargetObject(X86Context& c, uint32_t self);

// The class's own routines that no address is known for.
inline constexpr uint32_t NpcType09Entry(uint32_t k) { return dispatch::TitleEntry(23, k); }
// Construction and lifetime.
inline constexpr uint32_t kNpcType09DestroyAt = NpcType09Entry(0x650);
// The numbers are keys within the class's range, and each must be unique, as two constants with
// the same k would name the same entry. They are grouped by family, mostly in blocks of sixteen.
inline constexpr uint32_t kNpcType09DeletingDestructorAt = NpcType09Entry(0x651);
inline constexpr uint32_t kNpcType09GetModelAt = NpcType09Entry(0x652);
inline constexpr uint32_t kNpcType09GetMotionAt = NpcType09Entry(0x653);
inline constexpr uint32_t kNpcType09GetRenderPartAt = NpcType09Entry(0x654);
inline constexpr uint32_t kNpcType09GetOwnedObjectsAt = NpcType09Entry(0x655);
inline constexpr uint32_t kNpcType09GetVitalsAt = NpcType09Entry(0x656);
inline constexpr uint32_t kNpcType09StateSetOwnerAt = NpcType09Entry(0x657);
inline constexpr uint32_t kNpcType09StateNothingAt = NpcType09Entry(0x658);
// The update, drawing, events and targeting.
inline constexpr uint32_t kNpcType09UpdateFrameAt = NpcType09Entry(0x660);
inline constexpr uint32_t kNpcType09DrawAt = NpcType09Entry(0x661);
inline constexpr uint32_t kNpcType09OnEventAt = NpcType09Entry(0x662);
inline constexpr uint32_t kNpcType09ChooseNearestHeroAt = NpcType09Entry(0x663);
inline constexpr uint32_t kNpcType09TurnTowardsDirectionAt = NpcType09Entry(0x664);
inline constexpr uint32_t kNpcType09SetPendingStateAt = NpcType09Entry(0x665);
inline constexpr uint32_t kNpcType09CheckPendingStateAt = NpcType09Entry(0x666);
// The decision step.
inline constexpr uint32_t kNpcType09ChooseActionAt = NpcType09Entry(0x670);
inline constexpr uint32_t kNpcType09CountMinionsAt = NpcType09Entry(0x671);
// Idle, death and displace states.
inline constexpr uint32_t kNpcType09IdleEnterAt = NpcType09Entry(0x690);
inline constexpr uint32_t kNpcType09IdleExitAt = NpcType09Entry(0x691);
inline constexpr uint32_t kNpcType09IdleUpdateAt = NpcType09Entry(0x692);
inline constexpr uint32_t kNpcType09IdleIsFreeAt = NpcType09Entry(0x693);
inline constexpr uint32_t kNpcType09IdleSetPendingAnimationAt = NpcType09Entry(0x694);
inline constexpr uint32_t kNpcType09DeathEnterAt = NpcType09Entry(0x695);
inline constexpr uint32_t kNpcType09DisplaceEnterAt = NpcType09Entry(0x696);
inline constexpr uint32_t kNpcType09DisplaceUpdateAt = NpcType09Entry(0x697);
// Hits and health phases.
inline constexpr uint32_t kNpcType09OnHitAt = NpcType09Entry(0x680);
// The blocks are not listed in rising order: 0x680 comes after 0x690, and 0x6E0 before 0x6C0. Look
// through the whole list before taking a free number.
inline constexpr uint32_t kNpcType09PickHitAnimationAt = NpcType09Entry(0x681);
// Summon state.
inline constexpr uint32_t kNpcType09SummonEnterAt = NpcType09Entry(0x6A0);
inline constexpr uint32_t kNpcType09SummonExitAt = NpcType09Entry(0x6A1);
inline constexpr uint32_t kNpcType09SummonUpdateAt = NpcType09Entry(0x6A2);
inline constexpr uint32_t kNpcType09SummonDrawAt = NpcType09Entry(0x6A3);
inline constexpr uint32_t kNpcType09SummonSetModeAt = NpcType09Entry(0x6A4);
// Approach state.
inline constexpr uint32_t kNpcType09ApproachEnterAt = NpcType09Entry(0x6B0);
inline constexpr uint32_t kNpcType09ApproachUpdateAt = NpcType09Entry(0x6B1);
inline constexpr uint32_t kNpcType09ApproachSetModeAt = NpcType09Entry(0x6B2);
inline constexpr uint32_t kNpcType09ApproachStartAnimationAt = NpcType09Entry(0x6B3);
inline constexpr uint32_t kNpcType09ApproachCountStuckAt = NpcType09Entry(0x6B4);
// Hidden state.
inline constexpr uint32_t kNpcType09HiddenEnterAt = NpcType09Entry(0x6E0);
inline constexpr uint32_t kNpcType09HiddenExitAt = NpcType09Entry(0x6E1);
inline constexpr uint32_t kNpcType09HiddenUpdateAt = NpcType09Entry(0x6E2);
// Attack state and melee attacks.
inline constexpr uint32_t kNpcType09AttackStateConstructAt = NpcType09Entry(0x6C0);
inline constexpr uint32_t kNpcType09AttackStateDestroyAt = NpcType09Entry(0x6C1);
inline constexpr uint32_t kNpcType09AttackStateDeletingDestructorAt = NpcType09Entry(0x6C2);
inline constexpr uint32_t kNpcType09AttackStateEnterAt = NpcType09Entry(0x6C3);
inline constexpr uint32_t kNpcType09AttackStateExitAt = NpcType09Entry(0x6C4);
inline constexpr uint32_t kNpcType09AttackStateUpdateAt = NpcType09Entry(0x6C5);
inline constexpr uint32_t kNpcType09AttackStateDrawAt = NpcType09Entry(0x6C6);
inline constexpr uint32_t kNpcType09AttackDeletingDestructorAt = NpcType09Entry(0x6C7);
inline constexpr uint32_t kNpcType09AttackNothingAt = NpcType09Entry(0x6C8);
// The third of three searches ahead; the other two have their entries among the beam and burst
// numbers, at 0x6D7 and 0x6D8.
inline constexpr uint32_t kNpcType09AcquireTargetAheadCAt = NpcType09Entry(0x6C9);
inline constexpr uint32_t kNpcType09SweepEnterAt = NpcType09Entry(0x6CA);
inline constexpr uint32_t kNpcType09SweepUpdateAt = NpcType09Entry(0x6CB);
inline constexpr uint32_t kNpcType09ComboEnterAt = NpcType09Entry(0x6CC);
inline constexpr uint32_t kNpcType09ComboUpdateAt = NpcType09Entry(0x6CD);
inline constexpr uint32_t kNpcType09LungeEnterAt = NpcType09Entry(0x6CE);
// Uses up the block 0x6C0 to 0x6CF. The next number, 0x6D0, already belongs to the beam, so a
// further melee routine needs a key from elsewhere.
inline constexpr uint32_t kNpcType09LungeUpdateAt = NpcType09Entry(0x6CF);
// Beam and burst attacks.
inline constexpr uint32_t kNpcType09BeamEnterAt = NpcType09Entry(0x6D0);
inline constexpr uint32_t kNpcType09BeamUpdateAt = NpcType09Entry(0x6D1);
inline constexpr uint32_t kNpcType09BeamExitAt = NpcType09Entry(0x6D2);
inline constexpr uint32_t kNpcType09BeamDrawAt = NpcType09Entry(0x6D3);
inline constexpr uint32_t kNpcType09BeamEmitParticlesAt = NpcType09Entry(0x6D4);
inline constexpr uint32_t kNpcType09BurstEnterAt = NpcType09Entry(0x6D5);
inline constexpr uint32_t kNpcType09BurstUpdateAt = NpcType09Entry(0x6D6);
inline constexpr uint32_t kNpcType09AcquireTargetAheadAAt = NpcType09Entry(0x6D7);
inline constexpr uint32_t kNpcType09AcquireTargetAheadBAt = NpcType09Entry(0x6D8);

// The class's tables (its own, its states', its attacks').
uint32_t NpcType09Vtable();
uint32_t NpcType09StateVtable(uint32_t state);   // 0..6
// Index 5 selects the table of the base class and is not a sixth attack, so it is not a valid
// value for requestedAttack.
uint32_t NpcType09AttackVtable(uint32_t index);  // 0..4; 5: the base's

}  // namespace characters
