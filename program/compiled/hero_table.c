/* The hero table: the experience a hero's next level needs, the power stat of an upgrade with
 * its bonus table (its sub-record's name and its level's row key read from the name table and the
 * upgrade-level key table), and an attribute track's value with the bonuses of its prefix. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

double call_45340(const char *table, const char *column, const char *row); /* GetFloatByKeys */
float call_711AE(int hero, int sub, int kind, const char *table);          /* HeroStatLookup */
char *call_161EB0(char *to, const char *from);                             /* strcpy */
int call_7F11D(const int *slot);                                           /* CountPlayerSlotPowers */
u8 x_HeroSubRecordCount(int hero, int sub);
char *x_strcat(char *to, const char *from);

extern const char L_kExperienceTable[], L_kThresholdRow[], L_kPowerStatColumn[], L_kPowerBonusTable[],
    L_kAttributeTable[], L_kAttributeColumnA[], L_kBonusPrefixA[];
extern const char *const L_kNumberKeys[21];
extern const char *const k_kindNamesA[8];
extern const char *const L_kUpgradeLevelKeys[8];
struct SubRecordNames {
  const char *names[9];
  short number, pad;
};
extern const struct SubRecordNames L_kHeroSubRecordNameTable[15];
extern const float k_upgradeOne;

/* The level capped at 20; the result handed back as the float unit holds it (rounded to a float
 * it takes more than the 41 bytes the image has for it). */
double at_70C6B(int level) {
  return call_45340(L_kExperienceTable, L_kNumberKeys[level < 20 ? level : 20], L_kThresholdRow);
}

/* The name of a hero's sub-record, from its row of the name table. */
__attribute__((noinline)) const char *in_GetHeroSubRecordName(int hero, int sub) {
  return L_kHeroSubRecordNameTable[hero].names[sub];
}

float at_7125C(int hero, int sub, int level) {
  double v = call_45340(in_GetHeroSubRecordName(hero, sub), L_kPowerStatColumn, L_kUpgradeLevelKeys[level]);
  const double b = call_711AE(hero, sub, 7, L_kPowerBonusTable);
  if (b > 0.0) v = (b + k_upgradeOne) * v;
  return (float)v;
}

float at_715C7(const int *slot, float factor) {
  const int hero = *slot;
  const int sub = call_7F11D(slot) + 1;
  const int level = x_HeroSubRecordCount(hero, sub);
  double value = call_45340(L_kAttributeTable, L_kAttributeColumnA, L_kUpgradeLevelKeys[level]);
  if (level > 0) {
    char name[32];
    double sum = 0.0;
KEPT_AS_A_LOOP
    for (int k = 2; k <= 7; ++k) {
      call_161EB0(name, L_kBonusPrefixA);
      x_strcat(name, k_kindNamesA[k]);
      x_strcat(name, L_kAttributeColumnA);
      sum += call_711AE(hero, sub, k, name);
    }
    if (sum > 0.0) value += sum;
  }
  return (float)(factor * value);
}
