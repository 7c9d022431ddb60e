/*
 * Tests the cell keys, the text index, the three array classes and the table cursors by calling
 * them at their guest addresses, as guest code would. The fixture installs shared fakes and adds
 * its own for reallocation and wide string length; helpers then build keys and arrays in guest
 * memory and read them back. Reallocation copies as many bytes as lastSize allows, so a test must
 * finish growing one array before it makes the next. Several tests begin with filled memory or a
 * false class table, so that a field the code forgets to write shows up.
 */
#include "title/script/text_index.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/keyed_lookup.h"
#include "title/script/test_text_fakes.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest addresses of the two routines that the fixture replaces with fakes of its own.
constexpr uint32_t kMemReallocAt = 0x55988;
constexpr uint32_t kWStrLengthAt = 0x3A29E;

// Fixture that owns the fakes and tracks the size of one live array block. Its helpers go through
// the bound guest entries and not through the C++ functions, so the bindings are tested as well.
class TextIndexTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
    // Hands out a new block on each call, so the data moves with every resize, and code that kept
    // the old data pointer would fail.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kMemReallocAt, [this](uint32_t old, uint32_t size) {
      const uint32_t fresh = Alloc(size);
      // The copy is limited by the smaller of both sizes: growing must not read past the old
      // block, and shrinking must not write past the new one.
      if (old) memory::MoveInGuest(fresh, old, std::min(size, lastSize));
      lastSize = size;
      return fresh;
    });
    // Counts units before the terminator, not bytes; ReadTableWString doubles the result itself.
    Fake<Cdecl, uint32_t(uint32_t)>(kWStrLengthAt, [](uint32_t s) {
      uint32_t n = 0;
      while (memory::Load16(s + 2 * n)) ++n;
      return n;
    });
  }
  // Constructs over filled memory and then sets the words, so a key from here has a valid class
  // table and hash. Each call gives a separate object, which makes later lookups match by content
  // and not by the key's address.
  uint32_t NewKey(uint32_t t, uint32_t c, uint32_t r) {
    const uint32_t key = AllocFilled(sizeof(CellKey));
    Call<Thiscall, uint32_t(uint32_t)>(kCellKeyConstructAt, key);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kCellKeySetAt, key, t, c, r);
    return key;
  }
  uint32_t NewArray(uint32_t base, int32_t capacity, uint16_t step, uint32_t elementSize) {
    const uint32_t a = Alloc(sizeof(GrowArray));
    Call<Thiscall, uint32_t(uint32_t, int32_t)>(ArrayEntry(base, kArrayConstruct), a, capacity);
    // The step is set after construction, because the constructor resets it to 0.
    memory::Ref<GrowArray>(a).growthStep = step;
    // The first block comes from the allocator and not from the reallocation fake, so its size has
    // to be recorded by hand.
    lastSize = uint32_t(capacity) * elementSize;
    return a;
  }
  void AddWord(uint32_t a, uint32_t w) {
    // The add routine expects the address of an element, so the word first needs a place in guest
    // memory.
    const uint32_t e = Alloc(4);
    memory::Store32(e, w);
    Call<Thiscall, void(uint32_t, uint32_t)>(ArrayEntry(kWordArrayAt, kArrayAdd), a, e);
  }
  // Copies the counted words out, leaving aside whatever lies between count and capacity.
  std::vector<uint32_t> Words(uint32_t a) {
    std::vector<uint32_t> out;
    const GrowArray& g = memory::Ref<GrowArray>(a);
    for (int32_t i = 0; i < g.count; ++i) out.push_back(memory::Load32(g.data + 4 * uint32_t(i)));
    return out;
  }

  testing_text::TextFakes fakes;
  // Bytes in the latest data block of the array under test; the reallocation fake reads and
  // updates it.
  uint32_t lastSize = 0;
};

TEST_F(TextIndexTest, CellKeysHashThreeWordsInOrder) {
  // Both keys hold the same words in opposite order. The middle terms are equal, so a hash that
  // ignored the position of table and row would make them collide.
  const uint32_t abc = NewKey(1, 2, 3), cba = NewKey(3, 2, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kCellKeyHashAt, abc)), 8261505u + 2 * 65599u + 3);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kCellKeyHashAt, cba)), 3 * 8261505u + 2 * 65599u + 1);
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kCellKeyEqualsAt, abc, cba)));
  // (t * 65599 + c) * 65599 + r, modulo 2^32.
  const uint32_t big = NewKey(0x80000001, 0x7FFFFFFF, 0xFFFFFFFF);
  // Large words push the sum past 32 bits several times. The nested form is written out here to
  // check the folded factor 8261505 against it.
  EXPECT_EQ(memory::Ref<CellKey>(big).hash, (0x80000001u * 65599u + 0x7FFFFFFFu) * 65599u + 0xFFFFFFFFu);
  // Equality ignores the hash word; Assign copies the words and recomputes it.
  const uint32_t other = NewKey(1, 2, 3);
  // Spoils the stored hash on purpose; the two keys must still compare equal.
  memory::Ref<CellKey>(other).hash = 0;
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kCellKeyEqualsAt, abc, other)));
  Call<Thiscall, void(uint32_t, uint32_t)>(kCellKeyAssignAt, other, cba);
  EXPECT_EQ(memory::Ref<CellKey>(other).hash, memory::Ref<CellKey>(cba).hash);
  // From three NameKeys: their first words.
  const uint32_t names = Alloc(24);
  // Three name keys of 8 bytes each, with first words 10, 11 and 12. The row must then be 12, the
  // first word of the third.
  for (uint32_t i = 0; i < 3; ++i) memory::Store32(names + 8 * i, 10 + i);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kCellKeySetFromNamesAt, other, names, names + 8, names + 16);
  EXPECT_EQ(memory::Ref<CellKey>(other).row, 12u);
}

// Three cells share table and column and differ in the row, so their hashes are neighbours.
// Removing the middle one must leave the others reachable.
TEST_F(TextIndexTest, IndexFindsAndRemovesCellsByKey) {
  const uint32_t index = AllocFilled(sizeof(KeyedHashTable));
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kTextIndexConstructAt, index, 11500, AllocString("index"));
  const KeyedHashTable& t = memory::Ref<KeyedHashTable>(index);
  // The nodes come from a pool: 28 bytes per block, and as many blocks per chunk as the capacity
  // that was passed in.
  EXPECT_EQ(memory::Ref<core::BlockPool>(t.pool).blockSize, 28u);
  EXPECT_EQ(memory::Ref<core::BlockPool>(t.pool).blocksPerChunk, 11500);
  const uint32_t value = Alloc(4), out = Alloc(4);
  for (uint32_t i = 0; i < 3; ++i) {
    // The same guest word is overwritten before each insert. Finding 0x101 afterwards shows that
    // the index kept the word's content and not its address.
    memory::Store32(value, 0x100 + i);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kTextIndexInsertAt, index, NewKey(7, 8, i), value);
  }
  ASSERT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kHashTableFindAt, index, NewKey(7, 8, 1), out)));
  EXPECT_EQ(memory::Load32(out), 0x101u);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, index, NewKey(7, 8, 1))));
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kHashTableFindAt, index, NewKey(7, 8, 1), out)));
  ASSERT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kHashTableFindAt, index, NewKey(7, 8, 2), out)));
  EXPECT_EQ(memory::Load32(out), 0x102u);
  // Three inserts less one removal.
  EXPECT_EQ(t.count, 2);
}

TEST_F(TextIndexTest, ArraysGrowByTheirStepOrByDoublingThen500) {
  // A starting capacity, a step, and the capacities expected after each successive growth.
  struct Case {
    int32_t capacity;
    uint16_t step;
    std::vector<int32_t> growth;
  };
  // The run from 30 crosses the bound: 960 is still doubled to 1920, and 1920 then grows by 500 to
  // 2420. The cases 999 and 1000 sit on either side of it.
  const std::vector<Case> cases = {
      {2, 2, {4, 6, 8}},
      {30, 0, {60, 120, 240, 480, 960, 1920, 2420, 2920}},
      {999, 0, {1998, 2498}},
      {1000, 0, {1500}},
  };
  for (const Case& k : cases) {
    const uint32_t a = NewArray(kWordArrayAt, k.capacity, k.step, 4);
    // The growths accumulate on one array, so each expected value is the input of the next.
    for (int32_t expected : k.growth) {
      Call<Thiscall, void(uint32_t)>(ArrayEntry(kWordArrayAt, kArrayGrow), a);
      EXPECT_EQ(memory::Ref<GrowArray>(a).capacity, expected) << k.capacity;
    }
  }
}

TEST_F(TextIndexTest, AddGrowsAndKeepsTheElements) {
  const uint32_t a = NewArray(kWordArrayAt, 2, 2, 4);
  // The third word finds the array full at 2 and raises the capacity to 4 through the step. The
  // first two words must survive the move.
  for (uint32_t w : {5u, 6u, 7u}) AddWord(a, w);
  EXPECT_EQ(memory::Ref<GrowArray>(a).capacity, 4);
  EXPECT_EQ(Words(a), (std::vector<uint32_t>{5, 6, 7}));

  // Capacity 1 and step 5 force a growth to 6 at the second cell.
  const uint32_t cells = NewArray(kCellArrayAt, 1, 5, 12);
  const uint32_t cell = Alloc(12);
  for (uint32_t i = 0; i < 2; ++i) {
    // Word w of cell i is 10 * i + w, so each word tells where it came from.
    for (uint32_t w = 0; w < 3; ++w) memory::Store32(cell + 4 * w, 10 * i + w);
    Call<Thiscall, void(uint32_t, uint32_t)>(ArrayEntry(kCellArrayAt, kArrayAdd), cells, cell);
  }
  const GrowArray& g = memory::Ref<GrowArray>(cells);
  EXPECT_EQ(g.capacity, 6);
  // The third word of the second cell lies 12 + 8 bytes in and must be 12. A wrong element size
  // would put it elsewhere.
  EXPECT_EQ(memory::Load32(g.data + 12 + 8), 12u);
  EXPECT_EQ(memory::Load32(g.data + 8), 2u);
}

TEST_F(TextIndexTest, ReserveCutsTheCountAndRemoveAtChecksTheIndex) {
  const uint32_t a = NewArray(kWordArrayAt, 4, 0, 4);
  for (uint32_t w : {1u, 2u, 3u, 4u}) AddWord(a, w);
  // 4 equals the count and is the first index past the end; -1 checks the negative side.
  for (int32_t bad : {4, -1})
    EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, int32_t)>(ArrayEntry(kWordArrayAt, kArrayRemoveAt), a, bad)));
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, int32_t)>(ArrayEntry(kWordArrayAt, kArrayRemoveAt), a, 1)));
  EXPECT_EQ(Words(a), (std::vector<uint32_t>{1, 3, 4}));
  // Reserving below the count drops the tail: 1, 3, 4 becomes 1, 3.
  Call<Thiscall, void(uint32_t, int32_t)>(ArrayEntry(kWordArrayAt, kArrayReserve), a, 2);
  EXPECT_EQ(Words(a), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(memory::Ref<GrowArray>(a).capacity, 2);
}

TEST_F(TextIndexTest, CursorsReadAndWriteTexts) {
  const uint32_t buffer = Alloc(64);
  // Two letters and the terminator take 3 bytes, which leaves the cursor odd for the wide read
  // that follows.
  memory::WriteGuestCString(buffer, "ab", 3);
  const uint32_t cursor = Alloc(4), size = Alloc(4);
  memory::Store32(cursor, buffer);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kReadTableStringAt, cursor, size)), buffer);
  EXPECT_EQ(memory::Load32(cursor), buffer + 3);
  EXPECT_EQ(memory::Load32(size), 3u);
  // An odd cursor: the UTF-16 text starts one byte further, and the cursor ends even.
  memory::Store16(buffer + 4, u'x');
  memory::Store16(buffer + 6, 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kReadTableWStringAt, cursor)), buffer + 4);
  EXPECT_EQ(memory::Load32(cursor), buffer + 8);

  const uint32_t out = Alloc(64);
  // Starts the wide write at an odd address so that the filler byte is needed.
  memory::Store32(cursor, out + 1);
  const uint32_t wide = Alloc(8);
  memory::Store16(wide, u'h');
  memory::Store16(wide + 2, u'i');
  // Two units and the terminator make 6 bytes; the filler at out + 1 isn't in the result, though
  // the cursor passes it.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kWriteTableWStringAt, cursor, wide)), 6u);
  EXPECT_EQ(memory::Load8(out + 1), 0xFF);
  EXPECT_EQ(memory::Load16(out + 2), u'h');
  EXPECT_EQ(memory::Load16(out + 6), 0);
  EXPECT_EQ(memory::Load32(cursor), out + 8);
  // Continues at out + 8, where the wide text ended: "abc" and its terminator take 4 bytes, up to
  // out + 12.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kWriteTableStringAt, cursor, AllocString("abc"))), 4u);
  EXPECT_EQ(memory::Load32(cursor), out + 12);
}

TEST_F(TextIndexTest, PoolCopiesStayOnlyForNewNames) {
  const uint32_t registry = Call<Cdecl, uint32_t()>(kKeyedLookupInstanceAt);
  // Registers the name beforehand from memory outside the pool, so its record can't point into the
  // pool.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint8_t)>(KeyedLookupSlotEntry(kSlotFindOrRegister), registry,
                                                       AllocString("Known"), 0);
  const uint32_t pool = Alloc(64), cursor = Alloc(4);
  memory::Store32(cursor, pool);
  // The registry matches without regard to case, so "KNOWN" finds the record of "Known" and the
  // pool cursor stays put.
  const uint32_t known = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kRegisterPoolStringAt, 0, cursor, AllocString("KNOWN"));
  EXPECT_NE(memory::Load32(known), pool);
  EXPECT_EQ(memory::Load32(cursor), pool);
  // A new name reuses the place of the dropped copy. Five letters and the terminator move the
  // cursor by 6.
  const uint32_t fresh = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kRegisterPoolStringAt, 0, cursor, AllocString("Fresh"));
  EXPECT_EQ(memory::Load32(fresh), pool);
  EXPECT_EQ(memory::Load32(cursor), pool + 6);

  // An odd pool cursor: the wide copy must start at pool + 8, and one unit with its terminator
  // ends at pool + 12.
  memory::Store32(cursor, pool + 7);
  const uint32_t wide = Alloc(8);
  memory::Store16(wide, u'W');
  const uint32_t record = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kRegisterPoolWStringAt, 0, cursor, wide);
  EXPECT_EQ(memory::Load32(record), pool + 8);
  EXPECT_EQ(memory::Load32(cursor), pool + 12);
  memory::Store32(cursor, pool + 20);
  // The same wide name again must give the first record and leave the cursor at pool + 20.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kRegisterPoolWStringAt, 0, cursor, wide)), record);
  EXPECT_EQ(memory::Load32(cursor), pool + 20);
}

// A cell key and each array class are built whole over marker bytes: the key's table, column,
// row and hash are 0; an array has its own class, its data, no elements, its capacity and the
// default growth.
TEST_F(TextIndexTest, KeysAndArraysAreBuiltWholeOverMarkerBytes) {
  const uint32_t key = AllocFilled(sizeof(CellKey));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kCellKeyConstructAt, key)), key);
  const CellKey& k = memory::Ref<CellKey>(key);
  EXPECT_EQ(k.vtable, kCellKeyVtable.kAddress);
  // Joined with a bitwise or, the four words give 0 only if each of them is 0.
  EXPECT_EQ(k.table | k.column | k.row | k.hash, 0u);
  const struct {
    uint32_t base, vtable, size;
  } arrays[] = {{kWordArrayAt, kWordArrayVtable.kAddress, 4},
                {kCellArrayAt, kCellArrayVtable.kAddress, 12},
                {kStatsArrayAt, kStatsArrayVtable.kAddress, 48}};
  std::vector<std::pair<uint32_t, uint32_t>> asked;  // size and tag of each allocation
  // Replaces the allocator for this test to record what the constructors ask for.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(testing_text::kAllocWithTagAt, [&](uint32_t size, uint32_t tag) {
    asked.push_back({size, tag});
    return Alloc(size);
  });
  for (const auto& k : arrays) {
    SCOPED_TRACE(k.base);
    const uint32_t a = AllocFilled(sizeof(GrowArray));
    asked.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(ArrayEntry(k.base, kArrayConstruct), a, 12)), a);
    // Exactly one request of 12 elements: 48, 144 and 576 bytes for the three classes, under the
    // common array tag.
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{12 * k.size, kGrowArrayTag}}));
    const GrowArray& g = memory::Ref<GrowArray>(a);
    EXPECT_EQ(g.vtable, k.vtable);
    EXPECT_NE(g.data, 0u);
    EXPECT_NE(g.data, 0xCDCDCDCDu);
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.capacity, 12);
    EXPECT_EQ(g.growthStep, 0);
  }
}

// Each array class reserves and grows by its own element size (4, 12 and 48 bytes), and its
// destructors put its class back, free its data and free the array only when asked.
TEST_F(TextIndexTest, EachArrayClassSizesItsDataAndTearsDownByItsOwnClass) {
  const struct {
    uint32_t base, vtable, size;
  } arrays[] = {{kWordArrayAt, kWordArrayVtable.kAddress, 4},
                {kCellArrayAt, kCellArrayVtable.kAddress, 12},
                {kStatsArrayAt, kStatsArrayVtable.kAddress, 48}};
  for (const auto& k : arrays) {
    SCOPED_TRACE(k.base);
    const uint32_t a = NewArray(k.base, 3, 0, k.size);
    // The capacity goes from 3 to 5 by the reserve and to 10 by one doubling. The byte sizes tell
    // the classes apart: 40, 120 and 480 at the end.
    Call<Thiscall, void(uint32_t, int32_t)>(ArrayEntry(k.base, kArrayReserve), a, 5);
    EXPECT_EQ(lastSize, 5 * k.size);
    EXPECT_EQ(memory::Ref<GrowArray>(a).capacity, 5);
    Call<Thiscall, void(uint32_t)>(ArrayEntry(k.base, kArrayGrow), a);
    EXPECT_EQ(lastSize, 10 * k.size);
    EXPECT_EQ(memory::Ref<GrowArray>(a).capacity, 10);
    // The same array is torn down once for each flag value. That works here because the destructor
    // leaves the data pointer in place.
    for (uint32_t flags : {0u, 1u}) {
      fakes.freed.clear();
      const uint32_t data = memory::Ref<GrowArray>(a).data;
      // A false class table, so that the check below proves the destructor wrote its own.
      memory::Ref<GrowArray>(a).vtable = 0x1234;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(ArrayEntry(k.base, kArrayDeletingDestructor), a, flags)),
                a);
      EXPECT_EQ(memory::Ref<GrowArray>(a).vtable, k.vtable);
      // The order matters: the data block goes first, while the array that holds its address still
      // exists.
      EXPECT_EQ(fakes.freed, flags ? (std::vector<uint32_t>{data, a}) : (std::vector<uint32_t>{data}));
    }
    fakes.freed.clear();
    memory::Ref<GrowArray>(a).vtable = 0x1234;
    Call<Thiscall, void(uint32_t)>(ArrayEntry(k.base, kArrayDestruct), a);
    EXPECT_EQ(memory::Ref<GrowArray>(a).vtable, k.vtable);
    // The plain destructor frees the data and leaves the array's own memory alone.
    EXPECT_EQ(fakes.freed, std::vector<uint32_t>{memory::Ref<GrowArray>(a).data});
  }
}

// The index's teardown returns its nodes and buckets and frees the index only when asked.
TEST_F(TextIndexTest, TheIndexTearsDownAndFreesItselfOnlyWhenAsked) {
  for (uint32_t flags : {0u, 1u}) {
    const uint32_t index = AllocFilled(sizeof(KeyedHashTable));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kTextIndexConstructAt, index, 100, AllocString("index"));
    const uint32_t value = Alloc(4);
    memory::Store32(value, 0x99);
    // One stored cell gives the teardown a node to return; the count must then drop to 0.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kTextIndexInsertAt, index, NewKey(1, 2, 3), value);
    const uint32_t buckets = memory::Ref<KeyedHashTable>(index).buckets;
    fakes.freed.clear();
    memory::Ref<KeyedHashTable>(index).vtable = 0x1234;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kTextIndexDeletingDestructorAt, index, flags)), index);
    EXPECT_EQ(memory::Ref<KeyedHashTable>(index).vtable, kTextIndexVtable.kAddress);
    EXPECT_EQ(memory::Ref<KeyedHashTable>(index).count, 0);
    EXPECT_EQ(memory::Ref<KeyedHashTable>(index).pool, 0u);
    // The buckets are freed before the index that points to them, and the index goes only with
    // flag 1.
    EXPECT_EQ(fakes.freed, flags ? (std::vector<uint32_t>{buckets, index}) : (std::vector<uint32_t>{buckets}));
  }
}

}  // namespace
}  // namespace script
