#include "title/video/audio_decoder.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/test_bit_writer.h"
#include "title/video/test_kit_memory.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using video_testing::BitWriter;
using U = uint32_t;

class AudioDecoderTest : public video_testing::KitMemoryTest {
 protected:
  void SetUp() override {
    KitMemoryTest::SetUp();
    // Band edges at 10 Hz, then every 1000 Hz from 1100.
    PlantU32(0x4ACFC8, 10);
    for (U b = 1; b < 25; ++b) PlantU32(0x4ACFC8 + 4 * b, 100 + 1000 * b);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B3D48, 0.25f);
    PlantF32(0x4AD430 + 4, 1.0f);  // exponent 1
    PlantF32(0x1B4990, 0.5f);
  }
  // A packet of the real kind whose only coefficient is its DC term: m, negated when asked.
  U DcPacket(U m, bool negative) {
    BitWriter w;
    w.Put(1 | m << 5 | (negative ? 1u << 28 : 0u), 29).Put(0, 29);
    std::vector<uint8_t> b = w.Bytes();
    U packet = Alloc(U(b.size()) + 64);
    PlantBytes(packet, b);
    return packet;
  }
};

TEST_F(AudioDecoderTest, FrameLengthsAndSizes) {
  for (auto [rate, length] : std::vector<std::pair<U, U>>{{22049, 512}, {22050, 1024}, {44099, 1024}, {44100, 2048}}) {
    EXPECT_EQ(AudioFrameLength(rate), length) << rate;
  }
  // Stereo, real kind, 22050 Hz: one transform of 2048 over 44100 Hz of band rate.
  U d = CreateAudioDecoder(c, 22050, 2, 0);
  ASSERT_NE(d, 0u);
  const VideoKitAudioDecoder& v = memory::Ref<VideoKitAudioDecoder>(d);
  EXPECT_EQ(v.transformLength, 2048u);
  EXPECT_EQ(v.transformCount, 1u);
  EXPECT_EQ(v.packetBytes, 4096u);
  EXPECT_EQ(v.overlapBytes, 256u);
  EXPECT_EQ(v.firstPacket, 1u);
  EXPECT_EQ(v.outputScale, float(2.0 / std::sqrt(2048.0)));
  EXPECT_EQ(v.bandCount, 22u);  // 22100 is the first edge not below 22050
  EXPECT_EQ(memory::Load32(v.bandEdges), 1u);  // 1024 x 10 / 22050 is 0
  EXPECT_EQ(memory::Load32(v.bandEdges + 4), 1024u * 1100 / 22050);
  EXPECT_EQ(memory::Load32(v.bandEdges + 4 * 22), 1024u);
  EXPECT_EQ(memory::Load32(v.transformWork), 0u);
  // Cosine kind, stereo: two transforms of 1024 over 22050 Hz.
  d = CreateAudioDecoder(c, 22050, 2, 1);
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(d).transformLength, 1024u);
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(d).transformCount, 2u);
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(d).bandCount, 11u);  // 11100 >= 11025
  // Every edge below half the rate: 25 bands.
  EXPECT_EQ(memory::Ref<VideoKitAudioDecoder>(CreateAudioDecoder(c, 60000, 1, 1)).bandCount, 25u);
}

TEST_F(AudioDecoderTest, SamplesRoundToEvenAndSaturate) {
  struct Case {
    float x;
    int16_t y;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {32767.5f, 32767}, {40000.0f, 32767}, {-32768.5f, -32768},
               {-40000.0f, -32768}};
  for (const Case& k : cases) EXPECT_EQ(AudioSample(k.x, 1.0f), k.y) << k.x;
}

// 11025 Hz mono: N = 512 and a scale of 2 / sqrt(512). A DC term of 22627 gives samples of
// 22627 / 2 x scale, about 1000; the next packet's 45255 about 2000, its first 32 values
// blended from the held tail: 1000 + 1000 l / 32, rounded down.
TEST_F(AudioDecoderTest, PacketsAreCrossFadedIntoTheHeldTail) {
  for (uint16_t control : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = control;
    U d = CreateAudioDecoder(c, 11025, 1, 0);
    U out = Alloc(12);
    U first = DcPacket(22627, false);
    DecodeAudioPacket(c, d, out, out + 4, first, out + 8, first + 8);
    const U samples = memory::Load32(out);
    EXPECT_EQ(samples, memory::Ref<VideoKitAudioDecoder>(d).sampleBuffer);
    EXPECT_EQ(memory::Load32(out + 4), 1024u - 64);
    // 29 + 29 bits of floats, 6 band codes, 64 silent runs of 5 bits: 14 words.
    EXPECT_EQ(memory::Load32(out + 8), first + 56);
    for (U i = 0; i < 512; ++i) ASSERT_EQ(int16_t(memory::Load16(samples + 2 * i)), 1000) << i;
    U second = DcPacket(45255, false);
    DecodeAudioPacket(c, d, 0, 0, second, 0, second + 8);
    for (U l = 0; l < 32; ++l) ASSERT_EQ(int16_t(memory::Load16(samples + 2 * l)), 1000 + 1000 * l / 32) << l;
    EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 32)), 2000);
    EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 511)), 2000);
  }
}

// 22050 Hz mono, h = 64: a tail of -1 faded into silence stays -1 (rounded down, not to 0).
TEST_F(AudioDecoderTest, NegativeBlendsRoundDown) {
  U d = CreateAudioDecoder(c, 22050, 1, 0);
  U packet = DcPacket(32, true);  // -32 / 2 x 2 / 32 = -1
  DecodeAudioPacket(c, d, 0, 0, packet, 0, packet + 8);
  const U samples = memory::Ref<VideoKitAudioDecoder>(d).sampleBuffer;
  EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 1023)), -1);
  U silent = DcPacket(0, false);
  DecodeAudioPacket(c, d, 0, 0, silent, 0, silent + 8);
  for (U l = 0; l < 64; ++l) ASSERT_EQ(int16_t(memory::Load16(samples + 2 * l)), -1) << l;
  EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 64)), 0);
  FreeAudioDecoder(c, d);
  EXPECT_EQ(freed.size(), 1u);
}

// Band 0 starts at coefficient 2 (its edge maps to bin 0 and is stored as 1): a coded run
// there scales by band 0's code. Coefficient 2 is bin 1's real part: 5 x 64 = 320 gives
// samples 320 cos(2 pi k / 512) x 2 / sqrt(512): 28 at k = 0, -28 at k = 256.
TEST_F(AudioDecoderTest, CodedRunsScaleByTheirBand) {
  PlantU8(0x4ACFB8, 1);                 // run-length index 0: one group of 8
  PlantF32(0x4AD030 + 4 * 7, 64.0f);    // scale code 7
  U d = CreateAudioDecoder(c, 11025, 1, 0);
  ASSERT_EQ(memory::Ref<VideoKitAudioDecoder>(d).bandCount, 6u);
  BitWriter w;
  w.Zeros(58).Put(7, 8).Zeros(5 * 8);
  w.Put(1, 1).Put(0, 4).Put(3, 4).Put(5, 3).Put(0, 1).Zeros(7 * 3);
  std::vector<uint8_t> b = w.Bytes();
  U packet = Alloc(U(b.size()) + 64);
  PlantBytes(packet, b);
  DecodeAudioPacket(c, d, 0, 0, packet, 0, packet + U(b.size()));
  const U samples = memory::Ref<VideoKitAudioDecoder>(d).sampleBuffer;
  EXPECT_EQ(int16_t(memory::Load16(samples)), 28);
  EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 256)), -28);
  EXPECT_EQ(int16_t(memory::Load16(samples + 2 * 128)), 0);
}

// The cosine kind skips two bits before its floats; a lone first coefficient has full weight:
// 11314 x 2 / sqrt(512) is 1000 everywhere.
TEST_F(AudioDecoderTest, CosinePacketsSkipTwoBits) {
  U d = CreateAudioDecoder(c, 11025, 1, 1);
  BitWriter w;
  w.Put(3, 2).Put(1 | 11314u << 5, 29).Put(0, 29);
  std::vector<uint8_t> b = w.Bytes();
  U packet = Alloc(U(b.size()) + 64);
  PlantBytes(packet, b);
  DecodeAudioPacket(c, d, 0, 0, packet, 0, packet + U(b.size()));
  const U samples = memory::Ref<VideoKitAudioDecoder>(d).sampleBuffer;
  for (U i = 0; i < 512; i += 73) ASSERT_EQ(int16_t(memory::Load16(samples + 2 * i)), 1000) << i;
}

}  // namespace
}  // namespace video
