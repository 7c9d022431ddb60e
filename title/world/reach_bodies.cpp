// Reach of interaction bodies and the approach point beside a target, with segment casts
// through the collision world.

#include "title/world/reach_bodies.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x3A597, Cdecl, double(uint32_t a, uint32_t b)> kReachDistance2DSquared;
constexpr Entry<0xCDB91, Thiscall, uint32_t(uint32_t self, uint32_t other)> kReachVec3Equal;
constexpr Entry<0x2BE1A, Thiscall,
                uint32_t(uint32_t self, uint32_t centre, float extra, uint32_t halfExtents, uint32_t angle)>
    kReachOrientedRect;
constexpr Entry<0x391A7, Cdecl, bool(uint32_t circle, uint32_t rect, uint32_t out)> kReachSweepTest;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kReachAtan2Angle16;
constexpr Entry<0x8F5D3, Cdecl, bool(uint32_t object, uint32_t handle)> kReachHandleRefersTo;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kReachCosAngle16;
constexpr Entry<0x37520, Cdecl, double(int32_t angle)> kReachSinAngle16;
constexpr Entry<0x7B025, Cdecl,
                double(uint32_t level, float startX, float startY, float startZ, float moveX, float moveY, float moveZ,
                       float maxFraction, uint32_t ignore, uint32_t hitOut, uint32_t sampleMask, int32_t include,
                       uint32_t testFloor, uint32_t normalOut, uint32_t mode3d)>
    kReachCastSegment;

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

double R(const X86Context& c, double v) { return fpu::Round(c, v); }

bool BodyActive(X86Context& c, uint32_t body) { return WorldSlot<uint8_t(uint32_t)>(c, body, kBodyActive) != 0; }
uint8_t BodyShape(X86Context& c, uint32_t body) { return WorldSlot<uint8_t(uint32_t)>(c, body, kBodyShape); }
uint32_t BodyPoint(X86Context& c, uint32_t body) { return WorldSlot<uint32_t(uint32_t)>(c, body, kBodyPoint); }

uint32_t ParamsOf(X86Context& c, uint32_t object) {
  return WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, object, kSlotMemberE), 12);
}
double ParamFloat(X86Context& c, uint32_t params, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, params, slot);
}
double Radius(X86Context& c, uint32_t object) { return WorldSlot<double(uint32_t)>(c, object, kSlotRadius); }
double Height(X86Context& c, uint32_t object) { return WorldSlot<double(uint32_t)>(c, object, kSlotHeight); }

// True when the horizontal squared distance between the two points is at most r squared.
bool WithinPlanar(X86Context& c, uint32_t a, uint32_t b, double r) {
  return kReachDistance2DSquared(c, a, b) <= R(c, r * r);
}

// A segment cast's fraction and the object it met (0 for none).
struct CastResult {
  double fraction;
  uint32_t hit;
  bool Clear(uint32_t ignored) const { return fraction < 0.0 || fraction >= 1.0 || hit == ignored; }
};
CastResult Cast(X86Context& c, const Vec3f& start, const Vec3f& move, float maxFraction, uint32_t ignore,
                uint32_t sampleMask, int32_t include, uint32_t testFloor, uint32_t mode3d) {
  guest::StackFrame frame(c);
  const uint32_t hit = frame.Alloc(4);
  memory::Store32(hit, 0);
  const double f = kReachCastSegment(c, kReachFloorList(), start.x, start.y, start.z, move.x, move.y, move.z,
                                     maxFraction, ignore, hit, sampleMask, include, testFloor, 0, mode3d);
  return {f, memory::Load32(hit)};
}

// normalise(a - b) x v, as the title's vector normalisation leaves it.
Vec3f DirectionTimes(X86Context& c, const Vec3f& a, const Vec3f& b, double v) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(R(c, double(a.x) - b.x)), float(R(c, double(a.y) - b.y)), float(R(c, double(a.z) - b.z))};
  kWorldVec3Normalize(c, d.address);
  const Vec3f n = *d;
  return {float(R(c, double(n.x) * v)), float(R(c, double(n.y) * v)), float(R(c, double(n.z) * v))};
}

// p + (cos a, sin a, k) x length
Vec3f Beside(X86Context& c, const Vec3f& p, int32_t angle, double length) {
  const double cs = kReachCosAngle16(c, angle);
  const double sn = kReachSinAngle16(c, angle);
  return {float(R(c, double(p.x) + R(c, cs * length))), float(R(c, double(p.y) + R(c, sn * length))),
          float(R(c, double(p.z) + R(c, double(kApproachVertical()) * length)))};
}

Vec3f Plus(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(R(c, double(a.x) + b.x)), float(R(c, double(a.y) + b.y)), float(R(c, double(a.z) + b.z))};
}

}  // namespace

bool CanReachBody(X86Context& c, uint32_t a, uint32_t b) {
  if (!BodyActive(c, b)) return false;
  if (BodyShape(c, b) == kBodyInSightNear) {
    const double r = std::max(Radius(c, a), double(kReachMinRadius()));
    return WithinPlanar(c, WorldMember(c, a, kSlotPosition), BodyPoint(c, b), r);
  }
  return BodyOverlapTest(c, a, b);
}
GUEST_ROUTINE(0xCED74, CanReachBody, Cdecl);

bool BodyOverlapTest(X86Context& c, uint32_t a, uint32_t b) {
  const uint32_t params = ParamsOf(c, a);
  const uint32_t ownerHandle = WorldSlot<uint32_t(uint32_t)>(c, b, kBodyOwnerHandle);
  const uint32_t t = kWorldHandleGet(c, ownerHandle);
  const uint32_t tp = WorldMember(c, t, kSlotPosition);
  if (!BodyActive(c, b)) return false;
  const uint8_t shape = BodyShape(c, b);
  const uint32_t ap = WorldMember(c, a, kSlotPosition);
  if (shape == kBodyAroundOwner) {
    const uint32_t point = BodyPoint(c, b);
    if (!kReachVec3Equal(c, point, tp)) {
      const double r = std::max(Radius(c, a), ParamFloat(c, params, kParamsBodyRadius));
      return WithinPlanar(c, ap, point, r);
    }
    if (uint32_t(kWorldGetStateMask(c, t)) & 0x2000) {
      const Vec3f n = DirectionTimes(c, memory::Ref<Vec3f>(point), memory::Ref<Vec3f>(ap), 1.0);
      guest::StackFrame frame(c);
      const uint32_t circle = frame.Alloc(12), centre = frame.Alloc(8), rect = frame.Alloc(36);
      const Vec3f at = memory::Ref<Vec3f>(ap);
      memory::StoreF32(circle, float(R(c, double(at.x) + n.x)));
      memory::StoreF32(circle + 4, float(R(c, double(at.y) + n.y)));
      memory::StoreF32(circle + 8, float(Radius(c, a)));
      const Vec3f owner = memory::Ref<Vec3f>(tp);
      memory::StoreF32(centre, owner.x);
      memory::StoreF32(centre + 4, owner.y);
      kReachOrientedRect(c, rect, centre, float(Radius(c, t)), t + offsetof(core::GameObject, rectHalfSize),
                         WorldSlot<uint16_t(uint32_t)>(c, t, kSlotHeading));
      return kReachSweepTest(c, circle, rect, 0);
    }
    // The owner as a cylinder: near enough in the plane, and the closed height ranges meet.
    const double reach = R(c, R(c, Radius(c, t) + ParamFloat(c, params, kParamsBodyRadius)) + Radius(c, a));
    if (!(R(c, reach * reach) > kReachDistance2DSquared(c, ap, tp))) return false;
    const double tz = memory::Ref<Vec3f>(tp).z, az = memory::Ref<Vec3f>(ap).z;
    const double tTop = R(c, tz + Height(c, t)), aTop = R(c, az + Height(c, a));
    return (tz >= az && tz <= aTop) || (tTop >= az && tTop <= aTop) || (az >= tz && az <= tTop);
  }
  if (shape == kBodyInSight || shape == kBodyInSightNear) {
    const Vec3f from = memory::Ref<Vec3f>(ap), to = memory::Ref<Vec3f>(tp);
    const Vec3f start{from.x, from.y, float(R(c, double(from.z) + kReachCastRaise()))};
    const Vec3f d{float(R(c, double(to.x) - from.x)), float(R(c, double(to.y) - from.y)),
                  float(R(c, double(to.z) - from.z))};
    const double w = R(c, R(c, std::max(Radius(c, a), double(kReachMinRadius())) + Radius(c, t)) +
                              ParamFloat(c, params, kParamsReach));
    if (!WithinPlanar(c, ap, tp, w)) return false;
    const CastResult r = Cast(c, start, d, kReachOne(), a, 0, 0, 1, 1);
    if (r.fraction < 0.0 || r.fraction >= 1.0) return true;
    return memory::Load32(ownerHandle) != 0 && kReachHandleRefersTo(c, r.hit, ownerHandle);
  }
  return false;
}
GUEST_ROUTINE(0xCE894, BodyOverlapTest, Cdecl);

uint32_t ComputeApproachPoint(X86Context& c, uint32_t out, uint32_t m, uint32_t t) {
  const uint32_t params = ParamsOf(c, m);
  const double v = ParamFloat(c, params, kParamsReach);
  const uint32_t mpAt = WorldMember(c, m, kSlotPosition), tpAt = WorldMember(c, t, kSlotPosition);
  const Vec3f mp = memory::Ref<Vec3f>(mpAt), tp = memory::Ref<Vec3f>(tpAt);
  const Vec3f d = DirectionTimes(c, mp, tp, v);
  const double dist2 = kReachDistance2DSquared(c, tpAt, mpAt);
  const int32_t aD = kReachAtan2Angle16(c, d.y, d.x);
  const Vec3f s{tp.x, tp.y, float(R(c, double(tp.z) + kApproachRaise()))};
  const CastResult first = Cast(c, s, d, kApproachCastFloat(), m, 3, 1, 1, 0);
  Vec3f result;
  if (first.Clear(m)) {
    result = Plus(c, s, d);
  } else if (first.hit != 0) {
    if (R(c, R(c, first.fraction * v) * v) < dist2) {
      const Vec3f hp = WorldPosition(c, first.hit);
      const int32_t aH = kReachAtan2Angle16(c, float(R(c, double(hp.y) - tp.y)), float(R(c, double(hp.x) - tp.x)));
      const Vec3f pp = memory::Ref<Vec3f>(WorldSlot<uint32_t(uint32_t)>(c, params, kParamsPoint));
      const int32_t aP = kReachAtan2Angle16(c, float(R(c, double(pp.y) - tp.y)), float(R(c, double(pp.x) - tp.x)));
      const int32_t side = int16_t(aP) < int16_t(aH) ? aP - 0x4000 : aD + 0x4000;
      const Vec3f w = Beside(c, hp, side, R(c, Radius(c, first.hit) + Radius(c, m)));
      const Vec3f d2 = DirectionTimes(c, w, tp, v);
      const int32_t a2 = kReachAtan2Angle16(c, d2.y, d2.x);
      Vec3f s2 = Beside(c, tp, a2, R(c, Radius(c, t) + kReachOne()));
      s2.z = float(R(c, double(s2.z) + kApproachRaise()));
      const CastResult second = Cast(c, s2, d2, kApproachCastFloat(), m, 3, 1, 1, 0);
      result = second.Clear(m) ? Plus(c, s2, d2) : mp;
    } else {
      const double cs = kReachCosAngle16(c, aD), sn = kReachSinAngle16(c, aD);
      const double f = first.fraction;
      result = {float(R(c, R(c, double(s.x) + R(c, f * d.x)) - cs)), float(R(c, R(c, double(s.y) + R(c, f * d.y)) - sn)),
                float(R(c, double(s.z) + R(c, f * d.z)))};
    }
  } else {
    result = Beside(c, tp, aD, R(c, Radius(c, m) + Radius(c, t)));
  }
  memory::Ref<Vec3f>(out) = result;
  return out;
}
GUEST_ROUTINE(0xCEDF7, ComputeApproachPoint, Cdecl);

}  // namespace world
