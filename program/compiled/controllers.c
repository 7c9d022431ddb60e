/* The controllers' update once a frame: each port's record read, its sticks filtered with the
 * image's scale, dead zone and gain, the stick directions against the upper and lower thresholds,
 * and the activity test against the value an idle axis reads. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

struct PadState {
  u32 word0;
  int connected, activity;
  u32 buttons, pressed, repeat;
  float sticks[4]; /* left x, left y, right x, right y */
  int leftSteps, rightSteps;
  float rightStrength, decay;
};
struct PadRecord { u16 buttons; u8 sticks[4]; u8 left, right; };
struct Previous { u32 buttons; int holdCount; };

u8 call_142996(int port, struct PadRecord *record); /* PollControllers */
void call_5DE32(int a, int b);                      /* SwapPadPorts */

extern struct PadState w_334DC8[4];
extern signed char w_334EA8[4]; /* the port table */
extern u8 w_316AC2;             /* the game's pause flag */
extern u32 w_1DEFD4, w_1DEFD8;  /* the allowed buttons */
extern struct PadState v_snapshots[4];
extern struct Previous v_previous[4];
extern int v_assigned, v_inputBlock, v_startSuppress;
extern void (*v_padHook)(int port, struct PadState *state);
extern const float L_kStickScale, L_kStickDeadZone, L_kStickGain, L_kStickUpper, L_kStickLower, L_kIdleReference;
extern const float L_kAxisDeadZone, L_kAxisGain;

/* The x87 unit's square root, as the title takes it. */
INLINED float SquareRoot(float v) {
  float r;
  __asm__("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

__attribute__((noinline)) void in_FilterStickRadial(u8 bx, u8 by, float *outX, float *outY) {
  const float x = (float)((int)bx - 128) * L_kStickScale, y = (float)((int)by - 128) * L_kStickScale;
  const float m = SquareRoot(x * x + y * y);
  if (m < L_kStickDeadZone) {
    *outX = *outY = 0.0f;
    return;
  }
  const float f = (1.0f - L_kStickDeadZone / m) * L_kStickGain;
  *outX = x * f;
  *outY = y * f;
}

__attribute__((noinline)) float in_FilterAxisDeadZone(float x) {
  const float d = L_kAxisDeadZone;
  if (__builtin_fabsf(x) <= d) return 0.0f;
  return (x > L_kIdleReference ? x - d : x + d) * L_kAxisGain;
}

__attribute__((noinline)) void in_ProcessPad(struct PadState *s, const struct PadRecord *r, struct Previous *p) {
  u32 held = r->buttons;
  if (v_startSuppress != 0) {
    held &= ~0x1000u;
    v_startSuppress -= 1;
  }
  in_FilterStickRadial(r->sticks[2], r->sticks[3], &s->sticks[2], &s->sticks[3]);
  in_FilterStickRadial(r->sticks[0], r->sticks[1], &s->sticks[0], &s->sticks[1]);
  if (s->sticks[0] > L_kStickUpper) held |= 0x00800000;
  if (s->sticks[0] < L_kStickLower) held |= 0x00400000;
  if (s->sticks[1] > L_kStickUpper) held |= 0x00200000;
  if (s->sticks[1] < L_kStickLower) held |= 0x00100000;
  u32 pressed = held & ~p->buttons, repeat = pressed;
  if (held != 0 && held == p->buttons) {
    p->holdCount += 1;
    if (p->holdCount >= 21 && p->holdCount % 4 == 0) repeat = held;
  } else {
    p->holdCount = 0;
  }
  if (v_inputBlock != 0) {
    s->sticks[0] = s->sticks[1] = s->sticks[2] = s->sticks[3] = 0.0f;
    const u32 allowed = w_1DEFD4 | w_1DEFD8;
    pressed &= allowed;
    held &= allowed;
    repeat &= allowed;
  }
  s->buttons = held;
  s->pressed = pressed;
  s->repeat = repeat;
  p->buttons = held;
}

/* Written for size: the update has 515 bytes before the next routine. */
FOR_SIZE void at_5E193(void) {
  int read = 0;
KEPT_AS_A_LOOP
  for (int i = 0; i < 4; ++i) {
    struct PadState *s = &w_334DC8[i];
    struct PadRecord r = {0};
    if (call_142996(w_334EA8[i], &r)) {
      s->connected = 15;
      if (v_assigned <= 1 && read >= v_assigned) {
        call_5DE32(v_assigned, i);
        v_assigned += 1;
      }
      ++read;
    } else {
      if (s->connected > 0) s->connected -= 1;
      r.sticks[0] = r.sticks[1] = r.sticks[2] = r.sticks[3] = 127;
    }
    in_ProcessPad(s, &r, &v_previous[i]);
    if (s->connected == 0) {
      s->sticks[0] = s->sticks[1] = s->sticks[2] = s->sticks[3] = 0.0f;
      if (s->activity > 0) s->activity -= 1;
    } else if (s->buttons != 0) {
      s->activity = 300;
    } else {
      int idle = 1;
KEPT_AS_A_LOOP
      for (int k = 0; k < 4 && idle; ++k) idle = in_FilterAxisDeadZone(s->sticks[k]) == L_kIdleReference;
      if (!idle)
        s->activity = 300;
      else if (s->activity > 0)
        s->activity -= 1;
    }
    if (w_316AC2 == 0) v_snapshots[i] = *s;
    if (v_padHook) v_padHook(i, s);
  }
}
