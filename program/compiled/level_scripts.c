/* The level's scripts: the pack format, the script's name, its two entry functions and the
 * object table's name that the load hands on. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

int call_1620E6(char *to, const char *format, ...);                  /* sprintf */
u32 call_53940(const char *name);                                    /* LoadPackByName */
void *call_698E2(void);                                              /* ScriptManager::Instance */
u32 __thiscall call_697A1(void *self, const char *name, const char *pack); /* ScriptManager::Load */
u32 *call_532E7(void *dir, const char *name, u32 word);              /* FindPackDirectoryEntry */
int call_5BB9F(u32 block, u32 useFilter);                            /* RestoreObjectsFromBlock */

struct Script { void (__thiscall **vtable)(struct Script *, const char *); };
struct Script *x_SharedScript(void);

extern u8 v_levelStartFlag, w_2C3010, w_3161B8;
extern const char L_kLevelPackFormat[], L_kLevelScriptName[], L_kLevelEntryName1[], L_kLevelEntryName2[];
extern const char L_kObjectTableName[];

/* Fetches the shared script afresh for each entry and calls the fifth slot of its vtable with the
   entry's name. */
INLINED void RunEntry(const char *name) {
  struct Script *s = x_SharedScript();
  s->vtable[4](s, name);
}

void at_54F98(const char *level) {
  char pack[80];
  call_1620E6(pack, L_kLevelPackFormat, level);
  u32 loaded = call_53940(pack);
  call_697A1(call_698E2(), L_kLevelScriptName, pack);
  /* The flag works once: a set flag gives w_2C3010 the value 3 and is cleared, so the next load
     gives 0 unless it is set again. */
  if (v_levelStartFlag) {
    v_levelStartFlag = 0;
    w_2C3010 = 3;
  } else {
    w_2C3010 = 0;
  }
  if (!w_3161B8) RunEntry(L_kLevelEntryName1);
  /* A zero load result skips only the object table; both entry calls still depend on w_3161B8
     alone. */
  if (loaded) {
    u32 *entry = call_532E7((void *)loaded, L_kObjectTableName, 1);
    /* The second word of the directory entry is the block handed on; a null entry restores
       nothing. */
    if (entry) call_5BB9F(entry[1], 1);
  }
  /* w_3161B8 is read again, so a change made during the first entry or the restore decides this
     call. */
  if (!w_3161B8) RunEntry(L_kLevelEntryName2);
}
