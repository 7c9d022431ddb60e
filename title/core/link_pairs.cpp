/*
 * Keeps relations as pairs of 16-byte nodes from a fixed pool, one node in each of two lists, tied
 * through partner so that releasing either frees both. A node's prev is the address of the word
 * that points to it, a head word or the previous node's next, so unlinking needs no special case
 * for the first node. Walks use a cursor that is itself linked in behind the current node, which
 * lets that node be released during the walk. InitLinkNodePool has to run before the first node is
 * taken.
 */
#include "title/core/link_pairs.h"

#include "title/core/game_object.h"

namespace core {
namespace {

LinkNode& LinkNodeAt(uint32_t address) { return memory::Ref<LinkNode>(address); }

// Unlinks a node from wherever it is: its prev word (a node's next or a head word)
// takes its next, and its next's prev takes its prev.
void Unlink(LinkNode& n) {
  // Zero links are skipped, and the node's own words stay as they were; the caller must relink or
  // overwrite them.
  if (n.prev) memory::Store32(n.prev, n.next);
  if (n.next) n.next->prev = n.prev;
}

// Whether a walk stops at this node: it carries an object that the mask lets through.
bool Accepted(const LinkNode& n, uint64_t mask) {
  // Cursors and the second node of a pair carry value 0. Skipping them keeps nested walks from
  // stopping at each other's cursors and keeps GetStateMask from being called on address 0.
  if (n.value == 0) return false;
  return (GameObject::GetStateMask(n.value) & mask) == 0;
}

uint64_t CursorMask(const LinkCursor& cursor) {
  return (uint64_t(cursor.maskHigh) << 32) | cursor.maskLow;
}

// Places the cursor right behind node f.
void PlaceCursorAfter(uint32_t cursor, uint32_t f) {
  LinkNode& c = LinkNodeAt(cursor);
  LinkNode& found = LinkNodeAt(f);
  c.next = found.next;
  c.prev = f;
  if (found.next) found.next->prev = cursor;
  found.next = cursor;
  // Marks the cursor as carrying no object, so walks pass over it.
  c.value = 0;
}

uint32_t FirstAccepted(uint32_t from, uint64_t mask) {
  for (uint32_t n = from; n; n = LinkNodeAt(n).next)
    if (Accepted(LinkNodeAt(n), mask)) return n;
  return 0;
}

// The pool runs dry only when the title holds more relations than it was built for.
uint32_t TakeNodeOrStop(X86Context& c) {
  uint32_t node = TakeFreeLinkNode();
  if (node == 0)
    runtime::Trap(&c, c.eip, "link node pool exhausted: all %u nodes are in use", kLinkNodeCount);
  return node;
}

}  // namespace

void InitLinkNodePool() {
  // Chains the nodes in address order through next; the last one gets 0, which ends the free list.
  for (uint32_t i = 0; i < kLinkNodeCount; ++i) {
    uint32_t node = kLinkNodePool + 16 * i;
    LinkNodeAt(node).next = (i + 1 < kLinkNodeCount) ? node + 16 : 0;
  }
  FreeLinkNodes = kLinkNodePool;
}
GUEST_ROUTINE(0x527FE, InitLinkNodePool, guest::Cdecl);

uint32_t TakeFreeLinkNode() {
  uint32_t node = FreeLinkNodes;
  // Only the list head moves on. The node still holds its old next, partner and value, so the
  // caller must set all it relies on.
  if (node) FreeLinkNodes = LinkNodeAt(node).next;
  return node;
}
GUEST_ROUTINE(0x52821, TakeFreeLinkNode, guest::Cdecl);

// The copy starts empty and copiedFrom is not read: a node has one pair of links and cannot be in
// two lists at once.
uint32_t LinkList::CopyConstruct(uint32_t self, uint32_t copiedFrom) {
  memory::Store32(self, 0);
  return self;
}
GUEST_ROUTINE(0x52834, LinkList::CopyConstruct, guest::Thiscall);

void InsertLinkAtHead(uint32_t head, uint32_t node) {
  LinkNode& n = LinkNodeAt(node);
  uint32_t first = memory::Load32(head);
  n.next = first;
  if (first) LinkNodeAt(first).prev = node;
  // The head word's address serves as prev, so a later unlink of this node updates the head
  // directly.
  n.prev = head;
  memory::Store32(head, node);
}
GUEST_ROUTINE(0x5283C, InsertLinkAtHead,
              guest::Conv<guest::kKeepsEax, guest::Reg::Eax, guest::Reg::Ecx>);

// Returns the value of the node passed in, which is 0 when that is the second node of a pair. Both
// nodes go back to the free list, the given one in front of its partner. Nodes made by
// InsertLinkAfter have no partner and go back alone.
uint32_t ReleaseLinkPair(uint32_t node) {
  LinkNode& n = LinkNodeAt(node);
  const uint32_t value = n.value;
  Unlink(n);
  uint32_t chain = FreeLinkNodes;
  if (uint32_t partner = n.partner) {
    LinkNode& m = LinkNodeAt(partner);
    Unlink(m);
    m.next = chain;
    chain = partner;
  }
  n.next = chain;
  FreeLinkNodes = node;
  return value;
}
GUEST_ROUTINE(0x5284F, ReleaseLinkPair, guest::Cdecl);

uint32_t ReleaseLinks(uint32_t head) {
  for (uint32_t n = memory::Load32(head); n;) {
    // Read before the release, which reuses next to chain the node into the free list.
    uint32_t next = LinkNodeAt(n).next;
    ReleaseLinkPair(n);
    n = next;
  }
  return 0;
}
GUEST_ROUTINE(0x528A8, ReleaseLinks, guest::Cdecl);

uint32_t LinkPair(X86Context& c, uint32_t headA, uint32_t headB, uint32_t value) {
  // Both nodes are taken before either list is touched. Only the one in headA's list carries the
  // value, so walks stop there and pass over its partner in headB's list.
  uint32_t p = TakeNodeOrStop(c);
  uint32_t q = TakeNodeOrStop(c);
  InsertLinkAtHead(headA, p);
  InsertLinkAtHead(headB, q);
  LinkNodeAt(p).value = value;
  LinkNodeAt(q).value = 0;
  LinkNodeAt(p).partner = q;
  LinkNodeAt(q).partner = p;
  return p;
}
GUEST_ROUTINE(0x528C4, LinkPair, guest::Cdecl);

uint32_t InsertLinkAfter(X86Context& c, uint32_t head, uint32_t after, uint32_t value) {
  uint32_t node = TakeNodeOrStop(c);
  LinkNode& n = LinkNodeAt(node);
  // The pool does not clear nodes; an old partner left here would be freed together with this
  // node. When after is given, head is not used.
  n.partner = 0;
  n.value = value;
  if (after) {
    LinkNode& a = LinkNodeAt(after);
    n.prev = after;
    n.next = a.next;
    if (a.next) a.next->prev = node;
    SetLinkNext(after, node);
  } else {
    InsertLinkAtHead(head, node);
  }
  return node;
}
GUEST_ROUTINE(0x52900, InsertLinkAfter, guest::Cdecl);

uint32_t SetLinkNext(uint32_t node, uint32_t next) {
  LinkNodeAt(node).next = next;
  return next;
}
GUEST_ROUTINE(0x5292A, SetLinkNext, guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>);

// The masks are stored in the cursor for the later LinkCursorNext calls. On success the found node
// is the cursor's prev; when nothing is accepted the links are 0 and LinkCursorEnd does nothing.
// Old links are overwritten without unlinking, so a cursor still in a list must be ended first.
uint32_t LinkCursorFirst(uint32_t cursor, uint32_t head, uint32_t maskLow, uint32_t maskHigh) {
  LinkCursor& cur = memory::Ref<LinkCursor>(cursor);
  cur.maskLow = maskLow;
  cur.maskHigh = maskHigh;
  if (uint32_t found = FirstAccepted(memory::Load32(head), CursorMask(cur))) {
    PlaceCursorAfter(cursor, found);
  } else {
    cur.node.next = 0;
    cur.node.prev = 0;
    cur.node.value = 0;
  }
  return cursor;
}
GUEST_ROUTINE(0x5293A, LinkCursorFirst, guest::Thiscall);

void LinkCursorEnd(uint32_t cursor) {
  LinkNode& c = LinkNodeAt(cursor);
  if (c.next) c.next->prev = c.prev;
  if (c.prev) memory::Store32(c.prev, c.next);
}
GUEST_ROUTINE(0x5299D, LinkCursorEnd, guest::Thiscall);

uint32_t LinkCursorNext(uint32_t cursor) {
  LinkNode& c = LinkNodeAt(cursor);
  // The search starts behind the cursor, while its links still hold the position.
  const uint32_t found = FirstAccepted(c.next, CursorMask(memory::Ref<LinkCursor>(cursor)));
  const uint32_t behind = c.prev;
  // Out of its place; the word at prev is stored even when prev is 0, as the title does.
  if (c.next) c.next->prev = c.prev;
  memory::Store32(c.prev, c.next);
  if (found) {
    PlaceCursorAfter(cursor, found);
    return found;
  }
  // At the end of the list the cursor is left unlinked and the return value is its former prev,
  // not 0. The end therefore shows in the cursor's zero prev, not in the result.
  c.next = 0;
  c.prev = 0;
  return behind;
}
GUEST_ROUTINE(0x529B5, LinkCursorNext, guest::Thiscall);

void CheckLinkNodePool(uint32_t sourceText, uint32_t sourceLine) {
  // Zero is valid as the end of a list or a missing partner. Only next and partner are checked,
  // since prev may rightly be the address of a head word outside the pool.
  auto valid = [](uint32_t w) { return w == 0 || (w >= kLinkNodePool && w <= kLinkNodePoolEnd); };
  for (uint32_t i = 0; i < kLinkNodeCount; ++i) {
    const LinkNode& n = LinkNodeAt(kLinkNodePool + 16 * i);
    // The title forces an access fault for each bad word.
    if (!valid(n.next)) memory::Store8(0, 0);
    if (!valid(n.partner)) memory::Store8(0, 0);
  }
}
GUEST_ROUTINE(0x52A0F, CheckLinkNodePool, guest::Cdecl);

uint64_t GameObject::GetStateMask(uint32_t self) { return memory::Ref<GameObject>(self).StateMask(); }
GUEST_ROUTINE(0x5A26A, GameObject::GetStateMask, guest::Thiscall);

}  // namespace core
