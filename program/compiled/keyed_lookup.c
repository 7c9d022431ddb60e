/* The name registry's creation on first use: its instance, the creation, and the constructor that
 * builds its 8-bit and UTF-16 name tables and its address cache, each with its capacity and the name
 * it carries, and its key pool with its name; the 8-bit name table's constructor, the construction
 * the keyed tables share (handed the table's own initialisation) and that initialisation, which
 * sizes the buckets by the image's load factor. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void *call_558DF(u32 size, const char *tag); /* AllocWithTag */
void *__thiscall call_55A93(void *self, const char *name, u32 blockSize, int blocksPerChunk,
                            u32 chunkHeaderSize); /* BlockPool::BlockPool */
/* The other two tables' constructors, whose entries the title keeps elsewhere, and the routine
 * the tables' initialisations share. */
void *__thiscall x_WideStringKeyTableConstruct(void *self, int capacity, const char *name);
void x_HashTableInit(void *self, u32 capacity, float loadFactor, u32 nodeSize);
char *x_strncpy(char *to, const char *from, u32 n);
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
extern const float L_kHashLoadFactor;
extern const u32 k_stringTableVtable[1];
extern const char L_kNameTableTag[], L_kWideNameTableTag[], L_kAddressCacheTag[], L_kNameKeyPoolTag[];

struct KeyedHashTable {
  const void *vtable;
  void *buckets;
  u32 bucketCount;
  int count;
  char name[26];
  u8 pad42[2];
  void *pool, *spare;
  u8 mode[2], pad54[2];
};

/* The 8-bit name table's initialisation: buckets for its capacity times the load factor, nodes of 16
 * bytes. */
__attribute__((noinline)) void __thiscall in_StringTableInit(struct KeyedHashTable *self, u32 capacity, u32 mode) {
  (void)mode;
  x_HashTableInit(self, capacity, L_kHashLoadFactor, 16);
}

/* The construction every keyed table shares: its class table, an empty table, its name, then its
 * own initialisation (thiscall: the table, its capacity, mode 1). */
__attribute__((noinline)) struct KeyedHashTable *in_HashTableConstruct(struct KeyedHashTable *self, u32 capacity,
                                                                         const char *name, const void *vtable,
                                                                         void(__thiscall *init)(struct KeyedHashTable *,
                                                                                                 u32, u32)) {
  self->vtable = vtable;
  self->buckets = 0;
  self->bucketCount = 0;
  self->count = 0;
  self->pool = self->spare = 0;
  self->mode[0] = self->mode[1] = 0;
  x_strncpy(self->name, name, 25);
  self->name[25] = 0;
  init(self, capacity, 1);
  return self;
}

__attribute__((noinline)) void *__thiscall in_StringKeyTableConstruct(void *self, int capacity, const char *name) {
  return in_HashTableConstruct((struct KeyedHashTable *)self, (u32)capacity, name, k_stringTableVtable, in_StringTableInit);
}

/* The parameters' and the tag record's clearing are left out here beside the tables'. */
__attribute__((noinline)) struct KeyedLookup *__thiscall in_KeyedLookupConstruct(struct KeyedLookup *self) {
  self->vtable = k_keyedLookupVtable;
  in_StringKeyTableConstruct(self->names, 2800, L_kNameTableTag);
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
