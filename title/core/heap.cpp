/*
 * Hands out zeroed blocks from one region of guest memory and takes them back, with a header in
 * front of each block and the headers threaded on a free list and a used list. Alloc rounds the
 * request, searches the free list, lets Split cut off the surplus and moves the block to the used
 * list; Free moves it back. Neighbouring free blocks stay separate until Coalesce sorts the free
 * list and joins them, which Free triggers by count and Alloc after a failed search. Init has to
 * run first, because the other steps depend on the alignment and header size it stores.
 */
#include "title/core/heap.h"

#include "title/core/guest_text.h"

namespace core {
namespace {

GeneralHeap& Heap(uint32_t self) { return memory::Ref<GeneralHeap>(self); }
HeapBlockHeader& Header(uint32_t h) { return memory::Ref<HeapBlockHeader>(h); }

// These four give the guest addresses of the list and count words, so that the BlockList routines
// can serve both lists. A list word must be passed with its own count word, or the counts drift
// from the lists.
uint32_t FreeListWord(uint32_t self) { return self + offsetof(GeneralHeap, freeList); }
uint32_t FreeCountWord(uint32_t self) { return self + offsetof(GeneralHeap, freeCount); }
uint32_t UsedListWord(uint32_t self) { return self + offsetof(GeneralHeap, usedList); }
uint32_t UsedCountWord(uint32_t self) { return self + offsetof(GeneralHeap, usedCount); }

// The request size the heap works with: at least the minimum block size, rounded up to the
// alignment. An alignment of 0 (a heap that was never set up) is the guest's divide error.
uint32_t RoundedSize(X86Context& c, const GeneralHeap& heap, uint32_t size) {
  // With a minimum of 1024 and an alignment of 16, a request for 100 becomes 1024, and 1025
  // becomes (1025 + 15) / 16 = 65 units, so 1040.
  uint32_t r = size > heap.minimumBlockSize ? size : heap.minimumBlockSize;
  uint32_t units = runtime::DivideUnsigned(c, r + heap.alignment - 1, heap.alignment);
  return units * heap.alignment;
}

}  // namespace

void GeneralHeap::Clear(uint32_t self) { memory::FillGuest(self, 0, sizeof(GeneralHeap)); }
GUEST_ROUTINE(0x550B0, GeneralHeap::Clear, guest::Thiscall);

// Fills the header of a block that is on no list yet; the caller links it afterwards and may
// replace the tag, as Split does.
uint32_t HeapBlockHeader::Init(uint32_t self, uint32_t data, uint32_t size, uint32_t state) {
  HeapBlockHeader& h = Header(self);
  h.state = state;
  h.data = data;
  h.size = size;
  h.next = 0;
  h.prev = 0;
  h.tag = DefaultTag;
  h.marker = kHeapBlockMarker;
  return self;
}
GUEST_ROUTINE(0x55081, HeapBlockHeader::Init, guest::Thiscall);

// The block must be off every list by now, since its old links are overwritten without being
// followed.
void BlockList::PushFront(uint32_t block, uint32_t listWord, uint32_t countWord) {
  HeapBlockHeader& b = Header(block);
  uint32_t first = memory::Load32(listWord);
  b.next = first;
  b.prev = 0;
  if (first) Header(first).prev = block;
  memory::Store32(listWord, block);
  memory::Store32(countWord, memory::Load32(countWord) + 1);
}
GUEST_ROUTINE(0x55220, BlockList::PushFront, guest::Cdecl);

void BlockList::InsertAfter(uint32_t block, uint32_t after, uint32_t listWord, uint32_t countWord) {
  if (after == 0) {
    PushFront(block, listWord, countWord);
    return;
  }
  HeapBlockHeader& b = Header(block);
  HeapBlockHeader& a = Header(after);
  // The new block takes over a.next before a.next is overwritten; in the other order the rest of
  // the list would be lost.
  b.next = a.next;
  b.prev = after;
  if (a.next) Header(a.next).prev = block;
  a.next = block;
  memory::Store32(countWord, memory::Load32(countWord) + 1);
}
GUEST_ROUTINE(0x55243, BlockList::InsertAfter, guest::Cdecl);

void BlockList::Remove(uint32_t block, uint32_t listWord, uint32_t countWord) {
  HeapBlockHeader& b = Header(block);
  // A block without a predecessor is the head, so the list word moves on to its successor, which
  // is 0 when the block was alone.
  if (b.prev)
    Header(b.prev).next = b.next;
  else
    memory::Store32(listWord, b.next);
  if (b.next) Header(b.next).prev = b.prev;
  b.next = 0;
  b.prev = 0;
  memory::Store32(countWord, memory::Load32(countWord) - 1);
}
GUEST_ROUTINE(0x55277, BlockList::Remove, guest::Cdecl);

void GeneralHeap::Init(X86Context& c, uint32_t self, uint32_t base, uint32_t size, uint32_t alignment,
                       int32_t threshold, uint32_t minimum) {
  // PushFront below reads the list and count words, so they have to be 0 before the first block
  // goes in.
  Clear(self);
  GeneralHeap& heap = Heap(self);
  heap.base = base;
  heap.size = size;
  // Headers count as free bytes too, so this starts at the full region size, and Alloc and Free
  // move it by data size plus header size.
  heap.freeBytes = size;
  heap.alignment = alignment;
  heap.coalesceThreshold = threshold;
  heap.minimumBlockSize = minimum;
  // Rounds the 28 header bytes up to the alignment, so that data behind an aligned header is
  // aligned as well. For 16, 43 % 16 = 11 and 16 - 11 + 27 = 32; for 4, 31 % 4 = 3 and the result
  // is 28.
  heap.headerSize = alignment - runtime::RemainderUnsigned(c, 27 + alignment, alignment) + 27;
  // A base off the alignment moves the first header up; its block is shortened by the same
  // amount so that it still ends at the region's end.
  const uint32_t skew = runtime::RemainderUnsigned(c, base, alignment);
  const uint32_t rounding = skew ? alignment - skew : 0;
  const uint32_t header = base + rounding;
  HeapBlockHeader::Init(header, header + heap.headerSize, size - heap.headerSize - rounding, kBlockPristine);
  Header(header).tag = HeapStartTag;
  BlockList::PushFront(header, FreeListWord(self), FreeCountWord(self));
}
GUEST_ROUTINE(0x552F7, GeneralHeap::Init, guest::Thiscall);

// An exact fit ends the search early. Otherwise the smallest larger block wins, and among equal
// sizes the one met first. Returns a header address, or 0 when nothing is big enough.
uint32_t GeneralHeap::FindBestFit(uint32_t self, uint32_t size) {
  uint32_t best = 0;
  for (uint32_t h = Heap(self).freeList; h; h = Header(h).next) {
    const uint32_t s = Header(h).size;
    if (s == size) return h;
    if (s > size && (best == 0 || s < Header(best).size)) best = h;
  }
  return best;
}
GUEST_ROUTINE(0x551CD, GeneralHeap::FindBestFit, guest::Thiscall);

uint32_t GeneralHeap::FindHighestFit(uint32_t self, uint32_t size) {
  uint32_t best = 0;
  for (uint32_t h = Heap(self).freeList; h; h = Header(h).next)
    if (Header(h).size >= size && (best == 0 || Header(h).data > Header(best).data)) best = h;
  return best;
}
GUEST_ROUTINE(0x551F9, GeneralHeap::FindHighestFit, guest::Thiscall);

// Adjacent free blocks count separately until they are merged, so a request above this result can
// still succeed after Alloc's Coalesce.
uint32_t GeneralHeap::LargestFreeBlock(uint32_t self) {
  uint32_t largest = 0;
  for (uint32_t h = Heap(self).freeList; h; h = Header(h).next)
    if (Header(h).size > largest) largest = Header(h).size;
  return largest;
}
GUEST_ROUTINE(0x551B7, GeneralHeap::LargestFreeBlock, guest::Thiscall);

uint32_t GeneralHeap::Split(X86Context& c, uint32_t self, uint32_t data, uint32_t size, uint32_t flags) {
  GeneralHeap& heap = Heap(self);
  const uint32_t hs = heap.headerSize;
  const uint32_t h = data - hs;
  HeapBlockHeader& block = Header(h);
  const uint32_t r = RoundedSize(c, heap, size);
  // The first test keeps the unsigned subtraction in the second from wrapping. With a 32-byte
  // header and a minimum of 1024, cutting 2048 down to 1024 would leave 992, so that block stays
  // whole.
  if (hs + r >= block.size || block.size - hs - r < heap.minimumBlockSize) return data;
  if (flags & 0xFF) {
    // Cut from the top: the new block takes the end of this one, its header aligned down.
    const uint32_t unaligned = data + block.size - r - hs;
    const uint32_t n = unaligned - runtime::RemainderUnsigned(c, unaligned, heap.alignment);
    const uint32_t slack = unaligned - n;
    // Aligning the header down would leave slack bytes unused at the end, so they are added to the
    // new block's size. The new block goes on no list here: Alloc links it, while the lower part
    // keeps its place on the free list.
    HeapBlockHeader::Init(n, n + hs, r + slack, block.state);
    Header(n).tag = block.tag;
    block.size -= slack + hs + r;
    return n + hs;
  }
  const uint32_t remainderHeader = data + r;
  const uint32_t remainder = block.size - hs - r;
  HeapBlockHeader::Init(remainderHeader, remainderHeader + hs, remainder, block.state);
  HeapBlockHeader& rest = Header(remainderHeader);
  rest.tag = block.tag;
  block.size = r;
  // A free block's remainder is already part of freeBytes, so the count changes only when the
  // block was in use.
  if (rest.state == kBlockAllocated) {
    // A shrink of a block in use: the cut-off part is freed.
    rest.state = kBlockFreed;
    rest.tag = FreedTag;
    heap.freeBytes += remainder + hs;
  }
  BlockList::PushFront(remainderHeader, FreeListWord(self), FreeCountWord(self));
  return data;
}
GUEST_ROUTINE(0x55380, GeneralHeap::Split, guest::Thiscall);

uint32_t GeneralHeap::Alloc(X86Context& c, uint32_t self, uint32_t size, uint32_t tag, uint32_t flags) {
  GeneralHeap& heap = Heap(self);
  const uint32_t r = RoundedSize(c, heap, size);
  for (int attempt = 0;;) {
    const uint32_t found = (flags & 0xFF) ? FindHighestFit(self, r) : FindBestFit(self, r);
    if (found) {
      uint32_t h = found;
      if (Header(found).size > r) h = Split(c, self, Header(found).data, r, flags) - heap.headerSize;
      // An unchanged header address means the found block itself is handed out and must leave the
      // free list before PushFront overwrites its links. After a cut from the top the found block
      // stays free.
      if (h == found) BlockList::Remove(h, FreeListWord(self), FreeCountWord(self));
      BlockList::PushFront(h, UsedListWord(self), UsedCountWord(self));
      HeapBlockHeader& block = Header(h);
      // Clears the real block size, which exceeds r when the block was too small to split.
      memory::FillGuest(block.data, 0, block.size);
      block.tag = tag;
      block.state = kBlockAllocated;
      heap.freeBytes -= block.size + heap.headerSize;
      return block.data;
    }
    // Merging is tried once, after the first failed search; a second failure leaves the loop.
    if (attempt == 0) Coalesce(self);
    if (++attempt > 1) break;
  }
  memory::Store8(0, 0);  // the title's fatal-error marker: the heap is exhausted
  return 0;
}
GUEST_ROUTINE(0x5569C, GeneralHeap::Alloc, guest::Thiscall);

void GeneralHeap::Free(X86Context& c, uint32_t self, uint32_t data) {
  GeneralHeap& heap = Heap(self);
  // This runs before the block joins the free list, so the block being freed is merged at a later
  // Coalesce at the earliest.
  if (heap.freeCount >= heap.coalesceThreshold) Coalesce(self);
  const uint32_t h = data - heap.headerSize;
  HeapBlockHeader& block = Header(h);
  block.state = kBlockFreed;
  block.tag = FreedTag;
  BlockList::Remove(h, UsedListWord(self), UsedCountWord(self));
  BlockList::PushFront(h, FreeListWord(self), FreeCountWord(self));
  heap.freeBytes += block.size + heap.headerSize;
}
GUEST_ROUTINE(0x55777, GeneralHeap::Free, guest::Thiscall);

void GeneralHeap::SortFreeList(uint32_t self, uint32_t listWord) {
  // Insertion sort by data address. Each block that lies below its predecessor moves back
  // behind the first block whose address is not above its own (or to the head).
  uint32_t first = memory::Load32(listWord);
  if (first == 0) return;
  uint32_t block = Header(first).next;
  while (block) {
    HeapBlockHeader& b = Header(block);
    // Saved first, because relinking changes b.next and the walk must go on from the old position.
    const uint32_t following = b.next;
    // For the addresses 30, 10, 20, the 10 moves to the head, giving 10, 30, 20; then 20 steps
    // back past 30 and lands behind 10.
    if (b.data < Header(b.prev).data) {
      uint32_t place = b.prev;
      while (place && Header(place).data > b.data) place = Header(place).prev;
      // Unlink (the block has a predecessor, so it is not the head).
      Header(b.prev).next = b.next;
      if (b.next) Header(b.next).prev = b.prev;
      if (place) {
        HeapBlockHeader& p = Header(place);
        b.next = p.next;
        b.prev = place;
        if (p.next) Header(p.next).prev = block;
        p.next = block;
      } else {
        const uint32_t head = memory::Load32(listWord);
        b.next = head;
        b.prev = 0;
        Header(head).prev = block;
        memory::Store32(listWord, block);
      }
    }
    block = following;
  }
}
GUEST_ROUTINE(0x554A7, GeneralHeap::SortFreeList, guest::Thiscall);

void GeneralHeap::Coalesce(uint32_t self) {
  GeneralHeap& heap = Heap(self);
  if (heap.freeList == 0) return;
  SortFreeList(self, FreeListWord(self));
  for (uint32_t b = heap.freeList; b; b = Header(b).next) {
    HeapBlockHeader& block = Header(b);
    // Two blocks touch when their data addresses differ by one header plus the lower block's size,
    // for example 32 and 1088 with 1024 bytes and a 32-byte header. Repeating the test on the
    // grown block folds a whole run into its first block. It relies on the sort, since it looks at
    // the next link alone.
    while (block.next && Header(block.next).data - block.data == heap.headerSize + block.size) {
      const uint32_t s = block.next;
      // The absorbed header becomes data: 1024 + 32 + 1024 = 2080. freeBytes stays as it is
      // because it counted that header already.
      block.size += heap.headerSize + Header(s).size;
      BlockList::Remove(s, FreeListWord(self), FreeCountWord(self));
    }
  }
}
GUEST_ROUTINE(0x5553C, GeneralHeap::Coalesce, guest::Thiscall);

uint32_t GeneralHeap::Walk(uint32_t self) {
  // Visits every block and tests nothing; kept for the title's heap check.
  for (uint32_t h = Heap(self).freeList; h; h = Header(h).next) {
  }
  for (uint32_t h = Heap(self).usedList; h; h = Header(h).next) {
  }
  return 0;
}
GUEST_ROUTINE(0x5548F, GeneralHeap::Walk, guest::Thiscall);

// Returns the address in text where the match starts, or 0. An empty filter matches nothing.
uint32_t TagContains(uint32_t text, uint32_t filter) {
  if (text == 0 || filter == 0 || memory::Load8(text) == 0 || memory::Load8(filter) == 0) return 0;
  uint32_t pos = 0, start = 0;
  for (uint32_t t = text; memory::Load8(t) != 0; ++t) {
    if (ToLower(memory::Load8(t)) == ToLower(memory::Load8(filter + pos))) {
      if (pos == 0) start = t;
      ++pos;
      if (memory::Load8(filter + pos) == 0) return start;
    } else {
      // The character that broke a partial match is not tried again as a new start, so "ab" is not
      // found in "aab".
      pos = 0;
    }
  }
  return 0;
}
GUEST_ROUTINE(0x550D3, TagContains, guest::Cdecl);

// Sizes are data bytes without headers, unlike freeBytes. The name affects the matching fields
// alone, and a null or empty one leaves them at 0.
void GeneralHeap::Stats(uint32_t self, uint32_t name, uint32_t record) {
  HeapStatsRecord s{};
  for (uint32_t h = Heap(self).freeList; h; h = Header(h).next) {
    ++s.allBlocks;
    s.allBytes += Header(h).size;
  }
  for (uint32_t h = Heap(self).usedList; h; h = Header(h).next) {
    const HeapBlockHeader& b = Header(h);
    ++s.allBlocks;
    s.allBytes += b.size;
    ++s.allocatedBlocks;
    s.allocatedBytes += b.size;
    if (b.tag != 0 && TagContains(b.tag, name) != 0) {
      ++s.matchingBlocks;
      s.matchingBytes += b.size;
    }
  }
  memory::Ref<HeapStatsRecord>(record) = s;
}
GUEST_ROUTINE(0x55131, GeneralHeap::Stats, guest::Thiscall);

uint32_t HeapLargestFreeBlock() { return GeneralHeap::LargestFreeBlock(kGeneralHeap); }
GUEST_ROUTINE(0x552EC, HeapLargestFreeBlock, guest::Cdecl);

uint32_t HeapFreeBytes() { return Heap(kGeneralHeap).freeBytes; }
GUEST_ROUTINE(0x552F1, HeapFreeBytes, guest::Cdecl);

uint32_t HeapCheck() { return GeneralHeap::Walk(kGeneralHeap); }
GUEST_ROUTINE(0x55678, HeapCheck, guest::Cdecl);

uint32_t HeapStats(uint32_t name, uint32_t record) {
  GeneralHeap::Stats(kGeneralHeap, name, record);
  return 1;
}
GUEST_ROUTINE(0x552BD, HeapStats, guest::Cdecl);

}  // namespace core
