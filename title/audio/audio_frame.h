#pragma once
// Audio start-up (the sound device, the 48 sample buffers and the three music streams), the
// per-frame audio work in its fixed order, and the stops used on level changes, videos and
// the way back to the front end.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace audio {

GUEST_UNLOCATED_GLOBAL(uint32_t, SoundDevice, 13, 0x93080, 0u);

void InitSoundDevice(X86Context& c);
void InitAudioEngine(X86Context& c, float level);
void UpdateAudioFrame(X86Context& c);
void StopAllSounds(X86Context& c);
void ReleaseLevelSounds(X86Context& c, int32_t level);
void ResetSoundVoices(X86Context& c);

}  // namespace audio
