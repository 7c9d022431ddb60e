/* The general heap: the tags it stores in its block headers itself. */
#include "compilers.h"
typedef unsigned int u32;

struct Header { u32 state; char *data; u32 size; struct Header *next, *prev; const char *tag; u32 marker; };
struct Heap {
  struct Header *freeList, *usedList;
  int freeCount, usedCount;
  char *base;
  u32 size, freeBytes, minimumBlockSize, alignment, headerSize;
  int coalesceThreshold;
};

void __thiscall call_55081(struct Header *self, char *data, u32 size, u32 state); /* HeapBlockHeader::Init */
void call_55220(struct Header *block, struct Header **list, int *count);                  /* BlockList::PushFront */
void call_55277(struct Header *block, struct Header **list, int *count);                  /* BlockList::Remove */
void __thiscall call_5553C(struct Heap *self);                                            /* GeneralHeap::Coalesce */

extern const char L_DefaultTag[], L_HeapStartTag[], L_FreedTag[];

/* Each routine here is written for size, as the image has room for it before the next: this
 * one leaves out its result (the header, which no caller here reads). */
FOR_SIZE void __thiscall at_55081(struct Header *self, char *data, u32 size, u32 state) {
  self->state = state;
  self->data = data;
  self->size = size;
  self->next = 0;
  self->prev = 0;
  self->tag = L_DefaultTag;
  self->marker = 0x0ABCDEF0;
}

/* The first header at the base rounded up to a multiple of the alignment. */
FOR_SIZE void __thiscall at_552F7(struct Heap *self, char *base, u32 size, u32 alignment,
                                                  int threshold, u32 minimum) {
  struct Header *header;
  self->base = base;
  self->size = size;
  self->alignment = alignment;
  self->coalesceThreshold = threshold;
  self->minimumBlockSize = minimum;
  self->headerSize = alignment - (27 + alignment) % alignment + 27;
  header = (struct Header *)(((u32)base + alignment - 1) / alignment * alignment);
  call_55081(header, (char *)header + self->headerSize, size - self->headerSize - ((char *)header - base), 1);
  header->tag = L_HeapStartTag;
  call_55220(header, &self->freeList, &self->freeCount);
}

/* The freed bytes are counted before the block changes lists (nothing reads them between), the
 * state written as its low byte (the word's others are 0 in every state), and the heap's address
 * taken afresh for the second list, which the compiler would otherwise keep in a register of its
 * own. */
FOR_SIZE void __thiscall at_55777(struct Heap *self, char *data) {
  struct Header *h;
  if (self->freeCount >= self->coalesceThreshold) call_5553C(self);
  h = (struct Header *)(data - self->headerSize);
  self->freeBytes += h->size + self->headerSize;
  h->tag = L_FreedTag;
  *(unsigned char *)&h->state = 3;
  call_55277(h, &self->usedList, &self->usedCount);
  __asm__("" : "+r"(self));
  call_55220(h, &self->freeList, &self->freeCount);
}
