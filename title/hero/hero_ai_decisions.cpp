// The computer partner's choices: its target, whether to throw what the hero carries or lift
// something first, which equipped power to use (the candidates sorted by the C runtime's
// qsort), whether an action is close enough, and the state request that carries it out.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Builds one pending action for the partner and later carries it out, sharing state through the
// controller object in guest memory. The engage routine refreshes the target, then tries a power,
// a throw or a lift, the incoming-attack check and a plain attack in that order, and the first
// that succeeds ends the decision. The result is packed into pendingAction: bit 0 says an action
// waits, the low five bits hold the queue code, and a chosen power's index sits from bit 5 up. The
// range check reads that word without changing it, and the execute routine clears bit 0 before it
// requests a state. Targets, distances and handles come from the blackboard, which is only read
// here.
constexpr uint32_t kAiTryEngageAt = 0x9206F, kAiPickTargetAt = 0x90AA4, kAiTryLiftForTargetAt = 0x90FD0;
constexpr uint32_t kAiChoosePowerAt = 0x8FEA7, kAiCheckActionRangeAt = 0x90E7C, kAiExecuteActionAt = 0x91E13;

constexpr Entry<0x858C3, Thiscall, bool(uint32_t handle, uint32_t other)> kDecideSameTargetAs;
constexpr Entry<kAiGetTargetAt, Thiscall, uint32_t(uint32_t self)> kDecideGetTarget;
constexpr Entry<kAiCheckIncomingAttackAt, Thiscall, bool(uint32_t self)> kDecideCheckIncomingAttack;
constexpr Entry<kAiSituationConstructAt, Thiscall, uint32_t(uint32_t self)> kDecideSituationConstruct;
constexpr Entry<kGetEquippedPowerLevelAt, Cdecl, int32_t(int32_t i, int32_t e)> kDecideGetPowerLevel;

// Each code is odd because bit 0 is the pending flag that the range check and the execute routine
// test. A code without it would be stored but not acted on.
constexpr uint16_t kQueueAttack = 0x03, kQueueThrow = 0x0B, kQueuePickUp = 0x0D, kQueuePower = 0x05;
// Two calls lead to the carried object: the hero's slot 36 gives a holder, and the holder's slot 2
// gives the address of a handle that must still be resolved.
constexpr uint32_t kDecideHolderSlot = 36, kHolderHandleSlot = 2;
constexpr uint32_t kDecidePositionSlot = 1, kDecideHeadingSlot = 3, kDecideHeightSlot = 7, kDecideTurnSlot = 47;
constexpr uint32_t kDecideVitalsSlot = 40, kVitalsHealthSlot = 9, kVitalsMaxHealthSlot = 7;
constexpr uint32_t kDecideAttachmentSlot = 37, kDecidePartFlagsSlot = 2, kDecidePartBusySlot = 9;
constexpr uint32_t kControllerFollowModeSlot = 4;
constexpr uint32_t kDescriptorUsableSlot = 2, kDescriptorScoreSlot = 5, kDescriptorAppliesSlot = 7;
constexpr uint32_t kDescriptorRangedA = 861, kDescriptorRangedB = 863, kDescriptorRangedC = 864;
constexpr uint32_t kDescriptorNeverPicked = 865;
constexpr int32_t kLongCarry = 301;
constexpr guest::ImageConstant<float, 0x1BD364> kThrowDistance;  // squared
constexpr guest::ImageConstant<float, 0x1B59A8> kThrowChance;
constexpr guest::ImageConstant<float, 0x1BD448> kFocusDistance;  // squared
constexpr guest::ImageConstant<float, 0x1BD384> kEyeFactor;
constexpr guest::ImageConstant<float, 0x1B47FC> kNothingInBetween;
constexpr guest::ImageConstant<float, 0x1B4790> kLiftAlignment;
// Reads the same image constant as kEyeFactor, so the energy floor and the height factor share one
// value and cannot be tuned apart through the image.
constexpr guest::ImageConstant<float, 0x1BD384> kLowEnergy;
constexpr guest::ImageConstant<float, 0x1BD3FC> kNoTargetDistance;
constexpr guest::ImageConstant<float, 0x1B49DC> kSituationEyeFactor;
constexpr guest::ImageConstant<float, 0x1B4FB4> kFacingLimit;
constexpr guest::ImageConstant<float, 0x1BD44C> kActionDistance;  // squared
constexpr guest::ImageConstant<float, 0x1B58D0> kThrowBlendIn;
constexpr guest::ImageConstant<float, 0x1B4A24> kThrowBlendOut;
constexpr uint32_t kThrowAnimationFlags = 0x802;
constexpr uint32_t kNeverLiftName = 0x1BD2B4;
constexpr uint32_t kDecideLevelWord = 0x2AFD54;
constexpr float kLineTestRadius = 1.0f;
constexpr uint32_t kLineTestKind = 7;
constexpr uint32_t kPowerUseState = 1732, kPowerUseWord = 28, kHeroWord540 = 540;
constexpr uint32_t kHeroAnimationTable = 608;
constexpr uint32_t kDecideLiftState = 1616;
constexpr int32_t kHeroIndexWithSwitch = 2;
// The cap fits the record exactly: 20 pointers from offset 84 take 80 bytes and end at 164, where
// the candidate is stored. A larger cap would overwrite the fields after the list.
constexpr uint32_t kSituationBytes = 188, kSituationMaxHostiles = 20;

// The blackboard's words the decisions read.
struct DecideBoardView {
  // The view is laid over guest memory, so order and sizes must stay as they are. The handles are
  // also reached by raw offset: 44 firstHostile, 48 liftable, 52 heroTarget, 56 leaderTarget.
  Vec3f hero, leader, toLeader;  // +0
  uint32_t others, hostiles;     // +36
  uint32_t firstHostile, liftable, heroTarget, leaderTarget, firstThreat;  // +44 handles
  float leaderDistance, liftableDistance, hostileDistance, leaderGap, followDistance;  // +64
};

DecideBoardView& DecideBoard(uint32_t self) { return memory::Ref<DecideBoardView>(self + kAiBlackboard); }
// Takes the address of a handle, not its value. A zero word means no object, and the lookup is
// then skipped and 0 returned.
uint32_t DecideHandleObject(X86Context& c, uint32_t handle) {
  return memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
}
uint32_t DecideBoardObject(X86Context& c, uint32_t self, uint32_t offset) {
  return DecideHandleObject(c, self + kAiBlackboard + offset);
}
uint32_t DecideCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
double DecideFloatCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, float(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
// The slot answers an address, and the vector is copied out at once, so later guest calls cannot
// change a position already taken.
Vec3f DecidePosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(DecideCall(c, object, kDecidePositionSlot));
}
// Ignores height and takes no square root, so results must be compared with squared limits:
// offsets of 3 and 4 give 25. Each step is rounded separately through the FPU helper, and merging
// steps could change the last bits and so a borderline decision.
double DecideHorizontalSquared(X86Context& c, uint32_t a, uint32_t b) {
  const Vec3f p = DecidePosition(c, a), q = DecidePosition(c, b);
  const double dx = fpu::Round(c, double(q.x) - p.x), dy = fpu::Round(c, double(q.y) - p.y);
  return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
}
// Replaces only the low five bits. Bits 5 and up keep what they held, including the index of an
// earlier power choice.
void DecideQueue(uint32_t self, uint16_t value) {
  uint16_t& w = AiController(self).pendingAction;
  w = uint16_t((w & 0xFFE0) | value);
}
uint64_t DecideMaskOf(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }
// Mask tests in this code are split into halves, so high bit 0x80 is bit 39 of the full 64-bit
// mask.
uint32_t DecideHighOf(uint64_t m) { return uint32_t(m >> 32); }
void DecideTurnTowards(X86Context& c, uint32_t hero, uint32_t object) {
  const Vec3f p = DecidePosition(c, object);
  guest::CallAt<Thiscall, void(uint32_t, int32_t, float, float, float)>(c, core::VirtualSlot(hero, kDecideTurnSlot),
                                                                        hero, 0, p.x, p.y, p.z);
}
// Measures in three dimensions, unlike the horizontal helper, and returns a true length. The
// difference vector goes into a guest stack frame because the length routine takes a guest
// address.
float DecideDistanceBetween(X86Context& c, const Vec3f& from, uint32_t object) {
  const Vec3f to = DecidePosition(c, object);
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = Vec3f{float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
                                float(fpu::Round(c, double(to.z) - from.z))};
  return float(core::kVec3fLength(c, v));
}
// Current health over maximum, so 30 of 120 gives 0.25.
float DecideHealthFraction(X86Context& c, uint32_t object) {
  const uint32_t vitals = DecideCall(c, object, kDecideVitalsSlot);
  const double health = DecideFloatCall(c, vitals, kVitalsHealthSlot);
  return float(fpu::Round(c, health / DecideFloatCall(c, vitals, kVitalsMaxHealthSlot)));
}
bool DecideDescriptorSays(X86Context& c, uint32_t d, uint32_t slot, uint32_t a) {
  return guest::CallAt<Thiscall, bool(uint32_t, uint32_t)>(c, core::VirtualSlot(d, slot), d, a);
}

// The record the power descriptors score by.
void DecideFillSituation(X86Context& c, uint32_t self, uint32_t s) {
  const HeroAiController& a = AiController(self);
  const DecideBoardView& b = DecideBoard(self);
  // The constructor must run first, since the stores below overwrite its values, and one field may
  // be left as it set it.
  kDecideSituationConstruct(c, s);
  memory::Ref<Vec3f>(s) = b.hero;
  memory::StoreF32(s + 12, b.hero.x), memory::StoreF32(s + 16, b.hero.y);
  memory::Ref<Vec3f>(s + 20) = b.leader;
  memory::Ref<Vec3f>(s + 32) = b.toLeader;
  memory::StoreF32(s + 44, b.toLeader.x), memory::StoreF32(s + 48, b.toLeader.y);
  memory::StoreF32(s + 52, b.leaderDistance);
  memory::StoreF32(s + 56, b.hostileDistance);
  const uint32_t candidate = DecideBoardObject(c, self, 44);
  const uint32_t heroTarget = DecideBoardObject(c, self, 52), leaderTarget = DecideBoardObject(c, self, 56);
  memory::StoreF32(s + 60, heroTarget != 0 ? DecideDistanceBetween(c, b.hero, heroTarget) : kNoTargetDistance());
  memory::StoreF32(s + 64, leaderTarget != 0 ? DecideDistanceBetween(c, b.hero, leaderTarget) : kNoTargetDistance());
  memory::StoreF32(s + 68, DecideHealthFraction(c, a.hero));
  memory::StoreF32(s + 72, DecideHealthFraction(c, a.leader));
  // Without a candidate the cast is skipped and offset 76 keeps what the constructor put there.
  if (candidate != 0) {
    const Vec3f p = DecidePosition(c, a.hero), q = DecidePosition(c, candidate);
    const double eyeZ = fpu::Round(c, p.z + fpu::Round(c, DecideFloatCall(c, a.hero, kDecideHeightSlot) *
                                                              kSituationEyeFactor()));
    // The segment is passed as a start point plus differences. Only the start is raised by a share
    // of the hero's height; the end stays at the candidate's own position, so the z difference is
    // q.z minus eyeZ.
    const double f = scene::kCastSegmentAgainstWorld(
        c, memory::Load32(kDecideLevelWord), p.x, p.y, float(eyeZ), float(fpu::Round(c, double(q.x) - p.x)),
        float(fpu::Round(c, double(q.y) - p.y)), float(fpu::Round(c, q.z - eyeZ)), 1.0f, a.hero, s + 176, 0, 0, 0, 0, 1);
    memory::StoreF32(s + 76, float(f));
  }
  uint32_t n = 0;
  for (uint32_t node = b.hostiles; node != 0 && n < kSituationMaxHostiles;
       node = memory::Ref<core::LinkNode>(node).next.address) {
    memory::Store32(s + 84 + 4 * n++, memory::Ref<core::LinkNode>(node).value);
  }
  // Stores the number actually copied, which is at most 20 even if the list is longer.
  memory::Store32(s + 80, n);
  memory::Store32(s + 164, candidate);
  memory::Store32(s + 168, heroTarget);
  memory::Store32(s + 172, leaderTarget);
  memory::Store32(s + 180, a.hero);
  memory::Store32(s + 184, a.leader);
}

}  // namespace

bool HeroAiControllerPickTarget(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const double far = a.middleDistance;
  // The limit is squared once so it can be compared with the squared horizontal distance.
  const double far2 = fpu::Round(c, far * far);
  if (uint32_t t = kDecideGetTarget(c, self); t != 0) {
    if (DecideHorizontalSquared(c, hero, t) > far2) kHeroAiControllerSetTarget(c, self, 0);
    // The target is read again because the line above may have just cleared it, and the state test
    // must not run on a dropped target.
    t = kDecideGetTarget(c, self);
    if (t != 0) {
      const uint64_t m = DecideMaskOf(c, t);
      if ((DecideHighOf(m) & 0x80) != 0 || (uint32_t(m) & 0x800200) != 0) kHeroAiControllerSetTarget(c, self, 0);
    }
  }
  const uint32_t focus = self + offsetof(HeroAiController, focus);
  // A set focus outranks everything on the blackboard, but only in carry mode 1 and within the
  // squared focus distance.
  if (memory::Load32(focus) != 0 && Hero(hero).carryMode == 1) {
    const uint32_t f = core::kObjectHandleGet(c, focus);
    if (DecideHorizontalSquared(c, hero, f) < kFocusDistance()) {
      kHeroAiControllerSetTarget(c, self, f);
      return true;
    }
  }
  const DecideBoardView& b = DecideBoard(self);
  const uint32_t leaderTarget = DecideBoardObject(c, self, 56), heroTarget = DecideBoardObject(c, self, 52);
  const uint32_t candidate = DecideBoardObject(c, self, 44);
  const int32_t followMode = int32_t(DecideCall(c, self, kControllerFollowModeSlot));
  if (leaderTarget != 0) {
    if (leaderTarget == heroTarget) {
      if (followMode != 2 && candidate != 0) {
        // Hero and leader share a target here, so the partner may switch to the candidate if it
        // lies within the middle distance, the limit included. The later tests use a strict
        // comparison, so a candidate exactly at the limit is refused there.
        kHeroAiControllerSetTarget(c, self, far >= b.hostileDistance ? candidate : heroTarget);
      } else {
        kHeroAiControllerSetTarget(c, self, heroTarget);
      }
      return true;
    }
    if (heroTarget != 0) {
      kHeroAiControllerSetTarget(c, self, heroTarget);
    } else if (followMode == 1 && candidate != 0 && far > b.hostileDistance) {
      kHeroAiControllerSetTarget(c, self, candidate);
    } else if ((DecideHighOf(DecideMaskOf(c, leaderTarget)) & 4) == 0) {
      kHeroAiControllerSetTarget(c, self, leaderTarget);
    }
    // True is returned even when none of the three branches set a target. Callers have to read the
    // target back, as the engage routine does.
    return true;
  }
  if (heroTarget != 0) {
    kHeroAiControllerSetTarget(c, self, heroTarget);
    return true;
  }
  // In follow mode 2 the partner does not go for a candidate by itself; it takes only the hero's
  // or leader's target, or the focus.
  if (followMode == 2) return false;
  if (candidate != 0 && far > b.hostileDistance) {
    const Vec3f p = DecidePosition(c, hero), q = DecidePosition(c, candidate);
    const double k = kEyeFactor();
    // Both ends of the test line are raised by the same fraction of each object's own height,
    // unlike the cast for the situation record.
    const double fromZ = fpu::Round(c, p.z + fpu::Round(c, DecideFloatCall(c, hero, kDecideHeightSlot) * k));
    const double toZ = fpu::Round(c, q.z + fpu::Round(c, DecideFloatCall(c, candidate, kDecideHeightSlot) * k));
    const double f = scene::kRaycastFloorPatches(c, memory::Load32(kDecideLevelWord), p.x, p.y, float(fromZ),
                                                float(fpu::Round(c, double(q.x) - p.x)),
                                                float(fpu::Round(c, double(q.y) - p.y)),
                                                float(fpu::Round(c, toZ - fromZ)), kLineTestRadius, kLineTestKind);
    // Only an exact match with this constant counts as a clear line; any other result leaves the
    // candidate alone.
    if (f == double(kNothingInBetween())) {
      kHeroAiControllerSetTarget(c, self, candidate);
      return true;
    }
  }
  // Nothing new was chosen, so the answer depends on whether the earlier target survived the tests
  // at the top.
  return kDecideGetTarget(c, self) != 0;
}
GUEST_ROUTINE(kAiPickTargetAt, HeroAiControllerPickTarget, guest::Thiscall);

bool HeroAiControllerTryLiftForTarget(X86Context& c, uint32_t self) {
  const HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  if (kIsCarrying(c, hero)) return false;
  const uint32_t target = kDecideGetTarget(c, self);
  const uint32_t object = DecideBoardObject(c, self, 48);
  if (target == 0 || object == 0 || DecideBoard(self).liftableDistance > a.farDistance) return false;
  // The comparison ignores case, so the excluded name matches in any spelling of capitals.
  if (crt::kStricmp(c, memory::Load32(object + 44), kNeverLiftName) == 0) return false;
  const Vec3f h = DecidePosition(c, hero), t = DecidePosition(c, target), o = DecidePosition(c, object);
  // Dot product of the offsets from hero to target and from hero to object, not normalized, so it
  // grows with both distances. With the target at (10, 0, 0), an object at (2, 1, 0) gives 20 and
  // one at (-2, 0, 0) gives -20, which favours objects on the target's side.
  double dot = fpu::Round(c, fpu::Round(c, double(t.x) - h.x) * fpu::Round(c, double(o.x) - h.x));
  dot = fpu::Round(c, dot + fpu::Round(c, fpu::Round(c, double(t.y) - h.y) * fpu::Round(c, double(o.y) - h.y)));
  dot = fpu::Round(c, dot + fpu::Round(c, fpu::Round(c, double(t.z) - h.z) * fpu::Round(c, double(o.z) - h.z)));
  if (!(dot > kLiftAlignment())) return false;
  // The object replaces the enemy as the controller's target, so the range check then measures to
  // the object. This is done only when true is returned, which keeps the engage routine's own copy
  // of the target valid on failure.
  kHeroAiControllerSetTarget(c, self, object);
  DecideQueue(self, kQueuePickUp);
  return true;
}
GUEST_ROUTINE(kAiTryLiftForTargetAt, HeroAiControllerTryLiftForTarget, guest::Thiscall);

bool HeroAiControllerChoosePower(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  // Energy must exceed the limit; a value equal to it also refuses.
  if (!(PlayerSlotOf(a.player).energy > kLowEnergy())) return false;
  if (memory::Load32(hero + kPowerUseState + kPowerUseWord) == 0 && int16_t(memory::Load16(hero + kHeroWord540)) > 0) {
    return false;
  }
  if (kIsCarrying(c, hero)) return false;
  const uint32_t target = kDecideGetTarget(c, self);
  // No target is acceptable here; only a target whose state has high bit 2 blocks the choice.
  if (target != 0 && (DecideHighOf(DecideMaskOf(c, target)) & 2) != 0) return false;

  const uint32_t table = self + kAiPowerCandidates;
  memory::FillGuest(table, 0, kAiPowerCandidateCount * sizeof(AiPowerCandidate));
  guest::StackFrame frame(c);
  const uint32_t situation = frame.Alloc(kSituationBytes);
  DecideFillSituation(c, self, situation);
  for (int32_t e = 0; e < 5; ++e) {
    AiPowerCandidate& entry = memory::Ref<AiPowerCandidate>(table + 12 * uint32_t(e));
    // Each slot starts as a loser: score -1 and descriptor 0. Every early continue below leaves it
    // so, and the score test after the sort then rejects it.
    entry = AiPowerCandidate{-1, e, 0};
    const uint32_t d = kGetEquippedPowerDescriptor(c, a.player, e);
    if (d == 0) continue;
    const int32_t level = mainloop::kEffectivePowerLevel(c, kDecideGetPowerLevel(c, a.player, e));
    if (!guest::CallAt<Thiscall, bool(uint32_t, uint32_t, int32_t)>(c, core::VirtualSlot(d, kDescriptorUsableSlot), d,
                                                                    hero, level)) {
      continue;
    }
    if (!DecideDescriptorSays(c, d, kDescriptorAppliesSlot, target) || memory::Load8(d + kDescriptorNeverPicked) != 0) continue;
    const int32_t score = guest::CallAt<Thiscall, int32_t(uint32_t, uint32_t)>(
        c, core::VirtualSlot(d, kDescriptorScoreSlot), d, situation);
    entry = AiPowerCandidate{score, e, d};
  }
  // A sixth entry, at 5 * 12 = 60 bytes, competes with the five powers as the choice of using
  // none. With a budget of 40 and a rate of 0.5 it scores 20, so a best power scoring 15 does not
  // beat it. Executing a power adds to powerBudget, which feeds back into this score.
  memory::Ref<AiPowerCandidate>(table + 60) =
      AiPowerCandidate{fpu::Truncate(fpu::Round(c, double(a.powerBudget) * a.powerRate)), -1, 0};
  // The runtime's own sort, with the title's comparator: ties keep the order it leaves them in.
  guest::CallAt<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, libs::kQsortAt, table, kAiPowerCandidateCount,
                                                                     12, kAiPowerCandidateCompareAt);
  const AiPowerCandidate best = memory::Ref<AiPowerCandidate>(table);
  // Index -1 marks the budget entry, so its win means no power now. A best score of zero or less
  // also means none.
  if (best.score <= 0 || best.index == -1) return false;
  // Counts how many entries at the front share the best score, stopping at five.
  uint32_t tied = 1;
  while (tied < 5 && memory::Ref<AiPowerCandidate>(table + 12 * tied).score == best.score) ++tied;
  uint32_t pick = 0;
  if (tied >= 2) {
    // One step of a linear congruential generator, written back so the next draw differs. The
    // upper half is used because the low bits of such a generator repeat with short periods.
    const uint32_t x = math::RandomState.Get() * 1664525u + 1013904223u;
    math::RandomState = x;
    pick = (x >> 16) % (tied - 1);
  }
  const AiPowerCandidate chosen = memory::Ref<AiPowerCandidate>(table + 12 * pick);
  const uint32_t descriptor = memory::Load32(table + 12 * pick + 8);
  // The budget entry can be among tied entries, and it has no descriptor to use.
  if (descriptor == 0) return false;
  // The turn goes to the blackboard's hero target, or else its first hostile, not to the
  // controller's own target.
  if (const uint32_t mine = DecideBoardObject(c, self, 52); mine != 0) {
    DecideTurnTowards(c, hero, mine);
  } else if (const uint32_t candidate = DecideBoardObject(c, self, 44); candidate != 0) {
    DecideTurnTowards(c, hero, candidate);
  }
  // The descriptor is kept beside the packed word because the range check reads its flags and the
  // execute routine looks up its cost by it.
  a.chosenPower = descriptor;
  // The whole low byte is replaced, so no old index bits remain. Index 3 gives 3 * 32 + 5 = 101,
  // and the largest index, 4, gives 133, which still fits the byte.
  a.pendingAction = uint16_t((a.pendingAction & 0xFF00) | (uint32_t(chosen.index) * 32 + kQueuePower));
  return true;
}
GUEST_ROUTINE(kAiChoosePowerAt, HeroAiControllerChoosePower, guest::Thiscall);

bool HeroAiControllerTryEngage(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const bool carrying = kIsCarrying(c, hero);
  uint32_t carried = 0;
  if (carrying) {
    const uint32_t holder = DecideCall(c, hero, kDecideHolderSlot);
    carried = core::kObjectHandleGet(c, DecideCall(c, holder, kHolderHandleSlot));
    // Leaves before any target or action is touched while the carried object has this state bit.
    if ((DecideHighOf(DecideMaskOf(c, carried)) & 4) != 0) return false;
  }
  HeroAiControllerPickTarget(c, self);
  // With free hands an unexecuted action is withdrawn before deciding anew. While carrying, the
  // pending bit is left as it was.
  if (!carrying) a.pendingAction = uint16_t(a.pendingAction & ~1u);
  // Refuses while something is carried, so in practice powers are tried only with free hands.
  if (HeroAiControllerChoosePower(c, self)) return true;
  const uint32_t target = kDecideGetTarget(c, self);
  if (carrying) {
    if (target != 0) {
      // A target that is also the focus, or a carried object with high bit 0x10, is thrown at once
      // without the distance and chance test.
      if (kDecideSameTargetAs(c, self + offsetof(HeroAiController, focus), self + offsetof(HeroAiController, target)) ||
          (DecideHighOf(DecideMaskOf(c, carried)) & 0x10) != 0) {
        DecideQueue(self, kQueueThrow);
        return true;
      }
      // The random number is drawn only when the target is far enough. Swapping the two tests
      // would consume extra draws and shift the shared random sequence.
      if (DecideHorizontalSquared(c, hero, target) > kThrowDistance() && camera::kRandomFloat(c) < kThrowChance()) {
        DecideQueue(self, kQueueThrow);
        return true;
      }
    }
    // After 301 steps the object is thrown even if there is no target.
    if (a.carrySteps >= kLongCarry) {
      DecideQueue(self, kQueueThrow);
      return true;
    }
  } else if (HeroAiControllerTryLiftForTarget(c, self)) {
    return true;
  }
  // Reached both with free hands and while carrying something that was not thrown. It comes before
  // the target test, so it can answer even with no target.
  if (kDecideCheckIncomingAttack(c, self)) return true;
  if (target == 0) return false;
  if (Hero(hero).hoverMode != 0 && PlayerSlotOf(Hero(hero).player).heroIndex == kHeroIndexWithSwitch) return false;
  DecideQueue(self, kQueueAttack);
  return true;
}
GUEST_ROUTINE(kAiTryEngageAt, HeroAiControllerTryEngage, guest::Thiscall);

bool HeroAiControllerCheckActionRange(X86Context& c, uint32_t self) {
  const HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const uint32_t target = kDecideGetTarget(c, self);
  // With no target there is nothing to approach, so the action may go ahead.
  if (target == 0) return true;
  const Vec3f h = DecidePosition(c, hero), t = DecidePosition(c, target);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), copy = frame.Alloc(12), facing = frame.Alloc(12);
  const double dx = fpu::Round(c, double(t.x) - h.x), dy = fpu::Round(c, double(t.y) - h.y);
  memory::Ref<Vec3f>(d) = Vec3f{float(dx), float(dy), 0.0f};
  // Taken from the raw offsets, before the vector is normalized in place below, which would lose
  // the distance.
  const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
  math::kVec3fNormalize(c, d, copy);
  camera::kDirectionFromAngle16(c, hero, facing);
  const Vec3f n = memory::Ref<Vec3f>(d), f = memory::Ref<Vec3f>(facing);
  double dot = fpu::Round(c, double(n.x) * f.x);
  dot = fpu::Round(c, dot + fpu::Round(c, double(n.y) * f.y));
  dot = fpu::Round(c, dot + fpu::Round(c, double(n.z) * f.z));
  // The facing test comes first and applies to every kind of action. For a hero facing (1, 0) and
  // a target offset of (3, 4), the direction is (0.6, 0.8) and the dot product 0.6, while the
  // squared distance stays 25.
  if (dot < kFacingLimit()) return false;
  // The kinds below can pass without being near; those that break out still face the distance
  // test.
  if ((a.pendingAction & 1) != 0) {
    switch (AiActionKindOf(a.pendingAction)) {
      case kAiActPickUp:
        if (kPickNearerTarget(c, hero) != 0) return true;
        break;
      case kAiActThrow: return true;
      case kAiActUsePower:
        if (a.chosenPower != 0 &&
            (memory::Load8(a.chosenPower + kDescriptorRangedA) != 0 ||
             memory::Load8(a.chosenPower + kDescriptorRangedC) != 0 ||
             memory::Load8(a.chosenPower + kDescriptorRangedB) != 0)) {
          return true;
        }
        break;
      default: break;
    }
  }
  // A target reached within the last four ticks still counts as close: reached at tick 96 it
  // passes at tick 100 but not at 101. The handle must refer to the present target, so reaching
  // another one does not help.
  if (effects::kObjectHandleRefersTo(c, target, self + offsetof(HeroAiController, reached)) &&
      state::GameTick.Get() - a.reachedTick <= 4) {
    return true;
  }
  return d2 < kActionDistance();
}
GUEST_ROUTINE(kAiCheckActionRangeAt, HeroAiControllerCheckActionRange, guest::Thiscall);

void HeroAiControllerExecuteAction(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  if ((a.pendingAction & 1) == 0) return;
  // Cleared before any other test, so an action is used up even when the target's state or the
  // carry mode then stops it.
  a.pendingAction = uint16_t(a.pendingAction & ~1u);
  a.mode = 0;
  const uint32_t hero = a.hero;
  const uint32_t target = kDecideGetTarget(c, self);
  // Without a target the mask is 0, so the state test passes and actions that need no target still
  // run.
  const uint64_t mask = target != 0 ? DecideMaskOf(c, target) : 0;
  if ((DecideHighOf(mask) & 0xC) != 0) return;
  switch (AiActionKindOf(a.pendingAction)) {
    case kAiActLiftOrAttack: {
      // Lifting is considered only if the target has low bit 31, its attachment has flag bit 0,
      // and the attachment is not busy. Failing any of these leaves the melee state.
      bool liftable = target != 0 && (uint32_t(mask) & 0x80000000u) != 0;
      if (liftable) {
        const uint32_t part = DecideCall(c, target, kDecideAttachmentSlot);
        // The busy test answers a byte.
        liftable = (DecideCall(c, part, kDecidePartFlagsSlot) & 1) != 0 &&
                   guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, core::VirtualSlot(part, kDecidePartBusySlot),
                                                              part) == 0;
      }
      int32_t state = kStateMelee;
      if (liftable) {
        const Vec3f p = DecidePosition(c, hero);
        const int32_t heading = int32_t(DecideCall(c, hero, kDecideHeadingSlot));
        const uint32_t found = kFindLiftCandidate(c, hero + kDecideLiftState, p.x, p.y, p.z, heading, 0, 0);
        // State 13 is requested only when the object found from the hero's position and heading is
        // the controller's target. Otherwise the hero could lift something other than what was
        // decided on.
        if (effects::kObjectHandleRefersTo(c, found, self + offsetof(HeroAiController, target))) state = 13;
      }
      components::kRequestState(c, hero, state);
      break;
    }
    case kAiActUsePower:
      if (a.chosenPower != 0) {
        // Truncates toward zero, so 7.9 adds 7. The new budget changes the entry that powers must
        // beat at the next choice.
        a.powerBudget += int32_t(int64_t(std::trunc(double(kPartnerTableValue(c, a.chosenPower)))));
      }
      components::kRequestState(c, hero, kStatePowerUse);
      a.actionCountdown = 1;
      break;
    case kAiActThrow: {
      const int32_t carry = Hero(hero).carryMode;
      // Only carry modes 1 and 4 have a throw; in others nothing is requested.
      if (carry != 1 && carry != 4) break;
      const bool hover = Hero(hero).hoverMode != 0;
      const uint32_t entry = carry == 1 ? (hover ? 86 : 37) : (hover ? 94 : 47);
      const uint32_t table = memory::Load32(hero + kHeroAnimationTable);
      // Animation entries are 8 bytes wide and the word wanted is 4 bytes in: entry 37 is read at
      // offset 4 + 8 * 37 = 300.
      animation::kAnimationPlayerPlay(c, hero + 164, memory::Load32(table + 4 + 8 * entry), kThrowBlendIn(), kThrowBlendOut(),
                           kThrowAnimationFlags);
      kRequestSubState(c, hero, carry == 1 ? 2 : 5);
      break;
    }
    case kAiActPickUp:
      // Only an answer of 1 leads to state 13; any other, 0 included, leads to 14.
      components::kRequestState(c, hero, kPickNearerTarget(c, hero) == 1 ? 13 : 14);
      a.mode = 0;
      break;
    default: break;
  }
}
GUEST_ROUTINE(kAiExecuteActionAt, HeroAiControllerExecuteAction, guest::Thiscall);

}  // namespace hero
