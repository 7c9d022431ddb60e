/* The hero table's attribute pair of a player slot's last track: its rank, at least the lower
 * bound and times the rank scale, and its value, at most the upper bound. */
#include "compilers.h"
typedef unsigned char u8;

double call_45340(const char *table, const char *column, const char *row); /* GetFloatByKeys */
float call_711AE(int hero, int sub, int kind, const char *table);          /* HeroStatLookup */
char *call_161EB0(char *to, const char *from);                             /* strcpy */
int call_7F11D(const int *slot);                                           /* CountPlayerSlotPowers */
const char *x_UpgradeLevelKey(int level);
u8 x_HeroSubRecordCount(int hero, int sub);
char *x_strcat(char *to, const char *from);

extern const char L_kAttributeTable[], L_kBonusPrefixB[];
extern const char L_kRankColumn0[], L_kRankColumn1[], L_kValueColumn0[], L_kValueColumn1[];
extern const char *const k_kindNamesA[8];
extern const float L_kTrackLowerBound, L_kTrackUpperBound, L_kRankScale;

/* The bonuses of prefix B of kinds 2 to 7 for a column of the sub-record. */
INLINED double BonusSum(int hero, int sub, const char *column) {
  char name[32];
  double sum = 0.0;
KEPT_AS_A_LOOP
  for (int k = 2; k <= 7; ++k) {
    call_161EB0(name, L_kBonusPrefixB);
    x_strcat(name, k_kindNamesA[k]);
    x_strcat(name, column);
    sum += call_711AE(hero, sub, k, name);
  }
  return sum;
}

/* Written for size: the rank has 256 bytes before the value. */
FOR_SIZE int at_71968(const int *slot, int flag) {
  const int hero = *slot, sub = call_7F11D(slot) + 3, level = x_HeroSubRecordCount(hero, sub);
  const char *column = flag ? L_kRankColumn1 : L_kRankColumn0;
  double value = call_45340(L_kAttributeTable, column, x_UpgradeLevelKey(level));
  if (level > 0) {
    const double b = BonusSum(hero, sub, column);
    if (b < 0.0) value += b;
  }
  if (value < L_kTrackLowerBound) value = L_kTrackLowerBound;
  return (int)(value * L_kRankScale);
}

float at_71A68(const int *slot, int flag) {
  const int hero = *slot, sub = call_7F11D(slot) + 3, level = x_HeroSubRecordCount(hero, sub);
  const char *column = flag ? L_kValueColumn1 : L_kValueColumn0;
  double value = call_45340(L_kAttributeTable, column, x_UpgradeLevelKey(level));
  value += ((const float *)slot)[flag ? 14 : 15];
  if (level > 0) {
    const double b = BonusSum(hero, sub, column);
    if (b > 0.0) value += b;
  }
  return (float)(value > L_kTrackUpperBound ? L_kTrackUpperBound : value);
}
