#include "host/audio/adpcm.h"

#include <algorithm>

#include "host/audio/voice.h"
#include "host/runtime/memory.h"

namespace dsound {

const std::array<int16_t, 89> kImaStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const std::array<int8_t, 16> kImaIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                               -1, -1, -1, -1, 2, 4, 6, 8};

void DecodeAdpcmBlock(uint32_t block, uint32_t channels, std::span<int16_t, 65 * 8> out) {
  const uint32_t kept = AdpcmCachedChannels(channels);
  const uint64_t blockBytes = uint64_t(kAdpcmBlockBytes) * channels;
  if (!memory::Fits(block, blockBytes)) {
    std::fill(out.begin(), out.end(), int16_t(0));
    return;
  }
  const uint8_t* bytes = memory::Host(block);
  const uint8_t* data = bytes + 4 * size_t(channels);
  for (uint32_t i = 0; i < kept; ++i) {
    const uint8_t* header = bytes + 4 * i;
    int32_t sample = int16_t(uint16_t(header[0] | (header[1] << 8)));
    int32_t index = std::min<int32_t>(header[2], 88);
    out[i] = int16_t(sample);
    uint32_t frame = 1;
    for (uint32_t group = 0; group < 8; ++group) {
      const uint8_t* word = data + 4 * (size_t(group) * channels + i);
      for (uint32_t b = 0; b < 4; ++b) {
        for (uint32_t half = 0; half < 2; ++half) {
          uint32_t nibble = half ? (word[b] >> 4) : (word[b] & 15);
          int32_t step = kImaStepTable[index];
          int32_t difference = step >> 3;
          if (nibble & 4) difference += step;
          if (nibble & 2) difference += step >> 1;
          if (nibble & 1) difference += step >> 2;
          sample += (nibble & 8) ? -difference : difference;
          sample = std::clamp(sample, -32768, 32767);
          index = std::clamp(index + kImaIndexTable[nibble], 0, 88);
          out[frame * kept + i] = int16_t(sample);
          ++frame;
        }
      }
    }
  }
}

}  // namespace dsound
