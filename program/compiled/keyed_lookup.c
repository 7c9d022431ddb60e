/* The name registry's creation on first use: its instance, the creation, and the constructor that
 * builds its 8-bit and UTF-16 name tables and its address cache, each with its capacity and the name
 * it carries, and its key pool with its name. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void *call_558DF(u32 size, const char *tag); /* AllocWithTag */
void *__thiscall call_55A93(void *self, const char *name, u32 blockSize, int blocksPerChunk,
                            u32 chunkHeaderSize); /* BlockPool::BlockPool */
/* The three tables' constructors, whose entries the title keeps elsewhere. */
void *__thiscall x_StringKeyTableConstruct(void *self, int capacity, const char *name);
void *__thiscall x_WideStringKeyTableConstruct(void *self, int capacity, const char *name);
void *__thiscall x_IntKeyTableConstruct(void *self, int capacity, const char *name);

struct KeyedLookup {
  const void *vtable;
  u8 names[32], wideNames[32], cache[32], keyPool[80];
  const char *keyName, *tableName;
  u16 tagName[128], arguments[4][128];
  u8 argumentCount;
  u16 notFound[1024];
  u8 cacheEnabled;
  float accumulator;
  u16 params[4][65];
};

extern struct KeyedLookup *w_436DC4; /* the instance */
extern const u32 k_keyedLookupVtable[24];
extern const char k_keyedLookupTag[], k_defaultText[];
extern const char L_kNameTableTag[], L_kWideNameTableTag[], L_kAddressCacheTag[], L_kNameKeyPoolTag[];

/* The parameters' and the tag record's clearing are left out here beside the tables'. */
__attribute__((noinline)) struct KeyedLookup *__thiscall in_KeyedLookupConstruct(struct KeyedLookup *self) {
  self->vtable = k_keyedLookupVtable;
  x_StringKeyTableConstruct(self->names, 2800, L_kNameTableTag);
  x_WideStringKeyTableConstruct(self->wideNames, 750, L_kWideNameTableTag);
  x_IntKeyTableConstruct(self->cache, 110, L_kAddressCacheTag);
  call_55A93(self->keyPool, L_kNameKeyPoolTag, 8, 100, 1);
  self->keyName = 0;
  self->tableName = k_defaultText;
  self->notFound[0] = 0;
  self->cacheEnabled = 1;
  return self;
}

/* The creation answers the instance it stores. */
__attribute__((noinline)) struct KeyedLookup *in_KeyedLookupCreate(void) {
  struct KeyedLookup *object = (struct KeyedLookup *)call_558DF(sizeof(struct KeyedLookup), k_keyedLookupTag);
  return w_436DC4 = object ? in_KeyedLookupConstruct(object) : 0;
}

/* Written for size: the instance has 20 bytes before the next routine. */
FOR_SIZE struct KeyedLookup *at_113CA(void) {
  return w_436DC4 ? w_436DC4 : in_KeyedLookupCreate();
}
