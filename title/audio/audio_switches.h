#pragma once
// Small setters the session code calls on the audio engine: a music level word and two
// state bytes.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace audio {

GUEST_GLOBAL(int32_t, MusicLevelWord, 0x42AE7C);
GUEST_GLOBAL(uint8_t, AudioStateByteA, 0x1DF48C);
GUEST_GLOBAL(uint8_t, AudioStateByteB, 0x435DE4);

void SetMusicLevel(float level);
void SetAudioStateByteA(uint8_t value);
void SetAudioStateByteB(uint8_t value);

}  // namespace audio
