/*
 * Runs the track set-up, job, feeding, silence, lookup and start/stop code on a movie built by
 * hand in guest memory, with fakes in place of the sound driver. The fakes sit at guest addresses
 * planted in the track records and note what they are given; the tests compare those notes and the
 * changed fields with values worked out by hand. The set-up tests must fill the file's track
 * arrays and the requested ids before each open, while the later tests write the fields they need
 * directly.
 */
#include "title/video/movie_tracks.h"

#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/audio_decoder.h"
#include "title/video/entries.h"
#include "title/video/file_reader.h"
#include "title/video/movie_record.h"
#include "title/video/test_kit_memory.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using U = uint32_t;

// A track holds its operations as 32-bit guest addresses, so each fake needs an address of its
// own.
constexpr U kTracksTestOpener = 0x12600;
constexpr U kTracksTestClose = 0x12640;
constexpr U kTracksTestCanTake = 0x12680;
constexpr U kTracksTestBegin = 0x126C0;
constexpr U kTracksTestEnd = 0x12700;
constexpr U kTracksTestStartStop = 0x12740;
constexpr U kTracksTestLevel = 0x12780;

// The arguments of one opener call in their order, so that a whole call is compared at once.
struct Opened {
  U track, rate, bits, channels, flags, movie;
  bool operator==(const Opened&) const = default;
};

class MovieTracksTest : public video_testing::KitMemoryTest {
 protected:
  void SetUp() override {
    KitMemoryTest::SetUp();
    for (U b = 0; b < 25; ++b) PlantU32(0x4ACFC8 + 4 * b, 100 + 1000 * b);
    PlantF32(0x1B4944, 2.0f);
    // The opener gets the record's address and writes the driver's part into it. The latency is
    // read at each call, so a test can change it between two set-ups.
    Fake<Cdecl, U(U, U, U, U, U, U)>(kTracksTestOpener, [this](U track, U rate, U bits, U channels, U flags, U movie) {
      opened.push_back({track, rate, bits, channels, flags, movie});
      VideoKitTrack& t = memory::Ref<VideoKitTrack>(track);
      t.close = kTracksTestClose;
      t.latency = latency;
      return 1u;
    });
    Fake<Stdcall, void(U)>(kTracksTestClose, [this](U track) { closedTracks.push_back(track); });
    movie = Alloc(sizeof(VideoKitMovie));
    VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    m.frameCount = 300;
    // Equal header and playing rates leave the sample rates unscaled; a test that wants scaling
    // changes only the playing pair.
    m.rateNumerator = m.headerRateNumerator = 30;
    m.rateDivisor = m.headerRateDivisor = 1;
    m.flags = 0x204400;
    m.tracks = Alloc(8 * sizeof(VideoKitTrack));
    // Room for eight 4-byte indices, matching the eight records above.
    m.openedTracks = Alloc(32);
  }
  // The file's tracks: ring sizes, formats and ids.
  void FileTracks(std::vector<U> sizes, std::vector<U> formats, std::vector<U> ids) {
    // The count comes from the ids alone, so sizes and formats must be at least as long as ids.
    VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    m.fileTrackCount = U(ids.size());
    m.trackSizes = Alloc(4 * U(ids.size()));
    m.trackFormats = Alloc(4 * U(ids.size()));
    m.trackIds = Alloc(4 * U(ids.size()));
    for (U k = 0; k < ids.size(); ++k) {
      memory::Store32(m.trackSizes + 4 * k, sizes[k]);
      memory::Store32(m.trackFormats + 4 * k, formats[k]);
      memory::Store32(m.trackIds + 4 * k, ids[k]);
    }
  }
  void Request(std::vector<U> ids) {
    RequestedTrackCount = U(ids.size());
    for (U i = 0; i < ids.size(); ++i) memory::Store32(RequestedTrackIds + 4 * i, ids[i]);
  }
  VideoKitMovie& Movie() { return memory::Ref<VideoKitMovie>(movie); }
  VideoKitTrack& TrackRecord(U j) { return memory::Ref<VideoKitTrack>(Movie().tracks + sizeof(VideoKitTrack) * j); }
  // Each entry is the index of the file track behind the opened track at that place, which shows
  // both the choice and its order.
  std::vector<U> List() {
    std::vector<U> l;
    for (U i = 0; i < Movie().openedTrackCount; ++i) l.push_back(memory::Load32(Movie().openedTracks + 4 * i));
    return l;
  }

  U movie = 0, latency = 0;
  std::vector<Opened> opened;
  std::vector<U> closedTracks;
};

TEST_F(MovieTracksTest, RequestedIdsPickTheFileTracks) {
  const U mono = kTrackPlayable | 22050;
  struct Case {
    // Id 7 matches nothing and is skipped, 5 asked for twice opens file track 1 twice, and an
    // empty request opens nothing.
    std::vector<U> fileIds, requested, list;
  } cases[] = {{{0, 5}, {7, 0}, {0}}, {{0, 5}, {5, 5}, {1, 1}}, {{0, 5}, {}, {}}};
  for (const Case& k : cases) {
    opened.clear();
    TrackOpenFunction = kTracksTestOpener;
    FileTracks({1000, 1000}, {mono, mono}, k.fileIds);
    Request(k.requested);
    SetUpMovieTracks(c, movie);
    EXPECT_EQ(List(), k.list);
    EXPECT_EQ(opened.size(), k.list.size());
    // Set-up puts the request back to the single id 0, so a choice holds for one open and has to
    // be made again before the next.
    EXPECT_EQ(RequestedTrackCount, 1u);
    EXPECT_EQ(memory::Load32(RequestedTrackIds), 0u);
  }
}

// Header rate 30/1 played at 30000/1001: a 22050 Hz track opens at 22028 Hz. Prefill of a
// 44100 Hz stereo track on an output of no latency: 132300 bytes; 300 frames at 30/1 keep to
// whole blocks up to frame 278. A format without a playable bit is dropped without trace.
TEST_F(MovieTracksTest, TrackRatesPrefillsAndLastBlockFrames) {
  TrackOpenFunction = kTracksTestOpener;
  Movie().rateNumerator = 30000;
  Movie().rateDivisor = 1001;
  FileTracks({0x30001, 200000, 5000}, {kTrackCosineKind | 22050, kTrackPlayable | kTrackStereo | kTrackSixteenBit | 44100, 0x40000000 | 22050},
             {3, 4, 5});
  // Id 5 is asked for first but dropped, so ids 3 and 4 move up into records 0 and 1 and leave no
  // gap.
  Request({5, 3, 4});
  SetUpMovieTracks(c, movie);
  ASSERT_EQ(opened.size(), 2u);
  // 22050 x 30000 / (1001 x 30) is 22027.97, so the rate is rounded to the nearest and not cut
  // off; likewise 44055.94 gives 44056 below.
  EXPECT_EQ(opened[0], (Opened{Movie().tracks, 22028, 8, 1, 0x204400, movie}));
  EXPECT_EQ(opened[1], (Opened{Movie().tracks + 380, 44056, 16, 2, 0x204400, movie}));
  EXPECT_EQ(List(), (std::vector<U>{0, 1}));
  // Ring sizes go up to a multiple of 256: 0x30001 becomes 0x30100.
  EXPECT_EQ(TrackRecord(0).ringSize, 0x30100u);
  EXPECT_EQ(TrackRecord(0).eightBit, 1u);
  // 750 ms at 30 frames a second hold 22 whole frames, and 300 - 22 = 278.
  EXPECT_EQ(TrackRecord(0).lastBlockFrame, 278u);
  EXPECT_EQ(TrackRecord(0).blockMask, 0xFFFFFFFFu);
  EXPECT_EQ(TrackRecord(0).speed, kTrackNominalSpeed);
  EXPECT_EQ(TrackRecord(0).ringEnd, TrackRecord(0).ringStart + 0x30100);
  EXPECT_EQ(TrackRecord(0).readPosition, TrackRecord(0).ringStart);
  EXPECT_NE(TrackRecord(0).decoder, 0u);
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(TrackRecord(0).decoder).kindFlags, 1u);
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(TrackRecord(1).decoder).kindFlags, 0u);
  // 22028 x 1 x 2 x 750 / 1000 = 33042, to a multiple of 4.
  EXPECT_EQ(TrackRecord(0).prefill, 33040u);
  // The mask applies last, after the division. The 16-bit stereo track takes 4 bytes a sample
  // pair: 44056 x 4 x 750 / 1000 = 132168, already a multiple of 4.
  EXPECT_EQ(TrackRecord(1).prefill, 44056u * 4 * 750 / 1000 & ~3u);
  EXPECT_EQ(OpenSoundTrackCount, 2u);

  // 44100 Hz stereo at the header's rate: 132300; a smaller ring caps it.
  opened.clear();
  Movie().rateNumerator = 30;
  Movie().rateDivisor = 1;
  // Neither format has the sixteen-bit flag, yet the prefill still counts 2 bytes a sample,
  // because the ring holds 16-bit samples whatever the output takes: 44100 x 2 x 2 x 0.75 =
  // 132300.
  FileTracks({200000, 100000}, {kTrackPlayable | kTrackStereo | 44100, kTrackPlayable | kTrackStereo | 44100}, {1, 2});
  Request({1, 2});
  SetUpMovieTracks(c, movie);
  EXPECT_EQ(TrackRecord(0).prefill, 132300u);
  // The cap is the rounded ring size, 100096 = 391 x 256, and not the 100000 of the file.
  EXPECT_EQ(TrackRecord(1).prefill, 100096u);
  // An output slower than the prefill's span gets none.
  latency = 900;
  Request({1});
  SetUpMovieTracks(c, movie);
  // 750 - 900 is negative; the prefill has to stop at 0 and not wrap to a huge unsigned size.
  EXPECT_EQ(TrackRecord(0).prefill, 0u);
}

TEST_F(MovieTracksTest, JobUrgencies) {
  // The reader lies inside the movie, as do the two jobs at 500 and 832. A job function is given
  // only its job's address and reaches the movie's fields from there.
  VideoKitReader& r = memory::Ref<VideoKitReader>(movie + 240);
  r.target = 999;
  r.buffered = 0;
  EXPECT_EQ(ReaderJobUrgency(movie + 500, 7), 0xFFFFFFFFu);
  r.buffered = 400;  // 40 %
  // Below half full the urgency is the complement of the percentage, so an emptier buffer ranks
  // higher, and each such value lies above the stamp-based ones that start from 0x80000000.
  EXPECT_EQ(ReaderJobUrgency(movie + 500, 7), ~40u);
  r.buffered = 499;  // 50 %: the stamp decides
  Movie().readerJobStamp = 0x1234;
  EXPECT_EQ(ReaderJobUrgency(movie + 500, 7), 0x80000000u - 0x1234);
  r.buffered = 999;
  Movie().readerJobStamp = 0x1234;
  // A stamp equal to the job's own gives 0 once the buffer is at least half full; with another
  // stamp, an older job stamp ranks higher.
  EXPECT_EQ(ReaderJobUrgency(movie + 500, 0x1234), 0u);
  EXPECT_EQ(ReaderJobUrgency(movie + 500, 7), 0x80000000u - 0x1234);

  Movie().soundJobStamp = 0x55;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kSoundJobUrgencyAt, movie + 832, 9u)), ~0x55u);
  Call<Stdcall, void(U, U)>(kSoundJobRunAt, movie + 832, 9u);
  // Running the job stores the stamp it was given, which is why the same stamp then yields urgency
  // 0.
  EXPECT_EQ(Movie().soundJobStamp, 9u);
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kSoundJobUrgencyAt, movie + 832, 9u)), 0u);
}

// An 8-bit output granted 1000 bytes drains 2000 ring bytes, handing over each sample's high
// byte XOR 0x80, and wraps at the ring's end.
TEST_F(MovieTracksTest, EightBitFeedingDrainsTwoRingBytesPerByte) {
  Movie().openedTrackCount = 1;
  // Frame 290 is past lastBlockFrame, so the block mask is left out and the full 2000 bytes may
  // go.
  Movie().currentFrame = 290;
  VideoKitTrack& t = TrackRecord(0);
  const U ring = Alloc(3000);
  for (U i = 0; i < 3000; ++i) memory::Store8(ring + i, uint8_t(i * 13 + 1));
  t.ringStart = ring;
  t.ringSize = 3000;
  t.ringEnd = ring + 3000;
  t.readPosition = ring + 1998;
  t.waiting = 2500;
  t.eightBit = 1;
  t.lastBlockFrame = 278;
  t.blockMask = 0xFFFFFF00;
  t.canTakeData = kTracksTestCanTake;
  t.beginWrite = kTracksTestBegin;
  t.endWrite = kTracksTestEnd;
  const U out = Alloc(1000);
  int asks = 0;
  std::vector<U> ended;
  // Saying yes only once limits each feeding to a single write; asks is set back to 0 before the
  // second one.
  Fake<Stdcall, U(U)>(kTracksTestCanTake, [&](U) { return asks++ == 0 ? 1u : 0u; });
  Fake<Stdcall, U(U, U, U)>(kTracksTestBegin, [&](U, U d, U n) {
    memory::Store32(d, out);
    memory::Store32(n, 1000);
    return 1u;
  });
  Fake<Stdcall, U(U, U)>(kTracksTestEnd, [&](U track, U n) {
    EXPECT_EQ(track, Movie().tracks);
    ended.push_back(n);
    return 1u;
  });
  FeedSoundTracks(c, movie);
  // endWrite is told the output bytes, 1000, not the 2000 taken from the ring.
  EXPECT_EQ(ended, std::vector<U>{1000});
  EXPECT_EQ(t.waiting, 500u);
  // 1998 + 2000 - 3000 = 998.
  EXPECT_EQ(t.readPosition, ring + 998);
  // Samples are little-endian, so the high byte of the one at 1998 is at 1999. XOR 0x80 turns
  // signed into unsigned 8-bit. Output byte 500 uses the ring's last sample and byte 501 its
  // first.
  EXPECT_EQ(memory::Load8(out), uint8_t((1999 * 13 + 1) ^ 0x80));
  EXPECT_EQ(memory::Load8(out + 1), uint8_t((2001 * 13 + 1) ^ 0x80));
  EXPECT_EQ(memory::Load8(out + 500), uint8_t((2999 * 13 + 1) ^ 0x80));
  EXPECT_EQ(memory::Load8(out + 501), uint8_t((1 * 13 + 1) ^ 0x80));
  EXPECT_EQ(memory::Load8(out + 999), uint8_t((997 * 13 + 1) ^ 0x80));
  // Before the last three quarters of a second only whole blocks go, doubled for 8 bits.
  Movie().currentFrame = 10;
  asks = 0;
  t.waiting = 2500;
  ended.clear();
  FeedSoundTracks(c, movie);
  // The mask 0xFFFFFF00 doubles to 0xFFFFFE00: 2000 becomes 1536 ring bytes, which make 768 output
  // bytes.
  EXPECT_EQ(ended, std::vector<U>{(2000u & 0xFFFFFE00u) / 2});
}

// A read position 100 bytes into the ring and 300 bytes missing: 100 at the start and 200 at
// the end become silence; the time counts 16-bit samples, also for an 8-bit output.
TEST_F(MovieTracksTest, SilenceGoesBeforeTheReadPosition) {
  VideoKitTrack& t = TrackRecord(0);
  const U ring = Alloc(1000);
  memory::FillGuest(ring, 0x77, 1000);
  t.ringStart = ring;
  t.ringEnd = ring + 1000;
  t.ringSize = 1000;
  t.readPosition = ring + 100;
  t.prefill = 300;
  t.waiting = 0;
  t.outputRate = 1000;
  t.outputChannels = 1;
  t.outputBits = 8;
  // 300 bytes are 150 mono samples of 2 bytes, or 150 ms at 1000 Hz.
  EXPECT_EQ(PadTrackWithSilence(Movie().tracks), 150u);
  EXPECT_EQ(t.readPosition, ring + 800);
  EXPECT_EQ(t.waiting, 300u);
  for (U i = 0; i < 1000; ++i) ASSERT_EQ(memory::Load8(ring + i), (i < 100 || i >= 800) ? 0 : 0x77) << i;
  // The ring now holds its full prefill, so a second call adds nothing.
  EXPECT_EQ(PadTrackWithSilence(Movie().tracks), 0u);
}

TEST_F(MovieTracksTest, LookupLevelsAndStartStop) {
  FileTracks({256, 256, 256}, {0, 0, 0}, {4, 9, 9});
  Movie().openedTrackCount = 3;
  for (U j = 0; j < 3; ++j) {
    memory::Store32(Movie().openedTracks + 4 * j, 2 - j);  // file tracks 2, 1, 0
    TrackRecord(j).setVolume = kTracksTestLevel;
    TrackRecord(j).ringStart = TrackRecord(j).readPosition = TrackRecord(j).writePosition = Alloc(512);
    TrackRecord(j).ringEnd = TrackRecord(j).ringStart + 512;
    TrackRecord(j).ringSize = 512;
  }
  std::vector<std::pair<U, U>> levels;
  Fake<Stdcall, void(U, U)>(kTracksTestLevel, [&](U track, U level) { levels.push_back({track, level}); });
  // Results are places among the opened tracks, not in the file. File tracks 2 and 1 both have id
  // 9, and the first opened one, place 0, wins; id 4 is file track 0, opened last.
  EXPECT_EQ(FindTrackById(movie, 9), 0);
  EXPECT_EQ(FindTrackById(movie, 4), 2);
  EXPECT_EQ(FindTrackById(movie, 7), -1);
  Call<Stdcall, void(U, U, U)>(kVideoKitSetTrackLevelAt, movie, 4u, 0x6000u);
  Call<Stdcall, void(U, U, U)>(kVideoKitSetTrackLevelAt, movie, 7u, 0x6000u);
  Call<Stdcall, void(U, U, U)>(kVideoKitSetTrackLevelAt, 0u, 4u, 0x6000u);
  EXPECT_EQ(levels, (std::vector<std::pair<U, U>>{{Movie().tracks + 2 * 380, 0x6000}}));

  // Mix bins: the list and count go to the track's operation; no operation, no call.
  std::vector<std::tuple<U, U, U>> binCalls;
  Fake<Stdcall, void(U, U, U)>(0x0F8200, [&](U track, U list, U count) { binCalls.push_back({track, list, count}); });
  TrackRecord(0).setMixBins = 0x0F8200;
  // Only record 0 has the operation. Id 4 leads to record 2 without one, id 7 to no track, and the
  // last call has no movie, so one call is noted.
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U)>(kVideoKitSetTrackMixBinsAt, movie, 9u, 0x4321u, 5u)), 0u);
  Call<Stdcall, U(U, U, U, U)>(kVideoKitSetTrackMixBinsAt, movie, 4u, 0x4321u, 5u);
  Call<Stdcall, U(U, U, U, U)>(kVideoKitSetTrackMixBinsAt, movie, 7u, 0x4321u, 5u);
  Call<Stdcall, U(U, U, U, U)>(kVideoKitSetTrackMixBinsAt, 0u, 9u, 0x4321u, 5u);
  EXPECT_EQ(binCalls, (std::vector<std::tuple<U, U, U>>{{Movie().tracks, 0x4321, 5}}));

  // Start/stop: only tracks with the operation; the first change resets the ring and clock.
  std::vector<std::pair<U, U>> calls;
  U running = 0;
  Fake<Stdcall, U(U, U)>(kTracksTestStartStop, [&](U track, U flag) {
    calls.push_back({track, flag});
    return running;
  });
  TrackRecord(1).startStop = kTracksTestStartStop;
  TrackRecord(1).readPosition = TrackRecord(1).ringStart + 64;
  TrackRecord(1).waiting = 10;
  TrackRecord(1).prefill = 32;
  TrackRecord(1).outputRate = 1000;
  TrackRecord(1).outputChannels = 2;
  Movie().audioRunning = 1;
  Movie().currentFrame = 5;
  // The operation answers 0 while audioRunning is 1; that difference is what triggers the reset.
  // The 10 waiting bytes are dropped, and the silence goes in before the ring's start, which wraps
  // to its last 32 bytes.
  EXPECT_EQ(TrackSync(c, movie, 0), 0u);
  EXPECT_EQ(calls, (std::vector<std::pair<U, U>>{{Movie().tracks + 380, 0}}));
  EXPECT_EQ(Movie().audioRunning, 0u);
  EXPECT_EQ(TrackRecord(1).waiting, 32u);  // emptied, then refilled with the prefill's silence
  EXPECT_EQ(TrackRecord(1).writePosition, TrackRecord(1).ringStart);
  EXPECT_EQ(TrackRecord(1).readPosition, TrackRecord(1).ringEnd - 32);
  running = 1;
  Movie().clockBase = 5;
  Movie().skew = 6;
  Movie().pausedElapsed = 7;
  EXPECT_EQ(TrackSync(c, movie, 3), 1u);
  // The flag 3 reaches the operation as 1.
  EXPECT_EQ(calls.back(), (std::pair<U, U>{Movie().tracks + 380, 1}));
  EXPECT_EQ(Movie().audioRunning, 1u);
  EXPECT_EQ(Movie().clockBase + Movie().skew + Movie().pausedElapsed, 0u);
}

}  // namespace
}  // namespace video
