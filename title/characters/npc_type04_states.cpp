// NpcType04's states that move it about, pick its close attacks and wait for its target:
// states 0 to 6 and 11 to 13, with the two sub-steps of state 11.

#include "title/characters/npc_type04.h"
#include "title/characters/npc_type04_calls.h"
#include "title/core/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN4StatesScriptRepeat = 0x1C89AC;
constexpr uint32_t kN4StatesScriptCharge = 0x1C8950;
constexpr uint32_t kN4StatesScriptTaunt = 0x1C8944;
constexpr uint32_t kN4StatesScriptDown = 0x1C892C;
constexpr guest::ImageConstant<int32_t, 0x1E675C> kN4State11Timeout;

bool N4StatesChance(X86Context& c, int32_t p) { return kCharPercentChance(c, p) != 0; }

}  // namespace

void NpcType04::RunState0(X86Context& c, uint32_t self) {
  N4(self).approachPoint = {N3F<0x1C8B38>(), N3F<0x1C8B34>(), N3F<0x1B4FE8>()};
  EnterState2(c, self);
}
GUEST_ROUTINE(0x11A055, NpcType04::RunState0, guest::Thiscall);

// The counter is shared by the class, not held in the character. It is raised before the test, so
// the sixth run can already give up and go to state 7, provided the AI mode is below 2. Arrival is
// tested first and wins on the same run.
void NpcType04::RunState1(X86Context& c, uint32_t self) {
  const uint32_t point = N4Field(self, N4(self).approachPoint);
  CharacterGoToPoint(c, self, point, N3F<0x1B4948>());
  NpcType04ApproachFrames = NpcType04ApproachFrames.Get() + 1;
  const double d = core::kDistance2D(c, CharMember(c, self, kCharSlotPosition), point);
  if (d <= N4ArriveRange()) {
    CharacterPickNearestPlayer(c, self);
    CharacterTurnTowardsTarget(c, self);
    EnterState10(c, self);
  } else if (CharacterAIModeBelow2(c, self) && NpcType04ApproachFrames.Get() >= 6) {
    CharacterSetAIFlag400000(c, self);
    CharacterSetTargetPlayer(c, self, 3);
    EnterState7(c, self);
  }
}
GUEST_ROUTINE(0x11A099, NpcType04::RunState1, guest::Thiscall);

// Two ranges apply: the first approach has its own constant and, once it has led to an attack, the
// flag is cleared and N4EngageRange takes over.
void NpcType04::RunState2(X86Context& c, uint32_t self) {
  CharacterSetTargetPlayer(c, self, 3);
  const double d = CharacterDistanceToTarget(c, self);
  if (N4(self).firstApproach != 0) {
    if (CharacterTargetHasState8(c, self) && d <= N3F<0x1B4A94>()) {
      ChooseAttack(c, self);
      N4(self).firstApproach = 0;
    }
  } else if (CharacterTargetHasState8(c, self) && d <= N4EngageRange()) {
    ChooseAttack(c, self);
  }
}
GUEST_ROUTINE(0x11A2FF, NpcType04::RunState2, guest::Thiscall);

void NpcType04::RunState3(X86Context& c, uint32_t self) {
  CharacterSetTargetPlayer(c, self, 3);
  if (!CharacterTargetInStates3To5(c, self)) {
    N4(self).targetDownLatch = 0;
    EnterState11(c, self);
  }
}
GUEST_ROUTINE(0x11A2D7, NpcType04::RunState3, guest::Thiscall);

void NpcType04::RunState4(X86Context& c, uint32_t self) {
  if (CharacterAIModeBelow2(c, self)) {
    ChooseAttack(c, self);
    return;
  }
  if (!(CharacterDistanceToTarget(c, self) <= N4CloseRange())) return;
  const uint32_t t = CharacterGetTarget(c, self);
  // The OR folds bit 0x10 away, so the hero states 0x01 and 0x11 both pass: 1 | 0x10 and 17 | 0x10
  // are 0x11, whereas 2 gives 0x12.
  if (((core::kGetStateMask(c, t) >> 32) & 0x8) == 0 || (memory::Load32(t + kHeroStateOffset) | 0x10) != 0x11) return;
  if (FacingAngleToPoint(c, t, CharMember(c, self, kCharSlotPosition)) > 50) return;
  // The chance is drawn before the health is read.
  const bool counter = N4StatesChance(c, 20);
  const double health = CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 9);
  if (!(health > 0.0)) {
    CharacterSetAIFlag400000(c, self);
  } else if (counter) {
    EnterState5(c, self);
  }
}
GUEST_ROUTINE(0x11A36E, NpcType04::RunState4, guest::Thiscall);

void NpcType04::RunState5(X86Context& c, uint32_t self) {
  if (N4(self).state5Repeat != 0) {
    if (CharacterAIModeBelow7(c, self)) CharacterStartNamedScript(c, self, kN4StatesScriptRepeat);
    if (N4(self).stateFrames == 90) EnterState5(c, self);
    return;
  }
  // The decision falls on a single update. If the 50 % draw fails, control drops to the idle check
  // at the end and the state goes on until the AI mode falls below 2.
  if (N4(self).stateFrames == N4(self).state5ActFrame) {
    N4(self).hitCounterArmed = 0;
    if (N4StatesChance(c, 50)) {
      const int32_t old = N4(self).nextPlan;
      const bool c33 = N4StatesChance(c, 33);
      // Adding 1 or 2 modulo 3 never keeps the old plan: from 1 it goes to 2 on a passed draw and
      // to 0 on a failed one.
      N4(self).nextPlan = (old + (c33 ? 1 : 2)) % 3;
      // The tests run left to right, so the third draw is made only with low health and an old
      // plan other than 2. Another order would change how many random numbers are used.
      if (CharacterHealthFraction(c, self) < N3F<0x1B4990>() && old != 2 && N4StatesChance(c, 30)) {
        N4(self).nextPlan = 2;
        EnterState1(c, self);
        return;
      }
      const double d = CharacterDistanceToTarget(c, self);
      switch (N4(self).nextPlan) {
        case 1:
          if (d <= N4CloseRange()) {
            EnterState7(c, self);
          } else {
            EnterState9(c, self);
          }
          break;
        case 0:
          if (d <= N4CloseRange()) {
            EnterState7(c, self);
          } else {
            EnterState8(c, self);
          }
          break;
        default:
          EnterState1(c, self);
          break;
      }
      return;
    }
  }
  if (CharacterAIModeBelow2(c, self)) {
    N4(self).hitCounterArmed = 0;
    ChooseAttack(c, self);
  }
}
GUEST_ROUTINE(0x11A417, NpcType04::RunState5, guest::Thiscall);

void NpcType04::RunState6(X86Context& c, uint32_t self) {
  if (!CharacterAIModeBelow2(c, self)) return;
  CharacterSetAIFlag400000(c, self);
  CharacterPickNearestPlayer(c, self);
  // The count is cleared only when state 8 or 9 is entered from here. At 6 with the 30 % draw
  // failed it stays 6, so a later visit can draw again.
  if (N4(self).state6Count >= 6 && N4StatesChance(c, 30)) {
    if (N4StatesChance(c, 50)) {
      EnterState8(c, self);
    } else {
      EnterState9(c, self);
    }
    N4(self).state6Count = 0;
    return;
  }
  EnterState11(c, self);
}
GUEST_ROUTINE(0x11A55E, NpcType04::RunState6, guest::Thiscall);

// The sub-step runs before the idle check, so a turn that ends with an idle AI sets engageMode
// back to 2 and the same run enters state 2. The later tests go by priority: timeout, clock with
// its 20 % draw, then distance.
void NpcType04::RunState11(X86Context& c, uint32_t self) {
  if (N4(self).engageMode == 2) {
    EngageWaitStep(c, self);
  } else if (N4(self).engageMode == 3) {
    EngageTurnStep(c, self);
  }
  if (CharacterAIModeBelow2(c, self)) {
    CharacterSetAIFlag400000(c, self);
    EnterState2(c, self);
    return;
  }
  if (N4(self).stateFrames == kN4State11Timeout()) {
    EnterState9(c, self);
    return;
  }
  // The clock is tested first, so no random number is drawn on ticks off the interval.
  if (IsClockOnInterval(c, N3F<0x1B49FC>()) && N4StatesChance(c, 20)) {
    EnterState6(c, self);
    return;
  }
  if (CharacterDistanceToTarget(c, self) <= N3F<0x1B5928>() && CharacterTargetHasState8(c, self)) EnterState4(c, self);
}
GUEST_ROUTINE(0x11A5BA, NpcType04::RunState11, guest::Thiscall);

void NpcType04::EngageWaitStep(X86Context& c, uint32_t self) {
  if (IsClockOnInterval(c, N3F<0x1B4990>()) && N4StatesChance(c, 30)) N4(self).engageMode = 3;
}
GUEST_ROUTINE(0x11A1F0, NpcType04::EngageWaitStep, guest::Thiscall);

void NpcType04::EngageTurnStep(X86Context& c, uint32_t self) {
  CharacterTurnTowardsTarget(c, self);
  if (CharacterAIModeBelow2(c, self)) N4(self).engageMode = 2;
}
GUEST_ROUTINE(0x118F7A, NpcType04::EngageTurnStep, guest::Thiscall);

// stateFrames is 1 on the first update after the state was entered, so the target and the mask are
// changed once per visit.
void NpcType04::RunState12(X86Context& c, uint32_t self) {
  if (N4(self).stateFrames != 1) return;
  CharacterSetTargetPlayer(c, self, -1);
  CharChangeMask(c, self, kStateOut, 0, 0, 0);
}
GUEST_ROUTINE(0x119A51, NpcType04::RunState12, guest::Thiscall);

// The scripts at 50 and 115 start before the idle check, so if the AI mode is still below 2 on
// such an update the down script follows at once.
void NpcType04::RunState13(X86Context& c, uint32_t self) {
  if (N4(self).stateFrames == 50) CharacterStartNamedScript(c, self, kN4StatesScriptCharge);
  if (N4(self).stateFrames == 115) CharacterStartNamedScript(c, self, kN4StatesScriptTaunt);
  if (CharacterAIModeBelow2(c, self)) CharacterStartNamedScript(c, self, kN4StatesScriptDown);
}
GUEST_ROUTINE(0x118D9A, NpcType04::RunState13, guest::Thiscall);

}  // namespace characters
