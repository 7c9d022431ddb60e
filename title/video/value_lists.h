#pragma once
// The plane decoder's value lists and the readers that refill them from the bit stream: a
// chunk is a value count and the coded values, most of them 4-bit symbols of a 16-symbol
// prefix code whose shape the plane sends first.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/video/bit_reader.h"

namespace video {

// One 16-symbol prefix code.
struct CodeTree {
  uint8_t permutation[16];
  uint32_t lookupWidth;
  uint32_t lookupTable;  // 2^width bytes: (code length << 4) | rank
};
static_assert(sizeof(CodeTree) == 24 && offsetof(CodeTree, lookupTable) == 20);

struct ValueList {
  uint32_t read;
  uint32_t end;
  uint32_t valueBits;
  uint32_t bias;
  CodeTree tree;
  uint32_t countBits;
  uint32_t buffer;
};
static_assert(sizeof(ValueList) == 48 && offsetof(ValueList, tree) == 16 && offsetof(ValueList, buffer) == 44);

// The colour list's 16 context codes, picked by the high nibble of the last colour.
struct ColourContextTrees {
  uint8_t permutations[16][16];
  uint32_t lookupWidths[16];
  uint32_t lookupTables[16];
  uint32_t context;
};
static_assert(sizeof(ColourContextTrees) == 388 && offsetof(ColourContextTrees, lookupTables) == 320);

inline constexpr uint32_t kValueListCount = 9;

// Tables of the image.
GUEST_IMAGE_DATA(CodeLookupTables, 0x4AD4A0, 64);
GUEST_IMAGE_DATA(CodeLookupWidths, 0x1CDCD8, 16);
GUEST_IMAGE_DATA(TypeRunTable, 0x1CDCE8, 4);

enum class ListKind { kBlockTypes, kSymbols, kPatternBytes, kMotion, kColours, kSignedColours, kDc };

// A refill's capacity when nothing bounds the chunk.
inline constexpr uint32_t kListUnbounded = 0xFFFFFFFF;

std::array<uint32_t, kValueListCount> ListSizes(uint32_t width);
uint32_t DecodeSymbol(BitReader& r, uint32_t permutation, uint32_t lookupWidth, uint32_t lookupTable);
void ReadCodeTreeFrom(BitReader& r, uint32_t tableSlot, uint32_t widthSlot, uint32_t permutation);
void ReadColourTreesFrom(BitReader& r, uint32_t list, uint32_t trees);
// Refills the list by the chunk protocol; a chunk writes at most capacity bytes.
void RefillList(BitReader& r, uint32_t list, ListKind kind, uint32_t trees, uint32_t capacity);
uint32_t MergeSymbols(const uint8_t* first, const uint8_t* second, uint8_t* destination, uint32_t n,
                      uint32_t bits);

// The routines' guest forms.
void ComputeListSizes(uint32_t sizes, uint32_t width);
void ReadCodeTree(uint32_t reader, uint32_t tableSlot, uint32_t widthSlot, uint32_t permutation);
uint32_t MergeSymbolLists(uint32_t first, uint32_t second, uint32_t destination, uint32_t n, uint32_t bits);
void ReadColourTrees(uint32_t list, uint32_t reader, uint32_t trees);
void ReadBlockTypes(uint32_t list, uint32_t reader);
void ReadColours(uint32_t list, uint32_t reader, uint32_t trees);
void ReadSignedColours(uint32_t list, uint32_t reader, uint32_t trees);
void ReadPatternBytes(uint32_t list, uint32_t reader);
void ReadMotionValues(uint32_t list, uint32_t reader);
void ReadDcValues(uint32_t list, uint32_t reader);
void ReadSymbols(uint32_t list, uint32_t reader);

}  // namespace video
