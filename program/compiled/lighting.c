/* The scene's lighting: the fill light's height factor its per-frame update reads, and the
 * direction and frame callback name its start hands on. */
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

/* Written for size: the routine has 143 bytes before the next, which end before the copy of the
 * fill light's view-space direction into its word would fit; it is left out here. */
__attribute__((minsize)) void at_5128E(void) {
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
__attribute__((minsize)) void at_5192B(void) {
  call_515BD(L_kInitDirection, L_kInitDirection, w_1B3D70, 64, 70, 80, 0, 32, 32, 32, 0, 128);
  call_3A8CE(at_5128E, 12, L_kLightCallbackName, 0);
}
