#include "title/video/movie_playback.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/file_reader.h"
#include "title/video/frame_buffers.h"
#include "title/video/movie_open.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/plane_decoder.h"
#include "title/video/playback_clock.h"
#include "title/video/test_bit_writer.h"
#include "title/video/test_kit_memory.h"
#include "title/video/test_movie_writer.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using video_testing::BitWriter;
using U = uint32_t;

// Movies held in memory (the tests' movie writer). The clock is the tick count, moved by hand.
class MoviePlaybackTest : public video_testing::KitMemoryTest, public video_testing::MovieWriter {
 protected:
  void SetUp() override {
    KitMemoryTest::SetUp();
    // A frequency of 0 reports that there is no performance counter, so the movie clock falls back
    // on the tick count, which returns the fixture's variable.
    Fake<Stdcall, U(U)>(libs::kQueryPerformanceFrequencyAt, [](U) { return 0u; });
    Fake<Stdcall, U()>(libs::kGetTickCountAt, [this] { return now; });
    // A zero handle is how CreateThread reports failure. The attempt is still counted, and file
    // reads then happen on the test's own thread, so their order is fixed.
    Fake<Stdcall, U(U, U, U, U, U, U)>(libs::kCreateThreadAt, [this](U, U, U, U, U, U) {
      ++threads;
      return 0u;
    });
    PlantPictureTables(*this);
    const char* texts[] = {"no file", "bad header", "no frames", "no memory", "bad index"};
    const U at[] = {kOpenErrorNoFile, kOpenErrorHeader, kOpenErrorNoFrames, kOpenErrorMemory, kOpenErrorIndex};
    // The extra byte carries each text's terminating zero, which the string reads in the checks
    // need.
    for (U i = 0; i < 5; ++i) PlantBytes(at[i], std::vector<uint8_t>(texts[i], texts[i] + strlen(texts[i]) + 1));
    // Three frames with three index entries, 16 x 8, at 30 / 1 frames a second. Tests change
    // single fields before Image builds the bytes, so a change made after that call does not reach
    // the movie.
    header = {kSignatureH, 0, 3, 0, 3, 16, 8, 30, 1, kMovieNoChroma, 0};
  }
  U Image(const std::vector<uint8_t>& colours) {
    std::vector<uint8_t> bytes = Bytes(colours);
    U image = Alloc(U(bytes.size()));
    PlantBytes(image, bytes);
    // frameOffset belongs to the bytes just built, so this sum has to follow the Bytes call. It
    // gives the guest address of frame 1's data.
    frameStart = image + frameOffset;
    return image;
  }
  // The caller's frame buffers: two luma planes of 16 x 8.
  U Buffers(U movie) { return CallerBuffers(*this, movie); }
  U Open(U image, U flags) { return Call<Stdcall, U(U, U)>(kVideoKitOpenAt, image, flags); }

  // The clock starts well above 0, because a resynchronised movie shows a stopped clock as a base
  // of 0. A base taken from this clock can therefore be told from an unset one.
  U now = 0x10000, threads = 0, frameStart = 0;
};

TEST_F(MoviePlaybackTest, HeadersThatCannotBePlayedFailTheOpen) {
  // Each case spoils one header field and names the error text expected for it. Signatures are
  // stored low byte first: 0x6A4B4942 is the bytes 42 49 4B 6A, so the letter is the last byte and
  // the "first byte C" case changes the lowest one.
  struct Case {
    const char* name;
    uint32_t MovieHeader::*field;
    U value;
    const char* text;
  } cases[] = {{"first byte C", &MovieHeader::signature, 0x664B4943, "bad header"},
               {"letter j", &MovieHeader::signature, 0x6A4B4942, "bad header"},
               {"no frames", &MovieHeader::frameCount, 0, "no frames"},
               {"divisor 0", &MovieHeader::rateDivisor, 0, "bad header"},
               {"numerator 0", &MovieHeader::rateNumerator, 0, "bad header"},
               {"more frames than index entries", &MovieHeader::frameCount, 4, "bad header"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh good header in each round keeps the previous case's damage out, so a failure can be
    // put down to one field.
    header = {kSignatureH, 0, 3, 0, 3, 16, 8, 30, 1, kMovieNoChroma, 0};
    header.*k.field = k.value;
    // With the list emptied before the open, the check at the end proves that a refused header
    // fails before a block is allocated.
    blocks.clear();
    U image = Image({0x11, 0x22, 0x33});
    // The old text makes sure that the message compared below was written by this open and not
    // left over from the previous case.
    memory::WriteGuestCString(ErrorText, "stale", 8);
    EXPECT_EQ(Open(image, kOpenMemory | kOpenCallerBuffers), 0u);
    EXPECT_EQ(memory::ReadGuestCString(ErrorText, 64), k.text);
    EXPECT_TRUE(blocks.empty());
  }
}

TEST_F(MoviePlaybackTest, AMemoryMovieDecodesStepsLoopsAndCloses) {
  // Starts at a value other than 1, so the check after the open shows that the open itself resets
  // the count.
  RequestedTrackCount = 4;
  U image = Image({0x5C, 0x6D, 0x7E});
  U movie = Open(image, kOpenMemory | kOpenCallerBuffers);
  ASSERT_NE(movie, 0u);
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  EXPECT_EQ(RequestedTrackCount, 1u);  // without 0x4000 only track 0 is asked for
  EXPECT_EQ(m.currentFrame, 1u);
  EXPECT_EQ(m.frameData, frameStart);
  EXPECT_EQ(m.memoryFrames, frameStart);
  EXPECT_EQ(m.allKeyFrames, 1u);
  EXPECT_EQ(m.roundedRate, 30u);
  // Two frame times in whole milliseconds: 2000 * 1 / 30 is 66.7, cut to 66.
  EXPECT_EQ(m.latenessLimit, 66u);
  EXPECT_EQ(m.openedTrackCount, 0u);
  EXPECT_EQ(m.decodeReady, 1u);
  EXPECT_EQ(threads, 0u);  // no reader job for frames in memory, no sound job without tracks
  EXPECT_EQ(m.tracks % 32, 0u);
  U info = Buffers(movie);

  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);  // nothing decoded: show now
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  // The picture reads back as the frame's colour plus 0x80, here 0xDC. Each frame has its own
  // colour, so this value also tells which frame was decoded.
  EXPECT_EQ(Shown(info), 0x5C + 0x80);
  EXPECT_EQ(m.framesDecoded, 1u);
  EXPECT_NE(m.clockBase, 0u);
  EXPECT_EQ(m.clockBaseCount, 0u);
  EXPECT_EQ(m.lastDecodedFrame, 1u);
  // Twice for one frame: nothing more.
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  EXPECT_EQ(m.framesDecoded, 1u);

  const uint8_t colours[] = {0x6D, 0x7E};
  for (U f = 2; f <= 3; ++f) {
    Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
    EXPECT_EQ(m.currentFrame, f);
    EXPECT_EQ(m.frameData, frameStart + (f - 1) * frameSize);
    // Frame f is due (f - 1) x 1000 / 30 ms after the clock's start: 33, then 66.
    EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 1u);
    // Two steps of 33 are enough because due times are cut to whole milliseconds: 1000 / 30 gives
    // 33 and 2000 / 30 gives 66. Rounding up would put the third frame at 67, and the second round
    // would still be waiting.
    now += 33;
    EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
    EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
    EXPECT_EQ(Shown(info), colours[f - 2] + 0x80);
  }
  // After the last frame the movie goes back to its first.
  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  EXPECT_EQ(m.currentFrame, 1u);
  EXPECT_EQ(m.frameData, frameStart);

  // Taken before the close so that the number of freed blocks can be matched against all those the
  // movie had made. The image came from the test, so its address must not be among them.
  const size_t blocksMade = blocks.size();
  Call<Stdcall, void(U)>(kVideoKitCloseAt, movie);
  EXPECT_EQ(freed.size(), blocksMade);  // the movie's block; the caller's image stays
  for (U raw : freed) EXPECT_NE(raw, image);
  // Null movies.
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, 0u)), 0u);
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, 0u)), 0u);
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kVideoKitPauseAt, 0u, 1u)), 0u);
}

// 100 bytes free and 300 decoded: the oldest 200 go (the read position moves on) and the ring
// ends up full; a write position at the ring's end starts over at its start.
TEST_F(MoviePlaybackTest, DecodedSamplesDropTheOldestWhenTheRingIsFull) {
  const U track = Alloc(sizeof(VideoKitTrack));
  VideoKitTrack& t = memory::Ref<VideoKitTrack>(track);
  const U ring = Alloc(1000), samples = Alloc(300);
  memory::FillGuest(ring, 0xEE, 1000);
  for (U i = 0; i < 300; ++i) memory::Store8(samples + i, uint8_t(i + 1));
  t.ringStart = ring;
  t.ringEnd = ring + 1000;
  t.ringSize = 1000;
  // Write at 800, read at 900 and 900 bytes waiting describe one state: counting 900 on from the
  // read position wraps round to 800. The three fields have to agree like this, since 1000 - 900
  // is the free room that decides how much is dropped.
  t.writePosition = ring + 800;
  t.readPosition = ring + 900;
  t.waiting = 900;
  AppendTrackSamples(track, samples, 300);
  // 300 bytes into 100 free drops 200, so the read position goes from 900 to 1100, which wraps to
  // 100. The write position goes from 800 to 1100 and also ends at 100: equal positions with 1000
  // waiting mean full, not empty.
  EXPECT_EQ(t.readPosition, ring + 100);
  EXPECT_EQ(t.waiting, 1000u);
  EXPECT_EQ(t.writePosition, ring + 100);
  // The copy is split at the ring's end. Source bytes 0 to 199 (values 1 to 200) fill offsets 800
  // to 999, and bytes 200 to 299 go to offsets 0 to 99. Offset 100 still holds the 0xEE fill, so
  // nothing is written past the split's second part.
  EXPECT_EQ(memory::Load8(ring + 800), 1);
  EXPECT_EQ(memory::Load8(ring + 999), 200);
  EXPECT_EQ(memory::Load8(ring), 201);
  EXPECT_EQ(memory::Load8(ring + 99), 44);  // 300 & 0xFF
  EXPECT_EQ(memory::Load8(ring + 100), 0xEE);

  // A write position equal to ringEnd is a valid state between calls and has to be wrapped before
  // the copy. Ten bytes fit, so the read position must not move.
  t.writePosition = ring + 1000;
  t.readPosition = ring + 500;
  t.waiting = 0;
  AppendTrackSamples(track, samples, 10);
  EXPECT_EQ(memory::Load8(ring), 1);
  EXPECT_EQ(t.writePosition, ring + 10);
  EXPECT_EQ(t.readPosition, ring + 500);
  EXPECT_EQ(t.waiting, 10u);
}

// Due one frame time (33 ms) after the clock's base; 100 ms late against a limit of 66. With
// tracks the lateness becomes a skew, taken back 100 / 30 = 3 ms per shown frame and never
// below 0; without tracks the clock's base moves to now.
TEST_F(MoviePlaybackTest, LatenessBecomesSkewOrMovesTheClock) {
  PlaybackClock(c);
  // No open has run here, so the fields set below are the movie's whole state. The test relies on
  // the rest, such as the skew, being zero in a fresh record.
  const U movie = Alloc(sizeof(VideoKitMovie));
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.tracks = Alloc(sizeof(VideoKitTrack));
  memory::Ref<VideoKitTrack>(m.tracks).speed = kTrackNominalSpeed;
  m.rateNumerator = 30;
  m.rateDivisor = 1;
  m.latenessLimit = 66;
  m.framesDecoded = 1;
  m.clockBase = 0x20000;
  m.memoryFrames = 0x1000;
  m.openedTrackCount = 1;
  m.audioRunning = 1;
  // The frame was due at base + 33, so it is 100 ms late, over the limit of 66. The same call
  // stores the lateness as skew and already takes off one step, 100 - 3 = 97, and the next call
  // leaves 94.
  now = 0x20000 + 33 + 100;
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
  EXPECT_EQ(m.skewStep, 3u);
  EXPECT_EQ(m.skew, 97u);
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
  EXPECT_EQ(m.skew, 94u);
  // A remainder smaller than the step: 2 - 3 must stop at 0, because the field is unsigned and
  // would wrap to a huge skew. The clock is set to the due time plus this skew.
  m.skew = 2;
  now = 0x20000 + 33 + 2;
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
  EXPECT_EQ(m.skew, 0u);
  // Audio not running yet: wait.
  m.audioRunning = 0;
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 1u);

  m.openedTrackCount = 0;
  m.skew = 0;
  m.skewStep = 0;
  m.framesDecoded = 4;
  // Four frames decoded makes the due time 4000 / 30 = 133 ms after the base, and the frame is
  // again 100 ms late. With no sound to keep in step with, the base jumps to now and its count
  // becomes 4 - 1 = 3, so later due times are counted from there.
  now = 0x20000 + 4000 / 30 + 100;
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
  EXPECT_EQ(m.clockBase, now);
  EXPECT_EQ(m.clockBaseCount, 3u);
  EXPECT_EQ(m.skew, 0u);
}

TEST_F(MoviePlaybackTest, TheRateOverrideServesOneOpen) {
  // The two planted words are the override's numerator and divisor, here 30000 / 1001. The open
  // copies them into the movie but keeps the header's own rate in headerRateNumerator.
  PlantU32(0x4A9514, 30000);
  PlantU32(0x478148, 1001);
  U image = Image({0x11, 0x22, 0x33});
  U movie = Open(image, kOpenMemory | kOpenCallerBuffers | kOpenRateOverride);
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  EXPECT_EQ(m.rateNumerator, 30000u);
  EXPECT_EQ(m.rateDivisor, 1001u);
  EXPECT_EQ(m.headerRateNumerator, 30u);
  EXPECT_EQ(m.roundedRate, 30u);
  EXPECT_EQ(m.latenessLimit, 2000u * 1001 / 30000);
  // All ones means that no override is set. The open consumes the numerator, so the second open
  // falls back to the header's 30 / 1 although it passes the same flag.
  EXPECT_EQ(FrameRateOverrideNumerator, 0xFFFFFFFFu);
  U again = Open(image, kOpenMemory | kOpenCallerBuffers | kOpenRateOverride);
  EXPECT_EQ(memory::Ref<VideoKitMovie>(again).rateNumerator, 30u);
  EXPECT_EQ(memory::Ref<VideoKitMovie>(again).rateDivisor, 1u);
}

// Two file tracks with ids 0 and 5; only id 5 is asked for. Each frame carries a packet of 8
// bytes for file track 0, skipped by its length, and one for file track 1 whose DC term
// decodes to 960 bytes of samples of 1000, of which the packet's count of 900 go into its ring.
TEST_F(MoviePlaybackTest, AudioPacketsOfOpenedTracksFillTheirRings) {
  // Free guest addresses at which the fake sound driver functions are planted. The opener stores
  // two of them in the track record, and the playback code calls the driver through those fields.
  constexpr U kPlaybackTestOpener = 0x12800, kPlaybackTestCanTake = 0x12840, kPlaybackTestClose = 0x12880;
  // The arguments come from the second file track's format word: 11025, sixteen bits, one channel.
  // The first track's 22050 arriving here would mean that the wrong track had been chosen.
  Fake<Cdecl, U(U, U, U, U, U, U)>(kPlaybackTestOpener, [&](U track, U rate, U bits, U channels, U, U) {
    EXPECT_EQ(rate, 11025u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(channels, 1u);
    VideoKitTrack& t = memory::Ref<VideoKitTrack>(track);
    t.canTakeData = kPlaybackTestCanTake;
    t.close = kPlaybackTestClose;
    return 1u;
  });
  // Answering 0 means that the driver takes no data, so the decoded bytes stay in the ring where
  // the test can count them.
  Fake<Stdcall, U(U)>(kPlaybackTestCanTake, [](U) { return 0u; });
  std::vector<U> closedTracks;
  Fake<Stdcall, void(U)>(kPlaybackTestClose, [&](U track) { closedTracks.push_back(track); });
  TrackOpenFunction = kPlaybackTestOpener;
  // The decoder's tables and scale factors live at fixed guest addresses. Together with the number
  // coded in the packet they produce the flat sample value 1000, so changing one of them changes
  // what the ring is expected to hold.
  PlantU32(0x4ACFC8, 10);
  for (U b = 1; b < 25; ++b) PlantU32(0x4ACFC8 + 4 * b, 100 + 1000 * b);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x4AD430 + 4, 1.0f);
  PlantF32(0x1B4990, 0.5f);
  trackSizes = {4096, 4096};
  trackFormats = {kTrackPlayable | 22050, kTrackPlayable | kTrackSixteenBit | 11025};
  trackIds = {0, 5};
  BitWriter packet;
  packet.Put(1 | 22627u << 5, 29).Put(0, 29);
  std::vector<uint8_t> coded = packet.Bytes();
  coded.resize(8);
  // The packet for file track 0: a length of 8, low byte first, then 8 bytes that are never
  // decoded. The length does not count its own four bytes, so the next packet starts 12 bytes on.
  audio = {8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  // The length covers the four-byte count and the 8 coded bytes, 12 in all. The count that follows
  // is in bytes of decoded sound: 900 is stored as 84 03 00 00.
  const U length = 4 + U(coded.size());
  for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(length >> (8 * i)));
  for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(900 >> (8 * i)));
  audio.insert(audio.end(), coded.begin(), coded.end());
  U ids = Alloc(4);
  memory::Store32(ids, 5);
  Call<Stdcall, void(U, U)>(kVideoKitSetSoundTracksAt, 1u, ids);
  U image = Image({0x11, 0x22, 0x33});
  U movie = Open(image, kOpenMemory | kOpenCallerBuffers | kOpenTrackList);
  ASSERT_NE(movie, 0u);
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  ASSERT_EQ(m.openedTrackCount, 1u);
  // The opened list holds positions in the file, not ids: id 5 is the second track, so the entry
  // is 1. The movie's own track records hold opened tracks alone, which is why m.tracks is file
  // track 1 here.
  EXPECT_EQ(memory::Load32(m.openedTracks), 1u);
  EXPECT_EQ(m.audioRunning, 1u);
  U info = Buffers(movie);
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  const VideoKitTrack& t = memory::Ref<VideoKitTrack>(m.tracks);
  // 900 bytes are 450 samples of 16 bits, so the last one lies at offset 898. The other 60 of the
  // 960 decoded bytes are left out of the ring.
  EXPECT_EQ(t.waiting, 900u);
  EXPECT_EQ(t.writePosition, t.ringStart + 900);
  EXPECT_EQ(memory::Load16(t.ringStart), 1000u);
  EXPECT_EQ(memory::Load16(t.ringStart + 898), 1000u);
  EXPECT_EQ(Shown(info), 0x11 + 0x80);  // the picture starts after both packets

  const size_t freedBefore = freed.size();
  // Copied before the close, which clears the field that the closed track is compared with.
  const U tracks = m.tracks;
  Call<Stdcall, void(U)>(kVideoKitCloseAt, movie);
  EXPECT_EQ(closedTracks, std::vector<U>{tracks});
  EXPECT_EQ(m.tracks, 0u);  // the record is cleared before it goes
  EXPECT_EQ(freed.size() - freedBefore, 3u);  // the decoder, the ring and the movie
}

// One opened track: the first decode feeds it once, after its packet; every later decode feeds
// it before the frame's packet too (the samples waiting then are the earlier frames' only).
TEST_F(MoviePlaybackTest, AOneTrackMovieFeedsItsTrackBeforeEveryLaterFrame) {
  constexpr U kOneTrackOpener = 0x12900, kOneTrackCanTake = 0x12940, kOneTrackClose = 0x12980;
  Fake<Cdecl, U(U, U, U, U, U, U)>(kOneTrackOpener, [&](U track, U, U, U, U, U) {
    VideoKitTrack& t = memory::Ref<VideoKitTrack>(track);
    t.canTakeData = kOneTrackCanTake;
    t.close = kOneTrackClose;
    return 1u;
  });
  std::vector<U> asked, waitingWhenAsked;
  Fake<Stdcall, U(U)>(kOneTrackCanTake, [&](U track) {
    // The amount waiting is noted at the moment of the question, which tells a feed made before
    // the frame's packet from one made after it.
    asked.push_back(track);
    waitingWhenAsked.push_back(memory::Ref<VideoKitTrack>(track).waiting);
    return 0u;
  });
  Fake<Stdcall, void(U)>(kOneTrackClose, [](U) {});
  TrackOpenFunction = kOneTrackOpener;
  PlantU32(0x4ACFC8, 10);
  for (U b = 1; b < 25; ++b) PlantU32(0x4ACFC8 + 4 * b, 100 + 1000 * b);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x4AD430 + 4, 1.0f);
  PlantF32(0x1B4990, 0.5f);
  trackSizes = {8192};
  trackFormats = {kTrackPlayable | kTrackSixteenBit | 11025};
  trackIds = {3};
  BitWriter packet;
  packet.Put(1 | 22627u << 5, 29).Put(0, 29);
  std::vector<uint8_t> coded = packet.Bytes();
  coded.resize(8);
  const U length = 4 + U(coded.size());
  audio.clear();
  for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(length >> (8 * i)));
  for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(700 >> (8 * i)));
  audio.insert(audio.end(), coded.begin(), coded.end());
  U ids = Alloc(4);
  memory::Store32(ids, 3);
  Call<Stdcall, void(U, U)>(kVideoKitSetSoundTracksAt, 1u, ids);
  U movie = Open(Image({0x21, 0x32, 0x43}), kOpenMemory | kOpenCallerBuffers | kOpenTrackList);
  ASSERT_NE(movie, 0u);
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  ASSERT_EQ(m.openedTrackCount, 1u);
  U info = Buffers(movie);

  // Questions asked during the open are dropped, so the lists show this decode alone.
  asked.clear();
  waitingWhenAsked.clear();
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  EXPECT_EQ(Shown(info), 0x21 + 0x80);
  EXPECT_EQ(asked, std::vector<U>{m.tracks});
  EXPECT_EQ(waitingWhenAsked, std::vector<U>{700});

  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  // Past the 33 ms at which frame 2 is due, and only 7 ms late, which is far below the limit that
  // would change the clock.
  now += 40;
  asked.clear();
  waitingWhenAsked.clear();
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  EXPECT_EQ(Shown(info), 0x32 + 0x80);
  EXPECT_EQ(asked, (std::vector<U>{m.tracks, m.tracks}));
  // The first question sees frame 1's 700 bytes, the second those and frame 2's 700. Nothing has
  // left the ring in between, as the fake driver takes no data.
  EXPECT_EQ(waitingWhenAsked, (std::vector<U>{700, 1400}));
  Call<Stdcall, void(U)>(kVideoKitCloseAt, movie);
}

// A movie record of one track in memory, for the playback steps alone.
TEST_F(MoviePlaybackTest, PauseKeepsTheElapsedTimeAndResumeMovesTheBase) {
  constexpr U kPlaybackTestPause = 0x128C0;
  PlaybackClock(c);
  const U movie = Alloc(sizeof(VideoKitMovie));
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.tracks = Alloc(sizeof(VideoKitTrack));
  memory::Ref<VideoKitTrack>(m.tracks).pause = kPlaybackTestPause;
  m.openedTrackCount = 1;
  m.clockBase = 1000;
  std::vector<std::pair<U, U>> paused;
  Fake<Stdcall, U(U, U)>(kPlaybackTestPause, [&](U track, U flag) {
    paused.push_back({track, flag});
    return flag;
  });
  // Elapsed time is 5000 - 1000 = 4000. The second pause at 6000 must keep that figure, since
  // storing 5000 would add paused time to the movie's.
  now = 5000;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kVideoKitPauseAt, movie, 1u)), 1u);
  EXPECT_EQ(m.pausedElapsed, 4000u);
  now = 6000;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kVideoKitPauseAt, movie, 1u)), 1u);
  EXPECT_EQ(m.pausedElapsed, 4000u);
  // Paused: not due, whatever the time.
  m.framesDecoded = 3;
  // With frames decoded and in memory, the answers for a movie that has shown nothing or is still
  // reading do not apply, so the 1 below comes from the pause.
  m.memoryFrames = 0x1000;
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 1u);
  // The resume sets the base to 9000 - 4000 = 5000, as if the pause had taken no time. Resuming
  // again at 9500 must not work it out afresh, or the base would slip to 5500. The tracks are told
  // of each call all the same, hence four entries at the end.
  now = 9000;
  EXPECT_EQ((Call<Stdcall, U(U, U)>(kVideoKitPauseAt, movie, 0u)), 0u);
  EXPECT_EQ(m.clockBase, 5000u);
  EXPECT_EQ(m.paused, 0u);
  now = 9500;
  Call<Stdcall, U(U, U)>(kVideoKitPauseAt, movie, 0u);
  EXPECT_EQ(m.clockBase, 5000u);
  EXPECT_EQ(paused, (std::vector<std::pair<U, U>>{{m.tracks, 1}, {m.tracks, 1}, {m.tracks, 0}, {m.tracks, 0}}));
}

TEST_F(MoviePlaybackTest, GapsKeepTheLargestTwo) {
  const U movie = Alloc(sizeof(VideoKitMovie));
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  // The cases build on each other, so their order matters. A gap equal to the largest becomes the
  // second (50 at frame 6), a larger one pushes the old largest down (50 at frame 4 returns as
  // second), and one equal to the second changes nothing (frame 9). A start of 0 means that no gap
  // is being timed, so the 900 is ignored.
  struct Case {
    U start, now, frame, largest, largestFrame, second, secondFrame;
  } cases[] = {{100, 150, 4, 50, 4, 0, 0},  {200, 230, 5, 50, 4, 30, 5}, {300, 350, 6, 50, 4, 50, 6},
               {400, 470, 7, 70, 7, 50, 4}, {500, 550, 9, 70, 7, 50, 4}, {0, 900, 8, 70, 7, 50, 4}};
  for (const Case& k : cases) {
    m.gapStart = k.start;
    m.currentFrame = k.frame;
    NoteFrameGap(movie, k.now);
    EXPECT_EQ(m.gapStart, 0u);
    EXPECT_EQ(m.largestGap, k.largest) << k.frame;
    EXPECT_EQ(m.largestGapFrame, k.largestFrame) << k.frame;
    EXPECT_EQ(m.secondGap, k.second) << k.frame;
    EXPECT_EQ(m.secondGapFrame, k.secondFrame) << k.frame;
  }
}

// An underrun from frame 2 up to the track's last whole-block frame stops and restarts the
// tracks once and restarts the clock; on frame 1 it is only cleared.
TEST_F(MoviePlaybackTest, UnderrunsResynchroniseTheAudio) {
  constexpr U kPlaybackTestStartStop = 0x12900;
  PlaybackClock(c);
  const U movie = Alloc(sizeof(VideoKitMovie));
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.tracks = Alloc(2 * sizeof(VideoKitTrack));
  m.openedTrackCount = 2;
  m.frameCount = 10;
  // Eleven entries for ten frames, the last marking the end. Entries are file offsets, while
  // memoryFrames is where frame 1 lies, so frame 2 is at 0x8000 + (0x140 - 0x100) = 0x8040.
  m.frameIndex = Alloc(44);
  for (U i = 0; i <= 10; ++i) memory::Store32(m.frameIndex + 4 * i, 0x100 + 0x40 * i);
  m.memoryFrames = 0x8000;
  std::vector<std::pair<U, U>> calls;
  Fake<Stdcall, U(U, U)>(kPlaybackTestStartStop, [&](U track, U flag) {
    calls.push_back({track, flag});
    return flag;
  });
  for (U j = 0; j < 2; ++j) {
    // Track records lie one after another, 380 bytes apart.
    VideoKitTrack& t = memory::Ref<VideoKitTrack>(m.tracks + 380 * j);
    t.startStop = kPlaybackTestStartStop;
    t.underrun = 1;
    t.lastBlockFrame = 278;
  }
  m.audioRunning = 1;
  m.currentFrame = 1;
  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(m.resyncCount, 0u);
  EXPECT_EQ(memory::Ref<VideoKitTrack>(m.tracks).underrun, 0u);
  EXPECT_EQ(m.currentFrame, 2u);
  EXPECT_EQ(m.frameData, 0x8000u + 0x40);

  // An underrun on the second track alone is enough to resynchronise both.
  memory::Ref<VideoKitTrack>(m.tracks + 380).underrun = 1;
  m.clockBase = 77;
  m.skew = 5;
  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  EXPECT_EQ(m.resyncCount, 1u);
  const U a = m.tracks, b = m.tracks + 380;
  // Both tracks are stopped before either is started again, so neither plays on while the other is
  // stopped. The clock's base and the skew go back to 0, because they were measured against the
  // sound that has just been cut.
  EXPECT_EQ(calls, (std::vector<std::pair<U, U>>{{a, 0}, {b, 0}, {a, 1}, {b, 1}}));
  EXPECT_EQ(m.audioRunning, 1u);
  EXPECT_EQ(m.clockBase, 0u);
  EXPECT_EQ(m.skew, 0u);
  EXPECT_EQ(m.currentFrame, 3u);
  // The step must not leave the reader record, held inside the movie at 240, marked as busy in the
  // foreground.
  EXPECT_EQ(memory::Ref<VideoKitReader>(movie + 240).foregroundBusy, 0u);
}

TEST_F(MoviePlaybackTest, FrameIndexRuns) {
  U index = Alloc(20);
  const U entries[] = {0, 100, 400, 600, 900};
  // Bit 0 of an entry marks a key frame and is not part of the offset.
  for (U i = 0; i < 5; ++i) memory::Store32(index + 4 * i, entries[i] | 1);
  U out = Alloc(8);
  // The four frames are 100, 300, 200 and 300 bytes long. Runs of two add up to 400, 500 and 500,
  // so the largest is 500, first reached at frame 1 counting from 0. The second output is 1 while
  // all frames are key frames.
  EXPECT_EQ(ScanFrameIndex(index, 4, 2, out, out + 4), 500u);
  EXPECT_EQ(memory::Load32(out), 1u);
  EXPECT_EQ(memory::Load32(out + 4), 1u);
  // Equal runs: the earliest wins.
  const U equal[] = {0, 300, 400, 700, 800};
  U other = Alloc(20);
  for (U i = 0; i < 5; ++i) memory::Store32(other + 4 * i, equal[i]);
  // Lengths are 300, 100, 300 and 100, so frames 0 and 2 tie. These entries have no key bit, hence
  // the 0 in the second output.
  EXPECT_EQ(ScanFrameIndex(other, 4, 1, out, out + 4), 300u);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(memory::Load32(out + 4), 0u);
  memory::Store32(index + 8, 400);  // frame 2 is not a key frame
  EXPECT_EQ(ScanFrameIndex(index, 4, 4, out, out + 4), 900u);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(memory::Load32(out + 4), 0u);
}

TEST_F(MoviePlaybackTest, FrameOneReadAgainAfterFiveMinutes) {
  U image = Image({0x11, 0x22, 0x33});
  U movie = Open(image, kOpenMemory | kOpenCallerBuffers);
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  const U first = m.firstFrameClock;
  GotoFrame(c, movie, 3);
  EXPECT_EQ(m.frameData, frameStart + 2 * frameSize);
  EXPECT_EQ(m.previousFrame, 1u);
  // Exactly five minutes (300000 ms) is not yet a long gap, and the stored time stays at the first
  // read. The next visit is therefore measured as 400000 ms, which sets the mark and moves the
  // stored time. Had this visit moved it, the gap would be just 100000.
  now += 300000;
  GotoFrame(c, movie, 0);  // frame 0 is frame 1
  EXPECT_EQ(m.currentFrame, 1u);
  EXPECT_EQ(m.frameData, frameStart);
  EXPECT_EQ(m.firstFrameLongGap, 0u);
  EXPECT_EQ(m.firstFrameClock, first);
  now += 100000;
  GotoFrame(c, movie, 1);
  EXPECT_EQ(m.firstFrameLongGap, 1u);
  EXPECT_EQ(m.firstFrameClock, first + 400000);
}

// The same movie from a file: the system library's file calls over the movie's bytes.
class MovieFileTest : public MoviePlaybackTest {
 protected:
  void SetUp() override {
    MoviePlaybackTest::SetUp();
    Fake<Stdcall, U(U, U, U, U, U, U, U)>(libs::kCreateFileAt, [this](U name, U, U, U, U, U, U) {
      names.push_back(memory::ReadGuestCString(name, 64));
      // One position serves all handles, so the fakes suit one open file at a time, and opening
      // starts it from the beginning again.
      position = 0;
      return kFileTestHandle;
    });
    Fake<Stdcall, U(U, int32_t, U, U)>(libs::kSetFilePointerAt, [this](U, int32_t distance, U, U method) {
      // Method 1 moves from the current position. The signed distance is added as unsigned, so a
      // negative one still moves back by wrapping.
      position = (method == 1 ? position : 0) + U(distance);
      return position;
    });
    Fake<Stdcall, U(U, U, U, U, U)>(libs::kReadFileAt, [this](U file, U destination, U bytes, U countOut, U) {
      EXPECT_EQ(file, kFileTestHandle);
      reads.push_back({position, bytes});
      // At or past the end the count is 0 and the call still succeeds, as ReadFile does. A short
      // read can thus be noticed by its count alone.
      U n = position >= file_.size() ? 0 : std::min<U>(bytes, U(file_.size()) - position);
      for (U i = 0; i < n; ++i) memory::Store8(destination + i, file_[position + i]);
      position += n;
      memory::Store32(countOut, n);
      return 1u;
    });
    Fake<Stdcall, U(U)>(libs::kCloseHandleAt, [this](U h) {
      closedFiles.push_back(h);
      return 1u;
    });
  }
  static constexpr U kFileTestHandle = 0x3C;
  std::vector<uint8_t> file_;
  std::vector<std::string> names;
  std::vector<std::pair<U, U>> reads;
  std::vector<U> closedFiles;
  U position = 0;
};

// A read-ahead of one block (16384 bytes) against 90 % of the data: a file of 18205 + 8
// bytes is loaded whole and closed at once; one byte more and its frames are streamed.
TEST_F(MovieFileTest, FilesLoadWholeOrStreamAndPlay) {
  // 90 % of 18205 is 16384.5, which counts as 16384 and is covered by the one-block read-ahead. 90
  // % of 18206 gives 16385, one more than the block, so that movie is streamed.
  for (U size : {18205u + 8, 18206u + 8}) {
    SCOPED_TRACE(size);
    const bool whole = size == 18205 + 8;
    header.largestFrame = 200;
    file_ = Bytes({0x15, 0x26, 0x37}, size);
    closedFiles.clear();
    reads.clear();
    // The thread counter runs on through both rounds, so each round compares against its own
    // start.
    const U threadsBefore = threads;
    const U movie = Open(AllocString("d:\\intro.bik"), kOpenCallerBuffers);
    ASSERT_NE(movie, 0u) << memory::ReadGuestCString(ErrorText, 64);
    const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    EXPECT_EQ(names.back(), "d:\\intro.bik");
    EXPECT_EQ(m.frameIndex % 32, 0u);
    EXPECT_EQ(memory::Load32(m.frameIndex + 4), (frameOffset + frameSize) | 1);
    EXPECT_EQ(m.readAheadSize, 0x4000u);
    if (whole) {
      EXPECT_NE(m.memoryFrames, 0u);
      EXPECT_EQ(m.flags & kOpenWholeFile, kOpenWholeFile);
      EXPECT_EQ(m.frameData, m.memoryFrames);
      EXPECT_EQ(closedFiles, std::vector<U>{kFileTestHandle});
      EXPECT_EQ(reads.back(), (std::pair<U, U>{frameOffset, size - frameOffset}));
    } else {
      EXPECT_EQ(m.memoryFrames, 0u);
      EXPECT_EQ(m.readAheadBuffer % 32, 0u);
      // The current frame has its own room behind the 0x4000 bytes of read-ahead.
      EXPECT_EQ(m.frameData, m.readAheadBuffer + 0x4000);
      EXPECT_TRUE(closedFiles.empty());
      // Frame 1 straight from the file, then the prefill's one block.
      ASSERT_GE(reads.size(), 2u);
      EXPECT_EQ(reads[reads.size() - 2], (std::pair<U, U>{frameOffset, frameSize}));
      EXPECT_EQ(reads.back(), (std::pair<U, U>{frameOffset + frameSize, 0x4000}));
    }
    U info = Buffers(movie);
    const uint8_t colours[] = {0x15, 0x26, 0x37};
    for (U f = 1; f <= 3; ++f) {
      EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
      EXPECT_EQ(Shown(info), colours[f - 1] + 0x80) << f;
      if (f < 3) Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
    }
    EXPECT_EQ(m.stop, 0u);
    Call<Stdcall, void(U)>(kVideoKitCloseAt, movie);
    // One entry in both rounds: a file loaded whole was closed during the open and must not be
    // closed again, while a streamed one is closed here.
    EXPECT_EQ(closedFiles, std::vector<U>{kFileTestHandle});
    // Only streamed frames have a reader job (whose worker the test's library cannot start).
    EXPECT_EQ(threads - threadsBefore, whole ? 0u : 1u);
  }
}

// A file shorter than its header says: the frame read falls short, the movie stops and every
// decode answers 1.
TEST_F(MovieFileTest, AShortReadStopsTheMovie) {
  header.largestFrame = 200;
  file_ = Bytes({0x15, 0x26, 0x37}, 40000);
  // Frame 1 is complete and frame 2 is cut after 10 bytes. The size of 40000 in the header is far
  // beyond one block of read-ahead, so the movie is streamed, and without the prefill the open
  // does not run into the missing data.
  file_.resize(frameOffset + frameSize + 10);
  const U movie = Open(AllocString("m"), kOpenCallerBuffers | kOpenNoPrefill);
  ASSERT_NE(movie, 0u);
  Buffers(movie);
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 1u);
  EXPECT_EQ(memory::Ref<VideoKitMovie>(movie).stop, 1u);
  // A stopped movie answers 0, so a caller that loops until the next frame is due does not wait
  // for one that cannot come.
  EXPECT_EQ((Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie)), 0u);
}

}  // namespace
}  // namespace video
