// Sound output where there is no XAudio2 (the native build): the program runs silently.
#include "host/audio/output.h"
#include "host/shell/log.h"

namespace audio {

bool RunOutput(MixerCallback& callback, const std::atomic<bool>* stop, const wchar_t* library) {
  log::Print(log::kError, "audio: XAudio2 unavailable, no sound");
  callback = nullptr;
  return false;
}

}  // namespace audio
