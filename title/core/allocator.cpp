/*
 * Serves memory requests by size: MemAlloc takes the first pool whose blocks are large enough and
 * turns to the general heap when none is. Each pool threads its free blocks through their own
 * first words, and Grow adds a chunk when that list is empty. MemFree and GetBlockSize find an
 * address's owner by searching the pools' chunks, since pool blocks carry no header. A nonzero
 * AllocatorHooksWord diverts MemAlloc, MemFree and MemRealloc before any pool is looked at. The
 * pools must be constructed before MemoryInit, which prepares the heap and grows each pool once.
 */
#include "title/core/allocator.h"

#include "title/core/guest_text.h"
#include "title/core/heap.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

constexpr guest::Entry<0xE1B16, guest::Cdecl, void(uint32_t)> kDoNothing;
// The empty routine as the C runtime's new handler (which our C runtime keeps and never calls).
constexpr guest::EntryAddress<0xE1B16, guest::Cdecl, void(uint32_t size)> kNewHandlerDoNothing;

BlockPool& Pool(uint32_t self) { return memory::Ref<BlockPool>(self); }
PoolChunk& Chunk(uint32_t chunk) { return memory::Ref<PoolChunk>(chunk); }

// 72 is sizeof(BlockPool), so pool 2 starts 144 bytes into the table.
uint32_t TablePool(int32_t i) { return kBlockPoolTable + 72 * uint32_t(i); }

// A chunk begins with the two words of PoolChunk; with fewer than 8 header bytes, block 0 would
// overlap them.
uint32_t ChunkHeaderBytes(const BlockPool& pool) { return pool.chunkHeaderSize > 8 ? pool.chunkHeaderSize : 8; }
// Counts the blocks alone: Grow adds the header on top, and Contains measures from the first
// block.
uint32_t BlockBytes(const BlockPool& pool) { return pool.blockSize * uint32_t(pool.blocksPerChunk); }
// A free block keeps its link in its first word, so it needs at least 4 bytes.
uint32_t ClampedBlockSize(uint32_t size) { return size < 4 ? 4 : size; }

// Virtual slots 1 and 2 of the pool, through its table: derived pools take their chunks
// elsewhere.
uint32_t CallAllocChunk(X86Context& c, uint32_t self, uint32_t bytes) {
  uint32_t slot = memory::Load32(Pool(self).vtable + 4);
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, slot, self, bytes);
}
void CallFreeChunk(X86Context& c, uint32_t self, uint32_t chunk) {
  uint32_t slot = memory::Load32(Pool(self).vtable + 8);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, slot, self, chunk);
}

uint32_t Hooks() { return AllocatorHooksWord; }

}  // namespace

// ---- BlockPool ----

uint32_t BlockPool::Construct(uint32_t self, uint32_t name, uint32_t blockSize, int32_t blocksPerChunk,
                              uint32_t chunkHeaderSize) {
  BlockPool& pool = Pool(self);
  pool.vtable = kBlockPoolVtable;
  pool.chunkList = 0;
  pool.freeList = 0;
  pool.chunkCount = 0;
  pool.inUse = 0;
  pool.peakInUse = 0;
  pool.word24 = -1;
  pool.blocksPerChunk = blocksPerChunk;
  pool.chunkHeaderSize = chunkHeaderSize;
  pool.blockSize = ClampedBlockSize(blockSize);
  // snprintf(name, 31, format, name, pool): at most 31 characters, byte 31 always 0.
  std::string text = FormatGuest(kPoolNameFormat, {name, self});
  const uint32_t field = self + offsetof(BlockPool, name);
  // A text of 40 characters is cut to 31 and ends at byte 31; one of 5 characters also gets a
  // terminator at byte 5.
  const size_t n = text.size() < 31 ? text.size() : 31;
  memory::CopyToGuest(field, text.data(), n);
  if (n < 31) memory::Store8(field + uint32_t(n), 0);
  memory::Store8(field + 31, 0);
  return self;
}
GUEST_ROUTINE(0x55A93, BlockPool::Construct, guest::Thiscall);

uint32_t ExtendedBlockPool::Construct(uint32_t self, uint32_t name, uint32_t blockSize,
                                      int32_t blocksPerChunk, uint32_t chunkHeaderSize) {
  BlockPool::Construct(self, name, blockSize, blocksPerChunk, chunkHeaderSize);
  ExtendedBlockPool& pool = memory::Ref<ExtendedBlockPool>(self);
  // Must follow the base constructor, which has just stored its own table in the same word.
  pool.pool.vtable = kExtendedBlockPoolVtable;
  for (uint32_t& w : pool.extra) w = 0;
  return self;
}
GUEST_ROUTINE(0x55CE6, ExtendedBlockPool::Construct, guest::Thiscall);

void BlockPool::Destruct(X86Context& c, uint32_t self) {
  // From here on Reset finds the base table, so the chunks go back through the base pool's slot
  // even when a derived pool is being destroyed.
  Pool(self).vtable = kBlockPoolVtable;
  Reset(c, self);
}
GUEST_ROUTINE(0x55C8A, BlockPool::Destruct, guest::Thiscall);

uint32_t BlockPool::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the storage of the pool object itself to be released as well.
  if (flags & 1) MemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x55D18, BlockPool::DeletingDestructor, guest::Thiscall);

// The request goes back through MemAlloc with the pool's name as its tag, so the hooks supply the
// chunk while they are set.
uint32_t BlockPool::AllocChunk(X86Context& c, uint32_t self, uint32_t size) {
  return AllocWithTag(c, size, self + offsetof(BlockPool, name));
}
GUEST_ROUTINE(0x559AC, BlockPool::AllocChunk, guest::Thiscall);
GUEST_ROUTINE(0x55A8E, BlockPool::AllocChunk, guest::Thiscall);  // second entry, same body

void BlockPool::FreeChunk(X86Context& c, uint32_t self, uint32_t chunk) { MemFreeUncounted(c, chunk); }
GUEST_ROUTINE(0x559BE, BlockPool::FreeChunk, guest::Thiscall);

// The range is half open: with firstBlock 0x1008 and 64 bytes, 0x1047 is inside and 0x1048 is not.
bool PoolChunk::Contains(uint32_t self, uint32_t address, uint32_t byteCount) {
  const uint32_t first = Chunk(self).firstBlock;
  return first <= address && address < first + byteCount;
}
GUEST_ROUTINE(0x5598D, PoolChunk::Contains, guest::Thiscall);

// Puts one new chunk at the head of the chunk list and its blocks in front of any that are still
// free. If no chunk can be had, the pool is left unchanged.
void BlockPool::Grow(X86Context& c, uint32_t self) {
  BlockPool& pool = Pool(self);
  const uint32_t header = ChunkHeaderBytes(pool);
  const uint32_t chunk = CallAllocChunk(c, self, header + BlockBytes(pool));
  if (chunk == 0) return;
  ++pool.chunkCount;
  Chunk(chunk).next = pool.chunkList;
  pool.chunkList = chunk;
  Chunk(chunk).firstBlock = chunk + header;
  // Block 0 links to the old head, each later block to the one before it, and the last
  // block becomes the head: blocks go out from the chunk's end downwards.
  uint32_t link = pool.freeList;
  // For a chunk at 0x1000 with an 8-byte header and three 16-byte blocks, the list becomes 0x1028,
  // 0x1018, 0x1008, then the old head.
  for (int32_t i = 0; i < pool.blocksPerChunk; ++i) {
    const uint32_t block = chunk + header + pool.blockSize * uint32_t(i);
    memory::Store32(block, link);
    link = block;
  }
  pool.freeList = link;
}
GUEST_ROUTINE(0x55B22, BlockPool::Grow, guest::Thiscall);

uint32_t BlockPool::Alloc(X86Context& c, uint32_t self) {
  BlockPool& pool = Pool(self);
  if (pool.freeList == 0) Grow(c, self);
  // Read after Grow, which replaces the head; a zero here means that no block was added.
  const uint32_t block = pool.freeList;
  if (block == 0) return 0;
  pool.freeList = memory::Load32(block);
  ++pool.inUse;
  if (pool.inUse > pool.peakInUse) pool.peakInUse = pool.inUse;
  return block;
}
GUEST_ROUTINE(0x55CB7, BlockPool::Alloc, guest::Thiscall);

// The caller must have established that the block is this pool's, as MemFree does with Owns. The
// link overwrites the block's first word, and the block is the next one Alloc hands out.
void BlockPool::Free(uint32_t self, uint32_t block) {
  BlockPool& pool = Pool(self);
  memory::Store32(block, pool.freeList);
  pool.freeList = block;
  --pool.inUse;
}
GUEST_ROUTINE(0x559CB, BlockPool::Free, guest::Thiscall);

// True for an address anywhere inside a block, not just at its start.
bool BlockPool::Owns(uint32_t self, uint32_t address) {
  const BlockPool& pool = Pool(self);
  for (uint32_t chunk = pool.chunkList; chunk; chunk = Chunk(chunk).next)
    if (PoolChunk::Contains(chunk, address, BlockBytes(pool))) return true;
  return false;
}
GUEST_ROUTINE(0x559DD, BlockPool::Owns, guest::Thiscall);

// Hands back every chunk, including those with blocks still in use, so addresses obtained from the
// pool are dead afterwards. The layout and name stay, and the next Alloc grows the pool afresh.
void BlockPool::Reset(X86Context& c, uint32_t self) {
  BlockPool& pool = Pool(self);
  for (uint32_t chunk = pool.chunkList; chunk;) {
    // The link lies in the chunk itself, so it must be read before the chunk is released.
    const uint32_t next = Chunk(chunk).next;
    CallFreeChunk(c, self, chunk);
    chunk = next;
  }
  pool.chunkList = 0;
  pool.freeList = 0;
  pool.chunkCount = 0;
  pool.inUse = 0;
  pool.peakInUse = 0;
}
GUEST_ROUTINE(0x55AF1, BlockPool::Reset, guest::Thiscall);

// Gives back chunks in which every block is free, in four passes: count, unlink, rebuild the free
// list, release. inUse needs no change because only free blocks leave the pool.
void BlockPool::Trim(X86Context& c, uint32_t self) {
  BlockPool& pool = Pool(self);
  guest::StackFrame frame(c);
  const uint32_t table = frame.Alloc(4 * kTrimTableEntries);
  auto entry = [table](int32_t i) { return table + 4 * uint32_t(i); };
  const uint32_t bytes = BlockBytes(pool);

  // Free blocks per chunk, by the chunk's position in the list. Chunks past the table's
  // end are never counted, so they are always kept.
  for (uint32_t block = pool.freeList; block; block = memory::Load32(block)) {
    int32_t i = 0;
    for (uint32_t chunk = pool.chunkList; chunk && i < kTrimTableEntries; chunk = Chunk(chunk).next, ++i) {
      if (PoolChunk::Contains(chunk, block, bytes)) {
        memory::Store32(entry(i), memory::Load32(entry(i)) + 1);
        break;
      }
    }
  }
  // Unlink the chunks whose blocks are all free; their entries take their addresses.
  uint32_t link = self + offsetof(BlockPool, chunkList);
  int32_t i = 0;
  for (uint32_t chunk = pool.chunkList; chunk; ++i) {
    const uint32_t next = Chunk(chunk).next;
    // With 4 blocks per chunk, a count of 4 unlinks the chunk and a count of 3 keeps it. The entry
    // turns from a count into an address or 0, which is how the last loop reads it.
    if (i < kTrimTableEntries && int32_t(memory::Load32(entry(i))) == pool.blocksPerChunk) {
      // link is the address of the word that points at this chunk: the pool's chunkList field at
      // first, then the next word of the last kept chunk. It stays put after an unlink, so several
      // chunks in a row can go.
      memory::Store32(link, next);
      --pool.chunkCount;
      memory::Store32(entry(i), chunk);
    } else {
      if (i < kTrimTableEntries) memory::Store32(entry(i), 0);
      link = chunk;  // a chunk's next word is its first word
    }
    chunk = next;
  }
  // The free list keeps the blocks of the kept chunks, in reverse order.
  uint32_t kept = 0;
  for (uint32_t block = pool.freeList; block;) {
    const uint32_t next = memory::Load32(block);
    // Owns walks the shortened chunk list, so blocks of unlinked chunks fail here. Their links are
    // still being read, which is why no chunk is released until this loop is done.
    if (Owns(self, block)) {
      memory::Store32(block, kept);
      kept = block;
    }
    block = next;
  }
  pool.freeList = kept;
  for (int32_t k = kTrimTableEntries - 1; k >= 0; --k)
    if (uint32_t chunk = memory::Load32(entry(k))) CallFreeChunk(c, self, chunk);
}
GUEST_ROUTINE(0x55B8B, BlockPool::Trim, guest::Thiscall);

// The search starts at chainStart, not at the pool's own head, so that ForEachUsedBlock can pass a
// chain it has already shortened.
uint32_t BlockPool::IsOnFreeList(uint32_t self, uint32_t block, uint32_t chainStart) {
  for (uint32_t b = chainStart; b; b = memory::Load32(b))
    if (b == block) return block;
  return 0;
}
GUEST_ROUTINE(0x55A0C, BlockPool::IsOnFreeList, guest::Thiscall);

// Visits the chunks from the head of the list and the blocks of each in address order. A callback
// result of 0 ends the whole walk, not just the current chunk.
void BlockPool::ForEachUsedBlock(X86Context& c, uint32_t self, uint32_t callback) {
  const BlockPool& pool = Pool(self);
  uint32_t start = pool.freeList;
  for (uint32_t chunk = pool.chunkList; chunk; chunk = Chunk(chunk).next) {
    for (int32_t i = 0; i < pool.blocksPerChunk; ++i) {
      const uint32_t block = Chunk(chunk).firstBlock + pool.blockSize * uint32_t(i);
      if (IsOnFreeList(self, block, start)) {
        // This block will not be met again, so dropping it from the front shortens later searches.
        // With a chain A, B, C and blocks met in that order, each search ends at its first link.
        if (block == start) start = memory::Load32(block);
        continue;
      }
      if (guest::CallAt<guest::Cdecl, uint8_t(uint32_t, uint32_t)>(c, callback, block, chunk) == 0) return;
    }
  }
}
GUEST_ROUTINE(0x55A21, BlockPool::ForEachUsedBlock, guest::Thiscall);

void BlockPool::SetLayout(X86Context& c, uint32_t self, uint32_t blockSize, int32_t blocksPerChunk) {
  // Comes first because Owns and Trim work out a chunk's extent from the current layout; chunks of
  // the old layout would be measured wrongly.
  Reset(c, self);
  Pool(self).blockSize = ClampedBlockSize(blockSize);
  Pool(self).blocksPerChunk = blocksPerChunk;
}
GUEST_ROUTINE(0x55C95, BlockPool::SetLayout, guest::Thiscall);

void BlockPool::ReportName(X86Context& c, uint32_t self) { kDoNothing(c, self + offsetof(BlockPool, name)); }
GUEST_ROUTINE(0x55C7F, BlockPool::ReportName, guest::Thiscall);

// ---- The allocator's entry points ----

uint32_t MemAlloc(X86Context& c, uint32_t size, uint32_t tag, uint32_t flags) {
  // A zero size is answered here, before the hooks or pools see it.
  if (size == 0) return 0;
  if (uint32_t hooks = Hooks())
    return guest::CallAt<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(c, memory::Ref<AllocatorHooks>(hooks).alloc,
                                                                      size, tag);
  // The pools must stand in rising order of block size for the first match to be the tightest:
  // with blocks of 16 and 32 bytes, a request for 20 takes 32. If the chosen pool cannot grow, the
  // result is 0; neither a later pool nor the heap is tried.
  const int32_t count = BlockPoolCount;
  for (int32_t i = 0; i < count; ++i)
    if (Pool(TablePool(i)).blockSize >= size) return BlockPool::Alloc(c, TablePool(i));
  return GeneralHeap::Alloc(c, kGeneralHeap, size, tag, flags);
}
GUEST_ROUTINE(0x557C8, MemAlloc, guest::Cdecl);

void MemFree(X86Context& c, uint32_t address) {
  if (address == 0) return;
  // The hooks in force now receive the address, even if it was allocated before they were
  // installed.
  if (uint32_t hooks = Hooks()) {
    guest::CallAt<guest::Cdecl, void(uint32_t)>(c, memory::Ref<AllocatorHooks>(hooks).free, address);
    return;
  }
  // The pools are asked first: only an address that none of them owns is treated as a heap block.
  const int32_t count = BlockPoolCount;
  for (int32_t i = 0; i < count; ++i) {
    if (BlockPool::Owns(TablePool(i), address)) {
      BlockPool::Free(TablePool(i), address);
      return;
    }
  }
  GeneralHeap::Free(c, kGeneralHeap, address);
}
GUEST_ROUTINE(0x5582A, MemFree, guest::Cdecl);

// Gives a pool block's full capacity, not the size once requested: 20 bytes served from a 32-byte
// pool report 32.
uint32_t GetBlockSize(uint32_t address) {
  if (address == 0) return 0;
  const int32_t count = BlockPoolCount;
  for (int32_t i = 0; i < count; ++i)
    if (BlockPool::Owns(TablePool(i), address)) return Pool(TablePool(i)).blockSize;
  // A heap block's header lies directly before the address handed out, headerSize bytes back.
  const uint32_t header = address - memory::Ref<GeneralHeap>(kGeneralHeap).headerSize;
  return memory::Ref<HeapBlockHeader>(header).size;
}
GUEST_ROUTINE(0x55596, GetBlockSize, guest::Cdecl);

uint32_t MemRealloc(X86Context& c, uint32_t address, uint32_t size) {
  // Unlike C's realloc, a null address does not allocate.
  if (address == 0) return 0;
  if (uint32_t hooks = Hooks())
    return guest::CallAt<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(
        c, memory::Ref<AllocatorHooks>(hooks).realloc, address, size);
  const uint32_t old = GetBlockSize(address);
  // The comparison is with capacity: a 32-byte pool block asked to hold 30 bytes stays where it
  // is, while 40 bytes move it.
  if (old < size) {
    const uint32_t grown = MemAlloc(c, size, DefaultTag, 0);
    // Without a larger block the old one stays as it is, and the caller sees the failure.
    if (grown == 0) return 0;
    // old is below size here, so the whole old block fits. The copy must come before MemFree,
    // which overwrites the first word of a pool block.
    memory::MoveInGuest(grown, address, old);
    MemFree(c, address);
    return grown;
  }
  // Pool blocks have a fixed size and are returned as they are. Only a block larger than the last
  // pool's goes to Split, to be cut down to the new size.
  const int32_t count = BlockPoolCount;
  if (count > 0 && old > Pool(TablePool(count - 1)).blockSize)
    GeneralHeap::Split(c, kGeneralHeap, address, size, 0);
  return address;
}
GUEST_ROUTINE(0x55988, MemRealloc, guest::Cdecl);

uint32_t OperatorNew(X86Context& c, uint32_t size) {
  // The counter tracks calls, not bytes, and moves before MemAlloc's result is known.
  AllocationCounter = AllocationCounter + 1;
  return MemAlloc(c, size, NewTag, 0);
}
GUEST_ROUTINE(0x558BA, OperatorNew, guest::Cdecl);

void OperatorDelete(X86Context& c, uint32_t address) {
  AllocationCounter = AllocationCounter - 1;
  MemFree(c, address);
}
GUEST_ROUTINE(0x558D4, OperatorDelete, guest::Cdecl);

uint32_t AllocWithTagA(X86Context& c, uint32_t size) { return MemAlloc(c, size, TagA, 0); }
GUEST_ROUTINE(0x5588D, AllocWithTagA, guest::Cdecl);

uint32_t AllocWithTagB(X86Context& c, uint32_t size) { return MemAlloc(c, size, TagB, 0); }
GUEST_ROUTINE(0x558A1, AllocWithTagB, guest::Cdecl);

uint32_t AllocWithTag(X86Context& c, uint32_t size, uint32_t tag) { return MemAlloc(c, size, tag, 0); }
GUEST_ROUTINE(0x558DF, AllocWithTag, guest::Cdecl);

void MemFreeUncounted(X86Context& c, uint32_t address) { MemFree(c, address); }
GUEST_ROUTINE(0x558B5, MemFreeUncounted, guest::Cdecl);

// A table address of 0 turns the hooks off again.
void SetAllocatorHooks(uint32_t table) { AllocatorHooksWord = table; }
GUEST_ROUTINE(0x552B3, SetAllocatorHooks, guest::Cdecl);

void MemoryInit(X86Context& c, uint32_t base, uint32_t size, uint32_t alignment, uint32_t minimum) {
  crt::kSetNewHandler(c, kNewHandlerDoNothing);  // set_new_handler(DoNothing)
  // The heap must be ready before the loop below, because a pool's chunk request can end up there
  // through MemAlloc.
  GeneralHeap::Init(c, kGeneralHeap, base, size, alignment, 2, minimum);
  const int32_t count = BlockPoolCount;
  for (int32_t i = 0; i < count; ++i) {
    BlockPool::Reset(c, TablePool(i));
    kStoreWordAt24(c, TablePool(i), 1);
    // Gives the pool its first blocks ahead of any request; should this fail, the next Alloc tries
    // again.
    BlockPool::Grow(c, TablePool(i));
  }
  AllocatorHooksWord = 0;
}
GUEST_ROUTINE(0x555E3, MemoryInit, guest::Cdecl);

void MemoryInitDefault(X86Context& c, uint32_t base, uint32_t size, uint32_t alignment) {
  MemoryInit(c, base, size, alignment, 1024);
}
GUEST_ROUTINE(0x55682, MemoryInitDefault, guest::Cdecl);

void MemoryTrimAll(X86Context& c) {
  const int32_t count = BlockPoolCount;
  for (int32_t i = 0; i < count; ++i) BlockPool::Trim(c, TablePool(i));
  // Runs after the pools are trimmed, so that it also sees the chunks they have just given back to
  // the heap.
  GeneralHeap::Coalesce(kGeneralHeap);
}
GUEST_ROUTINE(0x55648, MemoryTrimAll, guest::Cdecl);

void ResetAllocationCount() { AllocationCounter = 0; }
GUEST_ROUTINE(0x5506D, ResetAllocationCount, guest::Cdecl);

// Goes negative past 700: a counter of 650 leaves 50, one of 710 gives -10.
int32_t AllocationHeadroom() { return 700 - AllocationCounter; }
GUEST_ROUTINE(0x55075, AllocationHeadroom, guest::Cdecl);

// MemoryInitGuard: a one-byte static whose construction and destruction are counted.
uint32_t MemoryInitGuardConstruct(uint32_t self) {
  // Only the shared counter changes; the object at self is not written.
  MemoryInitCount = MemoryInitCount + 1;
  return self;
}
GUEST_ROUTINE(0x552DC, MemoryInitGuardConstruct, guest::Thiscall);

void MemoryInitGuardDestruct(uint32_t self) { MemoryInitCount = MemoryInitCount - 1; }
GUEST_ROUTINE(0x552E5, MemoryInitGuardDestruct, guest::Thiscall);

}  // namespace core
