#pragma once
// A movie's streamed sound track is parsed and passed over: the head's format is kept in the
// movie, ADPCM blocks run through the decoder without output, MP3 blocks are walked frame by
// frame and uncompressed blocks are skipped. Nothing is played.

#include <array>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"

namespace frontend {

inline constexpr uint32_t kSwfDecodeAdpcmAt = FrontEndEntry(0x62);    // (movie, samples, stereo, 16-bit, output)
inline constexpr uint32_t kSwfSkipMp3FramesAt = FrontEndEntry(0x63);  // (movie, samples)

// The ADPCM codec's tables and the MPEG audio tables of the frame walk, with the published
// codecs' values: the steps are fixed (a movie's ADPCM sound decodes with no other), the rest
// stand in for the image's data. The bitrate table holds MPEG-1 Layer III rates at 0..15 and the
// MPEG-2 and 2.5 ones at 48..63.
using SwfAdpcmStepTable = std::array<int32_t, 89>;
using SwfAdpcmIndexTables = std::array<int32_t, 4 * 16>;  // one row of 16 per code size
using SwfMpegSmallTable = std::array<int32_t, 4>;
using SwfMpegBitrateTable = std::array<int32_t, 64>;
GUEST_FIXED_VALUE(SwfAdpcmStepTable, kSwfAdpcmSteps, 30, 0xC000,
                  (SwfAdpcmStepTable{7,     8,     9,     10,    11,    12,    13,    14,    16,    17,
                                     19,    21,    23,    25,    28,    31,    34,    37,    41,    45,
                                     50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
                                     130,   143,   157,   173,   190,   209,   230,   253,   279,   307,
                                     337,   371,   408,   449,   494,   544,   598,   658,   724,   796,
                                     876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
                                     2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,
                                     5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
                                     15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767}),
                  "the 89 steps of the ADPCM codec that a movie's sound is coded with: no other table decodes it");
GUEST_STAND_IN_VALUE(SwfAdpcmIndexTables, kSwfAdpcmIndex, 30, 0xC200,
                     (SwfAdpcmIndexTables{-1, 2,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,  0,  0,
                                          -1, -1, 2,  4,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,  0,  0,
                                          -1, -1, -1, -1, 2,  4,  6,  8,  0, 0, 0, 0, 0, 0,  0,  0,
                                          -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}));
GUEST_STAND_IN_VALUE(SwfMpegSmallTable, kSwfMpegVersions, 30, 0xC400, (SwfMpegSmallTable{2, 3, 1, 0}));
GUEST_STAND_IN_VALUE(SwfMpegSmallTable, kSwfMpegSampleRates, 30, 0xC410, (SwfMpegSmallTable{44100, 48000, 32000, 0}));
GUEST_STAND_IN_VALUE(SwfMpegBitrateTable, kSwfMpegBitrates, 30, 0xC420,
                     (SwfMpegBitrateTable{0, 32, 40, 48, 56,  64,  80,  96,  112, 128, 160, 192, 224, 256, 320, 0,
                                          0, 0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                          0, 0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                          0, 8,  16, 24, 32,  40,  48,  56,  64,  80,  96,  112, 128, 144, 160, 0}));
GUEST_STAND_IN_TEXT(kSwfRawStreamNotice, 30, 0xC520, "sound stream: uncompressed block passed over");
GUEST_STAND_IN_TEXT(kSwfMp3BlockFormat, 30, 0xC560, "sound stream: mp3 block of %d samples, seek %d");

void SwfSoundStreamHead(X86Context& c, uint32_t movie, int32_t kind);
void SwfSoundStreamBlock(X86Context& c, uint32_t movie);
void SwfDecodeAdpcm(X86Context& c, uint32_t movie, int32_t samples, int32_t stereo, int32_t sixteenBit, uint32_t output);
void SwfSkipMp3Frames(uint32_t movie, int32_t samples);

}  // namespace frontend
