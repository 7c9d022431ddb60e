#include "title/video/value_lists.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/entries.h"
#include "title/video/test_bit_writer.h"

namespace video {
namespace {

using guest::Cdecl;
using video_testing::BitWriter;

constexpr uint32_t kListsLookupWidth = 4;

// Every code looks at 4 bits and takes all of them: the 4 bits are the rank. The readers'
// own permutations then decide the symbols.
class ValueListsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    lookup = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store8(lookup + i, uint8_t(0x40 | i));
    for (uint32_t t = 0; t < 16; ++t) {
      PlantU32(0x4AD4A0 + 4 * t, lookup + 0x1000 * t);
      PlantU8(0x1CDCD8 + t, uint8_t(t + 1));
    }
    PlantU32(0x4AD4A0, lookup);
    PlantU8(0x1CDCD8, kListsLookupWidth);
    buffer = Alloc(64);
    memory::FillGuest(buffer, 0xEE, 64);
    list = Alloc(sizeof(ValueList));
    ValueList& l = memory::Ref<ValueList>(list);
    l.buffer = buffer;
    l.countBits = 6;
    l.tree.lookupWidth = kListsLookupWidth;
    l.tree.lookupTable = lookup;
    // The list's own code reverses the ranks.
    for (uint32_t i = 0; i < 16; ++i) l.tree.permutation[i] = uint8_t(15 - i);
    reader = Alloc(sizeof(VideoKitBitReader));
  }
  uint32_t Start(const BitWriter& w) {
    std::vector<uint8_t> bytes = w.Bytes();
    uint32_t data = Alloc(uint32_t(bytes.size()));
    PlantBytes(data, bytes);
    memory::Store<VideoKitBitReader>(reader, {0, data, 0});
    return data;
  }
  // Context code i rotates the ranks by i.
  uint32_t ContextTrees() {
    uint32_t trees = Alloc(sizeof(ColourContextTrees));
    ColourContextTrees& t = memory::Ref<ColourContextTrees>(trees);
    for (uint32_t i = 0; i < 16; ++i) {
      for (uint32_t j = 0; j < 16; ++j) t.permutations[i][j] = uint8_t((j + i) & 15);
      t.lookupWidths[i] = kListsLookupWidth;
      t.lookupTables[i] = lookup;
    }
    return trees;
  }
  uint32_t Byte(uint32_t i) { return memory::Load8(buffer + i); }
  int16_t Dc(uint32_t i) { return int16_t(memory::Load16(buffer + 2 * i)); }
  VideoKitBitReader Reader() { return memory::Load<VideoKitBitReader>(reader); }

  uint32_t lookup = 0, buffer = 0, list = 0, reader = 0;
};

TEST_F(ValueListsTest, CodeTreesOfEachForm) {
  struct Case {
    const char* name;
    BitWriter stream;
    uint32_t code;
    std::vector<uint8_t> permutation;
    uint32_t bits;
  };
  std::vector<Case> cases = {
      {"code 0: 4 bits, ranks in order", BitWriter().Put(0, 4), 0,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4},
      {"explicit list of 3, then the rest in order",
       BitWriter().Put(3, 4).Put(1, 1).Put(2, 3).Put(9, 4).Put(4, 4).Put(12, 4), 3,
       {9, 4, 12, 0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 13, 14, 15}, 4 + 1 + 3 + 4 * 3},
      // Pairs: only the first swapped. One merge level: the first merge takes B, A, B (3
      // bits) and appends A's rest; the others take A twice (2 bits each).
      {"shuffle: pairs and one merge level",
       BitWriter().Put(5, 4).Put(0, 1).Put(1, 2).Put(0x01, 8).Put(0x5, 3).Zeros(6), 5,
       {2, 1, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4 + 1 + 2 + 8 + 3 + 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start(BitWriter(k.stream).Put(0x2AAAAAAA, 30));
    uint32_t slots = Alloc(8), permutation = Alloc(16);
    memory::FillGuest(slots, 0xCD, 8);
    memory::FillGuest(permutation, 0xCD, 16);
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kReadCodeTreeAt, reader, slots, slots + 4, permutation);
    EXPECT_EQ(memory::Load32(slots), lookup + (k.code ? 0x1000 * k.code : 0));
    EXPECT_EQ(memory::Load32(slots + 4), k.code ? k.code + 1 : kListsLookupWidth);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::Load8(permutation + i), k.permutation[i]) << i;
    // The bits after the descriptor are left in the stream.
    VideoKitBitReader r = Reader();
    EXPECT_EQ(r.left, 32 - k.bits);
    EXPECT_EQ(r.cache & 0xF, 0xAu);
  }
}

TEST_F(ValueListsTest, ColoursTakeTheirHighNibbleFromTheContextCode) {
  // Ranks (hi, lo): (8, 10), (0, 15), (8, 10): context 0 gives 8, own code 5 -> 0x85;
  // context 8 gives 8, own 0 -> 0x80; context 8 gives 0, own 5 -> 0x05.
  BitWriter w;
  w.Put(3, 6).Put(0, 1).Put(8, 4).Put(10, 4).Put(0, 4).Put(15, 4).Put(8, 4).Put(10, 4);
  struct Case {
    uint32_t routine;
    uint8_t values[3];
  } cases[] = {{kReadColoursAt, {0x85, 0x80, 0x05}}, {kReadSignedColoursAt, {123, 128, 133}}};
  for (const Case& k : cases) {
    Start(w);
    memory::Ref<ValueList>(list).read = memory::Ref<ValueList>(list).end = 0;
    uint32_t trees = ContextTrees();
    memory::Ref<ColourContextTrees>(trees).context = 0;
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(k.routine, list, reader, trees);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Byte(i), k.values[i]) << i;
    EXPECT_EQ(Byte(3), 0xEEu);
    EXPECT_EQ(memory::Ref<ValueList>(list).read, buffer);
    EXPECT_EQ(memory::Ref<ValueList>(list).end, buffer + 3);
    EXPECT_EQ(memory::Ref<ColourContextTrees>(trees).context, 0u);
  }
}

TEST_F(ValueListsTest, AColourFillDecodesOneColourAndMovesTheContextOnce) {
  // Context 3 rotates rank 6 to 9; own code rank 1 gives 14.
  Start(BitWriter().Put(5, 6).Put(1, 1).Put(6, 4).Put(1, 4).Put(0xF, 4));
  uint32_t trees = ContextTrees();
  memory::Ref<ColourContextTrees>(trees).context = 3;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kReadColoursAt, list, reader, trees);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Byte(i), 0x9Eu) << i;
  EXPECT_EQ(Byte(5), 0xEEu);
  EXPECT_EQ(memory::Ref<ColourContextTrees>(trees).context, 9u);
  EXPECT_EQ(Reader().left, 32 - (6 + 1 + 8));
}

TEST_F(ValueListsTest, DcValuesSignedAndUnsignedWithGroups) {
  // First value 300 negated; a group of 8 at width 3: 5, 0 (no sign bit), 7 negated, then
  // five of 1; a last group of 1 at width 0 repeats the previous value.
  BitWriter signedStream;
  signedStream.Put(10, 6).Put(300, 10).Put(1, 1).Put(3, 4);
  signedStream.Put(5, 3).Put(0, 1).Put(0, 3).Put(7, 3).Put(1, 1);
  for (int i = 0; i < 5; ++i) signedStream.Put(1, 3).Put(0, 1);
  signedStream.Put(0, 4);
  ValueList& l = memory::Ref<ValueList>(list);
  l.valueBits = 11;
  l.bias = 1;
  Start(signedStream);
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadDcValuesAt, list, reader);
  const int16_t expected[] = {-300, -295, -295, -302, -301, -300, -299, -298, -297, -297};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(Dc(i), expected[i]) << i;
  EXPECT_EQ(l.end, buffer + 20);
  EXPECT_EQ(memory::Load16(buffer + 20), 0xEEEEu);

  // Unsigned: the first value takes all 11 bits; a count of 1 reads nothing more.
  memory::FillGuest(buffer, 0xEE, 64);
  l.bias = 0;
  l.read = l.end = 0;
  Start(BitWriter().Put(1, 6).Put(0x5A3, 11).Put(0xF, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadDcValuesAt, list, reader);
  EXPECT_EQ(memory::Load16(buffer), 0x5A3u);
  EXPECT_EQ(memory::Load16(buffer + 2), 0xEEEEu);
  EXPECT_EQ(Reader().left, 32 - 17);
}

TEST_F(ValueListsTest, MotionValuesFillAndList) {
  // Fill of 7 negated; then a list of ranks 15 (symbol 0, no sign bit), 0 (15, negated) and
  // 12 (3, kept).
  Start(BitWriter().Put(4, 6).Put(1, 1).Put(7, 4).Put(1, 1));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadMotionValuesAt, list, reader);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Byte(i), 0xF9u) << i;
  EXPECT_EQ(Byte(4), 0xEEu);

  memory::Ref<ValueList>(list).read = memory::Ref<ValueList>(list).end;
  Start(BitWriter().Put(3, 6).Put(0, 1).Put(15, 4).Put(0, 4).Put(1, 1).Put(12, 4).Put(0, 1));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadMotionValuesAt, list, reader);
  EXPECT_EQ(Byte(0), 0u);
  EXPECT_EQ(Byte(1), 0xF1u);
  EXPECT_EQ(Byte(2), 3u);
  EXPECT_EQ(Reader().left, 32 - (6 + 1 + 4 + 5 + 5));
}

TEST_F(ValueListsTest, BlockTypeRunsRepeatThePreviousTypeFromZero) {
  PlantBytes(0x1CDCE8, {2, 3, 4, 5});
  // Ranks 3 and 1 are the run codes 12 and 14 (the code reverses ranks); rank 6 is type 9.
  Start(BitWriter().Put(8, 6).Put(0, 1).Put(3, 4).Put(6, 4).Put(1, 4).Put(6, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadBlockTypesAt, list, reader);
  const uint8_t expected[] = {0, 0, 9, 9, 9, 9, 9, 9};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Byte(i), expected[i]) << i;
  EXPECT_EQ(Byte(8), 0xEEu);
  EXPECT_EQ(memory::Ref<ValueList>(list).end, buffer + 8);
}

TEST_F(ValueListsTest, ACountOfZeroClosesTheListAndAFullListReadsNothing) {
  uint32_t data = Start(BitWriter().Put(0, 6).Put(0x3F, 6));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadSymbolsAt, list, reader);
  EXPECT_EQ(memory::Ref<ValueList>(list).end, buffer);
  EXPECT_EQ(memory::Ref<ValueList>(list).read, buffer + 4);
  VideoKitBitReader after = Reader();
  EXPECT_EQ(after.left, 26u);
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadSymbolsAt, list, reader);
  EXPECT_EQ(Reader().left, 26u);
  EXPECT_EQ(Reader().word, data + 4);

  // Values left over: no chunk is read.
  memory::Ref<ValueList>(list).read = buffer + 1;
  memory::Ref<ValueList>(list).end = buffer + 3;
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadPatternBytesAt, list, reader);
  EXPECT_EQ(Reader().left, 26u);
  EXPECT_EQ(Byte(0), 0xEEu);
}

TEST_F(ValueListsTest, PatternBytesAndSymbolChunks) {
  // Pattern bytes: low nibble first (ranks 14, 0 -> 1, 15 -> 0xF1).
  Start(BitWriter().Put(2, 6).Put(14, 4).Put(0, 4).Put(0, 4).Put(14, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadPatternBytesAt, list, reader);
  EXPECT_EQ(Byte(0), 0xF1u);
  EXPECT_EQ(Byte(1), 0x1Fu);
  EXPECT_EQ(Byte(2), 0xEEu);
  // Symbols: a fill of 6, then a list.
  memory::Ref<ValueList>(list).read = memory::Ref<ValueList>(list).end;
  Start(BitWriter().Put(3, 6).Put(1, 1).Put(6, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadSymbolsAt, list, reader);
  EXPECT_EQ(Byte(0), 6u);
  EXPECT_EQ(Byte(2), 6u);
  memory::Ref<ValueList>(list).read = memory::Ref<ValueList>(list).end;
  Start(BitWriter().Put(2, 6).Put(0, 1).Put(2, 4).Put(11, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kReadSymbolsAt, list, reader);
  EXPECT_EQ(Byte(0), 13u);
  EXPECT_EQ(Byte(1), 4u);
}

// The merge through its entry: bit k (from bit 0) picks the second list when set; the rest of
// the other list follows once one is used up; the result is the bits taken.
TEST_F(ValueListsTest, MergeSymbolListsTakesBitsUntilOneListIsUsedUp) {
  struct Case {
    std::vector<uint8_t> a, b;
    uint32_t bits, used;
    std::vector<uint8_t> merged;
  };
  const std::vector<Case> cases = {
      {{1, 3, 5, 7}, {2, 4, 6, 8}, 0x35, 6, {2, 1, 4, 3, 6, 8, 5, 7}},
      {{9, 10}, {11, 12}, 0x0, 2, {9, 10, 11, 12}},
      {{9, 10}, {11, 12}, 0x6, 3, {9, 11, 12, 10}},
  };
  for (const Case& k : cases) {
    const uint32_t n = uint32_t(k.a.size());
    const uint32_t a = Alloc(n), b = Alloc(n), d = Alloc(2 * n + 4);
    PlantBytes(a, k.a);
    PlantBytes(b, k.b);
    memory::FillGuest(d, 0xEE, 2 * n + 4);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kMergeSymbolListsAt, a, b, d, n, k.bits)),
              k.used);
    for (uint32_t i = 0; i < 2 * n; ++i) EXPECT_EQ(memory::Load8(d + i), k.merged[i]) << i;
    EXPECT_EQ(memory::Load8(d + 2 * n), 0xEE);
  }
}

// Sixteen context codes, then the colour list's own code; the context starts again at 0.
TEST_F(ValueListsTest, ColourTreesReadSixteenContextsThenTheListsCode) {
  BitWriter w;
  for (uint32_t i = 0; i < 16; ++i) {
    if (i == 5)
      w.Put(3, 4).Put(1, 1).Put(2, 3).Put(9, 4).Put(4, 4).Put(12, 4);  // an explicit list of three
    else
      w.Put(0, 4);
  }
  w.Put(3, 4).Put(1, 1).Put(2, 3).Put(7, 4).Put(1, 4).Put(14, 4);
  Start(w.Put(0x2AAAAAAA, 30));
  const uint32_t trees = Alloc(sizeof(ColourContextTrees));
  memory::FillGuest(trees, 0xCD, sizeof(ColourContextTrees));
  memory::Ref<ColourContextTrees>(trees).context = 7;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kReadColourTreesAt, list, reader, trees);
  const ColourContextTrees& t = memory::Ref<ColourContextTrees>(trees);
  const std::vector<uint8_t> explicitFive = {9, 4, 12, 0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 13, 14, 15};
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(t.lookupTables[i], i == 5 ? lookup + 0x3000 : lookup) << i;
    EXPECT_EQ(t.lookupWidths[i], i == 5 ? 4u : kListsLookupWidth) << i;
    for (uint32_t j = 0; j < 16; ++j)
      ASSERT_EQ(t.permutations[i][j], i == 5 ? explicitFive[j] : j) << i << " " << j;
  }
  EXPECT_EQ(t.context, 0u);
  const ValueList& l = memory::Ref<ValueList>(list);
  EXPECT_EQ(l.tree.lookupTable, lookup + 0x3000);
  const std::vector<uint8_t> own = {7, 1, 14, 0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15};
  for (uint32_t j = 0; j < 16; ++j) EXPECT_EQ(l.tree.permutation[j], own[j]) << j;
}

}  // namespace
}  // namespace video
