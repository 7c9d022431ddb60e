/* The progress state: the names of the two frame callbacks its start registers, and of the
 * countdown's callback it looks for before it arms the countdown. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

void call_459D5(int which);                                                         /* ResetOptionSettings */
void call_54B82(void);                                                              /* ResetProgressClock */
void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask);      /* RegisterFrameCallback */
u32 call_3A144(const char *name);                                                   /* FindFrameCallbackByName */
void call_54CB7(void);                                                              /* ProgressClockStep */
void call_E1B16(void);                                                              /* DoNothing */

extern int v_progressState, v_progressBlock, v_progressCountdown;
extern int w_315038, w_315054, w_315050, w_31502C, w_31501C, w_315024, w_315020;
extern u8 w_2C301E, w_3161B9;
extern const char L_kClockCallbackName[], L_kFrameCallbackName[], L_kCountdownCallbackName[];

/* Written for size: the routine has 41 bytes before the next, so the 1 is stored as one more than
 * the 0 the lookup answered (a constant takes more bytes). */
FOR_SIZE void at_54ACE(void) {
  if (v_progressState == 4 || v_progressState == 8) return;
  u32 found = call_3A144(L_kCountdownCallbackName);
  if (!found) {
    __asm__("" : "+r"(found));
    v_progressCountdown = (int)found + 1;
  }
}

/* Of the state words' resets between the option reset and the clock's, the ones here. */
void at_54EB5(int block) {
  call_459D5(-1);
  w_315038 = w_315054 = w_315050 = w_31502C = w_31501C = w_315024 = w_315020 = -1;
  v_progressBlock = block;
  v_progressCountdown = 0;
  call_54B82();
  call_3A8CE(call_54CB7, 20, L_kClockCallbackName, 0);
  call_3A8CE(call_E1B16, 20, L_kFrameCallbackName, 1);
  if (w_2C301E && !w_3161B9) v_progressBlock = 1;
  w_3161B9 = 1;
}
