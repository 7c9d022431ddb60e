#pragma once
// The title's tagged allocator: requests of up to 1024 bytes go to eleven fixed-block
// pools, larger ones to the general heap; the title's operator new and delete count live
// objects on top; while the pack loader works, a table of hook routines takes over.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace core {

struct BlockPool {
  uint32_t vtable;          // +0
  uint32_t chunkList;       // +4   first PoolChunk
  uint32_t freeList;        // +8   first free block; a free block's first word links on
  int32_t blocksPerChunk;   // +12
  uint32_t blockSize;       // +16  at least 4
  uint32_t chunkHeaderSize; // +20  as constructed; chunks use at least 8
  int32_t word24;           // +24  -1 after construction, 1 after MemoryInit; never read
  int32_t chunkCount;       // +28
  int32_t inUse;            // +32
  int32_t peakInUse;        // +36
  char name[32];            // +40  byte 31 always 0

  // BlockPool::BlockPool
  static uint32_t Construct(uint32_t self, uint32_t name, uint32_t blockSize, int32_t blocksPerChunk,
                            uint32_t chunkHeaderSize);
  static void Destruct(X86Context& c, uint32_t self);  // BlockPool::~BlockPool
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t AllocChunk(X86Context& c, uint32_t self, uint32_t size);
  static void FreeChunk(X86Context& c, uint32_t self, uint32_t chunk);
  static uint32_t Alloc(X86Context& c, uint32_t self);
  static void Free(uint32_t self, uint32_t block);
  static void Grow(X86Context& c, uint32_t self);
  static void Trim(X86Context& c, uint32_t self);
  static void Reset(X86Context& c, uint32_t self);
  static bool Owns(uint32_t self, uint32_t address);
  static uint32_t IsOnFreeList(uint32_t self, uint32_t block, uint32_t chainStart);
  static void ForEachUsedBlock(X86Context& c, uint32_t self, uint32_t callback);
  static void SetLayout(X86Context& c, uint32_t self, uint32_t blockSize, int32_t blocksPerChunk);
  static void ReportName(X86Context& c, uint32_t self);
};
static_assert(sizeof(BlockPool) == 72 && offsetof(BlockPool, name) == 40);

struct PoolChunk {
  uint32_t next;        // +0
  uint32_t firstBlock;  // +4  chunk + max(chunk header size, 8)

  static bool Contains(uint32_t self, uint32_t address, uint32_t byteCount);
};

struct ExtendedBlockPool {
  BlockPool pool;       // +0
  uint32_t extra[4];    // +72..+84, 0 after construction; the world index's

  static uint32_t Construct(uint32_t self, uint32_t name, uint32_t blockSize, int32_t blocksPerChunk,
                            uint32_t chunkHeaderSize);
};
static_assert(sizeof(ExtendedBlockPool) == 88);

// The hook table the pack loader installs: alloc(size, tag), realloc(address, size),
// free(address), each with the caller removing the arguments.
struct AllocatorHooks {
  uint32_t alloc;
  uint32_t realloc;
  uint32_t free;
};

inline constexpr uint32_t kBlockPoolVtable = 0x1B9C44;
inline constexpr uint32_t kExtendedBlockPoolVtable = 0x1B9C54;
inline constexpr uint32_t kBlockPoolTableCount = 11;
GUEST_DATA(kBlockPoolTable, 0x316270, kBlockPoolTableCount * 72);
GUEST_GLOBAL(int32_t, BlockPoolCount, 0x1DEAE4);  // 11, initialised data
GUEST_UNLOCATED_GLOBAL(uint32_t, AllocatorHooksWord, 8, 0x180, 0);
GUEST_GLOBAL(int32_t, AllocationCounter, 0x316268);
GUEST_GLOBAL(int32_t, MemoryInitCount, 0x31626C);

// Fixed tags, name texts of the title's data (NewTag's text stands in for the image's).
GUEST_STAND_IN_TEXT(NewTag, 8, 0x030, "new");
// Found in the image: what OperatorNew hands MemAlloc.
GUEST_LOCATE(NewTag, 0, guest::CallArgument(0x558BA, 0x557C8, 1, 1).Of(1));
GUEST_IMAGE_DATA(TagA, 0x1B9B6C, 1);  // texts: their first byte (their length is the image's)
GUEST_IMAGE_DATA(TagB, 0x1B9B74, 1);
// The format a pool's name field is printed with (name, pool address); stands in for the
// image's text: the name alone.
GUEST_STAND_IN_TEXT(kPoolNameFormat, 8, 0x040, "%s");
// Found in the image: the address BlockPool::BlockPool pushes for snprintf.
GUEST_LOCATE(kPoolNameFormat, 0, guest::PushedAddress(0x55A93, 1).Of(1));

// Trim counts free blocks per chunk in a table of this many entries.
inline constexpr int32_t kTrimTableEntries = 1024;

uint32_t MemAlloc(X86Context& c, uint32_t size, uint32_t tag, uint32_t flags);
void MemFree(X86Context& c, uint32_t address);
uint32_t MemRealloc(X86Context& c, uint32_t address, uint32_t size);
uint32_t OperatorNew(X86Context& c, uint32_t size);
void OperatorDelete(X86Context& c, uint32_t address);
uint32_t AllocWithTagA(X86Context& c, uint32_t size);
uint32_t AllocWithTagB(X86Context& c, uint32_t size);
uint32_t AllocWithTag(X86Context& c, uint32_t size, uint32_t tag);
void MemFreeUncounted(X86Context& c, uint32_t address);
void SetAllocatorHooks(uint32_t table);
uint32_t GetBlockSize(uint32_t address);
void MemoryInit(X86Context& c, uint32_t base, uint32_t size, uint32_t alignment, uint32_t minimum);
void MemoryInitDefault(X86Context& c, uint32_t base, uint32_t size, uint32_t alignment);
void MemoryTrimAll(X86Context& c);
void ResetAllocationCount();
int32_t AllocationHeadroom();

}  // namespace core
