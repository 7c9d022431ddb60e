/* The progress state: the names of the two frame callbacks its start registers, and of the
 * countdown's callback it looks for before it arms the countdown. */
typedef unsigned char u8;
typedef unsigned int u32;

void call_459D5(int which);                                                         /* ResetOptionSettings */
void call_54B82(void);                                                              /* ResetProgressClock */
void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask);      /* RegisterFrameCallback */
u8 call_3A144(const char *name);                                                    /* FindFrameCallbackByName */
void call_54CB7(void);                                                              /* ProgressClockStep */
void call_E1B16(void);                                                              /* DoNothing */

extern int v_progressState, v_progressBlock, v_progressCountdown;
extern int w_315038, w_315054, w_315050, w_31502C, w_31501C, w_315024, w_315020;
extern u8 w_2C301E, w_3161B9;
extern const char L_kClockCallbackName[], L_kFrameCallbackName[], L_kCountdownCallbackName[];

/* The state is 4 or 8 exactly when state - 4 is 0 or 4. */
void at_54ACE(void) {
  if ((((u32)v_progressState - 4) & ~4u) == 0) return;
  if (!call_3A144(L_kCountdownCallbackName)) v_progressCountdown = 1;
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
