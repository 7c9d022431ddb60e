/*
 * Checks the packed 4:2:2 routines by guest address against bytes built independently from the
 * planted luma and chroma. A table describes the two-pixel members, and one test walks it with
 * several counts while another pins literal bytes and edge counts. The lane members, which take a
 * step count and pop it, have their own tests. Call2 and Lanes both repoint the shared state
 * first, but only Call2 refills the destinations, so the lane tests refill them where they compare
 * whole buffers.
 */
#include "title/video/pixel_convert_yuy2.h"

#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/pixel_convert.h"
#include "title/video/test_pixel_convert.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using video_testing::Scl;

// Says what a member should do: yuv selects planted chroma over 0x80, scale sets the doubling, and
// pair means two rows, the (count, x) argument order and an answer.
struct Yuy2Member {
  const char* name;
  uint32_t at;
  bool yuv;
  Scl scale;
  bool pair;
};

// The tests below also pick entries by position (2, 10, 13, 14 and 15), so inserting or reordering
// rows changes which member they run.
const Yuy2Member kYuy2Members[] = {
    {"ConvertGreyYuy2X2Y2", 0x1A9F60, false, Scl::kX2Y2, false},
    {"ConvertGreyYuy2X2Y2Pair", 0x1A9FF0, false, Scl::kX2Y2, true},
    {"ConvertGreyYuy2X2", 0x1AA100, false, Scl::kX2, false},
    {"ConvertGreyYuy2X2Pair", 0x1AA170, false, Scl::kX2, true},
    {"ConvertGreyYuy2Y2", 0x1AA240, false, Scl::kY2, false},
    {"ConvertGreyYuy2Y2Pair", 0x1AA2A0, false, Scl::kY2, true},
    {"ConvertYuvYuy2X2Y2", 0x1AA350, true, Scl::kX2Y2, false},
    {"ConvertYuvYuy2X2Y2Pair", 0x1AA410, true, Scl::kX2Y2, true},
    {"ConvertYuvYuy2X2", 0x1AA540, true, Scl::kX2, false},
    {"ConvertYuvYuy2X2Pair", 0x1AA5E0, true, Scl::kX2, true},
    {"ConvertYuvYuy2Y2", 0x1AA6E0, true, Scl::kY2, false},
    {"ConvertYuvYuy2Y2Pair", 0x1AA760, true, Scl::kY2, true},
    {"ConvertGreyYuy2", 0x1AA840, false, Scl::kNone, false},
    {"ConvertGreyYuy2Pair", 0x1AA890, false, Scl::kNone, true},
    {"ConvertYuvYuy2", 0x1AA920, true, Scl::kNone, false},
    {"ConvertYuvYuy2Pair", 0x1AA990, true, Scl::kNone, true},
};

class PixelConvertYuy2Test : public video_testing::PixelConvertFixture {
 protected:
  // Takes x before count for both kinds of member and swaps them for the pair members, whose first
  // argument is count. Row members answer nothing, so 0 comes back for them.
  uint32_t Call2(const Yuy2Member& m, uint32_t x, uint32_t count) {
    PointState();
    memory::FillGuest(dest0, kFill, kDestBytes);
    memory::FillGuest(dest1, kFill, kDestBytes);
    if (m.pair) return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(m.at, count, x);
    Call<Cdecl, void(uint32_t, uint32_t)>(m.at, x, count);
    return 0;
  }
  // The stack check proves that the routine popped n itself. The destinations keep their earlier
  // contents here.
  void Lanes(uint32_t n, uint32_t at) {
    PointState();
    Call<Stdcall, void(uint32_t)>(at, n);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Pads the expected bytes with the fill value to the full buffer size, so a write past the
  // converted pixels fails the comparison too.
  std::vector<uint8_t> Expect(std::vector<uint8_t> bytes) {
    bytes.resize(kDestBytes, kFill);
    return bytes;
  }
};

// The words of one member from the pair rule: Y0 U Y1 V, doubled to Y0 U Y0 V Y1 U Y1 V,
// and repeated one pitch below.
TEST_F(PixelConvertYuy2Test, EveryTwoPixelMemberCopiesPairs) {
  // The counts separate the two rounding rules: 5 gives 2 pairs in a row member and 3 in a pair
  // member, 1 and 0 give none against one, and 4 gives 2 in both.
  struct Run {
    uint32_t x, count;
  } runs[] = {{3, 5}, {0, 1}, {6, 0}, {1, 4}};
  for (const Yuy2Member& m : kYuy2Members) {
    for (const Run& r : runs) {
      SCOPED_TRACE(testing::Message() << m.name << " x " << r.x << " count " << r.count);
      uint32_t pairs = m.pair ? ((r.count + 1) / 2 == 0 ? 1 : (r.count + 1) / 2) : (r.count < 2 ? 0 : r.count / 2);
      const bool wide = m.scale == Scl::kX2 || m.scale == Scl::kX2Y2;
      const bool tall = m.scale == Scl::kY2 || m.scale == Scl::kX2Y2;
      std::vector<uint8_t> want0(kDestBytes, kFill), want1(kDestBytes, kFill);
      for (uint32_t p = 0; p < pairs; ++p) {
        // Chroma is indexed by pair and not by row, so both rows of a pair member must show the
        // same U and V.
        const uint8_t u = m.yuv ? memory::Load8(chromaU + p) : 0x80, v = m.yuv ? memory::Load8(chromaV + p) : 0x80;
        for (uint32_t row = 0; row < (m.pair ? 2u : 1u); ++row) {
          const uint32_t luma = row ? luma1 : luma0;
          const uint8_t y0 = memory::Load8(luma + 2 * p), y1 = memory::Load8(luma + 2 * p + 1);
          std::vector<uint8_t> bytes = wide ? std::vector<uint8_t>{y0, u, y0, v, y1, u, y1, v} : std::vector<uint8_t>{y0, u, y1, v};
          std::vector<uint8_t>& want = row ? want1 : want0;
          for (uint32_t b = 0; b < bytes.size(); ++b) {
            want[p * bytes.size() + b] = bytes[b];
            if (tall) want[kPitch + p * bytes.size() + b] = bytes[b];
          }
        }
      }
      uint32_t answer = Call2(m, r.x, r.count);
      EXPECT_EQ(c.esp, kStackTop);
      EXPECT_EQ(Bytes(dest0, kDestBytes), want0);
      EXPECT_EQ(Bytes(dest1, kDestBytes), want1);
      if (m.pair) EXPECT_EQ(answer, r.count + r.x);
      const uint32_t bytesPerPair = wide ? 8 : 4;
      // The destination moves by the bytes of one line only, even for the tall scalings that also
      // write a pitch below. Chroma moves once per pair however many rows were converted, and not
      // at all for grey members.
      State s{dest0 + pairs * bytesPerPair, m.pair ? dest1 + pairs * bytesPerPair : dest1, luma0 + 2 * pairs,
              m.pair ? luma1 + 2 * pairs : luma1, m.yuv ? chromaU + pairs : chromaU, m.yuv ? chromaV + pairs : chromaV,
              alpha0, alpha1, kPitch};
      EXPECT_EQ(ReadState(), s);
    }
  }
}

TEST_F(PixelConvertYuy2Test, CountsAndChromaOfTheTellingMember) {
  // 0xFFFFFFFE is -2 and 0x800003E8 is also negative when signed, so an unsigned test would let
  // both through as huge counts.
  for (uint32_t count : {1u, 0xFFFFFFFEu, 0x80000000u + 1000u}) {  // ConvertYuvYuy2: below 2 as a signed count
    Call2(kYuy2Members[14], 0, count);
    EXPECT_EQ(ReadState(), (State{dest0, dest1, luma0, luma1, chromaU, chromaV, alpha0, alpha1, kPitch})) << count;
    EXPECT_EQ(memory::Load32(dest0), 0xEEEEEEEEu) << count;
  }
  // The fifth pixel is left over: the luma pointer moves by 4, not 5, and the third word keeps its
  // fill.
  Call2(kYuy2Members[14], 0, 5);  // two words
  EXPECT_EQ(Bytes(dest0, 12), (std::vector<uint8_t>{0x11, 0x21, 0x18, 0xE7, 0x1F, 0x2A, 0x26, 0xDC, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(LumaRow0, luma0 + 4);
  EXPECT_EQ(ChromaU, chromaU + 2);
  // ConvertYuvYuy2Pair (count 3, x 10): two pairs a row, 13.
  EXPECT_EQ(Call2(kYuy2Members[15], 10, 3), 13u);
  // (3 + 1) / 2 = 2 chroma samples are read, and both rows share them.
  EXPECT_EQ(ChromaV, chromaV + 2);
  EXPECT_EQ(DestRow1, dest1 + 8);
  // ConvertGreyYuy2Pair with count 0 still writes a word a row and answers x.
  EXPECT_EQ(Call2(kYuy2Members[13], 9, 0), 9u);
  // The third byte is row 1 luma that happens to equal the fill; the 0x80 on either side of it
  // shows that the word was written.
  EXPECT_EQ(Bytes(dest1, 8), (std::vector<uint8_t>{0xF3, 0x80, 0xEE, 0x80, 0xEE, 0xEE, 0xEE, 0xEE}));
  // ConvertGreyYuy2X2: 0x10, 0x20 become 10 80 10 80 20 80 20 80.
  PlantBytes(luma0, {0x10, 0x20});
  Call2(kYuy2Members[2], 0, 2);
  EXPECT_EQ(Bytes(dest0, 9), (std::vector<uint8_t>{0x10, 0x80, 0x10, 0x80, 0x20, 0x80, 0x20, 0x80, 0xEE}));
  // ConvertYuvYuy2Y2: the word again one pitch below; the pointer moves by 4 a pair.
  Call2(kYuy2Members[10], 0, 2);
  EXPECT_EQ(memory::Load32(dest0 + kPitch), memory::Load32(dest0));
  // Count 2 is a single pair, so the next word on the line must still be fill.
  EXPECT_EQ(memory::Load32(dest0 + 4), 0xEEEEEEEEu);
  EXPECT_EQ(DestRow0, dest0 + 4);
}

// A row goes on while the destination, before it moves, is below start + 8 x n - 16. For n 1 and 2
// that end is not above the start, giving one 16-byte step; for n 3 it is start + 8, so a second
// step follows.
TEST_F(PixelConvertYuy2Test, EightPixelStepsRoundTheCountUp) {
  for (uint32_t i = 0; i < 16; ++i) memory::Store8(luma0 + i, uint8_t(0xA0 + i)), memory::Store8(luma1 + i, uint8_t(0x50 + i));
  PlantBytes(chromaU, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
  PlantBytes(chromaV, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18});
  const std::vector<uint8_t> step0 = {0xA0, 0x01, 0xA1, 0x11, 0xA2, 0x02, 0xA3, 0x12,
                                      0xA4, 0x03, 0xA5, 0x13, 0xA6, 0x04, 0xA7, 0x14};
  for (uint32_t n : {1u, 2u, 3u}) {
    memory::FillGuest(dest0, kFill, kDestBytes);
    memory::FillGuest(dest1, kFill, kDestBytes);
    Lanes(n, 0x1AAA50);  // ConvertYuvYuy2PairSimd
    const uint32_t steps = n == 3 ? 2 : 1;
    std::vector<uint8_t> want0 = step0;
    if (steps == 2) {
      // The second step goes on with luma byte 8 and chroma sample 4, both counted from zero.
      for (uint8_t b : {0xA8, 0x05, 0xA9, 0x15, 0xAA, 0x06, 0xAB, 0x16, 0xAC, 0x07, 0xAD, 0x17, 0xAE, 0x08, 0xAF, 0x18})
        want0.push_back(b);
    }
    EXPECT_EQ(Bytes(dest0, kDestBytes), Expect(want0)) << n;
    // Row 1 starts again at the first chroma samples instead of going on from where row 0 stopped.
    EXPECT_EQ(Bytes(dest1, 4), (std::vector<uint8_t>{0x50, 0x01, 0x51, 0x11})) << n;
    EXPECT_EQ(Bytes(dest1 + 16 * steps, 1), std::vector<uint8_t>{kFill}) << n;
    // Chroma moves by 4 per step once, not once for each row.
    EXPECT_EQ(ReadState(), (State{dest0 + 16 * steps, dest1 + 16 * steps, luma0 + 8 * steps, luma1 + 8 * steps,
                                  chromaU + 4 * steps, chromaV + 4 * steps, alpha0, alpha1, kPitch}))
        << n;
  }
}

TEST_F(PixelConvertYuy2Test, DoubledFourPixelStepsAndGreyChroma) {
  PlantBytes(luma0, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80});
  PlantBytes(luma1, {0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98});
  PlantBytes(chromaU, {0x01, 0x02, 0x03, 0x04});
  PlantBytes(chromaV, {0x0A, 0x0B, 0x0C, 0x0D});
  // Two steps read 8 luma bytes and write 32 bytes per row; each U and V pair serves two
  // neighbouring source pixels, so 4 samples of each are used.
  Lanes(2, 0x1AABE0);  // ConvertYuvYuy2X2PairSimd
  EXPECT_EQ(Bytes(dest0, kDestBytes),
            Expect({0x10, 0x01, 0x10, 0x0A, 0x20, 0x01, 0x20, 0x0A, 0x30, 0x02, 0x30, 0x0B, 0x40, 0x02, 0x40, 0x0B,
                    0x50, 0x03, 0x50, 0x0C, 0x60, 0x03, 0x60, 0x0C, 0x70, 0x04, 0x70, 0x0D, 0x80, 0x04, 0x80, 0x0D}));
  EXPECT_EQ(Bytes(dest1, 8), (std::vector<uint8_t>{0x91, 0x01, 0x91, 0x0A, 0x92, 0x01, 0x92, 0x0A}));
  EXPECT_EQ(ReadState(), (State{dest0 + 32, dest1 + 32, luma0 + 8, luma1 + 8, chromaU + 4, chromaV + 4, alpha0, alpha1, kPitch}));

  // Eight different values show which grey byte lands where: a doubled step uses all eight, the
  // undoubled one only the first four.
  PlantBytes(SimdGreyChroma, {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7});
  memory::FillGuest(dest0, kFill, kDestBytes);
  Lanes(1, 0x1AAB40);  // ConvertGreyYuy2X2PairSimd
  EXPECT_EQ(Bytes(dest0, kDestBytes),
            Expect({0x10, 0xC0, 0x10, 0xC1, 0x20, 0xC2, 0x20, 0xC3, 0x30, 0xC4, 0x30, 0xC5, 0x40, 0xC6, 0x40, 0xC7}));
  // Row 1 was not refilled after the previous run, so only freshly written bytes are compared.
  EXPECT_EQ(Bytes(dest1, 2), (std::vector<uint8_t>{0x91, 0xC0}));
  EXPECT_EQ(ReadState(), (State{dest0 + 16, dest1 + 16, luma0 + 4, luma1 + 4, chromaU, chromaV, alpha0, alpha1, kPitch}));

  memory::FillGuest(dest0, kFill, kDestBytes);
  Lanes(2, 0x1AACA0);  // ConvertGreyYuy2PairSimd: the first four grey chroma bytes
  EXPECT_EQ(Bytes(dest0, kDestBytes), Expect({0x10, 0xC0, 0x20, 0xC1, 0x30, 0xC2, 0x40, 0xC3,
                                              0x50, 0xC0, 0x60, 0xC1, 0x70, 0xC2, 0x80, 0xC3}));
  EXPECT_EQ(ReadState(), (State{dest0 + 16, dest1 + 16, luma0 + 8, luma1 + 8, chromaU, chromaV, alpha0, alpha1, kPitch}));

  // With 0x80 in every grey chroma byte it matches the two-pixel grey pair member.
  PlantBytes(SimdGreyChroma, std::vector<uint8_t>(8, 0x80));
  memory::FillGuest(dest1, kFill, kDestBytes);
  Lanes(1, 0x1AACA0);
  std::vector<uint8_t> lanes = Bytes(dest1, kDestBytes);
  // Count 4 makes two pairs, the same four pixels as one lane step. Call2 refills the row first,
  // so the whole buffers can be compared.
  Call2(kYuy2Members[13], 0, 4);  // ConvertGreyYuy2Pair
  EXPECT_EQ(Bytes(dest1, kDestBytes), lanes);
}

}  // namespace
}  // namespace video
