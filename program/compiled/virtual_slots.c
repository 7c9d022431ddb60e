/* Routines reached through slots of the image's virtual tables: the rigid body's update (its
 * first contact and its harmful hit), the particle fountain's step and the particle ring's
 * deleting destructor, as far as they hand the title's names on. */
typedef unsigned char u8;
typedef unsigned int u32;

int call_1620E6(char *to, const char *format, ...);                            /* sprintf */
void *call_53968(const char *pack, const char *item, u32 word);                /* FindPackItem */
const char *call_1C923(const char *keyA, const char *name, const char *keyB);  /* TextDatabase::FindByKeys */
int call_6C759(void *item, float x, float y, float z, float volume);           /* PlaySoundAt */
void call_558D4(void *self);                                                   /* OperatorDelete */
int x_QueryLevelTreeSphere(float x, float y, float z);
void *x_StepSoundItem(const char *name);
void x_PlaySound(void *item, void *emitter, float volume);
int x_FindVictim(void *self);
int __thiscall x_SurfaceOf(void *self);
void x_HoldSound(int sound);
void x_StopSound(int sound);
void *x_OwnerOf(void *self);

struct Body { void **vtable; float x, y, z; u8 touchedLevel, harmful; char name[32]; };
struct Fountain { void **vtable; int sound; float at[3]; };
struct Ring { void **vtable; int sound; void *owner; };

extern const char L_kFirstContactFormat[], L_kHitSoundFormat[], L_kHitSoundKeyA[], L_kHitSoundKeyB[];
extern const char L_kFountainSoundPack[], L_kFountainSound[], L_kRingClosingPack[], L_kRingClosingItem[];
extern u32 w_1B726C;
extern const float k_contactVolume;
extern u32 v_gameTick;

/* Treats the level contact and the victim hit as separate one-time events, each latched by its own
   flag: touchedLevel goes to 1, harmful goes to 0. Nothing here sets either flag back. */
void __thiscall vt_1C591C_22(struct Body *self) {
  char name[64];
  /* The order of the tests keeps the level query rare: it runs only until a contact is found, and
     then only on ticks divisible by 8, so tick 16 asks and tick 17 does not. */
  if (!self->touchedLevel && v_gameTick % 8 == 0 && x_QueryLevelTreeSphere(self->x, self->y, self->z)) {
    self->touchedLevel = 1;
    call_1620E6(name, L_kFirstContactFormat, 1);
    x_PlaySound(x_StepSoundItem(name), self, k_contactVolume);
  }
  if (self->harmful && x_FindVictim(self)) {
    const char *text;
    int surface;
    self->harmful = 0;
    text = call_1C923(L_kHitSoundKeyA, self->name, L_kHitSoundKeyB);
    surface = x_SurfaceOf(self);
    call_1620E6(name, L_kHitSoundFormat, text, surface);
    call_6C759(x_StepSoundItem(name), self->x, self->y, self->z, 1.0f);
  }
}

u8 __thiscall vt_1B5FF4_1(struct Fountain *self, u32 unused) {
  (void)unused;
  /* A sound of -1 means none has been started. Once a handle other than -1 is stored, later steps
     skip the block, so the sound is started and held once. */
  if (self->sound == -1) {
    void *item = call_53968(L_kFountainSoundPack, L_kFountainSound, 1);
    self->sound = call_6C759(item, self->at[0], self->at[1], self->at[2], 1.0f);
    x_HoldSound(self->sound);
  }
  return 1;
}

struct Ring *__thiscall vt_1B726C_20(struct Ring *self, u32 flags) {
  void *owner;
  /* Taking the address of the word yields 1B726C itself, the table's place in the image. */
  self->vtable = (void **)&w_1B726C;
  x_StopSound(self->sound);
  owner = x_OwnerOf(self);
  if (owner) {
    void *item = call_53968(L_kRingClosingPack, L_kRingClosingItem, 1);
    /* Skips the owner's first four bytes, so the position is read as floats at byte offsets 4, 8
       and 12. */
    float *at = (float *)owner + 1;
    call_6C759(item, at[0], at[1], at[2], 1.0f);
  }
  /* Bit 0 of the flags asks for the memory to be released too. The pointer returned must then not
     be dereferenced. */
  if (flags & 1) call_558D4(self);
  return self;
}
