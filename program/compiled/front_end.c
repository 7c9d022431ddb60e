/* The front end's entry points, as far as they hand the title's names to the pack and
 * compare routines: the steps that read those names and the calls around them. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

/* Routines of other families, named by their guest entries. */
u32 call_467A4(u32 flag);                         /* ComputeFreeMemoryKB */
u32 call_552F1(void);                             /* HeapFreeBytes */
int call_13FCF9(void);                            /* GetDisplayWidth */
void *call_5588D(u32 size);                       /* AllocWithTagA */
void *call_53968(const char *pack, const char *item, u32 word); /* FindPackItem */
void *call_532E7(void *dir, const char *name, u32 word);        /* FindPackDirectoryEntry */
int call_6C5E6(u32 sound, u32 emitter, float volume);           /* PlaySound */
void call_52D28(void);                            /* SetPackFlag */
void call_52D30(void);                            /* ClearPackFlag */
void *call_1C90F(void);                           /* TextDatabase::Instance */
int call_164A87(const char *a, const char *b);    /* the case-blind compare */
void __thiscall call_21DBC(void *self, u8 busy);  /* LoadingDisplay::Start */
/* Routines whose entries the title keeps elsewhere. */
u8 x_GetSessionPresetByte(void);
void x_ResetSaveMarker(void);

void x_SetScreenScaleMode(u8 mode);
void *x_GetRenderDevice(void);
void x_LoadSwfMovie(void **list, const char *name, void *image, const char *level);

/* The front end's words (writable data). */
extern void *v_renderDevice;
extern u8 v_loaded, v_levelToggle;
extern const char *v_levelNames[2];
extern u8 v_wideScreen, v_mode, v_idleFlag, v_loadingDisplay;
extern void **v_screenLevels, **v_enterLevels, **v_openLevels, **v_levelList;
extern void *v_openItem;
extern u32 v_textSource;
extern void *v_soundDirectory;

/* The title's names and values. */
extern const char L_kFrontEndStartupItems_0_2[], L_kFrontEndStartupItems_1[], L_kFrontEndStartupItems_3[];
extern const char L_kFrontEndOpenItems_0_2_4_6[], L_kFrontEndOpenItems_1[], L_kFrontEndOpenItems_3[],
    L_kFrontEndOpenItems_5[], L_kFrontEndOpenItems_7[];
extern const char L_kFrontEndOpenSoundName[];
extern const char L_kFrontEndSharedLevelName[];
extern const char L_kFrontEndMovieNames_0[], L_kFrontEndMovieNames_1[], L_kFrontEndMovieNames_2[],
    L_kFrontEndMovieNames_3[], L_kFrontEndMovieNames_4[];
extern const char N_kFrontEndTextSourceKey[]; /* a number the code writes into its instructions */

struct TextDatabase { u32 (__thiscall **vtable)(struct TextDatabase *, u32); };

INLINED void **NewList(void) {
  void **list = (void **)call_5588D(4);
  if (list) *list = 0;
  return list;
}

void at_148B31(void) {
  call_467A4(1);
  call_552F1();
  v_wideScreen = call_13FCF9() == 1280;
  if (!v_screenLevels) v_screenLevels = NewList();
  if (!v_enterLevels) v_enterLevels = NewList();
  call_53968(L_kFrontEndStartupItems_0_2, L_kFrontEndStartupItems_1, 1);
  call_53968(L_kFrontEndStartupItems_0_2, L_kFrontEndStartupItems_3, 1);
  v_levelList = 0;
  v_mode = 255;
  struct TextDatabase *db = (struct TextDatabase *)call_1C90F();
  v_textSource = db->vtable[19](db, (u32)N_kFrontEndTextSourceKey);
}

INLINED void PlayOpenSound(void) {
  u32 *entry = (u32 *)call_532E7(v_soundDirectory, L_kFrontEndOpenSoundName, 1);
  if (entry) call_6C5E6(entry[1], 0, 1.0f);
}

void at_148C2C(u8 kind) {
  u8 wasBusy = x_GetSessionPresetByte();
  PlayOpenSound();
  v_levelList = 0;
  if (!v_openLevels) {
    call_52D28();
    v_openLevels = NewList();
    if (kind == 0) {
      v_idleFlag = 0;
      v_loadingDisplay = 0;
      v_openItem = call_53968(L_kFrontEndOpenItems_0_2_4_6, L_kFrontEndOpenItems_1, 1);
      call_53968(L_kFrontEndOpenItems_0_2_4_6, L_kFrontEndOpenItems_3, 1);
      call_21DBC(&v_loadingDisplay, wasBusy);
      if (wasBusy) x_ResetSaveMarker();
    } else {
      call_53968(L_kFrontEndOpenItems_0_2_4_6, L_kFrontEndOpenItems_5, 1);
      call_53968(L_kFrontEndOpenItems_0_2_4_6, L_kFrontEndOpenItems_7, 1);
    }
    call_52D30();
  }
  v_mode = kind;
  v_levelList = v_openLevels;
}

/* A movie file the resource loading hands on goes into the level list its name selects, under the
 * level name the first four share or, for the hero movie, the one its toggle picks. */
void at_149447(const char *name, void *image) {
  if (!v_screenLevels || !v_enterLevels) return;
  v_renderDevice = x_GetRenderDevice();
  v_loaded = 0;
  if (call_164A87(name, L_kFrontEndMovieNames_0) == 0) {
    x_LoadSwfMovie(v_enterLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_1) == 0 || call_164A87(name, L_kFrontEndMovieNames_2) == 0) {
    call_552F1();
    x_LoadSwfMovie(v_openLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_3) == 0) {
    x_LoadSwfMovie(v_screenLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_4) == 0) {
    if (v_wideScreen) x_SetScreenScaleMode(1);
    x_LoadSwfMovie(v_enterLevels, name, image, v_levelNames[v_levelToggle]);
    if (v_wideScreen) x_SetScreenScaleMode(0);
    v_levelToggle ^= 1;
  }
}

/* The two fixed levels the front end unloads from its enter list, in that order. The list
 * argument is left out here: the routine's 33 bytes before the next end before two calls with
 * both their arguments would fit. */
void x_UnloadEnterLevelByName(const char *level);
extern const char L_kFrontEndFixedLevelNames_0[], L_kFrontEndFixedLevelNames_1[];

FOR_SIZE void at_149695(void) {
  x_UnloadEnterLevelByName(L_kFrontEndFixedLevelNames_0);
  x_UnloadEnterLevelByName(L_kFrontEndFixedLevelNames_1);
}
