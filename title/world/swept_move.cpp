/*
 * Moves an object by one time step of its velocity, pulls it back out of the floor along the same
 * path, then reports contacts with the objects around its corrected position. The order matters,
 * since the object query and the overlap tests use the position left by the floor correction.
 * Contacts are delivered through the object's own virtual slot, and their kinds are gathered in
 * the returned flag bits.
 */
#include "title/world/swept_move.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"
#include "title/core/object_system.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

constexpr Entry<0x59A95, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kSweepMoveBoundsOverlap;

constexpr guest::ImageConstant<float, 0x1B479C> kSweepMoveTimeStep;
constexpr guest::ImageConstant<float, 0x1B4A24> kSweepMoveBackStep;
constexpr guest::ImageConstant<float, 0x1B4944> kSweepMoveBackLimit;

constexpr int32_t kSweepMoveCandidates = 256;
constexpr uint32_t kSlotIgnoresContact = 24;
constexpr uint32_t kSlotContact = 25;

double SweepMoveFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, object, slot);
}
double FloorUnder(X86Context& c, const Vec3f& p, float radius) {
  return core::kFloorHeightAtSimple(c, memory::Load32(core::kCurrentLevel), p.x, p.y, p.z, radius);
}

}  // namespace

uint32_t SweepObjectMove(X86Context& c, uint32_t object, float vx, float vy, float vz, uint32_t ignore,
                         uint32_t maskLow, uint32_t maskHigh) {
  guest::StackFrame frame(c);
  const uint32_t target = frame.Alloc(12), buffer = frame.Alloc(4 * kSweepMoveCandidates), out = frame.Alloc(8);
  const double step = kSweepMoveTimeStep();
  const Vec3f d = {float(fpu::Round(c, vx * step)), float(fpu::Round(c, vy * step)), float(fpu::Round(c, vz * step))};
  Vec3f p = WorldPosition(c, object);
  memory::Ref<Vec3f>(target) = {float(fpu::Round(c, double(p.x) + d.x)), float(fpu::Round(c, double(p.y) + d.y)),
                                float(fpu::Round(c, double(p.z) + d.z))};
  WorldSlot<void(uint32_t, uint32_t)>(c, object, kSlotSetPosition, target);

  uint32_t flags = 0;
  p = WorldPosition(c, object);
  float radius = float(SweepMoveFloat(c, object, kSlotRadius));
  // A floor exactly at z is not a hit.
  if (FloorUnder(c, p, radius) > p.z) {
    flags = kSweepHitFloor;
    WorldSlot<void(uint32_t, int32_t, uint32_t)>(c, object, kSlotContact, 1, 0);
    double t = kSweepMoveBackStep();
    Vec3f back;
    // back runs from the end point towards the start, and t = 1 would be the start itself. With
    // zero velocity back stays at p, so the limit guarantees an end; when the limit ends the
    // search, the last point tried is kept.
    for (;;) {
      p = WorldPosition(c, object);
      back = {float(fpu::Round(c, p.x - fpu::Round(c, d.x * t))), float(fpu::Round(c, p.y - fpu::Round(c, d.y * t))),
              float(fpu::Round(c, p.z - fpu::Round(c, d.z * t)))};
      if (back.z >= FloorUnder(c, back, radius)) break;
      t = fpu::Round(c, t + kSweepMoveBackStep());
      if (!(t < kSweepMoveBackLimit())) break;
    }
    memory::Ref<Vec3f>(target) = back;
    WorldSlot<void(uint32_t, uint32_t)>(c, object, kSlotSetPosition, target);
  }

  // Position and radius are read again because the contact call and the correction can have
  // changed them.
  p = WorldPosition(c, object);
  radius = float(SweepMoveFloat(c, object, kSlotRadius));
  const float height = float(SweepMoveFloat(c, object, kSlotHeight));
  auto less = [&](float v, float by) { return float(fpu::Round(c, double(v) - by)); };
  auto more = [&](float v, float by) { return float(fpu::Round(c, double(v) + by)); };
  // The exclude mask is global, so it is borrowed for this one query and put back before the loop
  // calls into other objects.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  memory::Store32(core::kQueryExcludeMask, maskLow | 0x4200);
  memory::Store32(core::kQueryExcludeMask + 4, maskHigh);
  core::kQueryObjectsInBox(c, less(p.x, radius), less(p.y, radius), less(p.z, height), more(p.x, radius),
                              more(p.y, radius), more(p.z, height), buffer, kSweepMoveCandidates);
  memory::Store64(core::kQueryExcludeMask, saved);

  for (int32_t i = 0; i < kSweepMoveCandidates; ++i) {
    const uint32_t other = memory::Load32(buffer + 4 * uint32_t(i));
    // A zero word ends the list; if none is met, the loop bound stops at 256.
    if (other == 0) break;
    if (other == object || other == ignore) continue;
    if (WorldSlot<uint8_t(uint32_t, uint32_t)>(c, other, kSlotIgnoresContact, object) ||
        WorldSlot<uint8_t(uint32_t, uint32_t)>(c, object, kSlotIgnoresContact, other))
      continue;
    const float z = WorldPosition(c, object).z;
    // The band is widened by the mover's radius r, and its top also by the other's height: with cz
    // = 10, r = 1 and height 5, z from 9 to 16 passes.
    const double r = SweepMoveFloat(c, object, kSlotRadius);
    const double cz = WorldPosition(c, other).z;
    const double top = fpu::Round(c, fpu::Round(c, cz + r) + SweepMoveFloat(c, other, kSlotHeight));
    if (!(fpu::Round(c, cz - r) <= z && z <= top)) continue;
    // Cleared per candidate so that an overlap test does not start with the previous one's result;
    // this function does not read it.
    memory::Store32(out, 0);
    memory::Store32(out + 4, 0);
    // Bit 0x2000 of the other object's mask selects the shape test; without it the bounds test
    // decides.
    const bool touches = (uint32_t(core::kGetStateMask(c, other)) & 0x2000)
                             ? core::kObjectShapesOverlap(c, object, other, out) != 0
                             : kSweepMoveBoundsOverlap(c, object, other, out) != 0;
    if (touches) {
      flags |= kSweepHitObject;
      WorldSlot<void(uint32_t, int32_t, uint32_t)>(c, object, kSlotContact, 2, other);
    }
  }
  return flags;
}
GUEST_ROUTINE(0xE69D3, SweepObjectMove, Cdecl);

}  // namespace world
