/*
 * Checks the header rules one at a time on plain structs, then checks the whole fill on a record
 * in guest memory. The cases start from one valid 320x240 header and change only what they test.
 * Expected values are literals, so a changed rule shows up as a changed number.
 */
#include "title/video/movie_record.h"

#include "host/testing/guest_test.h"

namespace video {
namespace {

// The first character goes in the lowest byte, as a little-endian load of the file's first word
// gives it: "BIKh" becomes 0x684B4942.
constexpr uint32_t Sig(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

MovieHeader Header320(uint32_t flags) {
  MovieHeader h{};
  h.signature = Sig('B', 'I', 'K', 'h');
  h.sizeLess8 = 0x12345;
  h.frameCount = 25;
  h.largestFrame = 0x3456;
  // One more than the frame count, so a case can raise the count to 26 and still pass, while 27
  // fails.
  h.indexSize = 26;
  h.width = 320;
  h.height = 240;
  h.rateNumerator = 30;
  h.rateDivisor = 1;
  h.flags = flags;
  h.trackCount = 2;
  return h;
}

class MovieRecordTest : public testing_guest::GuestTest {};

TEST_F(MovieRecordTest, SignaturesAndTheirVersionBits) {
  // The refused signatures include the letters just outside the range, 'e' and 'j', and first or
  // second bytes that are one off, which a test of the last letter alone would let through.
  struct Case {
    uint32_t signature;
    bool accepted;
    uint32_t flags;
  } cases[] = {{Sig('B', 'I', 'K', 'f'), true, 0x18000}, {Sig('B', 'I', 'K', 'g'), true, 0x18000},
               {Sig('B', 'I', 'K', 'h'), true, 0x8000},  {Sig('B', 'I', 'K', 'i'), true, 0},
               {Sig('C', 'I', 'K', 'f'), false, 0},      {Sig('B', 'I', 'K', 'j'), false, 0},
               {Sig('B', 'I', 'K', 'e'), false, 0},      {Sig('A', 'I', 'K', 'f'), false, 0},
               {Sig('B', 'J', 'K', 'f'), false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.signature);
    EXPECT_EQ(MovieSignatureAccepted(k.signature), k.accepted);
    // Version bits are compared only for accepted signatures, because the switch looks at the
    // letter alone: "CIKf" would still yield 0x18000.
    if (k.accepted) EXPECT_EQ(MovieVersionFlags(k.signature), k.flags);
  }
}

TEST_F(MovieRecordTest, HeadersThatCannotBePlayedAreRefused) {
  EXPECT_TRUE(MovieHeaderUsable(Header320(0)));
  struct Case {
    void (*change)(MovieHeader&);
    bool usable;
  } cases[] = {
      {[](MovieHeader& h) { h.signature = Sig('C', 'I', 'K', 'f'); }, false},
      {[](MovieHeader& h) { h.frameCount = 0; }, false},
      {[](MovieHeader& h) { h.rateDivisor = 0; }, false},
      {[](MovieHeader& h) { h.rateNumerator = 0; }, false},
      {[](MovieHeader& h) { h.frameCount = 27; }, false},  // no end entry for the last frame
      {[](MovieHeader& h) { h.frameCount = 26; }, true},
  };
  for (const Case& k : cases) {
    // A fresh header for each case keeps one change from hiding the next.
    MovieHeader h = Header320(0);
    k.change(h);
    EXPECT_EQ(MovieHeaderUsable(h), k.usable);
  }
}

TEST_F(MovieRecordTest, FrameIndexFollowsTheTrackTable) {
  EXPECT_EQ(MovieFrameIndexOffset(0), 44u);
  // Three tracks take 3 * 12 = 36 bytes after the 44-byte header.
  EXPECT_EQ(MovieFrameIndexOffset(3), 80u);
}

TEST_F(MovieRecordTest, EffectiveFlagsFollowTheirRules) {
  struct Case {
    uint32_t open, header, signature, flags;
  } cases[] = {
      {0x204400, 0x20000, Sig('B', 'I', 'K', 'i'), 0x224400},
      {0x80000400, 0, Sig('B', 'I', 'K', 'i'), 0x80000400},                  // bit 31 kept
      {0x100000, 0, Sig('B', 'I', 'K', 'h'), 0x8000},                          // no alpha in the file
      {0x100000, 0x100000, Sig('B', 'I', 'K', 'h'), 0x108000},                 // alpha kept
      {0, 0x30000000, Sig('B', 'I', 'K', 'f'), 0x30018000},                   // header's mode
      {0x10000000, 0x30000000, Sig('B', 'I', 'K', 'g'), 0x10018000},          // open's mode
      {0x70000000, 0x30000000, Sig('B', 'I', 'K', 'i'), 0},                   // mode suppressed
  };
  for (const Case& k : cases) {
    MovieHeader h = Header320(k.header);
    h.signature = k.signature;
    // The fifth case traces as no open mode, so 0x30000000 comes from the header, and letter 'f'
    // adds 0x18000.
    EXPECT_EQ(MovieEffectiveFlags(k.open, h), k.flags) << std::hex << k.open;
  }
}

TEST_F(MovieRecordTest, ScaleModesDoubleTheOutputAndTheBlockCount) {
  // Mode 6 doubles neither side, and mode 3 doubles the width but leaves 300 blocks, since the
  // block columns follow the undoubled width. The last two cases take the mode from the header and
  // then suppress it.
  struct Case {
    uint32_t open, header, width, height, blocks;
  } cases[] = {{0x30000000, 0, 640, 240, 300}, {0x10000000, 0, 320, 480, 600}, {0x20000000, 0, 320, 480, 600},
               {0x40000000, 0, 640, 480, 600}, {0x50000000, 0, 640, 480, 600}, {0x60000000, 0, 320, 240, 300},
               {0, 0x40000000, 640, 480, 600}, {0x70000000, 0x40000000, 320, 240, 300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.open | k.header);
    uint32_t movie = Alloc(sizeof(VideoKitMovie));
    // The fill pattern makes any word that the call leaves alone recognisable afterwards.
    memory::FillGuest(movie, 0xDD, sizeof(VideoKitMovie));
    FillMovieFromHeader(movie, Header320(k.header), k.open);
    const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    EXPECT_EQ(m.width, k.width);
    EXPECT_EQ(m.height, k.height);
    EXPECT_EQ(m.pictureWidth, 320u);
    EXPECT_EQ(m.pictureHeight, 240u);
    EXPECT_EQ(m.blockColumns, 20u);
    EXPECT_EQ(m.blockCount, k.blocks);
    EXPECT_EQ(m.blockQuarter, k.blocks / 4);
    EXPECT_EQ(m.frameCount, 25u);
    EXPECT_EQ(m.sizeLess8, 0x12345u);
    EXPECT_EQ(m.largestFrame, 0x3456u);
    EXPECT_EQ(m.indexSize, 26u);
    EXPECT_EQ(m.fileTrackCount, 2u);
    EXPECT_EQ(m.headerFlags, k.header);
    EXPECT_EQ(m.headerRateNumerator, 30u);
    EXPECT_EQ(m.headerRateDivisor, 1u);
    EXPECT_EQ(m.roundedRate, 30u);
    // A word with no header source must keep the pattern, so the call may not clear the record.
    EXPECT_EQ(m.unknown224, 0xDDDDDDDDu);
  }
}

TEST_F(MovieRecordTest, RoundedRateIsAtLeastOne) {
  EXPECT_EQ(MovieRoundedRate(30, 1), 30u);
  EXPECT_EQ(MovieRoundedRate(1, 2), 1u);
  // (2 + 2) / 5 is 0, which the lower bound raises to 1.
  EXPECT_EQ(MovieRoundedRate(2, 5), 1u);
  EXPECT_EQ(MovieRoundedRate(30000, 1001), 30u);
  // An exact half rounds up: (25 + 1) / 2 = 13.
  EXPECT_EQ(MovieRoundedRate(25, 2), 13u);
}

}  // namespace
}  // namespace video
