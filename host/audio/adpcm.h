#pragma once
// Xbox ADPCM: IMA ADPCM in blocks of 36 bytes per channel that hold 65 samples each (a
// header sample, then 64 from nibbles), channels interleaved in groups of four bytes.

#include <array>
#include <cstdint>
#include <span>

namespace dsound {

// The standard IMA step and index tables.
inline constexpr std::array<int16_t, 89> kImaStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr std::array<int8_t, 16> kImaIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                               -1, -1, -1, -1, 2, 4, 6, 8};

// Decodes the block at guest address `block` of a voice with `channels` interleaved
// channels into `out`, frame f of channel i at f x c + i, where c = min(channels, 8) is
// the number of channels kept. The block's layout follows the voice's full channel count
// (headers of every channel, then groups of four bytes per channel), so the channels that
// are kept decode correctly whatever the count. A block that would run past the guest
// address space decodes as silence.
void DecodeAdpcmBlock(uint32_t block, uint32_t channels, std::span<int16_t, 65 * 8> out);

// Makes the block at guest address `block` the voice's decoded block (its decodedBlockKey
// and DecodedSamples), decoding it unless the block read before it is the same block with
// the same bytes.
struct Voice;
void LoadAdpcmBlock(Voice& voice, uint32_t block);

// Whether the decoder's and the mixer's steps take 256-bit lanes: the processor has AVX2
// (asked once) and no test has asked for the 128-bit ones. Both give the same results.
bool WideLanes();
bool WideLanesAvailable();
void SetWideLanes(bool wide);  // wide only where available

// The number of channels a decoded block keeps per frame.
inline uint32_t AdpcmCachedChannels(uint32_t channels) { return channels < 8 ? channels : 8; }

}  // namespace dsound
