/* The front end's drawing: its once-a-frame callback, the draw of the active level list with its
 * fixed render state, the plain vertex program with its constant register and the colour-transform
 * constants, whose draw without a transform loads the identity pair, and a level's root timeline
 * drawn through its display list, whose clip layers give the characters below them their clip
 * rectangles. The transform's unit and colour byte scale, the vertical offset and the morph ratio's
 * scale stay unnamed here (k_). */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

void __thiscall call_218E6(void *panel);                          /* ScrollTextPanel::Draw */
void *call_14017C(void);                                          /* GetRenderDevice */
void call_1407A4(int n);                                          /* SetVertexProgramCached */
void call_14082E(int n);                                          /* SetShaderStateIfChanged */
void __thiscall call_14531E(void *matrix);                        /* SwfMatrix::SetIdentity */
void __stdcall call_17E540(u32 stage, void *texture);             /* SetTexture */
void __fastcall call_17D4A0(u32 reg, const void *data);           /* SetVertexShaderConstant1 */
void __stdcall call_181F50(u32 reg, const void *data, u32 count); /* SetPixelShaderConstant */
/* Routines whose entries the title keeps elsewhere. */
u8 x_GetSessionBusyByte(void);
void __stdcall x_SetRenderState139(u32 value);
void __stdcall x_SetRenderState142(u32 value);
void __stdcall x_SetRenderState147(u32 value);
void __fastcall x_WriteRegisterImage(u32 method, u32 value);
void __thiscall x_ColorTransformSetIdentity(void *transform);
void x_DrawContextReset(void *timeline, void *matrix, void *transform);
void __thiscall call_14451A(void *transform);                     /* SwfColorTransform::SetIdentity */
u32 __thiscall x_ColorTransformApply(const void *transform, u32 colour);
u32 __thiscall x_ColorTransformApplyToGrey(const void *transform);
void __stdcall x_SetVertexConstantsShadowed(u32 reg, const void *data, u32 words);

/* scaleAdds is overwritten with the flag by each in_SetColorTransformConstants call that passes a
   transform. */
struct Cxform { float mul[4], add[4]; u8 scaleAdds; };
struct Level { struct Level *next; void **movie; };

extern void **v_levelList;
extern u8 v_loadingDisplay, v_panel[64], v_maskCount, v_buildingMask;
extern void *v_renderDevice;
/* Three groups of four floats: 0 to 3 the colour, 4 to 7 the multipliers, 8 to 11 the biased adds.
   The uploads rely on the groups lying next to each other. */
extern float v_colourBlock[12];
extern const float k_swfUnit, L_kSwfAddBiasScale, k_swfColorByteScale;
extern const float L_kSwfIdentityPixelConstants[8], L_kSwfPlainProgramConstant[4];

__attribute__((noinline)) void in_SelectPlainVertexProgram(void) {
  call_1407A4(12);
  call_17D4A0(98, L_kSwfPlainProgramConstant);
}

/* The transform's multipliers and biased adds into pixel constants 0 and 1; with a colour, that
 * colour's channels into vertex register 99 and program 11; without, program 12. */
__attribute__((noinline)) u32 in_SetColorTransformConstants(struct Cxform *t, const u32 *colour, u8 flag) {
  /* Without a transform the colour is ignored and no vertex program is selected, so the caller
     must have chosen one. */
  if (!t) {
    call_181F50(0, L_kSwfIdentityPixelConstants, 2);
    return 0x80808080u;
  }
  for (int i = 0; i < 4; ++i) {
    v_colourBlock[4 + i] = t->mul[i];
    v_colourBlock[8 + i] = (t->add[i] + k_swfUnit) * L_kSwfAddBiasScale;
  }
  /* Stored in the caller's transform before the apply calls that take it, and the change outlasts
     this call. */
  t->scaleAdds = flag;
  call_181F50(0, v_colourBlock + 4, 2);
  if (!colour) {
    call_1407A4(12);
    return x_ColorTransformApplyToGrey(t);
  }
  const u32 argb = *colour, result = x_ColorTransformApply(t, argb);
  /* The block holds red, green, blue, alpha, while the packed colour has alpha on top: 0x80FF4020
     gives 255, 64, 32 and 128, each times the byte scale. */
  v_colourBlock[0] = (float)(u8)(argb >> 16) * k_swfColorByteScale;
  v_colourBlock[1] = (float)(u8)(argb >> 8) * k_swfColorByteScale;
  v_colourBlock[2] = (float)(u8)argb * k_swfColorByteScale;
  v_colourBlock[3] = (float)(u8)(argb >> 24) * k_swfColorByteScale;
  call_1407A4(11);
  /* Eight words take in the colour and the four multipliers behind it in the block. */
  x_SetVertexConstantsShadowed(99, v_colourBlock, 8);
  return result;
}

/* The display list's records as its draw reads them. */
struct SwfCharacter {
  void **vtable;
  u32 kind;
  u8 isClipLayer, definedAtFrameByte, hasClipRect, pad;
  float clipRect[4], bounds[4], ratio;
};
/* matrix and transform are read only when hasMatrix and hasTransform are set. */
struct SwfDisplayEntry {
  struct SwfDisplayEntry *next;
  struct SwfCharacter *character;
  unsigned short depth, clipDepth;
  u32 ratio;
  u8 hasMatrix, hasTransform;
  float matrix[6];
  struct Cxform transform;
};
struct SwfDisplayList {
  struct SwfDisplayEntry *head;
  u8 pool[64];
  struct SwfCharacter *owner;
};
struct SwfTimeline {
  struct SwfDisplayList list;
  void *properties;
  u8 visible;
};
typedef void(__thiscall *SwfDrawSlot)(struct SwfCharacter *, struct SwfDisplayEntry *, float *, struct Cxform *);

void __thiscall x_SwfMatrixMultiply(const float *self, float *result, const float *other);
void __thiscall x_SwfSetClipRect(struct SwfCharacter *character, float x0, float y0, float x1, float y1);
void x_SwfClipMaskInvalidate(void);
void __thiscall x_ColorTransformConcat(const struct Cxform *self, const struct Cxform *other, struct Cxform *result);
void __thiscall x_ColorTransformCopy(struct Cxform *to, const struct Cxform *from);
void __thiscall x_SwfSpriteApplyAlpha(struct SwfCharacter *sprite, struct Cxform *transform);
void __thiscall x_SwfPropertiesApplyAlpha(void *properties, struct Cxform *transform);
void __thiscall x_SwfPropertiesBuildMatrix(void *properties, float *matrix);
float x_ScreenHeightScaled(float value);

extern u8 v_wideScreen;
extern unsigned short v_clipBoundsDepth;
extern float v_clipBounds[4];
extern const float L_kSwfWideScreenOffset, k_swfVerticalOffset, k_swfRatioScale;

/* An entry without a matrix takes its parent's, and without a parent it starts from the identity.
   The product is written over its own left operand, so x_SwfMatrixMultiply has to cope with self
   and result being the same array. */
INLINED void WorldOf(float *world, const struct SwfDisplayEntry *e, const float *parent) {
  call_14531E(world);
  if (parent)
    for (int i = 0; i < 6; ++i) world[i] = parent[i];
  if (e->hasMatrix) x_SwfMatrixMultiply(world, world, e->matrix);
}

/* The clip rectangles, then every placed character drawn with its world matrix and colour transform. */
__attribute__((noinline)) void __thiscall in_SwfDisplayListDraw(struct SwfDisplayList *list, const float *parentMatrix,
                                                                 const struct Cxform *parentTransform) {
  struct SwfCharacter *owner = list->owner;
  float world[6];
  /* The owner's rectangle takes precedence: it goes to each character that is not a clip layer,
     and the list's own clip layers then set no rectangles. */
  if (owner && owner->hasClipRect) {
    for (struct SwfDisplayEntry *e = list->head; e; e = e->next)
      if (e->character && !e->character->isClipLayer)
        x_SwfSetClipRect(e->character, owner->clipRect[0], owner->clipRect[1], owner->clipRect[2], owner->clipRect[3]);
  } else {
    for (struct SwfDisplayEntry *e = list->head; e; e = e->next) {
      struct SwfCharacter *ch = e->character;
      if (!ch || !ch->isClipLayer) continue;
      WorldOf(world, e, parentMatrix);
      if (ch->kind == 0) {
        /* The two corners are (bounds[0], bounds[2]) and (bounds[1], bounds[3]); the results are
           stored as x, x, y, y. With world {2, 0, 0, 2, 10, 20} and bounds {0, 50, 0, 30} they are
           10, 110, 20 and 80. */
        v_clipBounds[0] = world[0] * ch->bounds[0] + world[2] * ch->bounds[2] + world[4];
        v_clipBounds[1] = world[0] * ch->bounds[1] + world[2] * ch->bounds[3] + world[4];
        v_clipBounds[2] = world[1] * ch->bounds[0] + world[3] * ch->bounds[2] + world[5];
        v_clipBounds[3] = world[1] * ch->bounds[1] + world[3] * ch->bounds[3] + world[5];
        if (v_wideScreen) {
          v_clipBounds[1] += L_kSwfWideScreenOffset;
        } else {
          const float shift = x_ScreenHeightScaled(k_swfVerticalOffset);
          v_clipBounds[2] += shift;
          v_clipBounds[3] += shift;
        }
        v_clipBoundsDepth = e->clipDepth;
      }
      /* Starts at the layer itself, so entries ahead of it in the list are left alone. The limit
         is exclusive: with a clip depth of 10, depth 9 gets the rectangle and depth 10 does not. A
         layer whose kind is not 0 uses the rectangle and depth still held in the globals. */
      for (struct SwfDisplayEntry *f = e; f; f = f->next)
        if (f->character && !f->character->isClipLayer && f->depth < v_clipBoundsDepth)
          x_SwfSetClipRect(f->character, v_clipBounds[0], v_clipBounds[1], v_clipBounds[2], v_clipBounds[3]);
    }
  }
  /* A separate pass, so the rectangles are all set before the first character is drawn. */
  for (struct SwfDisplayEntry *e = list->head; e; e = e->next) {
    struct SwfCharacter *ch = e->character;
    if (!ch) continue;
    if (ch->isClipLayer) {
      x_SwfClipMaskInvalidate();
      continue;
    }
    WorldOf(world, e, parentMatrix);
    struct Cxform transform;
    call_14451A(&transform);
    if (e->hasTransform && parentTransform) {
      if (ch->kind == 3) {
        struct Cxform copy;
        /* The sprite's alpha goes into a copy; applied to the entry's own transform it would be
           applied again on each draw. */
        x_ColorTransformCopy(&copy, &e->transform);
        x_SwfSpriteApplyAlpha(ch, &copy);
        x_ColorTransformConcat(&copy, parentTransform, &transform);
      } else {
        x_ColorTransformConcat(&e->transform, parentTransform, &transform);
      }
    } else if (e->hasTransform) {
      x_ColorTransformCopy(&transform, &e->transform);
    } else if (parentTransform) {
      x_ColorTransformCopy(&transform, parentTransform);
    }
    /* Set right before the draw, so entries that share one character each draw with their own
       ratio. */
    if (ch->kind == 1) ch->ratio = (float)e->ratio * k_swfRatioScale;
    ((SwfDrawSlot)ch->vtable[23])(ch, e, world, &transform);
  }
}

/* A visible timeline's display list, under the matrix and alpha its display properties give. */
__attribute__((noinline)) void __thiscall in_SwfSpriteInstanceDraw(struct SwfTimeline *timeline) {
  /* An invisible timeline skips its whole display list, nested characters included. */
  if (!timeline->visible) return;
  float matrix[6];
  struct Cxform transform;
  call_14531E(matrix);
  call_14451A(&transform);
  x_SwfPropertiesApplyAlpha(timeline->properties, &transform);
  x_SwfPropertiesBuildMatrix(timeline->properties, matrix);
  in_SwfDisplayListDraw(&timeline->list, matrix, &transform);
}

/* The fixed state's register writes after the first four, and the overlays of the entered and
 * opened modes, are left out here. */
__attribute__((noinline)) void in_FrontEndDraw(void **list) {
  /* Cleared ahead of the levels, so no mask state is carried over from the previous frame. */
  v_maskCount = 0;
  v_buildingMask = 0;
  v_renderDevice = call_14017C();
  x_SetRenderState139(0x1B02);
  x_WriteRegisterImage(0x35C, 0);
  x_WriteRegisterImage(0x344, 1);
  x_WriteRegisterImage(0x348, 0);
  x_WriteRegisterImage(0x354, 0x203);
  x_SetRenderState142(2);
KEPT_AS_A_LOOP
  for (u32 stage = 0; stage < 4; ++stage) call_17E540(stage, 0);
  x_SetRenderState147(0);
  in_SelectPlainVertexProgram();
  call_14082E(11);
  /* The null transform loads the identity pixel constants and leaves the vertex program selected
     above in place. */
  in_SetColorTransformConstants(0, 0, 0);
  /* list points at the head pointer. With a null or empty list the loop is skipped, but the state
     set above and the closing call still run. */
  for (struct Level *level = list ? (struct Level *)*list : 0; level; level = level->next) {
    float matrix[6];
    struct Cxform transform;
    call_14531E(matrix);
    x_ColorTransformSetIdentity(&transform);
    /* Must point at a timeline laid out as SwfTimeline, as the draw reads its visible byte at
       once. */
    void *timeline = level->movie[1];
    x_DrawContextReset(timeline, matrix, &transform);
    in_SwfSpriteInstanceDraw((struct SwfTimeline *)timeline);
  }
  /* Replaces the state 11 that was set for the levels. */
  call_14082E(1);
}

/* The panel is drawn ahead of the levels and does not depend on the busy byte, which holds back
   the levels alone. Without a level list neither is drawn. */
void at_14959E(void) {
  if (!v_levelList) return;
  if (v_loadingDisplay) call_218E6(v_panel);
  if (!x_GetSessionBusyByte()) in_FrontEndDraw(v_levelList);
}
