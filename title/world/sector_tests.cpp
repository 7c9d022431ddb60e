/*
 * Finds objects in a sector in front of an object, limited by angle, range and a vertical band,
 * and reports, tests or damages them. The area routines build a SectorArea, fetch candidates from
 * a box query or from the object's target handle, and pass them through the cheap band test before
 * ObjectInSector. Two further routines count same-side objects closer to a point and roll for a
 * reaction mode. The box queries depend on a global exclude mask, which must be put back after
 * use.
 */
#include "title/world/sector_tests.h"

#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int64_t(float y, float x)> kSectorAtan2Angle16;
constexpr Entry<0x3A554, Cdecl, double(uint32_t a, uint32_t b)> kSectorDistance2D;
constexpr Entry<0x1139B, Cdecl, double(uint32_t a, uint32_t b)> kSectorDistanceSquared;
constexpr Entry<0x5AC73, Cdecl,
                uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, uint32_t out,
                         int32_t capacity)>
    kSectorQueryObjectsInBox;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kSectorPushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kSectorPopQueryExcludeMask;
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kSectorHandleDiffers;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kSectorApplyDamage;

constexpr guest::ImageConstant<float, 0x1C1BD0> kSectorDegreesToAngle;
constexpr guest::ImageConstant<float, 0x1B49FC> kSectorRangeScale;
constexpr guest::ImageConstant<float, 0x1B5904> kSectorFixedDamage;
constexpr guest::ImageConstant<float, 0x1BD138> kSectorAllyBoxHalfSize;

constexpr int32_t kSectorCandidates = 64;
constexpr int32_t kAllyCandidates = 128;
// The four side bits in the upper word of the state mask; the next constant is the highest of
// them.
constexpr uint32_t kSectorSideBits = 0x1E;
constexpr uint32_t kSectorSideSixteen = 0x10;

double SectorFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, object, slot);
}
uint32_t HighWord(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object) >> 32); }
// Needs bit 0 of the attachment's flags and the absence of side bit 0x10. The attachment is used
// without a zero test, so the object must have one.
bool Reachable(X86Context& c, uint32_t object) {
  const uint32_t attachment = WorldMember(c, object, kSlotAttachment);
  return (WorldSlot<uint8_t(uint32_t)>(c, attachment, kAttachmentFlags) & 1) != 0 &&
         (HighWord(c, object) & kSectorSideSixteen) == 0;
}

// The set-up the three area routines share: the apex (the object's position, also kept in
// guest memory for the sector test), the half angle and the vertical band.
struct SectorArea {
  // Guest address of the apex, needed because the distance routine takes addresses. It lies in the
  // caller's stack frame, so the area must not outlive that frame.
  uint32_t apex;
  Vec3f p;
  int32_t halfAngle;
  double low, high;

  SectorArea(X86Context& c, guest::StackFrame& frame, uint32_t object, float angleDegrees, float offset,
             float height)
      : apex(frame.Alloc(12)) {
    p = WorldPosition(c, object);
    memory::Ref<Vec3f>(apex) = p;
    halfAngle = WorldTruncate32(fpu::Round(c, double(kSectorDegreesToAngle()) * angleDegrees));
    const double base = fpu::Round(c, double(p.z) + offset);
    // The height is the full extent of the band and is split evenly around the base: with z 10,
    // offset 2 and height 6 the band runs from 9 to 15.
    const double extent = fpu::Round(c, double(height) * math::kHalf());
    low = fpu::Round(c, base - extent);
    high = fpu::Round(c, base + extent);
  }
  // Tests whether the object's span from its z to z plus its height overlaps the band; touching an
  // edge is not enough. With a band from 9 to 15, an object at 7 with height 3 reaches 10 and is
  // in.
  bool InBand(X86Context& c, uint32_t o) const {
    const float z = WorldPosition(c, o).z;
    if (!(z < high)) return false;
    return fpu::Round(c, double(z) + SectorFloat(c, o, kSlotHeight)) > low;
  }
  // The grid's objects in the cube of the scaled range around the apex.
  void Query(X86Context& c, float range, uint32_t out) const {
    const float r = float(fpu::Round(c, double(range) * kSectorRangeScale()));
    auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
    auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
    kSectorQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), out, kSectorCandidates);
  }
};

// Walks a list that ends at the first zero or, when it is full, at the capacity. The callback
// returns true to stop early.
template <class F>
void ForEachCandidate(uint32_t list, int32_t capacity, F f) {
  for (int32_t i = 0; i < capacity; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    if (o == 0) return;
    if (f(o)) return;
  }
}

}  // namespace

// Follows four slot calls, each made on the result of the one before, so each link must exist. The
// result is a handle, to be resolved before use.
uint32_t TargetHandleOf(X86Context& c, uint32_t object) {
  const uint32_t tracker = WorldMember(c, WorldMember(c, object, kSlotMemberE), 8);
  const uint32_t part = WorldMember(c, tracker, 5);
  return WorldMember(c, part, 5);
}

bool ObjectInSector(X86Context& c, uint32_t object, uint32_t apex, float minRange, float maxRange, int32_t heading,
                    int32_t halfAngle) {
  const Vec3f p = WorldPosition(c, object);
  const Vec3f& a = memory::Ref<Vec3f>(apex);
  const float dy = float(fpu::Round(c, double(p.y) - a.y));
  const float dx = float(fpu::Round(c, double(p.x) - a.x));
  const int32_t angle = int32_t(kSectorAtan2Angle16(c, dy, dx));
  // Narrowing to 16 bits takes the short way round the circle: angle 0x0100 minus heading 0xFF00
  // becomes 0x0200, or 512 units, instead of -65024.
  const int16_t diff = int16_t(uint32_t(angle) - uint32_t(heading));
  if (std::abs(int32_t(diff)) >= int32_t(int16_t(halfAngle))) return false;
  const double d = kSectorDistance2D(c, apex, WorldMember(c, object, kSlotPosition));
  const double r = SectorFloat(c, object, kSlotRadius);
  // The object's radius counts on both sides, so touching the ring with part of the body is
  // enough: at distance 12 with radius 3 and a maximum of 10, 9 < 10 passes.
  return double(maxRange) > fpu::Round(c, d - r) && double(minRange) <= fpu::Round(c, d + r);
}
GUEST_ROUTINE(0xCE777, ObjectInSector, Cdecl);

bool QueryNearbyObjects(X86Context& c, uint32_t object, float range, float angleDegrees, float offset, float height) {
  guest::StackFrame frame(c);
  const SectorArea area(c, frame, object, angleDegrees, offset, height);
  const uint32_t list = frame.Alloc(4 * kSectorCandidates);
  area.Query(c, range, list);
  bool found = false;
  ForEachCandidate(list, kSectorCandidates, [&](uint32_t o) {
    if (!area.InBand(c, o)) return false;
    const float r = float(SectorFloat(c, object, kSlotRadius));
    const float far = float(fpu::Round(c, double(r) + range));
    const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
    if (!ObjectInSector(c, o, area.apex, r, far, heading, area.halfAngle)) return false;
    // A candidate in the sector that is not reachable does not end the search; the walk goes on
    // until one is.
    found = Reachable(c, o);
    return found;
  });
  return found;
}
GUEST_ROUTINE(0xD009D, QueryNearbyObjects, Cdecl);

// The same sector as in QueryNearbyObjects, but for the current target alone and without the
// Reachable test.
bool TargetInReach(X86Context& c, uint32_t object, float range, float angleDegrees, float offset, float height) {
  guest::StackFrame frame(c);
  const SectorArea area(c, frame, object, angleDegrees, offset, height);
  const uint32_t handle = TargetHandleOf(c, object);
  // An empty handle has to be turned away before it is resolved, since the target is used straight
  // afterwards.
  if (!kSectorHandleDiffers(c, handle, 0)) return false;
  const uint32_t target = core::kObjectHandleGet(c, handle);
  if (!area.InBand(c, target)) return false;
  const float r = float(SectorFloat(c, object, kSlotRadius));
  const float far = float(fpu::Round(c, double(r) + range));
  const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
  return ObjectInSector(c, target, area.apex, r, far, heading, area.halfAngle);
}
GUEST_ROUTINE(0xCFF9A, TargetInReach, Cdecl);

void DamageObjectsInSector(X86Context& c, uint32_t attacker, float amount, uint32_t kind, float range,
                           float angleDegrees, float offset, float height) {
  guest::StackFrame frame(c);
  const SectorArea area(c, frame, attacker, angleDegrees, offset, height);
  const uint32_t list = frame.Alloc(4 * kSectorCandidates);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x820300);
  memory::Store32(mask + 4, 0);
  // The exclude mask is in force for this query only; it is popped before damage is dealt, so
  // routines called from there do not run under it.
  kSectorPushQueryExcludeMask(c, mask);
  area.Query(c, range, list);
  kSectorPopQueryExcludeMask(c);
  ForEachCandidate(list, kSectorCandidates, [&](uint32_t o) {
    if (!area.InBand(c, o)) return false;
    const float far = float(fpu::Round(c, SectorFloat(c, attacker, kSlotRadius) + range));
    const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, attacker, kSlotHeading);
    if (!ObjectInSector(c, o, area.apex, 0.0f, far, heading, area.halfAngle)) return false;
    // Reachable objects take the fixed damage whatever the amount. Others take the amount only if
    // they carry side bit 0x08 or 0x10 and the attacker lacks it: 0x10 against an attacker with
    // 0x08 is hit, 0x08 against 0x08 is spared.
    if (Reachable(c, o)) {
      const float fixed = kSectorFixedDamage();
      kSectorApplyDamage(c, o, attacker, fixed, fixed, kind, 0, 0, 0, 0);
    } else if ((HighWord(c, o) & 0x18 & ~HighWord(c, attacker)) != 0) {
      kSectorApplyDamage(c, o, attacker, amount, amount, kind, 0, 0, 0, 0);
    }
    return false;
  });
}
GUEST_ROUTINE(0xCFD57, DamageObjectsInSector, Cdecl);

int32_t CountCloserSameSideObjects(X86Context& c, uint32_t a, uint32_t b) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kAllyCandidates);
  const Vec3f q = WorldPosition(c, b);
  const double half = kSectorAllyBoxHalfSize();
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - half)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + half)); };
  // The mask is written directly here instead of pushed, so the old value is saved and stored back
  // right after the query.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  memory::Store32(core::kQueryExcludeMask, 0x40800000);
  // Excludes the sides that a does not have: for a high word of 0x02 this gives 0x1C.
  memory::Store32(core::kQueryExcludeMask + 4, ~HighWord(c, a) & kSectorSideBits);
  kSectorQueryObjectsInBox(c, lo(q.x), lo(q.y), lo(q.z), hi(q.x), hi(q.y), hi(q.z), list, kAllyCandidates);
  memory::Store64(core::kQueryExcludeMask, saved);
  const double limit =
      kSectorDistanceSquared(c, WorldMember(c, a, kSlotPosition), WorldMember(c, b, kSlotPosition));
  int32_t count = 0;
  ForEachCandidate(list, kAllyCandidates, [&](uint32_t o) {
    // Counts objects that share a side with a and are strictly nearer to b. Squared distances
    // order the same way as plain ones, and an equal distance does not count.
    if ((HighWord(c, o) & HighWord(c, a) & kSectorSideBits) != 0 && o != a &&
        kSectorDistanceSquared(c, WorldMember(c, o, kSlotPosition), WorldMember(c, b, kSlotPosition)) < limit)
      ++count;
    return false;
  });
  return count;
}
GUEST_ROUTINE(0xCE582, CountCloserSameSideObjects, Cdecl);

void TryReactionMode(X86Context& c, uint32_t object) {
  const uint32_t params = WorldMember(c, WorldMember(c, object, kSlotMemberE), 12);
  // Advances the shared random state, wrapping at 32 bits, even when the roll then fails; the
  // upper 16 bits serve as the roll.
  math::RandomState = math::RandomState * 1664525u + 1013904223u;
  const int32_t value = int32_t(math::RandomState >> 16);
  const int32_t percent = int8_t(WorldSlot<uint8_t(uint32_t)>(c, params, 21));
  // The roll runs from 0 to 99, so 30 percent succeeds on 0 to 29. A percentage of 0 or below
  // never succeeds and 100 or more always does; a byte of 0x80 or higher reads as negative.
  if (percent - value % 100 > 0) {
    const uint32_t mode = WorldMember(c, WorldMember(c, object, kSlotMemberE), 6);
    WorldSlot<uint8_t(uint32_t, uint32_t, int32_t)>(c, mode, 5, object, 20);
  }
}
GUEST_ROUTINE(0xCE815, TryReactionMode, Cdecl);

}  // namespace world
