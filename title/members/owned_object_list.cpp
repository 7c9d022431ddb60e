// OwnedObjectList's routines: construction and teardown, adding a component (which any
// listed component may refuse), searches by run-time type, and the broadcasts to every
// listed component.

#include "title/members/owned_object_list.h"

#include <functional>

#include "host/runtime/globals.h"
#include "title/core/link_pairs.h"
#include "title/libs/entries.h"
#include "title/members/member_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// Read from the guest image when it is called, so the factor follows what the image holds at that
// address.
constexpr guest::ImageConstant<float, 0x1B3D70> kListOne;
constexpr uint32_t kListSlotAccepts = 5;  // a new component's answer on one already listed

// Walks the list with a cursor on the guest stack; `visit` gets each node's value and
// returns false to stop the walk (the cursor is ended either way).
void ListWalk(X86Context& c, uint32_t self, const std::function<bool(uint32_t)>& visit) {
  guest::StackFrame frame(c);
  auto cursor = frame.New<core::LinkCursor>();
  // The cursor is set on the list's head and keeps the current node in its second word (+4), where
  // 0 means the end.
  core::kLinkCursorFirst(c, cursor.address, self + offsetof(OwnedObjectList, head), 0, 0);
  for (uint32_t node = memory::Load32(cursor.address + 4); node != 0;) {
    if (!visit(memory::Ref<core::LinkNode>(node).value)) break;
    // The step is taken after the visit and the node is read back from the cursor, not from the
    // node just visited, because the visit may have deleted the component that holds it.
    core::kLinkCursorNext(c, cursor.address);
    node = memory::Load32(cursor.address + 4);
  }
  core::kLinkCursorEnd(c, cursor.address);
}

}  // namespace

// Meant for raw memory: head is overwritten without releasing what it linked, so running this on a
// filled list would lose its components.
void BuildOwnedObjectListInPlace(uint32_t self) {
  OwnedObjectList& l = memory::Ref<OwnedObjectList>(self);
  l.vtable = kOwnedObjectListVtable;
  l.head = 0;
  l.factor = kListOne();
}

uint32_t OwnedObjectList::Construct(uint32_t self) {
  BuildOwnedObjectListInPlace(self);
  return self;
}
GUEST_ROUTINE(0x108702, OwnedObjectList::Construct, Thiscall);

// The components are deleted while head still links them; releasing the head first would leave the
// walk nothing to find. The table pointer is put back first, so a call through the list's table
// during the teardown reaches this class's routines.
void OwnedObjectList::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<OwnedObjectList>(self).vtable = kOwnedObjectListVtable;
  DeleteAll(c, self);
  math::kReleaseLinks(c, self + offsetof(OwnedObjectList, head));
}
GUEST_ROUTINE(0x10871C, OwnedObjectList::Destroy, Thiscall);

// A deleted component releases its own links, so its node leaves the list behind the cursor.
void OwnedObjectList::DeleteAll(X86Context& c, uint32_t self) {
  ListWalk(c, self, [&](uint32_t component) {
    // The flag 1 asks the component's deleting destructor to free the block as well as tear it
    // down.
    if (component != 0) MemberSlot<uint32_t(uint32_t, uint32_t)>(c, component, kObjDelete, 1u);
    return true;
  });
}
GUEST_ROUTINE(0x10525C, OwnedObjectList::DeleteAll, Thiscall);

// Touches the factor alone; the components stay listed and are not told.
void OwnedObjectList::Reset(uint32_t self) { memory::Ref<OwnedObjectList>(self).factor = kListOne(); }
GUEST_ROUTINE(0x10529B, OwnedObjectList::Reset, Thiscall);

// The newcomer is asked about the listed components one at a time, newest first, and its first 0
// ends the walk. An empty list therefore accepts whatever it is given.
uint8_t OwnedObjectList::Add(X86Context& c, uint32_t self, uint32_t component) {
  bool refused = false;
  ListWalk(c, self, [&](uint32_t listed) {
    if (listed == 0) return true;
    refused = MemberSlot<uint8_t(uint32_t, uint32_t)>(c, component, kListSlotAccepts, listed) == 0;
    return !refused;
  });
  // Leaves before the owner or a link is touched, so a refused component is still the caller's,
  // with its former links.
  if (refused) return 0;
  const uint32_t owner = core::kObjectHandleGet(c, component + 8);
  const uint32_t low = uint32_t(core::kGetStateMask(c, owner));
  // The owner enters the state when bit 0x80 is set and neither 0x8000 nor 0x200000 is: 0x10080
  // qualifies, 0x18080 does not.
  if ((low & 0x80) != 0 && (low & 0x208000) == 0) core::kEnterListState10(c, core::kObjectHandleGet(c, component + 8));
  // The component's old links are dropped before it is paired with this head, so it does not stay
  // tied to an earlier list.
  math::kReleaseLinks(c, component + 4);
  core::kLinkPair(c, self + offsetof(OwnedObjectList, head), component + 4, component);
  return 1;
}
GUEST_ROUTINE(0x1052A9, OwnedObjectList::Add, Thiscall);

uint32_t OwnedObjectList::FindSameType(X86Context& c, uint32_t self, uint32_t object) {
  const uint32_t type = crt::kTypeIdOfObject(c, object);
  // The search goes through slot 2 of the list's own table, so the list needs a valid table
  // pointer here, and a different table would change the search.
  return MemberSlot<uint32_t(uint32_t, uint32_t)>(c, self, 2, type);
}
GUEST_ROUTINE(0x10536F, OwnedObjectList::FindSameType, Thiscall);

// Types are compared with the runtime's type equality, not by address. The walk stops at the first
// match, so the newest of several components of one type is answered, and 0 when there is none.
uint32_t OwnedObjectList::FindByType(X86Context& c, uint32_t self, uint32_t type) {
  uint32_t found = 0;
  ListWalk(c, self, [&](uint32_t component) {
    if (component == 0) return true;
    if (crt::kTypeInfoEquals(c, crt::kTypeIdOfObject(c, component), type) != 0) found = component;
    return found == 0;
  });
  return found;
}
GUEST_ROUTINE(0x10538A, OwnedObjectList::FindByType, Thiscall);

// Index 0 is the newest component, so an index shifts when another is added. The counter starts at
// 0 and only grows, so a negative index, or one at or past the count, answers 0.
uint32_t OwnedObjectList::GetAt(X86Context& c, uint32_t self, int32_t index) {
  uint32_t found = 0;
  int32_t i = 0;
  ListWalk(c, self, [&](uint32_t component) {
    if (i++ != index) return true;
    found = component;
    return false;
  });
  return found;
}
GUEST_ROUTINE(0x1053E4, OwnedObjectList::GetAt, Thiscall);

// Counts nodes by walking the whole list, as no count is stored; a node whose value is 0 is
// counted too, just as GetAt counts it.
uint32_t OwnedObjectList::Count(X86Context& c, uint32_t self) {
  uint32_t n = 0;
  ListWalk(c, self, [&](uint32_t) {
    ++n;
    return true;
  });
  return n;
}
GUEST_ROUTINE(0x105428, OwnedObjectList::Count, Thiscall);

void OwnedObjectList::ForEachSlot0(X86Context& c, uint32_t self) {
  ListWalk(c, self, [&](uint32_t component) {
    MemberSlot<void(uint32_t)>(c, component, 0);
    return true;
  });
}
GUEST_ROUTINE(0x10545C, OwnedObjectList::ForEachSlot0, Thiscall);

// Every component is asked, even after one has answered.
uint8_t OwnedObjectList::AnySlot1(X86Context& c, uint32_t self, uint32_t argument) {
  uint8_t any = 0;
  ListWalk(c, self, [&](uint32_t component) {
    // A nonzero answer is reduced to 1, and the lambda still returns true so that the later
    // components get their step.
    if (MemberSlot<uint8_t(uint32_t, uint32_t)>(c, component, 1, argument) != 0) any = 1;
    return true;
  });
  return any;
}
GUEST_ROUTINE(0x105494, OwnedObjectList::AnySlot1, Thiscall);

// The argument is handed on unchanged, so the components share one record and a later one sees
// what an earlier one wrote to it.
void OwnedObjectList::ForEachSlot2(X86Context& c, uint32_t self, uint32_t argument) {
  ListWalk(c, self, [&](uint32_t component) {
    MemberSlot<void(uint32_t, uint32_t)>(c, component, 2, argument);
    return true;
  });
}
GUEST_ROUTINE(0x1054DE, OwnedObjectList::ForEachSlot2, Thiscall);

// Calls slot 4, although its entry lies before that of the slot 3 walk; the two take the same
// arguments, so mixing them up would not fail to compile.
void OwnedObjectList::ForEachSlot4(X86Context& c, uint32_t self, uint32_t argument) {
  ListWalk(c, self, [&](uint32_t component) {
    MemberSlot<void(uint32_t, uint32_t)>(c, component, 4, argument);
    return true;
  });
}
GUEST_ROUTINE(0x10551C, OwnedObjectList::ForEachSlot4, Thiscall);

void OwnedObjectList::ForEachSlot3(X86Context& c, uint32_t self, uint32_t argument) {
  ListWalk(c, self, [&](uint32_t component) {
    MemberSlot<void(uint32_t, uint32_t)>(c, component, 3, argument);
    return true;
  });
}
GUEST_ROUTINE(0x10555A, OwnedObjectList::ForEachSlot3, Thiscall);

}  // namespace members
