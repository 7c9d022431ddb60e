/* The screen scaling: a unit's pixel on the display's width, rounded halves away from the sign
 * reference the image keeps. */
#include "compilers.h"
typedef unsigned char u8;

int call_13FCF9(void); /* GetDisplayWidth */

extern u8 v_screenScaleMode;
extern const float w_1B4990; /* one half */
extern const float k_unitScaleX0, k_unitScaleX1;
extern const float L_kScreenRoundingSign;

/* The single-precision truncation: values outside the signed 32-bit range give 0x80000000. */
INLINED int TruncateSingle(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return (int)0x80000000u;
  return (int)v;
}

int at_68AD9(float u) {
  const float p = (float)call_13FCF9() * u * (v_screenScaleMode ? k_unitScaleX1 : k_unitScaleX0);
  return TruncateSingle(p >= L_kScreenRoundingSign ? p + w_1B4990 : p - w_1B4990);
}
