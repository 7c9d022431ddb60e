/* The screen scaling: a unit's pixel on the display's width or height, rounded halves away from
 * the sign reference the image keeps, by the unit scales of the scale mode; and the left edge of the
 * display's safe area, the width times the progressive or interlaced field scale. */
#include "compilers.h"
typedef unsigned char u8;

int call_13FCF9(void); /* GetDisplayWidth */
int call_13FD02(void); /* GetDisplayHeight */

struct DisplayInfo { int backBufferWidth, backBufferHeight, widescreen, progressive, width, height, xFactor, yFactor; };

extern u8 v_screenScaleMode;
extern struct DisplayInfo v_displayInfo;
extern const float w_1B4990; /* one half */
extern const float L_kUnitScaleX0, L_kUnitScaleX1, L_kUnitScaleY0, L_kUnitScaleY1;
extern const float L_kScreenRoundingSign;
extern const float L_kProgressiveFieldScale, L_kInterlacedFieldScale;

/* The single-precision truncation: values outside the signed 32-bit range give 0x80000000. */
SSE_ARITHMETIC INLINED int TruncateSingle(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return (int)0x80000000u;
  return (int)v;
}

SSE_ARITHMETIC INLINED int RoundSingle(float p) {
  return TruncateSingle(p >= L_kScreenRoundingSign ? p + w_1B4990 : p - w_1B4990);
}

/* A unit's pixel is single precision in SSE registers, whatever the x87 unit's precision (the scaled
 * sizes and the safe area's edge are the x87 unit's). */
SSE_ARITHMETIC int at_68AD9(float u) {
  return RoundSingle((float)call_13FCF9() * u * (v_screenScaleMode ? L_kUnitScaleX1 : L_kUnitScaleX0));
}

SSE_ARITHMETIC int at_68B97(float u) {
  return RoundSingle((float)call_13FD02() * u * (v_screenScaleMode ? L_kUnitScaleY1 : L_kUnitScaleY0));
}

/* The display-mode scale, ScaleToViewportX's viewport factor: the progressive field scale when the
 * display is progressive. */
__attribute__((noinline)) float at_13FD0B(void) {
  return v_displayInfo.progressive ? L_kProgressiveFieldScale : L_kInterlacedFieldScale;
}

/* Rounded as the unit conversions, and truncated (values outside the signed 32-bit range give
 * 0x80000000). */
int at_68CF8(void) {
  const float p = (float)call_13FCF9() * at_13FD0B();
  const float q = p >= L_kScreenRoundingSign ? p + w_1B4990 : p - w_1B4990;
  if (!(q > -2147483904.0f && q < 2147483648.0f)) return (int)0x80000000u;
  return (int)q;
}
