/*
 * Calls the text-entry list's routines at their guest addresses, so the bindings are exercised
 * along with the logic. The fixture replaces the keyed lookup and the text database with fakes
 * that answer from a vector of texts and record what they were asked. Tests change the list by
 * name, or write its count and entries straight into guest memory to reach states that additions
 * alone do not make. Results are read back from the same memory, which also pins the entry layout.
 * Every test starts from a cleared list.
 */
#include "title/hud/text_entry_list.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t EntryListTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE00 + k); }
constexpr uint32_t kEntryListTestTableKey = 0x1B9960;

class TextEntryListTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(kEntryListTestTableKey, "unlocks");
    // The position in this vector is the index the list stores: alpha 0, bravo 1, charlie 2, bingo
    // 3, delta 4. Reordering the names breaks the indices the tests expect.
    for (const char* name : {"alpha", "bravo", "charlie", "bingo", "delta"}) texts.push_back(AllocString(name));
    // The keyed lookup answers with the key itself, so each record names its key.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      lookups.push_back(memory::ReadGuestCString(key, 32));
      // The other fakes load this first word back to learn which table or name a record stands
      // for.
      memory::Store32(record, key);
      memory::Store8(record + 4, 1);
      return record;
    });
    db = Alloc(16);
    // Slot 23 is the highest one used, so 24 words are just enough. The caller loads this table's
    // address from the object's first word, then the routine at 4 * slot, which is byte 84 for
    // slot 21.
    const uint32_t table = Alloc(4 * 24);
    for (uint32_t slot : {19u, 21u, 23u}) memory::Store32(table + 4 * slot, EntryListTestEntry(slot));
    memory::Store32(db, table);
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(EntryListTestEntry(19), [this](uint32_t self, uint32_t table) {
      EXPECT_EQ(self, db);
      EXPECT_EQ(memory::Load32(table), kEntryListTestTableKey);
      // This bounds the search in RemoveOne. When no text matches, the search ends with 5, an
      // index that no entry added through these fakes can hold.
      return int32_t(texts.size());
    });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(EntryListTestEntry(21), [this](uint32_t self, uint32_t table,
                                                                                      uint32_t name) {
      EXPECT_EQ(self, db);
      EXPECT_EQ(memory::Load32(table), kEntryListTestTableKey);
      ++indexQueries;
      // The name arrives as a lookup record, not as a string, so its first word is followed to
      // reach the characters.
      const std::string wanted = memory::ReadGuestCString(memory::Load32(name), 32);
      for (size_t i = 0; i < texts.size(); ++i)
        if (memory::ReadGuestCString(texts[i], 32) == wanted) return int32_t(i);
      return -1;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(EntryListTestEntry(23), [this](uint32_t self, uint32_t table,
                                                                                      int32_t index) {
      EXPECT_EQ(self, db);
      EXPECT_EQ(memory::Load32(table), kEntryListTestTableKey);
      described.push_back(index);
      return index >= 0 && size_t(index) < texts.size() ? texts[size_t(index)] : AllocString("");
    });
    // Clearing comes through the guest entry too. It asks the database nothing, so the recorders
    // are still empty when a test begins.
    Call<Cdecl, void()>(0x5079F);
  }

  // The result is taken as one byte because a bool defines only the low byte of the return
  // register. A new string is allocated for each call, so names have to match by content and not
  // by address.
  bool Add(const std::string& name) { return Call<Cdecl, uint8_t(uint32_t)>(0x50852, AllocString(name)) != 0; }
  void Remove(const std::string& name) { Call<Cdecl, void(uint32_t)>(0x508E2, AllocString(name)); }
  TextEntry At(int i) const { return memory::Ref<TextEntry>(0x2C4B90 + 4 * uint32_t(i)); }
  int32_t Count() const { return int32_t(memory::Load32(0x2C4B88)); }

  uint32_t db = 0;
  int indexQueries = 0;
  std::vector<uint32_t> texts;
  std::vector<std::string> lookups;
  std::vector<int32_t> described;
};

// The first addition appends {2, 1} and the next two raise its count. The removal that finds a
// count of 1 takes the entry out.
TEST_F(TextEntryListTest, AddingANameThreeTimesCountsOneEntryAndRemovingItThreeTimesEmptiesTheList) {
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(Add("charlie"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(At(0).index, 2);
  EXPECT_EQ(At(0).count, 3);
  // The name's record is made before the table's.
  EXPECT_EQ(lookups[0], "charlie");
  EXPECT_EQ(lookups[1], "unlocks");
  for (int k = 0; k < 2; ++k) Remove("charlie");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(At(0).count, 1);
  Remove("charlie");
  EXPECT_EQ(Count(), 0);
  // RemoveOne zeroes the freed slot, as lowering the count to 0 would still leave index 2 behind.
  EXPECT_EQ(At(0).index, 0);
  EXPECT_EQ(At(0).count, 0);
}

// The entries are {0, 1}, {4, 1}, {1, 1} before the removal and {0, 1}, {1, 1} after it, so the
// order of addition survives.
TEST_F(TextEntryListTest, RemovingTheMiddleOfThreeMovesTheThirdDownAndClearsItsOldSlot) {
  EXPECT_TRUE(Add("alpha"));
  EXPECT_TRUE(Add("delta"));
  EXPECT_TRUE(Add("bravo"));
  EXPECT_EQ(Count(), 3);
  Remove("delta");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(At(0).index, 0);
  EXPECT_EQ(At(1).index, 1);
  EXPECT_EQ(At(1).count, 1);
  EXPECT_EQ(At(2).index, 0);
  // The slot must read 0 because an append adds one to the count it finds there: a leftover 1
  // would make the next new entry start at 2.
  EXPECT_EQ(At(2).count, 0);
}

TEST_F(TextEntryListTest, AFullListRefusesEvenAListedNameBeforeAskingTheTable) {
  // The low half of each word is the index and the high half the count, here 1. Indices repeat
  // every five slots, and a search takes the first entry that matches.
  for (int i = 0; i < 32; ++i) memory::Store32(0x2C4B90 + 4 * uint32_t(i), 0x00010000u | uint32_t(i % 5));
  memory::Store32(0x2C4B88, 32);
  EXPECT_FALSE(Add("alpha"));
  EXPECT_EQ(indexQueries, 0);
  EXPECT_EQ(At(0).count, 1);
  // With room for one more, the name is looked up and found at entry 0. Its count rises and the
  // list's length stays 31.
  memory::Store32(0x2C4B88, 31);
  EXPECT_TRUE(Add("alpha"));
  EXPECT_EQ(At(0).count, 2);
}

TEST_F(TextEntryListTest, NamesTheTableDoesNotHoldAndSlotsMarkedRefusedAreNotAppended) {
  EXPECT_FALSE(Add("echo"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(indexQueries, 1);
  // A slot behind the last entry whose count reads 255 (saved data) refuses the append; the
  // next slot is not tried.
  memory::Store16(0x2C4B90 + 2, 255);
  // With an empty list the search for alpha stops at slot 0, which is also where the append would
  // go, so the 255 there is what decides.
  EXPECT_FALSE(Add("alpha"));
  EXPECT_EQ(Count(), 0);
  // 254 is accepted and becomes 255, which shows that an append builds on the slot's old count and
  // does not set it to 1.
  memory::Store16(0x2C4B90 + 2, 254);
  EXPECT_TRUE(Add("alpha"));
  EXPECT_EQ(At(0).count, 255);
}

TEST_F(TextEntryListTest, RemovingANameTheTableOrTheListLacksChangesNothing) {
  EXPECT_TRUE(Add("alpha"));
  EXPECT_TRUE(Add("alpha"));
  // No text equals echo, so the search runs to the table's end. Bravo is in the table at index 1
  // but no entry holds it. Both end with FindIndex returning the list's count, where RemoveOne
  // stops.
  Remove("echo");
  Remove("bravo");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(At(0).count, 2);
  // The table's texts are compared in order, each with a fresh table record, up to the match.
  described.clear();
  Remove("alpha");
  EXPECT_EQ(described, (std::vector<int32_t>{0}));
  EXPECT_EQ(At(0).count, 1);
}

TEST_F(TextEntryListTest, TheSavedBlockHoldsTheCountAndAllThirtyTwoEntries) {
  memory::FillGuest(0x2C4B90, 0x5A, 128);
  // A false count of 9 over filled slots shows that clearing covers all 128 bytes, whatever the
  // count says.
  memory::Store32(0x2C4B88, 9);
  Call<Cdecl, void()>(0x5079F);
  EXPECT_EQ(Count(), 0);
  for (uint32_t i = 0; i < 128; ++i) ASSERT_EQ(memory::Load8(0x2C4B90 + i), 0) << i;
  EXPECT_TRUE(Add("bravo"));
  EXPECT_TRUE(Add("alpha"));
  EXPECT_TRUE(Add("bravo"));
  EXPECT_TRUE(Add("delta"));
  // The 8 bytes beyond the 132-byte record keep their 0xCC fill and would reveal a write past its
  // end.
  const uint32_t block = Alloc(140);
  memory::FillGuest(block, 0xCC, 140);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x50802, block)), 132u);
  EXPECT_EQ(memory::Load32(block), 3u);
  // Read as a little-endian word this is index 1 in the low half and count 2 in the high half:
  // bravo, added twice but listed first.
  EXPECT_EQ(memory::Load32(block + 4), 0x00020001u);
  EXPECT_EQ(memory::Load32(block + 8), 0x00010000u);
  EXPECT_EQ(memory::Load32(block + 12), 0x00010004u);
  // The count takes 4 bytes and three entries take 12, so the unused slots begin at byte 16.
  for (uint32_t i = 16; i < 132; ++i) ASSERT_EQ(memory::Load8(block + i), 0) << i;
  EXPECT_EQ(memory::Load8(block + 132), 0xCC);
  // The copy-out takes count x 4 bytes only.
  const uint32_t out = Alloc(16);
  memory::FillGuest(out, 0xCC, 16);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x507BB, out)), 3);
  // Save writes no leading count, so the second entry lies at byte 4 here and at byte 8 in the
  // record. Three entries end at byte 12, where the fill must remain.
  EXPECT_EQ(memory::Load32(out + 4), 0x00010000u);
  EXPECT_EQ(memory::Load32(out + 12), 0xCCCCCCCCu);
}

TEST_F(TextEntryListTest, ALoadedCountIsBroughtIntoTheListsRoom) {
  struct Case {
    int32_t saved, kept;
    bool logged;
  };
  // 0 and 32 are the ends of the accepted range and load without a log line; -1 and 33 are the
  // nearest values outside it.
  for (const Case& k : {Case{-1, 0, true}, Case{0, 0, false}, Case{5, 5, false}, Case{32, 32, false},
                        Case{33, 32, true}, Case{0x7FFFFFFF, 32, true}}) {
    const uint32_t block = Alloc(132);
    memory::Store32(block, uint32_t(k.saved));
    // The bytes run from 1 to 128 without repeating, so the checks on the first and last byte
    // would catch a copy that is shifted or cut short.
    for (uint32_t i = 0; i < 128; ++i) memory::Store8(block + 4 + i, uint8_t(i + 1));
    const size_t before = LogLines().size();
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x5082A, block)), 132u);
    EXPECT_EQ(Count(), k.kept) << k.saved;
    EXPECT_EQ(LogLines().size() > before, k.logged) << k.saved;
    // All the entries are copied even when the kept count is 0, since the count does not limit the
    // copy.
    EXPECT_EQ(memory::Load8(0x2C4B90), 1);
    EXPECT_EQ(memory::Load8(0x2C4B90 + 127), 128);
  }
}

TEST_F(TextEntryListTest, DescriptionsAndTheCountOfTextsStartingWithB) {
  EXPECT_EQ(memory::ReadGuestCString((Call<Cdecl, uint32_t(int32_t)>(0x507DB, 3)), 32), "bingo");
  EXPECT_TRUE(Add("bingo"));
  EXPECT_TRUE(Add("alpha"));
  EXPECT_TRUE(Add("bingo"));
  EXPECT_TRUE(Add("bravo"));
  EXPECT_TRUE(Add("charlie"));
  // The direct call above has already recorded index 3, which would otherwise head the expected
  // sequence.
  described.clear();
  // Bingo was added twice and bravo once, so the sum is 2 + 1: additions are counted, not entries.
  // Each entry is described once, in list order and not in table order.
  EXPECT_EQ((Call<Cdecl, int32_t()>(0x509B3)), 3);
  EXPECT_EQ(described, (std::vector<int32_t>{3, 0, 1, 2}));
}

}  // namespace
}  // namespace hud
