/*
 * Searches the navigation grid for an unblocked point, either to move an object out of a blocked
 * cell or to find a place near a goal. Both searches walk a table of 24 offsets, the first eight
 * taking precedence, and keep the free candidate with the smallest distance. When that fails, the
 * move steps straight toward the goal, while the placement search tries widening rings around it.
 * The move ends in a call to the object's path listener; the placement fills a record of x, y, z
 * and cell. The object forms fetch a goal object's radius and position and forward them to the
 * point forms.
 */
#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/contacts.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

uint32_t PositionPointer(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o);
}
double RadiusOf(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, kSlotRadius), o);
}
// The table holds signed integers, so the loaded word is cast to int32_t before the conversion to
// float; without it an offset of -24 would become about 4.29 billion.
float OffsetX(uint32_t d) { return float(int32_t(memory::Load32(kFreeOffsetsX + 4 * d))); }
float OffsetY(uint32_t d) { return float(int32_t(memory::Load32(kFreeOffsetsY + 4 * d))); }

// The requester's path listener: its animation member's slot 11; slot 5 takes (list, count).
void CallPathListener(X86Context& c, uint32_t object, uint32_t list, int32_t count) {
  const uint32_t member = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotAnimation), object);
  const uint32_t listener = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(member, 11), member);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, int32_t)>(c, VirtualSlot(listener, 5), listener, list, count);
}

}  // namespace

// Candidates lie around the object but are scored by their distance to the goal. With the object
// at x 0 and the goal at x 300, a free +24 scores 276 and a free -24 scores 324, so +24 wins.
void MoveOutOfBlockedCell(X86Context& c, uint32_t object, uint32_t goal, float reach) {
  guest::StackFrame frame(c);
  // The routines called below take addresses, so vectors and cell outputs need scratch space in
  // guest memory rather than host locals.
  const uint32_t point = frame.Alloc(8), cells = frame.Alloc(8), diff = frame.Alloc(8), dest = frame.Alloc(12);
  const uint32_t dir = frame.Alloc(12);
  int32_t best = -1;
  float bestDistance = kFarDistance(), bx = 0, by = 0;
  const float gx = memory::LoadF32(goal), gy = memory::LoadF32(goal + 4);
  for (uint32_t d = 0; d < 24; ++d) {
    // One free hit among the first eight offsets ends the search, even if a later offset would lie
    // closer to the goal.
    if (d == 8 && best != -1) break;
    const float cx = memory::LoadF32(PositionPointer(c, object)) + OffsetX(d);
    const float cy = memory::LoadF32(PositionPointer(c, object) + 4) + OffsetY(d);
    memory::StoreF32(point, cx);
    memory::StoreF32(point + 4, cy);
    if (kNavIsCellBlocked(c, kNavPointToCell(c, point, cells, cells + 4), 0, -1)) continue;
    memory::StoreF32(diff, gx - cx);
    memory::StoreF32(diff + 4, gy - cy);
    const double dist = kVec2fLength(c, diff);
    // The comparison is strict, so of two equally distant candidates the earlier table entry
    // stays.
    if (bestDistance > dist) {
      bestDistance = float(dist);
      best = int32_t(d);
      bx = cx;
      by = cy;
    }
  }
  if (best != -1) {
    memory::Ref<math::Vec3f>(dest) = {bx, by, 0.0f};
  } else {
    // With no free candidate, blocking is disregarded: the direction to the goal, z included, is
    // normalized in place and scaled. A reach of 8 and an outline step of 12 give a move of 20
    // units.
    const math::Vec3f p = memory::Ref<math::Vec3f>(PositionPointer(c, object));
    const math::Vec3f g = memory::Ref<math::Vec3f>(goal);
    memory::Ref<math::Vec3f>(dir) = {g.x - p.x, g.y - p.y, g.z - p.z};
    math::kVec3fNormalize(c, dir, dir);
    const double scale = fpu::Round(c, double(reach) + double(kNavOutlineStep()));
    math::Vec3f& v = memory::Ref<math::Vec3f>(dir);
    v = {float(fpu::Round(c, v.x * scale)), float(fpu::Round(c, v.y * scale)), float(fpu::Round(c, v.z * scale))};
    const math::Vec3f q = memory::Ref<math::Vec3f>(PositionPointer(c, object));
    memory::Ref<math::Vec3f>(dest) = {q.x + v.x, q.y + v.y, q.z + v.z};
  }
  // The path is a list of one point held in this frame's scratch space.
  CallPathListener(c, object, dest, 1);
}
GUEST_ROUTINE(0x6264B, MoveOutOfBlockedCell, Cdecl);

void MoveOutOfBlockedCellTowardObject(X86Context& c, uint32_t object, uint32_t goalObject) {
  // The radius is asked for before the position; the call then goes through the routine's entry,
  // not straight to the C++ function.
  const float reach = float(RadiusOf(c, goalObject));
  kMoveOutOfBlockedCell(c, object, PositionPointer(c, goalObject), reach);
}
GUEST_ROUTINE(0x6286D, MoveOutOfBlockedCellTowardObject, Cdecl);

uint32_t FindFreePositionNear(X86Context& c, uint32_t result, uint32_t requester, uint32_t goal, float radius,
                              uint32_t ignore) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), cells = frame.Alloc(8), diff = frame.Alloc(12);
  float bestDistance = kFarDistance();
  // A radius below the contact epsilon is replaced by the outline step, so the rings start from a
  // usable size.
  if (math::kContactEps() > radius) radius = kNavOutlineStep();
  const math::Vec3f g = memory::Ref<math::Vec3f>(goal);
  FreePosition& out = memory::Ref<FreePosition>(result);
  // The goal itself is the default answer, so the record is filled even when both searches find
  // nothing.
  out = {g.x, g.y, g.z, kNavPositionToCell(c, goal, cells, cells + 4)};
  int32_t best = -1;
  for (uint32_t d = 0; d < 24; ++d) {
    if (d == 8 && best != -1) break;
    const float cx = g.x + OffsetX(d), cy = g.y + OffsetY(d);
    memory::StoreF32(point, cx);
    memory::StoreF32(point + 4, cy);
    const int32_t cell = kNavPointToCell(c, point, cells, cells + 4);
    if (kNavIsCellBlocked(c, cell, 0, -1)) continue;
    memory::StoreF32(diff, g.x - cx);
    memory::StoreF32(diff + 4, g.y - cy);
    const double dist = kVec2fLength(c, diff);
    if (bestDistance > dist) {
      bestDistance = float(dist);
      best = int32_t(d);
      // z is left alone here, so an offset hit keeps the goal's height; a ring hit stores 0
      // instead.
      out.x = cx;
      out.y = cy;
      out.cell = cell;
    }
  }
  if (best != -1) return result;
  radius = float(fpu::Round(c, double(radius) + double(kRingRadiusExtra())));
  // The rings are scored by planar distance to the requester, not to the goal as the offsets are.
  auto planarFrom = [&](float x, float y) {
    const float px = memory::LoadF32(PositionPointer(c, requester));
    const float py = memory::LoadF32(PositionPointer(c, requester) + 4);
    memory::Ref<math::Vec3f>(diff) = {px - x, py - y, 0.0f};
    return math::kVec3Length(c, diff);
  };
  // Rings stop short of the requester. With the goal 30 units away and a widened radius of 16, the
  // limit is 14 and no ring is tried.
  const double limit = fpu::Round(c, planarFrom(g.x, g.y) - double(radius));
  bestDistance = kFarDistance();
  while (double(radius) < limit) {
    for (uint32_t u = 0; u < 12; ++u) {
      const float cx = float(fpu::Round(c, double(g.x) + fpu::Round(c, double(memory::LoadF32(kRingFactorsX + 4 * u)) * radius)));
      const float cy = float(fpu::Round(c, double(g.y) + fpu::Round(c, double(memory::LoadF32(kRingFactorsY + 4 * u)) * radius)));
      memory::Ref<math::Vec3f>(point) = {cx, cy, 0.0f};
      // This check works on the point and passes the caller's ignore value, where the offset
      // search checks a cell and passes 0.
      if (kNavIsPositionBlocked(c, point, ignore, -1)) continue;
      const double dist = planarFrom(cx, cy);
      if (bestDistance > dist) {
        bestDistance = float(dist);
        best = int32_t(u);
        out = {cx, cy, 0.0f, kNavPointToCell(c, point, cells, cells + 4)};
      }
    }
    // The innermost ring with a free point wins; its twelve points are compared with one another,
    // never with those of a wider ring.
    if (best != -1) return result;
    bestDistance = kFarDistance();
    radius = float(fpu::Round(c, double(radius) + double(kNavOutlineStep())));
  }
  return result;
}
GUEST_ROUTINE(0x633D1, FindFreePositionNear, Cdecl);

uint32_t FindFreePositionNearObject(X86Context& c, uint32_t result, uint32_t requester, uint32_t goalObject,
                                   uint32_t ignore) {
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(sizeof(FreePosition));
  const float radius = float(RadiusOf(c, goalObject));
  // The search writes to a local record, which is copied out afterwards, so result stays unchanged
  // until the search is over.
  kFindFreePositionNear(c, local, requester, PositionPointer(c, goalObject), radius, ignore);
  memory::MoveInGuest(result, local, sizeof(FreePosition));
  return result;
}
GUEST_ROUTINE(0x636B1, FindFreePositionNearObject, Cdecl);

}  // namespace core
