/*
 * Works out the colour kernel's four-lane 16-bit arithmetic one lane at a time: each pixel's luma
 * term gets its chroma shares added and is then clamped per channel.
 */
#include "title/video/pixel_convert.h"

#include <cstdint>

#include "host/runtime/memory.h"

namespace video {

int16_t SimdLumaTerm(uint8_t y, uint32_t lane) {
  uint16_t offset = memory::Load16(SimdLumaOffset + 2 * lane);
  uint16_t t = y > offset ? uint16_t(y - offset) : 0;
  int16_t scaled = int16_t(uint16_t(t << 2));
  int16_t scale = int16_t(memory::Load16(SimdLumaScale + 2 * lane));
  return int16_t((int32_t(scaled) * scale) >> 16);
}

// The bias sets the upper limit at 32767 - bias. With a bias of 0x7F00, 300 saturates and comes
// back as 255, and -5 comes back as 0.
uint16_t SimdClamp(int16_t s, uint16_t bias) {
  int32_t sum = int32_t(s) + int16_t(bias);
  if (sum > 32767) sum = 32767;
  if (sum < -32768) sum = -32768;
  uint16_t raised = uint16_t(sum);
  return raised > bias ? uint16_t(raised - bias) : 0;
}

ColourLanes SimdColourStep(uint32_t luma, uint32_t u, uint32_t v, bool odd) {
  // Half h of the chroma entry of the sample at walk offset `sample`.
  auto half = [](uint32_t table, uint32_t chroma, uint32_t sample, uint32_t h) {
    uint32_t entry = memory::Load32(table + 4 * memory::Load8(chroma + sample));
    return uint16_t(h ? entry >> 16 : entry);
  };
  ColourLanes out;
  for (uint32_t j = 0; j < 4; ++j) {
    // Even steps take samples 0, 0, 1, 1 with halves 0, 1, 0, 1; odd steps take samples 0, 1, 1, 2
    // with halves 1, 0, 1, 0.
    const uint32_t place = j + (odd ? 1 : 0);
    const uint32_t sample = place >> 1, h = place & 1;
    uint16_t l = uint16_t(SimdLumaTerm(memory::Load8(luma + j), j));
    // These sums wrap at 16 bits; saturation comes only in SimdClamp.
    uint16_t blue = uint16_t(l + half(SimdUBlue, u, sample, h));
    uint16_t green = uint16_t(l + uint16_t(half(SimdUGreen, u, sample, h) + half(SimdVGreen, v, sample, h)));
    uint16_t red = uint16_t(l + half(SimdVRed, v, sample, h));
    uint16_t bias = memory::Load16(SimdBias + 2 * j);
    out.blue[j] = SimdClamp(int16_t(blue), bias);
    out.green[j] = SimdClamp(int16_t(green), bias);
    out.red[j] = SimdClamp(int16_t(red), bias);
  }
  return out;
}

}  // namespace video
