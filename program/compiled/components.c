/* A get-or-add attach routine and the constructor it reaches: the attach routine looks for its
 * class's component in the owner's list, allocates one, constructs it and adds it; the
 * constructor starts its looping sound from the title's pack and item. And the segment effect
 * manager's first fetch, which allocates and constructs it with the title's name. The
 * constructors stand at entries the image does not give. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

void *__thiscall call_10538A(void *list, const void *type); /* ComponentList::FindByType */
u8 __thiscall call_1052A9(void *list, void *component);     /* ComponentList::Add */
void *call_558BA(u32 size);                                 /* OperatorNew */
void *call_53968(const char *pack, const char *item, u32 word); /* FindPackItem */
void *__thiscall call_5D65A(void *self, const char *name, float x, float y, float z, void *properties); /* GameObject::GameObject */
void x_SetStateMask(void *self, u32 low, u32 high);
u32 x_GetStateMask(void *self);
void x_EnterListState10(void *self);
int call_6C5E6(void *sound, void *emitter, float volume);   /* PlaySound */
void __thiscall x_RegisteredObjectConstruct(void *self, void *owner);
void x_ObjectHandleInit(void *handle);
void x_ObjectHandleSet(void *handle, void *object);
void x_HoldSound(int sound);

extern const u32 k_loopSoundType, k_loopSoundVtable;
extern u32 v_gameTick;
extern const char L_kSoundComponentPack[], L_kLoopSoundItem[], L_kSegmentManagerName[];
extern const float v_viewPosition[3];
extern void *v_segmentManager;
extern const u32 k_segmentManagerVtable;

struct Object { void *(__thiscall **vtable)(void *); };
struct Component {
  const u32 *vtable;
  char registered[24];
  u32 stateWords[8];
  int counter;
  u32 value;
  u32 startTick, lastTick;
  void *handle;
  int sound;
};

INLINED void *ListOf(struct Object *owner) { return owner->vtable[41](owner); }
INLINED void Delete(struct Component *c) {
  ((void *(__thiscall *)(void *, u32))((void *const *)c->vtable)[20])(c, 1);
}

__attribute__((noinline)) struct Component *__thiscall in_LoopSoundConstruct(struct Component *self,
                                                                            struct Object *owner, u32 value,
                                                                            void *target) {
  x_RegisteredObjectConstruct(self, owner);
  self->vtable = &k_loopSoundVtable;
  self->counter = 0;
  self->value = value;
  self->startTick = self->lastTick = v_gameTick;
  x_ObjectHandleInit(&self->handle);
  self->sound = -1;
  x_ObjectHandleSet(&self->handle, target);
  self->sound = call_6C5E6(call_53968(L_kSoundComponentPack, L_kLoopSoundItem, 1), owner, 1.0f);
  x_HoldSound(self->sound);
  return self;
}

u8 at_32FFB(struct Object *owner, u32 value, void *target) {
  if (call_10538A(ListOf(owner), &k_loopSoundType)) return 0;
  struct Component *at = (struct Component *)call_558BA(sizeof(struct Component));
  if (!at) return 0;
  struct Component *built = in_LoopSoundConstruct(at, owner, value, target);
  if (call_1052A9(ListOf(owner), built)) return 1;
  Delete(built);
  return 0;
}

struct Manager {
  const u32 *vtable;
  char base[0x200];
  int slotEntryCount, segmentCount, secondaryCount;
  void *entries[80];
  void *countdownElement;
  int countdownFrames, countdownMinutes, countdownSeconds;
};

__attribute__((noinline)) struct Manager *__thiscall in_SegmentEffectManagerConstruct(struct Manager *self) {
  call_5D65A(self, L_kSegmentManagerName, v_viewPosition[0], v_viewPosition[1], v_viewPosition[2], 0);
  self->vtable = &k_segmentManagerVtable;
  self->slotEntryCount = self->segmentCount = self->secondaryCount = 0;
  for (int i = 0; i < 80; ++i) self->entries[i] = 0;
  self->countdownElement = 0;
  self->countdownFrames = self->countdownMinutes = self->countdownSeconds = 0;
  x_SetStateMask(self, x_GetStateMask(self) | 0x20, 0x20);
  x_EnterListState10(self);
  /* Its result a value of its own to its caller, which would otherwise keep `self` in a register
   * of its own across the call. */
  __asm__("" : "+r"(self));
  return self;
}

/* Written for size, as the image has room for it before the next routine. */
FOR_SIZE void *at_EED94(void) {
  void *m = v_segmentManager;
  if (!m && (m = call_558BA(sizeof(struct Manager))) != 0) m = v_segmentManager = in_SegmentEffectManagerConstruct(m);
  return m;
}
