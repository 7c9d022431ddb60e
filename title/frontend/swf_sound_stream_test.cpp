#include "title/frontend/swf_sound_stream.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using swf_testing::SwfWriter;

uint32_t Bits16(int32_t v) { return uint32_t(v) & 0xFFFF; }

class SwfSoundStreamTest : public swf_testing::SwfTest {
 protected:
  SwfMovie& M(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }
  // Decodes into a buffer and answers the 16-bit samples.
  std::vector<int16_t> Decode(uint32_t movie, int32_t samples, int32_t stereo = 0, int32_t sixteen = 1) {
    const uint32_t out = Alloc(uint32_t(samples) * 4 + 16);
    Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(kSwfDecodeAdpcmAt, movie, samples, stereo, sixteen, out);
    std::vector<int16_t> v;
    for (int32_t i = 0; i < samples * (stereo ? 2 : 1); ++i) v.push_back(int16_t(memory::Load16(out + 2 * uint32_t(i))));
    return v;
  }
};

TEST_F(SwfSoundStreamTest, TheHeadKeepsTheStreamFormat) {
  SwfWriter w;
  w.U8(0xAA).U8(0x16).U16(576);
  const uint32_t movie = Reader(w.bytes());
  Call<Cdecl, void(uint32_t, int32_t)>(kSwfSoundStreamHeadAt, movie, 1);
  EXPECT_EQ(M(movie).streamCompression, 1u);
  EXPECT_EQ(M(movie).streamRate, 1u);
  EXPECT_EQ(M(movie).stream16Bit, 1u);
  EXPECT_EQ(M(movie).streamStereo, 0u);
  EXPECT_EQ(M(movie).streamSampleCount, 576u);
}

TEST_F(SwfSoundStreamTest, TwoBitCodesAddAndTakeAStepAndAHalf) {
  // 2-bit codes; header: sample 1000, index 10 (step 19); then 01, 11, 00.
  SwfWriter w;
  w.Bits(2, 0).Bits(16, 1000).Bits(6, 10).Bits(2, 1).Bits(2, 3).Bits(2, 0).Bits(8, 0);
  const uint32_t movie = Reader(w.bytes());
  // 1000 + (19 + 9); index 12 (step 23): 1028 - (23 + 11); index 14 (step 28): 994 + 14.
  EXPECT_EQ(Decode(movie, 4), (std::vector<int16_t>{1000, 1028, 994, 1008}));
  EXPECT_EQ(M(movie).streamSampleCounter, 4u);
}

TEST_F(SwfSoundStreamTest, PredictorsSaturateAndIndexesStayInTheTable) {
  struct Case {
    int32_t start, index;
    uint32_t codes[2];
    std::vector<int16_t> out;
  } cases[] = {
      {32760, 40, {1, 0}, {32760, 32767, 32767 - 0}},  // + (337 + 168): saturates; then + step/2 of index 42
      {-32760, 40, {3, 3}, {-32760, -32768, -32768}},
      {0, 0, {0, 1}, {0, 3, 13}},                      // index 0 - 1 stays 0: then + (7 + 3)
  };
  for (const Case& k : cases) {
    SwfWriter w;
    w.Bits(2, 0).Bits(16, Bits16(k.start)).Bits(6, uint32_t(k.index)).Bits(2, k.codes[0]).Bits(2, k.codes[1]).Bits(8, 0);
    const uint32_t movie = Reader(w.bytes());
    EXPECT_EQ(Decode(movie, 3), k.out) << k.start << " " << k.index;
  }
}

TEST_F(SwfSoundStreamTest, TheStepIndexStopsAtTheTableTop) {
  // 5-bit codes from index 63 (step 3024): 01111 twice moves the index by 16 each (79: step 13899,
  // 95 held at 88), so the code 00000 after them takes step 32767 >> 4.
  SwfWriter w;
  w.Bits(2, 3).Bits(16, Bits16(-32000)).Bits(6, 63).Bits(5, 15).Bits(5, 15).Bits(5, 0).Bits(8, 0);
  const uint32_t movie = Reader(w.bytes());
  // -32000 + (3024 + 1512 + 756 + 378 + 189); + (13899 + 6949 + 3474 + 1737 + 868); + 2047.
  EXPECT_EQ(Decode(movie, 4), (std::vector<int16_t>{-32000, -26141, 786, 2833}));
}

TEST_F(SwfSoundStreamTest, AHeaderOpensEvery4096Frames) {
  // 16-bit mono, 2-bit codes of 0: a header of 22 bits, 4095 codes, then a second header.
  SwfWriter w;
  w.Bits(2, 0).Bits(16, 500).Bits(6, 0);
  for (int i = 0; i < 4095; ++i) w.Bits(2, 0);
  w.Bits(16, Bits16(-1234)).Bits(6, 5).Bits(2, 1).Bits(8, 0).Bits(8, 0);
  const uint32_t four096 = Reader(w.bytes());
  const auto a = Decode(four096, 4096);
  EXPECT_EQ(a[0], 500);
  EXPECT_EQ(M(four096).position, 1027u);  // 2 + 22 + 8190 bits
  const uint32_t four097 = Reader(w.bytes());
  const auto b = Decode(four097, 4098);
  EXPECT_EQ(b[4096], -1234);
  EXPECT_EQ(b[4097], -1234 + 12 + 6);  // step 12 at index 5
  EXPECT_EQ(M(four097).position, 1030u);
}

TEST_F(SwfSoundStreamTest, StereoFramesDecodeLeftThenRightAndEightBitOutputKeepsTheLowByte) {
  SwfWriter w;
  w.Bits(2, 1).Bits(8, 0x40).Bits(6, 0).Bits(8, 0x10).Bits(6, 1).Bits(3, 2).Bits(3, 6).Bits(8, 0);
  const uint32_t movie = Reader(w.bytes());
  const uint32_t out = Alloc(16);
  memory::FillGuest(out, 0xEE, 16);
  Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(kSwfDecodeAdpcmAt, movie, 2, 1, 0, out);
  // 3-bit codes: left 010 at step 7: 7 + (7 >> 2) -> 0x48; right 110 at step 8: -(8 + 2) -> 0x06.
  EXPECT_EQ(memory::Load8(out), 0x40);
  EXPECT_EQ(memory::Load8(out + 1), 0x10);
  EXPECT_EQ(memory::Load8(out + 2), 0x48);
  EXPECT_EQ(memory::Load8(out + 3), 0x06);
  EXPECT_EQ(memory::Load8(out + 4), 0xEE);
}

TEST_F(SwfSoundStreamTest, BlocksDecodeWithoutOutputWalkMp3FramesAndPassOverTheRest) {
  // ADPCM block: the body's address is kept and the counter restarts.
  {
    SwfWriter w;
    w.U8(0).Bits(2, 0).Bits(16, 7).Bits(6, 3).Bits(2, 1).Bits(8, 0);
    const uint32_t movie = Reader(w.bytes());
    M(movie).position = 1;
    M(movie).streamCompression = 1;
    M(movie).streamSampleCount = 2;
    M(movie).stream16Bit = 1;
    M(movie).streamSampleCounter = 99;
    Call<Cdecl, void(uint32_t)>(kSwfSoundStreamBlockAt, movie);
    EXPECT_EQ(M(movie).streamBlockData, M(movie).data + 1);
    EXPECT_EQ(M(movie).streamSampleCounter, 2u);
    EXPECT_EQ(M(movie).position, 5u);
  }
  // MP3: MPEG-1 Layer III at 128 kbit/s, 44.1 kHz: frames of 417 bytes, 418 with padding.
  {
    std::vector<uint8_t> bytes(1200, 0);
    bytes[0] = 0x40;  // samples 576, seek 0
    bytes[1] = 0x02;
    const uint8_t frame[] = {0xFF, 0xFB, 0x90, 0x00};
    const uint8_t padded[] = {0xFF, 0xFB, 0x92, 0x00};
    std::copy(std::begin(frame), std::end(frame), bytes.begin() + 4);
    std::copy(std::begin(padded), std::end(padded), bytes.begin() + 4 + 417);
    bytes[4 + 417 + 418] = 0xFE;  // not a frame: the walk stops here
    const uint32_t movie = Reader(bytes);
    M(movie).streamCompression = 2;
    M(movie).tagEnd = 1200;
    Call<Cdecl, void(uint32_t)>(kSwfSoundStreamBlockAt, movie);
    EXPECT_EQ(M(movie).position, 4u + 417 + 418 + 4);
    EXPECT_NE(memory::ReadGuestCString(kSwfFormatBuffer, 256).find("576"), std::string::npos);
  }
  // MPEG-2: 64 kbit/s at 22.05 kHz gives 208 bytes; a frame reaching the record's end stops.
  {
    std::vector<uint8_t> bytes(600, 0);
    const uint8_t frame[] = {0xFF, 0xF3, 0x80, 0x00};
    std::copy(std::begin(frame), std::end(frame), bytes.begin());
    std::copy(std::begin(frame), std::end(frame), bytes.begin() + 208);
    const uint32_t movie = Reader(bytes);
    M(movie).tagEnd = 416;
    Call<Cdecl, void(uint32_t, int32_t)>(kSwfSkipMp3FramesAt, movie, 1);
    EXPECT_EQ(M(movie).position, 208u + 4);  // 208 + 208 reaches the end: no third frame
    const uint32_t none = Reader(bytes);
    Call<Cdecl, void(uint32_t, int32_t)>(kSwfSkipMp3FramesAt, none, 0);
    EXPECT_EQ(M(none).position, 0u);
  }
  // Uncompressed and unknown codes read nothing.
  for (const uint32_t code : {0u, 3u}) {
    const uint32_t movie = Reader(std::vector<uint8_t>(8, 0x55));
    M(movie).streamCompression = code;
    Call<Cdecl, void(uint32_t)>(kSwfSoundStreamBlockAt, movie);
    EXPECT_EQ(M(movie).position, 0u);
  }
}

}  // namespace
}  // namespace frontend
