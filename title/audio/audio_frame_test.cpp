/*
 * Runs the audio start-up, frame and stop routines at their guest addresses, with the routines
 * they call replaced by fakes. Most fakes append a line to a shared log, so a test can compare the
 * order of calls as well as their number; others check arguments or hand out made-up handles. The
 * fixture installs the fakes for the frame steps, and the remaining tests add those they need
 * before the call. Leftover values are planted in guest memory beforehand, so that a field which
 * is never written shows up.
 */
#include "title/audio/audio_frame.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/music_engine.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/libs/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;

class AudioFrameTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Makes a fake that logs a fixed name. It keeps the bare pointer, so the name must outlive the
    // fixture, as a string literal does.
    auto step = [this](const char* name) {
      return [this, name]() { log.push_back(name); };
    };
    // A nonzero answer here makes the frame routine return before any of its steps.
    Fake<Cdecl, uint32_t()>(0x13FDAA, [this]() { return queueFull; });
    Fake<Stdcall, uint32_t()>(0x191A67, [this]() {
      log.push_back("callbacks");
      return 0u;
    });
    Fake<Cdecl, void()>(kMusicFadeStepAt, step("fades"));
    Fake<Cdecl, void()>(0x6D8C7, step("delayed"));
    Fake<Cdecl, void()>(dispatch::TitleEntry(13, 0x907), step("overlay"));
    Fake<Cdecl, void()>(kServiceMusicStreamsAt, step("streams"));
    Fake<Cdecl, void()>(kUpdateVoicesAt, step("voices"));
    Fake<Cdecl, void()>(kUpdateAmbientMusicAt, step("ambient"));
    Fake<Cdecl, uint32_t(uint32_t)>(kMusicChannelQueuedFlagsAt, [this](uint32_t channel) {
      EXPECT_EQ(channel, 0u);
      return channel0Flags;
    });
    // Logs both factors as they stand at the moment of the call, which shows what had been written
    // before each application. std::to_string gives six decimals, hence texts such as 0.500000.
    Fake<Cdecl, void()>(kApplyMusicVolumesAt, [this]() {
      log.push_back("volumes " + std::to_string(memory::LoadF32(kMusicChannelVolume)) + " " +
                    std::to_string(memory::LoadF32(kMusicChannelVolume + 4)));
    });
  }
  // The log is cleared first, so the result holds the steps of a single frame.
  std::vector<std::string> Frame() {
    log.clear();
    Call<Cdecl, void()>(0x6DBB8);
    return log;
  }
  std::vector<std::string> log;
  uint32_t queueFull = 0;
  uint32_t channel0Flags = 0;
};

TEST_F(AudioFrameTest, AFrameRunsItsStepsInOrderAndServesTheStreamsEveryFourth) {
  SoundVolumeSetting = 0.5f;
  // Differs from the setting of 0.5, so the 0.500000 in the log proves that the frame replaced it.
  memory::StoreF32(kMusicChannelVolume, 0.75f);
  const std::vector<std::string> full = {"callbacks", "fades",  "delayed", "overlay", "streams",
                                         "voices",    "ambient", "volumes 0.500000 0.000000"};
  EXPECT_EQ(Frame(), full);
  EXPECT_EQ(AudioFrameCounter.Get(), 1u);
  std::vector<std::string> without = full;
  // Index 4 is the "streams" step, which is absent at counts 1, 2 and 3.
  without.erase(without.begin() + 4);
  for (int frame = 1; frame < 4; ++frame) EXPECT_EQ(Frame(), without) << frame;
  // A frame skipped for a full platform queue does nothing and does not shift the service.
  queueFull = 1;
  EXPECT_TRUE(Frame().empty());
  // The count is still 4 after the skipped frame, and 4 & 3 is 0, so the next frame serves the
  // streams.
  EXPECT_EQ(AudioFrameCounter.Get(), 4u);
  queueFull = 0;
  EXPECT_EQ(Frame(), full);
  // Foreground music queued on channel 0 keeps the factor set for it.
  channel0Flags = 0x21;
  memory::StoreF32(kMusicChannelVolume, 0.75f);
  EXPECT_EQ(Frame().back(), "ambient");
  EXPECT_EQ(memory::LoadF32(kMusicChannelVolume), 0.75f);
}

TEST_F(AudioFrameTest, TheStartSuppressionCountsDownOncePerFrame) {
  SampleStartSuppression = 2;
  Frame();
  EXPECT_EQ(SampleStartSuppression.Get(), 1u);
  Frame();
  // A third frame, with the value already at zero, shows that it does not wrap.
  Frame();
  EXPECT_EQ(SampleStartSuppression.Get(), 0u);
}

TEST_F(AudioFrameTest, StartUpCreatesTheDeviceBuffersAndStreams) {
  // The members up to perSecond are filled by position from the fake, so their order must match
  // the list there. Volume starts at 1 and frequency at 0, values the routine does not set, so
  // that a missing call is noticed.
  struct Stream {
    uint32_t flags, limit, callback;
    uint16_t tag, channels, blockAlign, bits, extra, perBlock;
    uint32_t rate, perSecond;
    int32_t volume = 1;
    uint32_t frequency = 0;
  };
  // The fakes below hold these locals by reference, so they must stay alive until the start-up
  // call has returned.
  std::vector<Stream> streams;
  std::vector<uint32_t> headrooms, allocations;
  uint32_t buffersMade = 0;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x192BB5, [](uint32_t guid, uint32_t out, uint32_t outer) {
    EXPECT_EQ(guid, 0u);
    EXPECT_EQ(outer, 0u);
    memory::Store32(out, 0xD000);
    return 0u;
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x1929C7, [&](uint32_t device, uint32_t d, uint32_t out, uint32_t) {
        EXPECT_EQ(device, 0xD000u);
        EXPECT_EQ(memory::Load32(d), 24u);
        EXPECT_EQ(memory::Load32(d + 4), 0u);
        EXPECT_EQ(memory::Load32(d + 8), 0u);
        EXPECT_EQ(memory::Load32(d + 16), 0u);
        uint32_t f = memory::Load32(d + 12);
        EXPECT_EQ(memory::Load16(f), 0x69u);
        EXPECT_EQ(memory::Load16(f + 2), 1u);
        EXPECT_EQ(memory::Load32(f + 4), 48000u);
        EXPECT_EQ(memory::Load32(f + 8), 27000u);
        EXPECT_EQ(memory::Load16(f + 12), 36u);
        EXPECT_EQ(memory::Load16(f + 14), 4u);
        EXPECT_EQ(memory::Load16(f + 16), 2u);
        EXPECT_EQ(memory::Load16(f + 18), 64u);
        // The last buffer cannot be made.
        if (++buffersMade == 48) return 0x8007000Eu;
        // The nth buffer gets 0xB000 + n, so slot 0 holds 0xB001. The 48th call fails without
        // writing here, which leaves it to the routine to clear that slot.
        memory::Store32(out, 0xB000 + buffersMade);
        return 0u;
      });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x19192A, [&](uint32_t buffer, uint32_t headroom) {
    EXPECT_EQ(headroom, 2u);
    headrooms.push_back(buffer);
    return 0u;
  });
  // Deliberately 16 bytes past a 64-byte boundary, so that the rounding of the ring's start has
  // something to do.
  uint32_t nextBlock = 0x100010;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kAllocatePhysicalMemoryAt, [&](uint32_t size, uint32_t highest, uint32_t alignment, uint32_t protect) {
        EXPECT_EQ(highest, 0xFFFFFFFFu);
        EXPECT_EQ(alignment, 0u);
        EXPECT_EQ(protect, 4u);
        allocations.push_back(size);
        uint32_t block = nextBlock;
        // Filled with 0xCC so that the zero read later can only come from the routine's own
        // clearing.
        memory::FillGuest(block, 0xCC, size);
        nextBlock += 0x100000;
        return block;
      });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x1929EB, [&](uint32_t device, uint32_t d, uint32_t out, uint32_t outer) {
        EXPECT_EQ(device, 0xD000u);
        EXPECT_EQ(outer, 0u);
        uint32_t f = memory::Load32(d + 8);
        // Read during the call, because the routine uses the same description and format memory
        // again for the next channel.
        streams.push_back({memory::Load32(d), memory::Load32(d + 4), memory::Load32(d + 12), memory::Load16(f),
                           memory::Load16(f + 2), memory::Load16(f + 12), memory::Load16(f + 14),
                           memory::Load16(f + 16), memory::Load16(f + 18), memory::Load32(f + 4),
                           memory::Load32(f + 8)});
        // The entry has already been added, so the first stream is 0xC001; the volume and
        // frequency fakes subtract that to find their index.
        memory::Store32(out, 0xC000 + uint32_t(streams.size()));
        return 0u;
      });
  Fake<Stdcall, uint32_t(uint32_t, int32_t)>(0x1918A0, [&](uint32_t stream, int32_t volume) {
    streams[stream - 0xC001].volume = volume;
    return 0u;
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x191E74, [&](uint32_t stream, uint32_t frequency) {
    streams[stream - 0xC001].frequency = frequency;
    return 0u;
  });
  Fake<Cdecl, void()>(kResetMusicChannelsAt, [this]() { log.push_back("reset channels"); });
  Fake<Cdecl, void()>(0x6CCBA, [this]() { log.push_back("channel 2"); });
  SoundVolumeSetting = 0.5f;
  SampleBytesHeld = 77;
  SampleDuplicateCheck = 0;
  // A leftover in the slot whose creation fails; it must end up as 0.
  memory::Store32(kSoundBuffers + 4 * 47, 0x1234);
  memory::Store16(kSoundBufferSlots + 12 * 5, kSlotPlaying);
  Call<Cdecl, void(float)>(0x6D929, 3.0f);

  EXPECT_EQ(SoundDevice.Get(), 0xD000u);
  EXPECT_EQ(memory::Load32(kSoundBuffers), 0xB001u);
  // Slot 46 holds the 47th buffer, the last one that could be made.
  EXPECT_EQ(memory::Load32(kSoundBuffers + 4 * 46), 0xB000u + 47);
  EXPECT_EQ(memory::Load32(kSoundBuffers + 4 * 47), 0u);
  // One headroom call for each buffer made, and none for the failed slot.
  EXPECT_EQ(headrooms.size(), 47u);
  EXPECT_EQ(memory::Load16(kSoundBufferSlots + 12 * 5), 0u);
  EXPECT_EQ(SampleBytesHeld.Get(), 0u);
  EXPECT_EQ(SampleDuplicateCheck.Get(), 1u);

  ASSERT_EQ(streams.size(), 3u);
  struct Expected { uint16_t channels; uint32_t rate; };
  const Expected expected[3] = {{2, 22000}, {1, 24000}, {2, 24000}};
  for (uint32_t ch = 0; ch < 3; ++ch) {
    const Stream& s = streams[ch];
    uint16_t align = uint16_t(36 * expected[ch].channels);
    EXPECT_EQ(s.flags, 0x40000000u);
    EXPECT_EQ(s.limit, 16u);
    EXPECT_EQ(s.callback, 0u);
    EXPECT_EQ(s.tag, 0x69u);
    EXPECT_EQ(s.channels, expected[ch].channels);
    EXPECT_EQ(s.rate, expected[ch].rate);
    EXPECT_EQ(s.blockAlign, align);
    // 72 * 22000 / 64 = 24750, 36 * 24000 / 64 = 13500 and 72 * 24000 / 64 = 27000.
    EXPECT_EQ(s.perSecond, align * expected[ch].rate / 64);
    EXPECT_EQ(s.bits, 4u);
    EXPECT_EQ(s.perBlock, 64u);
    EXPECT_EQ(s.volume, 0);
    EXPECT_EQ(s.frequency, expected[ch].rate);
    const MusicChannelState& state = MusicChannel(ch);
    uint32_t ring = memory::Load32(kMusicRingSizes + 4 * ch);
    // 4160 is 64 bytes for alignment and 2048 on each side.
    EXPECT_EQ(allocations[ch], ring + 4160);
    EXPECT_EQ(state.stream, 0xC001 + ch);
    EXPECT_EQ(state.ringSize, ring);
    // The block lies at 16 past a 64-byte boundary: the ring starts at the next one plus 2048.
    uint32_t block = 0x100010 + 0x100000 * ch;
    EXPECT_EQ(state.ringBase, block + 48 + 2048);
    // The last byte of the allocation, so the clearing covers the slack behind the ring too.
    EXPECT_EQ(memory::Load8(block + ring + 4159), 0u);
  }
  // Channel 1 gets its factor first, so the first volume step still shows 0 for channel 0.
  EXPECT_EQ(log, (std::vector<std::string>{"reset channels", "channel 2", "volumes 0.000000 0.500000",
                                           "volumes 0.500000 0.500000"}));
  // One sample from each filled table. Both are read as signed, without which -5 would come back
  // as 251.
  EXPECT_EQ(int8_t(memory::Load8(kSoundCategoryLimits + 91)), -5);
  EXPECT_EQ(int16_t(memory::Load16(kSoundCategoryLevels + 2 * 57)), 193);
}

TEST_F(AudioFrameTest, StopsAndTheLevelRelease) {
  Fake<Stdcall, void(uint32_t)>(0x6BA4B, [this](uint32_t ch) { log.push_back("stop music " + std::to_string(ch)); });
  Fake<Cdecl, void()>(kStopAllVoicesAt, [this]() { log.push_back("stop voices"); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
  Fake<Cdecl, void(uint32_t)>(0x6AE3C, [this](uint32_t ch) { log.push_back("null " + std::to_string(ch)); });
  Call<Cdecl, void()>(0x6CA36);
  // Three music channels, one call for all the voices, and 48 buffer slots.
  ASSERT_EQ(log.size(), 3u + 1 + 48);
  EXPECT_EQ(log[0], "stop music 0");
  EXPECT_EQ(log[2], "stop music 2");
  EXPECT_EQ(log[3], "stop voices");
  EXPECT_EQ(log[4], "stop 0");
  EXPECT_EQ(log.back(), "stop 47");

  // Samples of levels 3, 1, 1 released down to level 1.
  const int8_t levels[3] = {3, 1, 1};
  for (uint32_t i = 0; i < 3; ++i) {
    Ptr<SoundSample> s = kSoundSamples + 16 * i;
    s->level = levels[i];
    // Sizes 0x100, 0x200 and 0x400 add up to the 0x700 stored below. Each is a separate bit, so
    // the remaining total tells which samples were kept.
    s->residentSize = 0x100u << i;
  }
  SampleCount = 3;
  SampleBytesHeld = 0x700;
  SamplesOverlayPaused = 1;
  SampleDuplicateCheck = 0;
  SampleRemovalEnabled = 1;
  // A word inside the fourth 36-byte delayed entry, to show that the clearing reaches past the
  // first one.
  memory::Store32(kDelayedSamples + 36 * 3 + 28, 99);
  log.clear();
  Call<Cdecl, void(int32_t)>(0x6CA99, 1);
  // The level 3 sample at index 0 stays with its 0x100 bytes, and the two at level 1 go.
  EXPECT_EQ(SampleCount.Get(), 1u);
  EXPECT_EQ(SampleBytesHeld.Get(), 0x100u);
  EXPECT_EQ(SamplesOverlayPaused.Get(), 0u);
  EXPECT_EQ(SampleDuplicateCheck.Get(), 1u);
  EXPECT_EQ(SampleRemovalEnabled.Get(), 0u);
  EXPECT_EQ(memory::Load32(kDelayedSamples + 36 * 3 + 28), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"stop voices", "null 0", "null 1", "null 2"}));
  // Nothing at or below level 0: the count stays.
  Call<Cdecl, void(int32_t)>(0x6CA99, 0);
  EXPECT_EQ(SampleCount.Get(), 1u);
}

TEST_F(AudioFrameTest, TheVoiceResetFreesEveryVoiceAndFlushesTheStreams) {
  std::vector<uint32_t> flushed;
  Fake<Cdecl, void(uint32_t, uint32_t)>(kMusicCommandAt, [&](uint32_t code, uint32_t message) {
    EXPECT_EQ(code, 0x60u);
    // The channel is read while the call runs, since the routine writes the next one into the same
    // message.
    flushed.push_back(memory::Load32(message));
  });
  for (uint32_t i = 0; i < kVoiceCount; ++i) memory::Store8(kSoundVoices + 80 * i + 4, 1);
  // A word elsewhere in voice 3, which must survive because the reset clears one byte per voice.
  memory::Store32(kSoundVoices + 80 * 3 + 40, 0x5555);
  Call<Cdecl, void()>(kResetSoundVoicesAt);
  for (uint32_t i = 0; i < kVoiceCount; ++i) EXPECT_EQ(memory::Load8(kSoundVoices + 80 * i + 4), 0u) << i;
  EXPECT_EQ(memory::Load32(kSoundVoices + 80 * 3 + 40), 0x5555u);
  EXPECT_EQ(flushed, (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace audio
