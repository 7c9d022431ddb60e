/*
 * Reads the prefix-code trees of a video bit stream and refills the per-kind value lists a plane
 * is decoded from. Trees come first: ReadCodeTreeFrom stores a lookup table, its width and a
 * 16-symbol permutation, which DecodeSymbol then uses to turn bits into symbols. RefillList
 * decodes one counted chunk into a list's buffer, and only once the previous chunk is used up.
 * Colour lists also share a context, the last high nibble, that carries over from one colour to
 * the next. The guest routines at the end load a BitReader from guest memory, run the same code
 * and store the advanced position back.
 */
#include "title/video/value_lists.h"

#include <algorithm>

#include "title/video/entries.h"

namespace video {
namespace {

// Rounds down to a multiple of 4: 595 becomes 592.
uint32_t Round4(uint32_t v) { return v & ~3u; }

// The shuffle form of a code: pairs swapped by one bit each, then groups merged level by level.
void ReadShuffle(BitReader& r, uint8_t* out) {
  // The number of merge levels, 0 to 3. With 0 only the pair swaps below apply; with 3 the last
  // level joins two groups of 8 into all 16 symbols.
  uint32_t d = r.Read(2);
  uint8_t work[16];
  for (uint32_t i = 0; i < 16; ++i) work[i] = uint8_t(i);
  for (uint32_t i = 0; i < 16; i += 2) {
    if (r.Bit()) std::swap(work[i], work[i + 1]);
  }
  for (uint32_t level = 1; level <= d; ++level) {
    const uint32_t n = 1u << level;
    uint8_t merged[16];
    for (uint32_t g = 0; g < 16; g += 2 * n) {
      // A merge of two groups of n needs at most 2n - 1 choice bits, but may need fewer, so the
      // bits are peeked and only those MergeSymbols reports as used are consumed.
      uint32_t bits = r.Peek(2 * n - 1);
      r.Consume(MergeSymbols(work + g, work + g + n, merged + g, n, bits));
    }
    std::copy(merged, merged + 16, work);
  }
  std::copy(work, work + 16, out);
}

// The high nibble is decoded with the tree picked by the previous high nibble, the low nibble with
// the list's own tree. The order matters: high comes first in the stream, and it becomes the
// context of the next colour.
uint32_t ReadColour(BitReader& r, uint32_t list, uint32_t trees) {
  ColourContextTrees& t = memory::Ref<ColourContextTrees>(trees);
  uint32_t context = t.context & 15;
  uint32_t hi = DecodeSymbol(r, trees + 16 * context, t.lookupWidths[context], t.lookupTables[context]);
  t.context = hi;
  const CodeTree& own = memory::Ref<ValueList>(list).tree;
  uint32_t lo = DecodeSymbol(r, list + uint32_t(offsetof(ValueList, tree)), own.lookupWidth, own.lookupTable);
  return hi << 4 | lo;
}

// Sign and magnitude to a byte centred on 128: 0x05 gives 133, 0x85 gives 123, and both 0x00 and
// 0x80 give 128.
uint8_t SignedColour(uint32_t v) {
  int32_t magnitude = int32_t(v & 0x7F);
  int32_t x = (v & 0x80) ? -magnitude : magnitude;
  return uint8_t(x + 128);
}

}  // namespace

// Sizes in list order. For width 640, b is 80 and the results are 592, 552, 5632, 1152, 592, 592,
// 1184, 1184 and 4352.
std::array<uint32_t, kValueListCount> ListSizes(uint32_t width) {
  uint32_t b = width / 8;
  return {Round4(b + 515),      Round4(width / 16 + 515), 64 * b + 512,         8 * b + 512, Round4(b + 515),
          Round4(b + 515),      Round4(2 * b + 1026),     Round4(2 * b + 1026), 48 * b + 512};
}

// A lookup entry holds the code's length in its high nibble and a symbol index in the low one.
// Entry 0x35 consumes 3 bits and returns permutation[5]; the peek may cover more bits than the
// code owns.
uint32_t DecodeSymbol(BitReader& r, uint32_t permutation, uint32_t lookupWidth, uint32_t lookupTable) {
  uint32_t e = memory::Load8(lookupTable + r.Peek(lookupWidth));
  r.Consume(e >> 4);
  return memory::Load8(permutation + (e & 15));
}

void ReadCodeTreeFrom(BitReader& r, uint32_t tableSlot, uint32_t widthSlot, uint32_t permutation) {
  uint32_t t = r.Read(4);
  memory::Store32(tableSlot, memory::Load32(CodeLookupTables + 4 * t));
  memory::Store32(widthSlot, memory::Load8(CodeLookupWidths + t));
  uint8_t out[16];
  // Table 0 keeps the symbols in natural order and has no further bits in the stream.
  if (t == 0) {
    for (uint32_t i = 0; i < 16; ++i) out[i] = uint8_t(i);
  } else if (r.Bit()) {
    // k + 1 symbols are listed outright, the rest follow in ascending order: k = 1 with 5 and 2
    // gives 5, 2, 0, 1, 3, 4, 6 and so on.
    uint32_t k = r.Read(3);
    bool seen[16] = {};
    uint32_t n = 0;
    for (uint32_t i = 0; i <= k; ++i) {
      uint32_t s = r.Read(4);
      out[n++] = uint8_t(s);
      seen[s] = true;
    }
    // A repeated symbol leaves fewer than 16 places; the fill stops at the end.
    for (uint32_t s = 0; s < 16 && n < 16; ++s) {
      if (!seen[s]) out[n++] = uint8_t(s);
    }
    while (n < 16) out[n++] = 0;
  } else {
    ReadShuffle(r, out);
  }
  for (uint32_t i = 0; i < 16; ++i) memory::Store8(permutation + i, out[i]);
}

// Each bit, lowest first, picks the next output: 1 from second, 0 from first. Once one side runs
// out the other is copied without bits. With n = 2 and bits = 1 the order is second[0], first[0],
// first[1], second[1], and 3 bits are used.
uint32_t MergeSymbols(const uint8_t* first, const uint8_t* second, uint8_t* destination, uint32_t n,
                      uint32_t bits) {
  uint32_t a = 0, b = 0, used = 0, d = 0;
  while (a < n && b < n) {
    uint32_t bit = (bits >> used) & 1;
    ++used;
    destination[d++] = bit ? second[b++] : first[a++];
  }
  while (a < n) destination[d++] = first[a++];
  while (b < n) destination[d++] = second[b++];
  return used;
}

void ReadColourTreesFrom(BitReader& r, uint32_t list, uint32_t trees) {
  for (uint32_t i = 0; i < 16; ++i) {
    ReadCodeTreeFrom(r, trees + uint32_t(offsetof(ColourContextTrees, lookupTables)) + 4 * i,
                     trees + uint32_t(offsetof(ColourContextTrees, lookupWidths)) + 4 * i, trees + 16 * i);
  }
  uint32_t tree = list + uint32_t(offsetof(ValueList, tree));
  ReadCodeTreeFrom(r, tree + uint32_t(offsetof(CodeTree, lookupTable)), tree + uint32_t(offsetof(CodeTree, lookupWidth)),
                   tree);
  // The first colour after new trees is decoded with context 0, whatever the previous colours
  // left.
  memory::Ref<ColourContextTrees>(trees).context = 0;
}

void RefillList(BitReader& r, uint32_t list, ListKind kind, uint32_t trees, uint32_t capacity) {
  ValueList& l = memory::Ref<ValueList>(list);
  // Unread values remain, so no bits may be taken from the stream yet.
  if (l.read != l.end) return;
  uint32_t count = r.Read(l.countBits);
  const uint32_t buffer = l.buffer;
  // An empty chunk ends the list: read is put past end, so the two differ and later calls return
  // at the check above without reading a count.
  if (count == 0) {
    l.end = buffer;
    l.read = buffer + 4;
    return;
  }
  const uint32_t width = kind == ListKind::kDc ? 2 : 1;
  // Capacity is in bytes, and DC values take two each. Values cut off here are not read from the
  // stream either.
  count = std::min(count, capacity / width);
  l.read = buffer;
  l.end = buffer + width * count;
  const uint32_t tree = list + uint32_t(offsetof(ValueList, tree));
  auto symbol = [&] { return DecodeSymbol(r, tree, l.tree.lookupWidth, l.tree.lookupTable); };
  auto fill = [&](uint32_t v) {
    for (uint32_t i = 0; i < count; ++i) memory::Store8(buffer + i, uint8_t(v));
  };
  switch (kind) {
    case ListKind::kBlockTypes: {
      if (r.Bit()) {
        fill(r.Read(4));
        break;
      }
      uint32_t previous = 0, written = 0;
      // A run never writes past the chunk; each symbol writes at least one value unless the
      // run table says otherwise, so the symbols read are bounded by the count as well.
      for (uint32_t symbols = 0; written < count && symbols < count; ++symbols) {
        uint32_t s = symbol();
        if (s <= 11) {
          memory::Store8(buffer + written++, uint8_t(s));
          previous = s;
        } else {
          // Symbols 12 to 15 repeat the last plain type by a length from the run table. A run
          // before any plain type writes zeros.
          uint32_t run = memory::Load8(TypeRunTable + (s - 12));
          for (uint32_t i = 0; i < run && written < count; ++i) memory::Store8(buffer + written++, uint8_t(previous));
        }
      }
      break;
    }
    case ListKind::kSymbols:
      if (r.Bit()) {
        fill(r.Read(4));
      } else {
        for (uint32_t i = 0; i < count; ++i) memory::Store8(buffer + i, uint8_t(symbol()));
      }
      break;
    case ListKind::kPatternBytes:
      for (uint32_t i = 0; i < count; ++i) {
        // The low nibble comes first in the stream, so the two reads must stay separate statements
        // in this order.
        uint32_t lo = symbol();
        uint32_t hi = symbol();
        memory::Store8(buffer + i, uint8_t(hi << 4 | lo));
      }
      break;
    case ListKind::kMotion:
      if (r.Bit()) {
        int32_t v = int32_t(r.Read(4));
        // The sign bit is present only for a non-zero magnitude; reading it for 0 would shift
        // everything after it. Negative values are stored as two's complement bytes, -3 as 0xFD.
        if (v != 0 && r.Bit()) v = -v;
        fill(uint32_t(v));
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          int32_t s = int32_t(symbol());
          if (s != 0 && r.Bit()) s = -s;
          memory::Store8(buffer + i, uint8_t(s));
        }
      }
      break;
    case ListKind::kColours:
    case ListKind::kSignedColours: {
      const bool isSigned = kind == ListKind::kSignedColours;
      auto colour = [&] {
        uint32_t v = ReadColour(r, list, trees);
        return isSigned ? SignedColour(v) : uint8_t(v);
      };
      if (r.Bit()) {
        // One colour is decoded for the whole chunk, so the context advances once rather than
        // count times.
        fill(colour());
      } else {
        for (uint32_t i = 0; i < count; ++i) memory::Store8(buffer + i, colour());
      }
      break;
    }
    case ListKind::kDc: {
      const uint32_t bits = l.valueBits;
      int32_t previous;
      // With a bias the first value is a magnitude of one bit less plus a sign when non-zero;
      // without one it is unsigned over the full width.
      if (l.bias != 0) {
        previous = int32_t(r.Read(bits - 1));
        if (previous != 0 && r.Bit()) previous = -previous;
      } else {
        previous = int32_t(r.Read(bits));
      }
      memory::Store16(buffer, uint16_t(previous));
      uint32_t at = 1;
      // The remaining values are differences in groups of up to 8, each group led by its own 4-bit
      // width. For a count of 10 the groups hold 8 and 1.
      for (uint32_t remaining = count - 1; remaining > 0;) {
        uint32_t g = std::min(remaining, 8u);
        uint32_t w = r.Read(4);
        for (uint32_t i = 0; i < g; ++i) {
          // Width 0 repeats the previous value for the whole group with no further bits.
          // Otherwise, from 100, a difference of 5 with its sign bit set gives 95; sums wrap to 16
          // bits.
          if (w != 0) {
            int32_t d = int32_t(r.Read(w));
            if (d != 0 && r.Bit()) d = -d;
            previous = int32_t(int16_t(previous + d));
          }
          memory::Store16(buffer + 2 * at++, uint16_t(previous));
        }
        remaining -= g;
      }
      break;
    }
  }
}

void ComputeListSizes(uint32_t sizes, uint32_t width) {
  std::array<uint32_t, kValueListCount> s = ListSizes(width);
  for (uint32_t i = 0; i < kValueListCount; ++i) memory::Store32(sizes + 4 * i, s[i]);
}
GUEST_ROUTINE(kComputeListSizesAt, ComputeListSizes, guest::Cdecl);

void ReadCodeTree(uint32_t reader, uint32_t tableSlot, uint32_t widthSlot, uint32_t permutation) {
  BitReader r = BitReader::Load(reader);
  ReadCodeTreeFrom(r, tableSlot, widthSlot, permutation);
  r.Store(reader);
}
GUEST_ROUTINE(kReadCodeTreeAt, ReadCodeTree, guest::Cdecl);

uint32_t MergeSymbolLists(uint32_t first, uint32_t second, uint32_t destination, uint32_t n, uint32_t bits) {
  // The limit matches the local arrays and keeps the choice bits within one 32-bit word, at most
  // 31 for n = 16.
  n = std::min(n, 16u);
  uint8_t a[16], b[16], d[32];
  memory::CopyFromGuest(a, first, n);
  memory::CopyFromGuest(b, second, n);
  uint32_t used = MergeSymbols(a, b, d, n, bits);
  // Both inputs were copied out beforehand, so the destination may overlap them.
  memory::CopyToGuest(destination, d, 2 * n);
  return used;
}
GUEST_ROUTINE(kMergeSymbolListsAt, MergeSymbolLists, guest::Cdecl);

void ReadColourTrees(uint32_t list, uint32_t reader, uint32_t trees) {
  BitReader r = BitReader::Load(reader);
  ReadColourTreesFrom(r, list, trees);
  r.Store(reader);
}
GUEST_ROUTINE(kReadColourTreesAt, ReadColourTrees, guest::Cdecl);

namespace {
// Guest callers pass no capacity, so the chunk's count is taken with kListUnbounded. The trees
// address is read only for the two colour kinds; the other entries pass 0.
void RefillAt(uint32_t list, uint32_t reader, ListKind kind, uint32_t trees) {
  BitReader r = BitReader::Load(reader);
  RefillList(r, list, kind, trees, kListUnbounded);
  r.Store(reader);
}
}  // namespace

void ReadBlockTypes(uint32_t list, uint32_t reader) { RefillAt(list, reader, ListKind::kBlockTypes, 0); }
GUEST_ROUTINE(kReadBlockTypesAt, ReadBlockTypes, guest::Cdecl);

void ReadColours(uint32_t list, uint32_t reader, uint32_t trees) { RefillAt(list, reader, ListKind::kColours, trees); }
GUEST_ROUTINE(kReadColoursAt, ReadColours, guest::Cdecl);

void ReadSignedColours(uint32_t list, uint32_t reader, uint32_t trees) {
  RefillAt(list, reader, ListKind::kSignedColours, trees);
}
GUEST_ROUTINE(kReadSignedColoursAt, ReadSignedColours, guest::Cdecl);

void ReadPatternBytes(uint32_t list, uint32_t reader) { RefillAt(list, reader, ListKind::kPatternBytes, 0); }
GUEST_ROUTINE(kReadPatternBytesAt, ReadPatternBytes, guest::Cdecl);

void ReadMotionValues(uint32_t list, uint32_t reader) { RefillAt(list, reader, ListKind::kMotion, 0); }
GUEST_ROUTINE(kReadMotionValuesAt, ReadMotionValues, guest::Cdecl);

void ReadDcValues(uint32_t list, uint32_t reader) { RefillAt(list, reader, ListKind::kDc, 0); }
GUEST_ROUTINE(kReadDcValuesAt, ReadDcValues, guest::Cdecl);

void ReadSymbols(uint32_t list, uint32_t reader) { RefillAt(list, reader, ListKind::kSymbols, 0); }
GUEST_ROUTINE(kReadSymbolsAt, ReadSymbols, guest::Cdecl);

}  // namespace video
