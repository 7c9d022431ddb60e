#pragma once
// The computer partner's controller: two static 500-byte records, one of which a player slot
// holds while the computer drives that player's hero. It writes the hero's pad record and
// puts three AI states of its own into the hero's state table.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace hero {

// The AI states' shared fields (each state keeps the hero at +4 as every hero state does).
struct AiStateWords {
  uint32_t vtable;      // +0
  uint32_t owner;       // +4
  uint8_t pad8[8];
  uint32_t blackboard;  // +16
  uint32_t leader;      // +20
  uint32_t controller;  // +24
};
static_assert(offsetof(AiStateWords, blackboard) == 16 && offsetof(AiStateWords, controller) == 24);

// Six 12-byte entries that ChoosePower sorts: five powers and the budget entry.
struct AiPowerCandidate {
  int32_t score;        // +0, the sort key; -1 when the power cannot be used
  int32_t index;        // +4, the equipped-power entry, -1 for the budget entry
  uint32_t descriptor;  // +8, the power's descriptor or 0
};

struct HeroAiController {
  uint32_t vtable;                 // +0
  uint8_t defaultState[32];        // +4, AiDefaultState
  uint8_t attackState[40];         // +36, AiAttackState
  uint8_t knockbackState[32];      // +76, AiKnockbackState
  uint8_t destination[36];         // +108, MemberF handed to the hero's route object
  uint8_t blackboard[128];         // +144, AiBlackboard
  float nearDistance;              // +272
  float middleDistance;            // +276
  float farDistance;               // +280
  int32_t followMode;              // +284
  math::Vec3f followPoint;         // +288
  math::Vec3f previousPosition;    // +300
  uint32_t hero;                   // +312
  uint32_t leader;                 // +316
  uint32_t pad;                    // +320, the hero's controller record
  uint32_t reached;                // +324, ObjectHandle
  uint32_t target;                 // +328, ObjectHandle
  float moveDirection[2];          // +332
  int32_t player;                  // +340
  int32_t mode;                    // +344
  int32_t stuckCount;              // +348
  int32_t reachedTick;             // +352
  int32_t powerBudget;             // +356
  int32_t actionCountdown;         // +360
  int32_t moveSteps;               // +364
  int32_t carrySteps;              // +368
  uint32_t chosenPower;            // +372
  uint16_t pendingAction;          // +376: bit 0 ready, bits 1..4 kind, bits 5..7 argument
  uint16_t pad378;
  int32_t command;                 // +380
  char commandName[104];           // +384; from +416 it shares its bytes with the power candidates
  uint32_t focus;                  // +488, ObjectHandle
  uint8_t statesInstalled;         // +492
  uint8_t pad493;
  uint16_t moveCooldown;           // +494
  float powerRate;                 // +496
};
static_assert(sizeof(HeroAiController) == 500);
static_assert(offsetof(HeroAiController, blackboard) == 144 && offsetof(HeroAiController, nearDistance) == 272 &&
              offsetof(HeroAiController, followPoint) == 288 && offsetof(HeroAiController, hero) == 312 &&
              offsetof(HeroAiController, reached) == 324 && offsetof(HeroAiController, moveDirection) == 332 &&
              offsetof(HeroAiController, player) == 340 && offsetof(HeroAiController, pendingAction) == 376 &&
              offsetof(HeroAiController, command) == 380 && offsetof(HeroAiController, commandName) == 384 &&
              offsetof(HeroAiController, focus) == 488 && offsetof(HeroAiController, moveCooldown) == 494 &&
              offsetof(HeroAiController, powerRate) == 496);
inline constexpr uint32_t kAiPowerCandidates = 416;  // six AiPowerCandidate
inline constexpr uint32_t kAiPowerCandidateCount = 6;
inline constexpr uint32_t kAiDefaultState = 4, kAiAttackState = 36, kAiKnockbackState = 76;
inline constexpr uint32_t kAiDestination = 108, kAiBlackboard = 144;

inline HeroAiController& AiController(uint32_t self) { return memory::Ref<HeroAiController>(self); }

GUEST_DATA(kAiControllerRecords, 0x44B220, 2 * sizeof(HeroAiController));
GUEST_GLOBAL(uint8_t, AiControllerGuard, 0x44B608);
inline constexpr uint32_t kAiControllerVtable = 0x1BD404;
inline constexpr uint32_t kAiDefaultStateVtable = 0x1BD3A8;
inline constexpr uint32_t kAiAttackStateVtable = 0x1BD3C4;
inline constexpr uint32_t kAiKnockbackStateVtable = 0x1BD3E0;
inline constexpr uint32_t kAiStateBaseVtable = 0x1BD38C;

// Pending-action kinds (bits 1..4 of the word).
enum AiActionKind : uint16_t {
  kAiActLiftOrAttack = 1, kAiActUsePower = 2, kAiActAirJump = 3, kAiActPressHold = 4, kAiActThrow = 5,
  kAiActPickUp = 6, kAiActEvade = 7,
};
inline uint16_t WithAiActionKind(uint16_t word, uint16_t kind) { return uint16_t((word & ~0x1Eu) | (kind << 1)); }
inline uint16_t AiActionKindOf(uint16_t word) { return uint16_t((word >> 1) & 0xF); }

// Entries of the controller (thiscall unless noted).
inline constexpr uint32_t kAiGetInstanceAt = 0x9233C;  // cdecl (i)
inline constexpr uint32_t kAiConstructAt = 0x9074A;
inline constexpr uint32_t kAiDestructAt = 0x906C3;
inline constexpr guest::EntryAddress<0x17CAA5, guest::Cdecl, void()> kAiExitDestructAt;
inline constexpr uint32_t kAiInitAt = 0x9170B;
inline constexpr uint32_t kAiUpdateAt = 0x92384;
inline constexpr uint32_t kAiGetFollowModeAt = 0x90716;
inline constexpr uint32_t kAiDeleteAt = 0x9072E;
inline constexpr uint32_t kAiCommandJumpAt = 0x90414;
inline constexpr uint32_t kAiCommandJumpAndMoveAt = 0x90427;
inline constexpr uint32_t kAiCommandMoveInDirectionAt = 0x90485;
inline constexpr uint32_t kAiOfferTargetAt = 0x904E3;
inline constexpr uint32_t kAiHasCommandAt = 0x90512;
inline constexpr uint32_t kAiCommandGoToNamedAt = 0x9051E;
inline constexpr uint32_t kAiSetFocusObjectAt = 0x9053D;
inline constexpr uint32_t kAiIsIdleAt = 0x90559;
inline constexpr uint32_t kAiCheckTargetLostAt = 0x91DE2;
inline constexpr uint32_t kAiSetPowerRateAt = 0x9071D;
inline constexpr uint32_t kAiSetModeAt = 0x91696;
inline constexpr uint32_t kAiConsumeCommandAt = 0x9222B;
inline constexpr uint32_t kAiUpdateFollowPointAt = 0x90848;
inline constexpr uint32_t kAiFollowLeaderAt = 0x91C7E;
inline constexpr uint32_t kAiApproachTargetAt = 0x91AB0;
inline constexpr uint32_t kAiMoveToPointAt = 0x9195B;
inline constexpr uint32_t kAiRegroupAt = 0x917D5;
// The smaller operations.
inline constexpr uint32_t kAiSetPadStickAt = 0x8F64D;  // cdecl (pad, x, y)
inline constexpr uint32_t kAiResetPadAt = 0x8F98B;
inline constexpr uint32_t kAiSetFollowModeAt = 0x8F76E;
inline constexpr uint32_t kAiReleaseAt = 0x8F7EA;
inline constexpr uint32_t kAiReleaseHeroAt = 0x8F86E;
inline constexpr uint32_t kAiSetReachedObjectAt = 0x8F93E;
inline constexpr uint32_t kAiRunPendingActionAt = 0x8F9C2;
inline constexpr uint32_t kPadPressPowerAt = 0x8F71B;  // cdecl (pad, player, entry)
inline constexpr uint32_t kAiCountStuckFramesAt = 0x8FB63;
inline constexpr uint32_t kAiIsStuckForAt = 0x8FBC4;
inline constexpr uint32_t kAiInstallStatesAt = 0x8FBD4;
inline constexpr uint32_t kAiAttachStatesAt = 0x8FC4C;
inline constexpr uint32_t kAiGetTargetAt = 0x8FCB3;
inline constexpr uint32_t kAiSetTargetAt = 0x8FCC9;
inline constexpr uint32_t kAiGetReachedTargetAt = 0x8FCDE;
inline constexpr uint32_t kAiCheckIncomingAttackAt = 0x8FCF4;
inline constexpr guest::EntryAddress<0x8FE88, guest::Cdecl, int32_t(uint32_t a, uint32_t b)>
    kAiPowerCandidateCompareAt;
inline constexpr uint32_t kAiSituationConstructAt = 0x8F5F3;
inline constexpr uint32_t kAiStateBaseDeleteAt = 0x8F751;
inline constexpr uint32_t kObjectHandleRefersToAt = 0x8F5D3;  // cdecl (object, handle)
// Of the blackboard and the decisions.
inline constexpr uint32_t kAiBlackboardConstructAt = 0x905E2;
inline constexpr uint32_t kAiBlackboardDestructAt = 0x9067C;
inline constexpr uint32_t kAiBlackboardUpdateAt = 0x91105;

}  // namespace hero
