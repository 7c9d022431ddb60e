/*
 * Reads a movie's streamed sound records. The head record fills the stream fields of the movie,
 * and a later block is handled by the compression kept there, so the head must come first. What a
 * block leaves behind is mainly the movie's read position, moved by decoding ADPCM codes or by
 * stepping from one MP3 frame header to the next. The ADPCM decoder can also be called alone with
 * an output address, and then writes samples.
 */
#include "title/frontend/swf_sound_stream.h"

#include <algorithm>
#include <cstdio>

#include "host/runtime/memory.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Thiscall;

constexpr int32_t kSwfStreamRaw = 0;
constexpr int32_t kSwfStreamAdpcm = 1;
constexpr int32_t kSwfStreamMp3 = 2;
constexpr int32_t kSwfAdpcmLastIndex = 88;
constexpr uint32_t kSwfAdpcmHeaderEvery = 0xFFF;  // a header opens frames 1, 4097, 8193, ...

SwfMovie& SoundMovie(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }
int32_t TableWord(uint32_t table, uint32_t i) { return int32_t(memory::Load32(table + 4 * i)); }

// Decoding state of one channel. It lasts for one decoder call, so nothing but the movie's sample
// counter outlives a block.
struct AdpcmChannel {
  int32_t predictor = 0;
  int32_t index = 0;
};

}  // namespace

void SwfSoundStreamHead(X86Context& c, uint32_t movie, int32_t) {
  SwfAlign(movie);
  SwfReadByte(movie);  // the playback format
  SwfMovie& m = SoundMovie(movie);
  // The read order is the record's layout, highest bits first: a byte 0x16 gives compression 1,
  // rate 1, 16-bit 1 and stereo 0.
  m.streamCompression = kReadBits(c, movie, 4);
  m.streamRate = kReadBits(c, movie, 2);
  m.stream16Bit = kReadBits(c, movie, 1);
  m.streamStereo = kReadBits(c, movie, 1);
  m.streamSampleCount = kReadU16(c, movie);
}
GUEST_ROUTINE(kSwfSoundStreamHeadAt, SwfSoundStreamHead, guest::Cdecl);

void SwfSoundStreamBlock(X86Context& c, uint32_t movie) {
  SwfMovie& m = SoundMovie(movie);
  switch (int32_t(m.streamCompression)) {
    case kSwfStreamRaw:
      memory::WriteGuestCString(kSwfFormatBuffer, memory::ReadGuestCString(kSwfRawStreamNotice, 64),
                                kSwfFormatBufferBytes);
      break;
    case kSwfStreamAdpcm:
      // Taken before decoding, which moves the position past the body.
      m.streamBlockData = m.data + m.position;
      // The decoder counts on from this value and expects a header at count 1. Without the
      // restart, a block's opening header would be read as codes.
      m.streamSampleCounter = 0;
      // Output 0 makes the decoder consume the bits without storing samples.
      SwfDecodeAdpcm(c, movie, int32_t(m.streamSampleCount), int32_t(m.streamStereo), int32_t(m.stream16Bit), 0);
      break;
    case kSwfStreamMp3: {
      const int32_t samples = kReadU16(c, movie);
      const int32_t seek = kReadU16(c, movie);
      char text[kSwfFormatBufferBytes];
      std::snprintf(text, sizeof text, memory::ReadGuestCString(kSwfMp3BlockFormat, 64).c_str(), samples, seek);
      memory::WriteGuestCString(kSwfFormatBuffer, text, kSwfFormatBufferBytes);
      SwfSkipMp3Frames(movie, samples);
      break;
    }
    default:
      break;
  }
}
GUEST_ROUTINE(kSwfSoundStreamBlockAt, SwfSoundStreamBlock, guest::Cdecl);

// The SWF ADPCM codec. A block shorter than its sample count stops at the record's end
// rather than decoding the zeros read past it.
void SwfDecodeAdpcm(X86Context& c, uint32_t movie, int32_t samples, int32_t stereo, int32_t sixteenBit,
                    uint32_t output) {
  AdpcmChannel channels[2];
  const int32_t channelCount = stereo != 0 ? 2 : 1;
  const uint32_t codeSize = kReadBits(c, movie, 2);
  const uint32_t bits = codeSize + 2;
  // A row is 16 words of 4 bytes, hence 64 bytes per code size. It is indexed by the code without
  // its sign bit, at most 15 for 5-bit codes.
  const uint32_t indexRow = kSwfAdpcmIndex.kAddress + 64 * codeSize;
  const uint32_t signBit = 1u << (bits - 1);
  const uint32_t topBit = 1u << (bits - 2);
  for (int32_t n = 0; n < samples; ++n) {
    if (SoundMovie(movie).position > SwfLoader::readLimit) break;
    const uint32_t counter = SoundMovie(movie).streamSampleCounter + 1;
    SoundMovie(movie).streamSampleCounter = counter;
    for (int32_t ch = 0; ch < channelCount; ++ch) {
      AdpcmChannel& a = channels[ch];
      if ((counter & kSwfAdpcmHeaderEvery) == 1) {
        a.predictor = sixteenBit != 0 ? kReadSignedBits(c, movie, 16) : int32_t(kReadBits(c, movie, 8));
        // Six bits reach 63 at most, so a header's index is inside the 89 steps without a clamp.
        a.index = int32_t(kReadBits(c, movie, 6));
      } else {
        const uint32_t code = kReadBits(c, movie, bits);
        int32_t step = TableWord(kSwfAdpcmSteps.kAddress, uint32_t(a.index));
        int32_t diff = 0;
        // Each magnitude bit adds the step halved once more than the bit above it, and the last
        // remainder is added regardless. With 4-bit code 0101 at step 16: 16 + 4, then 2, gives
        // 22.
        for (uint32_t mask = topBit; mask != 0; mask >>= 1) {
          if (code & mask) diff += step;
          step >>= 1;
        }
        diff += step;
        a.predictor += (code & signBit) ? -diff : diff;
        a.index = std::clamp(a.index + TableWord(indexRow, code & ~signBit), 0, kSwfAdpcmLastIndex);
        a.predictor = std::clamp(a.predictor, -32768, 32767);
      }
      if (output != 0) {
        if (sixteenBit != 0) {
          memory::Store16(output, uint16_t(a.predictor));
          output += 2;
        } else {
          memory::Store8(output, uint8_t(a.predictor));
          output += 1;
        }
      }
    }
  }
}
GUEST_ROUTINE(kSwfDecodeAdpcmAt, SwfDecodeAdpcm, guest::Cdecl);

// The sample count only decides whether to walk at all; the headers and the record's end stop it.
// On a stop the position is left four bytes past the last header read.
void SwfSkipMp3Frames(uint32_t movie, int32_t samples) {
  if (samples <= 0) return;
  for (;;) {
    const uint32_t start = SoundMovie(movie).position;
    const uint8_t b0 = SwfReadAlignedByte(movie);
    const uint8_t b1 = SwfReadAlignedByte(movie);
    const uint8_t b2 = SwfReadAlignedByte(movie);
    SwfReadAlignedByte(movie);
    if (b0 != 0xFF || b1 < 0xE0 || ((b1 >> 1) & 3) != 1) return;  // Layer III frames only
    // The result doubles as a shift for the sample rate: 0 for MPEG-1, 1 for MPEG-2 (44100 becomes
    // 22050), 2 for MPEG-2.5.
    const int32_t version = TableWord(kSwfMpegVersions.kAddress, (b1 >> 3) & 3);
    if (version == 3) return;  // reserved
    const int32_t rate = TableWord(kSwfMpegSampleRates.kAddress, (b2 >> 2) & 3) >> version;
    const int32_t bitrate = TableWord(kSwfMpegBitrates.kAddress, (b2 >> 4) + (version != 0 ? 48u : 0u)) * 1000;
    // Unusable table entries are 0; going on would divide by zero or yield a length that does not
    // advance.
    if (rate == 0 || bitrate == 0) return;
    // Multiplying first keeps the precision: 144 * 128000 / 44100 is 417, while dividing first
    // would give 288. The padding bit adds one byte.
    const int32_t length = (version == 0 ? 144 : 72) * bitrate / rate + ((b2 >> 1) & 1);
    const uint32_t next = start + uint32_t(length);
    if (next >= SoundMovie(movie).tagEnd) return;
    SoundMovie(movie).position = next;
  }
}
GUEST_ROUTINE(kSwfSkipMp3FramesAt, SwfSkipMp3Frames, guest::Cdecl);

}  // namespace frontend
