#pragma once
// The title's tagged allocator: requests of up to 1024 bytes go to eleven fixed-block
// pools, larger ones to the general heap; the title's operator new and delete count live
// objects on top; while the pack loader works, a table of hook routines takes over.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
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
inline constexpr uint32_t kBlockPoolTable = 0x316270;
inline constexpr uint32_t kBlockPoolTableCount = 11;
inline constexpr guest::Global<int32_t, 0x1DEAE4> BlockPoolCount;  // 11, initialised data
inline constexpr guest::Global<uint32_t, 0x316264> AllocatorHooksWord;  // next to the counter
inline constexpr guest::Global<int32_t, 0x316268> AllocationCounter;
inline constexpr guest::Global<int32_t, 0x31626C> MemoryInitCount;

// Fixed tags, name texts of the title's data.
inline constexpr uint32_t kNewTag = 0x1D0030;  // placeholder: not located in the image yet
inline constexpr uint32_t kTagA = 0x1B9B6C;
inline constexpr uint32_t kTagB = 0x1B9B74;
// The format a pool's name field is printed with (name, pool address).
inline constexpr uint32_t kPoolNameFormat = 0x1D0040;  // placeholder: not located in the image yet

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
