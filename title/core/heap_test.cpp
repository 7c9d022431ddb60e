/*
 * Exercises the heap through its guest addresses, the way guest code would call it, and then
 * checks the heap record and block headers directly in guest memory. The fixture's wrappers set up
 * the calls, and a test that uses the heap starts with InitHeap, which rebuilds it over the same
 * region. Most expected numbers follow from the fixture's settings: alignment 16, hence a 32-byte
 * header, a minimum block of 1024 and a merge threshold of 2.
 */
#include "title/core/heap.h"

#include "host/testing/guest_test.h"

namespace core {
namespace {

// These must equal the addresses in the GUEST_ROUTINE lines of heap.cpp, since the calls are made
// by address.
constexpr uint32_t kInitAt = 0x552F7;
constexpr uint32_t kAllocAt = 0x5569C;
constexpr uint32_t kFreeAt = 0x55777;
constexpr uint32_t kSplitAt = 0x55380;
constexpr uint32_t kCoalesceAt = 0x5553C;
constexpr uint32_t kTagContainsAt = 0x550D3;
constexpr uint32_t kHeapStatsAt = 0x552BD;
constexpr uint32_t kHeapFreeBytesAt = 0x552F1;
constexpr uint32_t kLargestAt = 0x552EC;
constexpr uint32_t kHeapCheckAt = 0x55678;

class HeapTest : public testing_guest::GuestTest {
 protected:
  // A multiple of 16, so the first header sits exactly at the region's start unless a test shifts
  // the base.
  static constexpr uint32_t kRegion = 0x02000000;

  void InitHeap(uint32_t base, uint32_t size, uint32_t alignment = 16) {
    // A thiscall routine takes its object in ecx, so each wrapper loads the heap's address there
    // before the call.
    c.ecx = kGeneralHeap;
    Call<guest::Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kInitAt, kGeneralHeap, base, size, alignment, 2, 1024u);
  }
  uint32_t Alloc(uint32_t size, uint32_t tag = 0x1234, uint32_t flags = 0) {
    c.ecx = kGeneralHeap;
    return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kAllocAt, kGeneralHeap, size,
                                                                                   tag, flags);
  }
  void Free(uint32_t data) {
    c.ecx = kGeneralHeap;
    Call<guest::Thiscall, void(uint32_t, uint32_t)>(kFreeAt, kGeneralHeap, data);
  }
  GeneralHeap& H() { return memory::Ref<GeneralHeap>(kGeneralHeap); }
  // The fixed 32 is the header size for the default alignment of 16; another alignment could need
  // another distance.
  HeapBlockHeader& Of(uint32_t data) { return memory::Ref<HeapBlockHeader>(data - 32); }
  // Collects data addresses in link order, so a comparison checks the order of the free list as
  // well as its content.
  std::vector<uint32_t> FreeDatas() {
    std::vector<uint32_t> out;
    for (uint32_t h = H().freeList; h; h = memory::Ref<HeapBlockHeader>(h).next)
      out.push_back(memory::Ref<HeapBlockHeader>(h).data);
    return out;
  }
};

TEST_F(HeapTest, InitLeavesOneFreeBlockBehindA32ByteHeader) {
  InitHeap(kRegion, 0x1700000);
  EXPECT_EQ(H().headerSize, 32u);
  EXPECT_EQ(H().freeCount, 1);
  // The first header is counted as free too, so this is the whole region, while the block's own
  // size below is 32 less.
  EXPECT_EQ(H().freeBytes, 0x1700000u);
  EXPECT_EQ(H().freeList, kRegion);
  const HeapBlockHeader& first = memory::Ref<HeapBlockHeader>(kRegion);
  EXPECT_EQ(first.state, uint32_t(kBlockPristine));
  EXPECT_EQ(first.data, kRegion + 32);
  EXPECT_EQ(first.size, 0x1700000u - 32);
  EXPECT_EQ(first.tag, HeapStartTag);
  EXPECT_EQ(first.marker, kHeapBlockMarker);
}

TEST_F(HeapTest, AnUnalignedBaseShortensTheFirstBlockToStayInsideTheRegion) {
  // A base 4 bytes off alignment moves the header up by 12, to offset 16. The size becomes 65536 -
  // 32 - 12 = 65492, and 48 + 65492 = 65540 is the region's end.
  InitHeap(kRegion + 4, 0x10000);
  const HeapBlockHeader& first = memory::Ref<HeapBlockHeader>(kRegion + 16);
  EXPECT_EQ(first.data + first.size, kRegion + 4 + 0x10000);
}

TEST_F(HeapTest, AZeroAlignmentIsADivideError) {
  EXPECT_GUEST_TRAP(InitHeap(kRegion, 0x10000, 0), "divide error");
  // Puts the record into the state of a heap that was never set up, so that Alloc meets the zero
  // alignment while rounding the size.
  GeneralHeap::Clear(kGeneralHeap);
  EXPECT_GUEST_TRAP(Alloc(100), "divide error");
}

TEST_F(HeapTest, A1025ByteRequestTakes1040BytesBehindAHeader) {
  InitHeap(kRegion, 0x100000);
  // The fill starts behind the first header, which must stay intact for the search. The leftover
  // 0xAB bytes make the later zero check meaningful.
  memory::FillGuest(kRegion + 32, 0xAB, 4096);
  uint32_t p = Alloc(1025, 0x5555);
  EXPECT_EQ(p, kRegion + 32);
  EXPECT_EQ(Of(p).size, 1040u);
  EXPECT_EQ(Of(p).state, uint32_t(kBlockAllocated));
  EXPECT_EQ(Of(p).tag, 0x5555u);
  // 1072 is the rounded size of 1040 plus the 32-byte header.
  EXPECT_EQ(H().freeBytes, 0x100000u - 1072);
  EXPECT_EQ(memory::Load8(p + 1039), 0);
  EXPECT_EQ(H().usedCount, 1);
  EXPECT_EQ(H().freeCount, 1);  // the remainder
}

TEST_F(HeapTest, ABlockTooSmallToSplitIsHandedOutWholeAndZeroed) {
  // Room for exactly two blocks: cutting 2048 from the initial 3104 leaves 3104 - 32 - 2048 =
  // 1024, just enough for a split, and the second request then fits exactly.
  InitHeap(kRegion, 32 + 2048 + 32 + 1024);
  uint32_t a = Alloc(2048);
  uint32_t b = Alloc(1024);
  ASSERT_NE(b, 0u);
  memory::FillGuest(a, 0xCD, 2048);
  Free(a);
  // 2048 is larger than 1024 + 1024 by less than one header: no cut.
  uint32_t again = Alloc(1024);
  EXPECT_EQ(again, a);
  EXPECT_EQ(Of(again).size, 2048u);
  // Byte 2047 lies beyond the 1024 requested, so this shows that the whole block is cleared.
  EXPECT_EQ(memory::Load8(again + 2047), 0);
}

TEST_F(HeapTest, HighestFitCutsFromTheTopAndLeavesTheLowerPartInPlace) {
  InitHeap(kRegion, 0x10000);
  const uint32_t first = H().freeList;
  uint32_t p = Alloc(1024, 7, 1);
  // A flags value of 1 selects the highest fit, so the data ends exactly where the region ends.
  // The cut is aligned already, so no slack is added.
  EXPECT_EQ(p + 1024, kRegion + 0x10000);
  EXPECT_EQ(H().freeCount, 1);
  EXPECT_EQ(H().freeList, first);
  const HeapBlockHeader& low = memory::Ref<HeapBlockHeader>(first);
  EXPECT_EQ(low.state, uint32_t(kBlockPristine));
  EXPECT_EQ(low.tag, HeapStartTag);
  EXPECT_EQ(low.size, 0x10000u - 32 - 32 - 1024);
  EXPECT_EQ(H().freeBytes, 0x10000u - 1056);
}

TEST_F(HeapTest, FreeingRelinksAndCoalescesOnlyAtTheNextFree) {
  InitHeap(kRegion, 0x10000);
  uint32_t a = Alloc(1024), b = Alloc(1024), d = Alloc(1024);
  // Each block is cut from the bottom of the remaining tail, so neighbours lie 1024 + 32 = 1056
  // bytes apart.
  ASSERT_EQ(b, a + 1056);
  ASSERT_EQ(d, b + 1056);
  Free(a);  // one free block (the tail) before: only relinked
  EXPECT_EQ(H().freeCount, 2);
  EXPECT_EQ(Of(a).state, uint32_t(kBlockFreed));
  EXPECT_EQ(Of(a).tag, FreedTag);
  Free(b);  // two free blocks: coalesce first (nothing adjacent), then relink b
  EXPECT_EQ(H().freeCount, 3);
  EXPECT_EQ(Of(a).size, 1024u);
  c.ecx = kGeneralHeap;
  Call<guest::Thiscall, void(uint32_t)>(kCoalesceAt, kGeneralHeap);
  // a and b merge into one block of both sizes plus a header; d keeps the tail apart.
  EXPECT_EQ(FreeDatas(), (std::vector<uint32_t>{a, d + 1056}));
  EXPECT_EQ(Of(a).size, 2048u + 32);
  EXPECT_EQ(H().freeCount, 2);
}

TEST_F(HeapTest, CoalescingSortsTheFreeListByAddress) {
  // Free every other block, in a scrambled order, so that no two merge. A freed block goes to
  // the list's front, after a sort when two blocks are free already: freeing 0, 2 and 4 leaves
  // 4, 0, 2 for the last sort, which moves 0 to the head and then 2 behind it.
  for (const std::vector<int>& order : {std::vector<int>{4, 0, 2}, std::vector<int>{0, 2, 4}}) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    // Init clears the record, so the second order starts from a fresh heap on the same region.
    InitHeap(kRegion, 0x20000);
    std::vector<uint32_t> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(Alloc(1024));
    for (int i : order) Free(blocks[size_t(i)]);
    c.ecx = kGeneralHeap;
    Call<guest::Thiscall, void(uint32_t)>(kCoalesceAt, kGeneralHeap);
    // Blocks 1, 3 and 5 are still in use and keep the free ones apart, so the list holds three
    // freed blocks and the tail.
    EXPECT_EQ(FreeDatas(), (std::vector<uint32_t>{blocks[0], blocks[2], blocks[4], blocks[5] + 1056}));
    // Each block's back link names the block before it.
    uint32_t before = 0;
    for (uint32_t h = H().freeList; h; h = memory::Ref<HeapBlockHeader>(h).next) {
      EXPECT_EQ(memory::Ref<HeapBlockHeader>(h).prev, before);
      before = h;
    }
  }
}

TEST_F(HeapTest, ShrinkingInPlaceCutsOnlyWhenTheDropReachesMinimumPlusHeader) {
  InitHeap(kRegion, 0x20000);
  uint32_t p = Alloc(4096);
  uint32_t freeBefore = H().freeBytes;
  c.ecx = kGeneralHeap;
  // 4096 - 3056 = 1040 < 1056: nothing happens.
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kSplitAt, kGeneralHeap, p,
                                                                                      3056u, 0u)),
            p);
  EXPECT_EQ(Of(p).size, 4096u);
  c.ecx = kGeneralHeap;
  // 4096 - 32 - 3040 = 1024 reaches the minimum exactly, so this time the cut is made.
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kSplitAt, kGeneralHeap, p, 3040u, 0u);
  EXPECT_EQ(Of(p).size, 3040u);
  const HeapBlockHeader& rest = memory::Ref<HeapBlockHeader>(p + 3040);
  EXPECT_EQ(rest.state, uint32_t(kBlockFreed));
  EXPECT_EQ(rest.tag, FreedTag);
  EXPECT_EQ(rest.size, 1024u);
  // The block was in use, so its cut-off part adds 1024 data bytes and a new 32-byte header to the
  // free total.
  EXPECT_EQ(H().freeBytes, freeBefore + 1056);
}

TEST_F(HeapTest, ExhaustionCoalescesRetriesThenWritesTheFatalMarker) {
  InitHeap(kRegion, 32 + 1024 + 32 + 1024);
  uint32_t a = Alloc(1024), b = Alloc(1024);
  Free(a);
  Free(b);
  // Neither Free merged anything: the free count was 0 and then 1, both below the threshold of 2.
  EXPECT_EQ(H().freeCount, 2);
  // Only the merge of both makes room.
  uint32_t big = Alloc(2048);
  // The merged block holds 1024 + 32 + 1024 = 2080 bytes. That is too little to split for 2048, so
  // it is handed out whole, and the next request finds an empty free list.
  EXPECT_EQ(big, a);
  EXPECT_GUEST_TRAP(Alloc(1024), "fatal-error marker");
}

TEST_F(HeapTest, TagContainsMatchesCaseInsensitivelyWithoutBacktracking) {
  struct Case {
    const char* text;
    const char* filter;
    int offset;  // -1: no match
  } cases[] = {{"TexturePool", "pool", 7}, {"aab", "ab", -1}, {"xxab", "AB", 2}, {"abc", "", -1}, {"", "a", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text) + "/" + k.filter);
    uint32_t text = AllocString(k.text), filter = AllocString(k.filter);
    uint32_t r = Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kTagContainsAt, text, filter);
    EXPECT_EQ(r, k.offset < 0 ? 0u : text + uint32_t(k.offset));
  }
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kTagContainsAt, 0u, AllocString("a"))), 0u);
}

TEST_F(HeapTest, StatsCountMatchingAllocatedAndAllBlocks) {
  InitHeap(kRegion, 0x20000);
  uint32_t tagA = AllocString("SoundBank"), tagB = AllocString("Mesh");
  Alloc(1024, tagA);
  Alloc(2000, tagB);
  uint32_t gone = Alloc(1024, tagA);
  // This leaves a free block of exactly 1024 bytes, which the 24-byte record request, raised to
  // the minimum, takes as an exact fit.
  Free(gone);
  uint32_t record = Alloc(sizeof(HeapStatsRecord));  // a heap block of its own: counted too
  for (const char* name : std::initializer_list<const char*>{"sound", "", nullptr}) {
    SCOPED_TRACE(name ? name : "null");
    uint32_t n = name ? AllocString(name) : 0;
    // Comes from the base fixture and not from this heap, so the block counts stay the same in
    // each pass.
    uint32_t out = GuestTest::Alloc(sizeof(HeapStatsRecord));
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kHeapStatsAt, n, out)), 1u);
    const HeapStatsRecord& s = memory::Ref<HeapStatsRecord>(out);
    EXPECT_EQ(s.matchingBlocks, name && *name ? 1 : 0);
    EXPECT_EQ(s.matchingBytes, name && *name ? 1024u : 0u);
    EXPECT_EQ(s.allocatedBlocks, 3);
    EXPECT_EQ(s.allocatedBytes, 1024u + 2000u + 1024u);
    EXPECT_EQ(s.allBlocks, 3 + H().freeCount);
  }
  (void)record;
  // Three blocks in use (1024, 2000 and the record's 1024, each with its 32-byte header); the
  // freed 1024 went to the record, so the one free block is what the three cuts left.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kHeapFreeBytesAt)), 0x20000u - 3 * 32 - 1024 - 2000 - 1024);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kHeapCheckAt)), 0u);
  // The largest block is the tail, and its size leaves out its own header, so this is 32 less than
  // the free bytes above.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kLargestAt)), 0x20000u - 32 - (1024 + 32) - (2000 + 32) - (1024 + 32));
}

// Inserting after a block links both neighbours and counts one more; 0 means the head.
TEST_F(HeapTest, InsertAfterLinksBetweenNeighboursOrAtTheHead) {
  // The first word serves as the list word and the second as the count word. The 0x5A filler shows
  // later which fields were left alone.
  const uint32_t list = GuestTest::AllocFilled(8, 0x5A);
  const uint32_t count = list + 4;
  std::vector<uint32_t> h;
  for (int i = 0; i < 5; ++i) h.push_back(GuestTest::AllocFilled(32, 0x5A));
  auto& a = memory::Ref<HeapBlockHeader>(h[0]);
  auto& b = memory::Ref<HeapBlockHeader>(h[1]);
  auto& cc = memory::Ref<HeapBlockHeader>(h[2]);
  auto& d = memory::Ref<HeapBlockHeader>(h[3]);
  auto& e = memory::Ref<HeapBlockHeader>(h[4]);
  memory::Store32(list, h[0]);
  memory::Store32(count, 2);
  // Builds a two-block list by hand, h[0] then h[2]. The other three keep filler in their links,
  // so the insertions must overwrite both links.
  a.prev = 0, a.next = h[2], cc.prev = h[0], cc.next = 0;
  using Insert = void(uint32_t, uint32_t, uint32_t, uint32_t);
  Call<guest::Cdecl, Insert>(0x55243, h[1], h[0], list, count);  // between the two
  EXPECT_EQ(a.next, h[1]);
  EXPECT_EQ(b.prev, h[0]);
  EXPECT_EQ(b.next, h[2]);
  EXPECT_EQ(cc.prev, h[1]);
  EXPECT_EQ(memory::Load32(list), h[0]);
  EXPECT_EQ(memory::Load32(count), 3u);
  Call<guest::Cdecl, Insert>(0x55243, h[3], h[2], list, count);  // at the tail
  EXPECT_EQ(cc.next, h[3]);
  EXPECT_EQ(d.prev, h[2]);
  EXPECT_EQ(d.next, 0u);
  EXPECT_EQ(memory::Load32(count), 4u);
  Call<guest::Cdecl, Insert>(0x55243, h[4], 0u, list, count);  // at the head
  EXPECT_EQ(memory::Load32(list), h[4]);
  EXPECT_EQ(e.prev, 0u);
  EXPECT_EQ(e.next, h[0]);
  EXPECT_EQ(a.prev, h[4]);
  EXPECT_EQ(memory::Load32(count), 5u);
  // Insertion may change the links alone, so the state, size and tag words still hold the filler.
  for (uint32_t x : h) {
    EXPECT_EQ(memory::Load32(x), 0x5A5A5A5Au);       // state
    EXPECT_EQ(memory::Load32(x + 8), 0x5A5A5A5Au);   // size
    EXPECT_EQ(memory::Load32(x + 20), 0x5A5A5A5Au);  // tag
  }
}

}  // namespace
}  // namespace core
