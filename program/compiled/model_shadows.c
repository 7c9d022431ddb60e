/* The model shadows' start-up, their scale and their pass: the pack and item names they hand on,
 * the scale's factors, and the pass's constants (the grey of its points, the projection's and the
 * light offsets' scales, the texture's bands and their place, the fade of the composite), the
 * shader mode and the register of its quads. */
#include "compilers.h"
typedef unsigned int u32;

u32 call_140561(u32 *name, u32 width, u32 height, u32 format, u32 usage); /* CreateRenderTexture */
void *call_53968(const char *pack, const char *item, u32 word);             /* FindPackItem */
void *__thiscall call_52D38(void *self, const char *pack, const char *item);  /* LazyResource::LazyResource */
void call_14082E(int mode);                                                 /* SetShaderStateIfChanged */
void call_140860(int reg, const float *data, u32 count);                    /* SetVertexConstants */
void __stdcall call_17D170(u32 primitive);                                  /* Begin */
void *call_36F2B(float *matrix, float s);                                   /* Matrix44::Scale3x3 */
double call_11343(const float *a, const float *b);                          /* Vec3Distance */
void call_1409DE(u32 state, u32 value);                                     /* SetRenderStateCached */
void __stdcall call_17D110(u32 reg, float a, float b, float c, float d);    /* SetVertexData4f */
void __stdcall call_17D0D0(u32 reg, float a, float b);                      /* SetVertexData2f */
u32 call_51A0F(float x, float y, float z, unsigned char *entries);          /* LightDirectionBytes */
void x_SetRenderTarget(u32 surface, u32 depth);
void x_SetVertexProgram(int program);
void x_CachedItemWords(void *item, u32 *texture, u32 *palette);
void x_SetTexture(u32 stage, u32 texture, u32 palette);
void x_Clear(void);
void x_RestoreTarget(void);
void x_End(void);
void x_TranslateToCentre(float *matrix, float x, float y, float z);
/* The points of queue entry q's runs, each drawn once per call of the drawer. */
int x_RunCount(int q);
void x_DrawRun(int q, int run);

extern u32 v_shadowTexture, v_shadowSurface;
extern void *v_shadowModelItem, *v_shadowTextureItem;
extern const char L_kShadowPackName[], L_kShadowModelItemName[], L_kShadowTextureItemName[], L_kShadowPassItemName[];
extern int v_shadowQueueCount;
extern unsigned char v_shadowCachedItemReady;
extern char v_shadowCachedItem[16];
/* The scale is at least 1, its inverse at most 1; at_56B83 sets all three together, and the pass
   relies on them matching. */
extern float v_shadowScale, v_shadowScaleInverse, v_shadowSize;
extern float v_cameraPosition[3];
extern float v_sceneCamera[16];
extern const float L_kShadowScaleFactor, L_kShadowSizeFactor;
extern const float L_kShadowGrey, L_kShadowProjection, L_kShadowDirection, L_kShadowOffset;
extern const float L_kShadowBandBase, L_kShadowBandStep, L_kShadowBandDepth, L_kShadowAxisScale;
extern const float L_kShadowFadeA, L_kShadowFadeB;
/* Whole numbers the pass writes into its instructions. */
extern const char N_kShadowCompositeShaderMode[], N_kShadowQuadRegister[];
/* The left and right of a light entry's band of the shadow texture. */
float x_BandLeft(int entry);
float x_BandRight(int entry);

void at_56420(void) {
  v_shadowTexture = call_140561(&v_shadowTexture, 512, 128, 6, 1);
  v_shadowModelItem = call_53968(L_kShadowPackName, L_kShadowModelItemName, 1);
  v_shadowTextureItem = call_53968(L_kShadowPackName, L_kShadowTextureItemName, 1);
}

/* Written for size: the routine has 74 bytes before the next. */
FOR_SIZE void at_56B83(float scale) {
  float a = scale * L_kShadowScaleFactor;
  /* Empties the queue, so this has to run before a frame's entries are queued, not after. */
  v_shadowQueueCount = 0;
  /* The floor of 1 also keeps the division below away from zero. A value of 0.4 becomes 1, with an
     inverse of 1; a value of 2 stays, with an inverse of 0.5. */
  if (a < 1.0f) a = 1.0f;
  v_shadowScale = a;
  v_shadowScaleInverse = 1.0f / a;
  v_shadowSize = a * L_kShadowSizeFactor;
}

/* Works in two phases: the queued runs are drawn into the shadow texture, one band for each light
   entry, then each drawn band is laid into the scene as a quad. Of light, elements 0 to 8 are read
   as axes and 9 to 11 as the position. */
void at_56C02(float p2, float p4, const float *light, u32 flag) {
  unsigned char entries[12];
  float matrix[16], projection[4];
  int drawn[4], q, run, i;
  unsigned char strongest = 0;
  u32 texture, palette;
  float grey;
  /* Leaves before the target or any state is touched, so an empty queue needs no restoring. */
  if (v_shadowQueueCount == 0) return;
  x_SetRenderTarget(v_shadowSurface, 0);
  x_SetVertexProgram(4);
  call_14082E(2);
  /* The item is built on the first pass that has something to draw, and the flag keeps later
     passes from building it again. */
  if (!v_shadowCachedItemReady) {
    call_52D38(v_shadowCachedItem, L_kShadowPackName, L_kShadowPassItemName);
    v_shadowCachedItemReady = 1;
  }
  x_CachedItemWords(v_shadowCachedItem, &texture, &palette);
  x_SetTexture(3, texture, palette);
  grey = L_kShadowGrey;
  call_17D110(2, grey, grey, grey, 1.0f);
  call_1409DE(59, 1);
  call_1409DE(118, 1);
  x_Clear();
  projection[0] = 1.0f / v_shadowScale * L_kShadowProjection;
  projection[1] = projection[2] = projection[3] = 0;
  call_140860(-91, projection, 1);
  call_51A0F(light[9], light[10], light[11], entries);
  /* An entry is three bytes: two signed direction bytes, then an unsigned strength. This finds the
     greatest strength of the four. */
  for (i = 0; i < 4; ++i)
    if (entries[3 * i + 2] > strongest) strongest = entries[3 * i + 2];
  /* Only the flag's low byte counts. For strengths 24, 10, 0, 24 a set flag draws entries 0 and 3,
     as ties all pass, and a clear one draws 0, 1 and 3. The quads below reuse these answers, so a
     band that was not filled is not shown. */
  for (i = 0; i < 4; ++i) drawn[i] = (flag & 0xFF) ? entries[3 * i + 2] == strongest : entries[3 * i + 2] >= 1;
  for (q = 0; q < v_shadowQueueCount; ++q)
    for (run = 0; run < x_RunCount(q); ++run)
      KEPT_AS_A_LOOP for (i = 0; i < 4; ++i) {
        float lx, ly;
        if (!drawn[i]) continue;
        /* The bytes are read as signed, so 0xFF is -1, and the minus sign turns the direction
           round: the shadow falls away from the light. */
        lx = (float)(signed char)entries[3 * i] * -L_kShadowDirection;
        ly = (float)(signed char)entries[3 * i + 1] * -L_kShadowDirection;
        /* Refilled for each entry because the scaling below works in place. The zeros at 2, 6 and
           10 flatten the model, leaving its depth to matrix[14]. */
        matrix[0] = light[0], matrix[1] = light[1], matrix[2] = matrix[3] = 0;
        matrix[4] = light[3], matrix[5] = light[4], matrix[6] = matrix[7] = 0;
        /* Leans the third axis along the turned direction, so the higher a point lies, the further
           its shadow is pushed. */
        matrix[8] = light[6] + lx * L_kShadowOffset, matrix[9] = light[7] + ly * L_kShadowOffset;
        matrix[10] = matrix[11] = 0;
        /* Only the first coordinate moves with the entry, which sets the four bands side by side
           in the texture. */
        matrix[12] = L_kShadowBandBase + (float)i * L_kShadowBandStep;
        matrix[13] = L_kShadowBandBase;
        matrix[14] = L_kShadowBandDepth;
        matrix[15] = 1.0f;
        /* Shrinks the model by the same scale that v_shadowSize enlarges the quad by, so the two
           cancel: at a scale of 2 it is drawn half as large and shown twice as large. */
        call_36F2B(matrix, v_shadowScaleInverse * L_kShadowAxisScale);
        call_140860(-95, matrix, 4);
        x_DrawRun(q, run);
      }
  /* The target has to be given back before the shadow texture is bound for reading below. */
  x_RestoreTarget();
  call_1409DE(118, 0);
  x_SetVertexProgram(5);
  /* The value is the symbol's address, set at link time, not the characters stored there; the
     array must not be read. N_kShadowQuadRegister works the same way. */
  call_14082E((int)N_kShadowCompositeShaderMode);
  x_SetTexture(0, v_shadowTexture, 0);
  call_1409DE(74, 0x800B);
  {
    /* The fade is inverse to the light position's distance from the camera: twice as far gives
       half the value. The union hands over the float's bits, where a plain cast to u32 would round
       it to a whole number. */
    const union { float f; u32 bits; } faded = {L_kShadowFadeA * (L_kShadowFadeB / (float)call_11343(light + 9, v_cameraPosition))};
    call_1409DE(78, faded.bits);
  }
  call_1409DE(81, 1);
  KEPT_AS_A_LOOP for (i = 0; i < 4; ++i) {
    const float u0 = x_BandLeft(i), u1 = x_BandRight(i), size = v_shadowSize;
    if (!drawn[i]) continue;
    /* A fresh copy for each quad, since the translation changes the matrix in place; q serves here
       as a plain element counter. */
    for (q = 0; q < 16; ++q) matrix[q] = v_sceneCamera[q];
    x_TranslateToCentre(matrix, light[9], light[10], light[11]);
    call_140860((int)N_kShadowQuadRegister, matrix, 4);
    call_17D170(8);
    /* The corners go round the square, not in strip order: with a size of 2 they are (-2,-2),
       (2,-2), (2,2), (-2,2). Register 1 gets each corner's texture coordinates before register 0
       gets its position, while the grey in register 2 is set once for all four. */
    call_17D110(2, grey, grey, grey, 1.0f);
    call_17D0D0(1, u0, 0);
    call_17D110(0, -size, -size, p2, 1.0f);
    call_17D0D0(1, u1, 0);
    call_17D110(0, size, -size, p2, 1.0f);
    call_17D0D0(1, u1, 1);
    call_17D110(0, size, size, p2, 1.0f);
    call_17D0D0(1, u0, 1);
    call_17D110(0, -size, size, p2, 1.0f);
    x_End();
  }
  /* Turns off the two states still on; 118 was already cleared between the phases. */
  call_1409DE(81, 0);
  call_1409DE(59, 0);
}
