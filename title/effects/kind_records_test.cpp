/*
 * Checks the record and entry routines through their bound title addresses, with the text database
 * and the allocator replaced by fakes. The fakes log what they are asked and derive their answers
 * from their arguments, so a wrong key, row or column shows up as a wrong value. Blocks are filled
 * with a marker byte before construction, which exposes a field that was never written.
 */
#include "title/effects/kind_records.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The fake database's table points at these two entries, and the fakes registered on them answer
// the virtual calls.
constexpr uint32_t kRecordCountAt = dispatch::TitleEntry(17, 0xFE0);
constexpr uint32_t kRecordKeyAt = dispatch::TitleEntry(17, 0xFE1);

// The members act as both input and log: a test sets rows before a build and afterwards reads
// which keys, rows and columns were requested.
class KindRecordsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    db = Alloc(16);
    // Position matters here: the count routine has to be entry 19 and the key routine entry 23,
    // the slots the constructor calls through.
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kRecordCountAt, 0, 0, 0,
                                    kRecordKeyAt}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      lookedUp.push_back(key);
      // The record receives the key plus 0x100, so the later fakes can tell the filled lookup
      // record from the bare key.
      memory::Store32(record, key + 0x100);
      memory::Store32(record + 4, 1);
      return record;
    });
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kRecordCountAt, [this](uint32_t self, uint32_t table) {
      EXPECT_EQ(self, db);
      EXPECT_EQ(memory::Load32(table), kKindTableKey + 0x100);
      return uint32_t(rows);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kRecordKeyAt, [this](uint32_t, uint32_t table, int32_t row) {
      EXPECT_EQ(memory::Load32(table), kKindTableKey + 0x100);
      rowsAsked.push_back(row);
      // The row is encoded in the key and the float fake subtracts 0x7000 to get it back. Row 4
      // gives key 0x7004, hence speed 7.5, spread 4.25 and damage 16.
      return 0x7000u + uint32_t(row);
    });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t table, uint32_t row, uint32_t column) {
      EXPECT_EQ(table, kKindTableKey);
      columns.push_back(column);
      const double base = column == kKindSpeedKey ? 3.5 : column == kKindSpreadKey ? 0.25 : 12.0;
      return base + (row - 0x7000u);
    });
  }
  KindRecord Build(int32_t kind) {
    record = Alloc(sizeof(KindRecord));
    // The fill makes a skipped field visible, since 0xEE bytes match none of the expected values.
    memory::FillGuest(record, 0xEE, sizeof(KindRecord));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0xE7E34, record, kind)), record);
    return memory::Ref<KindRecord>(record);
  }

  uint32_t db = 0, record = 0;
  int32_t rows = 5;
  std::vector<uint32_t> lookedUp, columns;
  std::vector<int32_t> rowsAsked;
};

// The cases sit on both sides of each limit: the first and last row, one past the end, a negative
// kind and a negative row count. The stored kind must equal the argument in every case, also where
// row 0 is read in its place.
TEST_F(KindRecordsTest, RecordReadsTheKindsRowOrDefaults) {
  struct Case {
    int32_t kind, rows;
    bool read;
    int32_t row;
  } cases[] = {
      {0, 5, true, 0},     // first row
      {4, 5, true, 4},     // last row
      {5, 5, false, 0},    // one past the rows
      {-4, 5, true, 0},    // a negative kind reads row 0
      {2, -1, false, 0},   // no table
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    rows = k.rows;
    rowsAsked.clear();
    columns.clear();
    const KindRecord r = Build(k.kind);
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_EQ(r.extra, 0.0f);
    if (k.read) {
      // Exactly one key request is allowed per build, and the columns must be read in the order
      // speed, spread, damage.
      EXPECT_EQ(rowsAsked, std::vector<int32_t>{k.row});
      EXPECT_EQ(columns, (std::vector<uint32_t>{kKindSpeedKey, kKindSpreadKey, kKindDamageKey}));
      EXPECT_EQ(r.speed, float(3.5 + k.row));
      EXPECT_EQ(r.spread, float(0.25 + k.row));
      EXPECT_EQ(r.damage, float(12.0 + k.row));
    } else {
      // On the default path the database may be asked for its count but not for a row key.
      EXPECT_TRUE(rowsAsked.empty());
      EXPECT_EQ(r.speed, 1.0f);
      EXPECT_EQ(r.spread, 0.0f);
      EXPECT_EQ(r.damage, 0.0f);
    }
  }
  EXPECT_EQ(lookedUp.front(), kKindTableKey);
}

TEST_F(KindRecordsTest, CopyTakesAllFiveWords) {
  const uint32_t from = Alloc(20), to = Alloc(20);
  // Each word gets its own value, so a word that is missed or copied to the wrong place is
  // noticed.
  for (uint32_t i = 0; i < 5; ++i) memory::Store32(from + 4 * i, 0x11110000u + i);
  memory::FillGuest(to, 0xAB, 24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE7D1B, to, from)), to);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(memory::Load32(to + 4 * i), 0x11110000u + i);
  EXPECT_EQ(memory::Load32(to + 20), 0xABABABABu);
}

// The manager starts with a count of 7 that is unrelated to its occupied slots. This shows that
// adding an entry increments the stored count and does not recount the table.
class SlotEntryTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    manager = Alloc(sizeof(components::SegmentEffectManager));
    m()->slotEntryCount = 7;
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      // 28 bytes is the size of one SlotEntry: four single words and a position of three floats.
      EXPECT_EQ(size, 28u);
      ++allocations;
      if (fail) return 0u;
      const uint32_t block = AllocFilled(size);
      // With this fill, an object word of 0 can only come from the constructor having written it.
      memory::FillGuest(block, 0xCD, size);
      return block;
    });
  }
  Ptr<components::SegmentEffectManager> m() { return Ptr<components::SegmentEffectManager>(manager); }
  void Add(uint32_t routine, int32_t count, uint32_t word) {
    Call<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, manager, routine, count, 2.5f, 10.0f, -20.0f, 30.5f, word);
  }

  uint32_t manager = 0;
  bool fail = false;
  int allocations = 0;
};

// Slots 0, 1 and 3 are taken, so the entry must land in the gap at 2 and leave slot 3 alone. The
// count goes from 7 to 8.
TEST_F(SlotEntryTest, AddFillsTheFirstFreeSlotAndCountsIt) {
  m()->slotEntries[0] = 0x1111;
  m()->slotEntries[1] = 0x2222;
  m()->slotEntries[3] = 0x4444;
  Add(0xEF83F, 9, 0xBEEF);
  const uint32_t e = m()->slotEntries[2];
  ASSERT_NE(e, 0u);
  const SlotEntry& s = memory::Ref<SlotEntry>(e);
  EXPECT_EQ(s.callback, 0xEF83Fu);
  EXPECT_EQ(s.delay, 9);
  EXPECT_EQ(s.param, 2.5f);
  EXPECT_EQ(s.position.x, 10.0f);
  EXPECT_EQ(s.position.y, -20.0f);
  EXPECT_EQ(s.position.z, 30.5f);
  EXPECT_EQ(s.object, 0xBEEFu);
  EXPECT_EQ(m()->slotEntryCount, 8);
  EXPECT_EQ(m()->slotEntries[3], 0x4444u);
}

TEST_F(SlotEntryTest, RoutineZeroKeepsNoWordAndTheCountPassesThroughAFloat) {
  // 16777217 is 2 to the 24th plus 1, which a float cannot hold; it rounds to 16777216, and that
  // is the delay expected below. The word 0xBEEF must be dropped because the routine is 0.
  Add(0, 16777217, 0xBEEF);
  const SlotEntry& s = memory::Ref<SlotEntry>(m()->slotEntries[0]);
  EXPECT_EQ(s.callback, 0u);
  EXPECT_EQ(s.object, 0u);
  EXPECT_EQ(s.delay, 16777216);
}

// Three stages share one manager: a full table, one free slot with a failing allocator, and the
// same slot with a working one. Only the last may change the slot or the count.
TEST_F(SlotEntryTest, AFullTableOrAFailedBlockChangesNothing) {
  for (uint32_t i = 0; i < components::kSlotEntryCapacity; ++i) m()->slotEntries[i] = 0x9000 + i;
  Add(0xEF83F, 3, 1);
  // A full table must be detected before the allocator is called.
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(m()->slotEntryCount, 7);
  for (uint32_t i = 0; i < components::kSlotEntryCapacity; ++i) EXPECT_EQ(m()->slotEntries[i], 0x9000 + i);

  // Slot 99 is now the only free one, so both of the following calls have to pick it.
  m()->slotEntries[99] = 0;
  fail = true;
  Add(0xEF83F, 3, 1);
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(m()->slotEntries[99], 0u);
  EXPECT_EQ(m()->slotEntryCount, 7);  // a slot that holds nothing is not counted
  fail = false;
  Add(0xEF83F, 3, 1);
  EXPECT_NE(m()->slotEntries[99], 0u);
  EXPECT_EQ(m()->slotEntryCount, 8);
}

// Calls the constructor without the manager. The delay of -6 shows that a negative count survives
// the trip through a float.
TEST_F(SlotEntryTest, ConstructorStoresTheFieldsAndClearsTheWord) {
  const uint32_t e = Alloc(28);
  memory::FillGuest(e, 0xCD, 28);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float, float, float, float)>(
                0xE7D40, e, 0x1234u, -6, 0.75f, 1.0f, 2.0f, 3.0f)),
            e);
  const SlotEntry& s = memory::Ref<SlotEntry>(e);
  EXPECT_EQ(s.callback, 0x1234u);
  EXPECT_EQ(s.delay, -6);
  EXPECT_EQ(s.param, 0.75f);
  EXPECT_EQ(s.position.x, 1.0f);
  EXPECT_EQ(s.position.y, 2.0f);
  EXPECT_EQ(s.position.z, 3.0f);
  EXPECT_EQ(s.object, 0u);
}

class TextEntryTest : public testing_guest::GuestTest {};

// The 300-character text is passed as the second text argument and must appear at offset 8, cut to
// 255 characters plus the terminator. The short one is passed first and must appear whole at
// offset 264.
TEST_F(TextEntryTest, StoresBothTextsCutToTheirFields) {
  const uint32_t entry = Alloc(sizeof(TextEntry));
  memory::FillGuest(entry, 0x5A, sizeof(TextEntry));
  const std::string longText(300, 'q');
  const uint32_t b = AllocString("second text"), a = AllocString(longText);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t)>(
                0xE7D86, entry, 120, b, a, 0x3F000000u, -1)),
            entry);
  const TextEntry& e = memory::Ref<TextEntry>(entry);
  EXPECT_EQ(e.delay, 120);
  EXPECT_EQ(e.extraWord, 0xFFFFFFFFu);
  EXPECT_EQ(memory::ReadGuestCString(entry + 8, 300), std::string(255, 'q'));
  EXPECT_EQ(memory::ReadGuestCString(entry + 264, 300), "second text");
  // The word has to arrive bit for bit, with no conversion to a number on the way.
  EXPECT_EQ(memory::Load32(entry + 520), 0x3F000000u);
}

}  // namespace
}  // namespace effects
