#pragma once
// Sound output: one detached host thread pulls mixed stereo float frames, 480 at a time,
// from a mixer callback and keeps XAudio2 fed with them. Without XAudio2, or on a system
// with no sound output device, the thread logs one error line and ends; nothing else
// notices.

#include <atomic>
#include <cstdint>
#include <functional>

namespace audio {

// Fills `frames` interleaved stereo float frames (left, right) at 48000 Hz.
using MixerCallback = std::function<void(float* out, unsigned frames)>;

inline constexpr unsigned kBlockFrames = 480;  // 10 ms
inline constexpr unsigned kRingBuffers = 4;
inline constexpr unsigned kMaxQueued = 3;
inline constexpr uint32_t kOutputRate = 48000;

// Starts the output thread with the callback and returns at once.
void StartOutput(MixerCallback callback);

// The output thread's body; returns only when output cannot be started.
void OutputThread(MixerCallback callback);

// The same loop, ending once `stop` is set (tests), and with the library name to load
// (the real one unless a test asks for another). Returns false when output could not
// start (after the error line), true after a stop.
bool RunOutput(MixerCallback& callback, const std::atomic<bool>* stop,
               const wchar_t* library = L"xaudio2_9.dll");

}  // namespace audio
