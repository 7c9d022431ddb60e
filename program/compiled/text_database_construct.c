/* The text database's constructor: its virtual table, its table list, the cell index built with its
 * capacity and the name it carries, and the load statistics. (The table's slots hold no routine of
 * this file; GetFloat's, which reads the default float, is left out here.) */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

/* The arrays' and the index's constructors, whose entries the title keeps elsewhere. */
void *__thiscall x_GrowArrayConstruct(void *self, int capacity, int step);
void *__thiscall x_TextIndexConstruct(void *self, int capacity, const char *name);

struct TextDatabase {
  const void *vtable;
  u32 tables[4];
  u8 index[36];
  int languageCode;
  const char *languageName;
  u32 stats[4];
  void *filter;
};

extern const u32 k_textDatabaseVtable[38];
extern const char L_kTextIndexName[];

/* Written for size: the constructor has 87 bytes before the next routine. */
FOR_SIZE struct TextDatabase *__thiscall at_44A18(struct TextDatabase *self) {
  self->vtable = k_textDatabaseVtable;
  x_GrowArrayConstruct(self->tables, 30, 0);
  x_TextIndexConstruct(self->index, 11500, L_kTextIndexName);
  self->languageCode = -1;
  self->languageName = 0;
  x_GrowArrayConstruct(self->stats, 30, 0);
  self->filter = 0;
  return self;
}
