/*
 * Turns packets of coded transform coefficients into interleaved 16-bit samples.
 * CreateAudioDecoder sizes the work areas and maps band frequencies to bin edges;
 * DecodeAudioPacket then unpacks the coefficients, transforms them, converts the results and
 * blends the seam with the previous packet. Packets must come in stream order, because the held
 * tail and first-packet flag in the guest record carry over between calls. Output stays in the
 * decoder's own buffer until the next packet overwrites it.
 */
#include "title/video/audio_decoder.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/video/bit_reader.h"
#include "title/video/float_transforms.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

VideoKitAudioDecoder& DecoderRef(uint32_t decoder) { return memory::Ref<VideoKitAudioDecoder>(decoder); }

uint32_t RoundedRootOfHalf(uint32_t n) { return uint32_t(std::lround(std::sqrt(double(n / 2)))); }

// Takes 29 bits: a table index in bits 0 to 4, a 23-bit mantissa above it and the sign in bit 28.
// The mantissa is a plain integer with no hidden bit.
float PackedFloat(X86Context& c, BitReader& r) {
  const uint32_t v = r.Read(29);
  const uint32_t e = v & 31;
  const uint32_t m = (v >> 5) & 0x7FFFFF;
  float f = float(fpu::Round(c, double(memory::LoadF32(AudioExponentTable + 4 * e)) * double(m)));
  return (v & 0x10000000) ? -f : f;
}

// Fills coefficients 2 to n - 1, as the caller has already stored the first two. Edges count pairs
// of coefficients, hence the factor 2 when one is compared with k.
void DecodeAudioCoefficients(X86Context& c, uint32_t a, uint32_t n, BitReader& r, const float* scales,
                             uint32_t edges, uint32_t bandCount) {
  uint32_t k = 2, b = 0;
  float plus = kSmallThreshold(), minus = kSmallThreshold();
  auto edge = [&](uint32_t i) { return memory::Load32(edges + 4 * i); };
  auto nextBand = [&] {
    plus = scales[b];
    minus = -scales[b];
    ++b;
  };
  while (k < n) {
    uint32_t run = 8;
    if (r.Bit()) run = uint32_t(memory::Load8(AudioRunLengthTable + r.Read(4))) * 8;
    const uint32_t end = std::min(k + run, n);
    const uint32_t w = r.Read(4);
    // A silent run must still step past the bands that begin inside it, since the coded loop below
    // opens a band only when k equals its start. A band starting exactly at end is left to the
    // next run.
    if (w == 0) {
      for (; k < end; ++k) memory::StoreF32(a + 4 * k, 0.0f);
      while (b < bandCount && end > 2 * edge(b)) nextBand();
      continue;
    }
    for (; k < end; ++k) {
      if (b < bandCount && k == 2 * edge(b)) nextBand();
      const uint32_t v = r.Read(w);
      float x = 0.0f;
      if (v != 0) x = float(fpu::Round(c, double(v) * double(r.Bit() ? minus : plus)));
      memory::StoreF32(a + 4 * k, x);
    }
  }
}

}  // namespace

uint32_t AudioFrameLength(uint32_t rate) { return rate >= 44100 ? 2048 : rate >= 22050 ? 1024 : 512; }

// Rounding comes before the clamp: 32767.5 becomes 32768 and then 32767, so the cast stays in
// range.
int16_t AudioSample(float x, float scale) {
  const double y = std::nearbyint(double(x) * double(scale));
  return int16_t(std::clamp(y, -32768.0, 32767.0));
}

uint32_t CreateAudioDecoder(X86Context& c, uint32_t rate, uint32_t channels, uint32_t kind) {
  const uint32_t frameLength = AudioFrameLength(rate);
  const bool cosine = (kind & kAudioCosineKind) != 0;
  // The cosine kind runs one transform per channel; otherwise one transform spans all channels, so
  // length and rate are both multiplied. Stereo at 22050 Hz gives two transforms of 1024, or one
  // of 2048 over 44100 Hz.
  const uint32_t n = cosine ? frameLength : frameLength * channels;
  const uint32_t count = cosine ? channels : 1;
  const uint32_t bandRate = cosine ? rate : rate * channels;
  const uint32_t halfRate = (bandRate + 1) / 2;
  uint32_t bands = 0;
  while (bands < kAudioBandLimit && memory::Load32(AudioBandFrequencyTable + 4 * bands) < halfRate) ++bands;
  const uint32_t packetBytes = frameLength * channels * 2;
  const uint32_t overlapBytes = packetBytes / 16;

  guest::StackFrame frame(c);
  const uint32_t slots = frame.Alloc(20);
  KitPlanReserve(c, slots, 4 * (bands + 1));
  KitPlanReserve(c, slots + 4, 4 * (2 + RoundedRootOfHalf(n)));
  KitPlanReserve(c, slots + 8, 4 * (cosine ? 5 * n / 4 : n / 2));
  KitPlanReserve(c, slots + 12, overlapBytes);
  KitPlanReserve(c, slots + 16, packetBytes);
  const uint32_t decoder = KitPlanAllocate(c, sizeof(VideoKitAudioDecoder));
  if (decoder == 0) return 0;
  memory::FillGuest(decoder, 0, sizeof(VideoKitAudioDecoder));
  VideoKitAudioDecoder& d = DecoderRef(decoder);
  d.transformLength = n;
  d.outputScale = float(double(kTwo()) / std::sqrt(double(n)));
  d.packetBytes = packetBytes;
  d.overlapBytes = overlapBytes;
  d.transformCount = count;
  d.bandCount = bands;
  d.bandEdges = memory::Load32(slots);
  d.transformWork = memory::Load32(slots + 4);
  d.transformTable = memory::Load32(slots + 8);
  d.overlapTail = memory::Load32(slots + 12);
  d.sampleBuffer = memory::Load32(slots + 16);
  d.kindFlags = kind;
  for (uint32_t b = 0; b < bands; ++b) {
    // Decoding starts at coefficient 2, so an edge of 0 would never be matched: 1024 x 10 / 22050
    // gives 0 and is stored as 1.
    uint32_t e = (n / 2 * memory::Load32(AudioBandFrequencyTable + 4 * b)) / halfRate;
    memory::Store32(d.bandEdges + 4 * b, e == 0 ? 1 : e);
  }
  memory::Store32(d.bandEdges + 4 * bands, n / 2);
  memory::Store32(d.transformWork, 0);
  d.firstPacket = 1;
  return decoder;
}

void DecodeAudioPacket(X86Context& c, uint32_t decoder, uint32_t samplesOut, uint32_t bytesOut, uint32_t packet,
                       uint32_t endOut, uint32_t packetEnd) {
  const VideoKitAudioDecoder d = memory::Load<VideoKitAudioDecoder>(decoder);
  const uint32_t n = d.transformLength;
  const bool cosine = (d.kindFlags & kAudioCosineKind) != 0;
  BitReader r = BitReader::At(packet, packetEnd);
  if (cosine) r.Read(2);
  guest::StackFrame frame(c);
  const uint32_t values = frame.Alloc(4 * n * d.transformCount);
  float scales[kAudioBandLimit];
  const uint32_t bands = std::min(d.bandCount, kAudioBandLimit);
  for (uint32_t ch = 0; ch < d.transformCount; ++ch) {
    const uint32_t a = values + 4 * n * ch;
    memory::StoreF32(a, PackedFloat(c, r));
    memory::StoreF32(a + 4, PackedFloat(c, r));
    for (uint32_t b = 0; b < bands; ++b) scales[b] = memory::LoadF32(AudioBandScaleTable + 4 * r.Read(8));
    DecodeAudioCoefficients(c, a, n, r, scales, d.bandEdges, bands);
    if (cosine) {
      CosineTransform(c, n, 1, a, d.transformWork, d.transformTable);
    } else {
      RealDft(c, n, -1, a, d.transformWork, d.transformTable);
    }
  }
  const uint32_t out = d.sampleBuffer;
  if (d.transformCount == 2) {
    for (uint32_t i = 0; i < n; ++i) {
      memory::Store16(out + 4 * i, uint16_t(AudioSample(memory::LoadF32(values + 4 * i), d.outputScale)));
      memory::Store16(out + 4 * i + 2, uint16_t(AudioSample(memory::LoadF32(values + 4 * (n + i)), d.outputScale)));
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      memory::Store16(out + 2 * i, uint16_t(AudioSample(memory::LoadF32(values + 4 * i), d.outputScale)));
    }
  }
  // d is a copy taken on entry, so the flag is cleared in the guest record itself. The first
  // packet has no tail to blend.
  if (DecoderRef(decoder).firstPacket) {
    DecoderRef(decoder).firstPacket = 0;
  } else {
    const int32_t h = int32_t(d.overlapBytes / 2);
    for (int32_t l = 0; l < h; ++l) {
      const int32_t t = int16_t(memory::Load16(d.overlapTail + 2 * uint32_t(l)));
      const int32_t s = int16_t(memory::Load16(out + 2 * uint32_t(l)));
      // The weight moves from the tail to the new output: with h = 32, t = 1000, s = 2000 and l =
      // 8, sum is 40000 and q is 1250. Negative sums round down as well, so -63 / 64 gives -1, not
      // 0.
      const int32_t sum = t * (h - l) + s * l;
      const int32_t q = sum >= 0 ? sum / h : -((-sum + h - 1) / h);
      memory::Store16(out + 2 * uint32_t(l), uint16_t(q));
    }
  }
  // Must follow the blend, which still reads the old tail. These samples are left out of the byte
  // count and come out blended with the next packet's start.
  memory::MoveInGuest(d.overlapTail, out + d.packetBytes - d.overlapBytes, d.overlapBytes);
  if (samplesOut) memory::Store32(samplesOut, out);
  if (bytesOut) memory::Store32(bytesOut, d.packetBytes - d.overlapBytes);
  // The reader advances by whole words, so 426 bits end 56 bytes on, even if that lies past
  // packetEnd.
  if (endOut) memory::Store32(endOut, packet + ((r.word - packet) & 0x1FFFFFFF));
}

void FreeAudioDecoder(X86Context& c, uint32_t decoder) { KitFree(c, decoder); }

}  // namespace video
