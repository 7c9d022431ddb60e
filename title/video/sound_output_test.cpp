/*
 * Drives the sound output through its guest entry addresses against fakes of the device library,
 * the allocator and the clock. The fixture's fakes record what the device is told and hand out
 * regions of the real buffer memory, so the tests can check the calls, the track record and the
 * bytes written. Time is the member now, which a test or its fakes move by hand. Tests often set
 * fields of the record directly to reach a state without streaming data first.
 */
#include "title/video/sound_output.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/playback_clock.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using U = uint32_t;

constexpr U kOutputTestBuffer = 0x5550;
constexpr U kOutputTestDevice = 0x6660;

// The DirectSound library as the runtime's sound emulation offers it, over one buffer.
class SoundOutputTest : public testing_guest::GuestTest {
 protected:
  // Play, status, position and rewind get no fake here; a test whose path reaches them installs
  // its own. OwnSoundDevice is 0 unless a test attaches device 0, so opening a track creates no
  // device.
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, U(U)>(libs::kMallocAt, [this](U size) { return Alloc(size); });
    Fake<Cdecl, void(U)>(libs::kFreeAt, [](U) {});
    // Records the device, the flags at +4 and the bits at +14 of the format, then succeeds with a
    // fixed handle. A test that needs a refusal replaces this fake.
    Fake<Stdcall, U(U, U, U, U)>(0x1929C7, [this](U device, U description, U out, U) {
      devices.push_back(device);
      descriptions.push_back(memory::Load32(description + 4));
      formats.push_back(memory::Load16(memory::Load32(description + 12) + 14));
      memory::Store32(out, kOutputTestBuffer);
      return 0u;
    });
    // The lock fake works from this address and size, so it depends on the data being attached
    // before the first lock.
    Fake<Stdcall, U(U, U, U)>(0x19243E, [this](U, U d, U n) {
      data = d;
      size = n;
      return 0u;
    });
    // Splits a range at the buffer's end as the device does: with 100 bytes left after the offset,
    // a lock of 300 gives 100 there and 200 at the start. Without a wrap the second region is 0.
    Fake<Stdcall, U(U, U, U, U, U, U, U, U)>(0x191A32, [this](U, U offset, U bytes, U p1, U b1, U p2, U b2, U) {
      offset %= size;
      U first = std::min(size - offset, bytes);
      memory::Store32(p1, data + offset);
      memory::Store32(b1, first);
      if (p2) memory::Store32(p2, bytes > first ? data : 0);
      if (b2) memory::Store32(b2, bytes > first ? bytes - first : 0);
      return 0u;
    });
    Fake<Stdcall, U(U, U, U, U, U)>(0x190A71, [](U, U, U, U, U) { return 0u; });
    Fake<Stdcall, U(U, U)>(0x191EC6, [](U, U) { return 0u; });
    Fake<Stdcall, U(U, int32_t)>(0x1918F2, [this](U, int32_t v) {
      volumes.push_back(v);
      return 0u;
    });
    Fake<Stdcall, U(U, U)>(0x19192A, [](U, U) { return 0u; });
    // Keeps the bin numbers and leaves out the volume in the second word of each 8-byte pair.
    Fake<Stdcall, U(U, U)>(0x191EE2, [this](U, U record) {
      std::vector<U> bins;
      for (U i = 0; i < memory::Load32(record); ++i) bins.push_back(memory::Load32(memory::Load32(record + 4) + 8 * i));
      mixBins.push_back(bins);
      return 0u;
    });
    Fake<Stdcall, U(U, U)>(0x191946, [](U, U) { return 0u; });
    Fake<Stdcall, U(U)>(0x190A76, [](U) { return 0u; });
    Fake<Stdcall, U(U)>(0x191986, [](U) { return 0u; });
    Fake<Stdcall, U(U, U, U)>(0x192BB5, [](U, U out, U) {
      memory::Store32(out, kOutputTestDevice);
      return 0u;
    });
    Fake<Stdcall, U(U)>(0x190A5B, [this](U device) {
      releasedDevices.push_back(device);
      return 0u;
    });
    // With no counter the playback clock falls back to the tick count, so now is the time in
    // milliseconds that the output sees.
    Fake<Stdcall, U(U)>(libs::kQueryPerformanceFrequencyAt, [](U) { return 0u; });
    Fake<Stdcall, U()>(libs::kGetTickCountAt, [this] { return now; });
    // Makes the next clock reading count as the first, so no time base is carried in from
    // elsewhere.
    PlantU32(0x4ACFB0, 1);
    // With these two factors full level 32767 gives 0 and a tenth of it gives -2000.
    PlantF32(0x1B99C0, 1.0f / 32767.0f);
    PlantF32(0x1CD870, 2000.0f);
    movie = Alloc(sizeof(VideoKitMovie));
    track = Alloc(sizeof(VideoKitTrack));
    SoundDevice = 0x4440;
  }
  // Goes through the registered address, so the calling convention and the order of the arguments
  // are covered too.
  U Open(U rate, U bits, U channels) {
    return guest::CallAt<Cdecl, U(U, U, U, U, U, U)>(c, kDirectSoundTrackOpenAt, track, rate, bits, channels, 0u, movie);
  }
  SoundOutputState& State() { return memory::Ref<SoundOutputState>(track + kTrackOutputOffset); }
  VideoKitTrack& Track() { return memory::Ref<VideoKitTrack>(track); }

  U movie = 0, track = 0, data = 0, size = 0, now = 0x1000;
  std::vector<U> devices, descriptions, formats, releasedDevices;
  std::vector<int32_t> volumes;
  std::vector<std::vector<U>> mixBins;
};

// The first row has 176400 bytes a second: 105840 rounds up to 106496 and 8820 to 8960. Its movie
// lasts 300 / 30 = 10 s, far beyond the buffer, so the prefill is the whole buffer. The third row
// has no frame rate and prefills one chunk of 768. In the last row 3072 and 256 are multiples
// already and stay as they are.
TEST_F(SoundOutputTest, BuffersChunksAndPrefills) {
  struct Case {
    U rate, bits, channels, numerator;
    U buffer, chunk, limit, lowWater, prefill;
    uint8_t silence;
  } cases[] = {{44100, 16, 2, 30, 106496, 8960, 95846, 8960, 106496, 0},
               {11025, 8, 1, 30, 7168, 768, 6451, 1536, 7168, 0x80},
               {11025, 8, 1, 0, 7168, 768, 6451, 1536, 768, 0x80},
               {5120, 8, 1, 30, 3072, 256, 2764, 512, 3072, 0x80}};
  for (const Case& k : cases) {
    VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    m.rateNumerator = k.numerator;
    m.rateDivisor = 1;
    m.frameCount = 300;
    ASSERT_EQ(Open(k.rate, k.bits, k.channels), 1u);
    EXPECT_EQ(State().bufferBytes, k.buffer);
    EXPECT_EQ(State().chunk, k.chunk);
    EXPECT_EQ(State().underrunLimit, k.limit);
    EXPECT_EQ(Track().lowWater, k.lowWater);
    EXPECT_EQ(State().prefill, k.prefill);
    EXPECT_EQ(State().grant, k.prefill);
    EXPECT_EQ(State().buffer, kOutputTestBuffer);
    EXPECT_EQ(size, k.buffer);
    EXPECT_EQ(data, State().memory);
    // The first and the last byte together show that the silence reaches both ends of the buffer.
    EXPECT_EQ(memory::Load8(data), k.silence);
    EXPECT_EQ(memory::Load8(data + k.buffer - 1), k.silence);
    EXPECT_EQ(Track().armed, 1u);
    EXPECT_EQ(Track().canTakeData, kOutputCanTakeDataAt);
    EXPECT_EQ(Track().setMixBinLevels, kSetOutputMixBinLevelsAt);
    EXPECT_EQ(devices.back(), 0x4440u);
    EXPECT_EQ(descriptions.back(), 0xA0u);
    EXPECT_EQ(formats.back(), k.bits);
    // No bins were chosen, so the default six are sent.
    EXPECT_EQ(mixBins.back(), (std::vector<U>{0, 1, 2, 3, 4, 5}));
  }
}

// The grant keeps 1024 bytes before the play cursor, in whole words: 1027 free gives none,
// 1028 gives 4 while a grant is pending.
TEST_F(SoundOutputTest, GrantsKeepAGuardBeforeThePlayCursor) {
  memory::Ref<VideoKitMovie>(movie).rateNumerator = 0;
  Open(44100, 16, 2);
  State().playing = 1;
  // With the cursor time set to now the stored cursors have an age of 0, under the 12 ms period,
  // so the planted play cursor is used and the device is not asked.
  State().cursorTime = PlaybackClock(c);
  State().playCursor = 50000;
  struct Case {
    // pending is the grant left from before. For 20002 free the whole words are 20000, less 1024
    // is 18976, which is over a chunk and needs no pending grant. A refusal leaves the old grant
    // in place.
    U free, pending, answer, grant;
  } cases[] = {{1027, 1, 0, 1}, {1028, 1, 1, 4}, {1028, 0, 0, 0}, {20002, 0, 1, 18976}};
  for (const Case& k : cases) {
    State().writePosition = 50000 - k.free;
    State().grant = k.pending;
    EXPECT_EQ((Call<Stdcall, U(U)>(kOutputCanTakeDataAt, track)), k.answer) << k.free;
    EXPECT_EQ(State().grant, k.grant) << k.free;
    EXPECT_EQ(Track().underrun, 0u);
  }
  // A grant of 90 % of the buffer or more is an underrun: 200 ms of silence at the write
  // cursor, and the write position behind it.
  State().writeCursor = 60000;
  // Free is 50000 + 106496 - 51026 = 105470, and the grant would be 104444, over the limit of
  // 95846. After the silence the write position is 77920 and the second pass grants 77552, so the
  // call ends there.
  State().writePosition = 50000 + 1024 + 2;  // free: all but 1022 bytes
  Call<Stdcall, U(U)>(kOutputCanTakeDataAt, track);
  EXPECT_EQ(Track().underrun, 1u);
  EXPECT_EQ(State().writePosition, 60000u + 2 * 8960);
}

TEST_F(SoundOutputTest, LevelsAndMixBins) {
  Open(22050, 16, 1);
  EXPECT_EQ(OutputVolume(0), kSilentVolume);
  EXPECT_EQ(OutputVolume(-5), kSilentVolume);
  EXPECT_EQ(OutputVolume(32767), 0);
  EXPECT_EQ(OutputVolume(40000), 0);
  // 3277 / 32767 is just over 0.1, whose logarithm times 2000 rounds to -2000.
  EXPECT_EQ(OutputVolume(3277), -2000);
  // Opening the track has already sent a volume, which is dropped here.
  volumes.clear();
  Call<Stdcall, void(U, int32_t)>(kSetOutputVolumeAt, track, 0);
  Call<Stdcall, void(U, int32_t)>(kSetOutputVolumeAt, track, 99999);
  EXPECT_EQ(volumes, (std::vector<int32_t>{kSilentVolume, 0}));
  EXPECT_EQ(State().level, 0x7FFFu);
  U bins = Alloc(48);
  for (U i = 0; i < 12; ++i) memory::Store32(bins + 4 * i, 20 + i);
  // Twelve bins are offered and the first eight kept, which is the length of the array in the
  // record.
  Call<Stdcall, void(U, U, U)>(kSetOutputMixBinsAt, track, bins, 12u);
  EXPECT_EQ(State().mixBinCount, 8u);
  EXPECT_EQ(mixBins.back(), (std::vector<U>{20, 21, 22, 23, 24, 25, 26, 27}));
  // A count of 0 clears the choice and brings the default bins back.
  Call<Stdcall, void(U, U, U)>(kSetOutputMixBinsAt, track, bins, 0u);
  EXPECT_EQ(mixBins.back(), (std::vector<U>{0, 1, 2, 3, 4, 5}));
}

// A start re-arms a stopped output for a fresh prefill; a stop halts the buffer, waits for its
// status to clear, rewinds it and fills it with silence.
TEST_F(SoundOutputTest, StartAndStopRearmTheOutput) {
  memory::Ref<VideoKitMovie>(movie).rateNumerator = 0;
  Open(22050, 16, 1);
  std::vector<std::string> calls;
  U stopResult = 0;
  Fake<Stdcall, U(U)>(0x191986, [&](U b) {
    EXPECT_EQ(b, kOutputTestBuffer);
    calls.push_back("stop");
    return stopResult;
  });
  std::vector<U> statuses;
  Fake<Stdcall, U(U, U)>(0x1919DA, [&](U, U out) {
    // The status word must be cleared before each poll, so that a call that writes nothing reads
    // as stopped.
    EXPECT_EQ(memory::Load32(out), 0u);
    const U v = statuses.empty() ? 0 : statuses.front();
    if (!statuses.empty()) statuses.erase(statuses.begin());
    memory::Store32(out, v);
    calls.push_back("status " + std::to_string(v));
    return 0u;
  });
  Fake<Stdcall, U(U, U)>(0x191A16, [&](U, U offset) {
    calls.push_back("rewind " + std::to_string(offset));
    return 0u;
  });
  const U bytes = State().bufferBytes;
  // armed already: a start answers the armed word and changes nothing
  State().playing = 1, State().writePosition = 640, State().grant = 12;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kStartStopOutputAt, track, 1u)), 1u);
  EXPECT_EQ(State().playing, 1u);
  EXPECT_EQ(State().writePosition, 640u);
  // a stop that succeeds polls the status until it reads 0
  statuses = {1, 2, 0};
  // A pattern other than silence, so that the zero bytes checked below must come from the stop.
  memory::FillGuest(State().memory, 0x5A, bytes);
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kStartStopOutputAt, track, 0u)), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "status 1", "status 2", "status 0", "rewind 0"}));
  EXPECT_EQ(Track().armed, 0u);
  EXPECT_EQ(memory::Load8(State().memory), 0);
  EXPECT_EQ(memory::Load8(State().memory + bytes - 1), 0);
  // stopped: a second stop does nothing
  calls.clear();
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kStartStopOutputAt, track, 0u)), 0u);
  EXPECT_TRUE(calls.empty());
  // a start from stopped: not playing, write from 0, the whole prefill granted again
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kStartStopOutputAt, track, 1u)), 1u);
  EXPECT_EQ(Track().armed, 1u);
  EXPECT_EQ(State().playing, 0u);
  EXPECT_EQ(State().writePosition, 0u);
  EXPECT_EQ(State().grant, State().prefill);
  // The movie has no frame rate, so the prefill is one chunk.
  EXPECT_EQ(State().prefill, State().chunk);
  // a stop the library refuses is not waited for
  stopResult = 0x80004005;
  statuses = {1};
  calls.clear();
  Call<Stdcall, U(U, U)>(kStartStopOutputAt, track, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "rewind 0"}));
  EXPECT_EQ(Track().armed, 0u);
}

// Bin levels: at most eight, each level a volume (0 silent, above 32767 full), handed on as
// (bin, volume) pairs after the mix bins; the factor is kept, at most 0x10000.
TEST_F(SoundOutputTest, BinLevelsAndTheFactor) {
  Open(22050, 16, 1);
  std::vector<std::vector<std::pair<U, int32_t>>> binVolumes;
  Fake<Stdcall, U(U, U)>(0x191946, [&](U b, U record) {
    EXPECT_EQ(b, kOutputTestBuffer);
    std::vector<std::pair<U, int32_t>> pairs;
    for (U i = 0; i < memory::Load32(record); ++i) {
      pairs.push_back({memory::Load32(memory::Load32(record + 4) + 8 * i),
                       int32_t(memory::Load32(memory::Load32(record + 4) + 8 * i + 4))});
    }
    binVolumes.push_back(pairs);
    return 0u;
  });
  const U bins = Alloc(48), levels = Alloc(48);
  // The first eight entries cover silence, a level above the limit, a tenth and full level. The
  // entries of 5 lie past the eighth bin and would show up as further pairs if the count were not
  // cut.
  const int32_t given[12] = {0, 40000, 3277, 32767, 0x7FFF, 3277, 0, 32767, 5, 5, 5, 5};
  for (U i = 0; i < 12; ++i) memory::Store32(bins + 4 * i, 30 + i), memory::Store32(levels + 4 * i, U(given[i]));
  // Opening the track sent the default bins once; clearing leaves the calls made by the setter.
  mixBins.clear();
  Call<Stdcall, void(U, U, U, U)>(kSetOutputMixBinLevelsAt, track, bins, levels, 12u);
  EXPECT_EQ(State().levelBinCount, 8u);
  const std::vector<std::pair<U, int32_t>> expected{{30, kSilentVolume}, {31, 0}, {32, -2000}, {33, 0},
                                                    {34, 0},            {35, -2000}, {36, kSilentVolume}, {37, 0}};
  ASSERT_EQ(binVolumes.size(), 1u);
  EXPECT_EQ(binVolumes[0], expected);
  EXPECT_EQ(mixBins, (std::vector<std::vector<U>>{{0, 1, 2, 3, 4, 5}}));  // the mix bins go first
  // A shorter list replaces the longer one: the count decides what is sent, and the old entries
  // behind it stay unsent.
  Call<Stdcall, void(U, U, U, U)>(kSetOutputMixBinLevelsAt, track, bins, levels, 2u);
  const std::vector<std::pair<U, int32_t>> two{{30, kSilentVolume}, {31, 0}}, one{{30, kSilentVolume}};
  EXPECT_EQ(binVolumes.back(), two);
  Call<Stdcall, void(U, U, U, U)>(kSetOutputMixBinLevelsAt, track, bins, levels, 1u);
  EXPECT_EQ(binVolumes.back(), one);
  binVolumes.clear();
  Call<Stdcall, void(U, U, U, U)>(kSetOutputMixBinLevelsAt, track, bins, levels, 0u);
  // With no bin levels the volume call is left out altogether, not made with an empty list.
  EXPECT_TRUE(binVolumes.empty());

  volumes.clear();
  Call<Stdcall, void(U, int32_t)>(kStoreOutputFactorAt, track, 0x20000);
  EXPECT_EQ(State().factor, 0x10000u);
  Call<Stdcall, void(U, int32_t)>(kStoreOutputFactorAt, track, 0x1234);
  EXPECT_EQ(State().factor, 0x1234u);
  EXPECT_EQ(volumes, (std::vector<int32_t>{0, 0}));  // the level, not the factor, sets the volume
}

// Pause stops a playing buffer; resume plays it again, or starts a prefilled one, which waits for
// the play cursor to move and plays again every 50 ms while it does not.
TEST_F(SoundOutputTest, PauseAndResume) {
  memory::Ref<VideoKitMovie>(movie).rateNumerator = 0;
  Open(22050, 16, 1);
  std::vector<std::string> calls;
  Fake<Stdcall, U(U)>(0x191986, [&](U) { return calls.push_back("stop"), 0u; });
  Fake<Stdcall, U(U, U, U, U)>(0x191962, [&](U b, U a, U d, U flags) {
    EXPECT_EQ(b, kOutputTestBuffer);
    calls.push_back("play " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(flags));
    return 0u;
  });
  // the play cursor stays at 3000 for the first 70 ms, then runs back to the start
  U reads = 0;
  // Each position call takes 10 ms of fake time, and one consistent cursor reading makes three of
  // them, so it takes at least 30 ms.
  Fake<Stdcall, U(U, U, U)>(0x1919F6, [&](U, U play, U write) {
    ++reads;
    now += 10;
    memory::Store32(play, now < 0x1000 + 70 ? 3000u : 100u);
    memory::Store32(write, 5000);
    return 0u;
  });
  struct Case {
    const char* name;
    // playing and grant together pick the branch: a buffer that runs, a prefill with bytes still
    // to write, or, below, a finished prefill.
    U flag, playing, grant;
    std::vector<std::string> calls;
    U result;
  };
  const std::string play = "play 0 0 1";
  for (const Case& k : std::vector<Case>{{"pause playing", 1, 1, 5, {"stop"}, 1},
                                         {"pause prefilling", 1, 0, 5, {}, 1},
                                         {"resume playing", 0, 1, 5, {play}, 0},
                                         {"resume a prefill", 0, 0, 5, {}, 0}}) {
    SCOPED_TRACE(k.name);
    calls.clear();
    // paused starts as the opposite of what is expected, so the check after the call shows that it
    // was written.
    State().playing = k.playing, State().grant = k.grant, State().paused = 1 - k.flag;
    EXPECT_EQ((Call<Stdcall, U(U, U)>(kPauseOutputAt, track, k.flag)), k.result);
    EXPECT_EQ(calls, k.calls);
    EXPECT_EQ(State().paused, k.flag);
    EXPECT_EQ(State().playing, k.playing);
  }
  // resume with the prefill complete: the output starts
  calls.clear();
  State().playing = 0, State().grant = 0, State().paused = 1;
  // Starts the fake time again, so that the play cursor stands at 3000 for the first readings.
  now = 0x1000;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kPauseOutputAt, track, 0u)), 0u);
  EXPECT_EQ(State().playing, 1u);
  EXPECT_EQ(State().paused, 0u);
  // The chunk is 2304. The first comparison comes 60 ms after the start with the cursor still at
  // 3000, over the 50 ms limit, so play is sent a second time. The reading after that gives 100,
  // which becomes the new reference and does not change again; further replays follow until the
  // 2000 ms limit ends the wait. The exact number of calls is therefore left open.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls, std::vector<std::string>(calls.size(), play));
  EXPECT_EQ(State().playCursor, 100u);
  EXPECT_EQ(State().writeCursor, 5000u);
  EXPECT_GT(reads, 0u);
}

// A buffer the device refuses: the memory goes back and the device user is dropped.
TEST_F(SoundOutputTest, AFailedBufferGivesTheMemoryAndTheUserBack) {
  std::vector<U> freedBlocks;
  Fake<Cdecl, void(U)>(libs::kFreeAt, [&](U b) { freedBlocks.push_back(b); });
  // The value is negative as a signed number, which the opener takes as failure, and no handle is
  // written.
  Fake<Stdcall, U(U, U, U, U)>(0x1929C7, [](U, U, U, U) { return 0x88780078u; });
  SoundDeviceUsers = 0;
  OwnSoundDevice = 0;
  EXPECT_EQ(Open(22050, 16, 1), 0u);
  EXPECT_EQ(State().buffer, 0u);
  EXPECT_EQ(State().memory, 0u);
  // The single block is the sound buffer, allocated before the device was asked to create
  // anything.
  EXPECT_EQ(freedBlocks.size(), 1u);
  EXPECT_EQ(SoundDeviceUsers, 0u);
  // The count of open outputs is raised only after a successful creation, so there is nothing to
  // take back.
  EXPECT_EQ(OpenOutputCount, 0u);
}

TEST_F(SoundOutputTest, AttachKeepsItsDeviceWhileOutputsAreOpen) {
  // The mark for no device, from which the first attach takes whatever it is given.
  SoundDevice = 0xFFFFFFFF;
  EXPECT_EQ((Call<Cdecl, U(U)>(kDirectSoundAttachAt, 0x4440u)), kDirectSoundTrackOpenAt);
  EXPECT_EQ(SoundDevice, 0x4440u);
  Open(22050, 16, 1);
  EXPECT_EQ(OpenOutputCount, 1u);
  // The open output uses 0x4440, so another device is refused and the call answers 0.
  EXPECT_EQ((Call<Cdecl, U(U)>(kDirectSoundAttachAt, 0x9990u)), 0u);
  EXPECT_EQ(SoundDevice, 0x4440u);
  Call<Stdcall, void(U)>(kCloseOutputAt, track);
  EXPECT_EQ(OpenOutputCount, 0u);
  // The kit's own device lives while it has users.
  EXPECT_EQ((Call<Cdecl, U(U)>(kDirectSoundAttachAt, 0u)), kDirectSoundTrackOpenAt);
  // The attach creates the kit's device as a trial and, with no output open, gives it up again, so
  // the mark for no device is back although the attach succeeded.
  EXPECT_EQ(SoundDevice, 0xFFFFFFFFu);
  EXPECT_EQ(releasedDevices, std::vector<U>{kOutputTestDevice});
  Open(22050, 16, 1);
  // Opening the track creates the device a second time and passes the new one to the buffer's
  // creation; closing the track drops the last user and releases it. The title's own 0x4440 is not
  // among the released devices.
  EXPECT_EQ(devices.back(), kOutputTestDevice);
  Call<Stdcall, void(U)>(kCloseOutputAt, track);
  EXPECT_EQ(releasedDevices.size(), 2u);
}

TEST_F(SoundOutputTest, CodeSectionsOfEveryIndexAndSuffix) {
  PlantBytes(0x1CB624, {'v', 'k', '_', '_', 0});
  PlantBytes(0x1CD8C0, {'s', 0});
  PlantBytes(0x1CD8C4, {'l', 'l', 0});
  // The table holds guest addresses of strings, here the index in decimal, so the names below show
  // which entry was used.
  for (U i = 0; i < 16; ++i) PlantU32(0x4ACF70 + 4 * i, AllocString(std::to_string(i)));
  std::vector<std::string> freedNames, loaded;
  Fake<Stdcall, U(U)>(libs::kFreeSectionAt, [&](U name) {
    freedNames.push_back(memory::ReadGuestCString(name, 32));
    return 1u;
  });
  Fake<Stdcall, U(U)>(libs::kLoadSectionAt, [&](U name) {
    loaded.push_back(memory::ReadGuestCString(name, 32));
    return 1u;
  });
  Call<Stdcall, void(U, U)>(kVideoKitLoadCodeSectionAt, 0x160u, 0u);
  // 0x160 is 0x20 for the whole table, 0x40 and 0x100. Indices 1 to 15 give four names each, 60 in
  // all, and index 0 gives none.
  ASSERT_EQ(freedNames.size(), 60u);
  EXPECT_EQ(std::vector<std::string>(freedNames.begin(), freedNames.begin() + 4),
            (std::vector<std::string>{"vk__1", "vk__1ll", "vk__1s", "vk__1sll"}));
  EXPECT_EQ(freedNames.back(), "vk__15sll");
  EXPECT_TRUE(loaded.empty());
  // Without 0x40 the name with the long suffix goes twice; a load loads.
  Call<Stdcall, void(U, U)>(kVideoKitLoadCodeSectionAt, 0x103u, 1u);
  EXPECT_EQ(loaded, (std::vector<std::string>{"vk__3", "vk__3ll", "vk__3ll"}));
}

}  // namespace
}  // namespace video
