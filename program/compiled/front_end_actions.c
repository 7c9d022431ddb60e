/* The front end's update step as far as it reaches the action interpreter: the step itself, the
 * input step that hands every level's timeline its event and then ticks it, the timeline's event,
 * tick and frame, and the interpreter that runs an action list with its formats and truth words. A
 * frame's place and remove commands, the display list, the stack, the variables and
 * the target paths are routines of their own here; the interpreter's other texts and numbers stay
 * unnamed (k_), the tolerance among them. */
#include "compilers.h"
/* Advances the front end by one step and carries out the scripts of its movies. at_1496D5 first
   deals with a busy session, a save notice and a requested screen, then samples v_currentTime and
   calls in_FrontEndHandleInput, which hands v_keyCondition to the levels' current timelines before
   ticking them. Both the event and the tick can reach in_SpriteInstanceRunFrame, which walks a
   frame's commands and passes action lists to in_RunActions. Play and stop actions leave their
   wishes in gotoState, nextFrame and playing, which the frame and event routines read once the
   list has ended. Values travel between actions as text on a stack held by each timeline. */
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

/* Routines of other families, named by their guest entries. */
void *call_5DE0B(int port);                                  /* GetPadState */
void call_5DE32(int a, int b);                               /* SwapPadPorts */
u32 call_13FDD2(void);                                       /* GetElapsedTime */
void call_6E8F9(u8 immediately);                             /* EnsureTextTables */
void call_148EEC(int screen);                                /* FrontEndStartGame */
void __thiscall call_2187A(void *panel);                     /* ScrollTextPanel::Scroll */
void call_7DADC(int player, int line);                       /* PlayHeroVoiceLine */
int call_7ED93(int player);                                  /* GetPlayerPort */
int call_13FD24(int code, u32 a, u32 b);                     /* SaveDevice::Request */
int call_164A87(const char *a, const char *b);               /* stricmp */
int call_1630B0(const char *a, const char *b);               /* strcmp */
u32 call_162890(const char *text);                           /* strlen */
int call_1620E6(char *out, const char *format, ...);         /* sprintf */
void __thiscall call_14F231(void *timeline, const char *text); /* RunFrontEndCommand */
void __thiscall call_14AF8A(void *self, const char *name, const char *value, u8 update); /* SetVariable */
/* Routines whose entries the title keeps elsewhere. */
u8 x_GetSessionBusyByte(void);
void x_SkipMedia(void);
void x_RequestMedia(const char *name);
void x_FrontEndReturn(int screen);
void x_FrontEndCancelScreen(void);
u8 x_SaveDeviceGetResultByte(void);
int x_PollFrontEndKey(void);
void *__thiscall x_DisplayListHitTest(void *list, int event);
void __thiscall x_DisplayListClear(void *list);
void __thiscall x_PlaceCommand(void *timeline, void *command);
void __thiscall x_RemoveCommand(void *timeline, void *command);
void __thiscall x_SeekFrame(void *timeline, u16 frame);
void __thiscall x_AdvanceFrame(void *timeline);
void __thiscall x_GotoFrame(void *timeline, u16 frame, u8 stop);
void __thiscall x_GotoLabel(void *timeline, const char *label, u32 unused);
u16 __thiscall x_FindFrameLabel(void *timeline, const char *label);
void *x_CopyText(const char *text);
void x_Free(void *block);
void *call_5588D(u32 size);                                  /* AllocWithTagA */
const char *__thiscall x_VariablesGet(void *variables, const char *name);
void *x_ResolveTargetPath(void *timeline, const char *path);
const char *x_GetSpriteProperty(void *timeline, int index);
void x_SetSpriteProperty(void *timeline, int index, const char *value);
void x_UnloadLevelByName(void *list, const char *name);
void x_LoadSwfMovie(void *list, const char *name, void *image, const char *level);
u32 x_RandomNext(void);
int x_sscanf(const char *text, const char *format, ...);
int x_atoi(const char *text);
int x_strncmp(const char *a, const char *b, u32 n);

struct Pad { u32 connected, held, pressed; };
/* One record serves all action codes, and the interpreter reads just the fields its code needs:
   frame for 0x81, url and target for 0x83, target for 0x8B, label for 0x8C, pushValue for 0x96,
   branchOffset for 0x99 and 0x9D. encodedLength is what branch offsets are counted in, so it must
   be right even for actions that do nothing. */
struct Action {
  struct Action *next, *prev;
  u8 code, playFlag;
  u16 frame;
  int encodedLength, branchOffset;
  const char *url, *target, *pushValue, *label;
};
/* Kinds 0 and 1 place, 2 and 3 remove, and 4 runs the list in actions. */
struct Command { struct Command *next; int kind; struct Action *actions; };
struct Frame { const char *label; struct Command *first; };
struct Character { void (__thiscall **vtable)(struct Character *); };
struct Entry { struct Entry *next; struct Character *character; };
struct Timeline {
  u32 displayList[4];
  struct Entry *entries;
  /* The stack words are cast to struct Stack, so the first of them is the pointer to the top cell. */
  u32 stack[4], variables[4];
  struct Frame *frames;
  u16 frameCount, framesLoaded, currentFrame, nextFrame;
  /* gotoState is a set of bits: action 0x06 sets bit 1, a frame run acts on bits 1 and 2, and an
     event acts on bit 2 alone. */
  int playing, looping, gotoState;
  u32 startTime, framePeriod;
  u8 changed, gotoFlag, visible;
  struct Timeline *parent;
  void *owner;
};
/* Either timeline may be null, and so may single entries of namedChildren; the loops here test for
   that. */
struct Movie { struct Timeline *rootTimeline, *currentTimeline; struct Timeline **namedChildren; u32 namedCount; };
struct Level { struct Level *next; struct Movie *movie; };
struct Holder { struct Action *actions; };

/* The front end's words (writable data). */
extern struct Level **v_levelList;
extern u8 v_mode, v_screenRequestPending, v_loadingDisplay, v_saveNoticePending, v_saveNoticeDone, v_combo[4];
/* v_activePort and v_requestedScreen use -1 for none. */
extern int v_activePort, v_requestedScreen, v_keyCondition, v_saveNoticeResult, v_playerCount, v_menuPlayer;
extern u32 v_currentTime;
extern u8 v_panel[64];

/* The title's texts and numbers. */
extern const char L_kSwfScanFormat[], L_kSwfCountFormat[], L_kSwfTrueWord[], L_kSwfFalseWord[];
extern const char k_swfIntegralFormat[], k_swfFractionalFormat[], k_swfCharacterFormat[], k_swfOne[], k_swfZero[];
extern const char k_swfReservedVariable[], k_swfCommandPrefix[], k_swfMovieExtension[], k_swfLevelPrefix[];
extern const char k_swfGetUrlLevelName[], k_swfDefaultText[], k_frontEndMediaName[];
extern const float L_kSwfIntegralTolerance, k_swfEmptyDivisor, k_swfTrueValue;

__attribute__((noinline)) void in_RunActions(struct Timeline *timeline, struct Action *first);

/* The value stack: a list of copies, the top first; a pop copies the top into the caller's 128-byte
 * buffer (an empty stack gives the shared default text) and frees it. */
struct Cell { struct Cell *next; char *text; };
struct Stack { struct Cell *top; };
/* Callers must use the returned pointer and not the buffer, since an empty stack leaves the buffer
   unwritten. The result lasts only as long as the buffer, so two operands needed together take two
   buffers. */
__attribute__((noinline)) const char *__thiscall in_StringStackPop(struct Stack *s, char *buffer) {
  struct Cell *top = s->top;
  if (!top) return k_swfDefaultText;
  u32 n = 0;
  /* Stops at 127 characters to leave room for the closing zero; the rest of a longer text is
     dropped. */
  for (; n < 127 && top->text[n]; ++n) buffer[n] = top->text[n];
  buffer[n] = 0;
  s->top = top->next;
  x_Free(top->text);
  x_Free(top);
  return buffer;
}
/* Returns 0 when no cell could be allocated, leaving the stack as it was. */
__attribute__((noinline)) u8 __thiscall in_StringStackPush(struct Stack *s, const char *text) {
  struct Cell *cell = (struct Cell *)call_5588D(sizeof *cell);
  if (!cell) return 0;
  cell->text = (char *)x_CopyText(text);
  cell->next = s->top;
  s->top = cell;
  return 1;
}

__attribute__((noinline)) void in_FrontEndPollSaveNotice(void) {
  if (!v_saveNoticePending) return;
  /* A nonzero answer means the request is not finished, so the notice stays pending and is asked
     about again in the next step. */
  if (call_13FD24(20, 0, 0) != 0) return;
  /* Cleared before the outcome is handled, so each notice is settled once. */
  v_saveNoticePending = 0;
  if (x_SaveDeviceGetResultByte()) {
    v_saveNoticeResult = 0;
    v_saveNoticeDone = 1;
    x_FrontEndCancelScreen();
  } else {
    v_saveNoticeResult = call_13FD24(23, 0, 0);
    v_saveNoticeDone = 0;
  }
}

/* Run before a level gets its event, so that a go-to left from an earlier step is not carried out
   a second time. A movie without a root timeline is left alone, named children included. */
__attribute__((noinline)) void in_ClearGotoStates(struct Movie *movie) {
  if (!movie->rootTimeline) return;
  movie->rootTimeline->gotoState = 0;
  for (u32 i = 0; i < movie->namedCount; ++i)
    if (movie->namedChildren[i]) movie->namedChildren[i]->gotoState = 0;
}

/* A frame's commands: places and removes (routines of their own here), and with actions its action
 * lists; then the go-to its actions asked for. */
__attribute__((noinline)) u8 __thiscall in_SpriteInstanceRunFrame(struct Timeline *t, u16 frame, u8 actions) {
  /* Once a screen has been requested no further frame runs, which also stops the nested run below. */
  if (v_screenRequestPending) return 0;
  if (frame >= t->frameCount) return 0;
  /* Starts clean so that the test after the loop sees only what this frame's own commands asked
     for. */
  t->gotoState = 0;
  u8 changed = 0;
  for (struct Command *k = t->frames[frame].first; k; k = k->next) {
    if (k->kind == 0 || k->kind == 1) {
      x_PlaceCommand(t, k);
      changed = 1;
    } else if (k->kind == 2 || k->kind == 3) {
      x_RemoveCommand(t, k);
      /* A removal counts as a change only when actions run too, whereas a placement counts either
         way. */
      if (actions) changed = 1;
    } else if (k->kind == 4 && actions) {
      in_RunActions(t, k->actions);
    }
  }
  /* Tested after the whole command list, so a go-to does not cut short the commands that follow it
     in the same frame. */
  if ((t->gotoState & 3) && t->nextFrame < t->frameCount) {
    x_SeekFrame(t, t->nextFrame);
    /* A go-to that names the frame already running ends here; running it again would repeat the
       same request without end. */
    if (t->nextFrame != frame) {
      changed = 1;
      /* A stopped timeline gets no frame from the tick, so the target frame has to be run at once. */
      if (!t->playing) in_SpriteInstanceRunFrame(t, t->nextFrame, actions);
    }
  }
  return changed;
}

/* Runs the actions of whatever the event hits, then follows a go-to they asked for. The result is
   nonzero if the frame moved or the timeline is playing. */
__attribute__((noinline)) u8 __thiscall in_SpriteInstanceHandleEvent(struct Timeline *t, int event) {
  u8 changed = 0;
  if (event) {
    struct Holder *h = (struct Holder *)x_DisplayListHitTest(t->displayList, event);
    if (h && h->actions) in_RunActions(t, h->actions);
  }
  /* Only bit 2 counts here, so a plain play action, which sets bit 1, does not cause a seek. */
  if ((t->gotoState & 2) && t->nextFrame < t->frameCount) {
    x_SeekFrame(t, t->nextFrame);
    if (!t->playing) in_SpriteInstanceRunFrame(t, t->nextFrame, 1);
    changed = 1;
  }
  return changed || t->playing == 1;
}

__attribute__((noinline)) void __thiscall in_SpriteInstanceTick(struct Timeline *t) {
  /* The unsigned difference stays right when the clock wraps. The test is strict: with a period of
     33 and a start of 1000, time 1033 waits and 1034 advances. */
  if (t->playing == 1 && v_currentTime - t->startTime > t->framePeriod) {
    x_AdvanceFrame(t);
    /* Restarts from the present time rather than adding one period, so a late tick advances one
       frame and does not catch up. */
    t->startTime = v_currentTime;
    /* Back at the first frame the display list is emptied before its commands run, otherwise
       objects from the last pass would remain beneath the new ones. */
    if (t->currentFrame == 0) x_DisplayListClear(t->displayList);
    t->changed |= in_SpriteInstanceRunFrame(t, t->currentFrame, 1);
    /* Playback ends for a single-frame timeline, at the end when looping bit 1 is clear, or when
       gotoFlag is set. nextFrame is then pulled back to the current frame, the same state action
       0x07 leaves. */
    if (t->frameCount == 1 || (t->nextFrame == t->frameCount && !(t->looping & 1)) || t->gotoFlag) {
      t->playing = 0;
      t->nextFrame = t->currentFrame;
    }
  }
  /* Done whether or not this timeline is playing, and after its own frame has run, so children of
     a stopped timeline still get their call. */
  if (t->owner)
    for (struct Entry *e = t->entries; e; e = e->next)
      if (e->character) e->character->vtable[24](e->character);
}

/* A pad sequence's next state: each step moves one state on, anything else starts again. */
INLINED u8 Step(u8 state, u8 from) { return state == from ? (u8)(from + 1) : 0; }

/* The pads, the key condition, every level's event and then every level's tick. */
__attribute__((noinline)) void in_FrontEndHandleInput(struct Level **list) {
  /* While the session is busy the levels get neither event nor tick, and v_keyCondition keeps its
     value. */
  if (x_GetSessionBusyByte()) return;
  u8 poll = 1;
  const u8 mode = v_mode;
  if (mode == 2) {
    for (int port = 0; port < 4; ++port) {
      const struct Pad *pad = (const struct Pad *)call_5DE0B(port);
      /* One connected pad holding this button is enough to suppress the key for all of them in
         this step. */
      if (pad->connected && (pad->held & 0x0400)) {
        v_keyCondition = 0;
        poll = 0;
      }
    }
  } else if (mode == 3) {
    for (int player = 0; player < v_playerCount; ++player) {
      const struct Pad *pad = (const struct Pad *)call_5DE0B(player);
      u8 *s = &v_combo[player & 3];
      /* Letting go of the held button drops the player's progress; holding it without a new press
         keeps it. */
      if (!(pad->held & 0x8000)) {
        *s = 0;
        continue;
      }
      /* The order is 0x0002, 0x0001, 0x0008, taking the state 0, 1, 2, 3. A press out of turn
         gives 0: with state 2, 0x0002 calls Step(2, 0) and starts over. If several arrive
         together, the first one tested counts. */
      if (pad->pressed & 0x0002) {
        *s = Step(*s, 0);
      } else if (pad->pressed & 0x0001) {
        *s = Step(*s, 1);
      } else if (pad->pressed & 0x0008) {
        *s = Step(*s, 2);
      } else if (pad->pressed & 0x4000) {
        /* Only a state of 3, the three presses in order, triggers the call; the state returns to 0
           either way. */
        if (*s == 3) call_7DADC(v_playerCount == 1 ? v_menuPlayer : call_7ED93(player), 2);
        *s = 0;
      }
      /* A player holding the button is entering a sequence, so the presses must not also act as
         front end keys. */
      v_keyCondition = 0;
      poll = 0;
    }
  } else if (mode == 0 && v_activePort != -1) {
    const struct Pad *pad = (const struct Pad *)call_5DE0B(v_activePort);
    if (pad->held & 0x8000) {
      if (pad->pressed & 0x0002) {
        v_combo[0] = Step(v_combo[0], 0);
      } else if (pad->pressed & 0x0001) {
        v_combo[0] = Step(v_combo[0], 1);
      } else if (pad->pressed & 0x0008) {
        v_combo[0] = Step(v_combo[0], 2);
      } else if (pad->pressed & 0x0010) {
        /* Same three steps as in mode 3, but a different last button, and kept in slot 0 because
           only the active port is read. */
        if (v_combo[0] == 3) x_RequestMedia(k_frontEndMediaName);
        v_combo[0] = 0;
      }
      v_keyCondition = 0;
      poll = 0;
    } else {
      v_combo[0] = 0;
    }
  }
  if (poll) v_keyCondition = x_PollFrontEndKey();
  /* All levels receive their event before the first tick below, so no level's frame advance comes
     between two levels' events. */
  for (struct Level *level = list ? *list : 0; level; level = level->next) {
    struct Timeline *t = level->movie->currentTimeline;
    if (!t) continue;
    /* Must precede the event, which reads gotoState after its actions. */
    in_ClearGotoStates(level->movie);
    in_SpriteInstanceHandleEvent(t, v_keyCondition);
  }
  for (struct Level *level = list ? *list : 0; level; level = level->next) {
    /* Fetched again instead of kept from the first loop, because actions run there may have
       changed the current timeline. */
    struct Timeline *t = level->movie->currentTimeline;
    if (t) in_SpriteInstanceTick(t);
  }
  /* The condition is spent after one step, so a key is not delivered twice. */
  v_keyCondition = 0;
}

void at_1496D5(void) {
  if (!v_levelList) return;
  if (x_GetSessionBusyByte()) {
    const int port = v_activePort;
    /* The port is checked because it may be -1. Skipping is the only input accepted while the
       session is busy. */
    if (port >= 0 && port < 4 && (((const struct Pad *)call_5DE0B(port))->pressed & 0x1000)) x_SkipMedia();
    return;
  }
  in_FrontEndPollSaveNotice();
  if (v_screenRequestPending) {
    const u8 mode = v_mode;
    /* Modes 0 to 2 hand over to another screen and end the step, so no level is updated. */
    if (mode == 2) {
      call_148EEC(v_requestedScreen);
      v_requestedScreen = -1;
      return;
    }
    if (mode < 2) {
      x_FrontEndReturn(v_requestedScreen);
      v_requestedScreen = -1;
      return;
    }
    call_6E8F9(0);
    /* Mode 3 and above stay and go on with this step; the request must be cleared first, since
       in_SpriteInstanceRunFrame refuses to run frames while it is set. */
    v_screenRequestPending = 0;
  } else if (v_mode == 0 && v_activePort == -1) {
    for (int port = 0; port < 4; ++port) {
      /* Either of the two buttons in the mask claims the front end; the pad that pressed is
         swapped into port 0, which becomes the active port. */
      if (((const struct Pad *)call_5DE0B(port))->pressed & 0x1008) {
        v_activePort = 0;
        call_5DE32(port, 0);
      }
    }
  }
  /* Read once per step, so all timelines are measured against the same time. */
  v_currentTime = call_13FDD2();
  in_FrontEndHandleInput(v_levelList);
  if (v_loadingDisplay) call_2187A(v_panel);
}

/* The interpreter's steps on values: each pop into a buffer of its own, a number scanned from a
 * text that is not empty, a number result printed whole when it lies within the tolerance. */
INLINED const char *Pop(struct Timeline *c, char *buffer) { return in_StringStackPop((struct Stack *)c->stack, buffer); }
INLINED void Push(struct Timeline *c, const char *text) { in_StringStackPush((struct Stack *)c->stack, text); }
/* An empty text, or one that does not scan, counts as 0. */
INLINED float Scan(const char *text) {
  float value = 0.0f;
  if (text && *text) x_sscanf(text, L_kSwfScanFormat, &value);
  return value;
}
/* The conversion to int truncates toward zero, so -2.5 gives -2 and a difference of -0.5, hence
   the absolute value. 7.0 gives 7 and a difference of 0 and is printed whole. */
INLINED void PushNumber(struct Timeline *c, float r) {
  char buffer[128];
  const int t = (int)r;
  if (__builtin_fabs(r - (float)t) > L_kSwfIntegralTolerance)
    call_1620E6(buffer, k_swfFractionalFormat, (double)r);
  else
    call_1620E6(buffer, k_swfIntegralFormat, t);
  Push(c, buffer);
}
/* Integers go to text without passing through a float, which would lose low digits above 16777216. */
INLINED void PushCount(struct Timeline *c, int n) {
  char buffer[128];
  call_1620E6(buffer, L_kSwfCountFormat, n);
  Push(c, buffer);
}
INLINED void PushTruth(struct Timeline *c, int truth) { Push(c, truth ? k_swfOne : k_swfZero); }
/* A number must be at least 1 after atoi: "0.5" reads as 0 and "-1" is negative, so both are
   false. */
INLINED int IsTrue(const char *text) { return call_164A87(text, L_kSwfTrueWord) == 0 || x_atoi(text) > 0; }
/* Turns the truth words into numbers so that equality can compare a word with a number. */
INLINED float TruthNumber(const char *text) {
  if (call_164A87(text, L_kSwfTrueWord) == 0) return k_swfTrueValue;
  if (call_164A87(text, L_kSwfFalseWord) == 0) return 0.0f;
  return Scan(text);
}
/* Finds the action a byte offset leads to, counted from the end of the branch action itself. A
   null result ends the list. */
INLINED struct Action *Branch(struct Action *b, int offset) {
  if (offset > 0) {
    struct Action *r = b->next;
    if (!r) return 0;
    int a = r->encodedLength;
    /* With following lengths 3 and 5, offset 8 sums 3, then 8, and returns the third action. An
       offset of 4, inside the second, lands in the same place. */
    while (a < offset) {
      r = r->next;
      if (!r) return 0;
      a += r->encodedLength;
    }
    return r->next;
  }
  if (offset < 0) {
    /* The branch's own length is counted first, as the offset starts behind it. With length 5,
       offset -5 returns the branch itself; -12 with a preceding length of 7 returns that preceding
       action. An offset before the start stops at the first action. */
    int a = -b->encodedLength;
    struct Action *last = b, *r = b->prev;
    while (a > offset && r) {
      a -= r->encodedLength;
      last = r;
      r = r->prev;
    }
    return last;
  }
  return b->next;
}
/* A path that leads nowhere falls back to the given timeline, so callers always have a target. */
INLINED struct Timeline *TargetOr(struct Timeline *from, const char *path) {
  struct Timeline *t = (struct Timeline *)x_ResolveTargetPath(from, path);
  return t ? t : from;
}

/* One action list on a timeline: the one-byte actions 4..55 and the long ones 129..159 by their
 * code; the current target starts as the timeline. */
__attribute__((noinline)) void in_RunActions(struct Timeline *T, struct Action *first) {
  /* T stays fixed as the base for target paths, while C is the timeline that the actions work on
     and whose stack they use. */
  struct Timeline *C = T;
  for (struct Action *R = first; R;) {
    /* Taken before the switch so that a branch can replace it. */
    struct Action *next = R->next;
    char a[128], b[128], v[128];
    switch (R->code) {
      case 0x04: x_GotoFrame(C, (u16)(C->currentFrame + 1), 1); break;
      case 0x05: x_GotoFrame(C, (u16)(C->currentFrame - 1), 1); break;
      case 0x06:
        C->gotoState |= 1;
        C->playing = 1;
        C->gotoFlag = 0;
        /* After a stop nextFrame equals currentFrame, so play has to move it on. */
        if (C->currentFrame == C->nextFrame) x_AdvanceFrame(C);
        break;
      case 0x07:
        C->nextFrame = C->currentFrame;
        C->playing = 0;
        break;
      case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
        /* The first pop is the right operand, pushed last. Pushing 7 and then 2 before 0x0B gives
           p = 2, q = 7 and a result of 5. */
        const char *x = Pop(C, a), *y = Pop(C, b);
        const float p = Scan(x), q = Scan(y);
        float r;
        if (R->code == 0x0A) r = q + p;
        else if (R->code == 0x0B) r = q - p;
        else if (R->code == 0x0C) r = q * p;
        else r = q / (x && *x ? p : k_swfEmptyDivisor);
        PushNumber(C, r);
        break;
      }
      case 0x0E: {
        /* Compared as numbers: texts that do not scan count as 0 and so equal one another. 0x13 is
           the comparison for texts. */
        const char *x = Pop(C, a), *y = Pop(C, b);
        const float d = TruthNumber(y) - TruthNumber(x);
        PushTruth(C, __builtin_fabs(d) < L_kSwfIntegralTolerance);
        break;
      }
      case 0x0F: {
        const char *x = Pop(C, a), *y = Pop(C, b);
        /* Pushing 3 and then 5 asks whether 3 < 5 and gives true. */
        PushTruth(C, Scan(y) < Scan(x));
        break;
      }
      case 0x10: {
        const char *x = Pop(C, a), *y = Pop(C, b);
        const int p = IsTrue(x), q = IsTrue(y);
        PushTruth(C, p && q);
        break;
      }
      case 0x11: {
        const char *x = Pop(C, a), *y = Pop(C, b);
        const int p = IsTrue(x), q = IsTrue(y);
        PushTruth(C, p || q);
        break;
      }
      case 0x12: {
        const char *x = Pop(C, a);
        int r;
        /* Numbers follow another rule than in IsTrue: any nonzero value counts as true here, so
           "-1" gives 0. */
        if (call_164A87(x, L_kSwfTrueWord) == 0) r = 0;
        else if (call_164A87(x, L_kSwfFalseWord) == 0) r = 1;
        else r = x_atoi(x) == 0;
        PushTruth(C, r);
        break;
      }
      case 0x13: {
        const char *x = Pop(C, a), *y = Pop(C, b);
        PushTruth(C, call_1630B0(x, y) == 0);
        break;
      }
      case 0x29: {
        const char *x = Pop(C, a), *y = Pop(C, b);
        PushTruth(C, call_1630B0(y, x) < 0);
        break;
      }
      case 0x14: PushCount(C, (int)call_162890(Pop(C, a))); break;
      case 0x18: {
        /* atoi stops at the first character that is not part of a whole number, so "3.7" becomes
           3. */
        const int n = x_atoi(Pop(C, a));
        call_1620E6(v, k_swfIntegralFormat, n);
        Push(C, v);
        break;
      }
      case 0x1C: {
        const char *name = Pop(C, a);
        if (call_164A87(name, k_swfReservedVariable) == 0) {
          Push(C, k_swfDefaultText);
          break;
        }
        const char *value = x_VariablesGet(C->variables, name);
        Push(C, value ? value : k_swfDefaultText);
        break;
      }
      case 0x1D: {
        const char *value = Pop(C, a), *name = Pop(C, b);
        /* A leading colon is not part of the name: ":score" sets score. */
        if (*name == ':') ++name;
        call_14AF8A(C, name, value, 1);
        break;
      }
      /* The path comes from T's stack and is resolved from T, so successive targets do not build
         on one another. */
      case 0x20: C = TargetOr(T, Pop(T, a)); break;
      case 0x22: {
        const int n = x_atoi(Pop(C, a));
        const char *text = x_GetSpriteProperty(TargetOr(C, Pop(C, b)), n);
        Push(C, text ? text : k_swfDefaultText);
        break;
      }
      case 0x23: {
        const char *value = Pop(C, a);
        const int n = x_atoi(Pop(C, b));
        /* The value is still needed in a, so the path goes into the third buffer. */
        x_SetSpriteProperty(TargetOr(C, Pop(C, v)), n, value);
        break;
      }
      case 0x26: {
        const char *text = Pop(C, a);
        /* Three characters are compared but four are skipped. The length test keeps text + 4
           inside the text, at worst on its closing zero when the length is 4. */
        if (call_162890(text) > 3 && x_strncmp(text, k_swfCommandPrefix, 3) == 0) call_14F231(C, text + 4);
        break;
      }
      case 0x30: {
        /* Keeps the upper 16 bits, 0 to 65535, so the value stays positive as an int. For a limit
           of 10, 65535 gives 5. */
        const u32 h = x_RandomNext() >> 16;
        const int m = x_atoi(Pop(C, a));
        /* A limit of 0, or text without a number, gives 0 instead of dividing by zero. */
        PushCount(C, m ? (int)h % m : 0);
        break;
      }
      case 0x32: {
        const char *text = Pop(C, a);
        /* A single character gives its code, "A" giving 65, while a longer text gives 0. The byte
           is taken as signed, so 0xE9 gives -23. */
        PushCount(C, call_162890(text) <= 1 ? (signed char)text[0] : 0);
        break;
      }
      case 0x33: {
        const int n = x_atoi(Pop(C, a));
        call_1620E6(v, k_swfCharacterFormat, n);
        Push(C, v);
        break;
      }
      /* Reads the clock afresh, so the value can be later than v_currentTime. */
      case 0x34: PushCount(C, (int)call_13FDD2()); break;
      case 0x81: x_GotoFrame(C, R->frame, 1); break;
      case 0x83:
        /* Without a url this unloads the named level; with one, the movie goes to a fixed level
           name and the action's own target is not used. */
        if (!R->url || !*R->url) {
          if (R->target) x_UnloadLevelByName(0, R->target);
        } else {
          x_LoadSwfMovie(0, R->url, 0, k_swfGetUrlLevelName);
        }
        break;
      /* A missing, empty or blank-led target returns to the list's own timeline. */
      case 0x8B: C = !R->target || !*R->target || *R->target == ' ' ? T : TargetOr(T, R->target); break;
      case 0x8C: x_GotoLabel(C, R->label, 0); break;
      /* A null value still pushes something, so later pops stay in step. */
      case 0x96: Push(C, R->pushValue ? R->pushValue : k_swfDefaultText); break;
      case 0x99: next = Branch(R, R->branchOffset); break;
      case 0x9A: {
        const char *target = Pop(C, a), *url = Pop(C, b);
        const u32 n = call_162890(url);
        /* The n >= 3 test comes first because url + n - 3 would otherwise point before the text. A
           url with another ending, or a target without the level prefix, does nothing. */
        if (n == 0) x_UnloadLevelByName(0, target);
        else if (n >= 3 && call_164A87(url + n - 3, k_swfMovieExtension) == 0 &&
                 x_strncmp(target, k_swfLevelPrefix, 6) == 0)
          x_LoadSwfMovie(0, url, 0, target);
        break;
      }
      case 0x9D:
        /* Only the leading number decides; a word without digits reads as 0 and does not branch. */
        if (x_atoi(Pop(C, a)) != 0) next = Branch(R, R->branchOffset);
        break;
      /* Runs another frame's action lists on the current target without seeking to it or applying
         its place and remove commands. 0xFFFF means the label was not found. */
      case 0x9E: {
        const char *label = Pop(C, a);
        const u16 f = x_FindFrameLabel(C, label);
        if (f != 0xFFFF && f < C->frameCount)
          for (struct Command *k = C->frames[f].first; k; k = k->next)
            if (k->kind == 4) in_RunActions(C, k->actions);
        break;
      }
      default: break;
    }
    R = next;
  }
}
