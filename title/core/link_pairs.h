#pragma once
// Link pairs: the title's doubly linked lists of 16-byte nodes taken from one fixed
// pool. A relation between two owners is two nodes, one in each owner's list, each
// naming the other as its partner; releasing either releases both. Walks use a cursor
// node inserted into the list, so they survive the release of any node.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace core {

struct LinkNode {
  Ptr<LinkNode> next;     // +0   next node, 0 at the end; in a free node the next free one
  uint32_t prev;          // +4   previous node, or the list's head word for the first node
  Ptr<LinkNode> partner;  // +8   the other node of the pair, 0 for a single node
  uint32_t value;         // +12  the object the relation stands for; 0 in second nodes
};
static_assert(sizeof(LinkNode) == 16);

// A list head: one word, the first node or 0. Owners embed it.
struct LinkList {
  uint32_t first;
  // LinkList::LinkList, the copy constructor: the copy starts empty, links are never
  // shared between two heads.
  static uint32_t CopyConstruct(uint32_t self, uint32_t copiedFrom);
};
static_assert(sizeof(LinkList) == 4);

struct LinkCursor {
  LinkNode node;     // +0   value always 0 while in a list
  uint32_t maskLow;  // +16  objects whose state mask shares a bit are skipped
  uint32_t maskHigh; // +20
};
static_assert(sizeof(LinkCursor) == 24 && offsetof(LinkCursor, maskHigh) == 20);

inline constexpr uint32_t kLinkNodeCount = 12192;
GUEST_DATA(kLinkNodePool, 0x2CCDC0, kLinkNodeCount * 16);
inline constexpr uint32_t kLinkNodePoolEnd = kLinkNodePool + kLinkNodeCount * 16;  // one past
// The first free node; free nodes are chained through next.
GUEST_GLOBAL(uint32_t, FreeLinkNodes, 0x2CCDB8);

void InitLinkNodePool();
uint32_t TakeFreeLinkNode();
void InsertLinkAtHead(uint32_t head, uint32_t node);
uint32_t ReleaseLinkPair(uint32_t node);
uint32_t ReleaseLinks(uint32_t head);
uint32_t LinkPair(X86Context& c, uint32_t headA, uint32_t headB, uint32_t value);
uint32_t InsertLinkAfter(X86Context& c, uint32_t head, uint32_t after, uint32_t value);
uint32_t SetLinkNext(uint32_t node, uint32_t next);
uint32_t LinkCursorFirst(uint32_t cursor, uint32_t head, uint32_t maskLow, uint32_t maskHigh);
void LinkCursorEnd(uint32_t cursor);
uint32_t LinkCursorNext(uint32_t cursor);
void CheckLinkNodePool(uint32_t sourceText, uint32_t sourceLine);

}  // namespace core
