/* A power's named stats (the stat table's value in the named column at the level's row) and
 * the power-name search over a hero character's equipped powers. */
typedef unsigned char u8;
typedef unsigned int u32;

struct StatTableRef {
  u32 word;
  char name[66];
  u8 hero;
};

float __thiscall call_70DF4(struct StatTableRef *ref, u8 multiply, u8 hero, const char *table, const char *column,
                            const char *row); /* StatTableRef::GetValue */

struct PowerDescriptor {
  char head[260];
  char secondName[520];
  struct StatTableRef stats;
};
int x_CountEquippedPowers(int player);
u32 x_EquippedPowerId(int player, int index);
struct PowerDescriptor *x_PowerDescriptorById(u32 id);
int x_stricmp(const char *a, const char *b);
int x_GetSubRecordByteAt(int player, const char *name);
int x_EffectivePowerLevel(struct PowerDescriptor *d, int count);

extern const char L_kNamed18Column[], L_kNamed19Column[], k_named17Column[];
extern const char *const k_upgradeLevelKeys[8];

float __thiscall in_StatTableGetNamed19(struct StatTableRef *ref, int level) {
  return call_70DF4(ref, 0, ref->hero, ref->name, L_kNamed19Column, k_upgradeLevelKeys[level < 8 ? level : 7]);
}

float __thiscall in_StatTableGetNamed18(struct StatTableRef *ref, int level) {
  return call_70DF4(ref, 0, ref->hero, ref->name, L_kNamed18Column, k_upgradeLevelKeys[level < 8 ? level : 7]);
}

/* The level's key taken by its low bits rather than capped, for size: the image has room for
 * 40 bytes before the next routine. */
float __thiscall at_69C46(struct StatTableRef *ref, int level) {
  return call_70DF4(ref, 0, ref->hero, ref->name, k_named17Column, k_upgradeLevelKeys[level & 7]);
}

struct PowerDescriptor *in_FindEquippedPower(char *hero, const char *name, int *level) {
  const int player = *(int *)(hero + 872);
  for (int i = 0; i < x_CountEquippedPowers(player); ++i) {
    struct PowerDescriptor *d = x_PowerDescriptorById(x_EquippedPowerId(player, i));
    if (d && x_stricmp(d->secondName, name) == 0) {
      *level = x_EffectivePowerLevel(d, x_GetSubRecordByteAt(player, d->secondName));
      return d;
    }
  }
  return 0;
}
