/*
 * Runs the allocator's routines by their guest addresses and checks what they leave in guest
 * memory. The fixture plants the pools' virtual table, constructs eleven table pools and then
 * initialises memory over one region, which gives every pool its first chunk from the general
 * heap. The tests call through small helpers and read the pool and heap records in place, so they
 * see the state the routines share. Requests of up to 1024 bytes are served by a pool and larger
 * ones by the heap. That is why many sizes here are chosen above 1024: such a block has a heap
 * header and moves the heap's counts.
 */
#include "title/core/allocator.h"

#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"
#include "title/core/heap.h"
#include "title/libs/entries.h"

namespace core {
namespace {

constexpr uint32_t kMemAllocAt = 0x557C8;
constexpr uint32_t kMemFreeAt = 0x5582A;
constexpr uint32_t kMemReallocAt = 0x55988;
constexpr uint32_t kOperatorNewAt = 0x558BA;
constexpr uint32_t kOperatorDeleteAt = 0x558D4;
constexpr uint32_t kAllocWithTagAAt = 0x5588D;
constexpr uint32_t kGetBlockSizeAt = 0x55596;
constexpr uint32_t kMemoryInitDefaultAt = 0x55682;
constexpr uint32_t kSetHooksAt = 0x552B3;
constexpr uint32_t kHeadroomAt = 0x55075;
constexpr uint32_t kResetCountAt = 0x5506D;
constexpr uint32_t kTrimAllAt = 0x55648;
constexpr uint32_t kPoolCtorAt = 0x55A93;
constexpr uint32_t kExtendedCtorAt = 0x55CE6;
constexpr uint32_t kPoolAllocAt = 0x55CB7;
constexpr uint32_t kPoolFreeAt = 0x559CB;
constexpr uint32_t kPoolTrimAt = 0x55B8B;
constexpr uint32_t kPoolOwnsAt = 0x559DD;
constexpr uint32_t kPoolForEachAt = 0x55A21;
constexpr uint32_t kPoolDeletingAt = 0x55D18;
constexpr uint32_t kPoolSetLayoutAt = 0x55C95;
constexpr uint32_t kGuardCtorAt = 0x552DC;
constexpr uint32_t kGuardDtorAt = 0x552E5;
constexpr uint32_t kStoreWordAt24At = 0x125B03;
constexpr uint32_t kCallbackAt = testing_core::TestRoutine(0);  // a guest routine of the test's own

// In rising order, because a request takes the first pool whose block is large enough.
const uint32_t kBlockSizes[11] = {8, 32, 64, 128, 192, 256, 384, 512, 640, 768, 1024};
// A table pool's chunk takes 64 header bytes plus its blocks: pool 0 needs 64 + 8 * 350 = 2864
// bytes.
const int32_t kBlocksPerChunk[11] = {350, 600, 4096, 1300, 50, 400, 474, 128, 120, 16, 26};

class AllocatorTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t kRegion = 0x02000000;
  static constexpr uint32_t kRegionSize = 0x1700000;

  void SetUp() override {
    // The base fixture comes first, since the plants, fakes and calls below work on the guest
    // memory and context it provides.
    GuestTest::SetUp();
    // The pool class's virtual table as the image holds it.
    PlantU32(kBlockPoolVtable + 0, 0x55D18);
    // Entries are 4 bytes apart. Growth and trimming reach chunk allocation and release through
    // these two words, so they must be in place before a pool grows.
    PlantU32(kBlockPoolVtable + 4, 0x559AC);
    PlantU32(kBlockPoolVtable + 8, 0x559BE);
    // Must agree with the eleven pools constructed below.
    PlantU32(BlockPoolCount.kAddress, 11);
    Fake<guest::Thiscall, void(uint32_t, uint32_t)>(
        kStoreWordAt24At, [](uint32_t self, uint32_t v) { memory::Store32(self + 24, v); });
    // Keeps the handler for the start-up test and answers 0, as set_new_handler does when no
    // handler was installed before.
    Fake<guest::Cdecl, uint32_t(uint32_t)>(libs::kSetNewHandlerAt, [this](uint32_t handler) {
      newHandlers.push_back(handler);
      return 0u;
    });
    // The static initialisation's pool table.
    for (int i = 0; i < 11; ++i) {
      // Distinct names let a test tell from a record which pool it looks at.
      uint32_t name = AllocString("pool" + std::to_string(i));
      // Pool records lie 72 bytes apart, so pool 3 starts 216 bytes into the table.
      uint32_t pool = kBlockPoolTable + 72 * i;
      c.ecx = pool;
      Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
          kPoolCtorAt, pool, name, kBlockSizes[i], kBlocksPerChunk[i], 64u);
    }
    // Runs after the constructors because it gives the pools their first chunks, whose size comes
    // from the layout the constructors store.
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kMemoryInitDefaultAt, kRegion, kRegionSize, 16u);
  }
  std::vector<uint32_t> newHandlers;
  uint32_t MemAlloc(uint32_t size, uint32_t tag = 0x777, uint32_t flags = 0) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMemAllocAt, size, tag, flags);
  }
  void MemFree(uint32_t a) { Call<guest::Cdecl, void(uint32_t)>(kMemFreeAt, a); }
  uint32_t Realloc(uint32_t a, uint32_t n) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kMemReallocAt, a, n);
  }
  uint32_t BlockSize(uint32_t a) { return Call<guest::Cdecl, uint32_t(uint32_t)>(kGetBlockSizeAt, a); }
  // A reference into guest memory, not a copy: a later read through it sees what the routines have
  // changed since.
  BlockPool& TablePool(int i) { return memory::Ref<BlockPool>(kBlockPoolTable + 72 * i); }
  GeneralHeap& Heap() { return memory::Ref<GeneralHeap>(kGeneralHeap); }
  bool Owns(uint32_t pool, uint32_t a) {
    // The thiscall convention passes the object in ecx.
    c.ecx = pool;
    return Call<guest::Thiscall, bool(uint32_t, uint32_t)>(kPoolOwnsAt, pool, a);
  }
  uint32_t PoolAlloc(uint32_t pool) {
    c.ecx = pool;
    return Call<guest::Thiscall, uint32_t(uint32_t)>(kPoolAllocAt, pool);
  }
  void PoolFree(uint32_t pool, uint32_t block) {
    c.ecx = pool;
    Call<guest::Thiscall, void(uint32_t, uint32_t)>(kPoolFreeAt, pool, block);
  }
  void PoolTrim(uint32_t pool) {
    c.ecx = pool;
    Call<guest::Thiscall, void(uint32_t)>(kPoolTrimAt, pool);
  }
  // Builds a pool outside the table, with no chunk yet, so a test can choose the layout and count
  // chunks from zero. The header defaults to 64 bytes, as for the table pools.
  uint32_t NewPool(const std::string& name, uint32_t blockSize, int32_t perChunk, uint32_t header = 64) {
    uint32_t pool = AllocFilled(sizeof(BlockPool));
    memory::FillGuest(pool, 0xEE, sizeof(BlockPool));  // every field is the constructor's to store
    uint32_t n = AllocString(name);
    c.ecx = pool;
    return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kPoolCtorAt, pool, n, blockSize, perChunk, header);
  }
};

TEST_F(AllocatorTest, StartUpGivesEveryTablePoolOneChunkFromTheHeap) {
  uint32_t chunkBytes = 0;
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TablePool(i).chunkCount, 1);
    EXPECT_EQ(TablePool(i).word24, 1);
    EXPECT_EQ(TablePool(i).inUse, 0);
    uint32_t chunk = TablePool(i).chunkList;
    // A heap block's header lies in the 32 bytes before it. The chunk's tag is the address of the
    // pool's name, at offset 40 of the record.
    EXPECT_EQ(memory::Ref<HeapBlockHeader>(chunk - 32).tag, kBlockPoolTable + 72 * i + 40);
    chunkBytes += 64 + kBlockSizes[i] * uint32_t(kBlocksPerChunk[i]);
  }
  EXPECT_EQ(chunkBytes, 926512u);
  // Each of the eleven chunks also costs a 32-byte heap header, 352 bytes together, so 926864
  // bytes are gone from the region.
  EXPECT_EQ(Heap().freeBytes, kRegionSize - 926512u - 11 * 32);
  EXPECT_EQ(AllocatorHooksWord.Get(), 0u);
  EXPECT_EQ(newHandlers, (std::vector<uint32_t>{0xE1B16}));  // set_new_handler(DoNothing) first
  EXPECT_EQ(std::string(TablePool(3).name), "pool3");
  Call<guest::Cdecl, void()>(kResetCountAt);
  // The headroom is 700 less the allocation count, so a count just reset gives the full 700.
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kHeadroomAt)), 700);
}

TEST_F(AllocatorTest, RequestsGoToTheFirstPoolThatFitsElseTheHeap) {
  struct Case {
    uint32_t size;
    // 9 bytes just miss pool 0 and get a 32-byte block; 100 bytes pass over 8, 32 and 64 and land
    // in the 128-byte pool 3.
    int pool;  // -1: the heap
  } cases[] = {{1, 0}, {8, 0}, {9, 1}, {100, 3}, {1024, 10}, {1025, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    uint32_t p = MemAlloc(k.size);
    ASSERT_NE(p, 0u);
    // Exactly one pool may claim the block, and none when it came from the heap.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Owns(kBlockPoolTable + 72 * i, p), i == k.pool);
    // The size reported is what the block can hold, not what was asked: 100 gives 128, and 1025
    // from the heap gives 1040.
    EXPECT_EQ(BlockSize(p), k.pool < 0 ? 1040u : kBlockSizes[k.pool]);
  }
  // A request for zero bytes answers null instead of taking the smallest block.
  EXPECT_EQ(MemAlloc(0), 0u);
  EXPECT_EQ(BlockSize(0), 0u);
}

TEST_F(AllocatorTest, FreeReturnsPoolBlocksToTheirPoolAndHeapBlocksToTheHeap) {
  uint32_t small = MemAlloc(20);
  EXPECT_EQ(TablePool(1).inUse, 1);
  MemFree(small);
  EXPECT_EQ(TablePool(1).inUse, 0);
  // A freed block goes to the head of its pool's free list.
  EXPECT_EQ(TablePool(1).freeList, small);
  uint32_t big = MemAlloc(5000);
  int32_t used = Heap().usedCount;
  MemFree(big);
  EXPECT_EQ(Heap().usedCount, used - 1);
  // Freeing null must be accepted.
  MemFree(0);
}

TEST_F(AllocatorTest, ReallocCases) {
  // Unlike the C library's realloc, a null block is not turned into an allocation.
  EXPECT_EQ(Realloc(0, 100), 0u);

  uint32_t small = MemAlloc(30);
  // 10 bytes still fit the 32-byte block, so the same block comes back and no second one is taken.
  EXPECT_EQ(Realloc(small, 10), small);
  EXPECT_EQ(TablePool(1).inUse, 1);

  // Growing: a new block with the default tag, holding the old usable size.
  for (uint32_t i = 0; i < 32; ++i) memory::Store8(small + i, uint8_t(i + 1));
  // 2000 exceeds the largest pool block, so the new block comes from the heap and has a tag to
  // check.
  uint32_t grown = Realloc(small, 2000);
  EXPECT_NE(grown, small);
  EXPECT_EQ(memory::Ref<HeapBlockHeader>(grown - 32).tag, DefaultTag);
  // All 32 usable bytes are carried over, not just the 30 first asked for.
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(memory::Load8(grown + i), i + 1);
  // The byte after them was not part of the copy.
  EXPECT_EQ(memory::Load8(grown + 32), 0);
  // The old block went back to its pool once the contents had moved.
  EXPECT_EQ(TablePool(1).inUse, 0);

  // Shrinking a heap block: in place, cut only for a drop of 1056 bytes or more.
  uint32_t big = MemAlloc(4096);
  // A drop of 4096 - 3056 = 1040 bytes is under the limit, so the block keeps its size.
  EXPECT_EQ(Realloc(big, 3056), big);
  EXPECT_EQ(BlockSize(big), 4096u);
  // 4096 - 3040 is exactly 1056, the smallest drop that cuts the block.
  EXPECT_EQ(Realloc(big, 3040), big);
  EXPECT_EQ(BlockSize(big), 3040u);
}

TEST_F(AllocatorTest, AFailedGrowKeepsTheOldBlock) {
  uint32_t p = MemAlloc(600);  // pool 8
  // Pool 9 runs dry: its chunks hold no blocks, and it does not fall back to the heap.
  TablePool(9).freeList = 0;
  TablePool(9).blocksPerChunk = 0;
  // 700 bytes pass over the 640-byte pool and fit pool 9's 768. The null answer shows that pool 10
  // is not tried either, though it has free blocks.
  EXPECT_EQ(MemAlloc(700), 0u);
  // The new block is obtained before the old one is given up, so a failure leaves the caller's
  // block valid.
  EXPECT_EQ(Realloc(p, 700), 0u);
  EXPECT_EQ(TablePool(8).inUse, 1);  // the old block is still held
  EXPECT_TRUE(Owns(kBlockPoolTable + 72 * 8, p));
}

TEST_F(AllocatorTest, OperatorNewAndDeleteCountEvenForZero) {
  int32_t before = AllocationCounter;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kOperatorNewAt, 0u)), 0u);
  // The count moves even though no block was handed out.
  EXPECT_EQ(AllocationCounter.Get(), before + 1);
  Call<guest::Cdecl, void(uint32_t)>(kOperatorDeleteAt, 0u);
  Call<guest::Cdecl, void(uint32_t)>(kOperatorDeleteAt, 0u);
  // One new and two deletes of null: before + 1 - 2.
  EXPECT_EQ(AllocationCounter.Get(), before - 1);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kHeadroomAt)), 700 - (before - 1));
  // 3000 bytes go to the heap, where the header shows which tag the routine passed on. This call
  // also brings the count back to before.
  uint32_t heapBlock = Call<guest::Cdecl, uint32_t(uint32_t)>(kOperatorNewAt, 3000u);
  EXPECT_EQ(memory::Ref<HeapBlockHeader>(heapBlock - 32).tag, NewTag);
  uint32_t a = Call<guest::Cdecl, uint32_t(uint32_t)>(kAllocWithTagAAt, 3000u);
  EXPECT_EQ(memory::Ref<HeapBlockHeader>(a - 32).tag, TagA);
  // Still at before, so the fixed-tag allocation was not counted.
  EXPECT_EQ(AllocationCounter.Get(), before);
}

TEST_F(AllocatorTest, HooksTakeOverAllocReallocAndFree) {
  uint32_t hooks = Alloc(sizeof(AllocatorHooks));
  // The three words are the routines for allocation, reallocation and release, in that order.
  memory::Ref<AllocatorHooks>(hooks) = {testing_core::TestRoutine(1), testing_core::TestRoutine(2), testing_core::TestRoutine(3)};
  std::vector<std::string> calls;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(testing_core::TestRoutine(1), [&](uint32_t size, uint32_t tag) {
    calls.push_back("alloc " + std::to_string(size) + " " + std::to_string(tag));
    return 0x5000000u;
  });
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(testing_core::TestRoutine(2), [&](uint32_t a, uint32_t n) {
    calls.push_back("realloc " + std::to_string(a) + " " + std::to_string(n));
    return a;
  });
  Fake<guest::Cdecl, void(uint32_t)>(testing_core::TestRoutine(3), [&](uint32_t block) {
    calls.push_back("free " + std::to_string(block));
  });
  Call<guest::Cdecl, void(uint32_t)>(kSetHooksAt, hooks);
  // The hook gets the size and the tag; the flags argument is not handed on.
  EXPECT_EQ(MemAlloc(16, 99, 1), 0x5000000u);
  EXPECT_EQ(Realloc(0x5000000, 64), 0x5000000u);
  MemFree(0x5000000);
  // A null block is answered with 0 ahead of the hook, so the list below has no fourth call.
  EXPECT_EQ(Realloc(0, 64), 0u);
  // 83886080 is 0x5000000 in decimal.
  EXPECT_EQ(calls, (std::vector<std::string>{"alloc 16 99", "realloc 83886080 64", "free 83886080"}));
  // 16 bytes would normally come from pool 1, which must be untouched while the hooks are set.
  EXPECT_EQ(TablePool(1).inUse, 0);
  // Setting null hooks gives the work back to the pools and the heap.
  Call<guest::Cdecl, void(uint32_t)>(kSetHooksAt, 0u);
  EXPECT_NE(MemAlloc(16), 0x5000000u);
}

TEST_F(AllocatorTest, PoolConstructionClampsTheBlockSizeAndCutsTheName) {
  uint32_t pool = NewPool(std::string(40, 'n'), 2, 10);
  const BlockPool& p = memory::Ref<BlockPool>(pool);
  EXPECT_EQ(p.vtable, kBlockPoolVtable);
  // The size of 2 is raised to 4, room for the link word a free block holds.
  EXPECT_EQ(p.blockSize, 4u);
  EXPECT_EQ(p.word24, -1);
  EXPECT_EQ(p.chunkList, 0u);
  EXPECT_EQ(p.freeList, 0u);
  EXPECT_EQ(p.chunkCount, 0);
  EXPECT_EQ(p.inUse, 0);
  EXPECT_EQ(p.peakInUse, 0);
  EXPECT_EQ(p.blocksPerChunk, 10);
  EXPECT_EQ(p.chunkHeaderSize, 64u);
  EXPECT_EQ(std::string(p.name, 31), std::string(31, 'n'));
  // The terminator at offset 71 is the last byte of the 72-byte record, so a name keeps at most 31
  // characters.
  EXPECT_EQ(memory::Load8(pool + 40 + 31), 0);
  const uint32_t shortName = NewPool("short", 3, 7, 16);
  EXPECT_EQ(std::string(memory::Ref<BlockPool>(shortName).name), "short");
  // Reporting the name hands it to the routine that does nothing, and changes nothing.
  std::vector<uint32_t> handed;
  Fake<guest::Cdecl, void(uint32_t)>(0xE1B16, [&](uint32_t name) { handed.push_back(name); });
  std::vector<uint8_t> before(sizeof(BlockPool)), after(sizeof(BlockPool));
  // Taken just before the call, so that the comparison covers the whole record.
  memory::CopyFromGuest(before.data(), pool, before.size());
  Call<guest::Thiscall, void(uint32_t)>(0x55C7F, pool);
  EXPECT_EQ(handed, std::vector<uint32_t>{pool + uint32_t(offsetof(BlockPool, name))});
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), pool, after.size());
  EXPECT_EQ(after, before);
  EXPECT_EQ(memory::Ref<BlockPool>(shortName).blockSize, 4u);
  EXPECT_EQ(memory::Ref<BlockPool>(shortName).chunkHeaderSize, 16u);

  uint32_t ext = AllocFilled(sizeof(ExtendedBlockPool));
  memory::FillGuest(ext, 0xEE, sizeof(ExtendedBlockPool));
  c.ecx = ext;
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(kExtendedCtorAt, ext,
                                                                                   AllocString("x"), 24u, 8, 64u);
  EXPECT_EQ(memory::Load32(ext), kExtendedBlockPoolVtable);
  // The extension is the four words at offsets 72 to 84. They must read zero over the 0xEE fill,
  // so the constructor itself clears them.
  for (uint32_t off = 72; off < 88; off += 4) EXPECT_EQ(memory::Load32(ext + off), 0u);
}

TEST_F(AllocatorTest, AFreshPoolGrowsOnFirstAllocAndHandsOutTheChunksLastBlock) {
  uint32_t pool = NewPool("fresh", 48, 5, 16);
  // A pool without chunks owns nothing, null included.
  EXPECT_FALSE(Owns(pool, 0));
  EXPECT_FALSE(Owns(pool, kRegion + 64));
  uint32_t b = PoolAlloc(pool);
  const BlockPool& p = memory::Ref<BlockPool>(pool);
  const uint32_t chunk = p.chunkList;
  EXPECT_EQ(memory::Ref<PoolChunk>(chunk).firstBlock, chunk + 16);
  // Blocks start at chunk + 16, 48 bytes apart. The last of five lies at chunk + 208 and is handed
  // out first, the next at chunk + 160.
  EXPECT_EQ(b, chunk + 16 + 4 * 48);
  EXPECT_EQ(p.inUse, 1);
  EXPECT_EQ(p.peakInUse, 1);
  EXPECT_EQ(PoolAlloc(pool), chunk + 16 + 3 * 48);
  EXPECT_TRUE(Owns(pool, chunk + 16));
  // The end is exclusive: chunk + 256 is the first byte past the fifth block.
  EXPECT_FALSE(Owns(pool, chunk + 16 + 5 * 48));
  PoolFree(pool, b);
  EXPECT_EQ(p.inUse, 1);
  // The peak stays at 2 after the number in use has dropped to 1.
  EXPECT_EQ(p.peakInUse, 2);
  EXPECT_EQ(p.freeList, b);
}

TEST_F(AllocatorTest, TrimReleasesWhollyFreeChunksAndKeepsTheOthers) {
  // A chunk is 64 + 4 * 300 = 1264 bytes, too large for the table pools, so its release shows in
  // the heap's used count.
  uint32_t pool = NewPool("trim", 300, 4);
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(PoolAlloc(pool));  // two chunks
  const BlockPool& p = memory::Ref<BlockPool>(pool);
  ASSERT_EQ(p.chunkCount, 2);
  // New chunks go to the head of the list.
  const uint32_t second = p.chunkList;  // the newer chunk holds blocks 4..7
  for (int i = 4; i < 8; ++i) PoolFree(pool, blocks[i]);
  PoolFree(pool, blocks[0]);
  // Read after the frees, so the difference is the trim's own work.
  int32_t usedBefore = Heap().usedCount;
  PoolTrim(pool);
  EXPECT_EQ(p.chunkCount, 1);
  EXPECT_NE(p.chunkList, second);
  // Five blocks were free. The four inside the released chunk must leave the free list, or a later
  // allocation would hand out memory the heap has taken back.
  EXPECT_EQ(p.freeList, blocks[0]);
  // The first word of a free block links to the next one, and this one is now the last.
  EXPECT_EQ(memory::Load32(blocks[0]), 0u);
  EXPECT_EQ(Heap().usedCount, usedBefore - 1);

  for (int i = 1; i < 4; ++i) PoolFree(pool, blocks[i]);
  PoolTrim(pool);
  EXPECT_EQ(p.chunkCount, 0);
  EXPECT_EQ(p.chunkList, 0u);
  EXPECT_EQ(p.freeList, 0u);
  // A pool trimmed to nothing can still grow again.
  EXPECT_NE(PoolAlloc(pool), 0u);
  EXPECT_EQ(p.chunkCount, 1);
}

TEST_F(AllocatorTest, TrimLeavesChunksPastItsCountingTableAlone) {
  // One block to a chunk, so the number of blocks is the number of chunks, and each chunk is
  // wholly free once its block is.
  uint32_t pool = NewPool("many", 4, 1, 8);
  std::vector<uint32_t> blocks;
  for (int i = 0; i < kTrimTableEntries + 2; ++i) blocks.push_back(PoolAlloc(pool));
  for (uint32_t b : blocks) PoolFree(pool, b);
  PoolTrim(pool);
  // The two oldest chunks sit at list positions 1024 and 1025.
  const BlockPool& p = memory::Ref<BlockPool>(pool);
  // All 1026 chunks are free, but the trim counts for the first 1024 in the list and releases just
  // those.
  EXPECT_EQ(p.chunkCount, 2);
  EXPECT_TRUE(Owns(pool, blocks[0]));
  EXPECT_TRUE(Owns(pool, blocks[1]));
  EXPECT_FALSE(Owns(pool, blocks[2]));
}

TEST_F(AllocatorTest, ForEachUsedBlockSkipsFreeBlocksAndStopsOnZero) {
  uint32_t pool = NewPool("walk", 16, 4);
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(PoolAlloc(pool));  // last block first
  // The block freed is the second highest in the chunk, so the walk has to skip it between two
  // used ones.
  PoolFree(pool, blocks[1]);
  std::vector<uint32_t> seen;
  uint8_t answer = 1;
  Fake<guest::Cdecl, uint8_t(uint32_t, uint32_t)>(kCallbackAt, [&](uint32_t block, uint32_t chunk) {
    EXPECT_EQ(chunk, memory::Ref<BlockPool>(pool).chunkList);
    seen.push_back(block);
    return answer;
  });
  c.ecx = pool;
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kPoolForEachAt, pool, kCallbackAt);
  // Address order: blocks[3] is the lowest.
  EXPECT_EQ(seen, (std::vector<uint32_t>{blocks[3], blocks[2], blocks[0]}));
  seen.clear();
  // A zero answer from the callback ends the walk after the first used block.
  answer = 0;
  c.ecx = pool;
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kPoolForEachAt, pool, kCallbackAt);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AllocatorTest, DeletingDestructorAndSetLayoutReleaseTheChunks) {
  uint32_t pool = NewPool("gone", 300, 4);
  PoolAlloc(pool);
  int32_t used = Heap().usedCount;
  c.ecx = pool;
  // Changing the layout first releases the chunks cut to the old one. The block size of 3 is
  // raised to 4, as in the constructor.
  Call<guest::Thiscall, void(uint32_t, uint32_t, int32_t)>(kPoolSetLayoutAt, pool, 3u, 9);
  EXPECT_EQ(Heap().usedCount, used - 1);
  EXPECT_EQ(memory::Ref<BlockPool>(pool).blockSize, 4u);
  EXPECT_EQ(memory::Ref<BlockPool>(pool).blocksPerChunk, 9);

  // The object itself must be a heap block, so that its release shows in the heap's count.
  uint32_t heapPool = MemAlloc(2000);
  // The copied record has no chunks after the layout change, so the two pools share none.
  memory::CopyToGuest(heapPool, memory::GuestBase + pool, sizeof(BlockPool));
  // Nine blocks of 300 and the header make 2764 bytes. With 4-byte blocks the chunk would be 100
  // bytes and come from a table pool.
  memory::Ref<BlockPool>(heapPool).blockSize = 300;  // chunks above 1024 bytes: from the heap
  PoolAlloc(heapPool);
  used = Heap().usedCount;
  c.ecx = heapPool;
  // Flag bit 0 also frees the object. The address is still returned but no longer belongs to the
  // caller.
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kPoolDeletingAt, heapPool, 1u)), heapPool);
  EXPECT_EQ(Heap().usedCount, used - 2);  // its chunk and the pool object
}

TEST_F(AllocatorTest, TrimAllAndTheInitGuard) {
  uint32_t a = MemAlloc(8);
  MemFree(a);
  Call<guest::Cdecl, void()>(kTrimAllAt);
  EXPECT_EQ(TablePool(0).chunkCount, 0);
  // Pool 1 was never used, yet its start-up chunk is released too.
  EXPECT_EQ(TablePool(1).chunkCount, 0);
  uint32_t guard = AllocFilled(4);
  c.ecx = guard;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kGuardCtorAt, guard)), guard);
  // The constructor raises the shared count and the destructor lowers it again; the guard object
  // is returned as it came.
  EXPECT_EQ(MemoryInitCount.Get(), 1);
  c.ecx = guard;
  Call<guest::Thiscall, void(uint32_t)>(kGuardDtorAt, guard);
  EXPECT_EQ(MemoryInitCount.Get(), 0);
}

// The second fixed-tag form: the heap block carries the tag text at 0x1B9B74 and the
// allocation counter does not move.
TEST_F(AllocatorTest, AllocWithTagBTagsTheBlockAndIsNotCounted) {
  const int32_t before = AllocationCounter;
  // 3000 bytes are more than a pool block holds, so the result has a heap header in front to read.
  const uint32_t a = Call<guest::Cdecl, uint32_t(uint32_t)>(0x558A1, 3000u);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(memory::Ref<HeapBlockHeader>(a - 32).tag, 0x1B9B74u);
  // The heap may round the size up, hence no exact match.
  EXPECT_GE(memory::Ref<HeapBlockHeader>(a - 32).size, 3000u);
  EXPECT_EQ(AllocationCounter.Get(), before);
}

}  // namespace
}  // namespace core
