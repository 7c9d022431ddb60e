/*
 * Runs the link list routines through their guest addresses and checks the result in guest memory:
 * head words, node fields and the free chain. Each test starts from a freshly chained pool, builds
 * heads and objects with the fixture's helpers, relates them through Pair, and then releases nodes
 * or walks a list with a cursor. Walk follows the call order a walk needs: first, then next until
 * the cursor's prev is 0, then end. Pool use is checked by counting the free chain before and
 * after a step.
 */
#include "title/core/link_pairs.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"

namespace core {
namespace {

// Call reaches a routine by address and calling convention, so the tests cover the bound entry
// with its registers and stack, not just the C++ function behind it.
constexpr uint32_t kInitPoolAt = 0x527FE;
constexpr uint32_t kTakeAt = 0x52821;
constexpr uint32_t kCopyListAt = 0x52834;
constexpr uint32_t kInsertAtHeadAt = 0x5283C;
constexpr uint32_t kReleasePairAt = 0x5284F;
constexpr uint32_t kReleaseLinksAt = 0x528A8;
constexpr uint32_t kLinkPairAt = 0x528C4;
constexpr uint32_t kInsertAfterAt = 0x52900;
constexpr uint32_t kSetNextAt = 0x5292A;
constexpr uint32_t kCursorFirstAt = 0x5293A;
constexpr uint32_t kCursorEndAt = 0x5299D;
constexpr uint32_t kCursorNextAt = 0x529B5;
constexpr uint32_t kCheckPoolAt = 0x52A0F;
constexpr uint32_t kGetStateMaskAt = 0x5A26A;

using InsertConv = guest::Conv<guest::kKeepsEax, guest::Reg::Eax, guest::Reg::Ecx>;

class LinkPairsTest : public testing_guest::GuestTest {
 protected:
  // The pool is chained again for each test, so the first nodes taken have known addresses,
  // starting at kLinkNodePool.
  void SetUp() override {
    GuestTest::SetUp();
    Call<guest::Cdecl, void()>(kInitPoolAt);
  }
  // Nothing is stored here: the tests count on Alloc handing out a zero word, which is an empty
  // list.
  uint32_t Head() { return Alloc(4, 4); }
  // Splits the mask over the two 32-bit fields: uint64_t(0x4) << 32 stores 0 in the low word and 4
  // in the high one.
  uint32_t Object(uint64_t mask = 0) {
    uint32_t o = New<GameObject>();
    memory::Ref<GameObject>(o).stateMaskLow = uint32_t(mask);
    memory::Ref<GameObject>(o).stateMaskHigh = uint32_t(mask >> 32);
    return o;
  }
  // Returns the node put in a's list, the one that carries value. The node in b's list is reached
  // through its partner field.
  uint32_t Pair(uint32_t a, uint32_t b, uint32_t value) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kLinkPairAt, a, b, value);
  }
  uint32_t Release(uint32_t node) { return Call<guest::Cdecl, uint32_t(uint32_t)>(kReleasePairAt, node); }
  LinkNode& N(uint32_t a) { return memory::Ref<LinkNode>(a); }
  uint32_t First(uint32_t head) { return memory::Load32(head); }

  // The objects a full cursor walk visits, as the title's callers run it.
  std::vector<uint32_t> Walk(uint32_t head, uint64_t mask,
                             const std::function<void(uint32_t node)>& onVisit = {}) {
    // The cursor is itself a list node during the walk, so the frame that holds it has to live
    // until the end call has run.
    guest::StackFrame frame(c);
    uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
    std::vector<uint32_t> seen;
    c.ecx = cursor;
    Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kCursorFirstAt, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
    // The cursor stands right behind the node being visited, so its prev names the current node,
    // and 0 there means the walk is over.
    while (N(cursor).prev) {
      // Node and value are both read before onVisit runs, because the callback may release the
      // node, which changes the cursor's prev and puts the node on the free chain.
      uint32_t node = N(cursor).prev;
      seen.push_back(N(node).value);
      if (onVisit) onVisit(node);
      Call<guest::Thiscall, uint32_t(uint32_t)>(kCursorNextAt, cursor);
    }
    Call<guest::Thiscall, void(uint32_t)>(kCursorEndAt, cursor);
    return seen;
  }
  // Follows the whole free chain, so the tests compare two counts around a step instead of
  // expecting a fixed total.
  size_t FreeCount() {
    size_t n = 0;
    for (uint32_t f = FreeLinkNodes; f; f = N(f).next) ++n;
    return n;
  }
};

TEST_F(LinkPairsTest, StartUpChainsThePoolInAddressOrder) {
  EXPECT_EQ(FreeLinkNodes.Get(), kLinkNodePool);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kTakeAt)), kLinkNodePool + 16 * i);
  EXPECT_EQ(N(kLinkNodePool + 16 * (kLinkNodeCount - 1)).next, 0u);
  // 12191 nodes of 16 bytes are 0x2F9F0 bytes, and 0x2CCDC0 + 0x2F9F0 = 0x2FC7B0, the last node of
  // the pool.
  EXPECT_EQ(kLinkNodePool + 16 * (kLinkNodeCount - 1), 0x2FC7B0u);
}

TEST_F(LinkPairsTest, APairOnTwoEmptyLists) {
  uint32_t a = Head(), b = Head(), v = Object();
  size_t freeBefore = FreeCount();
  uint32_t p = Pair(a, b, v);
  uint32_t q = N(p).partner;
  EXPECT_EQ(First(a), p);
  EXPECT_EQ(First(b), q);
  EXPECT_EQ(N(p).value, v);
  EXPECT_EQ(N(q).value, 0u);
  // The first node's prev is the address of the head word. As next lies at offset 0 of a node, a
  // head and a node can be written through prev in the same way.
  EXPECT_EQ(N(p).prev, a);
  EXPECT_EQ(N(q).prev, b);
  EXPECT_EQ(N(q).partner, p);
  EXPECT_EQ(FreeCount(), freeBefore - 2);
  EXPECT_EQ(q, p + 16);  // taken in that order from the fresh chain
}

TEST_F(LinkPairsTest, ReleasingEitherNodeEmptiesBothListsAndFreesBothReleasedFirst) {
  for (bool releaseSecond : {false, true}) {
    SCOPED_TRACE(releaseSecond);
    uint32_t a = Head(), b = Head(), v = Object();
    uint32_t p = Pair(a, b, v);
    uint32_t q = N(p).partner;
    uint32_t oldFree = FreeLinkNodes;
    uint32_t released = releaseSecond ? q : p;
    // The result is the value of the node that was passed in: the object for the first node of the
    // pair, 0 for the second.
    EXPECT_EQ(Release(released), releaseSecond ? 0u : v);
    EXPECT_EQ(First(a), 0u);
    EXPECT_EQ(First(b), 0u);
    EXPECT_EQ(FreeLinkNodes.Get(), released);
    // The released node is on top of the free chain, its partner follows, and then the old chain.
    // The check reads partner after the release, so it also relies on that word being left in
    // place.
    EXPECT_EQ(N(released).next, N(released).partner);
    EXPECT_EQ(N(N(released).partner).next, oldFree);
  }
}

TEST_F(LinkPairsTest, ReleaseInTheMiddleOfAListRelinksItsNeighbours) {
  uint32_t a = Head(), b1 = Head(), b2 = Head(), b3 = Head();
  uint32_t o1 = Object(), o2 = Object(), o3 = Object();
  // New nodes go in at the head, so after three pairs list a reads o3, o2, o1 and p2 is the middle
  // node.
  Pair(a, b1, o1);
  uint32_t p2 = Pair(a, b2, o2);
  uint32_t p3 = Pair(a, b3, o3);
  Release(p2);
  EXPECT_EQ(First(a), p3);
  // With p2 gone, p3 must lead straight to the node of o1, and that node's prev must lead back to
  // p3.
  uint32_t p1 = N(p3).next;
  EXPECT_EQ(N(p1).value, o1);
  EXPECT_EQ(N(p1).prev, p3);
  EXPECT_EQ(First(b2), 0u);
}

TEST_F(LinkPairsTest, SingleNodesFromInsertAfterFreeOnlyThemselves) {
  uint32_t list = Head();
  uint32_t o1 = Object(), o2 = Object(), o3 = Object();
  // An after of 0 puts the node at the front of the list. The next two calls both insert behind
  // n1, so n2 pushes n3 back and the order becomes o1, o2, o3.
  uint32_t n1 = Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kInsertAfterAt, list, 0u, o1);
  uint32_t n3 = Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kInsertAfterAt, list, n1, o3);
  uint32_t n2 = Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kInsertAfterAt, list, n1, o2);
  EXPECT_EQ(Walk(list, 0), (std::vector<uint32_t>{o1, o2, o3}));
  EXPECT_EQ(N(n2).partner, 0u);
  EXPECT_EQ(N(n3).prev, n2);
  size_t before = FreeCount();
  EXPECT_EQ(Release(n2), o2);
  // Only one node comes back because partner is 0; releasing a pair would add two.
  EXPECT_EQ(FreeCount(), before + 1);
  EXPECT_EQ(Walk(list, 0), (std::vector<uint32_t>{o1, o3}));
}

TEST_F(LinkPairsTest, ReleaseLinksEndsEveryRelation) {
  uint32_t empty = Head();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kReleaseLinksAt, empty)), 0u);
  uint32_t a = Head(), b1 = Head(), b2 = Head();
  Pair(a, b1, Object());
  Pair(a, b2, Object());
  size_t before = FreeCount();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kReleaseLinksAt, a)), 0u);
  EXPECT_EQ(First(a), 0u);
  EXPECT_EQ(First(b1), 0u);
  EXPECT_EQ(First(b2), 0u);
  // Two relations are four nodes: two in a's list and one each in the lists of b1 and b2.
  EXPECT_EQ(FreeCount(), before + 4);
}

TEST_F(LinkPairsTest, WalksVisitNewestFirstAndSkipSecondNodesAndMaskedObjects) {
  uint32_t list = Head(), other = Head();
  // The three objects have disjoint bits, one of them in the high word, so a walk that tested only
  // the low word would show up.
  uint32_t plain = Object(0x1), lowHit = Object(0x10), highHit = Object(uint64_t(0x4) << 32);
  Pair(list, other, plain);
  Pair(list, other, lowHit);
  Pair(list, other, highHit);
  Pair(other, list, Object());  // its second node (value 0) sits in list
  EXPECT_EQ(Walk(list, 0), (std::vector<uint32_t>{highHit, lowHit, plain}));
  EXPECT_EQ(Walk(list, 0x10), (std::vector<uint32_t>{highHit, plain}));
  EXPECT_EQ(Walk(list, uint64_t(0x4) << 32), (std::vector<uint32_t>{lowHit, plain}));
  // Each of the three objects has some bit set, so a full mask rejects them all. An object with no
  // state bits would still be visited.
  EXPECT_EQ(Walk(list, ~uint64_t(0)), (std::vector<uint32_t>{}));
}

TEST_F(LinkPairsTest, ReleasingTheCurrentNodeMidWalkContinuesWithTheNextOne) {
  uint32_t list = Head(), other = Head();
  std::vector<uint32_t> objects;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(Object());
    Pair(list, other, objects.back());
  }
  // Newest first: objects[3], [2], [1], [0]; release [2] and [0] as they are visited.
  auto seen = Walk(list, 0, [&](uint32_t node) {
    uint32_t v = N(node).value;
    // objects[2] is released from the middle of the list and objects[0] from its end, so both a
    // step to a following node and the end of the walk are tried after a release.
    if (v == objects[2] || v == objects[0]) Release(node);
  });
  EXPECT_EQ(seen, (std::vector<uint32_t>{objects[3], objects[2], objects[1], objects[0]}));
  EXPECT_EQ(Walk(list, 0), (std::vector<uint32_t>{objects[3], objects[1]}));
}

TEST_F(LinkPairsTest, ReleasingTheFirstNodeMovesTheCursorBehindTheHead) {
  uint32_t list = Head(), other = Head();
  uint32_t o1 = Object(), o2 = Object();
  Pair(list, other, o1);
  uint32_t p2 = Pair(list, other, o2);
  guest::StackFrame frame(c);
  uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  c.ecx = cursor;
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kCursorFirstAt, cursor, list, 0u, 0u);
  EXPECT_EQ(N(cursor).prev, p2);
  Release(p2);
  // After the release the cursor's prev is the head's address, not a node. Until the next step it
  // must not be read as the current node.
  EXPECT_EQ(N(cursor).prev, list);
  EXPECT_EQ(First(list), cursor);
  // EXPECT_EQ takes its arguments by reference, so the cursor's prev is read after the call has
  // moved the cursor, whichever argument is evaluated first.
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kCursorNextAt, cursor)), N(cursor).prev);
  EXPECT_EQ(N(N(cursor).prev).value, o1);
  Call<guest::Thiscall, uint32_t(uint32_t)>(kCursorNextAt, cursor);
  // Stepping past the last node takes the cursor out of the list and clears both links.
  EXPECT_EQ(N(cursor).prev, 0u);
  EXPECT_EQ(N(cursor).next, 0u);
}

TEST_F(LinkPairsTest, RelationsAddedDuringAWalkAreNotVisited) {
  uint32_t list = Head(), other = Head();
  uint32_t o1 = Object(), o2 = Object();
  Pair(list, other, o1);
  Pair(list, other, o2);
  uint32_t added = Object();
  // Each visit adds a node at the head, in front of the cursor, while the walk moves towards the
  // tail and so never meets it.
  auto seen = Walk(list, 0, [&](uint32_t) { Pair(list, Head(), added); });
  EXPECT_EQ(seen, (std::vector<uint32_t>{o2, o1}));
}

TEST_F(LinkPairsTest, AWalkWithNothingAcceptedLeavesTheCursorOutOfTheList) {
  uint32_t list = Head();
  guest::StackFrame frame(c);
  uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  // The fill makes stale words visible: the zeros checked below must have been written by the
  // first call, even though it found no node to stop at.
  memory::FillGuest(cursor, 0xCC, sizeof(LinkCursor));
  c.ecx = cursor;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                kCursorFirstAt, cursor, list, 0u, 0u)),
            cursor);
  EXPECT_EQ(N(cursor).next, 0u);
  EXPECT_EQ(N(cursor).prev, 0u);
  EXPECT_EQ(N(cursor).value, 0u);
  // Ending a walk whose cursor is in no list must leave the head untouched.
  Call<guest::Thiscall, void(uint32_t)>(kCursorEndAt, cursor);
  EXPECT_EQ(First(list), 0u);
}

TEST_F(LinkPairsTest, RegisterRoutinesAndTheCopyConstructor) {
  uint32_t head = Head();
  uint32_t node = Call<guest::Cdecl, uint32_t()>(kTakeAt);
  c.eax = head;
  c.ecx = node;
  Call<InsertConv, void(uint32_t, uint32_t)>(kInsertAtHeadAt, head, node);
  // InsertConv declares eax as kept, so a caller may go on using the head there after the call.
  EXPECT_EQ(c.eax, head);
  EXPECT_EQ(First(head), node);
  EXPECT_EQ(N(node).prev, head);

  uint32_t other = Call<guest::Cdecl, uint32_t()>(kTakeAt);
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>, uint32_t(uint32_t, uint32_t)>(
                kSetNextAt, node, other)),
            other);
  EXPECT_EQ(N(node).next, other);

  uint32_t copy = Head();
  // The copy starts with junk and the source holds a node, so a 0 afterwards comes neither from
  // old content nor from the source.
  memory::Store32(copy, 0xDEAD);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kCopyListAt, copy, head)), copy);
  EXPECT_EQ(First(copy), 0u);
  // A thiscall routine pops its own stack arguments, so esp is back at its start only if the copy
  // constructor removed its one argument.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(LinkPairsTest, StateMaskComesBackInEdxEax) {
  uint32_t o = Object(0x0000000700010000ull);
  c.ecx = o;
  // The low half 0x00010000 comes back in eax and the high half 7 in edx; Call joins them into one
  // 64-bit result.
  EXPECT_EQ((Call<guest::Thiscall, uint64_t(uint32_t)>(kGetStateMaskAt, o)), 0x0000000700010000ull);
  EXPECT_EQ(c.edx, 7u);
}

TEST_F(LinkPairsTest, PoolCheckForcesAFaultOnABadWord) {
  Pair(Head(), Head(), Object());
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kCheckPoolAt, 0u, 0u);  // consistent: no fault
  N(kLinkNodePool + 16 * (kLinkNodeCount - 1)).next = kLinkNodePoolEnd;  // one past is allowed
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kCheckPoolAt, 0u, 0u);
  // Pair took nodes 0 and 1, so node 5 is still free: the check covers free nodes as well, and the
  // partner word as well as next.
  N(kLinkNodePool + 16 * 5).partner = kLinkNodePoolEnd + 16;
  EXPECT_GUEST_TRAP((Call<guest::Cdecl, void(uint32_t, uint32_t)>(kCheckPoolAt, 0u, 0u)),
                    "fatal-error marker");
}

TEST_F(LinkPairsTest, AnExhaustedPoolStopsWithAClearMessage) {
  // Clearing the chain's head stands for a used-up pool without taking 12192 nodes. Taking a node
  // then just returns 0; it is Pair that stops.
  FreeLinkNodes = 0;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kTakeAt)), 0u);
  EXPECT_GUEST_TRAP(Pair(Head(), Head(), Object()), "link node pool exhausted");
}

}  // namespace
}  // namespace core
