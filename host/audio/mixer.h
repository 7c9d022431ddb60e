#pragma once
// The software mixer: every playing buffer and stream voice, read straight from guest
// memory, into interleaved stereo float frames at 48000 Hz.

#include <array>
#include <cstdint>

#include "host/audio/voice.h"

namespace dsound {

// The mixer callback given to the audio output: fills `frames` stereo frames (left,
// right). Holds the sound mutex for the whole call; completes stream packets it plays
// out and stops buffers at the end of their play region. With HVN_TRACE_AUDIO set, every four
// seconds it also logs the blocks it has mixed since the last report and their loudest sample
// ("HVN audio output blocks N peak P"): what went to the output.
void Mix(float* out, unsigned frames);

// What one call of Mix did with one voice it mixed.
struct MixedVoice {
  uint32_t object = 0;              // the guest buffer or stream
  uint32_t data = 0;                // a buffer's sample data (0 for a stream)
  double from = 0.0, to = 0.0;      // its play position before and after, in frames of its data
  bool playing = false;             // a buffer still plays after the call (false once it ended)
  std::array<float, 4> gains{};     // as VoiceGains gives them, the 3D law applied
  double step = 0.0;                // frames of its data per output frame
};
// Sees what the mixer does, call by call: each voice it mixed, then the block it hands on.
class MixObserver {
 public:
  virtual ~MixObserver() = default;
  virtual void VoiceMixed(const MixedVoice& voice) = 0;
  virtual void BlockMixed(const float* out, unsigned frames) = 0;
};
// Tests only: the observer every later call of Mix reports to (null for none). It is called on
// the mixing thread with the sound mutex held.
void SetMixObserverForTesting(MixObserver* observer);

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
