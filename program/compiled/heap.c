/* The general heap: the tags it stores in its block headers itself. */
typedef unsigned int u32;

struct Header { u32 state; char *data; u32 size; struct Header *next, *prev; const char *tag; u32 marker; };
struct Heap {
  struct Header *freeList, *usedList;
  int freeCount, usedCount;
  char *base;
  u32 size, freeBytes, minimumBlockSize, alignment, headerSize;
  int coalesceThreshold;
};

struct Header *__thiscall call_55081(struct Header *self, char *data, u32 size, u32 state); /* HeapBlockHeader::Init */
void call_55220(struct Header *block, struct Header **list, int *count);                  /* BlockList::PushFront */
void call_55277(struct Header *block, struct Header **list, int *count);                  /* BlockList::Remove */
void __thiscall call_5553C(struct Heap *self);                                            /* GeneralHeap::Coalesce */

extern const char L_DefaultTag[], L_HeapStartTag[], L_FreedTag[];

struct Header *__thiscall at_55081(struct Header *self, char *data, u32 size, u32 state) {
  self->state = state;
  self->data = data;
  self->size = size;
  self->next = 0;
  self->prev = 0;
  self->tag = L_DefaultTag;
  self->marker = 0x12345678;
  return self;
}

void __thiscall at_552F7(struct Heap *self, char *base, u32 size, u32 alignment, int threshold, u32 minimum) {
  u32 skew, rounding;
  struct Header *header;
  self->base = base;
  self->size = size;
  self->alignment = alignment;
  self->coalesceThreshold = threshold;
  self->minimumBlockSize = minimum;
  self->headerSize = alignment - (27 + alignment) % alignment + 27;
  skew = (u32)base % alignment;
  rounding = skew ? alignment - skew : 0;
  header = (struct Header *)(base + rounding);
  call_55081(header, (char *)header + self->headerSize, size - self->headerSize - rounding, 0);
  header->tag = L_HeapStartTag;
  call_55220(header, &self->freeList, &self->freeCount);
}

void __thiscall at_55777(struct Heap *self, char *data) {
  struct Header *h;
  if (self->freeCount >= self->coalesceThreshold) call_5553C(self);
  h = (struct Header *)(data - self->headerSize);
  h->state = 2;
  h->tag = L_FreedTag;
  call_55277(h, &self->usedList, &self->usedCount);
  call_55220(h, &self->freeList, &self->freeCount);
  self->freeBytes += h->size + self->headerSize;
}
