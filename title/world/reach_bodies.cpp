// Reach of interaction bodies and the approach point beside a target, with segment casts
// through the collision world.

#include "title/world/reach_bodies.h"

#include <algorithm>
#include <cstddef>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Takes y before x, so calls pass d.y, d.x. Its result feeds the 16-bit angle functions, where a
// quarter turn is 0x4000.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kReachAtan2Angle16;

constexpr guest::ImageConstant<uint32_t, 0x2AFD54> kReachFloorList;
constexpr guest::ImageConstant<float, 0x1B4994> kReachMinRadius;
constexpr guest::ImageConstant<float, 0x1B7F50> kReachCastRaise;
constexpr guest::ImageConstant<float, 0x1B3E48> kApproachRaise;
constexpr guest::ImageConstant<float, 0x1B671C> kApproachCastFloat;
constexpr guest::ImageConstant<float, 0x1B3D48> kApproachVertical;
constexpr guest::ImageConstant<float, 0x1B3D70> kReachOne;

// Body slots: active, owner handle address, reference point address, shape flags.
constexpr uint32_t kBodyActive = 3, kBodyOwnerHandle = 5, kBodyPoint = 7, kBodyShape = 15;
// ControllerParams slots: a point, the body radius, the reach distance.
constexpr uint32_t kParamsPoint = 11, kParamsBodyRadius = 13, kParamsReach = 15;

// Each sum or product below passes through here on its own, so the number and order of rounding
// steps is part of the result. Folding two steps into one expression can change the last bits of a
// distance and with them a comparison at the border.
double ReachRound(const X86Context& c, double v) { return fpu::Round(c, v); }

bool ReachBodyActive(X86Context& c, uint32_t body) { return WorldSlot<uint8_t(uint32_t)>(c, body, kBodyActive) != 0; }
uint8_t ReachBodyShape(X86Context& c, uint32_t body) { return WorldSlot<uint8_t(uint32_t)>(c, body, kBodyShape); }
uint32_t ReachBodyPoint(X86Context& c, uint32_t body) { return WorldSlot<uint32_t(uint32_t)>(c, body, kBodyPoint); }

// Two dispatches: the object's member first, then slot 12 of that member, which gives the
// ControllerParams address.
uint32_t ReachParamsOf(X86Context& c, uint32_t object) {
  return WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, object, kSlotMemberE), 12);
}
double ReachParamFloat(X86Context& c, uint32_t params, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, params, slot);
}
double ReachRadius(X86Context& c, uint32_t object) { return WorldSlot<double(uint32_t)>(c, object, kSlotRadius); }
double ReachHeight(X86Context& c, uint32_t object) { return WorldSlot<double(uint32_t)>(c, object, kSlotHeight); }

// True when the horizontal squared distance between the two points is at most r squared.
bool ReachWithinPlanar(X86Context& c, uint32_t a, uint32_t b, double r) {
  // Compares squares, so no root is taken, and leaves z out. The border counts: with r = 1.5 a
  // point exactly 1.5 away is within reach, at any height.
  return mainloop::kDistance2DSquared(c, a, b) <= ReachRound(c, r * r);
}

// A segment cast's fraction and the object it met (0 for none).
struct ReachCastResult {
  double fraction;
  uint32_t hit;
  // A fraction below 0 or from 1 up means that nothing stopped the segment. Meeting the ignored
  // object counts as clear too, so a fraction of 0.5 with the mover itself as the hit does not
  // block the mover's own approach.
  bool Clear(uint32_t ignored) const { return fraction < 0.0 || fraction >= 1.0 || hit == ignored; }
};
// Runs one cast and pairs its fraction with the object met. The hit cell lives in a guest stack
// frame and is read back before the frame ends.
ReachCastResult ReachCast(X86Context& c, const Vec3f& start, const Vec3f& move, float maxFraction, uint32_t ignore,
                          uint32_t sampleMask, int32_t include, uint32_t testFloor, uint32_t mode3d) {
  guest::StackFrame frame(c);
  const uint32_t hit = frame.Alloc(4);
  // Zeroed first, so a cast that leaves the cell unwritten reads as no object.
  memory::Store32(hit, 0);
  const double f = scene::kCastSegmentAgainstWorld(c, kReachFloorList(), start.x, start.y, start.z, move.x, move.y, move.z,
                                     maxFraction, ignore, hit, sampleMask, include, testFloor, 0, mode3d);
  return {f, memory::Load32(hit)};
}

// normalise(a - b) x v, as the title's vector normalisation leaves it.
Vec3f ReachDirectionTimes(X86Context& c, const Vec3f& a, const Vec3f& b, double v) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(ReachRound(c, double(a.x) - b.x)), float(ReachRound(c, double(a.y) - b.y)),
        float(ReachRound(c, double(a.z) - b.z))};
  // Normalises in place in guest memory, so the vector has to be read back afterwards. All three
  // components take part: when the heights differ, the planar part of the result is shorter than
  // v.
  math::kVec3Normalize(c, d.address);
  const Vec3f n = *d;
  return {float(ReachRound(c, double(n.x) * v)), float(ReachRound(c, double(n.y) * v)),
          float(ReachRound(c, double(n.z) * v))};
}

// p + (cos a, sin a, k) x length
Vec3f ReachBeside(X86Context& c, const Vec3f& p, int32_t angle, double length) {
  // The height grows with the length as well: with a vertical factor of 0.25, a length of 2 raises
  // the point by 0.5.
  const double cs = math::kCosAngle16(c, angle);
  const double sn = math::kSinAngle16(c, angle);
  return {float(ReachRound(c, double(p.x) + ReachRound(c, cs * length))),
          float(ReachRound(c, double(p.y) + ReachRound(c, sn * length))),
          float(ReachRound(c, double(p.z) + ReachRound(c, double(kApproachVertical()) * length)))};
}

Vec3f ReachPlus(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(ReachRound(c, double(a.x) + b.x)), float(ReachRound(c, double(a.y) + b.y)),
          float(ReachRound(c, double(a.z) + b.z))};
}

}  // namespace

// Answers shape 8 by the planar distance to the body's point alone, without a cast, and hands each
// other active shape to BodyOverlapTest. The same shape 8 body can therefore be reachable here
// while the overlap test, which needs line of sight, refuses it.
bool CanReachBody(X86Context& c, uint32_t a, uint32_t b) {
  if (!ReachBodyActive(c, b)) return false;
  if (ReachBodyShape(c, b) == kBodyInSightNear) {
    // The image minimum widens small characters: radius 1 against a minimum of 1.5 gives 1.5.
    const double r = std::max(ReachRadius(c, a), double(kReachMinRadius()));
    return ReachWithinPlanar(c, WorldMember(c, a, kSlotPosition), ReachBodyPoint(c, b), r);
  }
  return BodyOverlapTest(c, a, b);
}
GUEST_ROUTINE(0xCED74, CanReachBody, Cdecl);

// Chooses a test by the body's shape. The owner and its position are looked up before the active
// flag is read, so those slot calls run for an inactive body too.
bool BodyOverlapTest(X86Context& c, uint32_t a, uint32_t b) {
  const uint32_t params = ReachParamsOf(c, a);
  const uint32_t ownerHandle = WorldSlot<uint32_t(uint32_t)>(c, b, kBodyOwnerHandle);
  const uint32_t t = core::kObjectHandleGet(c, ownerHandle);
  const uint32_t tp = WorldMember(c, t, kSlotPosition);
  if (!ReachBodyActive(c, b)) return false;
  const uint8_t shape = ReachBodyShape(c, b);
  const uint32_t ap = WorldMember(c, a, kSlotPosition);
  // Shapes are compared as whole values, not as bits, so a combined value such as 3 matches no
  // case and ends in false.
  if (shape == kBodyAroundOwner) {
    const uint32_t point = ReachBodyPoint(c, b);
    // A point that differs from the owner's position is a spot of its own and gets a plain planar
    // radius test. Only a point equal to that position brings in the owner's volume.
    if (!kVec3Equal(c, point, tp)) {
      const double r = std::max(ReachRadius(c, a), ReachParamFloat(c, params, kParamsBodyRadius));
      return ReachWithinPlanar(c, ap, point, r);
    }
    if (uint32_t(core::kGetStateMask(c, t)) & 0x2000) {
      // Unit step from the character toward the point; the circle tested is moved by it. From (1,
      // 0) toward (4, 0) at equal height, the circle's centre is (2, 0).
      const Vec3f n = ReachDirectionTimes(c, memory::Ref<Vec3f>(point), memory::Ref<Vec3f>(ap), 1.0);
      guest::StackFrame frame(c);
      const uint32_t circle = frame.Alloc(12), centre = frame.Alloc(8), rect = frame.Alloc(36);
      const Vec3f at = memory::Ref<Vec3f>(ap);
      memory::StoreF32(circle, float(ReachRound(c, double(at.x) + n.x)));
      memory::StoreF32(circle + 4, float(ReachRound(c, double(at.y) + n.y)));
      memory::StoreF32(circle + 8, float(ReachRadius(c, a)));
      const Vec3f owner = memory::Ref<Vec3f>(tp);
      memory::StoreF32(centre, owner.x);
      memory::StoreF32(centre + 4, owner.y);
      core::kOrientedRectConstruct(c, rect, centre, float(ReachRadius(c, t)), t + offsetof(core::GameObject, rectHalfSize),
                         WorldSlot<uint16_t(uint32_t)>(c, t, kSlotHeading));
      return math::kCircleRectPushOut(c, circle, rect, 0);
    }
    // The owner as a cylinder: near enough in the plane, and the closed height ranges meet.
    const double reach = ReachRound(
        c, ReachRound(c, ReachRadius(c, t) + ReachParamFloat(c, params, kParamsBodyRadius)) + ReachRadius(c, a));
    // Strict, unlike ReachWithinPlanar: radii 1 and 1 with a body radius of 0.5 give 2.5, and a
    // distance of exactly 2.5 fails.
    if (!(ReachRound(c, reach * reach) > mainloop::kDistance2DSquared(c, ap, tp))) return false;
    const double tz = memory::Ref<Vec3f>(tp).z, az = memory::Ref<Vec3f>(ap).z;
    const double tTop = ReachRound(c, tz + ReachHeight(c, t)), aTop = ReachRound(c, az + ReachHeight(c, a));
    // The first two clauses find the owner's bottom or top inside the character's range. The third
    // is needed for a character wholly inside the owner, such as 1.5 to 3.5 within 1 to 4. Ranges
    // that only touch count as meeting.
    return (tz >= az && tz <= aTop) || (tTop >= az && tTop <= aTop) || (az >= tz && az <= tTop);
  }
  if (shape == kBodyInSight || shape == kBodyInSightNear) {
    const Vec3f from = memory::Ref<Vec3f>(ap), to = memory::Ref<Vec3f>(tp);
    const Vec3f start{from.x, from.y, float(ReachRound(c, double(from.z) + kReachCastRaise()))};
    // The move is taken between the unraised positions while the start is raised, so the segment
    // ends just as far above the owner's position.
    const Vec3f d{float(ReachRound(c, double(to.x) - from.x)), float(ReachRound(c, double(to.y) - from.y)),
                  float(ReachRound(c, double(to.z) - from.z))};
    const double w =
        ReachRound(c, ReachRound(c, std::max(ReachRadius(c, a), double(kReachMinRadius())) + ReachRadius(c, t)) +
                          ReachParamFloat(c, params, kParamsReach));
    // Tested before the cast, so an owner out of range costs no cast. Radius 1, minimum 1.5, owner
    // radius 1 and reach 2 allow 4.5.
    if (!ReachWithinPlanar(c, ap, tp, w)) return false;
    const ReachCastResult r = ReachCast(c, start, d, kReachOne(), a, 0, 0, 1, 1);
    if (r.fraction < 0.0 || r.fraction >= 1.0) return true;
    // A blocked line still counts when the blocker is the owner. The handle word is checked first,
    // so an empty handle can't match a hit of 0.
    return memory::Load32(ownerHandle) != 0 && effects::kObjectHandleRefersTo(c, r.hit, ownerHandle);
  }
  return false;
}
GUEST_ROUTINE(0xCE894, BodyOverlapTest, Cdecl);

// Casts from the target toward the mover and picks the point by what the cast meets: full reach
// when clear, a detour or a shortened line at an object, and a spot close to the target when no
// object is reported. It stores the point at out and returns out.
uint32_t ComputeApproachPoint(X86Context& c, uint32_t out, uint32_t m, uint32_t t) {
  const uint32_t params = ReachParamsOf(c, m);
  const double v = ReachParamFloat(c, params, kParamsReach);
  const uint32_t mpAt = WorldMember(c, m, kSlotPosition), tpAt = WorldMember(c, t, kSlotPosition);
  const Vec3f mp = memory::Ref<Vec3f>(mpAt), tp = memory::Ref<Vec3f>(tpAt);
  // Points from target to mover with the reach distance as its length. Target (4, 0, 1), mover
  // (10, 0, 1) and reach 3 give (3, 0, 0).
  const Vec3f d = ReachDirectionTimes(c, mp, tp, v);
  const double dist2 = mainloop::kDistance2DSquared(c, tpAt, mpAt);
  const int32_t aD = kReachAtan2Angle16(c, d.y, d.x);
  const Vec3f s{tp.x, tp.y, float(ReachRound(c, double(tp.z) + kApproachRaise()))};
  const ReachCastResult first = ReachCast(c, s, d, kApproachCastFloat(), m, 3, 1, 1, 0);
  Vec3f result;
  if (first.Clear(m)) {
    // The raised start is kept, so the answer lies above the target's own height by the approach
    // raise.
    result = ReachPlus(c, s, d);
  } else if (first.hit != 0) {
    // With fraction 0.5 and reach 3 the left side is 4.5: a mover at squared distance 36 gets the
    // detour, one at 1 the shortened line.
    if (ReachRound(c, ReachRound(c, first.fraction * v) * v) < dist2) {
      const Vec3f hp = WorldPosition(c, first.hit);
      const int32_t aH =
          kReachAtan2Angle16(c, float(ReachRound(c, double(hp.y) - tp.y)), float(ReachRound(c, double(hp.x) - tp.x)));
      const Vec3f pp = memory::Ref<Vec3f>(WorldSlot<uint32_t(uint32_t)>(c, params, kParamsPoint));
      const int32_t aP =
          kReachAtan2Angle16(c, float(ReachRound(c, double(pp.y) - tp.y)), float(ReachRound(c, double(pp.x) - tp.x)));
      // The casts compare the angles as signed 16-bit values, so 0xC000 counts as -0x4000.
      const int32_t side = int16_t(aP) < int16_t(aH) ? aP - 0x4000 : aD + 0x4000;
      const Vec3f w = ReachBeside(c, hp, side, ReachRound(c, ReachRadius(c, first.hit) + ReachRadius(c, m)));
      const Vec3f d2 = ReachDirectionTimes(c, w, tp, v);
      const int32_t a2 = kReachAtan2Angle16(c, d2.y, d2.x);
      // The second cast starts outside the target, at its radius plus kReachOne along the new
      // direction, and not at its centre.
      Vec3f s2 = ReachBeside(c, tp, a2, ReachRound(c, ReachRadius(c, t) + kReachOne()));
      s2.z = float(ReachRound(c, double(s2.z) + kApproachRaise()));
      const ReachCastResult second = ReachCast(c, s2, d2, kApproachCastFloat(), m, 3, 1, 1, 0);
      // There is one detour attempt; when it is blocked as well, the mover's present position is
      // the answer.
      result = second.Clear(m) ? ReachPlus(c, s2, d2) : mp;
    } else {
      const double cs = math::kCosAngle16(c, aD), sn = math::kSinAngle16(c, aD);
      const double f = first.fraction;
      // Takes one unit off along the planar direction, so the point stays short of the blocker: 4
      // + 0.5 x 3 - 1 = 4.5. The height isn't pulled back.
      result = {float(ReachRound(c, ReachRound(c, double(s.x) + ReachRound(c, f * d.x)) - cs)),
                float(ReachRound(c, ReachRound(c, double(s.y) + ReachRound(c, f * d.y)) - sn)),
                float(ReachRound(c, double(s.z) + ReachRound(c, f * d.z)))};
    }
  } else {
    // Uses the sum of both radii here, not the reach distance.
    result = ReachBeside(c, tp, aD, ReachRound(c, ReachRadius(c, m) + ReachRadius(c, t)));
  }
  // Stored last, after the positions have been read.
  memory::Ref<Vec3f>(out) = result;
  return out;
}
GUEST_ROUTINE(0xCEDF7, ComputeApproachPoint, Cdecl);

}  // namespace world
