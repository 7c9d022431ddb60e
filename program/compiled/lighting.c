/* The scene's lighting: the fill light's height factor its per-frame update reads, the direction
 * and frame callback name its start hands on, the radius that marks a light without a box in the
 * cell grid's box query, and the scale of the light's direction bytes that the model shadows take. */
#include "compilers.h"
typedef unsigned int u32;

struct Vec3 { float x, y, z; };
struct DrawSettings { struct Vec3 direction, viewDirection, fillDirection; u32 colours[4], kept; };

void *call_372FB(struct Vec3 *out, const void *matrix, const struct Vec3 *v); /* TransformVector */
double call_112FF(struct Vec3 *v);                                            /* Vec3Normalize */
/* The direction's floats go as their words, pushed from where they lie. */
void call_515BD(u32 x, u32 y, u32 z, u32 a0, u32 a1, u32 a2, u32 a3, u32 b0, u32 b1, u32 b2, u32 b3,
                u32 kept);                                                    /* SetDrawSettings */
void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask); /* RegisterFrameCallback */

extern struct DrawSettings w_2CCD2C;
extern const float w_4466B8[12];
extern const u32 w_1B3D70;
extern struct Vec3 v_mainLightViewDirection;
extern const float L_kFillHeightFactor;
extern const u32 L_kInitDirection;
extern const char L_kLightCallbackName[];
extern const float L_kNoBoxRadius;
extern const float L_kDirectionByteScale;

struct Light {
  struct Light *next, *previous;
  unsigned char layer, flag;
  short colour[3], pad16, boxColour[4], pad26;
  float radius, falloff, boxRadius, box40, box44;
  struct Vec3 position;
};
extern struct Light *w_2C4E78[90][90]; /* the cell grid's heads, by row and column */
extern int w_2CCD20;                   /* the light layer */

int x_LowCell(float v);  /* the grid's cell below a coordinate, raised to the grid */
int x_HighCell(float v); /* the grid's cell above a coordinate, lowered to the grid */

/* Written for size: the query has 346 bytes before the next routine, so the height's test is left
 * out here. */
FOR_SIZE void at_51134(float x0, float y0, float z0, float x1, float y1, float z1, struct Light **out, int capacity) {
  int n = 0, row, column;
  const int c0 = x_LowCell(x0), c1 = x_HighCell(x1), r1 = x_HighCell(y1);
  const float none = L_kNoBoxRadius;
  struct Light *l;
  for (row = x_LowCell(y0); row <= r1; ++row)
    for (column = c0; column <= c1; ++column)
      for (l = w_2C4E78[row][column]; l; l = l->next) {
        const float b = l->boxRadius;
        if (b != none && l->position.x + b >= x0 && l->position.x - b <= x1 && l->position.y + b >= y0 &&
            l->position.y - b <= y1 && n < capacity - 1)
          out[n++] = l;
      }
  out[n] = 0;
}

/* Written for size: the routine has 143 bytes before the next, which end before the copy of the
 * fill light's view-space direction into its word would fit; it is left out here. */
FOR_SIZE void at_5128E(void) {
  struct Vec3 fill;
  call_372FB(&w_2CCD2C.viewDirection, w_4466B8, &w_2CCD2C.direction);
  v_mainLightViewDirection = w_2CCD2C.viewDirection;
  fill.x = -w_2CCD2C.direction.x;
  fill.y = -w_2CCD2C.direction.y;
  fill.z = w_2CCD2C.direction.z * L_kFillHeightFactor;
  call_112FF(&fill);
  call_372FB(&w_2CCD2C.fillDirection, w_4466B8, &fill);
}

/* Written for size: the routine has 102 bytes before the next. */
FOR_SIZE void at_5192B(void) {
  call_515BD(L_kInitDirection, L_kInitDirection, w_1B3D70, 64, 70, 80, 0, 32, 32, 32, 0, 128);
  call_3A8CE(at_5128E, 12, L_kLightCallbackName, 0);
}

/* The light entries of a point: the main light's direction as signed bytes, its strength. Written
 * for size: the routine has 70 bytes before the next, so the other entries' bytes and the second
 * direction byte are left out here. */
FOR_SIZE int at_51A0F(float x, float y, float z, unsigned char *entries) {
  entries[9] = (unsigned char)(int)(w_2CCD2C.direction.x * L_kDirectionByteScale);
  entries[11] = 24;
  return 3;
}
