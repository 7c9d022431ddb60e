/*
 * Runs queries over objects filed in linked lists, with small helpers for geometry, hooks, random
 * numbers and pack tables beside them. The list walks share one pattern: a cursor in guest stack
 * memory is started on a list head, read for the current node, advanced and finally ended. The
 * masked walk and the type name search pass on the global exclude mask, which the push and pop
 * routines change, while the plain grid walk passes 0. Position, radius and heading come from each
 * object's vtable, so the overlap and distance tests call guest code as they go.
 */
#include "title/core/missing_items.h"
#include "title/core/object_queries.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"
#include "title/core/packs.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x3943F, Cdecl, uint8_t(uint32_t circle1, uint32_t circle2, uint32_t out)> kDistanceTest2D;
// On the x87 stack, at the precision the caller runs with.
constexpr guest::EntryAddress<0x5915F, guest::Cdecl, void(uint32_t object)> kDeleteGridObjectAt;

uint64_t Mask(uint32_t at) { return memory::Load64(at); }

// Calls the routine with every object of one list, through a cursor that survives the
// routine releasing the current object.
void WalkList(X86Context& c, uint32_t cursor, uint32_t head, uint64_t mask, uint32_t routine) {
  kLinkCursorFirst(c, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
  // A zero prev in the cursor's own node marks the end of the list. The current node is read
  // before the callback and not touched after it, when it may be gone.
  while (const uint32_t current = memory::Ref<LinkCursor>(cursor).node.prev) {
    guest::CallAt<Cdecl, void(uint32_t)>(c, routine, memory::Ref<LinkNode>(current).value);
    kLinkCursorNext(c, cursor);
  }
  kLinkCursorEnd(c, cursor);
}

float PositionComponent(X86Context& c, uint32_t object, uint32_t k) {
  // The object is asked again for each component, so three coordinates take three guest calls. The
  // float is read at once, before another call could change what p points to.
  const uint32_t p = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotPosition), object);
  return memory::LoadF32(p + 4 * k);
}

float Radius(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, float(uint32_t)>(c, VirtualSlot(object, kSlotRadius), object);
}

}  // namespace

void PushQueryExcludeMask(uint32_t mask) {
  // The argument is the address of the eight mask bytes, not their value. Saving has to come first
  // because the next line overwrites the current mask. There is one saved copy: after pushing A
  // and then B, a pop brings back A, and the mask from before A is gone.
  memory::Store64(kSavedQueryExcludeMask, Mask(kQueryExcludeMask));
  memory::Store64(kQueryExcludeMask, Mask(mask));
}
GUEST_ROUTINE(0x590FF, PushQueryExcludeMask, Cdecl);

// The saved copy stays in place, so popping twice in a row gives the same mask as popping once.
void PopQueryExcludeMask() { memory::Store64(kQueryExcludeMask, Mask(kSavedQueryExcludeMask)); }
GUEST_ROUTINE(0x59128, PopQueryExcludeMask, Cdecl);

void ClearPositionGrids() {
  memory::Store32(kPositionGridOverflow, 0);
  // Zeroes just the list heads, 28800 words or 115200 bytes. The nodes keep their old links and no
  // object is deleted.
  memory::FillGuest(kPositionGridCells, 0, 4 * kPositionGridCellCount);
}
GUEST_ROUTINE(0x5913D, ClearPositionGrids, Cdecl);

void ForEachGridObject(X86Context& c, uint32_t routine) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  // Cells come before the overflow list here, while the masked walk takes the overflow list first,
  // so a routine that depends on order sees a difference.
  for (uint32_t i = 0; i < kPositionGridCellCount; ++i) WalkList(c, cursor, kPositionGridCells + 4 * i, 0, routine);
  WalkList(c, cursor, kPositionGridOverflow, 0, routine);
}
GUEST_ROUTINE(0x59177, ForEachGridObject, Cdecl);

void DeleteGridObject(X86Context& c, uint32_t object) {
  if (object == 0 || object == kNullGameObject) return;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(object, kSlotDelete), object, 1);
}
GUEST_ROUTINE(0x5915F, DeleteGridObject, Cdecl);

// The walk needs a guest address to call, hence the entry address and not the C++ function. Each
// call may release the object under the cursor, which WalkList allows for.
void DeleteAllGridObjects(X86Context& c) { ForEachGridObject(c, kDeleteGridObjectAt); }
GUEST_ROUTINE(0x59238, DeleteAllGridObjects, Cdecl);

void ForEachGridObjectMasked(X86Context& c, uint32_t routine) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  // Read once before the first list, so a callback that pushes or pops the mask does not affect
  // the walk already running.
  const uint64_t mask = Mask(kQueryExcludeMask);
  WalkList(c, cursor, kPositionGridOverflow, mask, routine);
  for (uint32_t i = 0; i < kPositionGridCellCount; ++i) WalkList(c, cursor, kPositionGridCells + 4 * i, mask, routine);
}
GUEST_ROUTINE(0x59283, ForEachGridObjectMasked, Cdecl);

void MoveGridNodeToOverflow(uint32_t object) {
  const uint32_t own = memory::Ref<GameObject>(object).gridMembership;
  if (own == 0) return;
  // The object points to its own half of a link pair. The node that sits in the grid list is the
  // partner, and that is the one moved.
  const uint32_t filed = memory::Ref<LinkNode>(own).partner;
  LinkNode& n = memory::Ref<LinkNode>(filed);
  // prev holds the address of the word that points to this node, either a list head or the next
  // field at the start of the node before. One store therefore unlinks it in both cases, without a
  // test for being first.
  memory::Store32(n.prev, n.next);
  if (n.next) n.next->prev = n.prev;
  // Must be read after the unlinking. If the node was already first in the overflow list, an
  // earlier read would give the node itself and link it to itself.
  const uint32_t head = memory::Load32(kPositionGridOverflow);
  n.next = head;
  n.prev = kPositionGridOverflow;
  if (head) memory::Ref<LinkNode>(head).prev = filed;
  memory::Store32(kPositionGridOverflow, filed);
}
GUEST_ROUTINE(0x59244, MoveGridNodeToOverflow, Cdecl);

// Collects the objects whose run-time class name equals the given one and closes the array with a
// zero. The capacity includes that zero, so 8 gives at most 7 objects.
void FindObjectsByTypeName(X86Context& c, uint32_t name, uint32_t out, int32_t capacity) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  const uint64_t mask = Mask(kQueryExcludeMask);
  int32_t n = 0;
  auto search = [&](uint32_t head) {
    kLinkCursorFirst(c, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
    while (const uint32_t current = memory::Ref<LinkCursor>(cursor).node.prev) {
      const uint32_t object = memory::Ref<LinkNode>(current).value;
      if (GuestStrcmp(ObjectTypeName(c, object), name) == 0) {
        memory::Store32(out + 4 * uint32_t(n++), object);
        // Leaving by break still reaches kLinkCursorEnd, so the cursor is ended on a full array
        // too.
        if (n == capacity - 1) break;
      }
      kLinkCursorNext(c, cursor);
    }
    kLinkCursorEnd(c, cursor);
    return n != capacity - 1;
  };
  // The lists are searched in a fixed order, 1 + 15 + 60 + 1 of them. Once the array is full, more
  // is false and the remaining lists are not opened.
  bool more = search(kListState10);
  for (uint32_t i = 0; more && i < 15; ++i) more = search(kListState20 + 4 * i);
  for (uint32_t i = 0; more && i < 60; ++i) more = search(kListState40 + 4 * i);
  if (more) search(kListState80);
  memory::Store32(out + 4 * uint32_t(n), 0);
}
GUEST_ROUTINE(0x59488, FindObjectsByTypeName, Cdecl);

uint32_t ObjectBoundsOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out) {
  const float k = kOverlapMargin();
  const float heightA = memory::Ref<GameObject>(a).objectHeight, heightB = memory::Ref<GameObject>(b).objectHeight;
  // The height ranges are compared first, widened by the margin k. With b standing at 0 and 2
  // high, a is rejected only when its base is above 2 + k; at exactly 2 + k the test goes on to
  // the circles.
  if (PositionComponent(c, a, 2) > PositionComponent(c, b, 2) + heightB + k) return 0;
  if (PositionComponent(c, b, 2) - k > PositionComponent(c, a, 2) + heightA) return 0;
  guest::StackFrame frame(c);
  // Each circle is three floats: x, y and radius. b is passed as the first circle and a as the
  // second, an order to keep because out is filled by the called test.
  const uint32_t circleA = frame.Alloc(12), circleB = frame.Alloc(12);
  memory::StoreF32(circleA, PositionComponent(c, a, 0));
  memory::StoreF32(circleA + 4, PositionComponent(c, a, 1));
  memory::StoreF32(circleA + 8, Radius(c, a));
  memory::StoreF32(circleB, PositionComponent(c, b, 0));
  memory::StoreF32(circleB + 4, PositionComponent(c, b, 1));
  memory::StoreF32(circleB + 8, Radius(c, b));
  return kDistanceTest2D(c, circleB, circleA, out);
}
GUEST_ROUTINE(0x59A95, ObjectBoundsOverlap, Cdecl);

namespace {
// The sine and cosine of a's heading and the offset of b from a, kept on the x87 stack.
struct Facing {
  double s, c, dx, dy;
};
Facing FacingOf(X86Context& c, uint32_t a, uint32_t b) {
  const uint16_t heading = guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, VirtualSlot(a, kSlotHeading), a);
  Facing f;
  f.s = math::kSinAngle16(c, heading);
  f.c = math::kCosAngle16(c, heading);
  f.dx = fpu::Round(c, double(PositionComponent(c, b, 0)) - PositionComponent(c, a, 0));
  f.dy = fpu::Round(c, double(PositionComponent(c, b, 1)) - PositionComponent(c, a, 1));
  return f;
}
}  // namespace

// The two products are stored as floats; their sum is the x87 result.
double GameObject::ForwardDistanceTo(X86Context& c, uint32_t a, uint32_t b) {
  // Projects the offset on the heading: cosine times dx plus sine times dy. With cosine 1 and sine
  // 0, an object 3 away in x and 4 in y is 3 ahead.
  const Facing f = FacingOf(c, a, b);
  const float along = float(fpu::Round(c, f.c * f.dx)), across = float(fpu::Round(c, f.s * f.dy));
  return fpu::Round(c, double(along) + across);
}
GUEST_ROUTINE(0x59BAA, GameObject::ForwardDistanceTo, Cdecl);

// Takes the part of the offset across the heading, with a sign. For cosine 1, sine 0 and an offset
// of 3 in x and 4 in y the result is 0 - 4 = -4, so that side is negative.
double GameObject::SideDistanceTo(X86Context& c, uint32_t a, uint32_t b) {
  const Facing f = FacingOf(c, a, b);
  const float first = float(fpu::Round(c, f.s * f.dx)), second = float(fpu::Round(c, f.c * f.dy));
  return fpu::Round(c, double(first) - second);
}
GUEST_ROUTINE(0x59C0A, GameObject::SideDistanceTo, Cdecl);

// Moves a sphere by the given step and slides it along what it meets. The position is read at the
// start and written back at the end; the result is 1 if a pass stopped with more than e of the
// move left.
uint32_t SweepTestObjects(X86Context& c, uint32_t position, float dx, float dy, float dz, float radius, uint32_t f1,
                          uint32_t normalOut, uint32_t f2) {
  const float e = kSlideEpsilon();
  Vec3f q = memory::Ref<Vec3f>(position);
  float t = 1.0f;
  uint32_t hit = 0;
  guest::StackFrame frame(c);
  auto n = frame.New<Vec3f>();
  // At most 11 passes, so a sphere wedged between surfaces ends where it has got to.
  for (int pass = 0; pass < 11; ++pass) {
    const Vec3f d = {dx * t, dy * t, dz * t};
    const float f = kSweepSphereFloorPatches(c, CurrentLevelGeometry, q.x, q.y, q.z, d.x, d.y, d.z, radius, f1, n, f2);
    q = {q.x + d.x * f, q.y + d.y * f, q.z + d.z * f};
    t = t - f;
    // If the first sweep returns 1, the whole step was made: t falls to 0 and the loop ends with
    // hit still 0.
    if (!(t > e)) break;
    // Bends the step so that its part along a unit normal becomes e, slightly away from the
    // surface. With step (1, 0, 0), normal (-1, 0, 0) and e = 0.01, the dot product is -1, m is
    // 1.01 and dx becomes -0.01. A step already leaving faster than e is not changed.
    const float m = e - (dx * n->x + dy * n->y + dz * n->z);
    if (m > 0.0f) {
      dx += n->x * m;
      dy += n->y * m;
      dz += n->z * m;
    }
    hit = 1;
  }
  memory::Ref<Vec3f>(position) = q;
  // Copied whether or not there was a hit, so a caller should look at the result before using the
  // normal.
  if (normalOut) memory::Ref<Vec3f>(normalOut) = *n;
  return hit;
}
GUEST_ROUTINE(0x59CD8, SweepTestObjects, Cdecl);

uint32_t InvokeEventHook(X86Context& c, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6) {
  // Copied once, so the value tested is the value called. With no hook installed the result is 0.
  const uint32_t hook = EventHook;
  if (hook == 0) return 0;
  return guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(c, hook, a1, a2, a3,
                                                                                                    a4, a5, a6);
}
GUEST_ROUTINE(0x59653, InvokeEventHook, Cdecl);

// Replaces any earlier routine; passing 0 turns the hook off.
void SetEventHook(uint32_t routine) { EventHook = routine; }
GUEST_ROUTINE(0x59681, SetEventHook, Cdecl);

int32_t CompareByTableKey(uint32_t a, uint32_t b) {
  // The arguments are addresses of entries whose first byte is an index into the 12-byte records:
  // index 3 reads the key at offset 36.
  const uint32_t ka = memory::Load32(kDrawEntryTable + 12 * uint32_t(memory::Load8(a)));
  const uint32_t kb = memory::Load32(kDrawEntryTable + 12 * uint32_t(memory::Load8(b)));
  // Compares the unsigned keys directly, because a difference cast to signed would order 0 and
  // 0xFFFFFFFF the wrong way round.
  return ka > kb ? 1 : (ka < kb ? -1 : 0);
}
GUEST_ROUTINE(0x590A5, CompareByTableKey, Cdecl);

float AuxRandomFloat() {
  // A linear congruential step that wraps modulo 2^32. The result uses the upper 16 bits, as the
  // low bits of such a generator repeat after short periods.
  const uint32_t state = AuxRandomState * 1664525u + 1013904223u;
  AuxRandomState = state;
  return float(state >> 16) * kAuxRandomScale();
}
GUEST_ROUTINE(0x590D6, AuxRandomFloat, guest::Conv<guest::kResultXmm0>);

uint32_t GetByteSetting() { return ByteSetting; }
GUEST_ROUTINE(0x59097, GetByteSetting, Cdecl);

uint32_t GetByteSettingMax() { return 250; }
GUEST_ROUTINE(0x5909F, GetByteSettingMax, Cdecl);

void ResolveCachedPackItems(X86Context& c, uint32_t table, uint32_t names) {
  if (names != 0) {
    // Index 0 of names is not read, which keeps the indices in step with the table, whose first 8
    // bytes are a header. Two names go to offsets 8 and 16, and the closing zero to 24.
    uint32_t i = 1;
    for (; memory::Load32(names + 4 * i) != 0; ++i) memory::Store32(table + 8 * i, memory::Load32(names + 4 * i));
    memory::Store32(table + 8 * i, 0);
  }
  // The header's second word holds the generation the items were looked up for. While it equals
  // PackGeneration the lookups are skipped.
  if (table == 0 || memory::Load32(table + 4) == PackGeneration) return;
  for (uint32_t entry = table + 8; memory::Load32(entry) != 0; entry += 8)
    memory::Store32(entry + 4, FindExpectedPackItem(c, "objects", "item", memory::Load32(table), memory::Load32(entry)));
  // Stamped after the lookups, so the table counts as current only once its entries are filled.
  memory::Store32(table + 4, PackGeneration);
}
GUEST_ROUTINE(0x59E7A, ResolveCachedPackItems, Cdecl);

// Two bodies of the unit that nothing calls directly: one returns at once and removes 24
// bytes of arguments, the other returns 0 and removes 8.
void ReturnPopping24(X86Context& c) { c.esp += 4 + 24; }
GUEST_ROUTINE(0x59EDF, ReturnPopping24, guest::Raw);

void ReturnZeroPopping8(X86Context& c) {
  c.eax = 0;
  // The extra 4 bytes drop the return address, which a raw routine has to remove itself along with
  // the arguments.
  c.esp += 4 + 8;
}
GUEST_ROUTINE(0x59EE2, ReturnZeroPopping8, guest::Raw);

}  // namespace core
