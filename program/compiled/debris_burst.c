/* The debris burst component's constructor: in burst mode the models and the sound of the burst
 * pack, in falling mode those of the falling pack and one of its three impact sounds. Both
 * branches end by playing a pack item's sound at the position: a compiler merges those tails
 * into one call that the burst branch jumps to with its arguments pushed. The pieces are spawned
 * by a routine of their own. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

void __thiscall call_2C0BC(void *self, void *owner);                          /* RegisteredObject::RegisteredObject */
void *__thiscall call_1084DF(void *self);                                      /* MemberA::MemberA */
void *call_53968(const char *pack, const char *item, u32 word);                /* FindPackItem */
u32 call_E7AED(void);                                                          /* RandomNext */
double call_22EB4(void);                                                       /* GetByteSettingFraction */
void call_22D2E(float *out);                                                   /* RandomUnitVector */
void *call_558BA(u32 size);                                                    /* OperatorNew */
void *__thiscall call_F6C82(void *self, float x, float y, float z, int piece); /* RigidBodyObject::ConstructPreset */
void __thiscall call_F4689(void *self, u32 flags);                             /* RigidBodyObject::UpdateTransform */
void __thiscall call_F3DF7(void *self, short timer);                           /* PackModelObject::Activate */
void __thiscall call_F3E24(void *self, u8 fade);                               /* PackModelObject::ActivateWithByte */
double call_7571A(void *level, float x, float y, float z, float radius);       /* FloorHeightAt */
double call_22E59(float lo, float hi);                                         /* RandomFloatInRange */
int call_6C759(void *sound, float x, float y, float z, float volume);          /* PlaySoundAt */

extern const char L_kBurstModelPack[], L_kBurstModelA[], L_kBurstModelB[], L_kBurstSound[];
extern const char L_kDebrisModelPack[], L_kDebrisModelA[], L_kDebrisModelB[];
extern const char k_debrisSounds[];
extern const float k_detailLimit, k_debrisSpan, k_shadowLift, k_levelMin, k_levelMax, k_probeRadius;
extern const float w_1B4FD4; /* the pieces' spread */
extern const u32 k_debrisVtable;
extern void *w_2AFD54;  /* the current level */
extern float w_446694;  /* the view position's height */

struct Model { void **vtable; char rest[0x7C]; };
struct Debris {
  const u32 *vtable;
  char registered[0x20];
  struct Model model;
  float x, y, z, fallStep, effectLevel;
  int framesRun, delay;
  u8 burstMode;
};
struct Piece { char body[0x100]; u32 modelFlags; u8 timerRunning; };

INLINED void SetSlot(struct Model *m, int slot, void *item) {
  ((void(__thiscall *)(void *, void *))m->vtable[slot])(m, item);
}

__attribute__((noinline)) void in_SpawnDebrisPieces(struct Debris *d, int count, float spread) {
  float dir[3];
  int i;
  if (!(k_detailLimit > call_22EB4())) return;
  for (i = 0; i < count; ++i) {
    struct Piece *p;
    call_22D2E(dir);
    p = (struct Piece *)call_558BA(sizeof(struct Piece));
    if (!p) continue;
    call_F6C82(p, d->x + dir[0] * spread, d->y + dir[1] * spread, d->z + dir[2] * spread, (call_E7AED() & 1) + 1);
    call_F4689(p, 0x28048);
    call_F3DF7(p, 0);
    call_F3E24(p, 60);
    p->modelFlags |= 0x400;
    p->timerRunning = 1;
  }
}

struct Debris *__thiscall at_2E9C8(struct Debris *self, void *owner, int delay, const float *point, float fallStep,
                                   u8 burstMode) {
  call_2C0BC(self, owner);
  self->vtable = &k_debrisVtable;
  call_1084DF(&self->model);
  self->x = point[0];
  self->y = point[1];
  self->z = point[2];
  self->framesRun = 0;
  self->delay = delay;
  self->fallStep = fallStep;
  self->burstMode = burstMode;
  if (burstMode) {
    SetSlot(&self->model, 2, call_53968(L_kBurstModelPack, L_kBurstModelA, 1));
    SetSlot(&self->model, 4, call_53968(L_kBurstModelPack, L_kBurstModelB, 1));
    ((void(__thiscall *)(void *, u32, u32))self->model.vtable[6])(&self->model, 1u << (call_E7AED() % 3), 0);
    self->effectLevel = 0.0f;
    in_SpawnDebrisPieces(self, 4, w_1B4FD4);
    call_6C759(call_53968(L_kBurstModelPack, L_kBurstSound, 1), self->x, self->y, self->z, 1.0f);
  } else {
    float h;
    SetSlot(&self->model, 2, call_53968(L_kDebrisModelPack, L_kDebrisModelA, 1));
    SetSlot(&self->model, 4, call_53968(L_kDebrisModelPack, L_kDebrisModelB, 1));
    ((void(__thiscall *)(void *, float))self->model.vtable[18])(&self->model, 0.0f);
    ((void(__thiscall *)(void *, u32))self->model.vtable[13])(
        &self->model, ((u32(__thiscall *)(void *))self->model.vtable[14])(&self->model) | 2);
    h = (float)call_7571A(w_2AFD54, self->x, self->y, self->z, k_probeRadius);
    ((void(__thiscall *)(void *, float))self->model.vtable[16])(&self->model, h + k_shadowLift);
    self->z = w_446694 + k_debrisSpan;
    self->effectLevel = (float)call_22E59(k_levelMin, k_levelMax);
    call_6C759(call_53968(L_kDebrisModelPack, k_debrisSounds + 32 * (call_E7AED() % 3), 1), self->x, self->y,
               self->z, 1.0f);
  }
  return self;
}
