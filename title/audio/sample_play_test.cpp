/*
 * Exercises sample starts, delayed starts, overlay pauses and start suppression in guest memory,
 * with fakes in place of the sound buffer calls. SetUp gives each slot a numbered buffer handle
 * and installs fakes that write buffer commands to log as text, so tests can compare commands and
 * their order as strings. Samples pass through the real registration first, which fills the header
 * and data table that a start depends on. Tests steer the outcome through busy, overlay and the
 * guest globals.
 */
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kPlaySampleAt = 0x6CE7F;
constexpr uint32_t kRegisterSampleAt = 0x6C318;
constexpr uint32_t kStartDelayedAt = 0x6D8C7;  // the image's entry
constexpr uint32_t kPauseForOverlayAt = dispatch::TitleEntry(13, 0x907);
constexpr uint32_t kSuppressAt = dispatch::TitleEntry(13, 0x908);

// A recording DirectSound: buffer b's status is playing while b is in `busy`.
class SamplePlayTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    SoundVolumeSetting = 1.0f;  // the options' full volume
    // Handles are 0xB000 plus the slot number, so Log can subtract 0xB000 and print the slot:
    // 0xB005 appears as 5.
    for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) memory::Store32(kSoundBuffers + 4 * s, 0xB000 + s);
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1919DA, [this](uint32_t b, uint32_t status) {
      memory::Store32(status, busy.count(b) ? 1u : 0u);
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x19243E, [this](uint32_t b, uint32_t data, uint32_t n) {
      Log(b, "data " + std::to_string(data) + " " + std::to_string(n));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, int32_t)>(0x19190E, [this](uint32_t b, int32_t p) {
      Log(b, "pitch " + std::to_string(p));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x191962, [this](uint32_t b, uint32_t r1,
                                                                                   uint32_t r2, uint32_t f) {
      Log(b, "play " + std::to_string(r1) + " " + std::to_string(r2) + " " + std::to_string(f));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x19199E, [this](uint32_t b, uint32_t mode) {
      Log(b, "pause " + std::to_string(mode));
      return 0u;
    });
    // Reads the block SetSlotLevels builds: the word at +4 points to two bin and level pairs, so
    // the levels lie at +4 and +12 of the pairs. They are printed signed, since levels are 0 or
    // negative.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x191EE2, [this](uint32_t b, uint32_t mix) {
      uint32_t pairs = memory::Load32(mix + 4);
      Log(b, "bins " + std::to_string(int32_t(memory::Load32(pairs + 4))) + " " +
                 std::to_string(int32_t(memory::Load32(pairs + 12))));
      return 0u;
    });
    Fake<Stdcall, void(uint32_t)>(0x6BA4B, [this](uint32_t ch) { log.push_back("music stop " + std::to_string(ch)); });
    Fake<Cdecl, int32_t()>(0x4617F, [this]() { return overlay; });
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      return std::sqrt(x * x + y * y + z * z);
    });
    // The listener at the origin with its x axis along world x.
    memory::StoreF32(core::kSceneViewMatrix, 1.0f);
    // Clearing the precision field selects 24-bit x87 results. The optional delays the change to
    // the end of SetUp and holds it until the fixture is destroyed.
    mainThread.emplace(uint16_t(fpu::kInitialControlWord & ~fpu::kPrecisionMask));
  }
  void Log(uint32_t b, const std::string& what) { log.push_back(std::to_string(b - 0xB000) + " " + what); }
  // Plants just the header fields registration reads. The rate doubles as bytes per second, so 720
  // bytes at 24000 last 0.03 s. A resident size of 0 leaves the byte budget unused. The returned
  // header then holds the sample's table index in its first word.
  uint32_t Sample(const std::string& name, uint32_t rate, uint32_t size = 720) {
    uint32_t h = Alloc(64 + size);
    PlantU16(h + 20, 0x69);
    PlantU32(h + 24, rate);
    PlantU32(h + 28, rate);
    PlantU32(h + 44, size);
    Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kRegisterSampleAt, AllocString(name), h, 0u, 0u);
    return h;
  }
  // A position of 0 means no position; otherwise it is the guest address of three floats, as At
  // makes.
  int32_t Play(uint32_t h, uint32_t position, float pitch = 1.0f, float volume = 1.0f, float delay = 0.0f) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, float, float, float)>(kPlaySampleAt, h, position, pitch, volume, delay);
  }
  uint32_t At(float x, float y, float z) {
    uint32_t p = Alloc(12);
    memory::StoreF32(p, x), memory::StoreF32(p + 4, y), memory::StoreF32(p + 8, z);
    return p;
  }
  Ptr<SoundBufferSlot> Slot(uint32_t i) { return kSoundBufferSlots + i * sizeof(SoundBufferSlot); }
  std::map<uint32_t, int> busy;
  std::vector<std::string> log;
  int32_t overlay = 0;
  std::optional<fpu::ScopedControlWord> mainThread;
};

TEST_F(SamplePlayTest, AStartTakesTheFirstIdleSlot) {
  uint32_t h = Sample("a.xxx", 24000);
  busy[0xB000] = 1;
  EXPECT_EQ(Play(h, 0), 1);
  EXPECT_EQ(Slot(1)->flags, kSlotPlaying);
  EXPECT_EQ(Slot(1)->ownerVoice, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"1 bins 0 0", "1 data " + std::to_string(h + 48) + " 720",
                                           "1 pitch -4096", "1 play 0 0 2"}));
  for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) busy[0xB000 + s] = 1;
  EXPECT_EQ(Play(h, 0), -1);
  // A slot without a buffer counts as free.
  memory::Store32(kSoundBuffers + 4 * 5, 0);
  EXPECT_EQ(Play(h, 0), 5);
  EXPECT_EQ(Slot(5)->flags, kSlotPlaying);
}

TEST_F(SamplePlayTest, BeyondTheFarDistanceAOneShotIsRefusedALoopStartsSilent) {
  uint32_t shot = Sample("a.xxx", 48000);
  // The marker is read from guest memory so the name matches the text registration searches for.
  uint32_t loop = Sample("x" + memory::ReadGuestCString(kSampleLoopMarker, 16) + ".xxx", 48000);
  uint32_t far = At(kSoundFarDistance() * 2, 0.0f, 0.0f);
  EXPECT_EQ(Play(shot, far), -1);
  log.clear();
  // The loop gets slot 0, which shows that the refused one-shot claimed none. Its gain of 0 maps
  // to -4900, and the last play argument is 3 where a one-shot has 2.
  EXPECT_EQ(Play(loop, far), 0);
  EXPECT_EQ(Slot(0)->flags, kSlotPlaying | kSlotLooping);
  EXPECT_EQ(log.front(), "0 bins -4900 -4900");
  EXPECT_EQ(log.back(), "0 play 0 0 3");
}

TEST_F(SamplePlayTest, PanningFollowsTheListenersXAxis) {
  uint32_t h = Sample("a.xxx", 48000);
  // Within the near distance the gain is whole: to the right, left = 1 - p and right = 1 + p
  // with p = x / far; the right side is limited to 0.
  float x = kSoundNearDistance() / 2;
  ASSERT_EQ(Play(h, At(x, 0.0f, 0.0f)), 0);
  double p = double(x) / double(kSoundFarDistance());
  int left = 0, right = 0;
  // For example p = 0.1 gives 2000 * log10(0.9) = -91.5 on the left, truncated to -91, hence the
  // tolerance of 1; the right gain of 1.1 would be +82 and is cut to 0.
  ASSERT_EQ(std::sscanf(log.front().c_str(), "0 bins %d %d", &left, &right), 2);
  EXPECT_NEAR(left, 2000.0 * std::log10(1.0 - p), 1.0);
  EXPECT_EQ(right, 0);
}

TEST_F(SamplePlayTest, RefusalsLeaveNothingStarted) {
  uint32_t h = Sample("a.xxx", 48000);
  // The routine takes seconds and stores frames, so 3 / rate seconds must come out as 3.
  Call<Cdecl, void(float)>(kSuppressAt, 3.0f / kAudioFrameRate());
  EXPECT_EQ(SampleStartSuppression.Get(), 3u);
  EXPECT_EQ(Play(h, 0), -1);
  // Cleared so the next refusals come from the samples themselves.
  SampleStartSuppression = 0;
  uint32_t empty = Sample("e.xxx", 48000, 0);
  EXPECT_EQ(Play(empty, 0), -1);
  uint32_t silent = Sample("s.xxx", 48000);
  // The header's first word indexes the data table. A zero there is the state registration leaves
  // when a sample does not fit the budget.
  memory::Store32(kSampleData + 4 * memory::Load32(silent), 0);
  EXPECT_EQ(Play(silent, 0), -1);
  for (const std::string& line : log) EXPECT_EQ(line.find("play"), std::string::npos) << line;
}

TEST_F(SamplePlayTest, ADelayedStartWaitsForItsFrame) {
  uint32_t h = Sample("a.xxx", 48000);
  CurrentSoundVoice = 4;
  AudioFrameCounter = 10;
  EXPECT_EQ(Play(h, At(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, 0.5f), -1);
  // Reset so that the owner seen later can only come from the record.
  CurrentSoundVoice = -1;
  Ptr<DelayedSample> r = 0x436818;  // the image's table of scheduled samples
  // The scale is negative, so the subtraction moves forward: at -60, 0.5 s gives -30 frames and 10
  // - (-30) = 40, by unsigned wraparound.
  uint32_t due = 10 - uint32_t(int32_t(0.5f * kSampleDelayScale()));
  EXPECT_EQ(r->dueFrame, due);
  EXPECT_EQ(r->ownerVoice, 4);
  EXPECT_EQ(r->hasPosition, 1u);
  AudioFrameCounter = due - 1;
  Call<Cdecl, void()>(kStartDelayedAt);
  EXPECT_TRUE(log.empty());
  AudioFrameCounter = due;
  Call<Cdecl, void()>(kStartDelayedAt);
  EXPECT_EQ(r->dueFrame, 0u);
  EXPECT_EQ(Slot(0)->ownerVoice, 4);
  EXPECT_EQ(log.back(), "0 play 0 0 2");
  EXPECT_EQ(CurrentSoundVoice.Get(), -1);
  // With every record waiting, a further delayed start is dropped.
  auto record = [](uint32_t i) { return Ptr<DelayedSample>(kDelayedSamples + i * sizeof(DelayedSample)); };
  // Distinct non-zero frames mark every record as taken. A delayed start returns -1 whether it is
  // kept or dropped, so the unchanged frames are the proof.
  for (uint32_t i = 0; i < kDelayedSampleCount; ++i) record(i)->dueFrame = 100 + i;
  EXPECT_EQ(Play(h, 0, 1.0f, 1.0f, 0.5f), -1);
  for (uint32_t i = 0; i < kDelayedSampleCount; ++i) EXPECT_EQ(record(i)->dueFrame, 100 + i) << i;
}

TEST_F(SamplePlayTest, AnOverlayPausesAllButUnpausableSlots) {
  Slot(0)->flags = kSlotPlaying;
  Slot(1)->flags = kSlotPlaying | kSlotUnpausable;
  Slot(2)->flags = kSlotHeld;
  overlay = 1;
  Call<Cdecl, void()>(kPauseForOverlayAt);
  // A second call under the same overlay must add nothing to the log: the pauses and the music
  // stop belong to the change alone.
  Call<Cdecl, void()>(kPauseForOverlayAt);
  EXPECT_EQ(log, (std::vector<std::string>{"0 pause 1", "2 pause 1", "music stop 1"}));
  EXPECT_EQ(Slot(0)->flags, kSlotPlaying | kSlotOverlayPaused);
  log.clear();
  overlay = 0;
  Call<Cdecl, void()>(kPauseForOverlayAt);
  EXPECT_EQ(log, (std::vector<std::string>{"0 pause 0", "2 pause 0"}));
  // The overlay bit is taken back while the held bit survives.
  EXPECT_EQ(Slot(2)->flags, kSlotHeld);
  EXPECT_EQ(SamplesOverlayPaused.Get(), 0u);
}

}  // namespace
}  // namespace audio
