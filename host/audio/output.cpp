/*
 * Runs the output loop on a detached thread.
 */
#include "host/audio/output.h"

#include <thread>

namespace audio {

void StartOutput(MixerCallback callback) {
  // The thread owns the callback, which outlives this call.
  std::thread(OutputThread, std::move(callback)).detach();
}

void OutputThread(MixerCallback callback) { RunOutput(callback, nullptr); }

}  // namespace audio
