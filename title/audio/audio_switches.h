#pragma once
// Small routines that the session and animation code call on the audio engine: a music
// level word, two state bytes, and the time at which a clip's sounds end.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace audio {

GUEST_GLOBAL(int32_t, MusicLevelWord, 0x42AE7C);
GUEST_GLOBAL(uint8_t, AudioStateByteA, 0x1DF48C);
GUEST_GLOBAL(uint8_t, AudioStateByteB, 0x435DE4);

void SetMusicLevel(X86Context& c, float level);
void SetAudioStateByteA(uint8_t value);
void SetAudioStateByteB(uint8_t value);

}  // namespace audio

namespace audio {

// The time in seconds at which the last sound of an animation clip ends.
double ClipSoundEndTime(X86Context& c, uint32_t clip);

}  // namespace audio
