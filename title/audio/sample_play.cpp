/*
 * Starts sound samples on a fixed set of buffer slots, at once or after a delay, with left and
 * right gains worked out from the listener's position. PlaySampleBuffer does the work: it takes
 * the voice and volume from shared globals, finds a free slot and starts the buffer, or parks the
 * request in the delayed table. StartDelayedSamples replays parked requests when the audio frame
 * counter reaches them. The remaining routines pause the slots while an overlay is up and hold
 * back new starts for a time.
 */
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x1919DA, Stdcall, uint32_t(uint32_t buffer, uint32_t status)> kPlayGetStatus;
constexpr Entry<0x19243E, Stdcall, uint32_t(uint32_t buffer, uint32_t data, uint32_t bytes)> kPlaySetData;
constexpr Entry<0x19190E, Stdcall, uint32_t(uint32_t buffer, int32_t pitch)> kPlaySetPitch;
constexpr Entry<0x191962, Stdcall, uint32_t(uint32_t buffer, uint32_t, uint32_t, uint32_t flags)> kPlayBuffer;
constexpr Entry<0x19199E, Stdcall, uint32_t(uint32_t buffer, uint32_t mode)> kPlayPause;

Ptr<SoundBufferSlot> PlaySlot(uint32_t i) { return kSoundBufferSlots + i * sizeof(SoundBufferSlot); }
uint32_t PlayBufferOf(uint32_t i) { return memory::Load32(kSoundBuffers + 4 * i); }
Ptr<DelayedSample> Delayed(uint32_t i) { return kDelayedSamples + i * sizeof(DelayedSample); }

}  // namespace

// Writes a left and a right gain that together make twice the distance gain g. With near 10, far
// 110 and a length of 60, g is 1 - 50/100 = 0.5. If the offset along the listener's x axis is 55,
// p is 0.5, giving left 0.25 and right 0.75. The far distance must be neither 0 nor equal to the
// near one, as both serve in divisors.
void StereoGains(X86Context& c, uint32_t position, float nearDistance, float farDistance, float* left, float* right) {
  guest::StackFrame frame(c);
  uint32_t d = frame.Alloc(12);
  float dv[3];
  for (uint32_t k = 0; k < 3; ++k) {
    dv[k] = float(fpu::Round(c, double(memory::LoadF32(position + 4 * k)) - double(memory::LoadF32(core::kCameraPosition + 4 * k))));
    memory::StoreF32(d + 4 * k, dv[k]);
  }
  double len = fpu::Round(c, math::kVec3Length(c, d));
  double g = 1.0;
  if (len > double(kSoundNearDistance())) {
    g = fpu::Round(c, 1.0 - fpu::Round(c, fpu::Round(c, len - double(nearDistance)) /
                                    fpu::Round(c, double(farDistance) - double(nearDistance))));
    if (g < 0.0) g = 0.0;
  }
  // The listener's x axis: the first element of each orientation row.
  double dot = fpu::Round(c, double(dv[0]) * double(memory::LoadF32(core::kSceneViewMatrix)));
  dot = fpu::Round(c, dot + fpu::Round(c, double(dv[1]) * double(memory::LoadF32(core::kSceneViewMatrix + 12))));
  dot = fpu::Round(c, dot + fpu::Round(c, double(dv[2]) * double(memory::LoadF32(core::kSceneViewMatrix + 24))));
  double p = fpu::Round(c, dot / double(farDistance));
  if (p < -1.0) p = -1.0;
  if (p > 1.0) p = 1.0;
  *left = float(fpu::Round(c, fpu::Round(c, 1.0 - p) * g));
  *right = float(fpu::Round(c, fpu::Round(c, 1.0 + p) * g));
}

// Returns the slot used, or -1. A delayed request also returns -1, so the caller cannot tell a
// parked sample from a refused one. A position of 0 means no placement: both sides then start from
// a gain of 1.
int32_t PlaySampleBuffer(X86Context& c, uint32_t header, uint32_t position, float pitchFactor, float volume,
                         float delay) {
  if (SampleStartSuppression.Get() != 0) return -1;
  uint32_t index = memory::Load32(header);
  // The comparison is unsigned, so a negative index is refused as well.
  if (index >= kSampleCapacity) return -1;  // not a registered header
  uint8_t looping = memory::Load8(kSoundSamples + index * sizeof(SoundSample) + offsetof(SoundSample, looping));
  uint32_t data = memory::Load32(kSampleData + 4 * index);
  if (!data) return -1;
  int32_t voice = CurrentSoundVoice.Get();
  if (delay > 0.0f) {
    for (uint32_t i = 0; i < kDelayedSampleCount; ++i) {
      Ptr<DelayedSample> r = Delayed(i);
      // A dueFrame of 0 marks a free entry. If none is free, the request is dropped.
      if (r->dueFrame) continue;
      r->header = header;
      r->hasPosition = position != 0;
      if (position)
        for (uint32_t k = 0; k < 3; ++k) r->position[k] = memory::LoadF32(position + 4 * k);
      r->pitchFactor = pitchFactor;
      r->volume = float(fpu::Round(c, double(volume) * double(CurrentSoundVolume.Get())));
      r->ownerVoice = voice;
      r->dueFrame = AudioFrameCounter.Get() -
                    uint32_t(fpu::Truncate(fpu::Round(c, double(delay) * double(kSampleDelayScale()))));
      return -1;
    }
    return -1;
  }
  guest::StackFrame frame(c);
  uint32_t status = frame.Alloc(4);
  int32_t slot = -1;
  for (uint32_t i = 0; i < kSoundBufferSlotCount && slot < 0; ++i) {
    uint32_t buffer = PlayBufferOf(i);
    if (!buffer) {
      slot = int32_t(i);
      break;
    }
    memory::Store32(status, 0);
    kPlayGetStatus(c, buffer, status);
    // Either of the two low status bits marks the buffer as in use.
    if (!(memory::Load32(status) & 3)) slot = int32_t(i);
  }
  if (slot < 0) return -1;
  Ptr<SoundBufferSlot> s = PlaySlot(uint32_t(slot));
  s->flags = looping ? kSlotPlaying | kSlotLooping : kSlotPlaying;
  s->ownerVoice = int16_t(voice);
  float nearDistance = kSoundNearDistance(), farDistance = kSoundFarDistance();
  // -1 stands for no voice, and the cast also rejects other negative values; the default distances
  // then stay in force.
  if (voice != -1 && uint32_t(voice) < kVoiceCount) {
    Ptr<SoundVoice> v = kSoundVoices + uint32_t(voice) * sizeof(SoundVoice);
    s->ownerSequence = int16_t(v->sequence);
    if (v->unpausable) s->flags = uint16_t(s->flags | kSlotUnpausable);
    nearDistance = v->nearDistance;
    farDistance = v->farDistance;
  }
  // Stored before the current sound volume is multiplied in, so the slot keeps the caller's own
  // value.
  s->volume = volume;
  volume = float(fpu::Round(c, double(volume) * double(CurrentSoundVolume.Get())));
  float left = 1.0f, right = 1.0f;
  if (position) StereoGains(c, position, nearDistance, farDistance, &left, &right);
  left = float(fpu::Round(c, double(left) * double(volume)));
  right = float(fpu::Round(c, double(right) * double(volume)));
  // A one-shot sample that would be silent on both sides is not started, but a looping one goes
  // ahead.
  if (left <= 0.0f && right <= 0.0f && !looping) return -1;
  SetSlotLevels(c, uint32_t(slot), left, right);
  Ptr<SampleHeader> h = header;
  if (int32_t(h->dataSize) < 1) return -1;
  uint32_t buffer = PlayBufferOf(uint32_t(slot));
  kPlaySetData(c, buffer, data, h->dataSize);
  kPlaySetPitch(c, buffer, SamplePitch(c, pitchFactor, h->rate));
  kPlayBuffer(c, buffer, 0, 0, looping ? 3 : 2);
  return slot;
}
GUEST_ROUTINE(0x6CE7F, PlaySampleBuffer, guest::Cdecl);

// Starts each entry whose frame has come, passing a delay of 0 so that it cannot be parked again.
// The entry is freed even if the start is refused, so there is no second try. The current voice is
// left at -1.
void StartDelayedSamples(X86Context& c) {
  for (uint32_t i = 0; i < kDelayedSampleCount; ++i) {
    Ptr<DelayedSample> r = Delayed(i);
    if (!r->dueFrame || r->dueFrame > AudioFrameCounter.Get()) continue;
    // Must come before the call, which reads the voice from this global.
    CurrentSoundVoice = r->ownerVoice;
    PlaySampleBuffer(c, r->header, r->hasPosition ? r.address + offsetof(DelayedSample, position) : 0,
                     r->pitchFactor, r->volume, 0.0f);
    r->dueFrame = 0;
  }
  CurrentSoundVoice = -1;
}
GUEST_ROUTINE(kStartDelayedSamplesAt, StartDelayedSamples, guest::Cdecl);

// SamplesOverlayPaused makes each half run once per change of the overlay, however often this is
// called. Slots paused here are marked, and only marked ones are resumed. Music channel 1 is
// stopped, and the second half does not start it again.
void PauseForOverlay(X86Context& c) {
  if (core::kGetOverlayState(c) != 0 && SamplesOverlayPaused.Get() == 0) {
    for (uint32_t i = 0; i < kSoundBufferSlotCount; ++i) {
      Ptr<SoundBufferSlot> s = PlaySlot(i);
      if ((s->flags & kSlotUnpausable) || !(s->flags & (kSlotHeld | kSlotPlaying))) continue;
      kPlayPause(c, PlayBufferOf(i), 1);
      s->flags = uint16_t(s->flags | kSlotOverlayPaused);
    }
    kStopMusicChannel(c, 1);
    SamplesOverlayPaused = 1;
  }
  if (core::kGetOverlayState(c) == 0 && SamplesOverlayPaused.Get() == 1) {
    for (uint32_t i = 0; i < kSoundBufferSlotCount; ++i) {
      Ptr<SoundBufferSlot> s = PlaySlot(i);
      if (!(s->flags & kSlotOverlayPaused)) continue;
      kPlayPause(c, PlayBufferOf(i), 0);
      s->flags = uint16_t(s->flags & ~kSlotOverlayPaused);
    }
    SamplesOverlayPaused = 0;
  }
}
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x907), PauseForOverlay, guest::Cdecl);

// Replaces any earlier count. The product is truncated, so a time shorter than one frame gives 0
// and suppresses nothing.
void SuppressSampleStarts(X86Context& c, float seconds) {
  SampleStartSuppression = uint32_t(fpu::Truncate(fpu::Round(c, double(seconds) * double(kAudioFrameRate()))));
}
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x908), SuppressSampleStarts, guest::Cdecl);

}  // namespace audio
