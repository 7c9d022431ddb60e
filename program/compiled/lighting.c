/* The scene's lighting: the fill light's height factor its per-frame update reads, and the
 * direction and frame callback name its start hands on. */
typedef unsigned int u32;

struct Vec3 { float x, y, z; };
struct DrawSettings { struct Vec3 direction, viewDirection, fillDirection; u32 colours[4], kept; };

void *call_372FB(struct Vec3 *out, const void *matrix, const struct Vec3 *v); /* TransformVector */
double call_112FF(struct Vec3 *v);                                            /* Vec3Normalize */
void call_515BD(float x, float y, float z, u32 a0, u32 a1, u32 a2, u32 a3, u32 b0, u32 b1, u32 b2, u32 b3,
                u32 kept);                                                    /* SetDrawSettings */
void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask); /* RegisterFrameCallback */

extern struct DrawSettings w_2CCD2C;
extern const float w_4466B8[12], w_1B3D70;
extern struct Vec3 v_mainLightViewDirection, v_fillLightViewDirection;
extern const float L_kFillHeightFactor, L_kInitDirection;
extern const char L_kLightCallbackName[];

void at_5128E(void) {
  struct Vec3 fill;
  call_372FB(&w_2CCD2C.viewDirection, w_4466B8, &w_2CCD2C.direction);
  v_mainLightViewDirection = w_2CCD2C.viewDirection;
  fill.x = -w_2CCD2C.direction.x;
  fill.y = -w_2CCD2C.direction.y;
  fill.z = w_2CCD2C.direction.z * L_kFillHeightFactor;
  call_112FF(&fill);
  call_372FB(&w_2CCD2C.fillDirection, w_4466B8, &fill);
  v_fillLightViewDirection = w_2CCD2C.fillDirection;
}

void at_5192B(void) {
  const float d = L_kInitDirection;
  call_515BD(d, d, w_1B3D70, 64, 70, 80, 0, 32, 32, 32, 0, 128);
  call_3A8CE(at_5128E, 12, L_kLightCallbackName, 0);
}
