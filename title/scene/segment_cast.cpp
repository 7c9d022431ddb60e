/*
 * Finds the first thing a moving point meets, a floor patch if asked for or a game object's
 * footprint, as a fraction of the move. The floor is cast first, and its hit, or else the caller's
 * maximum, becomes the limit that objects must beat. The move is then walked in steps whose boxes
 * gather candidates; each candidate's rectangle or circle is tested against the whole move, and
 * the nearest entry keeps its object and normal. Scratch values live in a guest stack frame
 * because the called routines take guest addresses.
 */
#include "title/scene/segment_cast.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/scene/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B47FC> kCastNoHit;       // -1.0
constexpr guest::ImageConstant<float, 0x1B4790> kCastLeastMove;   // also a fixed circle's entry at the start
constexpr guest::ImageConstant<float, 0x1B3D70> kCastOne;
// The length sets how far each box advances and the factor how many boxes there are, so changing
// one alone can leave the end of the move unsearched.
constexpr guest::ImageConstant<float, 0x1B7EFC> kCastStepLength;
constexpr guest::ImageConstant<float, 0x1BBDA8> kCastStepFactor;
constexpr guest::ImageConstant<float, 0x1B9CAC> kCastBoxBottom;
constexpr guest::ImageConstant<float, 0x1B8490> kCastBoxTop;
constexpr guest::ImageConstant<float, 0x1B4948> kCastFixedRadius;
constexpr guest::ImageConstant<float, 0x1B49E0> kCastHeightTolerance;

constexpr Entry<0x39D1C, Cdecl,
                uint8_t(uint32_t segment, uint32_t rect, uint32_t t, uint32_t normal, uint32_t point)>
    kCastSegmentEntersOrientedRect;

constexpr uint32_t kCastHeightOffset = 12;   // the candidate's height above its position
constexpr uint32_t kCastHalfSizes = 24;      // its footprint's two half sizes
constexpr uint32_t kCastHeadingOffset = 4;   // its heading (Angle16)

// The C runtime's conversion: truncation, with the integer-indefinite value out of range.
int32_t CastTruncate(double v) {
  // Truncation goes toward zero, so values down to just above -2147483649 still fit. The negated
  // test also catches NaN, which fails both comparisons.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return int32_t(0x80000000u);
  return int32_t(v);
}

}  // namespace

// Returns the fraction of the move at the nearest hit, or kCastNoHit. Only the low bytes of
// testFloor and mode3d count; level and sampleMask serve the floor cast alone.
double CastSegmentAgainstWorld(X86Context& c, uint32_t level, float startX, float startY, float startZ, float moveX,
                               float moveY, float moveZ, float maxFraction, uint32_t ignore, uint32_t hitOut,
                               uint32_t sampleMask, int32_t include, uint32_t testFloor, uint32_t normalOut,
                               uint32_t mode3d) {
  // Intermediate results are rounded one by one through the guest context, so regrouping an
  // expression can change its result.
  auto R = [&c](double v) { return fpu::Round(c, v); };
  if (maxFraction <= 0.0f) return kCastNoHit();

  const double floor = uint8_t(testFloor) ? kRaycastFloorPatches(c, level, startX, startY, startZ, moveX, moveY,
                                                                     moveZ, maxFraction, sampleMask)
                                          : double(kCastNoHit());
  const double limit = floor >= 0.0 ? floor : double(maxFraction);
  double best = limit;
  if (hitOut) memory::Store32(hitOut, 0);

  guest::StackFrame frame(c);
  double length;
  if (uint8_t(mode3d)) {
    auto move = frame.New<Vec3f>();
    *move = {moveX, moveY, moveZ};
    length = core::kVec3fLength(c, move.address);
  } else {
    // The flat mode measures x and y only; moveZ has no part in the length.
    length = R(std::sqrt(R(R(double(moveX) * moveX) + R(double(moveY) * moveY))));
  }
  if (double(kCastLeastMove()) > length) return kCastNoHit();

  const double inverse = R(double(kCastOne()) / length);
  const Vec3f d = {float(R(moveX * inverse)), float(R(moveY * inverse)), float(R(moveZ * inverse))};
  const double stepLength = kCastStepLength();
  const Vec3f step = {float(R(d.x * stepLength)), float(R(d.y * stepLength)), float(R(d.z * stepLength))};
  // One step is the least for a product that truncates to 0; a product of -2.5 truncates to -2 and
  // gives 3 steps.
  const int32_t steps = 1 - CastTruncate(R(R(length * limit) * kCastStepFactor()));

  uint32_t bestObject = 0;
  auto bestNormal = frame.New<Vec3f>();
  auto normal = frame.New<Vec3f>();
  auto rectNormal = frame.New<math::Vec2f>();
  auto t = frame.New<float>();
  const uint32_t rect = frame.Alloc(36);
  const uint32_t segment = frame.Alloc(16);
  const uint32_t list = frame.Alloc(4 * kCastCandidateCapacity);

  Vec3f cur = {startX, startY, startZ};
  for (int32_t i = 0; i < steps; ++i) {
    const Vec3f next = {float(R(double(cur.x) + step.x)), float(R(double(cur.y) + step.y)),
                        float(R(double(cur.z) + step.z))};
    *normal = {0.0f, 0.0f, 0.0f};
    // The boxes only gather candidates. An object lying in two of them is tested twice with the
    // same result, which the strict comparison below ignores.
    core::kQueryObjectsInBox(c, std::min(cur.x, next.x), std::min(cur.y, next.y), kCastBoxBottom(),
                           std::max(cur.x, next.x), std::max(cur.y, next.y), kCastBoxTop(), list,
                           int32_t(kCastCandidateCapacity));
    for (uint32_t k = 0; k < kCastCandidateCapacity; ++k) {
      const uint32_t candidate = memory::Load32(list + 4 * k);
      if (!candidate) break;
      const uint32_t low = uint32_t(core::kGetStateMask(c, candidate));
      // One skip bit is enough to pass an object over, unless the caller asks for inclusion and
      // the object has the fixed-radius bit.
      if ((low & kCastSkipBits) && !(include && (low & kCastFixedRadiusBit))) continue;
      if (candidate == ignore) continue;
      *t = -1.0f;
      const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(
          c, core::VirtualSlot(candidate, core::kSlotPosition), candidate);
      const Vec3f p = memory::Ref<Vec3f>(at);
      bool entered = false;
      if (low & kCastRectangleBit) {
        const double radius = guest::CallAt<Thiscall, double(uint32_t)>(
            c, core::VirtualSlot(candidate, core::kSlotRadius), candidate);
        core::kOrientedRectConstruct(c, rect, at, float(radius), candidate + kCastHalfSizes,
                          int32_t(int16_t(memory::Load16(candidate + kCastHeadingOffset))));
        memory::StoreF32(segment, startX);
        memory::StoreF32(segment + 4, startY);
        // The segment is stored as start and full displacement, so its t is measured on the same
        // scale as a circle's.
        memory::StoreF32(segment + 8, float(R(d.x * length)));
        memory::StoreF32(segment + 12, float(R(d.y * length)));
        if (kCastSegmentEntersOrientedRect(c, segment, rect, t.address, rectNormal.address, 0)) {
          *normal = {rectNormal->x, rectNormal->y, 0.0f};
          entered = true;
        }
      } else {
        const double r = (low & kCastFixedRadiusBit) ? double(kCastFixedRadius())
                                                     : guest::CallAt<Thiscall, double(uint32_t)>(
                                                           c, core::VirtualSlot(candidate, core::kSlotRadius), candidate);
        // `side` is the centre's distance from the line of a flat move, `along` its distance down
        // that line, and e the point of entry. For a flat move of 10 along x, a radius of 1 and a
        // centre at (5, 0.6) from the start, side is -0.6, e = 5 - 0.8 = 4.2 and t = 0.42.
        const double dx = R(double(p.x) - startX), dy = R(double(p.y) - startY);
        const double side = R(R(d.y * dx) - R(d.x * dy));
        if (std::fabs(side) <= r) {
          const double along = R(R(d.x * dx) + R(d.y * dy));
          double e = R(along - R(std::sqrt(R(R(r * r) - R(side * side)))));
          // A negative e puts the entry behind the start. A fixed-radius circle then counts as met
          // at once, others as missed.
          if (e < 0.0 && (low & kCastFixedRadiusBit)) e = kCastLeastMove();
          if (e >= 0.0) {
            *t = float(R(e * inverse));
            *normal = {1.0f, 0.0f, 0.0f};
            entered = true;
          }
        }
      }
      if (!entered) continue;
      if (uint8_t(mode3d)) {
        // The footprint tests are flat, so the height at the entry is checked here against the
        // object's vertical extent, widened by the tolerance at both ends.
        const double z = R(R(R(d.z * double(*t)) * length) + startZ);
        const double tolerance = kCastHeightTolerance();
        const double height = memory::LoadF32(candidate + kCastHeightOffset);
        if (!(R(p.z - tolerance) <= z && z <= R(R(p.z + height) + tolerance))) continue;
      }
      // On a tie the earlier object, or the floor, keeps its place. The walk does not stop at a
      // hit, so later boxes can still bring a nearer one.
      if (best > double(*t)) {
        best = *t;
        bestObject = candidate;
        *bestNormal = *normal;
        math::kVec3Normalize(c, bestNormal.address);
      }
    }
    cur = next;
  }
  // The result is 0 when the floor was the nearest hit or nothing was met.
  if (hitOut) memory::Store32(hitOut, bestObject);
  if (normalOut) memory::Ref<Vec3f>(normalOut) = *bestNormal;
  // Without a hit `best` still holds the caller's maximum, which must not be returned as one.
  if (floor < 0.0 && bestObject == 0) return kCastNoHit();
  return best;
}
GUEST_ROUTINE(kCastSegmentAgainstWorldAt, CastSegmentAgainstWorld, Cdecl);

}  // namespace scene
