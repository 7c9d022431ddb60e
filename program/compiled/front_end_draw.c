/* The front end's drawing: its once-a-frame callback, the draw of the active level list with its
 * fixed render state, the plain vertex program with its constant register and the colour-transform
 * constants, whose draw without a transform loads the identity pair. The transform's unit and colour
 * byte scale stay unnamed here (k_). */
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
void __thiscall x_SpriteInstanceDraw(void *timeline);
u32 __thiscall x_ColorTransformApply(const void *transform, u32 colour);
u32 __thiscall x_ColorTransformApplyToGrey(const void *transform);
void __stdcall x_SetVertexConstantsShadowed(u32 reg, const void *data, u32 words);

struct Cxform { float mul[4], add[4]; u8 scaleAdds; };
struct Level { struct Level *next; void **movie; };

extern void **v_levelList;
extern u8 v_loadingDisplay, v_panel[64], v_maskCount, v_buildingMask;
extern void *v_renderDevice;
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
  if (!t) {
    call_181F50(0, L_kSwfIdentityPixelConstants, 2);
    return 0x80808080u;
  }
  for (int i = 0; i < 4; ++i) {
    v_colourBlock[4 + i] = t->mul[i];
    v_colourBlock[8 + i] = (t->add[i] + k_swfUnit) * L_kSwfAddBiasScale;
  }
  t->scaleAdds = flag;
  call_181F50(0, v_colourBlock + 4, 2);
  if (!colour) {
    call_1407A4(12);
    return x_ColorTransformApplyToGrey(t);
  }
  const u32 argb = *colour, result = x_ColorTransformApply(t, argb);
  v_colourBlock[0] = (float)(u8)(argb >> 16) * k_swfColorByteScale;
  v_colourBlock[1] = (float)(u8)(argb >> 8) * k_swfColorByteScale;
  v_colourBlock[2] = (float)(u8)argb * k_swfColorByteScale;
  v_colourBlock[3] = (float)(u8)(argb >> 24) * k_swfColorByteScale;
  call_1407A4(11);
  x_SetVertexConstantsShadowed(99, v_colourBlock, 8);
  return result;
}

/* The fixed state's register writes after the first four, and the overlays of the entered and
 * opened modes, are left out here. */
__attribute__((noinline)) void in_FrontEndDraw(void **list) {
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
  in_SetColorTransformConstants(0, 0, 0);
  for (struct Level *level = list ? (struct Level *)*list : 0; level; level = level->next) {
    float matrix[6];
    struct Cxform transform;
    call_14531E(matrix);
    x_ColorTransformSetIdentity(&transform);
    void *timeline = level->movie[1];
    x_DrawContextReset(timeline, matrix, &transform);
    x_SpriteInstanceDraw(timeline);
  }
  call_14082E(1);
}

void at_14959E(void) {
  if (!v_levelList) return;
  if (v_loadingDisplay) call_218E6(v_panel);
  if (!x_GetSessionBusyByte()) in_FrontEndDraw(v_levelList);
}
