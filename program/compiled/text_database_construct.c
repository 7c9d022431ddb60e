/* The text database's constructor: its virtual table, its table list, the cell index built with its
 * capacity and the name it carries (its constructor and initialisation, with the index's load
 * factor), and the load statistics; and GetFloat, in slot 9 of the table,
 * which answers a number cell's number or the image's default float. (The table's other slots hold
 * no routine of this file.) */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

/* The arrays' and the index's constructors, whose entries the title keeps elsewhere. */
void *__thiscall x_GrowArrayConstruct(void *self, int capacity, int step);
void x_HashTableInit(void *self, u32 capacity, float loadFactor, u32 nodeSize);
/* The construction the keyed tables share (keyed_lookup.c). */
void *in_HashTableConstruct(void *self, u32 capacity, const char *name, const void *vtable,
                            void(__thiscall *init)(void *, u32, u32));
extern const u32 k_textIndexVtable[1];
extern const float L_kTextIndexLoadFactor;

/* The text index's initialisation: buckets for its capacity times its load factor, nodes of 28 bytes. */
__attribute__((noinline)) void __thiscall in_TextIndexInit(void *self, u32 capacity, u32 mode) {
  (void)mode;
  x_HashTableInit(self, capacity, L_kTextIndexLoadFactor, 28);
}

__attribute__((noinline)) void *__thiscall in_TextIndexConstruct(void *self, int capacity, const char *name) {
  return in_HashTableConstruct(self, (u32)capacity, name, k_textIndexVtable, in_TextIndexInit);
}

struct TextDatabase {
  const void *vtable;
  u32 tables[4];
  u8 index[36];
  int languageCode;
  const char *languageName;
  u32 stats[4];
  void *filter;
};

/* The cell a table, column and row name, whose routine the title keeps elsewhere. */
struct Cell { u32 type; float number; };
struct Cell *__thiscall x_TextDatabaseFindCell(void *self, u32 table, u32 column, u32 row);

extern const char L_kTextIndexName[];
extern const float L_kTextDefaultFloat;

__attribute__((noinline)) float __thiscall in_TextDatabaseGetFloat(void *self, u32 table, u32 column, u32 row) {
  const struct Cell *cell = x_TextDatabaseFindCell(self, table, column, row);
  return cell && cell->type == 1 ? cell->number : L_kTextDefaultFloat;
}

typedef void (*Slot)(void);
static const Slot kTextDatabaseVtable[38] = {[9] = (Slot)in_TextDatabaseGetFloat};

/* Written for size: the constructor has 87 bytes before the next routine. */
FOR_SIZE struct TextDatabase *__thiscall at_44A18(struct TextDatabase *self) {
  self->vtable = kTextDatabaseVtable;
  x_GrowArrayConstruct(self->tables, 30, 0);
  in_TextIndexConstruct(self->index, 11500, L_kTextIndexName);
  self->languageCode = -1;
  self->languageName = 0;
  x_GrowArrayConstruct(self->stats, 30, 0);
  self->filter = 0;
  return self;
}
