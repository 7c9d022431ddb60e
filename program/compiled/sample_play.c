/* Starting sounds and samples: the near and far distances PlaySound gives a voice, and the sounds'
 * volume scale SetSlotLevels turns a slot's gains into levels with (from PlaySampleBuffer, beside
 * the stereo law it runs with the same distances). */
#include "compilers.h"
/* Starts sounds on 32 voices and samples on 48 slots. at_6C5E6 gives a voice its volume, distances
   and sequence number and returns a handle. at_6CE7F starts a sample for the voice in
   v_currentVoice, or for none when that is -1, and takes the distances from that voice. Its gains
   come from in_StereoGains, are multiplied by the volumes, and go to the buffer through
   in_SetSlotLevels before the buffer starts. */
typedef unsigned int u32;
typedef unsigned short u16;

struct Voice {
  u32 playerOwner;
  unsigned char trackCount, capacity;
  u16 playerFlags;
  u32 sound, instance;
  float levels[4], time;
  u16 trackFlags, eventIndex;
  u32 emitterLinks;
  float position[3];
  u16 sequence;
  unsigned char followsListener, unpausable, held, pad[3];
  float volume, nearDistance, farDistance;
  u32 soundPointer;
};
struct Slot { u16 flags; short ownerVoice; short ownerSequence; u16 pad; float volume; };
struct SampleHeader { u32 index; u32 dataSize; u32 rate; };

u32 call_143F9(void *player, u32 clip, u32 flags, float wIn, float rateIn, float wOut, float rateOut,
               float time);  /* AnimationPlayer::Push */
int call_4617F(void);        /* GetOverlayState */
double call_112B8(const float *v); /* Vec3Length */
/* The voice a sound takes (PlaySound's steps 1 to 4), or -1; and its emitter or place (step 6). */
int x_ChooseVoice(u32 sound);
void x_PlaceVoice(struct Voice *v, void *emitter);
u32 x_FreeSlot(void);
void x_DelaySample(u32 header, const float *position, float pitch, float volume, float delay);
struct MixBin { u32 bin; int level; };
struct MixBins { u32 count; struct MixBin *bins; };
u32 __stdcall call_191EE2(u32 buffer, struct MixBins *bins); /* SetMixBins */
void x_StartBuffer(u32 buffer, const struct SampleHeader *h, u32 data, float pitch, unsigned char looping);

extern struct Voice w_435E08[32];
extern u16 v_sequenceCounter;
extern int v_suppression, v_currentVoice;
extern float v_currentVolume, v_soundVolume;
extern u32 v_sampleData[512], v_buffers[48];
extern unsigned char v_looping[512];
extern struct Slot v_slots[48];
extern const float w_4466B8[12];  /* the scene's view matrix: the listener's axes */
extern const float w_44668C[3];   /* the camera's position */
extern const float L_kSoundNearDistance, L_kSoundFarDistance, L_kSoundVolumeScale, k_lnToLog10;

/* Returns -1 when no voice is to be had. The handle is never negative, so the two cannot be
   confused. */
int at_6C5E6(u32 sound, void *emitter, float volume) {
  struct Voice *v;
  u16 sequence;
  const int chosen = x_ChooseVoice(sound);
  if (chosen < 0) return -1;
  v = &w_435E08[chosen];
  v->playerFlags = 0;
  call_143F9(v, sound, 4, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  x_PlaceVoice(v, emitter);
  v->unpausable = (unsigned char)call_4617F();
  sequence = v_sequenceCounter;
  v->sequence = sequence;
  /* Seven bits keep the sequence within bits 8 to 14 of the handle: 127 is followed by 0. */
  v_sequenceCounter = (u16)((sequence + 1) & 0x7F);
  v->volume = volume;
  v->nearDistance = L_kSoundNearDistance;
  v->farDistance = L_kSoundFarDistance;
  v->held = 0;
  v->soundPointer = sound;
  /* Sequence 5 on voice 3 gives 0x8503. A later sound on the same voice gets another handle until
     the counter has gone round its 128 values. */
  return (int)(0x8000u | (u32)sequence << 8 | (u32)chosen);
}

/* The x87 unit's natural logarithm, as the compiler writes the C runtime's in line. */
INLINED float Ln(float v) {
  /* Pushes ln 2, swaps it under v, and lets fyl2x form ln 2 * log2(v). */
  __asm__("fldln2\n\tfxch\n\tfyl2x" : "+t"(v) : : "st(1)");
  return v;
}

/* Turns a gain, which must not be negative, into hundredths of a decibel. With k_lnToLog10 at 1 /
   ln 10, a gain of 0.5 gives -602; gains above 1 are held at 0. */
INLINED int Level(float v) {
  int level;
  /* Zero has no logarithm, so it gets a fixed level. */
  if (v == 0.0f) return -4900;
  level = (int)(2000.0f * (Ln(v) * k_lnToLog10));
  if (level > 0) return 0;
  if (level < -10000) return -10000;
  return level;
}

__attribute__((noinline)) void in_SetSlotLevels(u32 slot, float left, float right) {
  /* Read at the time of the call, so a change of v_soundVolume reaches a slot when its levels are
     next set. */
  const float scale = v_soundVolume * L_kSoundVolumeScale;
  struct MixBin pairs[2];
  struct MixBins bins;
  if (slot >= 48) return;
  pairs[0].bin = 0;
  pairs[0].level = Level(left * scale);
  pairs[1].bin = 1;
  pairs[1].level = Level(right * scale);
  bins.count = 2;
  bins.bins = pairs;
  call_191EE2(v_buffers[slot], &bins);
}

__attribute__((noinline)) void in_StereoGains(float x, float y, float z, float nearDistance, float farDistance,
                                              float *left, float *right) {
  float d[3], len, g = 1.0f, p;
  d[0] = x - w_44668C[0];
  d[1] = y - w_44668C[1];
  d[2] = z - w_44668C[2];
  len = (float)call_112B8(d);
  if (len > L_kSoundNearDistance) {
    /* With distances 10 and 110, a length of 60 gives 1 - 50 / 100 = 0.5. */
    g = 1.0f - (len - nearDistance) / (farDistance - nearDistance);
    if (g < 0.0f) g = 0.0f;
  }
  /* The offset along the view matrix's first column, as a share of farDistance. At p = 0.5 the
     gains are 0.5g and 1.5g; at either limit one side is silent. */
  p = (d[0] * w_4466B8[0] + d[1] * w_4466B8[3] + d[2] * w_4466B8[6]) / farDistance;
  if (p < -1.0f) p = -1.0f;
  if (p > 1.0f) p = 1.0f;
  *left = (1.0f - p) * g;
  *right = (1.0f + p) * g;
}

int at_6CE7F(const struct SampleHeader *header, const float *position, float pitch, float volume, float delay) {
  u32 index, slot, data;
  float left = 1.0f, right = 1.0f;
  if (v_suppression) return -1;
  index = header->index;
  data = v_sampleData[index];
  /* Zero means the sample has no data to play. */
  if (!data) return -1;
  if (delay > 0.0f) {
    x_DelaySample((u32)header, position, pitch, volume * v_currentVolume, delay);
    /* The sample has been handed on for later, so -1 here does not mean it was dropped. */
    return -1;
  }
  slot = x_FreeSlot();
  if (slot >= 48) return -1;
  v_slots[slot].flags = v_looping[index] ? 0x14 : 0x04;
  v_slots[slot].ownerVoice = (short)v_currentVoice;
  /* Stored before v_currentVolume is multiplied in, so the slot keeps the caller's own volume. */
  v_slots[slot].volume = volume;
  volume *= v_currentVolume;
  if (v_currentVoice == -1) {
    if (position) in_StereoGains(position[0], position[1], position[2], L_kSoundNearDistance, L_kSoundFarDistance, &left,
                                 &right);
  } else {
    const struct Voice *v = &w_435E08[v_currentVoice];
    /* Voice and sequence together tell which start of the voice owns the slot. */
    v_slots[slot].ownerSequence = (short)v->sequence;
    if (v->unpausable) v_slots[slot].flags |= 0x08;
    if (position) in_StereoGains(position[0], position[1], position[2], v->nearDistance, v->farDistance, &left, &right);
  }
  left *= volume;
  right *= volume;
  /* A silent one-shot is not started, but a looping sample is, even at zero gain. */
  if (left <= 0.0f && right <= 0.0f && !v_looping[index]) return -1;
  in_SetSlotLevels(slot, left, right);
  if ((int)header->dataSize < 1) return -1;
  x_StartBuffer(v_buffers[slot], header, data, pitch, v_looping[index]);
  return (int)slot;
}
