#pragma once
// The software mixer: every playing buffer and stream voice, read straight from guest
// memory, into interleaved stereo float frames at 48000 Hz.

#include <array>
#include <cstdint>

#include "host/audio/voice.h"

namespace dsound {

// The mixer callback given to the audio output: fills `frames` stereo frames (left,
// right). Holds the sound mutex for the whole call; completes stream packets it plays
// out and stops buffers at the end of their play region.
void Mix(float* out, unsigned frames);

// The mixer's steps run eight frames at a time in 256-bit lanes where the processor has AVX2
// (found at start), else four at a time in 128-bit lanes, and the ADPCM decoder's likewise;
// both give the same results bit for bit. Tests force either; forcing the wide steps where the processor lacks AVX2 is refused
// (returns false, nothing changed).
bool SetWideMixForTesting(bool wide);

// Sample `frame` of `channel` of the voice's data at `address` as -1.0..1.0. A channel
// above the voice's last reads the last. Xbox ADPCM goes through the voice's one-block
// decode cache. Bytes past the end of the guest address space read as silence.
float ReadSample(Voice& voice, uint32_t address, uint32_t frame, uint32_t channel);

// The four gains {left from channel 0, right from channel 0, left from channel 1, right
// from channel 1} from the voice's mix bins, volumes and headroom.
std::array<float, 4> VoiceGains(const Voice& voice);
// Distance attenuation and pan of a 3D voice, applied to its gains.
void Apply3D(const Voice& voice, const Listener& listener, std::array<float, 4>& gains);

}  // namespace dsound
