/* Characters: the spawner machine's construction (its countdown, its sparks' frames, the pack
 * and clip of its idle animation and their blend), and the routines of the other characters below. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

u32 call_1455F(void *player, void *clip, float blend, u32 flags);          /* AnimationPlayer::PushBlended */
void *call_53968(const char *pack, const char *item, u32 word);            /* FindPackItem */
void *__thiscall x_WorldObjectConstruct(void *self, const char *name, float x, float y, float z, void *properties);
void *x_PlayerOf(void *self);
void x_EnterListState10(void *self);

/* The machine's fields where the title's record keeps them: the countdown at +256, the sparks'
 * frames per node at +284. */
struct Spawner {
  void **vtable;
  char base[244];
  u8 waiting, opening, spawning, effectsOn, nozzlesOn, pad[3];
  float countdownSeconds;
  int stateFrames, state, maxAlive, alive, spawned, jetLength;
  float sparkSegmentFrames;
};

extern const u32 k_spawnerVtable;
extern const float L_kSpawnerCountdownLength, L_kSpawnerIdleSparkTime, L_kSpawnerBlend;
extern const char L_kSpawnerPack[], L_kSpawnerItems_0[];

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

/* NpcType08's construction: the Character part, then its arena member, whose constructor builds
 * the twelve pillars and finds the trap effects and the wall sound; then the heal cue, the
 * stagger share and the heavy-hit damage. The arena's constructor stands at an entry the image
 * does not give. */
void *__thiscall call_1087B8(void *self, const char *name, float x, float y, float z, u32 heading,
                             void *properties);                                     /* Character::Character */
void *call_5588D(u32 size);                                                         /* AllocWithTagA */
void *__thiscall call_9C546(void *self, void *owner, u32 colour, u32 a, u32 b, float fade, u32 c,
                            u32 d);                                                 /* PowerCue::PowerCue */
void call_5A845(void *self);                                                        /* GameObject::EnterListState10 */
void *call_558BA(u32 size);                                                         /* OperatorNew */
void *call_53940(const char *name);                                                 /* LoadPackByName */
void x_ObjectHandleInit(void *handle);
void x_Vec3fNormalize(const float *v, float *out);
void *__thiscall x_ListedWorldObjectConstruct(void *self, void *properties, const float *at, int heading,
                                               float height, float first, float second, int mode, void *sounds);
void x_AddStateMask(void *object, u32 low);
double x_MaximumHealth(void *self);
void x_AttachTypedComponentJ(void *self, u32 a, u32 b, u32 c);

extern const float L_kNpc08HealCueFade, L_kNpc08StaggerFractionNormal, L_kNpc08HeavyHitFactor;
extern const float k_unit, k_slopeA, k_slopeB, k_arenaRadius, k_pillarA, k_pillarMiddle, k_pillarOther, k_pillarC;
extern const short k_pillarHeadings[12];
extern const char L_kNpc08EffectPack[], L_kNpc08TrapEffectItems_0[], L_kNpc08TrapEffectItems_1[],
    L_kNpc08EffectSoundBank[], L_kNpc08WallSoundName[];
extern float v_staggerFraction, v_heavyHitDamage;
extern int v_wallRadius;

struct Arena {
  int mode;
  float modeValue;
  u8 flags[4];
  float confineRadius;
  void *handles[7];
  float centre[3];
  void *pillars[12];
  void *trapEffect[2];
  void *wallSound;
  int loopSound;
};
struct Npc08 {
  char character[1144];
  int state, previousState, attackKind;
  u8 startPending;
  struct Arena arena;
  float ringRadius[3];
  void *healCue;
};

__attribute__((noinline)) struct Arena *__thiscall in_Npc08ArenaConstruct(struct Arena *self) {
  self->mode = 1;
  self->modeValue = 0.0f;
  for (int i = 0; i < 7; ++i) x_ObjectHandleInit(&self->handles[i]);
  self->loopSound = -1;
  float raw[3][3] = {{k_unit, k_slopeA, 0.0f}, {k_slopeB, k_slopeB, 0.0f}, {k_slopeA, k_unit, 0.0f}};
  float d[3][3];
  for (int k = 0; k < 3; ++k) x_Vec3fNormalize(raw[k], d[k]);
  for (int i = 0; i < 12; ++i) {
    const float at[3] = {self->centre[0] + d[i % 3][0] * k_arenaRadius, self->centre[1] + d[i % 3][1] * k_arenaRadius,
                         self->centre[2] + d[i % 3][2] * k_arenaRadius};
    void *pillar = call_558BA(0x300);
    if (pillar)
      pillar = x_ListedWorldObjectConstruct(pillar, 0, at, k_pillarHeadings[i], k_pillarA,
                                            i % 3 == 1 ? k_pillarMiddle : k_pillarOther, k_pillarC, -1, 0);
    self->pillars[i] = pillar;
    if (pillar) x_AddStateMask(pillar, 0x4001200);
  }
  void *pack = call_53940(L_kNpc08EffectPack);
  self->trapEffect[0] = call_53968(pack, L_kNpc08TrapEffectItems_0, 2);
  self->trapEffect[1] = call_53968(pack, L_kNpc08TrapEffectItems_1, 2);
  self->wallSound = call_53968(L_kNpc08EffectSoundBank, L_kNpc08WallSoundName, 2);
  return self;
}

struct Npc08 *__thiscall at_138970(struct Npc08 *self, const char *name, float x, float y, float z, u32 heading,
                                   void *properties) {
  call_1087B8(self, name, x, y, z, heading, properties);
  self->startPending = 1;
  self->previousState = self->state = self->attackKind = -1;
  in_Npc08ArenaConstruct(&self->arena);
  for (int i = 0; i < 3; ++i) self->ringRadius[i] = 0.0f;
  void *cue = call_5588D(0x40);
  if (cue) cue = call_9C546(cue, self, 0x0200DC00, 10, 50, L_kNpc08HealCueFade, 1, 1);
  self->healCue = cue;
  v_staggerFraction = L_kNpc08StaggerFractionNormal;
  v_wallRadius = 302;
  v_heavyHitDamage = (float)(x_MaximumHealth(self) * L_kNpc08HeavyHitFactor);
  call_5A845(self);
  x_AttachTypedComponentJ(self, 1, 0, 1);
  return self;
}

/* NpcType09's construction, as far as it hands on the title's data: the summon state's two ground
 * marks found in its pack, and the size factor set through the base object's setter, a call that
 * takes the image's float as its argument. */
void *__thiscall x_GameObjectConstruct(void *self, const char *name, float x, float y, float z, u32 heading,
                                       void *properties);
void __thiscall x_SetSizeFactor(void *self, float factor);
void x_SetPosition(void *self, const float *at);
float x_FloorHeightAtSimple(void *level, float x, float y, float z, u32 radius);

extern const char L_kN9PackName[], L_kN9MarkModelA[], L_kN9MarkModelB[];
extern const float L_kN9SizeFactor;
extern void *v_levelStructure;

struct Npc09 {
  char base[56];
  float position[3];
  u32 radius;
  char states[0x200];
  void *markModelA, *markModelB;
  u8 noTurn;
};

struct Npc09 *__thiscall at_1249BA(struct Npc09 *self, const char *name, float x, float y, float z, u32 heading,
                                   void *properties) {
  x_GameObjectConstruct(self, name, x, y, z, heading, properties);
  self->markModelA = call_53968(L_kN9PackName, L_kN9MarkModelA, 1);
  self->markModelB = call_53968(L_kN9PackName, L_kN9MarkModelB, 1);
  x_EnterListState10(self);
  float at[3] = {self->position[0], self->position[1], self->position[2]};
  at[2] = x_FloorHeightAtSimple(v_levelStructure, at[0], at[1], at[2], self->radius);
  x_SetPosition(self, at);
  x_SetSizeFactor(self, L_kN9SizeFactor);
  self->noTurn = 0;
  return self;
}

/* The timed bomb's construction: its radius handed to SetIndexedWord8 and its size factor to the
 * base's setter, both floats of the image handed on as calls' arguments, and its idle animation. */
void __thiscall call_5A1CB(void *self, float value); /* GameObject::SetIndexedWord8 */

extern const char L_kBombPack[], L_kBombIdleItem[];
extern const float L_kBombRadius, L_kBombSizeFactor;

struct Bomb {
  char base[0x200];
  u32 bombState;
  void *player;
};

struct Bomb *__thiscall at_125575(struct Bomb *self, const char *name, float x, float y, float z, u32 heading,
                                  void *properties) {
  x_GameObjectConstruct(self, name, x, y, z, heading, properties);
  self->bombState = (self->bombState & 0xE0000000u) | 0x1EF00000u;
  x_EnterListState10(self);
  call_5A1CB(self, L_kBombRadius);
  x_AddStateMask(self, 0x80001000u);
  x_SetSizeFactor(self, L_kBombSizeFactor);
  call_1455F(self->player, call_53968(L_kBombPack, L_kBombIdleItem, 1), 0.0f, 0x806);
  return self;
}

/* NpcType08's ring burst, its centre's height worked out before its x and y: the height offset is
 * the first float it reads, the forward offset (which scales the heading's cosine and sine) after. */
double call_3748B(int angle);                                                       /* CosAngle16 */
double call_37520(int angle);                                                       /* SinAngle16 */
void call_60571(const void *def, const float *position, const float *velocity, float preAge); /* DrawableDef::Emit */
void x_Npc08Position(void *self, float *out);
int x_Npc08Heading(void *self);
double x_NextRandomFloat(void *self);

extern const float L_kNpc08RingForwardOffset, k_ringHeightOffset, k_ringRise;
extern const float k_noVelocity[3];

void __thiscall at_137186(void *self, const void *def, float limit, float *radius, float growth, float extraHeight,
                          const void *extraDef, u8 extrasOn) {
  if (*radius > limit) return;
  *radius = *radius + growth;
  const float r = *radius;
  float p[3];
  x_Npc08Position(self, p);
  const float z = p[2] + k_ringHeightOffset;
  const int h = x_Npc08Heading(self);
  const float cx = p[0] + (float)call_3748B(h) * L_kNpc08RingForwardOffset;
  const float cy = p[1] + (float)call_37520(h) * L_kNpc08RingForwardOffset;
KEPT_AS_A_LOOP
  for (int a = 0; a <= 65000; a += 1000) {
    float point[3];
    point[0] = cx + (float)call_3748B(a) * r;
    point[1] = cy + (float)call_37520(a) * r;
    point[2] = z + r * k_ringRise;
    call_60571(def, point, k_noVelocity, 0.0f);
    if (!extrasOn) continue;
KEPT_AS_A_LOOP
    for (int k = 0; k < 10; ++k) {
      float at[3] = {point[0], point[1], point[2] + extraHeight * (float)x_NextRandomFloat(self)};
      call_60571(extraDef, at, k_noVelocity, 0.0f);
    }
  }
}
