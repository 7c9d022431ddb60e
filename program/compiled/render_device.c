/* The render device: the vertex programs and pixel-shader definitions its creation hands the
 * program loads and the pixel-shader table, the display mode's aspect multiplier, the frame-time
 * scale and slow-frame threshold a frame's begin reads, and the scales of the projection and the
 * screen matrix. */
#include "compilers.h"
/* Picks a display mode, creates the render device, opens frames and builds matrices. at_141D5D
   keeps the chosen mode's index in v_displayModeIndex, fills the presentation words, creates the
   device from them, then loads the vertex programs, fills the pixel-shader table and builds the
   full-screen triangle. at_142398 begins a frame: it times the gap since the previous call,
   clears, and sets the light intensity. at_140D07 reads the stored mode index back to shape the
   projection, so the mode has to be chosen first. at_140F89 uses none of this state and joins a
   4x3 matrix to a 4x4 one. */
typedef unsigned char u8;
typedef unsigned int u32;
typedef long long s64;

struct DisplayMode { int width, height, progressive, widescreen, pad; };
struct DisplayInfo { int backBufferWidth, backBufferHeight, widescreen, progressive, width, height, xFactor, yFactor; };

void call_140F44(void);                                               /* ResetScissor */
void x_ResetDrawQueue(void);
u32 x_IsModeAvailable(struct DisplayMode mode);
void call_762CD(float fov, float horizontal, float fov2, float vertical); /* SetFrustumShape */
void x_DeviceCheckStub(void);
void x_SetPushBufferSize(u32 size, u32 kickOff);
u32 __stdcall x_CreateDevice(u32 adapter, u32 type, void *window, u32 flags, void *parameters, void *device);
void x_SetFloatControlWord(u32 word, u32 mask);
void x_SetRenderStateCached(u32 state, u32 value);
u32 x_LoadVertexProgram(const u32 *declaration, int n, const void *program, u32 slot);
void x_SetVertexProgramCached(int n);
void x_SetShaderStateIfChanged(int n);
void x_RenderDeviceInfo(void);
void __stdcall x_QueryPerformanceFrequency(s64 *word);
void __stdcall x_QueryPerformanceCounter(s64 *word);
void __stdcall x_Clear(u32 count, const void *rects, u32 flags, u32 colour, float z, u32 stencil);
void x_SetLightIntensity(float factor);
void x_MultiplyFull(float *out, const float *a, const float *b);
void *x_CreateVertexBuffer(u32 bytes);
float *x_LockVertexBuffer(void *buffer, u32 flags);

extern const struct DisplayMode L_kDisplayModes[5];
extern const float w_1B4A58, w_1B49C8; /* the frustum's angles */
extern const float L_kAspectStandard, L_kAspectWide, L_kAspectMultiplier;
extern const u32 L_kMultiSampleTypes[6];
extern const float k_sceneBrightnessOffset, k_sceneBrightnessScale, k_sceneBrightnessSlope, k_projectionWide640,
    L_kProjectionWide1280, k_projectionStandard, L_kProjectionWideMode;
extern int v_displayModeIndex, v_supersample, v_slowFrameCount, v_vertexConstantSlots[10];
extern u32 v_presentParameters[16], v_device;
extern const void *v_pixelShaderTable[14];
extern double v_frequency;
extern s64 v_previous;
extern u32 v_frameCountdown, v_countdownOverlay, v_sceneLightingFlags;
extern u8 v_loadingDisplay;
extern float v_sceneLightingLevel;
extern struct DisplayInfo v_displayInfo;
extern const u8 L_kVertexProgramImages[], L_kPixelShaderDefinitions[];
extern const float L_kFrameTimeScale, L_kProjectionConstant, L_kScreenMatrixScale;
extern const double L_kSlowFrameThreshold;
extern void *v_fullScreenTriangle;
/* The full-screen triangle's extents, stored into its second vertex's x and its third's y. */
extern const float L_kTriangleExtentX, L_kTriangleExtentY;

/* Where the disc's block puts each vertex program, by number (the block holds them in the order
 * 9, 2, 8, 5, 6, 4, 0, 7, 3, 10, 11, 12; 2, 11 and 12 have instructions, the others none). */
enum { kAt9 = 0, kAt2 = 4, kAt8 = 72, kAt5 = 76, kAt6 = 80, kAt4 = 84, kAt0 = 88, kAt7 = 92, kAt3 = 96, kAt10 = 100,
       kAt11 = 104, kAt12 = 204 };

/* The register number sits in the low bits and the type from bit 16 up: REG(1, 0x40) is
   0x40400001. */
#define REG(r, t) (0x40000000u | (t) << 16 | (r))
#define END 0xFFFFFFFFu
/* Uses the caller's locals slot and tokens. The load's return value advances slot, so the order of
   the loads decides where the programs land, and a load added in the middle moves those after it. */
#define LOAD(n, at) slot += x_LoadVertexProgram(tokens, n, L_kVertexProgramImages + (at), slot)

/* The mode's aspect for the scene's projection, and the presentation's size and flags. */
__attribute__((noinline)) void in_ApplyDisplayMode(struct DisplayMode mode) {
  const float a = (mode.widescreen ? L_kAspectWide : L_kAspectStandard) * L_kAspectMultiplier;
  call_762CD(w_1B4A58, a, w_1B49C8, 1.0f);
  v_presentParameters[0] = mode.width;
  v_presentParameters[1] = mode.height;
  /* A progressive, widescreen mode 640 wide gives 0x40 | 0x100 | 0x10 = 0x150; an interlaced,
     standard one 1280 wide gives 0x20. */
  v_presentParameters[9] = (mode.progressive ? 0x40 : 0x20) | (mode.width == 640 ? 0x100 : 0) | (mode.widescreen ? 0x10 : 0);
}

void at_141D5D(void) {
  x_ResetDrawQueue();
  /* The search runs from the last table entry down, so the highest available index wins. When no
     mode is available the loop ends at -1, and entry 0 is taken instead. */
  int index = 4;
KEPT_AS_A_LOOP
  for (; index >= 0; --index)
    if (x_IsModeAvailable(L_kDisplayModes[index])) break;
  if (index < 0) index = 0;
  v_displayModeIndex = index;
  /* A width of 640 gives 2, which selects entry 4 of the multisample types below; a width of 720
     gives 0 and entry 0. */
  v_supersample = (u32)L_kDisplayModes[index].width < 641 ? 2 : 0;
  in_ApplyDisplayMode(L_kDisplayModes[index]);
  v_presentParameters[2] = 0x12;
  v_presentParameters[3] = 2;
  v_presentParameters[4] = L_kMultiSampleTypes[2 * v_supersample];
  x_DeviceCheckStub();
  x_SetPushBufferSize(0x100000, 0x8000);
  /* The size, flags and multisample type must be in v_presentParameters by now, because the device
     is created from that array. */
  x_CreateDevice(0, 1, 0, 0x40, v_presentParameters, &v_device);
  x_SetFloatControlWord(0x20000, 0x30000);
  x_SetRenderStateCached(161, 0);
  static const int slots[10] = {-96, 30, 80, 81, 82, 83, 84, 85, 86, 87};
KEPT_AS_A_LOOP
  for (int i = 0; i < 10; ++i) v_vertexConstantSlots[i] = slots[i];
  /* Each program's declaration: stream 0, its registers, the end; the loads keep one buffer. */
  u32 slot = 0, tokens[7];
  tokens[0] = 0x20000000u;
  tokens[1] = REG(0, 0x42), tokens[2] = REG(1, 0x40), tokens[3] = REG(2, 0x22), tokens[4] = REG(3, 0x22), tokens[5] = END;
  LOAD(8, kAt8);
  tokens[1] = REG(0, 0x32), tokens[2] = REG(1, 0x22), tokens[3] = END;
  LOAD(7, kAt7);
  tokens[1] = REG(0, 0x45), tokens[2] = REG(1, 0x45), tokens[3] = END;
  LOAD(6, kAt6);
  tokens[1] = REG(0, 0x35), tokens[2] = REG(2, 0x31), tokens[3] = REG(9, 0x21), tokens[4] = REG(1, 0x42), tokens[5] = END;
  LOAD(0, kAt0);
  LOAD(2, kAt2);
  /* Ends the list one register earlier than for programs 0 and 2, so program 3 goes without REG(1,
     0x42); the first three registers stay as they were. */
  tokens[4] = END;
  LOAD(3, kAt3);
  tokens[1] = REG(0, 0x35), tokens[2] = REG(1, 0x25), tokens[3] = END;
  LOAD(4, kAt4);
  LOAD(5, kAt5);
  tokens[1] = REG(0, 0x45), tokens[2] = REG(1, 0x45), tokens[3] = 0x58080000u, tokens[4] = REG(2, 0x45), tokens[5] = END;
  LOAD(9, kAt9);
  tokens[1] = REG(0, 0x32), tokens[2] = REG(1, 0x40), tokens[3] = REG(2, 0x22), tokens[4] = END;
  LOAD(10, kAt10);
  /* Only the type of register 0 changes. Registers 1 and 2 and the end mark are still those of
     program 10, so programs 11 and 12 depend on that load's tokens. */
  tokens[1] = REG(0, 0x22);
  LOAD(11, kAt11);
  LOAD(12, kAt12);
  /* Table entry k points at definition 1, 2, 5, 6, 7, 4, 8, 0, 9, 10, 11, 12, 13, 3: stored in the
   * table's order, or (with HVN_STORES_IN_DEFINITION_ORDER) definition by definition. */
#ifdef HVN_STORES_IN_DEFINITION_ORDER
  v_pixelShaderTable[7] = L_kPixelShaderDefinitions;
  v_pixelShaderTable[0] = L_kPixelShaderDefinitions + 240 * 1;
  v_pixelShaderTable[1] = L_kPixelShaderDefinitions + 240 * 2;
  v_pixelShaderTable[13] = L_kPixelShaderDefinitions + 240 * 3;
  v_pixelShaderTable[5] = L_kPixelShaderDefinitions + 240 * 4;
  v_pixelShaderTable[2] = L_kPixelShaderDefinitions + 240 * 5;
  v_pixelShaderTable[3] = L_kPixelShaderDefinitions + 240 * 6;
  v_pixelShaderTable[4] = L_kPixelShaderDefinitions + 240 * 7;
  v_pixelShaderTable[6] = L_kPixelShaderDefinitions + 240 * 8;
  v_pixelShaderTable[8] = L_kPixelShaderDefinitions + 240 * 9;
  v_pixelShaderTable[9] = L_kPixelShaderDefinitions + 240 * 10;
  v_pixelShaderTable[10] = L_kPixelShaderDefinitions + 240 * 11;
  v_pixelShaderTable[11] = L_kPixelShaderDefinitions + 240 * 12;
  v_pixelShaderTable[12] = L_kPixelShaderDefinitions + 240 * 13;
#else
  /* A definition takes 240 bytes, so entry 5, for example, points 960 bytes in, at definition 4.
     The entries point into the block itself; nothing is copied. Both branches must give the same
     table. */
  v_pixelShaderTable[0] = L_kPixelShaderDefinitions + 240 * 1;
  v_pixelShaderTable[1] = L_kPixelShaderDefinitions + 240 * 2;
  v_pixelShaderTable[2] = L_kPixelShaderDefinitions + 240 * 5;
  v_pixelShaderTable[3] = L_kPixelShaderDefinitions + 240 * 6;
  v_pixelShaderTable[4] = L_kPixelShaderDefinitions + 240 * 7;
  v_pixelShaderTable[5] = L_kPixelShaderDefinitions + 240 * 4;
  v_pixelShaderTable[6] = L_kPixelShaderDefinitions + 240 * 8;
  v_pixelShaderTable[7] = L_kPixelShaderDefinitions;
  v_pixelShaderTable[8] = L_kPixelShaderDefinitions + 240 * 9;
  v_pixelShaderTable[9] = L_kPixelShaderDefinitions + 240 * 10;
  v_pixelShaderTable[10] = L_kPixelShaderDefinitions + 240 * 11;
  v_pixelShaderTable[11] = L_kPixelShaderDefinitions + 240 * 12;
  v_pixelShaderTable[12] = L_kPixelShaderDefinitions + 240 * 13;
  v_pixelShaderTable[13] = L_kPixelShaderDefinitions + 240 * 3;
#endif
  x_SetVertexProgramCached(0);
  x_SetShaderStateIfChanged(1);
  x_RenderDeviceInfo();
  /* The full-screen triangle, filled once through the buffer's lock: three vertices of nine words,
   * position (x, y, 0, 1) and the first texel pair at words 5 and 6: (0, 0) with (0, 0), (X, 0) with
   * (2W, 0), (0, Y) with (0, 2H), W and H the back buffer's. */
  if (v_fullScreenTriangle == 0) {
    /* 108 bytes are three vertices of nine 4-byte words. The pointer also marks the triangle as
       built, so a later call neither allocates again nor picks up a changed back buffer size. */
    v_fullScreenTriangle = x_CreateVertexBuffer(108);
    float *v = x_LockVertexBuffer(v_fullScreenTriangle, 0);
    /* Twice the size puts one full back buffer width or height halfway along an edge: 640 by 480
       gives 1280 and 960. */
    const float w2 = (float)(2.0 * v_displayInfo.backBufferWidth), h2 = (float)(2.0 * v_displayInfo.backBufferHeight);
    v[0] = 0.0f, v[1] = 0.0f, v[2] = 0.0f, v[3] = 1.0f, v[5] = 0.0f, v[6] = 0.0f;
    v[9] = L_kTriangleExtentX, v[10] = 0.0f, v[11] = 0.0f, v[12] = 1.0f, v[14] = w2, v[15] = 0.0f;
    v[18] = 0.0f, v[19] = L_kTriangleExtentY, v[20] = 0.0f, v[21] = 1.0f, v[23] = 0.0f, v[24] = h2;
  }
}

/* Begins a frame; colour is the background, with its low and third bytes in the opposite order to
   what the clear takes. */
void at_142398(u32 colour) {
  s64 word;
  /* Zero means the counter's frequency has not been read yet; it is read once and kept, and the
     division below needs it. */
  if (v_frequency == 0.0) {
    x_QueryPerformanceFrequency(&word);
    v_frequency = (double)word;
  }
  x_QueryPerformanceCounter(&word);
  const s64 delta = word - v_previous;
  v_previous = word;
  const float t = (float)((float)(L_kFrameTimeScale * (float)delta) / v_frequency);
  v_slowFrameCount += 1;
  /* The count is the length of the current run of slow frames, since one frame under the threshold
     sets it back to 0. The negated test also resets it if t is not a number. */
  if (!(t >= L_kSlowFrameThreshold)) v_slowFrameCount = 0;
  /* The clear stays black while a countdown, its overlay or the loading display is active.
     Otherwise the outer colour bytes are swapped and the top byte dropped: 0x112233 becomes
     0x332211. */
  u32 clear = 0;
  if (v_frameCountdown == 0 && v_countdownOverlay == 0 && v_loadingDisplay == 0)
    clear = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  x_Clear(0, 0, 0xF3, clear, 1.0f, 0);
  x_RenderDeviceInfo();
  float factor = 1.0f;
  if (v_sceneLightingFlags & 0x80) {
    float g = (v_sceneLightingLevel + k_sceneBrightnessOffset) * k_sceneBrightnessScale;
    /* Clamping g to 0 to 1 keeps the factor between 1, the value used when flag 0x80 is off, and 1
       + k_sceneBrightnessSlope. */
    if (g < 0.0f) g = 0.0f;
    if (g > 1.0f) g = 1.0f;
    factor = g * k_sceneBrightnessSlope + 1.0f;
  }
  x_SetLightIntensity(factor);
  call_140F44();
  x_ResetDrawQueue();
}

/* Builds the projection p and a diagonal matrix d of display scales, and has x_MultiplyFull
   combine them into out. farZ must differ from nearZ, or q divides by zero. */
void at_140D07(float *out, u32 a, u32 b, float ys, float zs, float nearZ, float farZ) {
  (void)a, (void)b;
  /* The mode's scales first, then the display height's: the two do not depend on each other. */
  const int index = v_displayModeIndex < 0 ? 0 : v_displayModeIndex;
  const struct DisplayMode *mode = &L_kDisplayModes[index];
  /* Stays equal to ys for modes that match none of the three cases, such as a widescreen one 720
     wide. */
  float xs = ys;
  if (mode->widescreen && mode->width == 640)
    xs = ys * k_projectionWide640;
  else if (mode->widescreen && mode->width == 1280)
    xs = ys * L_kProjectionWide1280;
  else if (!mode->widescreen && mode->width == 640)
    xs = ys * k_projectionStandard;
  /* Comes after the choice of xs so that both axes take the same extra factor and their ratio is
     kept. */
  if (mode->width > 640) {
    xs *= L_kProjectionWideMode;
    ys *= L_kProjectionWideMode;
  }
  const float h = (float)v_displayInfo.height;
  const float k = L_kProjectionConstant;
  const float d0 = (float)v_displayInfo.xFactor * h * k, d1 = (float)v_displayInfo.yFactor * h * k;
  const float q = farZ / (farZ - nearZ);
  float p[16], d[16];
KEPT_AS_A_LOOP
  for (int i = 0; i < 16; ++i) p[i] = d[i] = 0.0f;
  /* p[11] copies z into w, so depth after the divide runs from 0 at nearZ to 1 at farZ. With 1 and
     101, q is 1.01: z = 1 gives 0, and z = 101 gives (102.01 - 1.01) / 101 = 1. */
  p[0] = xs, p[5] = ys, p[10] = q, p[11] = 1.0f, p[14] = -q * nearZ;
  d[0] = d0, d[5] = d1, d[10] = zs, d[15] = 1.0f;
  x_MultiplyFull(out, p, d);
}

/* Multiplies b, four rows of three, by the 4x4 matrix a, as if b had a fourth column of 0, 0, 0,
   1. */
void at_140F89(float *out, const float *a, const float *b) {
  const float s = L_kScreenMatrixScale;
  /* The result is gathered here first, so out may be the same array as a or b without spoiling
     inputs still to be read. */
  float t[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float v = b[3 * i] * a[j] + b[3 * i + 1] * a[4 + j] + b[3 * i + 2] * a[8 + j];
      /* The scale applies to the three axis rows; the last row, the translation, is left unscaled
         and adds a's own last row. */
      t[4 * i + j] = i < 3 ? s * v : v + a[12 + j];
    }
  for (int i = 0; i < 16; ++i) out[i] = t[i];
}
