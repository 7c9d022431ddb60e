/* The model drawing's fade: DrawModel's first steps, the combined matrix and the fade level's
 * scale (the level subtracted from the fade's base, times its step) that the pixel constant
 * carries. */
#include "compilers.h"
typedef unsigned int u32;

void x_MultiplyMatrices(float *out, const float *a, const float *b);
void x_PixelConstant(u32 reg, const float *v, u32 count);
void x_ApplyPointLights(float x, float y, float z);
void x_DrawModelParts(u32 model, u32 texture, u32 pose, u32 maskLow, u32 maskHigh);

extern int v_modelDrawLevel;
extern float v_cameraMatrix[16], v_currentModelMatrix[16];
extern u32 v_currentModelPose;
extern const float L_kFadeBase, L_kFadeStep;

u32 at_5779D(u32 model, u32 texture, float x, float y, float z, u32 unused, const float *world, u32 pose,
             u32 maskLow, u32 maskHigh) {
  float f, v[4];
  (void)unused;
  if (((const u32 *)model)[21] == 0) return 0;
  x_MultiplyMatrices(v_currentModelMatrix, world, v_cameraMatrix);
  f = (L_kFadeBase - (float)v_modelDrawLevel) * L_kFadeStep;
  if (f < 0) f = 0;
  if (f > 1) f = 1;
  v_currentModelPose = pose;
  v[0] = v[1] = v[2] = v[3] = f;
  x_PixelConstant(0, v, 1);
  x_ApplyPointLights(x, y, z);
  x_DrawModelParts(model, texture, pose, maskLow, maskHigh);
  return 0;
}
