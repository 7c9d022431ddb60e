#include "title/video/plane_decoder.h"

#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/entries.h"
#include "title/video/frame_buffers.h"
#include "title/video/movie_record.h"
#include "title/video/plane_set.h"
#include "title/video/test_bit_writer.h"
#include "title/video/value_lists.h"

namespace video {
namespace {

using guest::Stdcall;
using video_testing::BitWriter;

// Code number 0 everywhere: a 4-bit code whose symbol is its value.
class PlaneDecoderTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    uint32_t lookup = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store8(lookup + i, uint8_t(0x40 | i));
    PlantU32(0x4AD4A0, lookup);
    PlantU8(0x1CDCD8, 4);
    buffers = Alloc(36);
    for (uint32_t i = 0; i < 9; ++i) memory::Store32(buffers + 4 * i, Alloc(2048));
  }
  // The plane's code descriptors (all code 0), then one row of chunks.
  static BitWriter Descriptors() { return BitWriter().Zeros(8 + 17 * 4 + 16); }
  uint32_t Stream(const BitWriter& w) {
    uint32_t data = Alloc(uint32_t(w.Bytes().size()));
    PlantBytes(data, w.Bytes());
    return data;
  }
  uint32_t buffers = 0;
};

TEST_F(PlaneDecoderTest, FillAndUndrawnBlocks) {
  BitWriter w = Descriptors();
  w.Put(2, 10).Put(0, 1).Put(kFillBlock, 4).Put(10, 4);  // block types
  w.Zeros(10);                                            // sub-types: closed
  w.Put(1, 10).Put(1, 1).Put(0x5, 4).Put(0xC, 4);         // one colour, filled
  w.Zeros(6 * 10);
  uint32_t data = Stream(w);
  uint32_t dest = Alloc(16 * 8), previous = Alloc(16 * 8), map = Alloc(4), skip = Alloc(4);
  memory::FillGuest(dest, 0xAA, 16 * 8);
  memory::FillGuest(previous, 0x33, 16 * 8);
  memory::Store32(skip, 0xFFFF);
  uint32_t end = DecodePlaneFrom(c, data, dest, previous, 16, 8, 16, map, 4, 2, buffers, 0, skip);
  EXPECT_EQ(end, data + 4 * ((w.used() + 31) / 32));
  for (uint32_t line = 0; line < 8; ++line) {
    for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(memory::Load8(dest + 16 * line + x), 0x5C);
    for (uint32_t x = 8; x < 16; ++x) ASSERT_EQ(memory::Load8(dest + 16 * line + x), 0xAA);
  }
  EXPECT_EQ(memory::Load8(map), 1);
  EXPECT_EQ(memory::Load8(map + 1), 0);
  EXPECT_EQ(memory::Load32(skip), 0u);
}

TEST_F(PlaneDecoderTest, ABlockWalkPastTheWidthKeepsThePreviousPicture) {
  BitWriter w = Descriptors();
  w.Put(2, 10).Put(0, 1).Put(kFillBlock, 4).Put(kScaledBlock, 4);  // a scaled block in the last column
  w.Zeros(10);
  w.Put(1, 10).Put(1, 1).Put(0x5, 4).Put(0xC, 4);
  w.Zeros(6 * 10);
  uint32_t data = Stream(w);
  uint32_t dest = Alloc(16 * 8), previous = Alloc(16 * 8), map = Alloc(4), skip = Alloc(4);
  memory::FillGuest(dest, 0xAA, 16 * 8);
  for (uint32_t i = 0; i < 16 * 8; ++i) memory::Store8(previous + i, uint8_t(i));
  DecodePlaneFrom(c, data, dest, previous, 16, 8, 16, map, 4, 2, buffers, 0, skip);
  for (uint32_t i = 0; i < 16 * 8; ++i) ASSERT_EQ(memory::Load8(dest + i), uint8_t(i));
}

// Runs of a run block that end at pixel 63 take one more colour for the last pixel; runs that
// end at 64 take none; a run past 64 stops the plane and keeps the previous picture.
TEST_F(PlaneDecoderTest, RunBlocksEndingAt63And64) {
  std::vector<uint8_t> identity(64);
  for (uint32_t i = 0; i < 64; ++i) identity[i] = uint8_t(i);
  PlantBytes(0x1CFF68, identity);
  auto colours = [](BitWriter& w, std::vector<uint32_t> ks) {
    w.Put(uint32_t(ks.size()), 10).Put(0, 1);
    for (uint32_t k : ks) w.Put(k, 4).Put(k, 4);
  };
  auto runs = [](BitWriter& w, std::vector<uint32_t> symbols) {
    w.Put(uint32_t(symbols.size()), 10).Put(0, 1);
    for (uint32_t s : symbols) w.Put(s, 4);
  };
  BitWriter w = Descriptors();
  w.Put(2, 10).Put(1, 1).Put(kRunBlock, 4);  // two run blocks
  w.Zeros(10);                               // sub-types: closed
  colours(w, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  w.Zeros(5 * 10);
  runs(w, {15, 15, 15, 14, 15, 15, 15, 13, 1});
  w.Put(0, 4).Put(0xF, 4);                   // block 0: scan 0, four runs of one colour
  w.Put(0, 4).Put(0xF, 4).Put(0, 1);         // block 1: four of one colour, one of single pixels
  uint32_t data = Stream(w);
  uint32_t dest = Alloc(16 * 8), previous = Alloc(16 * 8), map = Alloc(4), skip = Alloc(4);
  memory::FillGuest(dest, 0xEE, 16 * 8);
  DecodePlaneFrom(c, data, dest, previous, 16, 8, 16, map, 4, 2, buffers, 0, skip);
  auto pixel = [&](uint32_t block, uint32_t i) { return memory::Load8(dest + 8 * block + 16 * (i / 8) + i % 8); };
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t first = i < 48 ? i / 16 + 1 : i < 63 ? 4 : 5;
    uint32_t second = i < 48 ? i / 16 + 6 : i < 62 ? 9 : i - 62 + 10;
    ASSERT_EQ(pixel(0, i), 0x11 * first) << i;
    ASSERT_EQ(pixel(1, i), 0x11 * second) << i;
  }

  // Runs of 16, 16, 16 and 2 reach pixel 50; a run of 15 from there passes 64.
  BitWriter past = Descriptors();
  past.Put(2, 10).Put(1, 1).Put(kRunBlock, 4);
  past.Zeros(10);
  colours(past, {1, 2, 3, 4, 5});
  past.Zeros(5 * 10);
  runs(past, {15, 15, 15, 1, 14});
  past.Put(0, 4).Put(0x1F, 5);
  for (uint32_t i = 0; i < 16 * 8; ++i) memory::Store8(previous + i, uint8_t(0x80 + i));
  memory::FillGuest(dest, 0xEE, 16 * 8);
  DecodePlaneFrom(c, Stream(past), dest, previous, 16, 8, 16, map, 4, 2, buffers, 0, skip);
  for (uint32_t i = 0; i < 16 * 8; ++i) ASSERT_EQ(memory::Load8(dest + i), uint8_t(0x80 + i)) << i;
}

// A value-list chunk: its count, the one-value flag clear (pattern chunks have none), then each
// value's bits.
void Chunk(BitWriter& w, std::vector<std::vector<std::pair<uint32_t, uint32_t>>> values, bool flag = true) {
  w.Put(uint32_t(values.size()), 10);
  if (flag) w.Put(0, 1);
  for (const auto& v : values)
    for (const auto& [value, bits] : v) w.Put(value, bits);
}
// A colour: its two nibbles, high first.
std::vector<std::pair<uint32_t, uint32_t>> Colour(uint32_t c) { return {{c >> 4, 4}, {c & 15, 4}}; }
// A pattern byte: its two nibbles, low first.
std::vector<std::pair<uint32_t, uint32_t>> Pattern(uint32_t p) { return {{p & 15, 4}, {p >> 4, 4}}; }
// A motion value: its size, then its sign when it is not 0.
std::vector<std::pair<uint32_t, uint32_t>> Motion(int32_t m) {
  std::vector<std::pair<uint32_t, uint32_t>> v{{uint32_t(m < 0 ? -m : m), 4}};
  if (m != 0) v.push_back({m < 0 ? 1u : 0u, 1});
  return v;
}

// Motion blocks copy the previous plane from the block's place moved by (mx, my).
TEST_F(PlaneDecoderTest, MotionBlocksCopyFromTheMovedPlace) {
  BitWriter w = Descriptors();
  Chunk(w, {{{kMotionBlock, 4}}, {{kMotionBlock, 4}}, {{10, 4}}, {{10, 4}}});  // block types for both rows
  w.Zeros(3 * 10);                                                             // sub-types, colours, patterns
  Chunk(w, {Motion(2), Motion(-2)});
  Chunk(w, {Motion(1), Motion(3)});
  w.Zeros(3 * 10);
  const uint32_t dest = Alloc(16 * 16), previous = Alloc(16 * 16), map = Alloc(8), skip = Alloc(4);
  for (uint32_t i = 0; i < 256; ++i) memory::Store8(previous + i, uint8_t(i * 3 + 1));
  memory::FillGuest(dest, 0xAA, 256);
  DecodePlaneFrom(c, Stream(w), dest, previous, 16, 16, 16, map, 4, 1, buffers, 0, skip);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      ASSERT_EQ(memory::Load8(dest + 16 * y + x), uint8_t(((y + 1) * 16 + x + 2) * 3 + 1)) << x << " " << y;
      ASSERT_EQ(memory::Load8(dest + 16 * y + 8 + x), uint8_t(((y + 3) * 16 + 8 + x - 2) * 3 + 1)) << x << " " << y;
    }
  }
  for (uint32_t i = 16 * 8; i < 256; ++i) ASSERT_EQ(memory::Load8(dest + i), 0xAA) << i;  // types 10: untouched
  EXPECT_EQ(memory::Load8(map), 1);
}

// Pattern and raw blocks: each line's pattern byte picks colour a or b per pixel through the mask
// tables, low nibble for pixels 0..3; raw blocks take 64 colours line by line.
TEST_F(PlaneDecoderTest, PatternAndRawBlocks) {
  // masks A: byte k full where bit k of the nibble is set; masks B: the rest
  for (uint32_t n = 0; n < 16; ++n) {
    uint32_t m = 0;
    for (uint32_t k = 0; k < 4; ++k) m |= ((n >> k) & 1) ? 0xFFu << (8 * k) : 0;
    PlantU32(0x1CDD30 + 4 * n, m);
    PlantU32(0x1CDCF0 + 4 * n, ~m);
  }
  const uint32_t patterns[8] = {0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87};
  BitWriter w = Descriptors();
  Chunk(w, {{{kPatternBlock, 4}}, {{kRawBlock, 4}}});
  w.Zeros(10);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> colours{Colour(0xA1), Colour(0xB2)};
  for (uint32_t i = 0; i < 64; ++i) colours.push_back(Colour(0x40 + i));
  Chunk(w, colours);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lines;
  for (uint32_t p : patterns) lines.push_back(Pattern(p));
  Chunk(w, lines, false);
  w.Zeros(5 * 10);
  const uint32_t dest = Alloc(16 * 8), previous = Alloc(16 * 8), map = Alloc(4), skip = Alloc(4);
  memory::FillGuest(dest, 0xEE, 128);
  DecodePlaneFrom(c, Stream(w), dest, previous, 16, 8, 16, map, 4, 2, buffers, 0, skip);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t nibble = x < 4 ? patterns[y] & 15 : patterns[y] >> 4;
      ASSERT_EQ(memory::Load8(dest + 16 * y + x), ((nibble >> (x % 4)) & 1) ? 0xA1 : 0xB2) << x << " " << y;
      ASSERT_EQ(memory::Load8(dest + 16 * y + 8 + x), 0x40 + 8 * y + x) << x << " " << y;
    }
  }
  EXPECT_EQ(memory::Load8(map), 1);
  EXPECT_EQ(memory::Load8(map + 1), 1);
}

// A scaled block draws a 16x16 area from its sub-type in the even row and nothing in the odd one:
// a fill, raw colours as 2x2 squares, a pattern of 2-bit groups over two lines, or nothing.
TEST_F(PlaneDecoderTest, ScaledBlocksDrawSixteenSquare) {
  for (uint32_t n = 0; n < 4; ++n) {
    uint32_t m = ((n & 1) ? 0xFFFFu : 0) | ((n & 2) ? 0xFFFF0000u : 0);
    PlantU32(0x1CDD80 + 4 * n, m);
    PlantU32(0x1CDD70 + 4 * n, ~m);
  }
  const uint32_t patterns[8] = {0x1B, 0xE4, 0x27, 0x72, 0x8D, 0xD8, 0x36, 0x63};
  struct Case {
    uint32_t subType;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> colours, patterns;
  };
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> raw, lines;
  for (uint32_t i = 0; i < 64; ++i) raw.push_back(Colour(0x80 + i));
  for (uint32_t p : patterns) lines.push_back(Pattern(p));
  for (const Case& k : std::vector<Case>{{kFillBlock, {Colour(0x5C)}, {}},
                                         {kRawBlock, raw, {}},
                                         {kPatternBlock, {Colour(0xA1), Colour(0xB2)}, lines},
                                         {4, {}, {}}}) {
    SCOPED_TRACE(k.subType);
    BitWriter w = Descriptors();
    Chunk(w, {{{kScaledBlock, 4}}, {{kScaledBlock, 4}}});  // one for the even row, one for the odd
    Chunk(w, {{{k.subType, 4}}});
    if (k.colours.empty()) {
      w.Zeros(10);
    } else {
      Chunk(w, k.colours);
    }
    if (k.patterns.empty()) {
      w.Zeros(10);
    } else {
      Chunk(w, k.patterns, false);
    }
    w.Zeros(5 * 10);
    const uint32_t dest = Alloc(16 * 16), previous = Alloc(16 * 16), map = Alloc(8), skip = Alloc(4);
    memory::FillGuest(dest, 0xEE, 256);
    DecodePlaneFrom(c, Stream(w), dest, previous, 16, 16, 16, map, 4, 2, buffers, 0, skip);
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        uint8_t expected = 0xEE;
        if (k.subType == kFillBlock) expected = 0x5C;
        if (k.subType == kRawBlock) expected = uint8_t(0x80 + 8 * (y / 2) + x / 2);
        if (k.subType == kPatternBlock) {
          const uint32_t group = (patterns[y / 2] >> (2 * (x / 4))) & 3;
          expected = ((group >> ((x % 4) / 2)) & 1) ? 0xA1 : 0xB2;
        }
        ASSERT_EQ(memory::Load8(dest + 16 * y + x), expected) << x << " " << y;
      }
    }
    // both block columns of both rows are marked; a chroma plane's map moves on every row
    EXPECT_EQ(memory::Load8(map), 1);
    EXPECT_EQ(memory::Load8(map + 1), 1);
    EXPECT_EQ(memory::Load8(map + 4), 1);
    EXPECT_EQ(memory::Load8(map + 5), 1);
  }
}

TEST_F(PlaneDecoderTest, FrameBufferSizesAndTheirSets) {
  uint32_t movie = Alloc(904);
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  struct Case {
    uint32_t w, h, flags, keys, lw, lh, cw, ch, sets, alpha;
  } cases[] = {{320, 240, 0, 0, 320, 240, 160, 120, 2, 0},
               {322, 242, 0x100000, 0, 328, 248, 168, 128, 2, 1},
               {320, 240, 0, 1, 320, 240, 160, 120, 1, 0}};
  for (const Case& k : cases) {
    m.pictureWidth = k.w;
    m.pictureHeight = k.h;
    m.width = 2 * k.w;
    m.flags = k.flags;
    m.allKeyFrames = k.keys;
    uint32_t info = Alloc(120);
    memory::FillGuest(info, 0xEE, 120);
    Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitGetFrameBufferInfoAt, movie, info);
    const VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(info);
    EXPECT_EQ(d.setCount, k.sets);
    EXPECT_EQ(d.lumaWidth, k.lw);
    EXPECT_EQ(d.lumaHeight, k.lh);
    EXPECT_EQ(d.chromaWidth, k.cw);
    EXPECT_EQ(d.chromaHeight, k.ch);
    EXPECT_EQ(d.currentSet, 0u);
    EXPECT_EQ(d.planes[0][kPlaneLuma].allocate, 1u);
    EXPECT_EQ(d.planes[0][kPlaneChromaB].allocate, 1u);
    EXPECT_EQ(d.planes[0][kPlaneAlpha].allocate, k.alpha);
    EXPECT_EQ(d.planes[0][kPlaneLuma].buffer, 0u);
    EXPECT_EQ(d.planes[1][kPlaneLuma].allocate, k.sets == 2 ? 1u : 0xEEEEEEEEu);
  }
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetFrameBuffersAt, movie, 0x4321u);
  EXPECT_EQ(m.frameBufferInfo, 0x4321u);
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetFrameBuffersAt, 0u, 0x4321u);
}

// Flag 0x20000: only alpha and luma are decoded, into the other buffer, and the result is
// the luma skip count over 4.
TEST_F(PlaneDecoderTest, PlaneSetWithoutChromaDecodesAlphaAndLuma) {
  auto skipPlane = [] {
    BitWriter w = Descriptors();
    w.Put(2, 10).Put(1, 1).Put(kSkipBlock, 4);  // two skip blocks
    w.Zeros(8 * 10);
    return w;
  };
  std::vector<uint8_t> alpha = skipPlane().Bytes(), luma = skipPlane().Bytes();
  std::vector<uint8_t> video;
  uint32_t alphaPart = 4 + uint32_t(alpha.size());
  for (uint32_t i = 0; i < 4; ++i) video.push_back(uint8_t(alphaPart >> (8 * i)));
  video.insert(video.end(), alpha.begin(), alpha.end());
  video.insert(video.end(), luma.begin(), luma.end());
  uint32_t data = Alloc(uint32_t(video.size()));
  PlantBytes(data, video);
  uint32_t info = Alloc(120);
  VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(info);
  d.lumaWidth = 16;
  d.lumaHeight = 8;
  for (uint32_t b = 0; b < 2; ++b) {
    for (uint32_t p : {kPlaneLuma, kPlaneAlpha}) {
      d.planes[b][p].buffer = Alloc(16 * 8);
      d.planes[b][p].pitch = 16;
      memory::FillGuest(d.planes[b][p].buffer, uint8_t(0x10 * (b + 1) + p), 16 * 8);
    }
  }
  uint32_t map = Alloc(4);
  uint32_t result = Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kDecodePlaneSetAt, info, map, 1u, data, 1u, buffers, 0x128000u, 0x100000u);
  EXPECT_EQ(d.currentSet, 1u);
  EXPECT_EQ(memory::Load8(d.planes[1][kPlaneLuma].buffer + 9), 0x10);   // copied from buffer 0
  EXPECT_EQ(memory::Load8(d.planes[1][kPlaneAlpha].buffer + 9), 0x13);
  EXPECT_EQ(result, 0u);  // two skips over unmarked areas: 2 / 4
  // The plane alone: skips count only over areas no block marked.
  uint32_t lumaData = Alloc(uint32_t(luma.size()));
  PlantBytes(lumaData, luma);
  uint32_t plane = Alloc(16 * 8), skip = Alloc(4), fresh = Alloc(4);
  DecodePlaneFrom(c, lumaData, plane, plane, 16, 8, 16, fresh, 4, 2, buffers, 0, skip);
  EXPECT_EQ(memory::Load32(skip), 2u);
  memory::Store8(fresh + 1, 1);
  DecodePlaneFrom(c, lumaData, plane, plane, 16, 8, 16, fresh, 4, 2, buffers, 0, skip);
  EXPECT_EQ(memory::Load32(skip), 1u);
  EXPECT_EQ(memory::Load8(fresh), 0);
}

// Without flag 0x8000 a length word before the luma plane tells where the chroma starts; the
// second chroma plane starts where the first one's reader stopped, and the result is the
// second chroma plane's own skip count. Luma: two skips (2); first chroma: a skip over an
// unmarked area (3) and a fill that marks the next one; second chroma: a skip over an
// unmarked area and one over the marked area: 1.
TEST_F(PlaneDecoderTest, PlaneSetChromaFollowsTheLumaLengthWord) {
  auto words = [](const BitWriter& w) {
    std::vector<uint8_t> b = w.Bytes();
    b.resize(b.size() - 16);
    return b;
  };
  BitWriter luma = Descriptors();
  luma.Put(2, 10).Put(1, 1).Put(kSkipBlock, 4).Zeros(8 * 10);
  BitWriter first = Descriptors();
  first.Put(2, 10).Put(0, 1).Put(kSkipBlock, 4).Put(kFillBlock, 4).Zeros(10);
  first.Put(1, 10).Put(1, 1).Put(0x5, 4).Put(0xC, 4).Zeros(6 * 10);
  BitWriter second = Descriptors();
  second.Put(2, 10).Put(1, 1).Put(kSkipBlock, 4).Zeros(8 * 10);
  std::vector<uint8_t> lumaBytes = luma.Bytes();  // with its padding
  const uint32_t length = 4 + uint32_t(lumaBytes.size()) + 8;
  std::vector<uint8_t> video;
  for (uint32_t i = 0; i < 4; ++i) video.push_back(uint8_t(length >> (8 * i)));
  video.insert(video.end(), lumaBytes.begin(), lumaBytes.end());
  video.insert(video.end(), 8, 0xFF);
  for (auto part : {words(first), second.Bytes()}) video.insert(video.end(), part.begin(), part.end());
  uint32_t data = Alloc(uint32_t(video.size()));
  PlantBytes(data, video);

  uint32_t info = Alloc(120);
  VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(info);
  d.lumaWidth = d.chromaWidth = 16;
  d.lumaHeight = d.chromaHeight = 8;
  for (uint32_t b = 0; b < 2; ++b) {
    for (uint32_t p : {kPlaneLuma, kPlaneChromaA, kPlaneChromaB}) {
      d.planes[b][p].buffer = Alloc(16 * 8);
      d.planes[b][p].pitch = 16;
      memory::FillGuest(d.planes[b][p].buffer, uint8_t(0x10 * (b + 1) + p), 16 * 8);
    }
  }
  uint32_t map = Alloc(4);
  uint32_t result = Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kDecodePlaneSetAt, info, map, 1u, data, 0u, buffers, 0u, 0u);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(d.currentSet, 1u);
  const uint32_t chroma = d.planes[1][kPlaneChromaA].buffer;
  EXPECT_EQ(memory::Load8(chroma + 16 * 7 + 7), 0x11);  // copied from buffer 0
  EXPECT_EQ(memory::Load8(chroma + 16 * 7 + 8), 0x5C);
  EXPECT_EQ(memory::Load8(d.planes[1][kPlaneChromaB].buffer + 9), 0x12);
  EXPECT_EQ(memory::Load8(map + 1), 1);
}

// The plane decoder's entry takes the data in eax and the other eleven words on the stack,
// which its caller removes: a pattern block and a raw block, each marked in the change map.
TEST_F(PlaneDecoderTest, TheEntryTakesItsArgumentsInTheirOrder) {
  for (uint32_t n = 0; n < 16; ++n) {
    uint32_t m = 0;
    for (uint32_t k = 0; k < 4; ++k) m |= ((n >> k) & 1) ? 0xFFu << (8 * k) : 0;
    PlantU32(0x1CDD30 + 4 * n, m);
    PlantU32(0x1CDCF0 + 4 * n, ~m);
  }
  const uint32_t patterns[8] = {0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87};
  BitWriter w = Descriptors();
  Chunk(w, {{{kPatternBlock, 4}}, {{kRawBlock, 4}}});
  w.Zeros(10);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> colours{Colour(0xA1), Colour(0xB2)};
  for (uint32_t i = 0; i < 64; ++i) colours.push_back(Colour(0x40 + i));
  Chunk(w, colours);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lines;
  for (uint32_t p : patterns) lines.push_back(Pattern(p));
  Chunk(w, lines, false);
  w.Zeros(5 * 10);
  const uint32_t data = Stream(w);
  const uint32_t dest = Alloc(16 * 8), previous = Alloc(16 * 8), map = Alloc(4), skip = Alloc(4);
  memory::FillGuest(dest, 0xEE, 128);
  memory::Store32(skip, 0xFFFF);
  using Sig = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, uint32_t);
  const uint32_t end = Call<guest::Regs<guest::Reg::Eax>, Sig>(kDecodePlaneAt, data, dest, previous, 16u, 8u, 16u, map,
                                                                4u, 2u, buffers, 0u, skip);
  EXPECT_EQ(end, data + 4 * ((w.used() + 31) / 32));
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t nibble = x < 4 ? patterns[y] & 15 : patterns[y] >> 4;
      ASSERT_EQ(memory::Load8(dest + 16 * y + x), ((nibble >> (x % 4)) & 1) ? 0xA1 : 0xB2) << x << " " << y;
      ASSERT_EQ(memory::Load8(dest + 16 * y + 8 + x), 0x40 + 8 * y + x) << x << " " << y;
    }
  }
  EXPECT_EQ(memory::Load8(map), 1);
  EXPECT_EQ(memory::Load8(map + 1), 1);
  EXPECT_EQ(memory::Load8(map + 2), 0);
  EXPECT_EQ(memory::Load32(skip), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace video
