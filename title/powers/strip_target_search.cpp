/*
 * Searches for a target near a line and queues sprites along an object's model, as two separate
 * guest routines. The search turns origin, direction, width and length into two opposite corners,
 * collects the objects in the box between them, and filters that list down to one object or 0. The
 * sprite routine walks the sections of a model and queues one sprite at each section's point. Both
 * reach objects through numbered method slots and round intermediate results through the guest's
 * floating-point state, so the grouping of the arithmetic affects the results.
 */
#include "title/powers/strip_target_search.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::Entry<0x9B536, guest::Cdecl, uint32_t(uint32_t out)> kStripRandomVectorInUnitSphere;

constexpr guest::ImageConstant<float, 0x1B4990> kStripHalf;
constexpr guest::ImageConstant<float, 0x1B4950> kStripNearSide;
constexpr guest::ImageConstant<float, 0x1B49E0> kStripReach;
constexpr guest::ImageConstant<float, 0x1B8528> kStripSpriteDepth;
// Two halves of one exclusion mask that lives in guest globals. FindTargetInStrip replaces them
// for the length of its box query.
constexpr guest::Global<uint32_t, 0x3189B0> kStripExcludeLow;
constexpr guest::Global<uint32_t, 0x3189B4> kStripExcludeHigh;
constexpr guest::Global<uint32_t, 0x2C2FD8> kStripSpriteWord;

// The low mask combines 0x800000, 0x20000 and 0x200, and the high one 0x20 and 0x4.
constexpr uint32_t kStripExcludeMaskLow = 0x00820200, kStripExcludeMaskHigh = 0x24;
// Limits both the list handed to the query and the loop that reads it, so the two must change
// together.
constexpr int32_t kStripListCapacity = 75;
constexpr uint32_t kStripObjectClass = 0x1DCEC4, kStripNeverTarget = 0x1E3BD8;
// A candidate has to cast to at least one of these classes, unless the priority bit selects it
// earlier.
constexpr uint32_t kStripTargetClasses[] = {0x1E3878, 0x1E3BB8, 0x1E37E4};
// Tested against the low half of the state mask. 0x800000 and 0x200 also appear in the query's
// exclusion mask, while 0x100000 is checked only in the loop.
constexpr uint32_t kStripSkipLow[] = {0x100000, 0x800000, 0x200};
// Bits of the upper half of the 64-bit state mask, so they apply after a shift by 32.
constexpr uint32_t kStripPriorityHigh = 0x10, kStripSkipHigh = 0x8;
// Slot numbers belong to the object they are called on: position and model are both slot 1, but
// position is asked of the object and model of its render part.
constexpr uint32_t kStripPositionSlot = 1, kStripHeadingSlot = 3, kStripRadiusSlot = 5, kStripScaleSlot = 15,
                   kStripModelPartSlot = 35, kStripRenderPartSlot = 38, kStripModelSlot = 1, kStripPoseOwnerSlot = 7,
                   kStripPoseSlot = 10;

uint32_t StripSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
// Separate from StripSlot because the call has to be declared as returning a float for the result
// to be picked up correctly.
double StripFloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
bool StripIsA(X86Context& c, uint32_t object, uint32_t type) {
  return crt::kDynamicCast(c, object, 0, kStripObjectClass, type, 0) != 0;
}
// Rounds in the guest's floating-point state first and narrows to a host float afterwards.
float StripF(X86Context& c, double v) { return float(fpu::Round(c, v)); }

}  // namespace

// Returns the chosen object's address, or 0 if none qualifies. Mode 1 searches ahead of the
// origin, and other modes centre the length on it. The box only gathers candidates: an ordinary
// one must also lie within a reach that depends on its radius and the searcher's.
uint32_t FindTargetInStrip(X86Context& c, uint32_t searcher, uint32_t origin, uint32_t direction, float width,
                           float length, uint8_t mode) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto normalised = frame.New<Vec3f>();
  *v = memory::Ref<Vec3f>(direction);
  math::kVec3fNormalize(c, v.address, normalised.address);
  const Vec3f V = *v;
  const Vec3f P = memory::Ref<Vec3f>(origin);
  Vec3f c1, c2;
  if (mode == 1) {
    const double h = fpu::Round(c, double(width) * kStripHalf());
    // A quarter turn of the direction in the xy plane, so the width extends sideways and adds no
    // height.
    const Vec3f s{-V.y, V.x, 0.0f};
    const double sh[3] = {fpu::Round(c, s.x * h), fpu::Round(c, s.y * h), fpu::Round(c, s.z * h)};
    c1 = {StripF(c, P.x + sh[0]), StripF(c, P.y + sh[1]), StripF(c, P.z + sh[2])};
    // The far corner lies on the opposite side and a full length ahead. With origin 0, direction
    // (1, 0, 0), width 4, length 10 and a half factor of 0.5, the corners are (0, 2, 0) and (10,
    // -2, 0).
    c2 = {StripF(c, fpu::Round(c, P.x - sh[0]) + fpu::Round(c, double(V.x) * length)),
          StripF(c, fpu::Round(c, P.y - sh[1]) + fpu::Round(c, double(V.y) * length)),
          StripF(c, fpu::Round(c, P.z - sh[2]) + fpu::Round(c, double(V.z) * length))};
  } else {
    const double g = fpu::Round(c, double(length) * kStripHalf());
    // Turned the other way from mode 1's side vector.
    const Vec3f t{V.y, -V.x, 0.0f};
    const double nearSide = fpu::Round(c, double(width) * kStripNearSide());
    const double farSide = fpu::Round(c, double(width) * kStripHalf());
    const float pv[3] = {P.x, P.y, P.z}, vv[3] = {V.x, V.y, V.z}, tv[3] = {t.x, t.y, t.z};
    float a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      const double vg = fpu::Round(c, vv[k] * g);
      // One corner lies half the length behind the origin and the other half the length ahead,
      // each with its own sideways factor.
      a[k] = StripF(c, fpu::Round(c, pv[k] - vg) + fpu::Round(c, tv[k] * nearSide));
      b[k] = StripF(c, fpu::Round(c, pv[k] + vg) + fpu::Round(c, tv[k] * farSide));
    }
    c1 = {a[0], a[1], a[2]};
    c2 = {b[0], b[1], b[2]};
  }
  const uint32_t list = frame.Alloc(4 * kStripListCapacity);
  // The query takes its exclusion mask from globals, so the previous values are kept and put back
  // right after it. Returning before the restore would leave this search's mask in force for later
  // users.
  const uint32_t savedLow = kStripExcludeLow, savedHigh = kStripExcludeHigh;
  kStripExcludeLow = kStripExcludeMaskLow;
  kStripExcludeHigh = kStripExcludeMaskHigh;
  // The corners can come in either order on each axis, depending on the direction, so they are
  // sorted into a lower and an upper corner.
  core::kQueryObjectsInBox(c, std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::min(c1.z, c2.z), std::max(c1.x, c2.x),
                          std::max(c1.y, c2.y), std::max(c1.z, c2.z), list, kStripListCapacity);
  kStripExcludeLow = savedLow;
  kStripExcludeHigh = savedHigh;

  const Vec3f dir = memory::Ref<Vec3f>(direction);
  uint32_t best = 0;
  double bestD2 = 0.0;
  for (int32_t i = 0; i < kStripListCapacity; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // A zero entry ends the list early. A full list has no such entry and ends at the capacity.
    if (o == 0) break;
    if (o == searcher) continue;
    const uint64_t mask = core::kGetStateMask(c, o);
    if (std::any_of(std::begin(kStripSkipLow), std::end(kStripSkipLow),
                    [&](uint32_t bit) { return (uint32_t(mask) & bit) != 0; }))
      continue;
    if (StripIsA(c, o, kStripNeverTarget)) continue;
    const Vec3f at = memory::Ref<Vec3f>(StripSlot(c, o, kStripPositionSlot));
    const double d[3] = {fpu::Round(c, double(at.x) - P.x), fpu::Round(c, double(at.y) - P.y),
                         fpu::Round(c, double(at.z) - P.z)};
    if (mode == 1) {
      const double dot = fpu::Round(c, fpu::Round(c, fpu::Round(c, d[0] * dir.x) + fpu::Round(c, d[1] * dir.y)) +
                                           fpu::Round(c, d[2] * dir.z));
      // Drops objects behind the origin and keeps those exactly level with it. Only the sign
      // matters, so the length of the direction vector has no influence.
      if (dot < 0.0) continue;
    }
    const uint32_t high = uint32_t(mask >> 32);
    // Wins at once, even over a nearer candidate already found, and without the class and reach
    // tests below. If several objects carry this bit, list order decides. The tests above still
    // apply to it.
    if (high & kStripPriorityHigh) return o;
    if (high & kStripSkipHigh) continue;
    if (!std::any_of(std::begin(kStripTargetClasses), std::end(kStripTargetClasses),
                     [&](uint32_t type) { return StripIsA(c, o, type); }))
      continue;
    const double d2 =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, d[0] * d[0]) + fpu::Round(c, d[1] * d[1])) + fpu::Round(c, d[2] * d[2]));
    // Reach grows with the sum of both radii. With a factor of 2 and radii of 1 and 1.5 it is 5,
    // so an object at squared distance 25 is still accepted and one beyond is not. The distance is
    // measured from the origin argument, not from the searcher's position.
    const float reach = float(fpu::Round(
        c, double(kStripReach()) * fpu::Round(c, StripFloatSlot(c, o, kStripRadiusSlot) +
                                                  StripFloatSlot(c, searcher, kStripRadiusSlot))));
    if (d2 > fpu::Round(c, double(reach) * reach)) continue;
    // The first accepted object is taken whatever its distance. On a tie the earlier one in the
    // list stays.
    if (best == 0 || bestD2 > d2) {
      best = o;
      bestD2 = d2;
    }
  }
  return best;
}
GUEST_ROUTINE(0x9BE43, FindTargetInStrip, guest::Cdecl);

// The offset and the random shift move the sprites in mode 1 only; other modes use the section
// points as they come. jitter and offset are guest addresses and may be 0, meaning no scaling of
// the random vector and no offset.
void QueueSectionSprites(X86Context& c, uint32_t object, int32_t mode, uint32_t colour, float size, uint32_t jitter,
                         uint32_t offset) {
  const uint32_t model = StripSlot(c, StripSlot(c, object, kStripRenderPartSlot), kStripModelSlot);
  const int32_t n = core::kModelSectionEnd(c, model);
  guest::StackFrame frame(c);
  auto r = frame.New<Vec3f>();
  // Drawn once per call, so the sprites of one call share the same shift. It also happens before
  // the section count is checked, so a model without sections still uses up random numbers.
  kStripRandomVectorInUnitSphere(c, r.address);
  Vec3f R = *r;
  if (jitter) {
    // jitter points to two floats, a base and a span. With base 1, span 2 and a random value of
    // 0.25 the factor is 1.5.
    const double k = fpu::Round(
        c, fpu::Round(c, double(camera::kRandomFloat(c)) * memory::LoadF32(jitter + 4)) + memory::LoadF32(jitter));
    R = {StripF(c, R.x * k), StripF(c, R.y * k), StripF(c, R.z * k)};
  }
  if (n <= 0) return;
  // Splits the colour from the lowest byte up: 0x80402010 gives 0x10, 0x20, 0x40 and 0x80.
  const uint32_t c0 = colour & 0xFF, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF, c3 = colour >> 24;
  auto p = frame.New<Vec3f>();
  auto second = frame.New<Vec3f>();
  for (int32_t i = 0; i < n; ++i) {
    // Pose, position, heading and scale are fetched again for each section, inside the loop.
    const uint32_t posed = StripSlot(c, StripSlot(c, object, kStripModelPartSlot), kStripPoseOwnerSlot);
    const uint32_t player = StripSlot(c, posed, kStripPoseSlot);
    const Vec3f at = memory::Ref<Vec3f>(StripSlot(c, object, kStripPositionSlot));
    const int32_t heading = int32_t(StripSlot(c, object, kStripHeadingSlot));
    const float scale = float(StripFloatSlot(c, object, kStripScaleSlot));
    // Writes the placed point of section i to p, which the code below adjusts and passes on.
    core::kModelSectionPointPlaced(c, model, player, at.x, at.y, at.z, heading, i, p.address, second.address, 0, scale);
    if (mode == 1) {
      Vec3f q = *p;
      if (offset) {
        const Vec3f o = memory::Ref<Vec3f>(offset);
        q = {StripF(c, double(q.x) + o.x), StripF(c, double(q.y) + o.y), StripF(c, double(q.z) + o.z)};
      }
      *p = {StripF(c, double(q.x) + R.x), StripF(c, double(q.y) + R.y), StripF(c, double(q.z) + R.z)};
    }
    const Vec3f q = *p;
    // The tick is multiplied as an unsigned 32-bit number, so a large count wraps around instead
    // of overflowing.
    audio::kQueueSprite(c, q.x, q.y, q.z, kStripSpriteDepth(), size, c0, c1, c2, c3, kStripSpriteWord,
                      uint32_t(state::GameTick) * 64u, 7);
  }
}
GUEST_ROUTINE(0x9C349, QueueSectionSprites, guest::Cdecl);

}  // namespace powers
