/* The sound samples and voices: the ending a registered sample's name takes and the part of a
 * name that makes it loop, and the extension of the sound entries a pack's voices are stopped
 * for before it goes. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

u32 call_162890(const char *text);                              /* strlen */
void *call_162920(void *to, const void *from, u32 size);        /* memcpy */
char *x_strstr(const char *text, const char *part);
void *call_6C269(const char *name);                             /* FindSample */
/* One call in the loop, as the routine has it (a compiler may otherwise copy it before the loop). */
NOT_DUPLICATED u32 *call_52B70(void *pack, const char *extension, u32 nth); /* FindPackEntryByExtension */
void call_6C560(u32 handle);                                    /* StopSound */
u32 x_VoiceHandle(u32 voice);

struct SampleHeader { u32 index; u8 pad0[2]; unsigned short formatTag; u32 pad1[2]; u32 bytesPerSecond; u32 pad2[3];
                      u32 dataChunkSize; float duration; u32 dataSize, rate, fileRate; };
struct Sample { const char *name; struct SampleHeader *header; u32 residentSize; u8 level, looping, pad[2]; };
struct Voice { u32 trackCount; void *sound; u32 pad[30]; };

extern u8 v_duplicateCheck;
extern u32 v_sampleCount, v_bytesHeld;
extern void *v_sampleData[512];
extern struct Sample v_samples[512];
extern struct Voice v_voices[32];
extern const char L_kSampleExtension[], L_kSampleLoopMarker[], L_kSoundRecordExtension[];

int at_6C318(char *name, struct SampleHeader *header, u8 skip, u32 residentSize) {
  u32 length = call_162890(name);
  call_162920(name + length - 4, L_kSampleExtension, 4);
  if (call_6C269(name) && v_duplicateCheck) return -1;
  if (skip) return -1;
  if ((u8)header->formatTag != 0x69) return -1;
  u32 index = v_sampleCount;
  header->index = index;
  header->duration = (float)((double)header->dataChunkSize / (double)header->bytesPerSecond);
  header->dataSize = header->dataChunkSize;
  header->rate = header->fileRate;
  v_sampleData[index] = v_bytesHeld + residentSize < 0x210000 ? (char *)header + 48 : 0;
  struct Sample *s = &v_samples[index];
  s->name = name;
  s->header = header;
  s->residentSize = residentSize;
  s->level = 0;
  s->looping = x_strstr(name, L_kSampleLoopMarker) != 0;
  v_bytesHeld += residentSize;
  v_sampleCount = index + 1;
  return v_bytesHeld >= 0x210000 ? -1 : 0;
}

void at_6CC3E(void *pack) {
  for (u32 n = 0;; ++n) {
    u32 *entry = call_52B70(pack, L_kSoundRecordExtension, n);
    if (!entry) return;
    for (u32 i = 0; i < 32; ++i)
      if (v_voices[i].trackCount && v_voices[i].sound == (void *)entry[1]) call_6C560(x_VoiceHandle(i));
  }
}
