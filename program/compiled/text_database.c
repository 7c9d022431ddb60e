/* The text database: the tag of a loaded table's record and the name of the load's timer, and the
 * text lookup's default tables and the format of the text it answers when it finds nothing. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void *call_558DF(u32 size, const char *tag);                           /* AllocWithTag */
void call_64598(void *timer, const char *format, const char *name);    /* NamedTimer::NamedTimer */
int call_1620E6(char *out, const char *format, ...);                   /* sprintf */
char *call_161EB0(char *out, const char *text);                        /* strcpy */
void x_NamedTimerDestroy(void *timer);
void *x_KeyedLookupInstance(void);
u8 x_UseCache(void *registry);
void x_SetCacheEnabled(void *registry, u8 on);
void x_TextTableConstruct(void *table, int columns, int rows);
u32 x_ReadTable(void *self, void *table, const u8 **cursor);
void x_NarrowToWide(u16 *out, const char *text);
u32 x_ExpandText(void *self, u16 *out, const u16 *text, int maximum);

extern const char L_kTextTableTag[], L_kTableLoadTimerFormat[], L_kNotFoundFormat[];
extern int v_language;

u32 __thiscall at_44D79(void *self, const char *fileName, const u8 *data, u32 size) {
  u32 timer[8];
  void *registry = x_KeyedLookupInstance();
  call_64598(timer, L_kTableLoadTimerFormat, fileName);
  u8 cacheWasOn = x_UseCache(registry);
  x_SetCacheEnabled(registry, 0);
  u32 used = 0;
  if (size) {
    const u8 *cursor = data;
    while (*cursor) ++cursor;
    ++cursor;
    u32 tables = (u32)cursor[0] | (u32)cursor[1] << 8;
    cursor += 2;
    for (u32 n = 0; n < tables; ++n) {
      void *table = call_558DF(64, L_kTextTableTag);
      if (!table) break;
      x_TextTableConstruct(table, 2, 2);
      used += x_ReadTable(self, table, &cursor);
    }
  }
  x_SetCacheEnabled(registry, cacheWasOn);
  x_NamedTimerDestroy(timer);
  return used;
}

/* The lookup of a key's text: in the table named, else in the four default tables in their order
 * (each cell asked for by the keys of the language, the text's key and the table), else the
 * not-found text. */
struct NameKey {
  const void *name;
  u8 wide;
};
struct TextCell {
  u32 type;
  float number;
  const u16 *const *string;
};
struct Registry {
  const void *vtable;
  u8 tables[176];
  const char *keyName, *tableName;
  u16 tag[5 * 128 + 2];
  u16 notFound[1024];
};
typedef const char *(__thiscall *LanguageNameSlot)(void *db, int code);
typedef struct TextCell *(__thiscall *FindCellSlot)(void *db, struct NameKey *table, struct NameKey *column,
                                                   struct NameKey *row, u32 one);
void *call_1C90F(void);                                            /* TextDatabase::Instance */
void __thiscall call_6FC67(struct NameKey *out, const char *name); /* KeyedLookupSingleton::Lookup */
const u16 *x_FindTextByKeys(const char *table, const char *column, const char *row);
extern const char L_kDefaultTextTables_0[], L_kDefaultTextTables_1[], L_kDefaultTextTables_2[],
    L_kDefaultTextTables_3[], L_kNotFoundPrefixes_0[], L_kNotFoundPrefixes_1[], L_kNotFoundPrefixes_2[],
    L_kNotFoundPrefixes_3[], L_kNotFoundPrefixes_4[];

/* One default table's try: the cell of the language's row and the key's column; answers whether
 * to go on to the next table (no text cell there). */
INLINED int TryTable(void *const *const *db, struct Registry *self,
                                                          const char *language, const char *key, const char *name,
                                                          const u16 **text) {
  struct NameKey l, k, t;
  call_6FC67(&l, language);
  call_6FC67(&k, key);
  call_6FC67(&t, name);
  const struct TextCell *cell = ((FindCellSlot)(*db)[4])((void *)db, &t, &k, &l, 1);
  if (!cell || cell->type != 3) return 1;
  *text = cell->string ? *cell->string : 0;
  self->tableName = name;
  return 0;
}

u16 *__thiscall at_7062E(struct Registry *self, const char *key, u16 *out, int maximum, const char *table) {
  void *const *const *db = (void *const *const *)call_1C90F();
  const char *language = ((LanguageNameSlot)(*db)[31])((void *)db, v_language);
  self->notFound[0] = 0;
  if (out) out[0] = 0;
  if (!language || !out) return 0;
  const u16 *text = 0;
  if (table) {
    text = x_FindTextByKeys(table, key, language);
    self->tableName = table;
  } else {
    /* The four tries in their order, each Lookup of a table handed its name. */
    if (TryTable(db, self, language, key, L_kDefaultTextTables_0, &text) &&
        TryTable(db, self, language, key, L_kDefaultTextTables_1, &text) &&
        TryTable(db, self, language, key, L_kDefaultTextTables_2, &text))
      TryTable(db, self, language, key, L_kDefaultTextTables_3, &text);
  }
  if (!text) {
    /* The language's prefix, chosen by its code (no prefix for any other). */
    char prefix[32], narrow[512];
    prefix[0] = 0;
    switch (v_language) {
      case 9: call_161EB0(prefix, L_kNotFoundPrefixes_0); break;
      case 10: call_161EB0(prefix, L_kNotFoundPrefixes_1); break;
      case 7: call_161EB0(prefix, L_kNotFoundPrefixes_2); break;
      case 12: call_161EB0(prefix, L_kNotFoundPrefixes_3); break;
      case 16: call_161EB0(prefix, L_kNotFoundPrefixes_4); break;
    }
    call_1620E6(narrow, L_kNotFoundFormat, prefix, key);
    x_NarrowToWide(self->notFound, narrow);
    text = self->notFound;
  }
  return (u16 *)(u32)x_ExpandText(self, out, text, maximum);
}
