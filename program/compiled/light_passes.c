/* The lighting's per-frame and per-object passes: the colour-byte scale LoadDrawSettings takes the
 * fill colour with, the axis scale and the register constants e and c BeginLitFrame sets each
 * frame, and the box lights' position and turn scales ApplyBoxLights lays the lights' lanes with
 * (beside its lane value and scale q, and the constants one, c, h and the axis scale). */
#include "compilers.h"
typedef unsigned int u32;
typedef short s16;

struct Vec3 { float x, y, z; };
struct DrawSettings {
  struct Vec3 direction, viewDirection, fillDirection;
  unsigned char effectiveA[4], effectiveB[4], baseA[4], baseB[4];
  u32 kept;
};
struct DrawColourState {
  float scale2, scale1, scale0;
  s16 fill[4], colourA[4], colourB[4];
};
struct Light {
  struct Light *next, *previous;
  unsigned char layer, flag;
  s16 colour[3], pad16, boxColour[4], pad26;
  float radius, falloff, boxRadius, box40, box44;
  struct Vec3 position;
};

void call_140860(int reg, const float *data, u32 count); /* SetVertexConstants */
void call_51134(float x0, float y0, float z0, float x1, float y1, float z1, struct Light **out,
                int capacity);                           /* CellGrid::QueryBox */
/* The four nearest of the lights found, by their keys (ApplyBoxLights' steps 2 and 3). */
void x_NearestFour(const float *centre, struct Light **found, struct Light **candidates);

extern struct DrawSettings w_2CCD2C;
extern struct DrawColourState w_2C4E50;
extern int w_2CCD20;                    /* the light layer */
extern unsigned char w_2CCD24, w_2CCD25; /* lights off, point lights off */
extern unsigned char w_1DEAB5;          /* the draw settings word set */
extern float w_1DEAB8;                  /* the light intensity */
extern struct Vec3 w_2CCD9C, w_2CCDA8;  /* the main and fill lights' view directions */
extern const float w_4466E8[16];        /* the scene's camera matrix */
extern const float w_1B3D70, w_1B4E84, w_1B4990; /* one, the constant-colour scale, h */
extern float v_lightAxisScales[3];
extern const float L_kColourByteScale, L_kAxisScale, L_kLitE, L_kLitC, L_kBoxPositionScale, L_kBoxTurnScale;
extern const float k_boxLaneValue, k_boxScaleQ;

/* Written for size: the routine has 300 bytes before the next. */
FOR_SIZE __attribute__((noinline)) void at_51491(void) {
  const float k = L_kColourByteScale;
  int j;
  for (j = 0; j < 4; ++j) {
    w_2C4E50.colourB[j] = w_2CCD2C.effectiveB[j];
    w_2C4E50.colourA[j] = w_2CCD2C.effectiveA[j];
  }
  for (j = 0; j < 3; ++j) w_2C4E50.fill[j] = (s16)(int)((float)w_2CCD2C.baseB[j] * k);
  w_2C4E50.fill[3] = w_2CCD2C.effectiveA[3];
  w_2C4E50.scale0 = w_2C4E50.scale1 = w_2C4E50.scale2 = w_1B3D70;
  if (w_2CCD20 >= 10) w_2CCD20 -= 10;
  w_2CCD9C = w_2CCD2C.viewDirection;
  w_2CCDA8 = w_2CCD2C.fillDirection;
  w_2CCD24 = 0;
  w_2CCD25 = 0;
  w_1DEAB5 = 0;
}

/* The x87 unit's square root, as the compiler writes the C runtime's in line. */
INLINED double Root(double v) {
  __asm__("fsqrt" : "+t"(v));
  return v;
}

INLINED unsigned char Saturate(float v) {
  const int i = (int)v;
  return (unsigned char)(i < 0 ? 0 : i > 255 ? 255 : i);
}

/* Written for size: the routine has 574 bytes before the next. */
FOR_SIZE void at_516ED(void) {
  float i, v[4];
  int k, j, row;
  at_51491();
  i = w_2CCD20 != 0 ? w_1B3D70 : w_1DEAB8;
  for (k = 0; k < 4; ++k) {
    w_2CCD2C.effectiveA[k] = Saturate((float)w_2CCD2C.baseA[k] * i);
    w_2CCD2C.effectiveB[k] = Saturate((float)w_2CCD2C.baseB[k] * i);
  }
  at_51491();
  for (j = 0; j < 3; ++j) {
    float sum = 0;
    for (row = 0; row < 3; ++row) sum += w_4466E8[4 * row + j] * w_4466E8[4 * row + j];
    v_lightAxisScales[j] = (float)((double)L_kAxisScale / Root((double)sum) * w_1B4E84);
  }
  v[0] = v_lightAxisScales[0] * L_kLitE;
  v[1] = v_lightAxisScales[1] * L_kLitE;
  v[2] = v_lightAxisScales[2] * L_kLitE;
  v[3] = w_1B4990;
  call_140860(95, v, 1);
  v[0] = 0;
  v[1] = w_1B3D70;
  v[2] = L_kLitC;
  v[3] = w_1B4990;
  call_140860(-87, v, 1);
}

u32 at_52440(u32 ignored, const unsigned char *record) {
  const float *b = (const float *)(record + 8);
  struct Light *found[32], *candidates[4];
  float centre[3], lanes[6][4], colours[4][4], lit[4], level[4];
  const float one = w_1B3D70, h = w_1B4990, p = L_kBoxPositionScale, t = L_kBoxTurnScale;
  const unsigned char mode = record[36];
  const s16 w54 = *(const s16 *)(record + 54), w56 = *(const s16 *)(record + 56);
  int low = 0, high = 3, j, s, k;
  (void)ignored;
  call_51134(b[0], b[1], b[2], b[3], b[4], b[5], found, 32);
  found[31] = 0;
  for (k = 0; k < 3; ++k) centre[k] = (b[k] + b[k + 3]) * h;
  x_NearestFour(centre, found, candidates);
  for (j = 0; j < 4 && candidates[j]; ++j) {
    const struct Light *l = candidates[j];
    const float x = l->position.x, y = l->position.y;
    s = l->box44 >= one ? high-- : low++;
    for (k = 0; k < 4; ++k) colours[s][k] = (float)l->boxColour[k];
    lanes[0][s] = k_boxLaneValue;
    if (mode & 1) {
      const float u = (w54 & 4) ? y : x, w = (w54 & 4) ? x : y;
      lanes[1][s] = (w54 & 1) ? -(u * p) : u * p;
      lanes[2][s] = (w54 & 2) ? -(w * p) : w * p;
    } else {
      const float c = (float)w54 * t, n = (float)w56 * t;
      lanes[1][s] = (c * x + n * y) * p;
      lanes[2][s] = (c * y - n * x) * p;
    }
    lanes[3][s] = l->position.z * p;
    lanes[4][s] = l->boxRadius * l->boxRadius * L_kAxisScale;
    lanes[5][s] = l->box40 * k_boxScaleQ;
  }
  for (s = low; s <= high; ++s) {
    for (k = 0; k < 4; ++k) colours[s][k] = 0;
    lanes[0][s] = one;
    for (k = 1; k < 6; ++k) lanes[k][s] = 0;
  }
  lit[0] = 0;
  lit[1] = one;
  lit[2] = L_kLitC;
  lit[3] = h;
  call_140860(-87, lit, 1);
  call_140860(5, &lanes[0][0], 6);
  call_140860(11, &colours[0][0], 4);
  level[0] = level[1] = level[2] = level[3] = h;
  call_140860(15, level, 1);
  return low != 0 || high != 3;
}
