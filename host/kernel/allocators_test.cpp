/*
 * Checks rounding, placement, merging, bounds and zeroing of the two guest allocators. The maps
 * are emptied around each fixture case, so first-fit addresses are predictable and a freed range
 * is expected back at the same address. Tests dirty such a range before freeing it, which makes a
 * missing clear visible. One case stands apart from the fixture and only compares the address
 * constants of the guest regions.
 */
#include "host/kernel/allocators.h"

#include <iterator>

#include "host/kernel/threads.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace memory {
namespace {

class AllocatorTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Starting from empty maps is what lets cases expect exact addresses, such as b == a + 16.
    ResetAllocatorsForTests();
  }
  void TearDown() override {
    ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
  static bool AllZero(uint32_t address, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
      if (Load8(address + i)) return false;
    return true;
  }
};

TEST_F(AllocatorTest, PoolRoundsToGranulesAndAlignsInsideItsRegion) {
  uint32_t a = AllocatePool(1, 1);
  ASSERT_NE(a, 0u);
  EXPECT_GE(a, kPoolBase);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_EQ(PoolAllocationSize(a), 16u);
  uint32_t b = AllocatePool(40, 16);
  EXPECT_EQ(b, a + 16);  // first fit, right after the first
  EXPECT_EQ(PoolAllocationSize(b), 48u);
  // 64 bytes are taken so far, so c lands at offset 4096 and the gap below it stays free; d then
  // fits at offset 64.
  uint32_t c = AllocatePool(16, 4096);
  EXPECT_EQ(c % 4096, 0u);
  uint32_t d = AllocatePool(16, 48);  // not a power of two: taken as 64
  EXPECT_EQ(d % 64, 0u);
  EXPECT_LT(uint64_t(c) + 16, uint64_t(kPoolEnd));
}

TEST_F(AllocatorTest, PoolMemoryIsZeroEvenWhenReused) {
  uint32_t a = AllocatePool(64);
  // Leaves nonzero bytes behind, so the zeros read later must come from the second allocation.
  FillGuest(a, 0xCD, 64);
  EXPECT_TRUE(FreePool(a));
  uint32_t b = AllocatePool(64);
  EXPECT_EQ(b, a);
  EXPECT_TRUE(AllZero(b, 64));
}

TEST_F(AllocatorTest, FreeingMergesNeighboursAndIgnoresStrangers) {
  // The three lie side by side at offsets 0, 32 and 64.
  uint32_t a = AllocatePool(32), b = AllocatePool(32), c = AllocatePool(32);
  EXPECT_FALSE(FreePool(b + 16));  // inside an allocation: not an allocation
  EXPECT_FALSE(FreePool(0x12345670));
  EXPECT_EQ(PoolAllocationSize(b), 32u);
  EXPECT_TRUE(FreePool(a));
  EXPECT_TRUE(FreePool(c));
  // b goes last so that it has a free neighbour on both sides and must merge with each.
  EXPECT_TRUE(FreePool(b));
  EXPECT_FALSE(FreePool(b));  // twice
  EXPECT_EQ(CurrentAllocatorUse().poolBytes, 0u);
  // Without merging, only 32 bytes would be free at a, and this request would land higher.
  EXPECT_EQ(AllocatePool(96), a);  // the three ranges merged back into one
}

TEST_F(AllocatorTest, PoolRefusesWhatDoesNotFit) {
  EXPECT_EQ(AllocatePool(kPoolEnd - kPoolBase + 16), 0u);
  // Rounds up to 0x100000000. A 32-bit sum would wrap to 0 and look as if it fitted.
  EXPECT_EQ(AllocatePool(0xFFFFFFFF), 0u);
  EXPECT_EQ(AllocatePool(16, 0x80000001), 0u);  // no power of two that large fits a word
  EXPECT_EQ(CurrentAllocatorUse().poolBytes, 0u);
  // The refusals above must leave the map usable.
  EXPECT_NE(AllocatePool(32), 0u);
}

TEST_F(AllocatorTest, ContiguousTakesWholePagesInTheWindow) {
  struct Case {
    uint32_t size, alignment, rounded;
  } cases[] = {
      {0, 0, 4096}, {1, 4, 4096}, {4096, 4096, 4096}, {4097, 16, 8192}, {10000, 0x10000, 12288},
  };
  // Nothing is freed between cases, so later ones search a window that is already partly filled.
  for (const Case& k : cases) {
    uint32_t a = AllocateContiguous(k.size, 0, 0xFFFFFFFF, k.alignment);
    ASSERT_NE(a, 0u) << k.size;
    EXPECT_GE(a, kContiguousBase);
    EXPECT_LE(uint64_t(a) + k.rounded, uint64_t(kContiguousBase) + kContiguousSize);
    // Alignments below a page, 0 included, count as one page.
    EXPECT_EQ(a % std::max<uint32_t>(k.alignment, 4096), 0u) << k.size;
    EXPECT_EQ(ContiguousAllocationSize(a), k.rounded) << k.size;
    EXPECT_TRUE(AllZero(a, k.rounded));
  }
}

TEST_F(AllocatorTest, ContiguousHonoursPhysicalBounds) {
  // The window is empty, so the range starts exactly at the lower bound: two pages from 1 MiB,
  // well below the inclusive limit.
  uint32_t a = AllocateContiguous(8192, 0x100000, 0x1FFFFF, 4096);
  EXPECT_EQ(a, kContiguousBase + 0x100000);
  // The whole range must end at or below the highest address.
  EXPECT_EQ(AllocateContiguous(8192, 0x1FF000, 0x1FFFFF, 4096), 0u);
  EXPECT_TRUE(LogContains("no contiguous range"));
  // Bounds given as window addresses mean the same.
  EXPECT_EQ(AllocateContiguous(4096, kContiguousBase + 0x300000, 0xFFFFFFFF, 4096),
            kContiguousBase + 0x300000);
  // A request for the whole window fits only when it is empty, and two allocations are still held
  // here.
  EXPECT_EQ(AllocateContiguous(kContiguousSize, 0, 0xFFFFFFFF, 4096), 0u);
}

TEST_F(AllocatorTest, FreedContiguousPagesComeBackZero) {
  uint32_t a = AllocateContiguous(4096);
  FillGuest(a, 0x5A, 4096);
  EXPECT_TRUE(FreeContiguous(a));
  // The first free removed the entry, so a repeat finds nothing and changes nothing.
  EXPECT_FALSE(FreeContiguous(a));
  EXPECT_EQ(CurrentAllocatorUse().contiguousBytes, 0u);
  uint32_t b = AllocateContiguous(4096);
  EXPECT_EQ(b, a);
  EXPECT_TRUE(AllZero(b, 4096));
}

TEST(GuestRegions, LieApart) {
  struct Region {
    const char* name;
    // end is one past the last byte, so regions that merely touch do not count as overlapping.
    uint64_t begin, end;
  } regions[] = {
      {"contiguous window", kContiguousBase, uint64_t(kContiguousBase) + kContiguousSize},
      {"shared block's view", kSharedBase, uint64_t(kSharedBase) + kSharedSize},
      {"shared block's mirror", kSharedMirrorBase, uint64_t(kSharedMirrorBase) + kSharedSize},
      {"pool", kPoolBase, kPoolEnd},
      {"unlocated data", guest::kUnlocatedDataBase, guest::kUnlocatedDataEnd},
      {"threads", kernel::kThreadRegionBase, kernel::kThreadRegionEnd},
      {"owned virtual tables", dispatch::kOwnedDataBase, dispatch::kOwnedDataEnd},
      {"host callbacks", dispatch::kHostCallbackBase, dispatch::kKernelExportBase},
  };
  // The contiguous window is the shared block's first view; everything else is apart.
  EXPECT_EQ(regions[0].begin, regions[1].begin);
  EXPECT_EQ(regions[0].end, regions[1].end);
  // Starts at 1 because entry 0 equals entry 1 and would fail the check. Each remaining pair is
  // compared once.
  for (size_t i = 1; i < std::size(regions); ++i)
    for (size_t j = i + 1; j < std::size(regions); ++j)
      EXPECT_TRUE(regions[i].end <= regions[j].begin || regions[j].end <= regions[i].begin)
          << regions[i].name << " and " << regions[j].name;
}

TEST_F(AllocatorTest, AContiguousAllocationReadsTheSameThroughTheMirror) {
  // Takes offsets 0 to 0x4FFF, so the 64 KiB alignment puts the next allocation at 0x10000 and the
  // mirror address is tested with a nonzero offset.
  AllocateContiguous(0x5000);  // the allocation under test starts further in
  // One byte over three pages rounds up to four, the length checked below.
  const uint32_t a = AllocateContiguous(3 * kPageSize + 1, 0, 0xFFFFFFFF, 0x10000);
  ASSERT_NE(a, 0u);
  const uint32_t mirror = a - kSharedBase + kSharedMirrorBase;
  ASSERT_EQ(mirror, 0xF0010000u);
  EXPECT_TRUE(AllZero(mirror, 4 * kPageSize));
  // Stores through either view, every word of the four pages, read back through the other.
  for (uint32_t at = 0; at < 4 * kPageSize; at += 4) {
    // Even words are stored through the window and odd ones through the mirror, so each view must
    // show the other's stores.
    const bool first = (at / 4) % 2 == 0;
    // The value carries its own offset, so a word that lands in the wrong place is caught.
    Store32((first ? a : mirror) + at, 0xA5000000u + at);
  }
  for (uint32_t at = 0; at < 4 * kPageSize; at += 4) {
    ASSERT_EQ(Load32(a + at), 0xA5000000u + at) << at;
    ASSERT_EQ(Load32(mirror + at), 0xA5000000u + at) << at;
  }
  EXPECT_TRUE(FreeContiguous(a));
  // After the free, the mirror must read as zero too, though the allocation was released by its
  // window address.
  EXPECT_TRUE(AllZero(mirror, 4 * kPageSize));
}

}  // namespace
}  // namespace memory
