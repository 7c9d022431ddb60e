/*
 * Stores a scaled music level and two state bytes in guest globals, and works out from an
 * animation clip's event list when its last sound ends. The setters overwrite their globals, while
 * the clip routine changes nothing.
 */
#include "title/audio/audio_switches.h"

#include "host/runtime/fpu.h"
#include "title/animation/animation.h"

namespace audio {
namespace {

// Declared with the game objects' constants.
constexpr guest::ImageConstant<float, 0x1B4948> kMusicLevelScale;

}  // namespace

void SetMusicLevel(X86Context& c, float level) {
  MusicLevelWord = fpu::Truncate(fpu::Round(c, double(level) * double(kMusicLevelScale())));
}
GUEST_ROUTINE(0x6AED1, SetMusicLevel, guest::Cdecl);

void SetAudioStateByteA(uint8_t value) { AudioStateByteA = value; }
GUEST_ROUTINE(0x6B454, SetAudioStateByteA, guest::Cdecl);

void SetAudioStateByteB(uint8_t value) { AudioStateByteB = value; }
GUEST_ROUTINE(0x6AF2F, SetAudioStateByteB, guest::Cdecl);

}  // namespace audio

namespace audio {
namespace {

// Declared with the game objects' and the maths' constants.
constexpr guest::ImageConstant<float, 0x1B479C> kClipTickPeriod;
constexpr guest::ImageConstant<float, 0x1B3D48> kClipNoEventsTime;

}  // namespace

// Walks the events up to the end-frame marker, so a list must hold one. With a tick period of
// 0.25, frame 8 without a sample ends at 2.0 and frame 4 with a 1.5 second sample at 2.5, which is
// returned. A list of just the marker gives 0.0.
double ClipSoundEndTime(X86Context& c, uint32_t clip) {
  const animation::AnimationClip& k = memory::Ref<animation::AnimationClip>(clip);
  if (k.events == 0) return kClipNoEventsTime();
  double latest = 0.0;
  for (uint32_t e = k.events;; e += sizeof(animation::AnimationEvent)) {
    const animation::AnimationEvent& ev = memory::Ref<animation::AnimationEvent>(e);
    if (ev.frame == animation::kEventEndFrame) break;
    double end = fpu::Round(c, double(ev.frame) * double(kClipTickPeriod()));
    if (ev.id >= 0 && k.sounds != 0) {
      uint32_t sample = memory::Load32(k.sounds + 8 * uint32_t(ev.id) + 4);
      if (sample != 0) end = fpu::Round(c, end + double(memory::LoadF32(sample + 4)));
    }
    if (end > latest) latest = end;
  }
  return latest;
}
GUEST_ROUTINE(0x6AFB9, ClipSoundEndTime, guest::Cdecl);

}  // namespace audio
