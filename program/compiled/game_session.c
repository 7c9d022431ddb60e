/* The game session's start, end and frame callback, as far as they hand the title's texts and
 * values on: the steps that read them and the calls around them. */
typedef unsigned char u8;
typedef unsigned int u32;

char *call_161EB0(char *to, const char *from);                      /* strcpy */
void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask); /* RegisterFrameCallback */
u32 call_53940(const char *name);                                   /* LoadPackByName */
void call_52D28(void);                                              /* SetPackFlag */
void call_52D30(void);                                              /* ClearPackFlag */
void call_148C2C(u8 kind);                                          /* FrontEndOpen */
void call_22005(float volume);                                      /* SetModalScreenVolume */
void x_DrawLoadingOverlay(u8 on);
u8 x_IsMarkedSaveAvailable(void);
void x_PlayMovieByName(const char *name);
u8 x_ModalScreenResult(void);
void x_HandleModalScreenResult(void);
u8 x_IsModalScreenPending(void);
void x_RequestModalScreen(const char *name, u32 a, u32 b, u32 buttons);
void x_UnregisterFrameCallback(void (*handler)(void));

struct Session {
  u8 starting, sequencePending, restorePending, idleArmed, stay, movieMode, kind, pad;
  int countdown, idleFrames, sequenceIndex, sequenceLength;
};
extern struct Session v_session;
extern u8 w_2C1075, w_2C1070, w_2AE0DC, v_firstStart, v_moviePreparingA, v_frontEndState;
extern char v_movieName[32], v_destination[32];

extern const char L_kSessionMovieMarked[], k_sessionMovieDefault[], L_kSessionStartDestination[];
extern const char L_kSessionTimeoutDestination[], L_kSessionEndDestination[], L_kSessionCallbackName[];
extern const char L_kSessionPackName[];
extern const char *const L_kSessionScreenTable[3];
extern const float L_kSessionScreenVolume;

void at_3E74D(void);

/* Prepares a start and leaves the slow work to at_3E74D, which it registers last, once the state
   that callback reads is set. */
void at_3E9D4(u8 kind, u8 sequence) {
  w_2C1075 = 1;
  v_session.starting = 1;
  v_session.sequencePending = sequence;
  v_session.restorePending = 0;
  /* v_firstStart is used up here, so a later start skips the extra overlay frame unless something
     sets it again. */
  if (v_firstStart) {
    v_session.restorePending = 1;
    v_firstStart = 0;
  }
  v_session.countdown = 0;
  v_session.idleArmed = kind == 0;
  w_2C1070 = 0;
  v_session.stay = 0;
  v_session.movieMode = 0;
  v_session.idleFrames = 0;
  v_session.kind = kind;
  v_moviePreparingA = 0;
  w_2AE0DC = 1;
  if (kind != 0)
    call_161EB0(v_movieName, L_kSessionMovieMarked);
  else
    call_161EB0(v_movieName, k_sessionMovieDefault);
  call_161EB0(v_destination, L_kSessionStartDestination);
  /* Index and length are written only when a sequence is requested, as the callback reads them
     only while sequencePending is set. The length 3 must match the entries in
     L_kSessionScreenTable. */
  if (v_session.sequencePending) {
    v_session.sequenceIndex = 0;
    v_session.sequenceLength = 3;
  }
  call_3A8CE(at_3E74D, 900, L_kSessionCallbackName, 1);
}

void at_3E96D(void) {
  w_2C1075 = 0;
  v_session.movieMode = 0;
  x_UnregisterFrameCallback(at_3E74D);
  /* w_2C1070 is tested first and so wins over stay. With w_2C1070 clear and stay set,
     v_destination keeps its current text. */
  if (w_2C1070) {
    w_2AE0DC = 1;
    call_161EB0(v_destination, L_kSessionTimeoutDestination);
  } else if (!v_session.stay) {
    call_161EB0(v_destination, L_kSessionEndDestination);
  }
}

/* Runs one stage per call: overlay, screen sequence, then loading and the movie. The early returns
   hold back each later stage, and once starting is cleared a call only resets v_moviePreparingA. */
void at_3E74D(void) {
  v_moviePreparingA = 0;
  if (v_session.restorePending) {
    x_DrawLoadingOverlay(1);
    v_session.restorePending = 0;
    return;
  }
  if (v_session.sequencePending) {
    /* A nonzero result ends the sequence at once, and screens not yet requested are skipped. */
    if (x_ModalScreenResult()) {
      v_session.sequencePending = 0;
      x_HandleModalScreenResult();
    } else if (!x_IsModalScreenPending() && v_session.countdown < 0) {
      if (v_session.sequenceIndex == v_session.sequenceLength) {
        v_session.sequencePending = 0;
      } else {
        x_RequestModalScreen(L_kSessionScreenTable[v_session.sequenceIndex], 1, 0, 4096);
        v_session.sequenceIndex += 1;
        call_22005(L_kSessionScreenVolume);
        /* The decrement below runs in this same call, so 2 becomes 1, then 0, then -1 on the next
           two calls. The next request therefore comes three calls after this one at the earliest. */
        v_session.countdown = 2;
      }
    }
    v_session.countdown -= 1;
    /* Returns even when the sequence has just ended, so loading begins on the following call. */
    return;
  }
  if (v_session.starting) {
    v_frontEndState = 0;
    x_DrawLoadingOverlay(1);
    call_148C2C(0);
    /* The pack flag is set only around this one load. */
    call_52D28();
    call_53940(L_kSessionPackName);
    call_52D30();
    /* Matters for kind 0, whose default movie name is replaced when the save check answers exactly
       1. */
    if (x_IsMarkedSaveAvailable() == 1) call_161EB0(v_movieName, L_kSessionMovieMarked);
    x_PlayMovieByName(v_movieName);
    v_moviePreparingA = 0;
    v_session.starting = 0;
  }
}
