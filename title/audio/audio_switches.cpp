#include "title/audio/audio_switches.h"

#include "host/runtime/fpu.h"

namespace audio {
namespace {

// Declared with the game objects' constants.
constexpr guest::ImageConstant<float, 0x1B4948> kMusicLevelScale;

}  // namespace

void SetMusicLevel(float level) {
  MusicLevelWord = fpu::Truncate(fpu::Round(double(level) * double(kMusicLevelScale())));
}
GUEST_ROUTINE(0x6AED1, SetMusicLevel, guest::Cdecl);

void SetAudioStateByteA(uint8_t value) { AudioStateByteA = value; }
GUEST_ROUTINE(0x6B454, SetAudioStateByteA, guest::Cdecl);

void SetAudioStateByteB(uint8_t value) { AudioStateByteB = value; }
GUEST_ROUTINE(0x6AF2F, SetAudioStateByteB, guest::Cdecl);

}  // namespace audio
