/* The music channels' start-up and volumes: the ring sizes InitSoundDevice gives the three
 * channels (from InitAudioEngine), and the gains and floor ApplyMusicVolumes turns the channels'
 * factors into levels with (from SetMusicChannelVolume). */
#include "compilers.h"
typedef unsigned int u32;
typedef unsigned short u16;

struct WaveFormat { u16 tag, channels; u32 rate, perSecond; u16 align, bits, extra, samplesPerBlock; };
struct BufferDescription { u32 size, flags, bytes; struct WaveFormat *format; void *mixBins; };
struct StreamDescription { u32 flags, packets; struct WaveFormat *format; void *callback, *context, *mixBins; };

void *call_162920(void *to, const void *from, u32 size); /* memcpy */
void *call_161D90(void *to, int byte, u32 size);         /* memset */
void call_6CCBA(void);                                   /* RefreshMusicChannel2Volume */
void *x_DirectSoundCreate(void);
int x_CreateSoundBuffer(void *device, struct BufferDescription *d, u32 *buffer);
void x_SetHeadroom(u32 buffer, u32 headroom);
unsigned char *x_AllocatePhysicalMemory(u32 size);
void x_CreateSoundStream(void *device, struct StreamDescription *d, u32 *stream);
void x_SetStreamVolume(u32 stream, int level);
void x_SetStreamFrequency(u32 stream, u32 rate);

extern u32 v_sampleBytesHeld, v_buffers[48], v_streams[3], v_ringBase[3], v_ringSize[3], v_readCursor[3];
extern unsigned char v_duplicateCheck;
extern u16 v_slotFlags[48];
extern char v_channelNames[3][32];
extern float v_factors[3], v_soundVolume;
extern signed char v_categoryLimits[102];
extern short v_categoryLevels[101];
extern const signed char k_categoryLimits[102];
extern const short k_categoryLevels[101];
extern const u32 L_kMusicRingSizeTable[3];
extern const float L_kMusicGainTable[3], L_kMusicVolumeFloor, k_lnToLog10;

/* The x87 unit's natural logarithm, as the compiler writes the C runtime's in line. */
INLINED float Ln(float v) {
  /* Pushes ln 2, swaps it under v and takes ln 2 * log2(v), which is ln v; v has to be above zero. */
  __asm__("fldln2\n\tfxch\n\tfyl2x" : "+t"(v) : : "st(1)");
  return v;
}

__attribute__((noinline)) void in_ApplyMusicVolumes(void) {
  u32 c;
  for (c = 0; c < 3; ++c) {
    float v = v_factors[c] * L_kMusicGainTable[c];
    int level;
    /* The floor comes before the logarithm, which has no finite value at zero. */
    if (v < L_kMusicVolumeFloor) v = L_kMusicVolumeFloor;
    /* Turns a gain into hundredths of a decibel, the unit DirectSound takes: with k_lnToLog10 as 1
       / ln 10, a gain of 0.5 gives -602 and a gain of 1 gives 0. */
    level = (int)(2000.0f * (Ln(v) * k_lnToLog10));
    /* Gains above 1 are held at 0, as a stream is only ever attenuated here, and anything below
       -9999 becomes -10000, DirectSound's silence. */
    if (level >= 0) level = 0;
    if (level < -9999) level = -10000;
    if (v_streams[c]) x_SetStreamVolume(v_streams[c], level);
  }
}

void at_6C1ED(u32 channel, float factor) {
  /* A channel past 2 stores nothing, yet the levels of all three streams are still sent again. */
  if (channel < 3) v_factors[channel] = factor;
  in_ApplyMusicVolumes();
}

/* Describes 4-bit ADPCM in blocks of 64 samples, 36 bytes a channel; extra counts the two bytes of
   samplesPerBlock that follow it. */
INLINED void Format(struct WaveFormat *f, u16 channels, u32 rate, u32 perSecond, u16 align) {
  f->tag = 0x69;
  f->channels = channels;
  f->rate = rate;
  f->perSecond = perSecond;
  f->align = align;
  f->bits = 4;
  f->extra = 2;
  f->samplesPerBlock = 64;
}

__attribute__((noinline)) void in_InitSoundDevice(void) {
  struct WaveFormat f;
  struct BufferDescription d;
  struct StreamDescription s;
  void *device = x_DirectSoundCreate();
  u32 slot, c;
  Format(&f, 1, 48000, 27000, 36);
  for (slot = 0; slot < 48; ++slot) {
    d.size = 24;
    d.flags = d.bytes = 0;
    d.format = &f;
    d.mixBins = 0;
    /* A failed buffer is kept as 0, the mark for a slot that has none. */
    if (x_CreateSoundBuffer(device, &d, &v_buffers[slot]) < 0) v_buffers[slot] = 0;
    if (v_buffers[slot]) x_SetHeadroom(v_buffers[slot], 2);
  }
  for (c = 0; c < 3; ++c) {
    const u32 ring = L_kMusicRingSizeTable[c];
    const u16 channels = c == 1 ? 1 : 2;
    const u32 rate = c == 0 ? 22000 : 24000;
    /* The extra 4160 bytes cover up to 63 lost to alignment and 2048 ahead of the ring, and leave
       at least 2049 behind it. */
    unsigned char *block = x_AllocatePhysicalMemory(ring + 4160);
    v_readCursor[c] = 0;
    v_channelNames[c][0] = 0;
    /* Cleared first, so a failed allocation leaves a ring of size 0 at base 0. */
    v_ringBase[c] = v_ringSize[c] = 0;
    if (block) {
      call_161D90(block, 0, ring + 4160);
      /* Rounds up to 64 bytes, then skips 2048: a block at 0x1010 gives 0x1040, then a base of
         0x1840. */
      v_ringBase[c] = (((u32)block + 63) & ~63u) + 2048;
      v_ringSize[c] = ring;
    }
    /* Multiplies before dividing, since 36 / 64 alone would be 0 in whole numbers. Channel 0 gives
       36 * 2 * 22000 / 64 = 24750 bytes a second, channel 1 13500 and channel 2 27000. */
    Format(&f, channels, rate, 36u * channels * rate / 64, (u16)(36 * channels));
    s.flags = 0x40000000;
    s.packets = 16;
    s.format = &f;
    s.callback = s.context = s.mixBins = 0;
    x_CreateSoundStream(device, &s, &v_streams[c]);
    if (v_streams[c]) {
      x_SetStreamVolume(v_streams[c], 0);
      x_SetStreamFrequency(v_streams[c], rate);
    }
  }
}

__attribute__((noinline)) void in_ResetMusicChannels(void) {
  u32 c;
  for (c = 0; c < 3; ++c) {
    v_channelNames[c][0] = 0;
    v_readCursor[c] = 0;
  }
}

void at_6D929(float level) {
  u32 slot;
  (void)level;
  v_sampleBytesHeld = 0;
  v_duplicateCheck = 1;
  /* The streams have to exist before the volumes are applied below, because in_ApplyMusicVolumes
     passes over a stream that is 0. */
  in_InitSoundDevice();
  for (slot = 0; slot < 48; ++slot) v_slotFlags[slot] = 0;
  in_ResetMusicChannels();
  call_162920(v_categoryLimits, k_categoryLimits, sizeof v_categoryLimits);
  call_162920(v_categoryLevels, k_categoryLevels, sizeof v_categoryLevels);
  call_6CCBA();
  v_factors[1] = v_soundVolume;
  /* Sends all three levels, with channel 0 still on its earlier factor; the second call below
     sends its new one. */
  in_ApplyMusicVolumes();
  v_factors[0] = v_soundVolume;
  in_ApplyMusicVolumes();
}
