/*
 * Lays the creature, its states and its attacks out as structs over guest memory, where an object
 * is a 32-bit address reached through helpers such as N10 and Move10. The attack machine selects
 * an attack by index and calls it through its vtable; a melee attack then finds its move record
 * from its own index and the owner's variant. An attack's Draw reports whether it is still
 * running, and a state change is asked for by writing a request into the owner's state machine.
 * Field offsets are part of the contract, because code adds them to raw addresses.
 */
#pragma once
// NpcType10, the three-variant creature: a game object (not a Character) with its own model,
// motion, render part, owned objects and health, a target hero, and a machine of six embedded
// states whose last state is itself a machine of eight attacks driven by two shared move tables.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_state_machine.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace characters {

// One hit of a move.
struct NpcType10MoveHit {
  // In seconds: the spread shot multiplies it by a ticks-per-second constant, while the marker
  // attacks hand it to the clip unchanged.
  float time;         // +0  animation time of the hit marker
  // For melee, minRange and maxRange bound the flat x/y distance to the hero, both ends included.
  // The barrage reads hits[0].maxRange of S2 or S3 the other way round, as the distance below
  // which it stops.
  float minRange;     // +4
  float maxRange;     // +8
  float maxAngle;     // +12 largest aim error, in FacingAngleToPoint's units
  // Scaled to 16-bit angle units and added to the bearing from owner to hero before the heading is
  // subtracted. With 0 the hit is centred on the heading.
  float angleOffset;  // +16 aim offset from the heading
  float damage;       // +20
  int32_t kind;       // +24
};
// Seven four-byte fields give 28. The move record's own size and the table stride both rest on
// this number.
static_assert(sizeof(NpcType10MoveHit) == 28);

// Hits belong in rising time order: the attacks that use markers arm one at a time, starting at
// hits[0], and arm the next when the current one fires.
struct NpcType10Move {
  float minDistance;     // +0
  float maxDistance;     // +4
  float maxFacingError;  // +8
  int32_t weight;        // +12
  // Height gates for a melee hit. reachHigh admits a hero at or above the high limit, reachLow one
  // under the low limit; with both flags 0 the move strikes nobody.
  uint8_t reachHigh;     // +16
  uint8_t reachLow;      // +17
  uint8_t pad18[2];
  // Game ticks cut from the end of a melee move. If the clip ends at tick 1100 and this is 20,
  // Draw first returns 0 at tick 1080.
  int32_t earlyFrames;   // +20
  // May not exceed 5, the length of hits, because melee and the marked shot index hits up to this
  // count with no other bound.
  int32_t hitCount;      // +24 0..5
  NpcType10MoveHit hits[5];  // +28
};
// The 28 bytes ahead of hits plus 5 * 28 bytes of hits make 168, the stride of both tables.
static_assert(sizeof(NpcType10Move) == 168 && offsetof(NpcType10Move, earlyFrames) == 20 &&
              offsetof(NpcType10Move, hits) == 28);

inline constexpr uint32_t kNpcType10SpecialMoves = 5;
// Five melee attacks times three variants.
inline constexpr uint32_t kNpcType10MeleeMoves = 15;
// The shared tables: special records S0..S4, and the melee records stored attack 4 first.
GUEST_UNLOCATED_DATA(NpcType10SpecialMoveTable, 24, 0x6000, kNpcType10SpecialMoves * sizeof(NpcType10Move));
GUEST_UNLOCATED_DATA(NpcType10MeleeMoveTable, 24, 0x6400, kNpcType10MeleeMoves * sizeof(NpcType10Move));
// Returns a guest address, not a reference, and does not check k. S3, for example, starts 3 * 168
// = 504 bytes into the table.
inline uint32_t NpcType10SpecialMove(uint32_t k) { return NpcType10SpecialMoveTable + k * uint32_t(sizeof(NpcType10Move)); }
// Attacks are stored in descending order with three variants together. Attack 4 variant 0 is
// record 0, attack 1 variant 0 is (4 - 1) * 3 = 9, and attack 0 variant 2 is 14. Neither argument
// is checked: variant 3 of attack 1 would give 12, which is attack 0's first record.
inline uint32_t NpcType10MeleeMove(int32_t attack, int32_t variant) {
  return NpcType10MeleeMoveTable + uint32_t((4 - attack) * 3 + variant) * uint32_t(sizeof(NpcType10Move));
}
// Gives a reference into the shared table, so a write through it changes the move for every
// creature that uses the record.
inline NpcType10Move& Move10(uint32_t at) { return memory::Ref<NpcType10Move>(at); }

// The attack sub-states: table, end tick, target handle, then each class's own fields.
struct NpcType10Attack {
  uint32_t vtable;   // +0
  // An absolute GameTick value, set on entry from the current tick plus the clip's length, not a
  // remaining time.
  int32_t endTick;   // +4
  // Separate from the creature's own target. The melee ray cast writes this one, while the barrage
  // aims with the owner's.
  uint32_t target;   // +8 ObjectHandle
};
static_assert(sizeof(NpcType10Attack) == 12);

// One class serves five attacks, told apart by index. Enter resets the progress fields, StartMove
// arms the first hit and starts the clip, and Draw then resolves hits, contact windows and trails.
struct NpcType10MeleeAttack {
  NpcType10Attack base;  // +0
  int32_t index;         // +12 0..4
  uint32_t item;         // +16 animation
  // The marker being waited for. It is cleared when the hit fires and set again if another hit
  // remains.
  uint32_t hitMarker;    // +20 0: none
  // Guest address of the record. Draw also compares it with NpcType10MeleeMove results to tell
  // which move is playing.
  uint32_t moveRecord;   // +24
  // Index of the next hit to arm, so the hit now waiting is hits[hitIndex - 1].
  int32_t hitIndex;      // +28
  int32_t hitCount;      // +32
  // Counts Draw calls since Enter. The first Draw sees 1, and the sound, contact and trail windows
  // are expressed in this count, not in GameTick.
  int32_t frameCount;    // +36

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Draw(X86Context& c, uint32_t self, uint32_t owner);
  static void StartMove(X86Context& c, uint32_t self, uint32_t owner, uint32_t name);
  static void FindTargetAhead(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType10MeleeAttack) == 40);

// Has a high and a low form, chosen once in Enter. Both fire on even ticks near the end of the
// clip; the high form also aims at the target.
struct NpcType10BarrageAttack {
  NpcType10Attack base;  // +0
  // Picks the clip, when the loop sound starts, the record that holds the stopping distance (S2
  // for high, S3 for low), and whether shots are aimed.
  uint8_t highTarget;    // +12
  uint8_t pad13[3];
  float word16;          // +16 0 from Enter

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Draw(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType10BarrageAttack) == 20);

struct NpcType10SpreadShotAttack {
  NpcType10Attack base;  // +0
  // Kept because Draw recovers the elapsed time from this clip's length and endTick.
  uint32_t item;         // +12

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Draw(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType10SpreadShotAttack) == 16);

// Walks the hits of S0 by marker as melee does, but releases a shot at each one instead of testing
// heroes.
struct NpcType10MarkedShotAttack {
  NpcType10Attack base;  // +0
  uint32_t item;         // +12
  uint32_t hitMarker;    // +16
  int32_t hitIndex;      // +20

  static void Enter(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Draw(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(NpcType10MarkedShotAttack) == 24);

// Both a state of the creature and a dispatcher. The attacks are embedded by value, and the
// offsets add up from them: 8 + 5 * 40 = 208, + 20 = 228, + 16 = 244, + 24 = 268.
struct NpcType10AttackMachine {
  NpcState base;                        // +0
  NpcType10MeleeAttack melee[5];        // +8
  NpcType10BarrageAttack barrage;       // +208
  NpcType10SpreadShotAttack spread;     // +228
  NpcType10MarkedShotAttack marked;     // +244
  // Guest addresses of the attacks, indexed by currentAttack. Index 5 has to be the barrage,
  // because Exit picks the barrage's end sound by that number.
  uint32_t attacks[8];                  // +268
  int32_t currentAttack;                // +300
  // Has to be set before the machine is entered: Enter copies it to currentAttack, and later calls
  // read that copy. Changing it during an attack does not switch the running one.
  int32_t nextAttack;                   // +304

  static uint32_t Construct(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType10AttackMachine) == 308 && offsetof(NpcType10AttackMachine, attacks) == 268);

struct NpcType10ChargeState {
  NpcState base;      // +0
  int32_t countdown;  // +8

  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType10ChargeState) == 12);

struct NpcType10RecoverState {
  NpcState base;       // +0
  uint32_t animation;  // +8 name
  int32_t endTick;     // +12
  int32_t nextState;   // +16
  uint32_t word20;     // +20

  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType10RecoverState) == 24);

struct NpcType10 {
  core::GameObject base;                 // +0
  NpcStateMachine stateMachine;          // +88
  NpcState idleState;                    // +96
  NpcState deadState;                    // +104
  NpcType10ChargeState chargeState;      // +112
  NpcState engageState;                  // +124
  NpcType10RecoverState recoverState;    // +132
  NpcType10AttackMachine attackMachine;  // +156
  // Started by the barrage and stopped in the attack machine's Exit, so it cannot outlast the
  // attack state.
  uint8_t loopSound[68];                 // +464 SoundRef
  // Selects one of three neighbouring melee records, so a value outside 0..2 would reach another
  // attack's data.
  int32_t variant;                       // +532 0..2
  uint32_t stateTable[6];                // +536
  uint8_t model[444];                    // +560 AnimatedPartHolder
  uint8_t motion[24];                    // +1004 MemberB
  uint8_t renderPart[48];                // +1028 MemberA
  uint8_t ownedObjects[12];              // +1076 OwnedObjectList
  uint8_t vitals[32];                    // +1088 MemberG
  uint32_t target;                       // +1120 ObjectHandle
  uint32_t contactObject;                // +1124 ObjectHandle
  int32_t contactTick;                   // +1128
  // Switched on and off by melee attacks 1 (variant 0) and 4 at fixed draw counts. The attack
  // machine's Exit clears it too, which covers an attack that ends inside its window.
  uint8_t contactDamageOn;               // +1132
  uint8_t awake;                         // +1133
  uint8_t viewModeSeen;                  // +1134
  uint8_t pad1135;
  uint8_t tail1136[16];                  // +1136 the rest of the factory's allocation, never touched

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, int32_t variant, uint32_t name, float x, float y, float z,
                            uint32_t heading, uint32_t properties);  // NpcType10::NpcType10
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetModel(uint32_t self);
  static uint32_t GetMotion(uint32_t self);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetOwnedObjects(uint32_t self);
  static uint32_t GetVitals(uint32_t self);
  static void StateSetOwner(uint32_t state, uint32_t owner);  // NpcType10State::SetOwner
  static void FillMoveTables();
  // The update, drawing, targeting and turning.
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void ChooseNearestHero(X86Context& c, uint32_t self);
  static void TurnTowardsDirection(X86Context& c, uint32_t self, float x, float y, float z, uint8_t instant);
  // Hits and contact.
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static uint32_t PickHitAnimation(X86Context& c, uint32_t self, uint32_t hit);
  static void OnContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
  // State operations.
  static void IdleUpdate(X86Context& c, uint32_t state);
  static void EngageUpdate(X86Context& c, uint32_t state);
  static void PlayChargeAnimation(X86Context& c, uint32_t state);
  static void PlayIdleAnimation(X86Context& c, uint32_t state);
  static void PlayVariantLoop(X86Context& c, uint32_t state);
  static void RootMotionHomeStep(X86Context& c, uint32_t state);
};
static_assert(sizeof(NpcType10) == 1152);
static_assert(offsetof(NpcType10, stateMachine) == 88 && offsetof(NpcType10, chargeState) == 112 &&
              offsetof(NpcType10, recoverState) == 132 && offsetof(NpcType10, attackMachine) == 156 &&
              offsetof(NpcType10, loopSound) == 464 && offsetof(NpcType10, variant) == 532 &&
              offsetof(NpcType10, stateTable) == 536 && offsetof(NpcType10, model) == 560 &&
              offsetof(NpcType10, motion) == 1004 && offsetof(NpcType10, renderPart) == 1028 &&
              offsetof(NpcType10, ownedObjects) == 1076 && offsetof(NpcType10, vitals) == 1088 &&
              offsetof(NpcType10, target) == 1120 && offsetof(NpcType10, contactTick) == 1128 &&
              offsetof(NpcType10, contactDamageOn) == 1132 && offsetof(NpcType10, viewModeSeen) == 1134);

inline NpcType10& N10(uint32_t self) { return memory::Ref<NpcType10>(self); }
// Works for any of the embedded states, including the attack machine, because NpcState is their
// first member.
inline uint32_t N10Owner(uint32_t state) { return memory::Ref<NpcState>(state).owner; }
inline uint32_t N10Machine(uint32_t self) { return self + offsetof(NpcType10, stateMachine); }
// Just stores the wanted state number; nothing is entered or left during this call. A later
// request overwrites an earlier one that has not yet been taken up.
inline void N10Request(uint32_t self, uint8_t state) { N10(self).stateMachine.requested = state; }

// The class's own routines that no address is known for.
inline constexpr uint32_t NpcType10Entry(uint32_t k) { return dispatch::TitleEntry(24, k); }
// The numbers below are labels with gaps, not a running count (0x029 is followed by 0x030). They
// must stay distinct, since two equal ones would give two routines the same address.
inline constexpr uint32_t kNpcType10DestroyAt = NpcType10Entry(0x020);
inline constexpr uint32_t kNpcType10DeletingDestructorAt = NpcType10Entry(0x021);
inline constexpr uint32_t kNpcType10GetModelAt = NpcType10Entry(0x022);
inline constexpr uint32_t kNpcType10GetMotionAt = NpcType10Entry(0x023);
inline constexpr uint32_t kNpcType10GetRenderPartAt = NpcType10Entry(0x024);
inline constexpr uint32_t kNpcType10GetOwnedObjectsAt = NpcType10Entry(0x025);
inline constexpr uint32_t kNpcType10GetVitalsAt = NpcType10Entry(0x026);
inline constexpr uint32_t kNpcType10StateSetOwnerAt = NpcType10Entry(0x027);
inline constexpr uint32_t kNpcType10AttackMachineConstructAt = NpcType10Entry(0x028);
inline constexpr uint32_t kNpcType10AttackMachineDestroyAt = NpcType10Entry(0x029);
inline constexpr uint32_t kNpcType10FillMoveTablesAt = NpcType10Entry(0x030);
inline constexpr uint32_t kNpcType10UpdateFrameAt = NpcType10Entry(0x040);
inline constexpr uint32_t kNpcType10DrawAt = NpcType10Entry(0x041);
inline constexpr uint32_t kNpcType10ChooseNearestHeroAt = NpcType10Entry(0x042);
inline constexpr uint32_t kNpcType10TurnTowardsDirectionAt = NpcType10Entry(0x043);
inline constexpr uint32_t kNpcType10OnHitAt = NpcType10Entry(0x050);
inline constexpr uint32_t kNpcType10PickHitAnimationAt = NpcType10Entry(0x051);
inline constexpr uint32_t kNpcType10OnContactAt = NpcType10Entry(0x052);
inline constexpr uint32_t kCopyHitRecordAt = NpcType10Entry(0x053);
inline constexpr uint32_t kNpcType10IdleUpdateAt = NpcType10Entry(0x060);
inline constexpr uint32_t kNpcType10EngageUpdateAt = NpcType10Entry(0x061);
inline constexpr uint32_t kNpcType10ChargeEnterAt = NpcType10Entry(0x062);
inline constexpr uint32_t kNpcType10ChargeUpdateAt = NpcType10Entry(0x063);
inline constexpr uint32_t kNpcType10PlayChargeAnimationAt = NpcType10Entry(0x064);
inline constexpr uint32_t kNpcType10PlayIdleAnimationAt = NpcType10Entry(0x065);
inline constexpr uint32_t kNpcType10PlayVariantLoopAt = NpcType10Entry(0x066);
inline constexpr uint32_t kNpcType10RootMotionHomeStepAt = NpcType10Entry(0x067);
inline constexpr uint32_t kEmitParticleLineAt = NpcType10Entry(0x068);
inline constexpr uint32_t kNpcType10StateNothingAt = NpcType10Entry(0x069);
inline constexpr uint32_t kNpcType10AttackMachineEnterAt = NpcType10Entry(0x070);
inline constexpr uint32_t kNpcType10AttackMachineExitAt = NpcType10Entry(0x071);
inline constexpr uint32_t kNpcType10AttackMachineUpdateAt = NpcType10Entry(0x072);
inline constexpr uint32_t kNpcType10AttackMachineDrawAt = NpcType10Entry(0x073);
inline constexpr uint32_t kNpcType10MeleeEnterAt = NpcType10Entry(0x074);
inline constexpr uint32_t kNpcType10MeleeDrawAt = NpcType10Entry(0x075);
inline constexpr uint32_t kNpcType10MeleeStartMoveAt = NpcType10Entry(0x076);
inline constexpr uint32_t kNpcType10MeleeFindTargetAheadAt = NpcType10Entry(0x077);
inline constexpr uint32_t kNpcType10AttackDeletingDestructorAt = NpcType10Entry(0x078);
inline constexpr uint32_t kNpcType10AttackNothingAt = NpcType10Entry(0x079);
inline constexpr uint32_t kNpcType10BarrageEnterAt = NpcType10Entry(0x080);
inline constexpr uint32_t kNpcType10BarrageDrawAt = NpcType10Entry(0x081);
inline constexpr uint32_t kNpcType10SpreadShotEnterAt = NpcType10Entry(0x082);
inline constexpr uint32_t kNpcType10SpreadShotDrawAt = NpcType10Entry(0x083);
inline constexpr uint32_t kNpcType10MarkedShotEnterAt = NpcType10Entry(0x084);
inline constexpr uint32_t kNpcType10MarkedShotDrawAt = NpcType10Entry(0x085);
inline constexpr uint32_t kNpcType10RecoverEnterAt = NpcType10Entry(0x090);
inline constexpr uint32_t kNpcType10RecoverUpdateAt = NpcType10Entry(0x091);

// The class's tables (its own and its states').
uint32_t NpcType10Vtable();
uint32_t NpcType10StateVtable(uint32_t state);  // 0..4 (the attack machine's is NpcType10AttackMachineVtable)
uint32_t NpcType10AttackMachineVtable();
uint32_t NpcType10AttackVtable(uint32_t index);  // 0..7; 8: the base's

// Both from and to are guest addresses of points, not values, so the caller must have the points
// in guest memory.
void EmitParticleLine(X86Context& c, uint32_t owner, uint32_t from, uint32_t to);
// The hit record's copy: the two handles as handles, then its words and bytes.
uint32_t CopyHitRecord(X86Context& c, uint32_t destination, uint32_t source);

}  // namespace characters
