/* The audio's per-frame update and the music requests: the fade step and the ambient music it
 * runs once a frame, and the file name a music request queues. */
#include "compilers.h"
typedef unsigned int u32;

u32 call_13FDAA(void);                            /* the platform queue is full */
u32 __stdcall call_191A67(void);                  /* DoWork */
void call_6D8C7(void);                            /* StartDelayedSamples */
void call_6CCBA(void);                            /* RefreshMusicChannel2Volume */
int call_1630B0(const char *a, const char *b);    /* strcmp */
int call_1620E6(char *out, const char *form, ...); /* sprintf */
void *__stdcall call_6B718(const char *name);     /* MusicLookup */
void call_6CCE4(u32 channel, const char *file, u32 flags, u32 start, u32 length, u32 wordA, int wordB,
                u32 loopOffset); /* EnqueueMusic */
void __stdcall call_6D77C(u32 channel, const char *name, u32 flags); /* MusicRequest */
u32 x_MusicChannelStatus(u32 channel);
u32 x_MusicChannelQueuedFlags(u32 channel);
void x_ApplyMusicVolumes(void);
void x_PauseForOverlay(void);
void x_ServiceMusicStreams(void);
void x_UpdateVoices(void);
float x_RandomGain(int low, int spread);

struct AmbientName { char name[32]; int played; };
/* count may not exceed 16, the room in names. countdown falls by one per update. */
struct AmbientSet { int shortest, longest, countdown, first, spread, count; struct AmbientName names[16]; };
/* The lookup returns a pointer to such an entry, so the offsets must stay: the pads put start at
   36 and loopOffset at 52, 56 bytes in all. */
struct TrackEntry { char name[32]; short locale, pad; u32 start, length, wordA; short wordB, pad2; u32 loopOffset; };

extern float v_fadeLevel, v_fadeTarget, v_musicVolume, v_channelFactors[3], v_soundVolume;
extern u32 v_frameCounter, v_localeNumber, v_randomState, v_setCount;
extern int v_suppression;
extern char v_areaName[32], v_musicFileName[80];
extern struct AmbientSet v_sets[16];
extern const float L_kMusicFrameTime, L_kMusicFadeRate, k_ambientGainScale, k_randomScale, k_frameRate,
    k_volumeScale;
extern const char L_kMusicSilentArea[], L_kMusicFileFormat[];

/* The target climbs by one frame's time per call up to 1, and the level follows it by a fixed step
   without passing it. */
__attribute__((noinline)) void in_MusicFadeStep(void) {
  float old = v_fadeLevel;
  x_MusicChannelStatus(1);
  float target = v_fadeTarget + L_kMusicFrameTime;
  if (target > 1.0f) target = 1.0f;
  v_fadeTarget = target;
  float level = old, step = L_kMusicFadeRate;
  if (level < target) {
    level += step;
    if (level > target) level = target;
  } else if (level > target) {
    level -= step;
    if (level < target) level = target;
  }
  v_fadeLevel = level;
  /* Overrides the step just made. A level that was already 0 ends at 0 again, equals old and
     causes no volume refresh. */
  if (call_1630B0(v_areaName, L_kMusicSilentArea) == 0 && v_localeNumber != 9) v_fadeLevel = 0.0f;
  if (v_fadeLevel != old) call_6CCBA();
}

/* The state wraps modulo 2^32; the upper half is returned, 0 to 65535, as the low bits of such a
   generator repeat soon. */
INLINED u32 NextRandom(void) { return (v_randomState = v_randomState * 1664525u + 1013904223u) >> 16; }

INLINED int Countdown(const struct AmbientSet *s) {
  return (int)(((float)NextRandom() * (float)(s->longest - s->shortest) * k_randomScale + (float)s->shortest) *
               k_frameRate);
}

__attribute__((noinline)) void in_UpdateAmbientMusic(void) {
  /* Leaving here also holds every set's countdown. */
  if ((x_MusicChannelStatus(1) & 0x20) || (x_MusicChannelQueuedFlags(2) & 0x20)) return;
  for (u32 i = 0; i < v_setCount; ++i) {
    struct AmbientSet *s = &v_sets[i];
    /* The test reads the value before the decrement: a countdown of 3 skips three calls and the
       fourth acts. */
    if (s->countdown-- > 0) continue;
    s->countdown = Countdown(s);
    u32 unplayed = 0, chosen = 0;
    for (int k = 0; k < s->count; ++k) unplayed += !s->names[k].played;
    /* Also keeps the modulo below from dividing by zero. */
    if (unplayed == 0) continue;
    /* r counts unplayed names only. With played flags 1, 0, 0 and r = 1, name 0 is skipped without
       using up r, name 1 brings it to 0 and name 2 is chosen. */
    u32 r = NextRandom() % unplayed;
    for (int k = 0; k < s->count; ++k)
      if (!s->names[k].played && r-- == 0) {
        chosen = (u32)k;
        break;
      }
    float volume = v_musicVolume * k_volumeScale;
    if (volume > 1.0f) volume = 1.0f;
    v_channelFactors[2] = volume * x_RandomGain(0, s->spread) * k_ambientGainScale;
    x_ApplyMusicVolumes();
    call_6D77C(2, s->names[chosen].name, 0x80);
    /* The last unplayed name ends the round: all flags are cleared, then that name alone is
       marked, so it does not open the next round. Hence the clearing must come first. */
    if (unplayed == 1)
      for (int k = 0; k < s->count; ++k) s->names[k].played = 0;
    s->names[chosen].played = 1;
  }
}

void at_6DBB8(void) {
  /* A full queue skips the whole frame, frame counter and countdowns included. */
  if (call_13FDAA()) return;
  call_191A67();
  in_MusicFadeStep();
  call_6D8C7();
  x_PauseForOverlay();
  /* Streams are serviced on every fourth counted frame. */
  if ((v_frameCounter & 3) == 0) x_ServiceMusicStreams();
  x_UpdateVoices();
  in_UpdateAmbientMusic();
  ++v_frameCounter;
  if (!(x_MusicChannelQueuedFlags(0) & 0x20)) {
    v_channelFactors[0] = v_soundVolume;
    x_ApplyMusicVolumes();
  }
  if (v_suppression > 0) --v_suppression;
}

/* The result is a shared buffer that the next call overwrites. The file depends on the area, not
   on the requested name. */
__attribute__((noinline)) const char *in_FormatMusicFileName(void) {
  call_1620E6(v_musicFileName, L_kMusicFileFormat, v_areaName);
  return v_musicFileName;
}

/* The entry found by name gives the part of the area's file to play. An unknown name or a length
   of 0 queues nothing. */
void __stdcall at_6D77C(u32 channel, const char *name, u32 flags) {
  const struct TrackEntry *e = call_6B718(name);
  if (!e || e->length == 0) return;
  call_6CCE4(channel, in_FormatMusicFileName(), flags, e->start, e->length, e->wordA, e->wordB, e->loopOffset);
}

/* FindMusicBank: the bank's pack named after the current level, and its item. */
u32 call_52CC1(const char *name);                              /* FindPack */
void *call_53968(const char *pack, const char *item, u32 word); /* FindPackItem */
extern char w_2C44D9[9];
extern const char L_kMusicBankPackFormat[], L_kMusicBankItem[];

/* Returns null when the pack is not found, so callers must check. */
void *at_6AF56(void) {
  char pack[64];
  call_1620E6(pack, L_kMusicBankPackFormat, w_2C44D9);
  if (!call_52CC1(pack)) return 0;
  return call_53968(pack, L_kMusicBankItem, 1);
}
