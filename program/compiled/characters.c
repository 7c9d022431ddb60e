/* Characters and the hero table: the spawner machine's construction (its countdown, its
 * sparks' frames, the pack and clip of its idle animation and their blend) and the experience
 * a hero's next level needs. */
typedef unsigned char u8;
typedef unsigned int u32;

u32 call_1455F(void *player, void *clip, float blend, u32 flags);          /* AnimationPlayer::PushBlended */
void *call_53968(const char *pack, const char *item, u32 word);            /* FindPackItem */
double call_45340(const char *table, const char *column, const char *row); /* GetFloatByKeys */
void *__thiscall x_WorldObjectConstruct(void *self, const char *name, float x, float y, float z, void *properties);
void *x_PlayerOf(void *self);
void x_EnterListState10(void *self);

struct Spawner {
  void **vtable;
  char base[0x100];
  float countdownSeconds;
  u8 waiting, opening, spawning, effectsOn;
  int state, maxAlive, alive;
  float sparkSegmentFrames;
};

extern const u32 k_spawnerVtable;
extern const float L_kSpawnerCountdownLength, L_kSpawnerIdleSparkTime, L_kSpawnerBlend;
extern const char L_kSpawnerPack[], L_kSpawnerItems_0[];
extern const char L_kExperienceTable[], L_kThresholdRow[];
extern const char *const L_kNumberKeys[21];

struct Spawner *__thiscall at_13A6D8(struct Spawner *self, const char *name, float x, float y, float z,
                                     void *properties) {
  x_WorldObjectConstruct(self, name, x, y, z, properties);
  self->countdownSeconds = L_kSpawnerCountdownLength;
  self->vtable = (void **)&k_spawnerVtable;
  self->waiting = 1;
  self->opening = 0;
  self->spawning = 0;
  self->effectsOn = 1;
  self->state = 0;
  self->maxAlive = 2;
  self->alive = 0;
  self->sparkSegmentFrames = L_kSpawnerIdleSparkTime;
  x_EnterListState10(self);
  call_1455F(x_PlayerOf(self), call_53968(L_kSpawnerPack, L_kSpawnerItems_0, 1), L_kSpawnerBlend, 1);
  return self;
}

float at_70C6B(int level) {
  return (float)call_45340(L_kExperienceTable, L_kNumberKeys[level < 20 ? level + 1 : 20], L_kThresholdRow);
}
