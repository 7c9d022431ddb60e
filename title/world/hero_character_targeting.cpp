// HeroCharacterBase: the two target searches, the damped turn towards a point, the point in
// front of the object, the aim at the current target, and the notice to everything in a radius.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_queries.h"
#include "title/state/frame.h"
#include "title/world/hero_character_base.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4948> kHeroTargetContactMargin;
constexpr guest::ImageConstant<float, 0x1B4A58> kHeroAreaContactMargin;
constexpr guest::ImageConstant<float, 0x1C3990> kHeroAreaBoxFactor;
constexpr guest::ImageConstant<float, 0x1C1BC8> kHeroTurnRateFactor;
constexpr guest::ImageConstant<float, 0x1BD260> kHeroTurnGain;
constexpr guest::ImageConstant<double, 0x1C3988> kHeroTurnDamping;  // its square root damps the turn

// Size of the result list in objects. The loops stop at this count or at the first 0 entry,
// whichever comes first.
constexpr int32_t kHeroTargetQueryCapacity = 192;
constexpr int32_t kHeroAreaQueryCapacity = 128;
constexpr uint32_t kHeroTargetExcludeLow = 0x800000;
constexpr uint32_t kHeroTargetGoneBit = 0x800000;
// The leash holds again this many steps after the last hit.
constexpr int32_t kHeroLeashDelay = 480;
constexpr uint32_t kHeroStaggerMask = 0x1F;

// The object a handle names, 0 when empty.
uint32_t HeroHandleObject(X86Context& c, uint32_t handle) {
  return memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
}

// Rounding follows each operation here and in the distance helpers. Folding the steps into one
// expression can change the last bits and so the outcome of a close comparison.
double HeroSquare(const X86Context& c, double v) { return fpu::Round(c, v * v); }
// Leaves height out; the first target search and its leash measure this way, while the area search
// uses all three axes.
double HeroPlanarDistanceSquared(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return fpu::Round(c, HeroSquare(c, fpu::Round(c, double(b.x) - a.x)) + HeroSquare(c, fpu::Round(c, double(b.y) - a.y)));
}
double HeroDistanceSquared(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return fpu::Round(c, HeroPlanarDistanceSquared(c, a, b) + HeroSquare(c, fpu::Round(c, double(b.z) - a.z)));
}
Vec3f HeroHome(uint32_t self) { return memory::Ref<Vec3f>(self + kHeroHome); }
double HeroRadius(X86Context& c, uint32_t object) { return WorldSlot<double(uint32_t)>(c, object, kSlotRadius); }
// (own collision radius + the other's radius + margin) squared: the contact distance.
double HeroContactSquared(X86Context& c, uint32_t self, uint32_t other, float margin) {
  // Squared so that it can be compared with squared distances: radii 2 and 3 with a margin of 1
  // give 36.
  const double sum = fpu::Round(c, double(memory::Ref<core::GameObject>(self).word8) + HeroRadius(c, other));
  return HeroSquare(c, fpu::Round(c, sum + margin));
}
bool HeroSearchesThisStep(uint32_t self) {
  // True on one tick in 32, when the low five bits agree: a stagger byte of 5 searches on ticks 5,
  // 37, 69. Different bytes spread the searches over the steps.
  return ((memory::Load8(self + kHeroStagger) ^ uint32_t(state::GameTick)) & kHeroStaggerMask) == 0;
}

// Collects up to `capacity` objects in the box centre +- reach.
void HeroQueryBox(X86Context& c, const Vec3f& centre, double reach, uint32_t out, int32_t capacity) {
  // A cube also takes in objects farther than the reach near its corners, so being listed does not
  // mean being within the radius.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, centre.x - reach)), float(fpu::Round(c, centre.y - reach)),
                              float(fpu::Round(c, centre.z - reach)), float(fpu::Round(c, centre.x + reach)),
                              float(fpu::Round(c, centre.y + reach)), float(fpu::Round(c, centre.z + reach)), out,
                              capacity);
}

// The handle follows `best`: unchanged when it already does, else released and relinked.
void HeroFollow(X86Context& c, uint32_t handle, uint32_t current, uint32_t best) {
  // Two zeros do not return here: the handle is still released and cleared, which also covers a
  // handle that is not empty but yields no object.
  if (best != 0 && best == current) return;
  // The old links must go before the word is overwritten, and the new pair is linked last, on an
  // empty handle.
  math::kReleaseLinks(c, handle);
  memory::Store32(handle, 0);
  if (best != 0) core::kLinkPair(c, handle, best + offsetof(core::GameObject, referrers), best);
}

}  // namespace

// Checks the current target on each call but scans the surroundings only when forced or on its own
// step. Between scans a target that the filter now refuses is still dropped, because HeroFollow
// runs with best at 0.
void HeroCharacterBaseSelectTarget(X86Context& c, uint32_t self, uint8_t force) {
  if (memory::Load8(self + kHeroPassive) & kHeroPassiveBit) return;
  const uint32_t current = HeroHandleObject(c, self + kHeroTarget);
  // A target with the gone bit leads to a request for mode 0 and an early return; this routine
  // leaves the handle alone in that case.
  if (int16_t(memory::Load16(self + kHeroMode)) != kHeroDeadMode && current != 0 &&
      (uint32_t(core::kGetStateMask(c, current)) & kHeroTargetGoneBit)) {
    WorldSlot<void(uint32_t, int32_t)>(c, self, kHeroSlotModeRequest, 0);
    return;
  }
  uint32_t best = 0;
  if (current != 0 && WorldSlot<uint32_t(uint32_t, uint32_t)>(c, self, kHeroSlotFilter, current) != 0) best = current;

  if (force || HeroSearchesThisStep(self)) {
    const double r = memory::LoadF32(self + kHeroSearchRadiusAt);
    const double r2 = HeroSquare(c, r);
    const Vec3f p = WorldPosition(c, self);
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * kHeroTargetQueryCapacity);
    // The exclude mask is global to the queries. It is put back right after this one, before the
    // filter and other slots run, so that no other query works with this mask.
    const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
    memory::Store64(core::kQueryExcludeMask, kHeroTargetExcludeLow);
    HeroQueryBox(c, p, r, found, kHeroTargetQueryCapacity);
    memory::Store64(core::kQueryExcludeMask, saved);

    const uint32_t attacker = HeroHandleObject(c, self + kHeroAttacker);
    const Vec3f home = HeroHome(self);
    // The comparison is signed. With a last hit at tick 1000 the leash holds from tick 1480; at
    // tick 100 the left side is -380, so a last hit of 0 does not leash yet.
    const bool leashed = int32_t(uint32_t(state::GameTick) - kHeroLeashDelay) >= int32_t(memory::Load32(self + kHeroLastHit));
    int32_t bestScore = 0;
    double bestDistance = r2;
    for (int32_t i = 0; i < kHeroTargetQueryCapacity; ++i) {
      const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
      if (o == 0) break;
      int32_t score = int32_t(WorldSlot<uint32_t(uint32_t, uint32_t)>(c, self, kHeroSlotFilter, o));
      if (score == 0) continue;
      const Vec3f q = WorldPosition(c, o);
      const double w = HeroPlanarDistanceSquared(c, p, q);
      // The attacker and the current target gain a point each, so with a filter score of 1 an
      // attacker that is already the target reaches 3.
      if (o == attacker) ++score;
      if (o == current) ++score;
      // bestScore starts at 0, so the first object with a positive score is taken at whatever
      // distance; distance decides only between equal scores. With force and a current target,
      // other objects are taken regardless of score, and a later one replaces an earlier one.
      bool taken = score > bestScore || (score == bestScore && w < bestDistance) ||
                   (force && current != 0 && o != current);
      // A forced search keeps what it already has instead of going back to the current target.
      if (force && current != 0 && o == current && best != 0) taken = false;
      if (taken && leashed) {
        const double fromHome = HeroPlanarDistanceSquared(c, home, q);
        // The leash refuses an object that is outside the radius around home and farther from home
        // than this object is, unless the two are in contact. With radius 10, self 8 from home and
        // the candidate 12 away, contact is required.
        if (fromHome > r2 && fromHome > HeroPlanarDistanceSquared(c, home, p))
          taken = w <= HeroContactSquared(c, self, o, kHeroTargetContactMargin());
      }
      if (taken) {
        best = o;
        bestScore = score;
        bestDistance = w;
      }
    }
  }
  HeroFollow(c, self + kHeroTarget, current, best);
}
GUEST_ROUTINE(0xDFCEA, HeroCharacterBaseSelectTarget, guest::Thiscall);

// Works on the second handle and searches around home instead of around the object. It does not
// touch the query exclude mask, so the one in force applies.
void HeroCharacterBaseSelectAreaTarget(X86Context& c, uint32_t self) {
  if (memory::Load8(self + kHeroPassive) & kHeroPassiveBit) return;
  const double r = memory::LoadF32(self + kHeroSearchRadiusAt);
  const double r2 = HeroSquare(c, r);
  const Vec3f home = HeroHome(self);
  const uint32_t current = HeroHandleObject(c, self + kHeroSecondTarget);
  uint32_t best = 0;
  if (current != 0 && WorldSlot<uint32_t(uint32_t, uint32_t)>(c, self, kHeroSlotAreaFilter, current) != 0) {
    best = current;
    const Vec3f t = WorldPosition(c, current), p = WorldPosition(c, self);
    const double d1 = HeroDistanceSquared(c, home, t);
    // The current target is given up when three things hold together: it is beyond the radius from
    // home, it is farther from home than this object, and it is out of contact range.
    if (d1 > r2 && d1 > HeroDistanceSquared(c, home, p) &&
        HeroDistanceSquared(c, p, t) > HeroContactSquared(c, self, current, kHeroAreaContactMargin()))
      best = 0;
    // The stagger holds back the search only while a target is kept; without one the search runs
    // on each call.
    if (best == current && !HeroSearchesThisStep(self)) return;
  }

  const double reach = fpu::Round(c, r * kHeroAreaBoxFactor());
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kHeroAreaQueryCapacity);
  HeroQueryBox(c, home, reach, found, kHeroAreaQueryCapacity);
  const Vec3f p = WorldPosition(c, self);
  int32_t bestScore = 0;
  double bestDistance = r2;
  for (int32_t i = 0; i < kHeroAreaQueryCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    int32_t score = int32_t(WorldSlot<uint32_t(uint32_t, uint32_t)>(c, self, kHeroSlotAreaFilter, o));
    if (score == 0) continue;
    const double q = HeroDistanceSquared(c, p, WorldPosition(c, o));
    // The bonus is measured against the best distance so far, so list order matters. With equal
    // filter scores a current target met first scores 3 and holds against a nearer object with 2;
    // met after the nearer one it scores 2 and loses the tie.
    if (q < bestDistance) ++score;
    if (o == current) ++score;
    if (score > bestScore || (score == bestScore && q < bestDistance)) {
      best = o;
      bestScore = score;
      bestDistance = q;
    }
  }
  HeroFollow(c, self + kHeroSecondTarget, current, best);
}
GUEST_ROUTINE(0xE00BC, HeroCharacterBaseSelectAreaTarget, guest::Thiscall);

// Angles are 16-bit, 0x10000 being a full turn. The speed is kept in the object between calls,
// which is what makes the turn gather and lose pace gradually.
int32_t HeroCharacterBaseTurnTowardsPoint(X86Context& c, uint32_t self, int32_t mode, float x, float y) {
  const int32_t limit =
      WorldTruncate32(fpu::Round(c, double(memory::LoadF32(self + kHeroTurnRateAt)) * kHeroTurnRateFactor()));
  const Vec3f p = WorldPosition(c, self);
  int32_t target = int32_t(math::kAtan2Angle16(c, float(fpu::Round(c, double(y) - p.y)),
                                                  float(fpu::Round(c, double(x) - p.x))));
  // Half a turn off: mode 1 turns the back to the point.
  if (mode == 1) target -= 0x8000;
  // The cast to 16 bits picks the shorter way round: from heading 0xF000 to 0x1000 the error is
  // +0x2000, not -0xE000.
  const int16_t error = int16_t(target - memory::Load16(self + 4));
  int16_t speed = int16_t(memory::Load16(self + kHeroTurnSpeed));
  speed = int16_t(speed + WorldTruncate32(fpu::Round(c, double(error) * kHeroTurnGain())));
  // Damping acts on the speed after the gain was added, and the limit comes after both; another
  // order gives a different turn.
  speed = int16_t(speed - WorldTruncate32(fpu::Round(c, double(speed) * std::sqrt(kHeroTurnDamping()))));
  if (speed < -limit) speed = int16_t(-limit);
  if (speed > limit) speed = int16_t(limit);
  memory::Store16(self + kHeroTurnSpeed, uint16_t(speed));
  // The time factor scales just the step added to the heading. The stored speed stays unscaled, or
  // the factor would build up from call to call.
  const double factor = WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotComponents), kHeroComponentsTimeFactor);
  memory::Store16(self + 4, uint16_t(memory::Load16(self + 4) + WorldTruncate32(fpu::Round(c, double(speed) * factor))));
  // This is the error before the turn made here, signed.
  return error;
}
GUEST_ROUTINE(0xDFBFC, HeroCharacterBaseTurnTowardsPoint, guest::Thiscall);

// The reach is asked once for the test and again for each coordinate.
void HeroCharacterBasePointAhead(X86Context& c, uint32_t self, uint32_t out) {
  const Vec3f p = WorldPosition(c, self);
  // Height comes from its own field, not from the position, even when the reach is 0 and x and y
  // stay as they are.
  Vec3f ahead{p.x, p.y, memory::LoadF32(self + kHeroHeightRef)};
  if (WorldSlot<double(uint32_t)>(c, self, kHeroSlotReach) != 0.0) {
    const int32_t heading = memory::Load16(self + 4);
    const double rx = WorldSlot<double(uint32_t)>(c, self, kHeroSlotReach);
    ahead.x = float(fpu::Round(c, double(ahead.x) + fpu::Round(c, rx * math::kCosAngle16(c, heading))));
    const double ry = WorldSlot<double(uint32_t)>(c, self, kHeroSlotReach);
    ahead.y = float(fpu::Round(c, double(ahead.y) + fpu::Round(c, ry * math::kSinAngle16(c, heading))));
  }
  // Written last, after the reads and slot calls, so out may overlap the fields read above.
  memory::Ref<Vec3f>(out) = ahead;
}
GUEST_ROUTINE(0xDFB22, HeroCharacterBasePointAhead, guest::Thiscall);

// The result is 0 with or without a target; an empty handle just skips the aim.
uint32_t AimAtHandleTarget(X86Context& c, uint32_t self) {
  if (memory::Load32(self + kHeroTarget) != 0) {
    const Vec3f t = WorldPosition(c, core::kObjectHandleGet(c, self + kHeroTarget));
    WorldSlot<void(uint32_t, uint32_t, float, float, float)>(c, self, kHeroSlotAim, 0u, t.x, t.y, t.z);
  }
  return 0;
}
GUEST_ROUTINE(0xDFBC9, AimAtHandleTarget, guest::Thiscall);

// Objects are notified by box, with no distance test here, so those in the corners beyond r are
// included. They receive r and the centre along with a and b. Object a is not skipped if it is
// found, and at most 128 are reached.
void BroadcastInRadius(X86Context& c, uint32_t a, float r, float x, float y, float z, uint32_t b) {
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kHeroAreaQueryCapacity);
  HeroQueryBox(c, Vec3f{x, y, z}, r, found, kHeroAreaQueryCapacity);
  for (int32_t i = 0; i < kHeroAreaQueryCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    WorldSlot<void(uint32_t, uint32_t, float, float, float, float, uint32_t)>(c, o, kHeroSlotBroadcast, a, r, x, y, z, b);
  }
}
GUEST_ROUTINE(0xDF616, BroadcastInRadius, guest::Cdecl);

}  // namespace world
