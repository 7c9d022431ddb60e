#include "host/audio/adpcm.h"

#include <string>
#include <vector>

#include "host/audio/sound_test.h"

namespace dsound {
namespace {

class AdpcmTest : public SoundTest {
 protected:
  // One block's header for one channel: initial sample and step index.
  void Header(uint32_t block, uint32_t channel, int16_t sample, uint8_t index) {
    PlantU16(block + 4 * channel, uint16_t(sample));
    PlantU8(block + 4 * channel + 2, index);
  }
  std::array<int16_t, 65 * 8> Decode(uint32_t block, uint32_t channels) {
    std::array<int16_t, 65 * 8> out{};
    DecodeAdpcmBlock(block, channels, out);
    return out;
  }
};

TEST_F(AdpcmTest, TablesAreTheStandardImaTables) {
  EXPECT_EQ(kImaStepTable.front(), 7);
  EXPECT_EQ(kImaStepTable[8], 16);
  EXPECT_EQ(kImaStepTable[21], 55);
  EXPECT_EQ(kImaStepTable[88], 32767);
  const int8_t index[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(kImaIndexTable[n], index[n % 8]);
}

TEST_F(AdpcmTest, MonoBlockMatchesTheHandDecodedNibbles) {
  uint32_t block = Alloc(36);
  Header(block, 0, 0, 0);
  // Nibbles in play order: 7, 7, 8, 0, 0, 15, 0, 0 ...
  PlantU8(block + 4, 0x77);
  PlantU8(block + 5, 0x08);
  PlantU8(block + 6, 0xF0);
  auto out = Decode(block, 1);
  // 0 +11 (step 7) +30 (step 16) -4 (step 34) +3 (step 31) +3 (step 28) -46 (step 25)
  // +6 (step 55) +6 (step 50)
  const int16_t expected[] = {0, 11, 41, 37, 40, 43, -3, 3, 9};
  for (int f = 0; f < 9; ++f) EXPECT_EQ(out[f], expected[f]) << "frame " << f;
}

TEST_F(AdpcmTest, SamplesAndIndexClampAtTheirLimits) {
  uint32_t block = Alloc(36);
  Header(block, 0, 32000, 100);  // index above 88 is taken as 88 (step 32767)
  PlantU8(block + 4, 0xF7);      // 7 then 15
  PlantU8(block + 5, 0x0F);      // 15 then 0
  auto out = Decode(block, 1);
  EXPECT_EQ(out[1], 32767);   // 32000 + 61436, clamped
  EXPECT_EQ(out[2], -28669);  // 32767 - 61436
  EXPECT_EQ(out[3], -32768);  // clamped below
  EXPECT_EQ(out[4], -28673);  // index stayed at 88: step 32767, difference 4095

  // Zero nibbles keep lowering the index, which stops at 0 (step 7, difference 0).
  uint32_t quiet = Alloc(36);
  Header(quiet, 0, 1234, 0);
  auto flat = Decode(quiet, 1);
  for (int f = 0; f < 65; ++f) EXPECT_EQ(flat[f], 1234);
}

TEST_F(AdpcmTest, EveryNibbleStepsTheSampleAndTheIndexByTheImaRules) {
  // At index 40 (step 337): step / 8 = 42, step / 4 = 84, step / 2 = 168. Each nibble as a
  // block's first, then a 0 nibble, whose difference is the next index's step / 8.
  struct Case {
    uint8_t nibble;
    int difference;  // the first nibble's, signed
    int nextEighth;  // step / 8 at the next index
  } cases[] = {
      {0, 42, 38},     {1, 126, 38},    {2, 210, 38},    {3, 294, 38},     // index 39: 307
      {4, 379, 51},    {5, 463, 61},    {6, 547, 74},    {7, 631, 90},     // 42: 408, 44: 494, 46: 598, 48: 724
      {8, -42, 38},    {9, -126, 38},   {10, -210, 38},  {11, -294, 38},
      {12, -379, 51},  {13, -463, 61},  {14, -547, 74},  {15, -631, 90},
  };
  for (uint32_t channels : {1u, 2u}) {
    for (const Case& k : cases) {
      // Channel 0 takes the case's nibble; in stereo channel 1 takes the opposite case's.
      const Case& other = cases[15 - k.nibble];
      uint32_t block = Alloc(36 * channels);
      Header(block, 0, 1000, 40);
      PlantU8(block + 4 * channels, k.nibble);
      if (channels == 2) {
        Header(block, 1, -2000, 40);
        PlantU8(block + 4 * channels + 4, other.nibble);
      }
      auto out = Decode(block, channels);
      SCOPED_TRACE(std::to_string(channels) + " channels, nibble " + std::to_string(k.nibble));
      EXPECT_EQ(out[1 * channels], 1000 + k.difference);
      EXPECT_EQ(out[2 * channels], 1000 + k.difference + k.nextEighth);
      if (channels == 2) {
        EXPECT_EQ(out[1 * channels + 1], -2000 + other.difference);
        EXPECT_EQ(out[2 * channels + 1], -2000 + other.difference + other.nextEighth);
      }
    }
  }
}

// One channel decoded by the IMA rules, a nibble at a time: frame f of channel c at
// f x kept + c.
void DecodeByTheRules(const std::vector<uint8_t>& block, uint32_t channels, uint32_t c,
                      std::array<int16_t, 65 * 8>& out) {
  const uint32_t kept = channels < 8 ? channels : 8;
  int32_t sample = int16_t(uint16_t(block[4 * c] | (block[4 * c + 1] << 8)));
  int32_t index = block[4 * c + 2] > 88 ? 88 : block[4 * c + 2];
  out[c] = int16_t(sample);
  for (uint32_t n = 0; n < 64; ++n) {
    const uint8_t byte = block[4 * channels + 4 * ((n / 8) * channels + c) + (n % 8) / 2];
    const int nibble = n % 2 ? byte >> 4 : byte & 15;
    const int32_t step = kImaStepTable[index];
    int32_t difference = step >> 3;
    if (nibble & 4) difference += step;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 1) difference += step >> 2;
    sample += nibble & 8 ? -difference : difference;
    sample = sample < -32768 ? -32768 : (sample > 32767 ? 32767 : sample);
    index += kImaIndexTable[nibble];
    index = index < 0 ? 0 : (index > 88 ? 88 : index);
    out[(n + 1) * kept + c] = int16_t(sample);
  }
}

TEST_F(AdpcmTest, EveryStartIndexAndNibbleDecodesByTheRulesInEitherLaneWidth) {
  // Each channel starts at its own step index (channel 1 at 88 less channel 0's; every one
  // above 88 in the last round, which is taken as 88) and first nibble, then runs a pattern
  // of its own across the block's sixteen-nibble runs, so that every channel's index stops
  // at 0 and at 88 in more than one run and its samples at both 16-bit limits, at other
  // nibbles than the other channels'.
  const char* patterns[3] = {
      "0000000000000000404040404040404000000000000000007777777777777777",
      "000000000000000011111111111111117777777777777777FFFF000000000000",
      "33333333333333333333333333333333BBBBBBBBBBBBBBBB7F7FCDEF7777CCCC",
  };
  const bool wideAvailable = WideLanesAvailable();
  struct Restore {
    ~Restore() { SetWideLanes(true); }
  } restore;
  for (bool wide : {false, true}) {
    if (wide && !wideAvailable) continue;
    SetWideLanes(wide);
    for (uint32_t channels : {1u, 2u, 3u}) {
      for (uint32_t index = 0; index <= 89; ++index) {
        for (uint32_t first = 0; first < 16; ++first) {
          std::vector<uint8_t> block(36 * channels, 0);
          for (uint32_t c = 0; c < channels; ++c) {
            const int32_t start = c == 1 ? -1500 - int32_t(index) : 1200 + 7 * int32_t(index) + 100 * int32_t(c);
            block[4 * c] = uint8_t(uint16_t(start));
            block[4 * c + 1] = uint8_t(uint16_t(start) >> 8);
            block[4 * c + 2] = uint8_t(index == 89 ? 189 + c : (c == 1 ? 88 - index : index));
            block[4 * c + 3] = uint8_t(0x5A + c);  // not read
            for (uint32_t n = 0; n < 64; ++n) {
              const char digit = patterns[c][n];
              uint32_t nibble = uint32_t(digit <= '9' ? digit - '0' : digit - 'A' + 10);
              if (n == 0) nibble = c == 1 ? 15 - first : (c == 2 ? (first + 5) % 16 : first);
              uint8_t& byte = block[4 * channels + 4 * ((n / 8) * channels + c) + (n % 8) / 2];
              byte = uint8_t(n % 2 ? byte | (nibble << 4) : byte | nibble);
            }
          }
          const uint32_t at = Alloc(uint32_t(block.size()));
          for (uint32_t i = 0; i < block.size(); ++i) PlantU8(at + i, block[i]);
          std::array<int16_t, 65 * 8> expected{};
          for (uint32_t c = 0; c < channels; ++c) DecodeByTheRules(block, channels, c, expected);
          const auto out = Decode(at, channels);
          for (uint32_t i = 0; i < 65 * channels; ++i) {
            ASSERT_EQ(out[i], expected[i]) << (wide ? "wide" : "narrow") << ", " << channels << " channels, index "
                                           << index << ", first nibble " << first << ", frame " << i / channels
                                           << ", channel " << i % channels;
          }
          for (uint32_t i = 65 * channels; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "past the frames, " << i;
        }
      }
    }
  }
}

TEST_F(AdpcmTest, StereoChannelsOwnAlternateFourByteWords) {
  uint32_t block = Alloc(72);
  Header(block, 0, 100, 0);
  Header(block, 1, -100, 0);
  PlantU32(block + 8, 0x7);    // group 0, channel 0: frame 1 nibble 7
  PlantU32(block + 12, 0xF);   // group 0, channel 1: frame 1 nibble 15
  PlantU32(block + 20, 0x7);   // group 1, channel 1: frame 9 nibble 7
  auto out = Decode(block, 2);
  EXPECT_EQ(out[0 * 2 + 0], 100);
  EXPECT_EQ(out[0 * 2 + 1], -100);
  EXPECT_EQ(out[1 * 2 + 0], 111);
  EXPECT_EQ(out[1 * 2 + 1], -111);
  // Frames 2..8 step the index down from 8 to 1 (+2, then +1 six times), then frame 9.
  EXPECT_EQ(out[9 * 2 + 0], 120);  // nibble 0 at step 8
  EXPECT_EQ(out[9 * 2 + 1], -88);  // -103 + 15 (nibble 7 at step 8)
}

TEST_F(AdpcmTest, VoicesOfMoreThanEightChannelsDecodeTheirFirstChannelsInPlace) {
  // Ten channels: ten headers, then groups of ten words. Channel 1's first word sits at
  // 40 + 4, not where an eight-channel layout would look (the header of channel 9).
  uint32_t block = Alloc(360);
  for (uint32_t ch = 0; ch < 10; ++ch) Header(block, ch, int16_t(1000 + ch), 0);
  Header(block, 1, 500, 0);
  PlantU32(block + 40 + 4 * 1, 0x7);
  Voice v;
  v.formatTag = kFormatAdpcm;
  v.channels = 10;
  EXPECT_FLOAT_EQ(ReadSample(v, block, 0, 1), 500 / 32768.0f);
  EXPECT_FLOAT_EQ(ReadSample(v, block, 1, 1), 511 / 32768.0f);
  // 511, then +2, +1 x 7 as the index falls to 0, then flat.
  EXPECT_FLOAT_EQ(ReadSample(v, block, 63, 1), 520 / 32768.0f);
  EXPECT_FLOAT_EQ(ReadSample(v, block, 63, 0), 1000 / 32768.0f);
  // A channel beyond the kept eight reads as silence rather than outside the cache.
  EXPECT_EQ(ReadSample(v, block, 63, 9), 0.0f);
}

TEST_F(AdpcmTest, FrameSixtyFourIsTheNextBlocksHeaderAndTheCacheFollowsTheBlock) {
  uint32_t data = Alloc(72);
  Header(data, 0, 1000, 0);
  Header(data + 36, 0, 3000, 0);
  Voice v;
  v.formatTag = kFormatAdpcm;
  EXPECT_FLOAT_EQ(ReadSample(v, data, 63, 0), 1000 / 32768.0f);
  EXPECT_EQ(v.decodedBlockKey, int64_t(data));
  EXPECT_FLOAT_EQ(ReadSample(v, data, 64, 0), 3000 / 32768.0f);
  EXPECT_EQ(v.decodedBlockKey, int64_t(data + 36));
  // A mono voice answers channel 1 with channel 0.
  EXPECT_FLOAT_EQ(ReadSample(v, data, 64, 1), 3000 / 32768.0f);
}

TEST_F(AdpcmTest, ReturningToTheBlockReadBeforeSeesItsCurrentBytes) {
  uint32_t data = Alloc(72);
  Header(data, 0, 1000, 0);
  Header(data + 36, 0, 3000, 0);
  Voice v;
  v.formatTag = kFormatAdpcm;
  EXPECT_FLOAT_EQ(ReadSample(v, data, 63, 0), 1000 / 32768.0f);
  EXPECT_FLOAT_EQ(ReadSample(v, data, 64, 0), 3000 / 32768.0f);
  EXPECT_FLOAT_EQ(ReadSample(v, data, 63, 0), 1000 / 32768.0f);
  // The title rewrites the first block while the second is the one decoded: going back
  // decodes it again, as a one-block cache would.
  PlantU8(data + 4, 0x07);
  EXPECT_FLOAT_EQ(ReadSample(v, data, 64, 0), 3000 / 32768.0f);
  EXPECT_FLOAT_EQ(ReadSample(v, data, 1, 0), 1011 / 32768.0f);
  // Emptying the cache forgets both blocks.
  v.EmptyDecodeCache();
  EXPECT_EQ(v.decodedBlockKey, -1);
  PlantU8(data + 4, 0x00);
  EXPECT_FLOAT_EQ(ReadSample(v, data, 1, 0), 1000 / 32768.0f);
}

TEST_F(AdpcmTest, BlocksRunningPastGuestMemoryDecodeAsSilence) {
  auto out = Decode(0xFFFFFFF0u, 1);
  for (int16_t s : out) EXPECT_EQ(s, 0);
  Voice v;
  v.formatTag = kFormatAdpcm;
  v.channels = 2;
  EXPECT_EQ(ReadSample(v, 0xFFFFFF00u, 70, 1), 0.0f);
}

}  // namespace
}  // namespace dsound
