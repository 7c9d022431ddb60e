/* The hero powers' chance and effect by name: the power the search finds, and the chance (and
 * the amount) its named stats give, against the tick roll. The search and the named stats'
 * routines are in hero_stat_names.c. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

struct StatTableRef {
  u32 word;
  char name[66];
  u8 hero;
};
struct PowerDescriptor {
  char head[260];
  char secondName[520];
  struct StatTableRef stats;
};

float __thiscall in_StatTableGetNamed19(struct StatTableRef *ref, int level);
float __thiscall in_StatTableGetNamed18(struct StatTableRef *ref, int level);
float __thiscall call_69C46(struct StatTableRef *ref, int level); /* StatTableRef::GetNamed17 */
u8 call_333A4(void *object, int duration);                         /* AttachTypedComponentA */
/* The power-name search: the descriptor of the hero character's equipped power of that name
 * (or null), and the power's level. */
struct PowerDescriptor *in_FindEquippedPower(char *hero, const char *name, int *level);

extern int w_2AFD58; /* GameTick */
extern const float k_randomScale;
extern const float w_1B4948; /* update steps per second */

INLINED float TickRoll(void) {
  const u32 roll = (u32)w_2AFD58 * 0xAF490A95u + 0xD1CCF6E9u;
  return (float)(int)(roll >> 16) * k_randomScale;
}

u8 at_71E94(char *hero, const char *name) {
  int level;
  struct PowerDescriptor *d = in_FindEquippedPower(hero, name, &level);
  if (!d) return 0;
  return in_StatTableGetNamed19(&d->stats, level) > TickRoll();
}

void at_71F66(void *target, char *hero, const char *name) {
  int level;
  struct PowerDescriptor *d = in_FindEquippedPower(hero, name, &level);
  if (!d) return;
  if (!(call_69C46(&d->stats, level) > TickRoll())) return;
  in_FindEquippedPower(hero, name, &level);
  const float amount = in_StatTableGetNamed18(&d->stats, level);
  if (amount > 0.0f) call_333A4(target, (int)(amount * w_1B4948));
}
