// Sound output: without XAudio2 one error line and silence; with it (Windows, and Wine
// with a null ALSA device) a stream plays out through the real output path.
#include "host/audio/output.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/audio/sound_test.h"

namespace dsound {
namespace {

using namespace std::chrono_literals;

class OutputTest : public SoundTest {};

TEST_F(OutputTest, MissingXAudio2LogsOneErrorAndEnds) {
  int calls = 0;
  audio::MixerCallback callback = [&](float*, unsigned) { ++calls; };
  EXPECT_FALSE(audio::RunOutput(callback, nullptr, L"no_such_xaudio2.dll"));
  EXPECT_FALSE(callback);  // the thread's callback is destroyed
  EXPECT_EQ(calls, 0);
  int errors = 0;
  for (const std::string& line : LogLines())
    if (line.find("error: audio: XAudio2 unavailable, no sound") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
}

#ifdef _WIN32
TEST_F(OutputTest, StreamPlaysThroughXAudio2) {
  // 100 ms of a 16-bit mono tone in one packet.
  std::vector<int16_t> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i / 24) % 2 ? 8000 : -8000);
  uint32_t s = Stream(0, 1, Pcm16(1, 48000));
  auto p = Packet(Samples16(tone), uint32_t(2 * tone.size()));
  Submit(s, p);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> loud{false};
  bool started = false;
  std::thread output([&] {
    audio::MixerCallback callback = [&](float* out, unsigned frames) {
      EXPECT_EQ(frames, audio::kBlockFrames);
      Mix(out, frames);
      if (out[0] != 0.0f) loud = true;
      ++blocks;
    };
    started = audio::RunOutput(callback, &stop);
  });
  // XAudio2 takes three blocks at once, then one each time it has played one.
  auto end = std::chrono::steady_clock::now() + 5s;
  while (memory::LoadRelaxed32(p.status) != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  stop = true;
  output.join();
  ASSERT_TRUE(started) << "XAudio2 did not start; is ALSA_CONFIG_PATH set to a null device?";
  EXPECT_EQ(memory::Load32(p.status), 0u);
  EXPECT_EQ(memory::Load32(p.completedSize), 2 * tone.size());
  EXPECT_GE(blocks.load(), 10);  // 100 ms of packet takes ten 10 ms blocks
  EXPECT_TRUE(loud.load());
  EXPECT_FALSE(LogContains("XAudio2 unavailable"));
}

// Output on a system with no sound output device at all (Wine whose ALSA has no device to
// open): one error line, silence, and no crash. Only the test run that takes every device
// away (HVN_TEST_NO_SOUND_DEVICE) can see it.
TEST_F(OutputTest, WithoutASoundDeviceLogsOneErrorAndEnds) {
  if (!std::getenv("HVN_TEST_NO_SOUND_DEVICE")) GTEST_SKIP() << "this system may have a sound device";
  // A crash ends the run at once, with its code, instead of waiting for a debugger.
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* e) -> LONG {
    std::fprintf(stderr, "crash: exception %08lX\n", (unsigned long)e->ExceptionRecord->ExceptionCode);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(e->ExceptionRecord->ExceptionCode));
    return EXCEPTION_EXECUTE_HANDLER;
  });
  int calls = 0;
  audio::MixerCallback callback = [&](float*, unsigned) { ++calls; };
  std::atomic<bool> stop{false};
  std::thread output([&] { EXPECT_FALSE(audio::RunOutput(callback, &stop)); });
  output.join();
  SetUnhandledExceptionFilter(nullptr);
  EXPECT_FALSE(callback);
  EXPECT_EQ(calls, 0);
  int errors = 0;
  for (const std::string& line : LogLines())
    if (line.find("error: audio: no sound output device, no sound") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(LogContains("XAudio2 unavailable"));
}
#endif

}  // namespace
}  // namespace dsound
