#pragma once
// The general heap: a list-based heap over one region of guest memory that serves every
// allocation above 1024 bytes and the chunks of the block pools. Allocated and free
// blocks sit on two doubly linked lists; allocation takes the best fit (or the highest
// fit on request), splits off a remainder only when it is big enough and zeroes the data;
// freeing only relinks, and free neighbours are merged later in one sorting pass.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace core {

struct GeneralHeap {
  uint32_t freeList;           // +0   first free header, 0 when empty
  uint32_t usedList;           // +4   first allocated header
  int32_t freeCount;           // +8
  int32_t usedCount;           // +12
  uint32_t base;               // +16
  uint32_t size;               // +20
  uint32_t freeBytes;          // +24
  uint32_t minimumBlockSize;   // +28
  uint32_t alignment;          // +32
  uint32_t headerSize;         // +36
  int32_t coalesceThreshold;   // +40

  static void Clear(uint32_t self);
  static void Init(X86Context& c, uint32_t self, uint32_t base, uint32_t size, uint32_t alignment,
                   int32_t threshold, uint32_t minimum);
  static uint32_t Alloc(X86Context& c, uint32_t self, uint32_t size, uint32_t tag, uint32_t flags);
  static void Free(X86Context& c, uint32_t self, uint32_t data);
  static uint32_t Split(X86Context& c, uint32_t self, uint32_t data, uint32_t size, uint32_t flags);
  static void Coalesce(uint32_t self);
  static void SortFreeList(uint32_t self, uint32_t listWord);
  static uint32_t FindBestFit(uint32_t self, uint32_t size);
  static uint32_t FindHighestFit(uint32_t self, uint32_t size);
  static uint32_t LargestFreeBlock(uint32_t self);
  static uint32_t Walk(uint32_t self);
  static void Stats(uint32_t self, uint32_t name, uint32_t record);
};
static_assert(sizeof(GeneralHeap) == 44 && offsetof(GeneralHeap, coalesceThreshold) == 40);

enum HeapBlockState : uint32_t { kBlockPristine = 1, kBlockAllocated = 2, kBlockFreed = 3 };

struct HeapBlockHeader {
  uint32_t state;   // +0   HeapBlockState
  uint32_t data;    // +4   header + header size
  uint32_t size;    // +8   bytes of the data area
  uint32_t next;    // +12  in its list
  uint32_t prev;    // +16
  uint32_t tag;     // +20
  uint32_t marker;  // +24  kHeapBlockMarker, never tested

  static uint32_t Init(uint32_t self, uint32_t data, uint32_t size, uint32_t state);
};
static_assert(sizeof(HeapBlockHeader) == 28 && offsetof(HeapBlockHeader, tag) == 20);

struct HeapStatsRecord {
  int32_t matchingBlocks;    // +0   allocated blocks whose tag contains the name
  uint32_t matchingBytes;    // +4
  int32_t allocatedBlocks;   // +8
  uint32_t allocatedBytes;   // +12
  int32_t allBlocks;         // +16  free and allocated
  uint32_t allBytes;         // +20
};
static_assert(sizeof(HeapStatsRecord) == 24);

// The doubly linked block lists, each with a list word and a count word.
struct BlockList {
  static void PushFront(uint32_t block, uint32_t listWord, uint32_t countWord);
  static void InsertAfter(uint32_t block, uint32_t after, uint32_t listWord, uint32_t countWord);
  static void Remove(uint32_t block, uint32_t listWord, uint32_t countWord);
};

inline constexpr uint32_t kHeapBlockMarker = 0x0ABCDEF0;

// The one heap of the title, a record of the title's globals whose address is not known here.
GUEST_UNLOCATED_DATA(kGeneralHeap, 8, 0x100, sizeof(GeneralHeap));

// Tags the heap stores itself: name texts of the title's data. The texts stand in for the
// image's own (only their addresses and HeapStats' text matching use them).
GUEST_STAND_IN_TEXT(DefaultTag, 8, 0x000, "default");
// Found in the image: the tag HeapBlockHeader::Init stores.
GUEST_LOCATE(DefaultTag, 0, guest::StoredAddress(0x55081, 1).Of(1));
GUEST_STAND_IN_TEXT(HeapStartTag, 8, 0x010, "heap start");
// Found in the image: the tag GeneralHeap::Init stores in the first block.
GUEST_LOCATE(HeapStartTag, 0, guest::StoredAddress(0x552F7, 1).Of(1));
GUEST_STAND_IN_TEXT(FreedTag, 8, 0x020, "freed");
// Found in the image: the tag GeneralHeap::Free stores.
GUEST_LOCATE(FreedTag, 0, guest::StoredAddress(0x55777, 1).Of(1));

uint32_t TagContains(uint32_t text, uint32_t filter);
uint32_t HeapLargestFreeBlock();
uint32_t HeapFreeBytes();
uint32_t HeapCheck();
uint32_t HeapStats(uint32_t name, uint32_t record);

}  // namespace core
