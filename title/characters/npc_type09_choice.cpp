// NpcType09's decision step: an attack, a walk towards a far target, or a summon whose mode
// follows the health phase, the circles still standing and the minions alive.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// Settles NpcType09's next action through a ladder of tests where the first that passes wins.
// ChooseAction first requires an idle character with a target, then measures the distances to the
// target and to at most two heroes, and goes from crowded to in reach, far, summon and finally a
// ranged attack. Attacks are stored by number and queued as a pending state, while the walk and
// the summon are requested from the state machine directly. Random draws are taken only when a
// test reaches them, so reordering the tests changes which draw decides what.
int32_t N9CountMinions() {
  int32_t n = 0;
  for (uint32_t node = NpcType09MinionList.Get(); node != 0; node = memory::Load32(node + kN9NodeNext)) ++n;
  return n;
}
GUEST_ROUTINE(kNpcType09CountMinionsAt, N9CountMinions, Cdecl);

// The minion limit of the chosen setting; an index outside the table reads its nearest entry.
int32_t N9MinionLimit() {
  const int32_t limits[kN9MinionLimitCount] = {kN9MinionLimit0(), kN9MinionLimit1(), kN9MinionLimit2(),
                                               kN9MinionLimit3(), kN9MinionLimit4()};
  int32_t i = GameSettingIndex.Get();
  if (i < 0) i = 0;
  if (i >= kN9MinionLimitCount) i = kN9MinionLimitCount - 1;
  return limits[i];
}

double N9Draw(X86Context& c, uint32_t self) { return core::kNextRandomFloat(c, self); }

void N9RequestAttack(X86Context& c, uint32_t self, int32_t attack) {
  N9(self).attackState.requestedAttack = attack;
  NpcType09::SetPendingState(c, self, kN9AttackState);
}

double N9Planar(X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {a.x - b.x, a.y - b.y, a.z - b.z};
  return core::kVec2fLength(c, d.address);
}

}  // namespace

uint8_t NpcType09::ChooseAction(X86Context& c, uint32_t self) {
  // Any running state, open request or queued attack ends the decision here, so a new choice never
  // overwrites one still waiting.
  const NpcType09& n = N9(self);
  if (n.stateMachine.current != 0 || n.stateMachine.requested != kNoStateRequest || n.pendingState != -1 ||
      n.holdDecisions != 0 || NpcType09IdleState::IsFree(self + offsetof(NpcType09, idleState)) == 0 ||
      n.target == 0) {
    return 0;
  }
  const math::Vec3f here = N10Position(c, self);
  const double offset = double(kN9DistanceOffset());
  const double targetDistance =
      fpu::Round(c, N9Planar(c, here, N10Position(c, N9TargetObject(c, self))) - offset);
  // A slot without a hero keeps this large value, so the crowded test needs two real heroes close
  // by, provided the value isn't below the near distance.
  double heroDistance[2] = {double(kN9LargeHeroDistance()), double(kN9LargeHeroDistance())};
  for (int32_t i = 0; i < state::PlayerSlotCount.Get() && i < 2; ++i) {
    const uint32_t hero = PlayerHero(uint32_t(i));
    if (hero == 0) continue;
    heroDistance[i] = fpu::Round(c, N9Planar(c, N10Position(c, hero), here) - offset);
  }

  // Both heroes close: the sweep.
  const double near = double(kN9NearDistance());
  if (heroDistance[0] < near && heroDistance[1] < near) {
    if (N9Draw(c, self) < double(kN9ChanceCrowded())) {
      N9RequestAttack(c, self, 4);
      return 0;
    }
  }
  // In reach: the combo.
  if (targetDistance < CharSlot<double(uint32_t)>(c, self, core::kSlotRadius)) {
    N9RequestAttack(c, self, 0);
    return 1;
  }
  // Far: walk up and lunge.
  if (targetDistance > double(kN9FarDistance())) {
    if (N9Draw(c, self) < double(kN9ChanceCharge())) {
      N9RequestAttack(c, self, 3);
      // Must come before the goal is set, because that line reads the target again; otherwise the
      // walk would head for the earlier one.
      ChooseNearestHero(c, self);
      members::kSetTargetObject(c, self + offsetof(NpcType09, moveGoal), N9TargetObject(c, self));
      NpcType09ApproachState::SetMode(c, self + offsetof(NpcType09, approachState), 1);
      N9Request(self, kN9ApproachState);
      return 0;
    }
  }

  bool summon = false;
  const NpcType09& m = N9(self);
  if (m.summonedA == 0 || (m.phase == 2 && m.summonedB == 0 && N9CountMinions() < N9MinionLimit())) {
    summon = N9Draw(c, self) < double(kN9ChanceSummon());
  }
  if (!summon) {
    // A fresh draw, separate from the summon draw above although both compare against the same
    // chance constant.
    N9RequestAttack(c, self, N9Draw(c, self) < double(kN9ChanceSummon()) ? 1 : 2);
    return 0;
  }

  int32_t mode;
  const NpcType09& p = N9(self);
  if (p.phase == 0) {
    mode = 3;
  } else if (p.phase == 1) {
    mode = 2;
  } else {
    // One draw serves the whole chain, so the chances in its later tests depend on the earlier
    // ones having failed. With a limit of 6, four minions exceed 6 - 3 and give mode 3, while
    // three go on to the next test.
    const double r = N9Draw(c, self);
    const NpcType09& q = N9(self);
    if (q.summonedA == 0 && r < double(kN9ChanceModeA())) {
      mode = 3;
    } else if (q.summonedB != 0 && r < double(kN9ChanceSummon())) {
      mode = 3;
    } else if (N9CountMinions() > N9MinionLimit() - 3) {
      mode = 3;
    } else if (q.summonedA == 0 && r < double(kN9ChanceModeB())) {
      mode = 2;
    } else if (q.summonedB != 0) {
      mode = 2;
    } else {
      mode = 1;
    }
  }
  N9(self).summonState.mode = mode;
  N9Request(self, kN9SummonState);
  return 0;
}
GUEST_ROUTINE(kNpcType09ChooseActionAt, NpcType09::ChooseAction, Thiscall);

}  // namespace characters
