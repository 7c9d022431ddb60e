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

/* The movie's load: its opening, whose header gives the frame rectangle and the frame period, and
 * the root timeline, whose display list's entry pool is named; the movie's tag loop, the
 * characters' after-load steps and the level lists' own operations are left out here. */
typedef unsigned short u16;
typedef signed char s8;
struct SwfMovie {
  void *characters;
  u32 listWord;
  struct SwfSpriteInstance *current, *root;
  void *defining;
  u16 frameRate, frameCount, framePeriod, pad;
  float frameRect[4];
  const u8 *data;
  u32 position, bitCount, bitBuffer, tagEnd, tagLength, fillBits, lineBits;
  u32 stream[7];
  void *jpegTables;
  u32 jpegTablesLength;
};
struct SwfFrame { void *label, *first; };
struct SwfSpriteInstance {
  void *displayHead;
  u8 pool[64];
  void *variables, *stack;
  float matrix[6];
  u32 frameCount;
  struct SwfFrame *frames;
  u32 nextFrame, framePeriod;
  struct SwfMovie *movie;
  u8 playing, changed, looping, visible;
  u32 startTime;
};
struct SwfLevel { struct SwfLevel *next, *prev; struct SwfMovie *movie; char fileName[32], levelName[32]; int number; };

void *__thiscall call_55A93(void *pool, const char *name, u32 blockSize, int blocksPerChunk, u32 headerSize); /* BlockPool::BlockPool */
void __thiscall call_14531E(void *matrix);        /* SwfMatrix::SetIdentity */
void *call_558A1(u32 size);                       /* AllocWithTagB */
void call_558B5(void *block);                     /* MemFreeUncounted */
int x_atoi(const char *text);
char *x_strncpy(char *to, const char *from, u32 n);
u32 x_GetElapsedTime(void);
u32 x_HeapLargestFreeBlock(void);
void x_MemoryTrimAll(void);
u8 x_SwfLevelListHas(struct SwfLevel **list, int number);
void x_SwfLevelListUnload(struct SwfLevel **list, int number);
void __thiscall x_SwfMovieConstruct(struct SwfMovie *movie);
void __thiscall x_SwfMovieDelete(struct SwfMovie *movie);
void __thiscall x_SwfMoviePrepareCharacters(struct SwfMovie *movie);
void __thiscall x_SwfMovieFinishCharacters(struct SwfMovie *movie);
/* The record handlers of the tag loop that are left out here. */
void __thiscall x_SwfPlaceObject2(struct SwfMovie *movie);
void __thiscall x_SwfRemoveObject(struct SwfMovie *movie, u8 withCharacter);
void __thiscall x_SwfDoAction(struct SwfMovie *movie);
void __thiscall x_SwfDefineShape(struct SwfMovie *movie, u8 withAlpha);
void __thiscall x_SwfJpegTables(struct SwfMovie *movie);
void __thiscall x_SwfDefineCharacter(struct SwfMovie *movie, u32 kind);
void __thiscall x_SwfFrameLabel(struct SwfMovie *movie);
void __thiscall x_SwfDefineSprite(struct SwfMovie *movie);
void *__thiscall x_SwfFindCharacter(struct SwfMovie *movie, u32 id);
void __thiscall x_SwfAddFrameCommand(struct SwfSpriteInstance *timeline, void *command);
void __thiscall x_SwfRewind(struct SwfSpriteInstance *timeline);
void __thiscall x_SwfSetLoadingFrame(struct SwfSpriteInstance *timeline, u32 frame);

extern u8 v_rootFramesLoaded, v_spriteFramesLoaded, v_morphShape, v_morphEndShape, v_inSprite, v_bitmapFillSeen,
    v_movedToOrigin;
extern const char L_kSwfDisplayPoolName[];
extern const float L_kSwfCoordinateScale, L_kSwfFixedScale, L_kSwfColorTransformScale;
extern const char N_kSwfFrameTime[]; /* a number the code writes into its instructions */

/* Bits taken most significant first from the byte in the bit buffer and the bytes after it. */
__attribute__((noinline)) u32 __thiscall in_SwfReadBits(struct SwfMovie *m, u32 n) {
  u32 result = 0;
  while (n > m->bitCount) {
    n -= m->bitCount;
    result |= m->bitBuffer << n;
    m->bitBuffer = m->data[m->position++];
    m->bitCount = 8;
  }
  m->bitCount -= n;
  result |= m->bitBuffer >> m->bitCount;
  m->bitBuffer &= (1u << m->bitCount) - 1;
  return result;
}

__attribute__((noinline)) int __thiscall in_SwfReadSignedBits(struct SwfMovie *m, u32 n) {
  u32 v = in_SwfReadBits(m, n);
  if (n && (v >> (n - 1) & 1)) v |= ~0u << n;
  return (int)v;
}

__attribute__((noinline)) u32 __thiscall in_SwfReadU16(struct SwfMovie *m) {
  m->bitCount = 0;
  m->bitBuffer = 0;
  const u32 v = m->data[m->position] | (u32)m->data[m->position + 1] << 8;
  m->position += 2;
  return v;
}

/* The four edges, each in coordinate units. */
__attribute__((noinline)) void __thiscall in_SwfReadRect(struct SwfMovie *m, float *to) {
  m->bitCount = 0;
  m->bitBuffer = 0;
  const u32 nbits = in_SwfReadBits(m, 5);
KEPT_AS_A_LOOP
  for (int i = 0; i < 4; ++i) to[i] = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfCoordinateScale;
}

__attribute__((noinline)) struct SwfSpriteInstance *__thiscall in_SwfSpriteInstanceConstruct(struct SwfSpriteInstance *s,
                                                                                              u32 frames) {
  s->displayHead = 0;
  call_55A93(s->pool, L_kSwfDisplayPoolName, 32, 4, 1);
  s->variables = 0;
  s->stack = 0;
  call_14531E(s->matrix);
  s->frameCount = frames;
  s->frames = (struct SwfFrame *)call_558A1(frames * sizeof(struct SwfFrame));
  if (s->frames)
    for (u32 k = 0; k < frames; ++k) s->frames[k].label = s->frames[k].first = 0;
  s->nextFrame = 0;
  s->framePeriod = 0;
  s->movie = 0;
  s->playing = s->changed = s->looping = 1;
  s->startTime = x_GetElapsedTime();
  s->visible = 1;
  return s;
}

/* A record's header: its code, and its end and length (the long form after a length of 63). */
__attribute__((noinline)) u32 __thiscall in_SwfReadTagHeader(struct SwfMovie *m) {
  const u32 v = in_SwfReadU16(m);
  u32 length = v & 0x3F;
  if (length == 63) {
    length = m->data[m->position] | (u32)m->data[m->position + 1] << 8 | (u32)m->data[m->position + 2] << 16 |
             (u32)m->data[m->position + 3] << 24;
    m->position += 4;
  }
  m->tagLength = length;
  m->tagEnd = m->position + length;
  return v >> 6;
}

struct SwfMatrix { float scaleX, rotateSkew0, rotateSkew1, scaleY, translateX, translateY; };
struct SwfColorTransform { float multiply[4], add[4]; u8 scaleAdds; };
struct SwfFrameCommand {
  int kind;
  void *character;
  u16 depth;
  int flags;
  struct SwfMatrix matrix;
  struct SwfColorTransform colorTransform;
  int ratio;
  u16 clipDepth;
  char *name;
  void *actions;
  struct SwfFrameCommand *next;
};

/* Scale, rotation and skew in 16.16 terms, the translation in coordinate units. */
__attribute__((noinline)) void __thiscall in_SwfReadMatrix(struct SwfMovie *m, struct SwfMatrix *t) {
  m->bitCount = 0;
  m->bitBuffer = 0;
  t->scaleX = t->scaleY = 1.0f;
  t->rotateSkew0 = t->rotateSkew1 = 0.0f;
  if (in_SwfReadBits(m, 1)) {
    const u32 nbits = in_SwfReadBits(m, 5);
    t->scaleX = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfFixedScale;
    t->scaleY = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfFixedScale;
  }
  if (in_SwfReadBits(m, 1)) {
    const u32 nbits = in_SwfReadBits(m, 5);
    t->rotateSkew0 = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfFixedScale;
    t->rotateSkew1 = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfFixedScale;
  }
  const u32 nbits = in_SwfReadBits(m, 5);
  t->translateX = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfCoordinateScale;
  t->translateY = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfCoordinateScale;
}

/* The multiply terms (in 8.8 terms) read before the add terms, although the add flag comes first. */
__attribute__((noinline)) void __thiscall in_SwfReadColorTransform(struct SwfMovie *m, struct SwfColorTransform *t,
                                                                   u8 withAlpha) {
  m->bitCount = 0;
  m->bitBuffer = 0;
  const u32 hasAdd = in_SwfReadBits(m, 1), hasMultiply = in_SwfReadBits(m, 1), nbits = in_SwfReadBits(m, 4);
KEPT_AS_A_LOOP
  for (int k = 0; k < 4; ++k) {
    t->multiply[k] = 1.0f;
    t->add[k] = 0.0f;
  }
  const int terms = withAlpha ? 4 : 3;
  if (hasMultiply) {
KEPT_AS_A_LOOP
    for (int k = 0; k < terms; ++k) t->multiply[k] = (float)in_SwfReadSignedBits(m, nbits) * L_kSwfColorTransformScale;
  }
  if (hasAdd) {
KEPT_AS_A_LOOP
    for (int k = 0; k < terms; ++k) t->add[k] = (float)in_SwfReadSignedBits(m, nbits);
  }
}

/* A PlaceObject record: a command of kind 0 with its character, depth and matrix, and the colour
 * transform without alpha that follows when the record goes on. */
__attribute__((noinline)) void __thiscall in_SwfPlaceObject(struct SwfMovie *m) {
  struct SwfFrameCommand *c = (struct SwfFrameCommand *)call_5588D(sizeof(struct SwfFrameCommand));
  if (!c) return;
  const u32 id = in_SwfReadU16(m);
  c->kind = 0;
  c->character = x_SwfFindCharacter(m, id);
  c->depth = (u16)in_SwfReadU16(m);
  c->flags = 6;
  in_SwfReadMatrix(m, &c->matrix);
  in_SwfReadColorTransform(m, &c->colorTransform, 0);
  if (m->position < m->tagEnd) c->flags |= 8;
  x_SwfAddFrameCommand(m->current, c);
}

/* Which of the loop's cases each record code below 50 selects: the title's own tables (the codes
 * without a handler go to the last case, which skips the record). */
enum { kEnd, kShowFrame, kReadId, kPlace, kPlace2, kRemove, kRemove2, kAction, kShape, kShapeAlpha, kJpegTables,
       kButton, kButton2, kMorph, kText, kTextAlpha, kEditText, kStreamHead, kStreamBlock, kButtonColour, kSprite,
       kName, kFrameLabel, kBitmap, kFont, kFontInfo, kNothing };
static const u8 caseOfCode[50] = {
    kEnd,     kShowFrame, kShape,     kReadId,    kPlace,     kRemove,     kNothing,       kButton,   kJpegTables,
    kNothing, kFont,      kText,      kAction,    kFontInfo,  kNothing,    kNothing,       kNothing,  kNothing,
    kStreamHead, kStreamBlock, kNothing, kNothing, kShape, kButtonColour, kNothing, kNothing, kPlace2, kNothing,
    kRemove2, kNothing, kNothing, kNothing, kShapeAlpha, kTextAlpha, kButton2, kNothing, kNothing, kEditText,
    kNothing, kSprite,  kName,      kNothing,   kNothing,   kFrameLabel, kNothing,       kStreamHead, kMorph,
    kNothing, kNothing, kBitmap};

/* Runs records up to an End record, each skipped to its end whatever its handler read; the timeline
 * rewound after it. Written for size: the handlers of the records the front end's movies do not read
 * here are the title's own, left out. */
__attribute__((noinline)) void __thiscall in_SwfMovieExecuteTags(struct SwfMovie *m) {
  u32 frame = 0;
  u8 done = 0;
  do {
    const u32 code = in_SwfReadTagHeader(m);
    const u32 end = m->tagEnd;
    if (code < 50) {
      switch (caseOfCode[code]) {
        case kEnd:
          done = 1;
          v_inSprite = 0;
          v_spriteFramesLoaded = 0;
          break;
        case kShowFrame:
          if (v_inSprite) ++v_spriteFramesLoaded;
          else ++v_rootFramesLoaded;
          x_SwfSetLoadingFrame(m->current, ++frame);
          break;
        case kReadId: in_SwfReadU16(m); break;
        case kPlace: in_SwfPlaceObject(m); break;
        case kPlace2: x_SwfPlaceObject2(m); break;
        case kRemove: x_SwfRemoveObject(m, 1); break;
        case kRemove2: x_SwfRemoveObject(m, 0); break;
        case kAction: x_SwfDoAction(m); break;
        case kShape: x_SwfDefineShape(m, 0); break;
        case kShapeAlpha: x_SwfDefineShape(m, 1); break;
        case kJpegTables: x_SwfJpegTables(m); break;
        case kSprite: x_SwfDefineSprite(m); break;
        case kFrameLabel: x_SwfFrameLabel(m); break;
        case kNothing: break;
        default: x_SwfDefineCharacter(m, caseOfCode[code]); break;
      }
    }
    m->position = end;
  } while (!done);
  x_SwfRewind(m->current);
}

/* The header checked, the frame rectangle and rate read, the root timeline made and the tags run. A
 * rate below one frame a second rejects the movie, as does a root timeline that cannot be made. */
__attribute__((noinline)) u8 __thiscall in_SwfMovieOpen(struct SwfMovie *m, const char *name, const u8 *image) {
  (void)name;
  v_rootFramesLoaded = v_spriteFramesLoaded = 0;
  v_morphShape = v_morphEndShape = v_inSprite = v_bitmapFillSeen = v_movedToOrigin = 0;
  m->data = image;
  if (!image) return 0;
  const u32 length = image[4] | (u32)image[5] << 8 | (u32)image[6] << 16 | (u32)image[7] << 24;
  u8 valid = image[0] == 'F' && image[1] == 'W' && image[2] == 'S' && length > 20;
  if (valid) {
    m->position = 8;
    in_SwfReadRect(m, m->frameRect);
    m->frameRate = (u16)(in_SwfReadU16(m) >> 8);
    m->frameCount = (u16)in_SwfReadU16(m);
    valid = m->frameRate != 0;
  }
  if (valid) {
    m->framePeriod = (u16)((u32)N_kSwfFrameTime / m->frameRate);
    struct SwfSpriteInstance *root = (struct SwfSpriteInstance *)call_5588D(sizeof(struct SwfSpriteInstance));
    if (root) in_SwfSpriteInstanceConstruct(root, m->frameCount);
    if (root && (m->frameCount == 0 || root->frames)) {
      root->framePeriod = m->framePeriod;
      root->movie = m;
      m->current = m->root = root;
      v_rootFramesLoaded = v_spriteFramesLoaded = 0;
      in_SwfMovieExecuteTags(m);
    } else {
      call_558B5(root);
      valid = 0;
    }
  }
  m->position = m->bitCount = m->bitBuffer = m->tagEnd = m->tagLength = 0;
  if (m->jpegTables) call_558B5(m->jpegTables);
  m->jpegTables = 0;
  m->jpegTablesLength = 0;
  m->data = 0;
  return valid;
}

/* A movie parsed into a new level of the list, after the level of its number above 0, which it
 * replaces; the insertion keeps the list ordered by number. */
__attribute__((noinline)) u32 in_LoadSwfMovie(struct SwfLevel **list, const char *name, const u8 *image,
                                              const char *level) {
  const int number = x_atoi(level + 6);
  if (number > 0 && x_SwfLevelListHas(list, number)) x_SwfLevelListUnload(list, number);
  call_552F1();
  x_HeapLargestFreeBlock();
  struct SwfMovie *movie = (struct SwfMovie *)call_5588D(1164);
  if (!movie) return 0;
  x_SwfMovieConstruct(movie);
  if (!in_SwfMovieOpen(movie, name, image)) {
    x_SwfMovieDelete(movie);
    call_558B5(movie);
    return 0;
  }
  x_SwfMoviePrepareCharacters(movie);
  x_SwfMovieFinishCharacters(movie);
  struct SwfLevel *record = (struct SwfLevel *)call_5588D(sizeof(struct SwfLevel));
  if (!record) {
    x_SwfMovieDelete(movie);
    call_558B5(movie);
    return 0;
  }
  record->movie = movie;
  x_strncpy(record->fileName, name, 31);
  record->fileName[31] = 0;
  x_strncpy(record->levelName, level, 31);
  record->levelName[31] = 0;
  record->number = number;
  record->next = record->prev = 0;
  struct SwfLevel *head = *list;
  if (!head || number < head->number) {
    record->next = head;
    if (head) head->prev = record;
    *list = record;
  } else {
    struct SwfLevel *after = head;
    while (after->next && after->next->number <= number) after = after->next;
    record->next = after->next;
    record->prev = after;
    if (after->next) after->next->prev = record;
    after->next = record;
  }
  v_loaded = 1;
  x_MemoryTrimAll();
  call_552F1();
  x_HeapLargestFreeBlock();
  return 8;
}

/* A movie file the resource loading hands on goes into the level list its name selects, under the
 * level name the first four share or, for the hero movie, the one its toggle picks. */
void at_149447(const char *name, void *image) {
  if (!v_screenLevels || !v_enterLevels) return;
  v_renderDevice = x_GetRenderDevice();
  v_loaded = 0;
  if (call_164A87(name, L_kFrontEndMovieNames_0) == 0) {
    in_LoadSwfMovie((struct SwfLevel **)v_enterLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_1) == 0 || call_164A87(name, L_kFrontEndMovieNames_2) == 0) {
    call_552F1();
    in_LoadSwfMovie((struct SwfLevel **)v_openLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_3) == 0) {
    in_LoadSwfMovie((struct SwfLevel **)v_screenLevels, name, image, L_kFrontEndSharedLevelName);
  } else if (call_164A87(name, L_kFrontEndMovieNames_4) == 0) {
    if (v_wideScreen) x_SetScreenScaleMode(1);
    in_LoadSwfMovie((struct SwfLevel **)v_enterLevels, name, image, v_levelNames[v_levelToggle]);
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
