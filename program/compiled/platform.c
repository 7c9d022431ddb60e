/* The platform layer: the clock's tick scale, the display's size scale, the render-state
 * caches' tables, and the frame's present with its gamma ramp. */
#include "compilers.h"
/* Converts clock counts to a scaled time, sizes the display, filters state changes through cached
   tables and presents the frame. Both state setters compare with the cached word first, then
   either hand the value on at once or set bits in the dirty word they share. The present replays
   the draw layers, loads a gamma ramp, unbinds the textures and the stream, and swaps last. */
typedef unsigned int u32;
typedef unsigned long long u64;

void __stdcall x_QueryPerformanceCounter(u64 *now);
void __stdcall x_GetSurfaceDesc(void *surface, u32 *desc);
void __stdcall x_SetVertexShaderConstant1(u32 reg, const float *v);
void __stdcall x_CacheWriteRegisterImage(u32 method, u32 value);
void __stdcall x_SetZBias(u32 value);
void x_CacheStageState22To27(u32 stage, u32 type, u32 value);
void x_AdvanceFrameDelay(void);
float x_GammaFactor(void);
void call_140F44(void);                                               /* ResetScissor */
void in_RunDrawLayers(int first, int last);
double call_1436F(float a, float b);                                  /* Powf */
void __stdcall call_17DC90(u32 flags, const unsigned char *ramp);     /* SetGammaRamp */
void call_140CAB(u32 stage, void *texture, void *palette);           /* SetTextureCached */
void __stdcall call_17D6D0(u32 stream, void *buffer, u32 stride);     /* SetStreamSource */
u32 __stdcall x_Swap(u32 flags);

struct DisplayInfo { int backBufferWidth, backBufferHeight, widescreen, progressive, width, height, xFactor, yFactor; };
extern struct DisplayInfo v_displayInfo;
extern void *v_backBuffer;
extern u32 v_multiSampleType, v_dirtyWord, v_renderStates[166], v_stageStates[4][32];
extern u64 v_frameStartStamp, v_counterFrequency;
extern float w_1DE284;
extern int w_1DE27C;                                                  /* the gamma hold count */
extern u32 v_layerSkipHold, v_layerSkipA, v_layerSkipB;
extern const double L_kTimeConstant;
extern const float L_kDisplayConstant, L_kBrightnessMultiplier, L_kBrightnessLimit, L_kGammaBase, L_kRampInputStep,
    L_kRampOutputScale, L_kRampRounding;
extern const u32 L_kRegisterMethodTable[92], L_kRenderStateDirtyMasks[166], L_kTextureStageDirtyMasks[32];

float at_13FDDE(void) {
  u64 now;
  x_QueryPerformanceCounter(&now);
  /* Only the low 32 bits are subtracted, and unsigned wrap keeps the span right across a carry: a
     start of 0xFFFFFFF0 and a now of 0x10 give 0x20. Spans must stay below 2^32 counts. */
  u32 d = (u32)now - (u32)v_frameStartStamp;
  double t = (double)d * L_kTimeConstant;
  return (float)(t / (double)(u32)v_counterFrequency);
}

void at_1408DF(void) {
  u32 desc[7];
  float v[4];
  x_GetSurfaceDesc(v_backBuffer, desc);
  v_displayInfo.backBufferWidth = (int)desc[5];
  v_displayInfo.backBufferHeight = (int)desc[6];
  v_displayInfo.xFactor = 1;
  v_displayInfo.yFactor = 1;
  /* Bit 0x2000 gates both factors: 0x2022 gives 2 and 2, 0x2020 gives 2 and 1, and 0x22 alone
     leaves 1 and 1. */
  if (v_multiSampleType & 0x2000) {
    if (v_multiSampleType & 0x20) v_displayInfo.xFactor = 2;
    if (v_multiSampleType & 0x02) v_displayInfo.yFactor = 2;
  }
  v[0] = (float)(v_displayInfo.width * v_displayInfo.xFactor) * L_kDisplayConstant;
  v[1] = (float)(v_displayInfo.height * v_displayInfo.yFactor) * L_kDisplayConstant;
  v[2] = 0.0f;
  v[3] = 1.0f;
  x_SetVertexShaderConstant1(0, v);
}

void at_1409DE(u32 state, u32 value) {
  /* The bound check guards the table read. States 0 to 91 then go out at once, 92 to 135 wait as
     dirty bits, 149 has its own setter, and other numbers do nothing. */
  if (state < 166 && v_renderStates[state] == value) return;
  if (state <= 91) {
    x_CacheWriteRegisterImage(L_kRegisterMethodTable[state], value);
    v_renderStates[state] = value;
  } else if (state <= 135) {
    v_dirtyWord |= L_kRenderStateDirtyMasks[state];
    v_renderStates[state] = value;
  } else if (state == 149) {
    x_SetZBias(value);
  }
}

void at_140C2B(u32 stage, u32 type, u32 value) {
  if (v_stageStates[stage][type] == value) return;
  /* Types 0 to 11 set one bit per stage, so stage 2 sets 0x4; types 12 to 21 take a mask chosen by
     type alone, whichever stage changed. */
  if ((int)type <= 11) {
    v_dirtyWord |= 1u << (stage & 31);
    v_stageStates[stage][type] = value;
  } else if (type <= 21) {
    v_dirtyWord |= L_kTextureStageDirtyMasks[type];
    v_stageStates[stage][type] = value;
  } else if (type <= 27) {
    x_CacheStageState22To27(stage, type, value);
  }
}

/* The frame's present: the queue's layers replayed, then the gamma ramp from the brightness
 * option, the base and the ramp's step, scale and rounding. */
void at_1427C6(u32 unused) {
  (void)unused;
  const int first = v_layerSkipHold == 0 && (v_layerSkipA != 0 || v_layerSkipB != 0) ? 5 : 0;
  call_140F44();
  in_RunDrawLayers(first, 7);
  call_140F44();
  x_AdvanceFrameDelay();
  double product = (double)w_1DE284 * L_kBrightnessMultiplier;
  double limit = L_kBrightnessLimit;
  double b = !(product < limit) ? limit : product; /* the limit, also for a product that is no number */
  float gamma = x_GammaFactor();
  float e = (float)(((double)L_kGammaBase - 2.0 * b) * gamma);
  float level = 1.0f;
  /* Each present uses up one count and multiplies the power term by 0, so a count of 3 flattens
     the ramp for three presents. */
  if (w_1DE27C != 0) {
    w_1DE27C -= 1;
    level = 0.0f;
  }
  unsigned char ramp[768];
KEPT_AS_A_LOOP
  for (int i = 0; i < 256; ++i) {
    float v = (float)(level * call_1436F((float)i * L_kRampInputStep, e)) * L_kRampOutputScale + L_kRampRounding;
    int n = (int)v;
    /* The clamp comes before the narrowing to a byte, where 256 would wrap to 0 and turn the
       brightest step black. */
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    ramp[i] = ramp[256 + i] = ramp[512 + i] = (unsigned char)n;
  }
  call_17DC90(0, ramp);
KEPT_AS_A_LOOP
  for (u32 stage = 0; stage < 4; ++stage) call_140CAB(stage, 0, 0);
  call_17D6D0(0, 0, 0);
  x_Swap(0);
}
