/* The text database: the tag of a loaded table's record and the name of the load's timer, and
 * the format of the text a lookup that finds nothing answers. */
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void *call_558DF(u32 size, const char *tag);                           /* AllocWithTag */
void call_64598(void *timer, const char *format, const char *name);    /* NamedTimer::NamedTimer */
int call_1620E6(char *out, const char *format, ...);                   /* sprintf */
void x_NamedTimerDestroy(void *timer);
void *x_KeyedLookupInstance(void);
u8 x_UseCache(void *registry);
void x_SetCacheEnabled(void *registry, u8 on);
void x_TextTableConstruct(void *table, int columns, int rows);
u32 x_ReadTable(void *self, void *table, const u8 **cursor);
u16 *x_FindText(void *self, const char *key, const char *table);
void x_NarrowToWide(u16 *out, const char *text);
u32 x_ExpandText(void *self, u16 *out, const u16 *text, int maximum);

extern const char L_kTextTableTag[], L_kTableLoadTimerFormat[], L_kNotFoundFormat[];
extern const char k_notFoundPrefixes[5][8];
extern int v_language;
extern u16 v_notFound[512];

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

u32 __thiscall at_7062E(void *self, const char *key, const char *table, u16 *out, int maximum) {
  const u16 *text = x_FindText(self, key, table);
  if (!text) {
    char prefix[32], narrow[512];
    static const int codes[5] = {9, 10, 7, 12, 16};
    prefix[0] = 0;
    for (u32 i = 0; i < 5; ++i)
      if (v_language == codes[i])
        for (u32 k = 0; k < 8 && (prefix[k] = k_notFoundPrefixes[i][k]) != 0; ++k) {
        }
    call_1620E6(narrow, L_kNotFoundFormat, prefix, key);
    x_NarrowToWide(v_notFound, narrow);
    text = v_notFound;
  }
  return x_ExpandText(self, out, text, maximum);
}
