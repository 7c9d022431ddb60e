/*
 * Runs path searches for game objects over a small set of slots, spread across updates, with a
 * ring queue for requests that find no slot. A request compares start and goal cells, moves a
 * requester out of a blocked cell or adjusts a blocked goal, then starts a search or queues
 * itself. The update retries the queue's head, steps the slots in turn until a deadline passes,
 * and hands finished waypoints to the requester's listener. Service, slots and queue live in guest
 * memory and are reached by address. The count of running searches and the requester handles must
 * stay in step, since both decide which slots are free.
 */
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/core/paths.h"
#include "title/math/constants.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Each entry gives a guest address, a calling convention and a signature, and is called like a
// function with the context first. For the Thiscall ones the first argument is the address of the
// object worked on.
constexpr Entry<0x6286D, Cdecl, void(uint32_t object, uint32_t goalObject)> kServiceMoveOutToward;
constexpr Entry<0x636B1, Cdecl, uint32_t(uint32_t result, uint32_t requester, uint32_t goalObject, uint32_t ignore)>
    kServiceFindFreeNearObject;
constexpr Entry<0x63877, Thiscall,
                uint8_t(uint32_t search, int32_t start, int32_t goal, float radius, float goalRadius, uint32_t ignore,
                        uint32_t kind)>
    kServiceSearchBegin;
constexpr Entry<0x64319, Thiscall, uint8_t(uint32_t search)> kServiceSearchStep;
constexpr Entry<0x62371, Thiscall, void(uint32_t search)> kServiceSearchReset;
constexpr Entry<0x62393, Thiscall, void(uint32_t search)> kServiceSearchFreeLists;
constexpr Entry<0x63125, Thiscall, void(uint32_t search)> kServiceSearchClear;
constexpr Entry<0x624D8, Thiscall, void(uint32_t search)> kServiceSearchFreeOpen;
constexpr Entry<0x4547A, Cdecl, bool()> kServiceGameplaySuspended;

PathSlot& Slot(uint32_t slot) { return memory::Ref<PathSlot>(slot); }
uint32_t SlotAt(const PathService& s, int32_t k) { return s.slots + uint32_t(k) * sizeof(PathSlot); }

uint32_t ServicePosition(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o);
}
float ServiceRadius(X86Context& c, uint32_t o) {
  return float(guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, kSlotRadius), o));
}

// The requester's path listener: its animation member's slot 11; slot 5 takes (list, count).
void TellPathListener(X86Context& c, uint32_t object, uint32_t list, int32_t count) {
  const uint32_t member = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotAnimation), object);
  const uint32_t listener = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(member, 11), member);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, int32_t)>(c, VirtualSlot(listener, 5), listener, list, count);
}

// The two words at cells only receive the callee's secondary output and are dropped with the
// frame; callers compare the returned cell index alone.
int32_t CellOfPosition(X86Context& c, uint32_t position) {
  guest::StackFrame frame(c);
  const uint32_t cells = frame.Alloc(8);
  return kNavPositionToCell(c, position, cells, cells + 4);
}

// Starts a search for the requester in the first slot that holds it or is free (step 7 of a
// request); false when it has to be queued.
bool StartInSlots(X86Context& c, uint32_t self, uint32_t requester, uint32_t goal, float goalRadius, uint32_t ignore,
                  uint32_t kind) {
  PathService& s = memory::Ref<PathService>(self);
  // With every slot running the request goes to the queue, even when the requester already holds
  // one of the slots.
  if (s.running > kPathSlotCount - 1) return false;
  for (int32_t k = 0; k < kPathSlotCount; ++k) {
    const uint32_t slot = SlotAt(s, k);
    if (ObjectHandleIs(slot + offsetof(PathSlot, requester), requester)) {
      // A requester that already holds this slot has its search restarted in place. The slot is
      // already counted, so running stays as it is.
      PathSlot::Start(c, slot, goal, goalRadius, ignore, kind);
      return true;
    }
    if (Slot(slot).requester != 0) continue;
    // The handle must be set before Start, which takes no requester argument and reads it from the
    // slot.
    math::kObjectHandleSet(c, slot + offsetof(PathSlot, requester), requester);
    if (PathSlot::Start(c, slot, goal, goalRadius, ignore, kind)) {
      ++s.running;
      return true;
    }
    // Emptying the handle makes the slot read as free again. running was not raised on this path,
    // so it needs no correction.
    math::kObjectHandleSet(c, slot + offsetof(PathSlot, requester), 0);
    return false;
  }
  return false;
}

// Everything of a request but its two handles.
void CopyRequestFields(uint32_t self, uint32_t from) {
  // The handles are left to the caller because they are links, not plain values: Assign and
  // CopyConstruct each treat them differently.
  PathRequest& r = memory::Ref<PathRequest>(self);
  const PathRequest& f = memory::Ref<PathRequest>(from);
  r.goal = f.goal;
  r.ignoreMask = f.ignoreMask;
  r.heuristic = f.heuristic;
  r.hasPosition = f.hasPosition;
}

}  // namespace

// Follows the handle to its link node and compares the node's value with the object. An empty
// handle counts as holding 0, so asking about object 0 answers 1 for it.
uint8_t ObjectHandleIs(uint32_t handle, uint32_t object) {
  const uint32_t node = memory::Load32(handle);
  const uint32_t target = node ? memory::Ref<LinkNode>(node).value : 0;
  return target == object ? 1 : 0;
}
GUEST_ROUTINE(0x61EF6, ObjectHandleIs, Cdecl);

// --- Requests -------------------------------------------------------------------------------

uint32_t PathRequest::Construct(X86Context& c, uint32_t self) {
  math::kObjectHandleInit(c, self + offsetof(PathRequest, requester));
  math::kObjectHandleInit(c, self + offsetof(PathRequest, goalObject));
  memory::Ref<PathRequest>(self).goal = {0.0f, 0.0f, 0.0f};
  return self;
}
GUEST_ROUTINE(0x637FF, PathRequest::Construct, Thiscall);

void PathRequest::Destroy(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, self + offsetof(PathRequest, goalObject));
  math::kReleaseLinks(c, self + offsetof(PathRequest, requester));
}
GUEST_ROUTINE(0x636F0, PathRequest::Destroy, Thiscall);

// Both sides must already be constructed, since the destination's handles are reassigned rather
// than set up.
uint32_t PathRequest::Assign(X86Context& c, uint32_t self, uint32_t from) {
  kObjectHandleAssignFrom(c, self + offsetof(PathRequest, requester), from + offsetof(PathRequest, requester));
  kObjectHandleAssignFrom(c, self + offsetof(PathRequest, goalObject), from + offsetof(PathRequest, goalObject));
  CopyRequestFields(self, from);
  return self;
}
GUEST_ROUTINE(0x630E3, PathRequest::Assign, Thiscall);

// The destination may be raw storage, as it is when Update passes a fresh stack block through Pop.
// The result owns its own handles and needs a Destroy.
uint32_t PathRequest::CopyConstruct(X86Context& c, uint32_t self, uint32_t from) {
  kCopyObjectHandle(c, self + offsetof(PathRequest, requester), from + offsetof(PathRequest, requester));
  kCopyObjectHandle(c, self + offsetof(PathRequest, goalObject), from + offsetof(PathRequest, goalObject));
  CopyRequestFields(self, from);
  return self;
}
GUEST_ROUTINE(0x63825, PathRequest::CopyConstruct, Thiscall);

// The entries lie at the very start of the queue, so entry i is found at self plus i times the
// entry size, here and in the methods below.
uint32_t PathRequestQueue::Construct(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < kPathQueueCapacity; ++i) PathRequest::Construct(c, self + uint32_t(i) * sizeof(PathRequest));
  PathRequestQueue& q = memory::Ref<PathRequestQueue>(self);
  q.head = q.tail = q.count = 0;
  return self;
}
GUEST_ROUTINE(0x63F95, PathRequestQueue::Construct, Thiscall);

// Gives the address of the oldest entry without removing it, or 0 when the queue is empty. The
// entry stays in place until Pop.
uint32_t PathRequestQueue::Front(uint32_t self) {
  const PathRequestQueue& q = memory::Ref<PathRequestQueue>(self);
  if (q.count < 1) return 0;
  return self + uint32_t(q.head) % kPathQueueCapacity * sizeof(PathRequest);
}
GUEST_ROUTINE(0x62F20, PathRequestQueue::Front, Thiscall);

namespace {

// The entry a new request goes into, or 0 when the requester is queued already or the queue
// is full (the request is then lost).
uint32_t PathQueueFreeEntry(uint32_t self, uint32_t requester) {
  // The scan covers every entry, not just those between head and tail. Pop empties the requester
  // of the entry it takes, so a request that has been popped no longer matches.
  for (int32_t i = 0; i < kPathQueueCapacity; ++i)
    if (ObjectHandleIs(self + uint32_t(i) * sizeof(PathRequest) + offsetof(PathRequest, requester), requester))
      return 0;
  const PathRequestQueue& q = memory::Ref<PathRequestQueue>(self);
  if (q.count > kPathQueueCapacity - 1) return 0;
  return self + uint32_t(q.tail) % kPathQueueCapacity * sizeof(PathRequest);
}

// Must follow the filling of the entry returned by PathQueueFreeEntry. A tail of
// kPathQueueCapacity - 1 wraps to 0. Head and tail are equal both when the queue is empty and when
// it is full, so count is what tells the two apart.
void PathQueueAdvanceTail(uint32_t self) {
  PathRequestQueue& q = memory::Ref<PathRequestQueue>(self);
  q.tail = int32_t((uint32_t(q.tail) + 1) % kPathQueueCapacity);
  ++q.count;
}

}  // namespace

void PathRequestQueue::PushPosition(X86Context& c, uint32_t self, uint32_t requester, uint32_t goal, uint32_t ignore,
                                    uint32_t kind) {
  const uint32_t e = PathQueueFreeEntry(self, requester);
  if (e == 0) return;
  math::kObjectHandleSet(c, e + offsetof(PathRequest, requester), requester);
  PathRequest& r = memory::Ref<PathRequest>(e);
  r.goal = memory::Ref<math::Vec3f>(goal);
  // Entries are reused, and Update looks at goalObject first; a handle left from an earlier
  // request would turn this one into a request for an object.
  math::kObjectHandleSet(c, e + offsetof(PathRequest, goalObject), 0);
  // Only the low 16 bits of ignore and the low 8 of kind survive queuing: an ignore of 0x12345 is
  // kept as 0x2345.
  r.ignoreMask = uint16_t(ignore);
  r.heuristic = uint8_t(kind);
  r.hasPosition = 1;
  PathQueueAdvanceTail(self);
}
GUEST_ROUTINE(0x62F39, PathRequestQueue::PushPosition, Thiscall);

// Queues the object itself and no position, so a later retry aims at wherever the object is by
// then.
void PathRequestQueue::PushObject(X86Context& c, uint32_t self, uint32_t requester, uint32_t goalObject,
                                  uint32_t ignore, uint32_t kind) {
  const uint32_t e = PathQueueFreeEntry(self, requester);
  if (e == 0) return;
  math::kObjectHandleSet(c, e + offsetof(PathRequest, requester), requester);
  PathRequest& r = memory::Ref<PathRequest>(e);
  r.goal = {0.0f, 0.0f, 0.0f};
  math::kObjectHandleSet(c, e + offsetof(PathRequest, goalObject), goalObject);
  r.ignoreMask = uint16_t(ignore);
  r.heuristic = uint8_t(kind);
  // If the goal object's handle becomes empty while the request waits, this zero makes Update drop
  // the request instead of heading for the zeroed goal.
  r.hasPosition = 0;
  PathQueueAdvanceTail(self);
}
GUEST_ROUTINE(0x63003, PathRequestQueue::PushObject, Thiscall);

// Moves the oldest request into result by way of a local copy on the guest stack. On an empty
// queue the result has an empty requester. Either way result is constructed here and the caller
// must Destroy it.
uint32_t PathRequestQueue::Pop(X86Context& c, uint32_t self, uint32_t result) {
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(sizeof(PathRequest));
  PathRequest::Construct(c, local);
  math::kObjectHandleSet(c, local + offsetof(PathRequest, requester), 0);
  PathRequestQueue& q = memory::Ref<PathRequestQueue>(self);
  if (q.count > 0) {
    const uint32_t head = self + uint32_t(q.head) % kPathQueueCapacity * sizeof(PathRequest);
    PathRequest::Assign(c, local, head);
    // Lets the same requester be queued again, because PathQueueFreeEntry refuses one that is
    // found in any entry.
    math::kObjectHandleSet(c, head + offsetof(PathRequest, requester), 0);
    q.head = int32_t((uint32_t(q.head) + 1) % kPathQueueCapacity);
    --q.count;
  }
  // The copy has to be taken before the local's handles are released on the next line.
  PathRequest::CopyConstruct(c, result, local);
  PathRequest::Destroy(c, local);
  return result;
}
GUEST_ROUTINE(0x63FBF, PathRequestQueue::Pop, Thiscall);

// --- Slots ----------------------------------------------------------------------------------

uint32_t PathSlot::Construct(X86Context& c, uint32_t self) {
  math::kObjectHandleInit(c, self + offsetof(PathSlot, requester));
  PathSlot& s = Slot(self);
  s.startCell = s.goalCell = -1;
  s.word12 = 0;
  s.count = 0;
  s.active = 0;
  // The allocation may fail and leave search at 0. The slot still exists then, and the methods
  // below test search before using it.
  s.search = kAllocWithTagA(c, sizeof(PathSearch));
  if (s.search) kServiceSearchReset(c, s.search);
  return self;
}
GUEST_ROUTINE(0x63346, PathSlot::Construct, Thiscall);

// A slot whose search could not be allocated never starts one.
void PathSlot::Reset(X86Context& c, uint32_t self) {
  // Goes further than ClearPath: the requester, the two cells and the active flag are dropped as
  // well. It does not touch the service's running count, which PathService::Reset sets to zero
  // itself.
  if (Slot(self).search) kServiceSearchClear(c, Slot(self).search);
  math::kObjectHandleSet(c, self + offsetof(PathSlot, requester), 0);
  PathSlot& s = Slot(self);
  s.startCell = s.goalCell = -1;
  s.count = 0;
  s.word12 = 0;
  s.active = 0;
}
GUEST_ROUTINE(0x63385, PathSlot::Reset, Thiscall);

namespace {

// Overwrites x and y of the waypoints in use and leaves z alone. The second loop bound keeps the
// writes inside the array whatever count holds.
void ClearWaypoints(PathSlot& s) {
  const float none = math::kMinusOne();
  for (int32_t i = 0; i < s.count && i < kPathWaypointCapacity; ++i) {
    s.waypoints[i].x = none;
    s.waypoints[i].y = none;
  }
  s.count = 0;
}

}  // namespace

// Frees the search's lists and empties the waypoints but keeps the requester, the cells and the
// active flag.
void PathSlot::ClearPath(X86Context& c, uint32_t self) {
  if (Slot(self).search) kServiceSearchFreeLists(c, Slot(self).search);
  ClearWaypoints(Slot(self));
}
GUEST_ROUTINE(0x624FD, PathSlot::ClearPath, Thiscall);

// Needs the requester handle set beforehand. On success the requester is left out of the world
// index, and the next Step puts it back; on failure it is put back here. A slot without a search
// fails in the same way as a search that refuses to begin.
uint8_t PathSlot::Start(X86Context& c, uint32_t self, uint32_t goal, float goalRadius, uint32_t ignore,
                        uint32_t kind) {
  ClearWaypoints(Slot(self));
  const uint32_t requester = kObjectHandleGet(c, self + offsetof(PathSlot, requester));
  kWorldIndexRemove(c, requester);
  guest::StackFrame frame(c);
  const uint32_t cells = frame.Alloc(8);
  const uint32_t position = ServicePosition(c, requester);
  // Both footprint calls write to the same two scratch words, so the second overwrites the first;
  // only the returned cell indices are kept. The requester's radius sizes the start and goalRadius
  // sizes the target.
  const int32_t start = kNavFootprintCell(c, position, ServiceRadius(c, requester), cells, cells + 4);
  const int32_t target = kNavFootprintCell(c, goal, goalRadius, cells, cells + 4);
  Slot(self).startCell = start;
  Slot(self).goalCell = target;
  const uint32_t search = Slot(self).search;
  if (search && kServiceSearchBegin(c, search, start, target, ServiceRadius(c, requester), goalRadius, ignore, kind)) {
    Slot(self).active = 1;
    return 1;
  }
  Slot(self).active = 0;
  kWorldIndexInsert(c, requester);
  return 0;
}
GUEST_ROUTINE(0x63A9B, PathSlot::Start, Thiscall);

// Advances the search by one step, with the requester out of the world index for just that long.
// Any result other than kPathNone or kPathFinished leaves the slot active for a later call. The
// requester handle and the running count are left to Update, which settles them from the returned
// value.
uint8_t PathSlot::Step(X86Context& c, uint32_t self) {
  const uint32_t requester = kObjectHandleGet(c, self + offsetof(PathSlot, requester));
  kWorldIndexRemove(c, requester);
  const uint32_t search = Slot(self).search;
  // A slot whose search could not be allocated when it was built has none to step: it answers
  // no path, and the slot goes idle.
  const uint8_t r = search ? kServiceSearchStep(c, search) : kPathNone;
  kWorldIndexInsert(c, requester);
  if (r == kPathNone) {
    Slot(self).active = 0;
  } else if (r == kPathFinished) {
    BuildWaypoints(c, self);
    Slot(self).active = 0;
  }
  return r;
}
GUEST_ROUTINE(0x643A0, PathSlot::Step, Thiscall);

// The parent chain runs from the best node back toward the start; it is turned round in place
// (at most 17 links) so the waypoints can be written from its far end.
void PathSlot::BuildWaypoints(X86Context& c, uint32_t self) {
  const uint32_t search = Slot(self).search;
  if (search == 0) return;
  const uint32_t best = memory::Ref<PathSearch>(search).best;
  if (best == 0) return;
  const uint32_t level = memory::Load32(kCurrentLevel);
  const NavGrid g = level ? memory::Ref<NavGrid>(level + kLevelNavGrid) : NavGrid{};
  // Turns a node's grid cell into world coordinates: column 3 with an originColumn of 10 gives x =
  // 13 * kNavCellSize. The z value is always 0.
  auto write = [&](int32_t i, uint32_t node) {
    const PathNode& n = memory::Ref<PathNode>(node);
    Slot(self).waypoints[i] = {float((n.column + g.originColumn) * kNavCellSize),
                               float((n.row + g.originRow) * kNavCellSize), 0.0f};
  };
  PathNode& b = memory::Ref<PathNode>(best);
  // A best node without a parent is the whole chain, so the path is that single waypoint.
  if (b.parent == 0) {
    write(0, best);
    Slot(self).count = 1;
  } else {
    uint32_t head = best, up = b.parent;
    // Makes the best node the end of the reversed chain. If it kept its parent, it and that parent
    // would point at each other and the write loop would go back and forth until the array was
    // full.
    b.parent = 0;
    // For a chain C to B to A with C best, the first pass points B at C and the second points A at
    // B, leaving head at A. The waypoints then come out as A, B, C. Nodes beyond the limit, at the
    // start's end, are left off.
    for (int32_t k = 0; up != 0 && k < kPathDepthLimit + 1; ++k) {
      PathNode& a = memory::Ref<PathNode>(up);
      const uint32_t next = a.parent;
      a.parent = head;
      head = up;
      up = next;
    }
    int32_t count = 0;
    // Writing stops at the array's capacity, so a longer chain loses waypoints at the goal's end.
    for (uint32_t n = head; n && count < kPathWaypointCapacity; n = memory::Ref<PathNode>(n).parent) write(count++, n);
    Slot(self).count = count;
  }
  // Comes after the last read of the nodes, as the loops above still walk them.
  kServiceSearchFreeOpen(c, search);
}
GUEST_ROUTINE(0x62532, PathSlot::BuildWaypoints, Thiscall);

// --- The service ----------------------------------------------------------------------------

uint8_t PathService::RequestToPosition(X86Context& c, uint32_t self, uint32_t requester, uint32_t goal,
                                       uint32_t ignore, uint32_t kind) {
  const int32_t goalCell = CellOfPosition(c, goal);
  if (goalCell == CellOfPosition(c, ServicePosition(c, requester))) {
    // An empty list with count 0 is also what Update sends when a search finds no path.
    TellPathListener(c, requester, 0, 0);
    return 0;
  }
  kWorldIndexRemove(c, requester);
  if (kNavIsPositionBlocked(c, ServicePosition(c, requester), 0, -1)) {
    // No search is started from a blocked cell; the requester is moved out instead and the request
    // counts as handled.
    kMoveOutOfBlockedCell(c, requester, goal, kNavHalfCellShift());
    kWorldIndexInsert(c, requester);
    return 1;
  }
  guest::StackFrame frame(c);
  const uint32_t target = frame.Alloc(sizeof(FreePosition));
  // Works on a copy, so an open goal is used unchanged and a blocked one can be replaced without
  // writing to the caller's memory. In a retry from Update that memory is the queue entry itself.
  memory::Ref<math::Vec3f>(target) = memory::Ref<math::Vec3f>(goal);
  if (kNavIsPositionBlocked(c, goal, ignore, -1))
    kFindFreePositionNear(c, target, requester, goal, kNavOutlineStep(), ignore);
  if (StartInSlots(c, self, requester, target, 0.0f, ignore, kind)) return 1;
  // Stores the adjusted target, not the original goal. In a retry from Update the requester is
  // still in the queue, so this push adds nothing and the request keeps its place at the head.
  PathRequestQueue::PushPosition(c, memory::Ref<PathService>(self).queue, requester, target, ignore, kind);
  // Only the queued case restores the requester here; after a successful start that is left to
  // Step.
  kWorldIndexInsert(c, requester);
  return 0;
}
GUEST_ROUTINE(0x63B8D, PathService::RequestToPosition, Thiscall);

uint8_t PathService::RequestToObject(X86Context& c, uint32_t self, uint32_t requester, uint32_t goalObject,
                                     uint32_t ignore, uint32_t kind) {
  const int32_t goalCell = CellOfPosition(c, ServicePosition(c, goalObject));
  const float goalRadius = ServiceRadius(c, goalObject);
  if (goalCell == CellOfPosition(c, ServicePosition(c, requester))) {
    TellPathListener(c, requester, 0, 0);
    return 0;
  }
  kWorldIndexRemove(c, requester);
  if (kNavIsPositionBlocked(c, ServicePosition(c, requester), ignore, -1)) {
    kServiceMoveOutToward(c, requester, goalObject);
    kWorldIndexInsert(c, requester);
    return 1;
  }
  // Takes the goal object out of the index as well, so that its own entry is absent while its
  // position is tested and the search begins. Both exits below must put it back.
  kWorldIndexRemove(c, goalObject);
  guest::StackFrame frame(c);
  const uint32_t target = frame.Alloc(sizeof(FreePosition));
  memory::Ref<math::Vec3f>(target) = memory::Ref<math::Vec3f>(ServicePosition(c, goalObject));
  if (kNavIsPositionBlocked(c, target, ignore, -1))
    kServiceFindFreeNearObject(c, target, requester, goalObject, ignore);
  // Passes the object's radius on as the goal radius, where a request to a position passes 0.
  if (StartInSlots(c, self, requester, target, goalRadius, ignore, kind)) {
    kWorldIndexInsert(c, goalObject);
    return 1;
  }
  PathRequestQueue::PushObject(c, memory::Ref<PathService>(self).queue, requester, goalObject, ignore, kind);
  kWorldIndexInsert(c, requester);
  kWorldIndexInsert(c, goalObject);
  return 0;
}
GUEST_ROUTINE(0x63D59, PathService::RequestToObject, Thiscall);

uint8_t RequestPathToPosition(X86Context& c, uint32_t requester, uint32_t goal, uint32_t ignore, uint32_t kind) {
  if (PathServicePointer == 0) return 1;
  return PathService::RequestToPosition(c, PathServicePointer, requester, goal, ignore, kind);
}
GUEST_ROUTINE(0x63F4F, RequestPathToPosition, Cdecl);

uint8_t RequestPathToObject(X86Context& c, uint32_t requester, uint32_t goalObject, uint32_t ignore, uint32_t kind) {
  if (PathServicePointer == 0) return 1;
  return PathService::RequestToObject(c, PathServicePointer, requester, goalObject, ignore, kind);
}
GUEST_ROUTINE(0x63F72, RequestPathToObject, Cdecl);

// Tries at most one queued request, then steps searches until none is running or the deadline has
// passed.
void PathService::Update(X86Context& c, uint32_t self) {
  const double t0 = kGetTimeSeconds(c);
  const int32_t n = fpu::Truncate(fpu::Round(c, t0 * double(kPathBudgetScale())));
  // The subtraction is done unsigned so that it wraps rather than overflows: n = 5 gives
  // 0xFFFFFFFC, which reads back as -4. Each intermediate result is rounded on its own, so merging
  // the steps could change the deadline.
  const float deadline =
      float(fpu::Round(c, fpu::Round(c, double(int32_t(1u - uint32_t(n))) * double(kPathBudgetStep())) - double(math::kTwo())));
  PathService& s = memory::Ref<PathService>(self);
  const uint32_t head = PathRequestQueue::Front(s.queue);
  // With every slot running a retry could not start a search, so the head is left waiting.
  if (head != 0 && s.running <= kPathSlotCount - 1) {
    // This is a plain copy of the entry's words and takes no link of its own. It serves for tests
    // and plain fields, while the handles are resolved through the entry's own address.
    const PathRequest r = memory::Ref<PathRequest>(head);
    bool drop;
    if (r.goalObject != 0) {
      drop = r.requester == 0 ||
             RequestToObject(c, self, kObjectHandleGet(c, head + offsetof(PathRequest, requester)),
                             kObjectHandleGet(c, head + offsetof(PathRequest, goalObject)), r.ignoreMask,
                             r.heuristic) == 1;
    } else {
      // Reached with an empty goalObject. A request without a stored position has then lost its
      // goal object and is dropped, as is one whose requester is gone.
      drop = r.hasPosition == 0 || r.requester == 0 ||
             RequestToPosition(c, self, kObjectHandleGet(c, head + offsetof(PathRequest, requester)),
                               head + offsetof(PathRequest, goal), r.ignoreMask, r.heuristic) == 1;
    }
    if (drop) {
      // Pop hands back a request that holds handles; it is not needed any more, but its links must
      // still be released.
      guest::StackFrame frame(c);
      const uint32_t local = frame.Alloc(sizeof(PathRequest));
      PathRequestQueue::Pop(c, s.queue, local);
      PathRequest::Destroy(c, local);
    }
  }
  // Only the stepping is held back here; the queue's head has already had its try above.
  if (kGetStreamingBusyFlag2(c) != 0) return;
  for (;;) {
    // Ends the loop once nothing is left to step. This relies on running being lowered exactly
    // once per ended search; a count left too high would keep the loop visiting idle slots until
    // the deadline.
    if (memory::Ref<PathService>(self).running == 0) return;
    PathService& service = memory::Ref<PathService>(self);
    const uint32_t slot = SlotAt(service, int32_t(uint32_t(service.nextSlot) % kPathSlotCount));
    const uint32_t handle = slot + offsetof(PathSlot, requester);
    if (Slot(slot).requester != 0) {
      const uint32_t requester = kObjectHandleGet(c, handle);
      const uint8_t r = PathSlot::Step(c, slot);
      // The list is the slot's own waypoint array, which the next Start on this slot clears.
      if (r == kPathFinished) TellPathListener(c, requester, slot + offsetof(PathSlot, waypoints), Slot(slot).count);
      if (r == kPathNone) TellPathListener(c, requester, 0, 0);
      if (r == kPathNone || r == kPathFinished) {
        // Frees the slot for another requester, and so goes together with lowering running.
        math::kObjectHandleSet(c, handle, 0);
        --memory::Ref<PathService>(self).running;
      }
    } else if (Slot(slot).active) {
      // Its requester was destroyed while the search ran.
      math::kObjectHandleSet(c, handle, 0);
      --memory::Ref<PathService>(self).running;
      // Without this the next visit would find the slot active again and lower running a second
      // time.
      Slot(slot).active = 0;
    }
    PathService& after = memory::Ref<PathService>(self);
    // Moves on after idle slots too, with kPathSlotCount - 1 wrapping to 0. The index is kept
    // between updates, so the next one resumes with the following slot.
    after.nextSlot = int32_t((uint32_t(after.nextSlot) + 1) % kPathSlotCount);
    // The time is checked after a slot has been visited, so an update with a running search visits
    // at least one slot even if the deadline has already passed.
    if (kGetTimeSeconds(c) > double(deadline)) return;
  }
}
GUEST_ROUTINE(0x643E4, PathService::Update, Thiscall);

void UpdatePathService(X86Context& c) {
  if (PathServicePointer == 0) return;
  if (kServiceGameplaySuspended(c)) return;
  PathService::Update(c, PathServicePointer);
}
GUEST_ROUTINE(0x64565, UpdatePathService, Cdecl);

void PathService::ClearAllPaths(X86Context& c, uint32_t self) {
  for (int32_t k = 0; k < kPathSlotCount; ++k) PathSlot::ClearPath(c, SlotAt(memory::Ref<PathService>(self), k));
}
GUEST_ROUTINE(0x6262B, PathService::ClearAllPaths, Thiscall);

void PathService::ReleaseMemory(X86Context& c) {
  // The search lists are freed before the pools are trimmed. The trims run even when there is no
  // service.
  if (PathServicePointer != 0) ClearAllPaths(c, PathServicePointer);
  kBlockPoolTrim(c, kPathNodePool);
  kBlockPoolTrim(c, kPathStackPool);
}
GUEST_ROUTINE(0x633B2, PathService::ReleaseMemory, Cdecl);

void PathService::Reset(X86Context& c) {
  const uint32_t self = PathServicePointer;
  if (self == 0) return;
  PathRequestQueue& q = memory::Ref<PathRequestQueue>(memory::Ref<PathService>(self).queue);
  q.head = q.tail = q.count = 0;
  for (int32_t k = 0; k < kPathSlotCount; ++k) PathSlot::Reset(c, SlotAt(memory::Ref<PathService>(self), k));
  PathService& s = memory::Ref<PathService>(self);
  // Every slot was made inactive just above, so no search is left to count.
  s.running = s.nextSlot = 0;
}
GUEST_ROUTINE(0x63867, PathService::Reset, Cdecl);

// Without memory for the service, its slots or its queue no service exists: requests then
// answer as handled and the update does nothing.
void PathService::Create(X86Context& c) {
  const uint32_t self = kAllocWithTag(c, sizeof(PathService), kPathServiceTag);
  // Each allocation is tried only if the one before it succeeded, so the single test of queue
  // below covers all three.
  const uint32_t slots = self ? kAllocWithTag(c, kPathSlotCount * sizeof(PathSlot), kPathSlotsTag) : 0;
  const uint32_t queue = slots ? kAllocWithTag(c, sizeof(PathRequestQueue), kPathQueueTag) : 0;
  if (queue == 0) {
    log::Print(log::kError, "game: no memory for the path service; objects will not find paths");
    PathServicePointer = 0;
    return;
  }
  memory::Ref<PathService>(self).slots = slots;
  for (int32_t k = 0; k < kPathSlotCount; ++k) PathSlot::Construct(c, slots + uint32_t(k) * sizeof(PathSlot));
  PathRequestQueue::Construct(c, queue);
  PathService& s = memory::Ref<PathService>(self);
  s.queue = queue;
  s.running = s.nextSlot = 0;
  // The pointer is set only once slots and queue are constructed, and before ReleaseMemory, which
  // reads it to reach the slots.
  PathServicePointer = self;
  ReleaseMemory(c);
}
GUEST_ROUTINE(0x642FF, PathService::Create, Cdecl);

}  // namespace core
