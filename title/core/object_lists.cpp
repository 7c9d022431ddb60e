/*
 * Moves game objects between the lists that decide how often they are updated, and runs the
 * per-tick step over those lists. An object's state bits and its list node change together:
 * SetStateMask and the activation check go through the EnterListState functions, which share
 * EnterList. Retiring locks an object and queues it, and the next step deletes it before updating
 * the others. The step also sweeps far disposable objects when free allocations run low. Level
 * setup and teardown clear the shared counters, grids and name table in a fixed order.
 */
#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x59244, Cdecl, void(uint32_t object)> kListsMoveGridNodeToOverflow;
constexpr Entry<0x55075, Cdecl, int32_t()> kListsGetFreeAllocationCount;
constexpr Entry<0x5913D, Cdecl, void()> kListsClearPositionGrids;
constexpr Entry<0x5935E, Cdecl, void()> kListsClearObjectNameTable;
constexpr Entry<0x59238, Cdecl, void()> kListsDeleteAllGriddedObjects;
constexpr guest::EntryAddress<0x5B72C, guest::Cdecl, void()> kUpdateObjectsStepAt;
constexpr guest::EntryAddress<0x5B1BD, guest::Cdecl, void()> kDrawObjectsFrameAt;

GameObject& ListObj(uint32_t o) { return memory::Ref<GameObject>(o); }

void CallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, VirtualSlot(object, slot), object);
}

// Links the object into one list of the state and sets the state's bit, unless it is locked.
void EnterList(X86Context& c, uint32_t object, uint32_t head, uint8_t state) {
  GameObject& g = ListObj(object);
  if (g.stateMaskLow & kMaskLocked) return;
  // An object has one listMembership node, so the old link is released before the new one is
  // stored in the same field.
  if (g.listMembership) kReleaseLinkPair(c, g.listMembership);
  kLinkPair(c, head, object + offsetof(GameObject, listMembership), object);
  // Only the low byte is rewritten: its lower four bits stay and the upper four become the new
  // state. For example 0x48 entering state 0x10 becomes 0x18, so an object never keeps two list
  // states here.
  const uint8_t low = memory::Load8(object + offsetof(GameObject, stateMaskLow));
  memory::Store8(object + offsetof(GameObject, stateMaskLow), uint8_t((low & 0x0F) | state));
}

// The next of a set of lists in turn: the counter runs 1, 2, ..., count - 1, 0.
uint32_t NextRotatingList(int32_t& counter, int32_t count, uint32_t base) {
  // With a count of 15, counter 13 gives list 14 and counter 14 wraps to list 0.
  int32_t k = counter + 1;
  if (!(k < count)) k = 0;
  counter = k;
  return base + 4 * uint32_t(k);
}

// Walks one list with a cursor over the query mask: the cursor sits right behind the node of
// the current object, so the visit may release that node.
template <class Visit>
void WalkObjects(X86Context& c, uint32_t cursor, uint32_t head, Visit visit) {
  // The mask is read once per walk, so a visit that changes it does not affect the walk in
  // progress.
  const uint64_t mask = memory::Load64(kQueryExcludeMask);
  kLinkCursorFirst(c, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
  while (const uint32_t current = memory::Ref<LinkCursor>(cursor).node.prev) {
    visit(memory::Ref<LinkNode>(current).value);
    kLinkCursorNext(c, cursor);
  }
  // The cursor holds a list node in the caller's stack frame, so the walk has to be ended before
  // that frame goes away.
  kLinkCursorEnd(c, cursor);
}

void UpdateList(X86Context& c, uint32_t cursor, uint32_t head) {
  WalkObjects(c, cursor, head, [&](uint32_t o) { CallSlot(c, o, kSlotUpdate); });
}

// Deletes at most one far disposable object of one cell of the second grid.
void SweepFarObjectsInCell(X86Context& c, uint32_t head) {
  // The loop reads the next pointer from n after the body has run. Deleting an object can take its
  // node away, which is why the delete below is followed at once by a return.
  for (uint32_t n = memory::Load32(head); n; n = memory::Ref<LinkNode>(n).next) {
    const uint32_t o = memory::Ref<LinkNode>(n).value;
    if (o == 0) continue;
    const uint32_t position = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o);
    if (!(ListObj(o).stateMaskLow & kMaskDisposable)) continue;
    // The sweep flag waives the distance test but not the disposable bit checked above.
    if (memory::Load8(kSweepEverythingFlag) != 0 ||
        math::kVec3DistanceSquared(c, position, kViewPoint) > double(kFarObjectDistanceSquared())) {
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(o, kSlotDelete), o, 1);
      return;
    }
  }
}

}  // namespace

// Replaces both state masks and carries out what the changed bits imply: list moves, removal from
// the world index and a change of grid. The locked bit is taken from the old mask, so callers can
// neither set nor clear it here.
void GameObject::SetStateMask(X86Context& c, uint32_t self, uint32_t low, uint32_t high) {
  const uint32_t oldLow = ListObj(self).stateMaskLow, oldHigh = ListObj(self).stateMaskHigh;
  uint32_t n = (low & ~kMaskLocked) | (oldLow & kMaskLocked);
  if (n & kMaskListStates) {
    static constexpr void (*kEnter[4])(X86Context&, uint32_t) = {EnterListState10, EnterListState20,
                                                                 EnterListState40, EnterListState80};
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t bit = 0x10u << i;
      // The lowest newly set list bit wins and the others are dropped: old 0x20 with a request of
      // 0x30 enters list 0x10 and keeps just 0x10. The bit must also go into n, because the store
      // of n further down overwrites what EnterList wrote.
      if ((n & bit) && !(oldLow & bit)) {
        kEnter[i](c, self);
        n = (n & ~kMaskListStates) | bit;
        break;
      }
    }
  }
  if (n & (kMaskNotIndexed | kMaskRectangle)) kWorldIndexRemove(c, self);
  if ((ListObj(self).stateMaskLow & kMaskRectangle) && !(n & kMaskRectangle)) kWorldIndexRemove(c, self);
  if ((ListObj(self).stateMaskLow & kMaskIndexable) && !(n & kMaskIndexable)) kWorldIndexRemove(c, self);
  uint32_t h = high;
  // Bits 1 to 4 of the high mask exclude each other, and the first newly set one wins: old 2 with
  // a request of 6 leaves 4.
  for (uint32_t side : {2u, 4u, 8u, 0x10u}) {
    if ((h & side) && !(oldHigh & side)) {
      h &= ~(0x1Eu & ~side);
      break;
    }
  }
  // The masks are stored before the relinking below, because that call receives just the object
  // and the grid is chosen from its state bits.
  ListObj(self).stateMaskLow = n;
  ListObj(self).stateMaskHigh = h;
  // An object with none of these four bits gets 2 as its default.
  if ((h & 0x1E) == 0) ListObj(self).stateMaskHigh = h | 2;
  const bool wasSecond = oldLow & kMaskSecondGrid, isSecond = n & kMaskSecondGrid;
  if (wasSecond && !isSecond) kRelinkInPositionGrid(c, self);
  if (!wasSecond && isSecond) {
    kRelinkInPositionGrid(c, self);
    kWorldIndexRemove(c, self);
  }
}
GUEST_ROUTINE(0x5D91F, GameObject::SetStateMask, Thiscall);

void GameObject::EnterListState10(X86Context& c, uint32_t object) { EnterList(c, object, kListState10, 0x10); }
GUEST_ROUTINE(0x5A845, GameObject::EnterListState10, Cdecl);

// Spreads objects over a set of lists, of which the step updates one per tick. The locked test
// comes before the rotation so that a refused object does not use up a turn.
void GameObject::EnterListState20(X86Context& c, uint32_t object) {
  if (ListObj(object).stateMaskLow & kMaskLocked) return;
  int32_t counter = ListState20Counter;
  const uint32_t head = NextRotatingList(counter, kListState20Count, kListState20);
  ListState20Counter = counter;
  EnterList(c, object, head, 0x20);
}
GUEST_ROUTINE(0x5A88C, GameObject::EnterListState20, Cdecl);

void GameObject::EnterListState40(X86Context& c, uint32_t object) {
  if (ListObj(object).stateMaskLow & kMaskLocked) return;
  int32_t counter = ListState40Counter;
  const uint32_t head = NextRotatingList(counter, kListState40Count, kListState40);
  ListState40Counter = counter;
  EnterList(c, object, head, 0x40);
}
GUEST_ROUTINE(0x5A8F1, GameObject::EnterListState40, Cdecl);

void GameObject::EnterListState80(X86Context& c, uint32_t object) { EnterList(c, object, kListState80, 0x80); }
GUEST_ROUTINE(0x5A964, GameObject::EnterListState80, Cdecl);

// Takes the object off its list and clears all four list bits together, so mask and membership
// agree.
void GameObject::LeaveListState(X86Context& c, uint32_t object) {
  GameObject& g = ListObj(object);
  if (g.stateMaskLow & kMaskLocked) return;
  if (g.listMembership) kReleaseLinkPair(c, g.listMembership);
  ListObj(object).stateMaskLow &= ~kMaskListStates;
}
GUEST_ROUTINE(0x5A9AB, GameObject::LeaveListState, Cdecl);

// Queues the object for deletion instead of deleting it on the spot, so code still working with it
// can finish. The locked bit makes the EnterListState functions and LeaveListState refuse it from
// then on, and SetStateMask preserves that bit.
void GameObject::Retire(X86Context& c, uint32_t object) {
  if (object == kNullGameObject) return;
  if (ListObj(object).listMembership) kReleaseLinkPair(c, ListObj(object).listMembership);
  kLinkPair(c, kRetireList, object + offsetof(GameObject, referrers), object);
  kListsMoveGridNodeToOverflow(c, object);
  ListObj(object).stateMaskLow = (ListObj(object).stateMaskLow & ~0x10u) | kMaskLocked;
}
GUEST_ROUTINE(0x5AA98, GameObject::Retire, Cdecl);

void GameObject::MarkUnculled(X86Context& c, uint32_t object) {
  kLinkPair(c, kUnculledList, object + offsetof(GameObject, referrers), object);
  // Going through SetStateMask with the current masks keeps the other bits and applies its rules.
  SetStateMask(c, object, ListObj(object).stateMaskLow | kMaskUnculled, ListObj(object).stateMaskHigh);
}
GUEST_ROUTINE(0x5DBEF, GameObject::MarkUnculled, Cdecl);

// Moves the object to list 0x10 when it is closer than the radius to the view point or to an
// activation point, and returns whether it is. Outside, only an object in state 0x10 is moved to a
// 0x40 list; other states are left alone.
bool GameObject::UpdateActivationByDistance(X86Context& c, uint32_t object, int32_t radius) {
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12);
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotPosition), object);
  memory::MoveInGuest(p, at, 12);
  // The unsigned product avoids signed overflow. The largest radius whose square fits the signed
  // result is 46340.
  const int32_t r2 = int32_t(uint32_t(radius) * uint32_t(radius));
  bool inside = false;
  if (ActivateByViewPoint != 0) {
    inside = double(r2) > math::kVec3DistanceSquared(c, p, kViewPoint);
  } else {
    // The first point in range ends the loop, and a count of 0 leaves the object outside.
    const int32_t count = ActivationPointCount;
    for (int32_t i = 0; i < count && !inside; ++i)
      inside = double(float(r2)) > math::kVec3DistanceSquared(c, p, kActivationPoints + 12 * uint32_t(i));
  }
  if (inside) {
    if (!(ListObj(object).stateMaskLow & 0x10)) EnterListState10(c, object);
    return true;
  }
  if (ListObj(object).stateMaskLow & 0x10) EnterListState40(c, object);
  return false;
}
GUEST_ROUTINE(0x5A9D8, GameObject::UpdateActivationByDistance, Cdecl);

void DeleteRetiredObjects(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  WalkObjects(c, cursor, kRetireList, [&](uint32_t o) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(o, kSlotDelete), o, 1);
  });
}
GUEST_ROUTINE(0x5AAEB, DeleteRetiredObjects, Cdecl);

void UpdateObjectsStep(X86Context& c) {
  DeleteRetiredObjects(c);
  const int32_t tick = state::GameTick;
  // The free count is refreshed on every 64th tick and reused in between.
  if ((tick & 0x3F) == 0) FreeAllocationCount = kListsGetFreeAllocationCount(c);
  if (FreeAllocationCount <= 299) {
    // Each tick covers 16 cells, so the 14400 cells take 900 ticks. The column is advanced before
    // use: tick 1 gives s = 16 and visits columns 17 to 32 of row 0.
    const uint32_t s = (uint32_t(tick) * 16) & 0x0FFFFFF0u;
    uint32_t column = s % 120, row = (s / 120) % 120;
    for (int i = 0; i < 16; ++i) {
      if (++column > 119) {
        column = 0;
        if (++row > 119) row = 0;
      }
      SweepFarObjectsInCell(c, kSecondPositionGrid + 4 * (row * 120 + column));
    }
  }
  // Updates stop while the overlay state is not 0, but the deletions above still run.
  if (kGetOverlayState(c) == 0) {
    guest::StackFrame frame(c);
    const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
    UpdateList(c, cursor, kListState10);
    // One of 15 lists and one of 60 lists is updated per tick, so these objects get a turn every
    // 15th or 60th tick, while list 0x10 is walked each time.
    UpdateList(c, cursor, kListState20 + 4 * uint32_t(tick % 15));
    UpdateList(c, cursor, kListState40 + 4 * uint32_t(tick % 60));
    kUpdateRumbleRamp(c);
  }
}
GUEST_ROUTINE(0x5B72C, UpdateObjectsStep, Cdecl);

void InitGameObjectSystem(X86Context& c) {
  memory::FillGuest(kLevelParameters, 0, 16);
  memory::FillGuest(kLevelParameters + 16, 0, 8);
  memory::Store32(kLevelParameters + 24, 0);
  memory::StoreF32(kLevelParameters + 28, math::kMinusOne());
  memory::StoreF32(kLevelParameters + 32, 1.0f);
  kListsClearPositionGrids(c);
  // The callbacks are registered by guest address, so UpdateObjectsStep must stay bound to the
  // address held in kUpdateObjectsStepAt.
  kRegisterFrameCallback(c, kUpdateObjectsStepAt, 10, kObjectStepName, 0);
  kRegisterFrameCallback(c, kDrawObjectsFrameAt, 21, kObjectDrawName, 1);
  kListsClearObjectNameTable(c);
}
GUEST_ROUTINE(0x5DB38, InitGameObjectSystem, Cdecl);

void ResetObjectListCounters(X86Context& c) {
  ListState20Counter = 0;
  ListState40Counter = 0;
  // A count above 299 keeps the far-object sweep off until the step next refreshes the real
  // number.
  FreeAllocationCount = 100000;
  DeleteRetiredObjects(c);
}
GUEST_ROUTINE(0x5DBD2, ResetObjectListCounters, Cdecl);

void DestroyAllGameObjects(X86Context& c) {
  // Retired objects go first, then those still in the grids. The name table is cleared last, so
  // whatever the deletions leave in it is wiped too.
  ResetObjectListCounters(c);
  kListsDeleteAllGriddedObjects(c);
  kListsClearObjectNameTable(c);
}
GUEST_ROUTINE(0x5DDFC, DestroyAllGameObjects, Cdecl);

}  // namespace core
