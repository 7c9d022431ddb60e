#pragma once
// Compressed texture decoding: 8-bit palettized images cut into 16 x 16 blocks, each a
// Huffman-coded stream of palette indices with back-references into the block and a list of
// likely successors per value, decoded once per frame into the texture ring.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

// The tables a compressed texture points at (n symbols).
inline constexpr uint32_t kTablesSuccessors = 1024;    // 256 x 8 candidate next values
inline constexpr uint32_t kTablesSymbolCount = 3072;
inline constexpr uint32_t kTablesSymbols = 3076;       // n s16 in canonical order
inline constexpr uint32_t kTablesFirstIndex = 3076;    // + 2n: 18 s32
inline constexpr uint32_t kTablesMaximumCode = 3148;   // + 2n: 17 s32
inline constexpr int32_t kBlockEdge = 16;
inline constexpr int32_t kBlockPixels = kBlockEdge * kBlockEdge;
inline constexpr int32_t kLongestCode = 16;

// Five signed offsets of the back-reference symbols 256..260.
GUEST_IMAGE_DATA(kBlockCopyOffsets, 0x1DFF78, 5);

// The decoder's state, kept in guest memory as the title keeps it.
GUEST_GLOBAL(uint32_t, DecodeBuffer, 0x443FB8);
GUEST_GLOBAL(uint32_t, DecodeMaximumCodes, 0x443FBC);
GUEST_GLOBAL(uint32_t, DecodeFirstIndexes, 0x443FC0);
GUEST_GLOBAL(uint32_t, DecodeSymbols, 0x443FC4);
GUEST_GLOBAL(uint32_t, DecodeSuccessors, 0x443FC8);
GUEST_GLOBAL(uint32_t, DecodeReadPosition, 0x443FCC);
GUEST_GLOBAL(uint8_t, DecodeInRun, 0x443FD0);
GUEST_GLOBAL(int32_t, DecodeBlockRow, 0x443FA4);
GUEST_GLOBAL(int32_t, DecodeLastRow, 0x443FA8);
GUEST_GLOBAL(int32_t, DecodeFirstRow, 0x443FAC);
GUEST_GLOBAL(int32_t, DecodeLastColumn, 0x443FB0);
GUEST_GLOBAL(int32_t, DecodeFirstColumn, 0x443FB4);

void DecodeQueuedTextures(X86Context& c);

}  // namespace scene
