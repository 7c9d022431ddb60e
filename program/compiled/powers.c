/* The powers of heroes 11 to 14: each descriptor's start operation (its table's slot 4) allocates
 * the instance and constructs it; the constructors' steps that hand the title's names and values
 * on (the owner's animation, its markers, the pack items and sounds, the beam's constants) and the
 * calls around them. The constructors stand at entries the image does not give. */
#include "compilers.h"
/* Starts a hero's power by allocating one fixed-size instance and filling it in. The start
   operation receives the descriptor as its self, returns null if it gets no memory, and otherwise
   passes its arguments in a different order to the matching constructor. Each constructor runs the
   base constructor first, then sets its fields, starts an animation and looks up pack items by
   name. Most of them store an end tick counted from v_gameTick. The instance's fields are shared
   storage, so what a field means depends on the power that owns it. */
typedef unsigned char u8;
typedef unsigned int u32;

void *call_558BA(u32 size); /* OperatorNew */
void *__thiscall call_6A792(void *self, int level, void *owner, void *descriptor, u8 start); /* PowerInstance::PowerInstance */
int call_9B782(void *owner, const char *alt, const char *name, int mode, float blend, u32 flags,
               void **out);                                                 /* PlayOwnerAnimationByName */
u32 call_153A3(void *clip, float time, int kind);                           /* AnimationPlayer::AddMarker */
void *call_53968(void *pack, const char *item, u32 word);                   /* FindPackItem */
int call_6C5E6(void *sound, void *emitter, float volume);                   /* PlaySound */
u32 call_1455F(void *player, void *clip, float blend, u32 flags);           /* AnimationPlayer::PushBlended */
void *__thiscall call_67441(void *self, int count, float mass, float length, float stiffness,
                            float damping);                                 /* PowerBeam::PowerBeam */
u8 call_35F35(void *owner, void *pack, const char *item, float start, void *at, u32 a, u32 b, float c,
              u32 d);                                                       /* AttachPackSoundComponent */
int call_69C6E(int level);                                                  /* EffectivePowerLevel */
int call_6C759(void *item, float x, float y, float z, float volume);       /* PlaySoundAt */
u8 call_33914(void *owner, u32 ticks, u32 a, u32 b, u32 length, float width, u32 red, u32 green, u32 blue, u32 alpha,
              float c, float pointWidth);                                   /* AttachTrailComponentMode3 */
void *call_9B82B(void *owner, float a, float b, float c, u8 variant, int turn, int d, int e, int f); /* FindTargetInRange */
u32 x_GetStateMask(void *object);
void x_PushQueryExcludeMask(const u32 *mask);
void x_PopQueryExcludeMask(void);
void x_ObjectHandleAssign(void *handle, void *object);
void x_ParticleGroupRefConstruct(void *self);
void x_ObjectHandleInit(void *handle);
void x_ClearBlock48(void *block);
void x_StrikeEntryConstruct(void *entry);
u32 x_ReadStrikeTimes(void *owner, void *name, void *strikes);
void x_SetStrikeNodes(void *self);
void x_AttachTrails(void *self);
void x_AimAlongOwnerFacing(void *self);
float x_AnimationLength(void *clip);
float x_StatNamed(void *self, int level);
void x_SetRate(void *owner, float rate);

extern int v_gameTick;

/* The pads put each named field at the offset the game's object uses. With 4-byte pointers the
   player sits at 164, the resources pointer at 608 and the variant byte at 912, so a change to one
   pad moves every field after it. */
struct Owner { char pad[164]; char player[444]; void ***resources; char pad2[300]; u8 variant; };
/* One layout serves all the powers here, and each start operation allocates its full size. With
   4-byte pointers the fields after the base begin at 48, the entries at 88 and the beam block at
   112, for 176 bytes in total. Adding a field in the middle would shift the ones behind it. */
struct Instance {
  void **vtable;
  char base[44];
  int kind;
  /* Both are usually plain tick and step values, but not for every power: 72 and 77 keep the
     heading in phase, 78 keeps a later tick there, and 79 keeps its sound's handle in endTick.
     Check the constructor before reading either one. */
  int endTick, phase;
  void *animation;
  /* Markers are normally what AddMarker returns, yet the pair also carries other values: a strike
     time in 68 and 73, a count in 69, and ticks in 72, 77 and 78. */
  u32 markerA, markerB;
  void *itemA, *itemB;
  int sound;
  float progress;
  /* Six words with several uses: position pointers in 65, an object handle in the first word for
     67, 70 and 77, strike entries in 68 and 73, and a plain number in the first word for 79. Code
     that walks them as pointers must know which power it has. */
  void *entries[6];
  char beam[64];
};

/* Follows the resources pointer and then the first word of what it points at, with no null check
   on the way. The owner and both steps must therefore be valid before a constructor looks up an
   item. */
INLINED void *PackOf(struct Owner *owner) { return **owner->resources; }

extern const char L_kPower64WindUpAlt[], L_kPower64WindUp[];
extern const float L_kPower64Blend;
extern const char L_kPower65AnimationAlt[], L_kPower65Animation[], L_kPower65StartSound[];
extern const float L_kPower65Blend, L_kPower65FireTime, L_kPower65ChargeTime;
extern const char L_kPower66Animation[], L_kPower66Sound[];
extern const float L_kPower66Blend, L_kPower66ImpactTime, L_kPower66SoundStart;
extern const char L_kPower67AlternateAnimation[], L_kPower67Animation[], L_kPower67Model[], L_kPower67ModelSecond[],
    L_kPower67Sound[];
extern const float L_kPower67Blend, L_kPower67ReleaseTime;
extern const char L_kPower68StartSound[];
extern const float L_kPower68Blend, k_power68RateCap;
extern const char *const k_power68Names[6];
extern const char L_kPower69WindUp[], L_kPower69WindUpSound[];
extern const float L_kPower69Blend;
extern const char L_kPower70CastAnimation[], L_kPower70HookModel[], L_kPower70HookModelSecond[];
extern const float L_kPower70BeamMass, L_kPower70BeamLength, L_kPower70BeamStiffness, L_kPower70BeamDamping,
    L_kPower70Blend;
extern const char L_kPower71WindUp[], L_kPower71WindUpSound[];
extern const float L_kPower71Blend;
extern const char L_kPower72AnimationNames_0[];
extern const float L_kPower72StartBlend;
extern const char L_kPower73StartSound[];
extern const float L_kPower73Blend, L_kPower73TrailWidth;
extern const char *const k_power73Names[6];
extern const char L_kPower74AnimationNames_0[], L_kPower74AnimationNames_1[];
extern const float k_power74Blend;
extern const char L_kPower75AnimationNames_0[], L_kPower75AnimationNames_1[];
extern const float L_kPower75Blend;
extern const char k_power77StartAlt[], k_power77Start[], L_kPower77Names_5[];
extern const float L_kPower77RangeA, L_kPower77RangeB, L_kPower77RangeC, L_kPower77Blend, k_power77InitialSpeed;
extern const char L_kPower78Names_0[], L_kPower78Names_1[];
extern const float L_kPower78Blend;
extern const char L_kPower79Names_0[], L_kPower79Names_1[], L_kPower79Names_4[];
extern const float L_kPower79ChargeBlend, L_kPower79RateFactor;

/* Power 64: the held stream's wind-up. */
__attribute__((noinline)) struct Instance *__thiscall in_Power64Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  /* The base constructor comes before any field is set here, so nothing it writes can undo the
     values below. */
  call_6A792(self, level, owner, descriptor, 1);
  /* This power has no beam, so the block at the end of the instance holds its particle group
     reference instead. */
  x_ParticleGroupRefConstruct(self->beam);
  self->phase = 0;
  self->endTick = 0;
  self->sound = -1;
  self->animation = 0;
  /* The call returns a length in ticks, and the sum is the absolute tick at which the wind-up
     ends: at tick 1000 a return of 45 stores 1045. It also takes the address of the animation
     field, which is cleared beforehand so that it never starts out as leftover memory. */
  self->endTick = v_gameTick + call_9B782(owner, L_kPower64WindUpAlt, L_kPower64WindUp, 1, L_kPower64Blend, 0x802,
                                          &self->animation);
  self->kind = 4;
  return self;
}
/* The descriptor arrives as self and goes on as the constructor's last argument, while heading and
   position move to the front. The parameters are partly untyped pointers, so the compiler would
   not catch a swapped owner and position. Null means that no instance was made. */
struct Instance *__thiscall vt_1C0E0C_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power64Construct(at, heading, position, level, owner, self);
}

/* Power 65: the lightning bolt's casting animation, its two markers and its start sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power65Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->endTick = 0;
  self->animation = 0;
  self->markerA = self->markerB = 0;
  self->progress = 0.0f;
  self->endTick = v_gameTick + call_9B782(owner, L_kPower65AnimationAlt, L_kPower65Animation, 0, L_kPower65Blend,
                                          0x802, &self->animation);
  /* Both markers are added to the clip that the call above stored, so they can't move ahead of it.
     The third argument is the marker kind, the same for both, and the two returned words are kept
     to tell them apart. */
  self->markerA = call_153A3(self->animation, L_kPower65FireTime, 3);
  self->markerB = call_153A3(self->animation, L_kPower65ChargeTime, 3);
  for (int i = 0; i < 5; ++i) self->entries[i] = 0;
  /* The effective level decides how many slots receive the starting position, with five as the
     ceiling: level 3 fills slots 0 to 2 and leaves 3 and 4 null, and level 7 fills five. Each
     filled slot holds the same pointer, not a copy of the position. */
  for (int i = 0; i < call_69C6E(level) && i < 5; ++i) self->entries[i] = position;
  void *sound = call_53968(PackOf(owner), L_kPower65StartSound, 1);
  /* The pack may not have the item, and the power then starts silently. */
  if (sound) call_6C5E6(sound, owner, 1.0f);
  return self;
}
struct Instance *__thiscall vt_1C0CF8_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power65Construct(at, heading, position, level, owner, self);
}

/* Power 66: the ground blast's animation (one name for both forms), its marker and its sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power66Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->endTick = 0;
  self->markerA = 0;
  self->animation = 0;
  /* The same name is passed for the alternate and the normal form, so the owner's form makes no
     difference to the animation asked for. */
  self->endTick = v_gameTick + call_9B782(owner, L_kPower66Animation, L_kPower66Animation, 0, L_kPower66Blend, 0x802,
                                          &self->animation);
  self->markerA = call_153A3(self->animation, L_kPower66ImpactTime, 3);
  /* The sound goes through an attached component, which takes the pack and the item name itself,
     so there is no separate lookup and no handle is kept in the instance. The constructor ignores
     the result. */
  call_35F35(owner, PackOf(owner), L_kPower66Sound, L_kPower66SoundStart, 0, 0, 0, 0.0f, 1);
  return self;
}
struct Instance *__thiscall vt_1C0C3C_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power66Construct(at, heading, position, level, owner, self);
}

/* Power 67: the throw's animation, its release marker, the two models and the spinning sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power67Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  self->endTick = 0;
  self->markerA = 0;
  self->animation = 0;
  self->itemA = self->itemB = 0;
  /* The handle lives in the first entry word and is initialised before use; the beam block is
     cleared as plain storage, since this power builds no beam in it. */
  x_ObjectHandleInit(&self->entries[0]);
  x_ClearBlock48(self->beam);
  self->sound = -1;
  self->progress = 0.0f;
  self->endTick = v_gameTick + call_9B782(owner, L_kPower67AlternateAnimation, L_kPower67Animation, 0,
                                          L_kPower67Blend, 0x802, &self->animation);
  self->markerA = call_153A3(self->animation, L_kPower67ReleaseTime, 3);
  /* Both models are looked up once and kept in the instance, so later steps can use the pointers
     without another search by name. */
  self->itemA = call_53968(PackOf(owner), L_kPower67Model, 1);
  self->itemB = call_53968(PackOf(owner), L_kPower67ModelSecond, 1);
  /* Unlike the one-shot start sounds, this one has its result kept, replacing the -1 set above, so
     that the playing sound can be reached again later. */
  self->sound = call_6C5E6(call_53968(PackOf(owner), L_kPower67Sound, 1), owner, 1.0f);
  return self;
}
struct Instance *__thiscall vt_1C0B90_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power67Construct(at, heading, position, level, owner, self);
}

/* Power 68: the combo's animation of the level and its start sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power68Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  /* The entries must be constructed before the strike times are read into them further down. */
  for (int k = 0; k < 6; ++k) x_StrikeEntryConstruct(&self->entries[k]);
  self->markerA = self->markerB = 0;
  self->endTick = 0;
  self->animation = 0;
  const int effective = call_69C6E(level);
  /* The table has six slots, so the effective level must lie between 0 and 5. A slot may be null,
     which the strike reading below allows for. */
  const char *name = k_power68Names[effective];
  self->endTick = v_gameTick + call_9B782(owner, 0, name, 0, L_kPower68Blend, 0x802, &self->animation);
  if (name) self->markerA = x_ReadStrikeTimes(owner, (void *)name, self->entries);
  x_SetStrikeNodes(self);
  /* For this power markerA is the strike time read from the animation's data and markerB is the
     marker made from it. A time of 0 means there is none, and markerB then stays 0. Power 73 uses
     the two fields the other way round. */
  if (self->markerA) self->markerB = call_153A3(self->animation, (float)self->markerA, 3);
  x_AttachTrails(self);
  self->kind = 7;
  call_6C5E6(call_53968(PackOf(owner), L_kPower68StartSound, 1), owner, 1.0f);
  const float rate = x_StatNamed(descriptor, effective);
  /* Takes the smaller of the level's rate and the cap. A rate that is not a number fails the
     comparison and so gives the cap as well. */
  x_SetRate(owner, rate < k_power68RateCap ? rate : k_power68RateCap);
  return self;
}
struct Instance *__thiscall vt_1C10C4_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power68Construct(at, heading, position, level, owner, self);
}

/* Power 69: the multi-throw's wind-up and its sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power69Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  self->endTick = 0;
  self->animation = 0;
  self->progress = 0.0f;
  self->markerA = 1;
  self->endTick = v_gameTick + call_9B782(owner, 0, L_kPower69WindUp, 1, L_kPower69Blend, 0x806, &self->animation);
  /* Replaces the 1 set above with the level's stat, cut to a whole number: a stat of 3.9 is stored
     as 3. The field is a count here, not a marker. */
  self->markerA = (u32)x_StatNamed(descriptor, call_69C6E(level));
  void *sound = call_53968(PackOf(owner), L_kPower69WindUpSound, 1);
  if (sound) call_6C5E6(sound, owner, 1.0f);
  return self;
}
struct Instance *__thiscall vt_1C1188_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power69Construct(at, heading, position, level, owner, self);
}

/* Power 70: the grappling beam's constants, the cast animation and the two hook models. */
__attribute__((noinline)) struct Instance *__thiscall in_Power70Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  /* The beam is constructed in place inside the instance, so it shares the instance's memory and
     lifetime and must not be freed by itself. */
  call_67441(self->beam, 100, L_kPower70BeamMass, L_kPower70BeamLength, L_kPower70BeamStiffness,
             L_kPower70BeamDamping);
  self->endTick = 0;
  self->animation = 0;
  self->itemA = self->itemB = 0;
  x_ObjectHandleInit(&self->entries[0]);
  self->sound = 0;
  /* The null in the alternate's place means that only one animation name is given, whatever form
     the owner has. */
  self->endTick = v_gameTick + call_9B782(owner, 0, L_kPower70CastAnimation, 1, L_kPower70Blend, 0x806,
                                          &self->animation);
  self->itemA = call_53968(PackOf(owner), L_kPower70HookModel, 1);
  self->itemB = call_53968(PackOf(owner), L_kPower70HookModelSecond, 1);
  return self;
}
struct Instance *__thiscall vt_1C0EF4_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power70Construct(at, heading, position, level, owner, self);
}

/* Power 71: the charged throw's wind-up and its sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power71Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  self->endTick = 0;
  self->animation = 0;
  self->progress = 0.0f;
  /* The end tick covers the wind-up only; phase stays 0 and progress 0.0 until later steps move
     them on. */
  self->endTick = v_gameTick + call_9B782(owner, 0, L_kPower71WindUp, 1, L_kPower71Blend, 0x806, &self->animation);
  void *sound = call_53968(PackOf(owner), L_kPower71WindUpSound, 1);
  if (sound) call_6C5E6(sound, owner, 1.0f);
  return self;
}
struct Instance *__thiscall vt_1C0FF8_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power71Construct(at, heading, position, level, owner, self);
}

/* Power 72: the dash's start animation, pushed when the owner's pack has it. */
__attribute__((noinline)) struct Instance *__thiscall in_Power72Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->itemA = self->itemB = 0;
  self->phase = heading;
  self->markerA = 1;
  self->kind = 7;
  /* A fixed limit of 120 ticks from the start, independent of the animation: a start at tick 1000
     stores 1120. */
  self->markerB = v_gameTick + 120;
  self->endTick = 0;
  void *start = call_53968(PackOf(owner), L_kPower72AnimationNames_0, 1);
  /* Without the clip in the pack nothing is pushed or aimed and endTick stays 0, but the instance
     is still returned with its heading and tick limit set. */
  if (start) {
    call_1455F(owner->player, start, L_kPower72StartBlend, 0x806);
    self->endTick = self->sound + (int)x_AnimationLength(start);
    x_AimAlongOwnerFacing(self);
  }
  return self;
}
struct Instance *__thiscall vt_1C14A4_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power72Construct(at, heading, position, level, owner, self);
}

/* Power 73: the strike sequence's animation of the level and its start sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power73Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->endTick = 0;
  self->markerA = 0;
  for (int k = 0; k < 6; ++k) x_StrikeEntryConstruct(&self->entries[k]);
  const int effective = call_69C6E(level);
  const char *name = k_power73Names[effective];
  call_9B782(owner, name, name, 1, L_kPower73Blend, 0x806, &self->animation);
  /* The length comes from the clip itself here, not from the play call's return value, so it must
     be read after that call has stored the clip. Any fraction of a tick is cut off. */
  self->endTick = v_gameTick + (int)x_AnimationLength(self->animation);
  if (name) self->markerB = x_ReadStrikeTimes(owner, (void *)name, self->entries);
  /* The roles are swapped against power 68: markerB holds the first strike time and markerA the
     marker added for it. A time of 0 adds no marker. */
  if (self->markerB) self->markerA = call_153A3(self->animation, (float)self->markerB, 3);
  x_SetRate(owner, x_StatNamed(descriptor, effective));
  self->kind = 4;
  /* This gives back the clip's length in whole ticks, so the six trails below are attached for as
     long as the animation runs. */
  const u32 ticks = self->endTick - v_gameTick;
  /* The third and fourth arguments pair up differently on each call and pick out the six trails.
     The first four share a length of 2500 and the last two have half of it, 1250; width, the dark
     colour of 5, 5, 5 and the alpha of 200 are the same for all. */
  call_33914(owner, ticks, 4, 0, 2500, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  call_33914(owner, ticks, 5, 1, 2500, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  call_33914(owner, ticks, 4, 6, 2500, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  call_33914(owner, ticks, 5, 7, 2500, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  call_33914(owner, ticks, 6, 2, 1250, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  call_33914(owner, ticks, 7, 3, 1250, L_kPower73TrailWidth, 5, 5, 5, 200, 1.0f, 1.0f);
  void *sound = call_53968(PackOf(owner), L_kPower73StartSound, 1);
  call_6C759(sound, 1.0f, 2.0f, 3.0f, 1.0f);
  return self;
}
struct Instance *__thiscall vt_1C1240_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power73Construct(at, heading, position, level, owner, self);
}

/* Power 74: the sweeping strikes' start pair. */
__attribute__((noinline)) struct Instance *__thiscall in_Power74Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  self->markerA = 0;
  self->animation = 0;
  /* The first name is the alternate form's and the second the normal one's, and the play call
     chooses between them for the owner. */
  self->endTick = v_gameTick + call_9B782(owner, L_kPower74AnimationNames_0, L_kPower74AnimationNames_1, 1,
                                          k_power74Blend, 0x802, &self->animation);
  x_AttachTrails(self);
  self->kind = 7;
  return self;
}
struct Instance *__thiscall vt_1C1374_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power74Construct(at, heading, position, level, owner, self);
}

/* Power 75: the spray's start pair. */
__attribute__((noinline)) struct Instance *__thiscall in_Power75Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = 0;
  self->animation = 0;
  self->markerA = 0;
  /* The same start as power 74, but no trails are attached and the kind is 4 instead of 7. */
  self->endTick = v_gameTick + call_9B782(owner, L_kPower75AnimationNames_0, L_kPower75AnimationNames_1, 1,
                                          L_kPower75Blend, 0x802, &self->animation);
  self->kind = 4;
  return self;
}
struct Instance *__thiscall vt_1C1430_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power75Construct(at, heading, position, level, owner, self);
}

/* Power 77: the tackle's target search, its start animation of the owner's form and its sound;
 * the descriptor starts it only for a player's hero. */
__attribute__((noinline)) struct Instance *__thiscall in_Power77Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->phase = heading;
  x_ObjectHandleAssign(&self->entries[0], 0);
  self->progress = k_power77InitialSpeed;
  /* This marker field holds the tick at which the tackle began, from which elapsed time can be
     counted. */
  self->markerA = v_gameTick;
  self->endTick = 0;
  const u32 mask[2] = {0x820200, 0x20};
  /* The exclusion mask is in force only for this one search. The pop must follow on every path, or
     later queries would go on skipping the same objects. */
  x_PushQueryExcludeMask(mask);
  void *found = call_9B82B(owner, L_kPower77RangeA, L_kPower77RangeB, L_kPower77RangeC, owner->variant, 1, -1, -1, 0);
  x_PopQueryExcludeMask();
  /* No target is a normal outcome: the handle stays empty and the tackle still starts. */
  if (found) x_ObjectHandleAssign(&self->entries[0], found);
  void *start = call_53968(PackOf(owner), owner->variant ? k_power77StartAlt : k_power77Start, 1);
  /* The end tick, the sound and the kind all depend on the clip. If the pack lacks it, endTick
     stays 0 and the kind is whatever the base constructor left. */
  if (start) {
    call_1455F(owner->player, start, L_kPower77Blend, 0x806);
    self->endTick = v_gameTick + (int)x_AnimationLength(start);
    void *sound = call_53968(PackOf(owner), L_kPower77Names_5, 1);
    if (sound) call_6C5E6(sound, owner, 1.0f);
    self->kind = 7;
  }
  return self;
}
struct Instance *__thiscall vt_1C1740_4(void *self, int level, void *owner, void *position, int heading) {
  /* The state bit is tested before the allocation, so a refused start leaves nothing to free. The
     null result is the same as for failed memory, and a caller can't tell the two apart. */
  if (!(x_GetStateMask(owner) & 0x100000)) return 0;
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power77Construct(at, heading, position, level, owner, self);
}

/* Power 78: the cone's start pair; the descriptor refuses unless the owner is a player's hero. */
__attribute__((noinline)) struct Instance *__thiscall in_Power78Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  for (int i = 0; i < 6; ++i) self->entries[i] = 0;
  self->sound = -1;
  self->markerA = 0;
  /* The last argument is null, so the clip is not handed back; this power works from the length
     alone. */
  const int n = call_9B782(owner, L_kPower78Names_0, L_kPower78Names_1, 1, L_kPower78Blend, 0x806, 0);
  self->endTick = v_gameTick + n;
  /* Three ticks are derived from one length. With a start at 1000 and a length of 60, endTick is
     1060, markerB 1055 and phase 1079. A length below 5 puts markerB before the current tick. */
  self->markerB = self->endTick - 5;
  self->phase = self->endTick + 19;
  self->kind = 7;
  return self;
}
struct Instance *__thiscall vt_1C15F0_4(void *self, int level, void *owner, void *position, int heading) {
  if (!(x_GetStateMask(owner) & 0x100000)) return 0;
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power78Construct(at, heading, position, level, owner, self);
}

/* Power 79: the charge animation and the start sound. */
__attribute__((noinline)) struct Instance *__thiscall in_Power79Construct(struct Instance *self, int heading,
                                                                         void *position, int level,
                                                                         struct Owner *owner, void *descriptor) {
  call_6A792(self, level, owner, descriptor, 1);
  self->sound = -1;
  self->phase = 0;
  self->markerA = self->markerB = 0;
  self->progress = 0.0f;
  /* The returned length is dropped, because this power does not store an end tick for its charge. */
  call_9B782(owner, L_kPower79Names_0, L_kPower79Names_1, 1, L_kPower79ChargeBlend, 0x803, &self->animation);
  self->kind = 3;
  void *sound = call_53968(PackOf(owner), L_kPower79Names_4, 1);
  /* Here endTick holds the playing sound's handle, or -1 when the pack has no such item, so it
     must not be compared with v_gameTick. */
  self->endTick = sound ? call_6C5E6(sound, owner, 1.0f) : -1;
  const int effective = call_69C6E(level);
  const float most = x_StatNamed(descriptor, effective);
  self->progress = most;
  /* The second stat is asked for with 100 added to the level, so level 3 reads 3 and then 103.
     Stats of 50 and 20 give 2.5 times the factor, cut to a whole number. The cast only stores that
     number in a pointer-sized slot, which must never be followed as an address. */
  self->entries[0] = (void *)(u32)(L_kPower79RateFactor * most / x_StatNamed(descriptor, effective + 100));
  return self;
}
struct Instance *__thiscall vt_1C1874_4(void *self, int level, void *owner, void *position, int heading) {
  struct Instance *at = (struct Instance *)call_558BA(sizeof(struct Instance));
  if (!at) return 0;
  return in_Power79Construct(at, heading, position, level, owner, self);
}
