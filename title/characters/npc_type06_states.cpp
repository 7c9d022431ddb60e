// NpcType06's free fight (state 2: the script choice by distance, the close-range reaction and
// the phase change) and its way home (state 3: the walk, the turn and the slide).

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type06.h"
#include "title/characters/npc_type06_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The scripts of the choice, the follow-ups and the two reactions.
constexpr uint32_t kN6ChoiceScripts[4] = {0x1C7E18, 0x1C7E0C, 0x1C7E38, 0x1C7E28};
constexpr uint32_t kN6FollowUpNear = 0x1C92A8;
constexpr uint32_t kN6FollowUpFar = 0x1C8B3C;
constexpr uint32_t kN6ReactionGuard = 0x1C89AC;
constexpr uint32_t kN6ReactionPlain = 0x1C8F58;
constexpr uint32_t kN6StatesScriptMove = 0x1C8F68;
constexpr uint32_t kN6StatesScriptFight = 0x1C7E50;
constexpr uint32_t kN6StatesScriptTurned = 0x1C8F80;
constexpr uint32_t kN6StatesScriptHome = 0x1C8F4C;
constexpr uint32_t kN6StatesPack = 0x1C8FC8;
constexpr uint32_t kN6StatesAuraOnSound = 0x1C8FD8;
constexpr int32_t kN6ReactionCooldown = 300;
constexpr uint32_t kN6StuckBit = 0x200;
constexpr int32_t kN6StuckCheckFrames = 90;
constexpr int32_t kN6WalkLimit = 901;

// The mask keeps the value non-negative, so the result is 0 to 99. As 65536 is 655 * 100 + 36, the
// values 0 to 35 come up very slightly more often.
int32_t N6Percent(X86Context& c, uint32_t self) { return int32_t(uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 100; }
void N6SetPosition(X86Context& c, uint32_t self, uint32_t at) {
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, at);
}

}  // namespace

void NpcType06::EnterState2(X86Context& c, uint32_t self) {
  N6(self).stateFrames = 0;
  N6(self).state = 2;
  ResetScriptChoice(self);
  kSetStateMaskBit39(c, self, 0);
}
GUEST_ROUTINE(0x121419, NpcType06::EnterState2, guest::Thiscall);

// Returns to the free choice: subState 0 picks scripts and subState 1 waits for a close reaction.
// Follow-ups still pending are dropped too.
uint32_t NpcType06::ResetScriptChoice(uint32_t self) {
  NpcType06& n = N6(self);
  n.subState = n.subStateFrames = n.followUpsLeft = 0;
  n.followUpsChosen = 0;
  return 0;
}
GUEST_ROUTINE(0x120274, NpcType06::ResetScriptChoice, guest::Thiscall);

// Runs the choice or the wait, then tests whether health has come down to the threshold; if so it
// prepares state 3 and sets the next threshold.
void NpcType06::UpdateState2(X86Context& c, uint32_t self) {
  kCharacterPickNearestPlayer(c, self);
  if (N6(self).subState == 0)
    ChooseScript(c, self);
  else if (N6(self).subState == 1)
    WaitCloseReaction(c, self);
  if (!(N6(self).healthThreshold >= N6Health(c, self))) return;

  NpcType06& n = N6(self);
  n.guarding = 0;
  n.stateFrames = 0;
  n.state = 3;
  kCharacterClearTargetMode(c, self);
  N6(self).invulnerable = 1;
  kSetStateMaskBit39(c, self, 1);
  // The old phase number selects the next threshold: a share of the starting health for phases 0
  // and 1, and a fixed value after that.
  const int32_t p = N6(self).phase;
  N6(self).phase = p + 1;
  const double start = N6(self).startHealth;
  if (p == 0)
    N6(self).healthThreshold = float(fpu::Round(start * N6F<0x1B4990>()));
  else if (p == 1)
    N6(self).healthThreshold = float(fpu::Round(start * N6F<0x1B4A0C>()));
  else
    N6(self).healthThreshold = N6F<0x1B849C>();
  N6(self).anchored = 0;
  N6(self).subState = N6(self).subStateFrames = 0;
  kCharacterStartNamedScript(c, self, kN6StatesScriptMove);
  // State 3 measures progress against this place, so the counter and the position have to start
  // fresh together.
  N6(self).stuckCheckFrames = 0;
  N6(self).stuckCheckPos = N6Vec(N6Position(c, self));
}
GUEST_ROUTINE(0x1239A8, NpcType06::UpdateState2, guest::Thiscall);

void NpcType06::ChooseScript(X86Context& c, uint32_t self) {
  const double d = kCharacterDistanceToTarget(c, self);
  const math::Vec3f own = N6Vec(N6Position(c, self));
  const math::Vec3f target = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
  // Tested before the AI mode, so a close target can bring on the reaction at a time when no other
  // script may be chosen.
  if (d < N6F<0x1E682C>() && std::fabs(fpu::Round(double(own.z) - target.z)) < N6F<0x1E6830>() &&
      N6(self).reactionCooldown == 0) {
    StartCloseReaction(c, self);
    return;
  }
  if (!kCharacterAIModeBelow2(c, self)) return;

  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  const math::Vec3f& home = N6Vec(NpcType06Home);
  *v = {float(fpu::Round(double(own.x) - home.x)), float(fpu::Round(double(own.y) - home.y)), 0.0f};
  const double h = kN6Length(c, v.address);

  if (N6(self).followUpsLeft > 0) {
    const double t = std::fabs(fpu::Round(double(target.z) - own.z));
    *v = {float(fpu::Round(double(target.x) - own.x)), float(fpu::Round(double(target.y) - own.y)), 0.0f};
    const double l = kN6Length(c, v.address);
    // Compares the horizontal distance with twice the height difference: for a difference of 3, a
    // distance of 5 takes the near script and 7 the far one.
    kCharacterStartNamedScript(c, self, l <= fpu::Round(t + t) ? kN6FollowUpNear : kN6FollowUpFar);
    --N6(self).followUpsLeft;
    return;
  }
  if (!kIsClockOnInterval(c, N6F<0x1B4990>())) return;
  if (N6(self).followUpsChosen == 0) kCharPercentChance(c, 0);

  // An index into kN6ChoiceScripts; -1 starts nothing.
  int32_t k = -1;
  const double preferred = N6F<0x1E6824>();
  const double band = N6F<0x1B4948>();
  // Far from home, the choice depends on where home lies relative to the facing. uf is high when
  // the character faces home and low when it faces away; in between, us tells on which side home
  // is.
  if (h > N6F<0x1E6828>()) {
    auto u = frame.New<math::Vec3f>();
    auto f = frame.New<math::Vec3f>();
    *v = {float(fpu::Round(double(home.x) - own.x)), float(fpu::Round(double(home.y) - own.y)), 0.0f};
    math::kVec3fNormalize(c, v.address, u.address);
    camera::kDirectionFromAngle16(c, self, f.address);
    const double uf = fpu::Round(fpu::Round(fpu::Round(double(u->x) * f->x) + fpu::Round(double(u->y) * f->y)) +
                                 fpu::Round(double(u->z) * f->z));
    if (uf > N6F<0x1C3990>()) {
      const int32_t m = N6Percent(c, self);
      // The 100 values split into 33 for script 2, 33 for script 3 and 34 for script 0.
      k = m <= 32 ? 2 : m <= 65 ? 3 : 0;
    } else if (uf < N6F<0x1C92A4>()) {
      k = 1;
    } else {
      components::kSideDirectionFromAngle16(c, self, f.address);
      const double us = fpu::Round(fpu::Round(fpu::Round(double(u->x) * f->x) + fpu::Round(double(u->y) * f->y)) +
                                   fpu::Round(double(u->z) * f->z));
      k = us > N6F<0x1C3990>() ? 3 : 2;
    }
  } else if (d < fpu::Round(preferred - band)) {
    const int32_t m = N6Percent(c, self);
    // Too close to the target: 70 percent for script 1 and 15 each for 2 and 3. The too-far case
    // below has the same split with script 0 in place of 1.
    k = m <= 69 ? 1 : m <= 84 ? 2 : 3;
  } else if (d > fpu::Round(preferred + band)) {
    const int32_t m = N6Percent(c, self);
    k = m <= 69 ? 0 : m <= 84 ? 2 : 3;
  } else {
    // Starts a run of one or two follow-ups. followUpsChosen stays set until a later choice or a
    // reset clears it, so a run is not followed directly by another.
    if (N6(self).followUpsChosen == 0 && kCharPercentChance(c, 40) != 0) {
      N6(self).followUpsChosen = 1;
      N6(self).followUpsLeft = int32_t(uint32_t(core::kNextRandom(c, self)) & 1) + 1;
      return;
    }
    const int32_t m = N6Percent(c, self);
    // In percent, script 0 gets 10 + 30 = 40, script 2 gets 10, script 3 gets 30, and 20 start
    // nothing.
    k = m < 10 ? 0 : m < 20 ? 2 : m < 50 ? 3 : m < 80 ? 0 : -1;
  }
  // Cleared before the test of k, so even a choice of nothing allows a new run next time.
  N6(self).followUpsChosen = 0;
  if (k < 0) return;
  kCharacterStartNamedScript(c, self, kN6ChoiceScripts[k]);
  const float width = N6F<0x1B4A24>();
  const float value = N6F<0x1B47B0>();
  components::kAttachTrailComponentMode3(c, self, 15, 6, 4, 250, width, 200, 100, 0, 50, value, 0.0f);
  components::kAttachTrailComponentMode3(c, self, 15, 7, 5, 250, width, 200, 100, 0, 50, value, 0.0f);
}
GUEST_ROUTINE(0x12143A, NpcType06::ChooseScript, guest::Thiscall);

// A guard is not followed by another guard, because guardUsed forces the plain script next. The
// plain script sets the cooldown and the guard does not, so a second reaction can follow a guard
// without that delay.
void NpcType06::StartCloseReaction(X86Context& c, uint32_t self) {
  N6(self).subStateFrames = 0;
  N6(self).subState = 1;
  if (N6(self).guardUsed == 0 && kCharPercentChance(c, 30) != 0) {
    kCharacterStartNamedScript(c, self, kN6ReactionGuard);
    N6(self).guarding = 1;
    N6(self).guardUsed = 1;
  } else {
    N6(self).guardUsed = 0;
    kCharacterStartNamedScript(c, self, kN6ReactionPlain);
    N6(self).reactionCooldown = kN6ReactionCooldown;
  }
}
GUEST_ROUTINE(0x12028F, NpcType06::StartCloseReaction, guest::Thiscall);

// Keeps subState 1, and guarding with it, until kCharacterAIModeBelow2 holds again.
void NpcType06::WaitCloseReaction(X86Context& c, uint32_t self) {
  if (!kCharacterAIModeBelow2(c, self)) return;
  N6(self).guarding = 0;
  ResetScriptChoice(self);
}
GUEST_ROUTINE(0x1202F3, NpcType06::WaitCloseReaction, guest::Thiscall);

// Goes home in steps: subState 0 walks to the return point, 1 turns to the face point, and 2
// slides to home and enters state 4.
void NpcType06::UpdateState3(X86Context& c, uint32_t self) {
  const int32_t sub = N6(self).subState;
  if (sub == 0) {
    const math::Vec3f p = N6Vec(N6Position(c, self));
    const float side = N6F<0x1B3D48>();
    // While x is above side the walk heads for the waypoint picked by y; after that it heads for
    // the return point.
    const uint32_t aim = p.x <= side ? NpcType06ReturnPoint : p.y > side ? NpcType06WaypointA : NpcType06WaypointB;
    kN6TurnTowardsPoint(c, self, aim);
    const math::Vec3f q = N6Vec(N6Position(c, self));
    const math::Vec3f& r = N6Vec(NpcType06ReturnPoint);
    const double dx = fpu::Round(double(q.x) - r.x), dy = fpu::Round(double(q.y) - r.y);
    if (fpu::Round(fpu::Round(dx * dx) + fpu::Round(dy * dy)) < N6F<0x1C581C>()) {
      ArriveAtReturnPoint(c, self);
      return;
    }
    // The test comes due on the 91st count. Too little movement sets the stuck bit and keeps the
    // old reference place; otherwise the reference moves along.
    if (++N6(self).stuckCheckFrames > kN6StuckCheckFrames) {
      N6(self).stuckCheckFrames = 0;
      guest::StackFrame frame(c);
      auto v = frame.New<math::Vec3f>();
      const math::Vec3f& s = N6(self).stuckCheckPos;
      const math::Vec3f now = N6Vec(N6Position(c, self));
      *v = {float(fpu::Round(double(s.x) - now.x)), float(fpu::Round(double(s.y) - now.y)),
            float(fpu::Round(double(s.z) - now.z))};
      if (kN6Length(c, v.address) < N6F<0x1B4994>())
        CharChangeMask(c, self, kN6StuckBit, 0, 0, 0);
      else
        N6(self).stuckCheckPos = now;
    }
    // Ends a walk that takes too long by placing the character on the return point, then goes on
    // as after a normal arrival.
    if (N6(self).subStateFrames >= kN6WalkLimit) {
      N6SetPosition(c, self, NpcType06ReturnPoint);
      ArriveAtReturnPoint(c, self);
    }
  } else if (sub == 1) {
    kN6TurnTowardsPoint(c, self, NpcType06FacePoint);
    if (components::kFacingAngleToPoint(c, self, NpcType06FacePoint) <= 9) {
      N6(self).subStateFrames = 0;
      N6(self).subState = 2;
      // The slide blends from this fixed start; using the current position instead would compound
      // the steps.
      N6(self).slideFrom = N6Vec(N6Position(c, self));
      kCharacterStartNamedScript(c, self, kN6StatesScriptTurned);
    }
  } else if (sub == 2) {
    const double frames = double(N6(self).subStateFrames);
    const double t = fpu::Round(frames * N6F<0x1B8488>());
    // keep and t add up to the same constant, so weight passes evenly from the start point to
    // home. t is not clamped here; the end test below stops its growth.
    const double keep = fpu::Round(double(N6F<0x1B3D70>()) - t);
    const math::Vec3f from = N6(self).slideFrom;
    const math::Vec3f& home = N6Vec(NpcType06Home);
    guest::StackFrame frame(c);
    auto p = frame.New<math::Vec3f>();
    *p = {float(fpu::Round(fpu::Round(from.x * keep) + fpu::Round(home.x * t))),
          float(fpu::Round(fpu::Round(from.y * keep) + fpu::Round(home.y * t))),
          float(fpu::Round(fpu::Round(from.z * keep) + fpu::Round(home.z * t)))};
    N6SetPosition(c, self, p.address);
    // The equality test starts the script once, while the end test below uses >=.
    if (frames == N6F<0x1B4994>()) kCharacterStartNamedScript(c, self, kN6StatesScriptHome);
    if (frames >= N6F<0x1B3E48>()) {
      N6(self).auraOn = 1;
      audio::kPlaySoundByName(c, kN6StatesPack, kN6StatesAuraOnSound, self, N6F<0x1B3D70>());
      audio::kSoundRefPlay(c, self + offsetof(NpcType06, auraLoop), self);
      N6(self).summonWave = 0;
      EnterState4(c, self);
    }
  }
}
GUEST_ROUTINE(0x1239FE, NpcType06::UpdateState3, guest::Thiscall);

// Shared by arrival and time-out. It restarts the frame count for the turn and clears the stuck
// bit the walk may have set.
void NpcType06::ArriveAtReturnPoint(X86Context& c, uint32_t self) {
  N6(self).subStateFrames = 0;
  N6(self).drawOffset = {};
  N6(self).subState = 1;
  N6(self).anchored = 1;
  kCharacterStartNamedScript(c, self, kN6StatesScriptFight);
  CharChangeMask(c, self, 0, kN6StuckBit, 0, 0);
}
GUEST_ROUTINE(0x12034C, NpcType06::ArriveAtReturnPoint, guest::Thiscall);

}  // namespace characters
