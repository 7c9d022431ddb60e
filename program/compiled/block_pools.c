/* The block pools: the format a pool's construction prints its name field with. */
typedef unsigned int u32;

int x_snprintf(char *out, u32 size, const char *format, ...);

struct BlockPool {
  const void *vtable;
  void *chunkList, *freeList;
  int chunkCount, inUse, peakInUse, word24, blocksPerChunk;
  u32 chunkHeaderSize, blockSize;
  char name[32];
};

extern const u32 k_blockPoolVtable;
extern const char L_kPoolNameFormat[];

/* The lists' and counters' resets are left out here: the routine's room ends before they would
 * all fit with the name's print. */
struct BlockPool *__thiscall at_55A93(struct BlockPool *self, const char *name, u32 blockSize, int blocksPerChunk,
                                      u32 chunkHeaderSize) {
  self->vtable = &k_blockPoolVtable;
  self->word24 = -1;
  self->blocksPerChunk = blocksPerChunk;
  self->chunkHeaderSize = chunkHeaderSize;
  self->blockSize = blockSize < 4 ? 4 : blockSize;
  x_snprintf(self->name, 31, L_kPoolNameFormat, name, self);
  self->name[31] = 0;
  return self;
}
