#pragma once
// One audio track's decoder: a packet holds a frame length of transform coefficients per
// channel (two packed floats, a scale code per band, run-coded values); the decoder
// rebuilds them, transforms them back to samples, converts them to 16 bits and cross-fades
// the start of each packet's output into the tail held back from the packet before.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"

namespace video {

struct VideoKitAudioDecoder {
  uint32_t transformLength;
  float outputScale;
  uint32_t packetBytes;
  uint32_t overlapBytes;
  uint32_t transformCount;
  uint32_t sampleBuffer;
  uint32_t firstPacket;
  uint32_t bandCount;
  uint32_t bandEdges;
  uint32_t transformWork;
  uint32_t transformTable;
  uint32_t overlapTail;
  uint32_t kindFlags;
};
static_assert(sizeof(VideoKitAudioDecoder) == 52 && offsetof(VideoKitAudioDecoder, kindFlags) == 48);

GUEST_IMAGE_DATA(AudioRunLengthTable, 0x4ACFB8, 16);
GUEST_IMAGE_DATA(AudioBandFrequencyTable, 0x4ACFC8, 100);
GUEST_IMAGE_DATA(AudioBandScaleTable, 0x4AD030, 1024);
// 32 factors by a 5-bit exponent; the code lookup tables' addresses follow 112 bytes on, so
// the last four exponents read those words.
GUEST_IMAGE_DATA(AudioExponentTable, 0x4AD430, 112);
// The output scale's numerator and the multiplier below the first band are shared constants
// of the image.
using math::kSmallThreshold;
using math::kTwo;

inline constexpr uint32_t kAudioBandLimit = 25;
inline constexpr uint32_t kAudioCosineKind = 1;

uint32_t AudioFrameLength(uint32_t rate);
uint32_t CreateAudioDecoder(X86Context& c, uint32_t rate, uint32_t channels, uint32_t kind);
// Decodes one packet whose bytes end at packetEnd: reads past it give zeros.
void DecodeAudioPacket(X86Context& c, uint32_t decoder, uint32_t samplesOut, uint32_t bytesOut, uint32_t packet,
                       uint32_t endOut, uint32_t packetEnd);
void FreeAudioDecoder(X86Context& c, uint32_t decoder);

// The 16-bit conversion of one value: x times the scale in double, to nearest even, saturated.
int16_t AudioSample(float x, float scale);

}  // namespace video
