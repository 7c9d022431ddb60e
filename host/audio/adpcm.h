#pragma once
// Xbox ADPCM: IMA ADPCM in blocks of 36 bytes per channel that hold 65 samples each (a
// header sample, then 64 from nibbles), channels interleaved in groups of four bytes.

#include <array>
#include <cstdint>
#include <span>

namespace dsound {

// The standard IMA step and index tables.
extern const std::array<int16_t, 89> kImaStepTable;
extern const std::array<int8_t, 16> kImaIndexTable;

// Decodes the block at guest address `block` of a voice with `channels` interleaved
// channels into `out`, frame f of channel i at f x c + i, where c = min(channels, 8) is
// the number of channels kept. The block's layout follows the voice's full channel count
// (headers of every channel, then groups of four bytes per channel), so the channels that
// are kept decode correctly whatever the count. A block that would run past the guest
// address space decodes as silence.
void DecodeAdpcmBlock(uint32_t block, uint32_t channels, std::span<int16_t, 65 * 8> out);

// The number of channels a decoded block keeps per frame.
inline uint32_t AdpcmCachedChannels(uint32_t channels) { return channels < 8 ? channels : 8; }

}  // namespace dsound
