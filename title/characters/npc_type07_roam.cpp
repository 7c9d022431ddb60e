// NpcType07's roaming: near the ball field it walks in under a ring script, away from it it
// re-engages the nearer hero, picks one of its attacks, or now and then repositions with a
// chance that grows with time and with nearness to the ball.

#include "title/characters/npc_type07.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kNpcType07EnterBeamAt, Thiscall, void(uint32_t self)> kN7RoamEnterBeam;

constexpr int32_t kN7RoamNearerHero = 3;
// The time part of the reposition chance climbs to 50 percent over 600 frames and stays there.
constexpr int32_t kN7RoamFullBase = 50, kN7RoamBaseFrames = 600;
// The hero's byte that also picks between its two animation names.
constexpr uint32_t kN7RoamHeroAlternateMode = 1880;

NpcType07& N7R(uint32_t self) { return memory::Ref<NpcType07>(self); }
Vec3f N7RPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(CharMember(c, object, kCharSlotPosition));
}
// True while either ring script is still the active tracker, which is how Roam notices that it has
// to switch back after leaving the ring.
bool N7ROnRing(X86Context& c, uint32_t self) {
  return kN7TrackerScriptIs(c, self, kNpcType07RingFarTracker) || kN7TrackerScriptIs(c, self, kNpcType07RingNearTracker);
}
bool N7RTargetAlternate(X86Context& c, uint32_t self) {
  return memory::Load8(kCharacterGetTarget(c, self) + kN7RoamHeroAlternateMode) != 0;
}

}  // namespace

// Inside the ring it only walks and returns 0, so no attack or reposition is chosen there. Outside
// it, 1 means that a charge, a close-range attack or a reposition has been entered.
uint8_t NpcType07::Roam(X86Context& c, uint32_t self) {
  if (N7R(self).stateFrames > 1 && kCharacterIsRunningNamedScript(c, self, kNpcType07IdleScript)) {
    kCharacterSetAIFlag400000(c, self);
    world::kCharacterEngagePlayer(c, self, kN7RoamNearerHero, 0);
  }
  bool onRing = false;
  uint32_t back = kNpcType07RoamTracker;
  const uint32_t field = N7R(self).ballField;
  // With no field, or with the shield up, the ring is ignored, but a ring tracker may still be
  // active from earlier and has to be replaced by the roam tracker.
  if (field == 0 || N7R(self).shieldUp) {
    onRing = N7ROnRing(c, self);
  } else {
    const Vec3f p = N7RPosition(c, self);
    const Vec3f f = N7RPosition(c, field);
    const double dx = fpu::Round(c, double(p.x) - f.x), dy = fpu::Round(c, double(p.y) - f.y);
    const double margin = kNpcType07RingMargin();
    // Two limits keep it from flickering at the edge. With a radius of 20 and a margin of 2, say,
    // it counts as near below 18 and stays near until it reaches 22.
    const double limit = N7R(self).nearAnchor ? fpu::Round(c, kNpcType07RingRadius() + margin)
                                              : fpu::Round(c, kNpcType07RingRadius() - margin);
    const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    if (d2 < fpu::Round(c, limit * limit)) {
      N7R(self).nearAnchor = 1;
      const double inner = kNpcType07InnerRingRadius();
      const uint32_t script = d2 > fpu::Round(c, inner * inner) ? kNpcType07RingFarTracker : kNpcType07RingNearTracker;
      // The script is set only when it changes, so a tracker that is already running is not
      // started again on every call.
      if (!kN7TrackerScriptIs(c, self, script)) {
        kCharacterSetAIFlag400000(c, self);
        kCharacterSetTargetScript(c, self, script);
      }
      guest::StackFrame frame(c);
      auto v = frame.New<Vec3f>();
      auto scratch = frame.New<Vec3f>();
      auto point = frame.New<Vec3f>();
      *v = {float(-dx), float(-dy), 0.0f};
      // Standing exactly on the field's centre gives no direction, so +x is used in place of
      // normalising a zero vector.
      if (v->x == 0.0f && v->y == 0.0f) *v = {1.0f, 0.0f, 0.0f};
      math::kVec3fNormalize(c, v.address, scratch.address);
      // The goal is one step from the character towards the field, worked out afresh on each call
      // and at the character's own height.
      const double step = kNpcType07FieldStep();
      *point = {float(fpu::Round(c, p.x + fpu::Round(c, v->x * step))), float(fpu::Round(c, p.y + fpu::Round(c, v->y * step))),
                float(fpu::Round(c, p.z + fpu::Round(c, v->z * step)))};
      kCharacterGoToPoint(c, self, point.address, kNpcType07AITiming());
      return 0;
    }
    N7R(self).nearAnchor = 0;
    onRing = N7ROnRing(c, self);
    back = kNpcType07EngageTracker;
  }
  if (onRing) {
    kCharacterSetAIFlag400000(c, self);
    kCharacterSetTargetScript(c, self, back);
    world::kCharacterEngagePlayer(c, self, kN7RoamNearerHero, 0);
  }
  // The target must be chosen first, because ChooseAttack measures its angle and distances against
  // it.
  kCharacterPickNearestPlayer(c, self);
  if (ChooseAttack(c, self) == 1) return 1;
  const uint32_t ball = N7R(self).ball;
  if (ball != 0 && memory::Load8(ball + kNpcType07BallPickedUpOffset) == 0 &&
      kIsClockOnInterval(c, kNpcType07BallInterval())) {
    guest::StackFrame frame(c);
    auto d = frame.New<Vec3f>();
    const Vec3f p = N7RPosition(c, self), b = N7RPosition(c, ball);
    *d = {float(fpu::Round(c, double(p.x) - b.x)), float(fpu::Round(c, double(p.y) - b.y)),
          float(fpu::Round(c, double(p.z) - b.z))};
    double distance = core::kVec2fLength(c, d.address);
    if (distance == 0.0) distance = 1.0;
    // Integer division: 300 frames give 25, while 11 frames give 550 / 600, which is 0.
    const int32_t base = std::min(runtime::DivideSigned(c, N7R(self).stateFrames * kN7RoamFullBase, kN7RoamBaseFrames),
                                  kN7RoamFullBase);
    const double x = fpu::Round(
        c, fpu::Round(c, 1.0 - fpu::Round(c, distance * kNpcType07BallDistanceFactor())) * kNpcType07BallChanceScale());
    int32_t chance = base;
    // The nearness bonus shrinks with distance and may turn negative; below 1 it adds nothing. The
    // upper bound keeps the conversion to int32_t in range, and a NaN fails both tests.
    if (x >= 1.0 && x < 2147483648.0) chance = base + int32_t(x);
    if (kCharPercentChance(c, chance) != 0) {
      EnterReposition(c, self);
      return 1;
    }
  }
  return 0;
}
GUEST_ROUTINE(kNpcType07RoamAt, NpcType07::Roam, Thiscall);

// Needs a target in state 8 and inside the attack cone. The ranged choices come first, and the
// close-range draw is reached only within melee range.
uint8_t NpcType07::ChooseAttack(X86Context& c, uint32_t self) {
  if (!kCharacterTargetHasState8(c, self)) return 0;
  // Written as a negated <= so that a NaN angle is turned away too; the melee range test below has
  // the same form.
  if (!(double(kCharacterFacingAngleToTarget(c, self)) <= double(kNpcType07AttackCone()))) return 0;
  const double distance = kCharacterDistanceToTarget(c, self);
  if (distance <= double(kNpcType07BeamRange()) && kIsClockOnInterval(c, 1.0f)) {
    // Beyond the long range, but still within beam range, the chance rises from 20 to 50 percent.
    // The roll is made before the field is checked, so it happens even when a field rules the beam
    // out.
    const int32_t chance = distance > double(kNpcType07LongRange()) ? 50 : 20;
    if (kCharPercentChance(c, chance) != 0 && N7R(self).ballField == 0) kN7RoamEnterBeam(c, self);
  }
  if (kIsClockOnInterval(c, 1.0f) && N7R(self).finalStage &&
      kCharacterDistanceToTarget(c, self) < double(kNpcType07ChargeRange()) && kCharPercentChance(c, 50) != 0) {
    EnterCharge(c, self);
    return 1;
  }
  if (!(kCharacterDistanceToTarget(c, self) <= double(kNpcType07MeleeRange()))) return 0;
  // The low 16 bits modulo 100 split the attacks into four bands of 25.
  const uint32_t r = uint32_t(uint16_t(core::kNextRandom(c, self))) % 100;
  if (r < 25) {
    // A refused attack is not drawn again: the call ends with 0. Against a hero in the alternate
    // mode, two of the four bands therefore lead to no attack.
    if (N7RTargetAlternate(c, self)) return 0;
    EnterShockwave(c, self);
  } else if (r < 50) {
    EnterAttackA(c, self);
  } else if (r < 75) {
    if (N7RTargetAlternate(c, self)) return 0;
    EnterAttackB(c, self);
  } else {
    EnterCharge(c, self);
  }
  return 1;
}
GUEST_ROUTINE(kNpcType07ChooseAttackAt, NpcType07::ChooseAttack, Thiscall);

}  // namespace characters
