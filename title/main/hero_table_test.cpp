/*
 * Drives the hero table's routines by their guest addresses and checks the records they leave in
 * guest memory. The fixture replaces the text database's lookups and atoi with host fakes, so
 * expected thresholds and points follow from simple arithmetic. A typical test calls Init(0) for a
 * known start, pokes fields directly through Record, calls one routine and reads the same records
 * back. Because pokes bypass the routines, a test can set up states such as a level whose points
 * don't match it. Routines that format text or look up names get further fakes inside their own
 * tests.
 */
#include "title/main/hero_table.h"

#include <cctype>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/script/hero_sub_record_names.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// The experience table: threshold(l) = 100 l, points(l) = l.
class HeroTableTest : public testing_guest::GuestTest {
 protected:
  // The lookup fakes turn the key text back into a number, so the level keys must be decimal
  // strings. They also check the row name, and the float lookup its table name, so swapped
  // arguments fail here instead of yielding a plausible number.
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(0x45340, [](uint32_t table, uint32_t key, uint32_t row) {
      EXPECT_EQ(memory::ReadGuestCString(table, 32), memory::ReadGuestCString(kExperienceTable, 32));
      EXPECT_EQ(memory::ReadGuestCString(row, 32), memory::ReadGuestCString(kThresholdRow, 32));
      return 100.0f * float(std::stoi(memory::ReadGuestCString(key, 8)));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [](uint32_t, uint32_t key, uint32_t row) {
      EXPECT_EQ(memory::ReadGuestCString(row, 32), memory::ReadGuestCString(kPointsRow, 32));
      return std::stoi(memory::ReadGuestCString(key, 8));
    });
    Fake<Cdecl, int32_t(uint32_t)>(libs::kAtoiAt, [](uint32_t text) {
      return std::atoi(memory::ReadGuestCString(text, 32).c_str());
    });
  }
  // The reference points into guest memory, so a write takes effect at once. The index is not
  // checked: keep it within 0 to 14.
  HeroRecord& Record(int32_t hero) { return memory::Ref<HeroRecord>(HeroTableRecords + 120 * uint32_t(hero)); }
  void Init(uint8_t keep) { Call<Cdecl, void(uint8_t)>(kHeroInitAt, keep); }
  // This entry is stdcall, unlike the cdecl ones around it: the callee pops both arguments, so the
  // convention here must match.
  void SetLevel(int32_t hero, int32_t level) { Call<Stdcall, void(int32_t, int32_t)>(kHeroSetLevelAt, hero, level); }
  static std::vector<uint8_t> Bytes(uint32_t at, uint32_t n) {
    std::vector<uint8_t> out(n);
    memory::CopyFromGuest(out.data(), at, n);
    return out;
  }
  // Names come from the guest's address table, so the list test keeps working when the name texts
  // change.
  std::string HeroName(int32_t h) {
    return memory::ReadGuestCString(memory::Ref<NameTableValue<kHeroCount>>(kHeroNames.kAddress).names[h], 16);
  }
};

TEST_F(HeroTableTest, InitUnlocksTheFirstSevenHeroesAtLevelOne) {
  // The nonzero fill exposes any field Init fails to write.
  memory::FillGuest(HeroTableRecords, 0x5A, kHeroTableBytes);
  memory::FillGuest(HeroExtrasBlock, 0x5A, kHeroExtrasBytes);
  Init(0);
  for (int32_t h = 0; h < 15; ++h) {
    SCOPED_TRACE(h);
    const HeroRecord& r = Record(h);
    EXPECT_EQ(r.locked, h >= 7 ? 1 : 0);
    EXPECT_EQ(r.byteB, 16);
    EXPECT_EQ(r.byteC, 255);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.points, 0);
    EXPECT_EQ(r.experience, 0.0f);
    EXPECT_EQ(r.threshold, 0.0f);
    // At level 1 the threshold stays 0, not 100, so the span is the full 200 - 0.
    EXPECT_EQ(r.span, 200.0f);  // threshold(2)
    for (int s = 0; s < 9; ++s) {
      EXPECT_EQ(r.subRecords[s].count, s < 3 ? 1 : 0);
      for (auto& pair : r.subRecords[s].pairs) EXPECT_EQ(pair[0] | pair[1], 0);
    }
  }
  // Offset 22 is the last of the 23 extra bytes; a clear that stops one short would leave 0x5A.
  EXPECT_EQ(memory::Load8(HeroExtrasBlock + 22), 0);
  // Keeping: the locks, byte B and the extras stay.
  Record(8).locked = 0;
  Record(8).byteB = 3;
  memory::Store8(HeroExtrasBlock, 9);
  Init(1);
  EXPECT_EQ(Record(8).locked, 0);
  EXPECT_EQ(Record(8).byteB, 3);
  EXPECT_EQ(memory::Load8(HeroExtrasBlock), 9);
}

TEST_F(HeroTableTest, LevelsOnlyGoUp) {
  Init(0);
  Record(1).level = 5;
  // 77 is no sum of levels 1 to n, so a recomputation would show: level 5 would give 15.
  Record(1).points = 77;
  SetLevel(1, 3);
  EXPECT_EQ(Record(1).level, 5);
  EXPECT_EQ(Record(1).points, 77);
  Record(2).level = 2;
  Record(2).experience = 50.0f;
  SetLevel(2, 3);
  EXPECT_EQ(Record(2).level, 3);
  EXPECT_EQ(Record(2).experience, 0.0f);
  // Threshold is that of the level reached, 300, and the span is the distance to the next one, 400
  // - 300 = 100.
  EXPECT_EQ(Record(2).threshold, 300.0f);
  EXPECT_EQ(Record(2).span, 100.0f);
  // Points are summed again from level 1; adding just the level gained would give 3 here, not 6.
  EXPECT_EQ(Record(2).points, 1 + 2 + 3);
  // Level 20 and above: the span runs to threshold(20).
  for (int32_t level : {19, 20})
    EXPECT_EQ((Call<Cdecl, float(int32_t)>(kHeroNextLevelExperienceAt, level)), 2000.0f) << level;
  // Indices outside the table (as saves may carry them) change nothing.
  const std::vector<uint8_t> before = Bytes(HeroTableRecords, kHeroTableBytes);
  // Covers a negative index, the first one past the end and a far one; the sub-record read answers
  // 0 for them.
  for (int32_t bad : {-1, 15, 1000}) {
    SetLevel(bad, 9);
    Call<Cdecl, void(int32_t, int32_t)>(kHeroUnlockHeroAt, bad, 9);
    EXPECT_EQ((Call<Cdecl, uint8_t(int32_t, int32_t)>(kHeroGetSubRecordByteAt, bad, 0)), 0);
  }
  EXPECT_EQ(Bytes(HeroTableRecords, kHeroTableBytes), before);
}

TEST_F(HeroTableTest, UnlockingSetsTheLevelOfLockedHeroesOnly) {
  Init(0);
  // Hero 9 is still locked and above the requested 4. Unlocking therefore lowers the level, which
  // SetLevel would refuse to do.
  Record(9).level = 8;
  Call<Cdecl, void(int32_t, int32_t)>(0x71521, 9, 4);  // the image's entries
  EXPECT_EQ(Record(9).locked, 0);
  EXPECT_EQ(Record(9).level, 4);
  EXPECT_EQ(Record(9).points, 1 + 2 + 3 + 4);
  Call<Cdecl, void(int32_t, int32_t)>(kHeroUnlockHeroAt, 9, 2);
  EXPECT_EQ(Record(9).level, 4);
  Call<Cdecl, void()>(0x72079);
  // Hero 9 keeps 4 although 5 is higher, so it is the lock that decides here, not the rule that
  // levels only rise.
  for (int32_t h = 7; h <= 14; ++h) EXPECT_EQ(Record(h).level, h == 9 ? 4 : 5) << h;
}

TEST_F(HeroTableTest, LevelsFromAListOfNames) {
  Init(0);
  // Spaces after a colon are accepted because atoi skips them, while an unknown name or an entry
  // without a colon is passed over.
  const std::string list = HeroName(3) + ":4, " + HeroName(5) + " :7," + HeroName(6) + ":  9,Nobody:3,NoColon";
  Call<Cdecl, void(uint32_t)>(kHeroSetLevelsFromTextAt, AllocString(list));
  EXPECT_EQ(Record(3).level, 4);
  EXPECT_EQ(Record(5).level, 1);  // a space before the colon: no hero of that name
  EXPECT_EQ(Record(6).level, 9);
  Call<Cdecl, void(uint32_t)>(kHeroSetLevelsFromTextAt, 0);
  // A list longer than the work buffer is cut, not copied past it.
  const std::string longList = HeroName(2) + ":6," + std::string(2000, 'x');
  // The valid entry lies within the first 512 bytes, so it still takes effect after the cut.
  Call<Cdecl, void(uint32_t)>(kHeroSetLevelsFromTextAt, AllocString(longList));
  EXPECT_EQ(Record(2).level, 6);
  EXPECT_TRUE(LogContains("is cut"));
}

TEST_F(HeroTableTest, PairsCodesAndStagedChanges) {
  Init(0);
  const uint32_t pair = Alloc(2);
  struct Case {
    uint8_t kind, level;
    int32_t code;
  };
  // The code is (kind - 1) * 10 + level: kind 3 at level 2 gives 22, kind 7 at level 7 gives 67.
  // Kind 1 and level 0 give 0 instead of the 5 and 10 the formula would yield.
  for (const Case& k : std::vector<Case>{{3, 2, 22}, {1, 5, 0}, {2, 0, 0}, {7, 7, 67}}) {
    HeroSubRecord& s = Record(4).subRecords[1];
    s.pairs[2][0] = k.kind;
    s.pairs[2][1] = k.level;
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t, int32_t)>(kHeroPairCodeAt, 4, 1, 2)), k.code);
  }
  Record(4).subRecords[5].pairs[0][0] = 3;
  Record(4).subRecords[5].pairs[0][1] = 2;
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t, int32_t)>(kHeroPairCodeAt, 4, 5, 0)), 0);  // count 0

  // Setting a pair enters its name in the sorted list.
  std::string entered;
  Fake<Cdecl, void(uint32_t)>(kTextEntryListInsertSortedAt, [&](uint32_t name) { entered = memory::ReadGuestCString(name, 32); });
  // sprintf is variadic, so the fake reads the raw stack: return address at esp, buffer at +4,
  // format at +8, number at +12. It pops only the return address, since a cdecl caller removes the
  // arguments.
  InstallRaw(libs::kSprintfAddress, [](X86Context& c) {
    const std::string text = std::to_string(int32_t(memory::Load32(c.esp + 12)));
    memory::WriteGuestCString(memory::Load32(c.esp + 4), text, 16);
    c.eax = uint32_t(text.size());
    c.esp += 4;
  });
  memory::Store8(pair, 3);
  memory::Store8(pair + 1, 2);
  Call<Cdecl, void(int32_t, int32_t, int32_t, uint32_t)>(kHeroSetPairAt, 6, 0, 1, pair);
  EXPECT_EQ(Record(6).subRecords[0].pairs[1][0], 3);
  EXPECT_EQ(Record(6).subRecords[0].pairs[1][1], 2);
  EXPECT_EQ(entered, memory::ReadGuestCString(kPairEntryPrefix, 8) + "k3" + "2");

  // A staged change is applied and reverted as often as asked.
  memory::Store8(pair, 5);
  memory::Store8(pair + 1, 4);
  // Staging leaves the record alone; it notes the current pair (3, 2) beside the new one (5, 4),
  // which is what revert later restores.
  Call<Cdecl, void(int32_t, int32_t, int32_t, uint32_t)>(kHeroStagePairAt, 6, 0, 1, pair);
  EXPECT_EQ(Record(6).subRecords[0].pairs[1][0], 3);
  for (int i = 0; i < 2; ++i) {
    Call<Cdecl, void()>(kHeroApplyStagedPairAt);
    EXPECT_EQ(Record(6).subRecords[0].pairs[1][0], 5);
    EXPECT_EQ(Record(6).subRecords[0].pairs[1][1], 4);
    Call<Cdecl, void()>(kHeroRevertStagedPairAt);
    EXPECT_EQ(Record(6).subRecords[0].pairs[1][0], 3);
    EXPECT_EQ(Record(6).subRecords[0].pairs[1][1], 2);
  }
}

TEST_F(HeroTableTest, SaveAndLoadCarryTheTableAndTheExtras) {
  // 1823 is 15 records of 120 bytes plus the 23 extras. Neighbouring bytes of the pattern differ,
  // so a shifted copy would be noticed.
  std::vector<uint8_t> bytes(1823);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
  const uint32_t in = Alloc(1823), out = Alloc(1823);
  PlantBytes(in, bytes);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kHeroLoadAt, in)), 1823u);
  EXPECT_EQ(Record(0).level, bytes[3]);
  EXPECT_EQ(memory::Load8(HeroExtrasBlock + 22), bytes[1822]);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kHeroSaveAt, out)), 1823u);
  EXPECT_EQ(Bytes(out, 1823), bytes);
}

TEST_F(HeroTableTest, SmallAccessorsReadAndWriteTheRecords) {
  Init(0);
  Record(5).subRecords[4].count = 3;
  Record(5).points = 12;
  Record(5).experience = 30.0f;
  Record(5).span = 120.0f;
  const uint32_t heroWord = Alloc(4);
  // The two sub-record getters below take the address of a word holding the hero index, not the
  // index itself.
  memory::Store32(heroWord, 5);
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, int32_t)>(kHeroGetSubRecordFirstByteAt, heroWord, 4)), 3);
  Fake<Cdecl, int32_t(int32_t, uint32_t)>(script::kFindHeroSubRecordIndexAt, [](int32_t hero, uint32_t name) {
    EXPECT_EQ(hero, 5);
    // Any other name leads to sub-record 0, whose count is 1 after Init, so a wrong name cannot
    // pass as 3.
    return memory::ReadGuestCString(name, 16) == "Bolt" ? 4 : 0;
  });
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kHeroGetSubRecordByteAtNameAt, heroWord, AllocString("Bolt"))), 3);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kHeroGetPointsAt, 5)), 12);
  // Progress is experience over span: 30 / 120 = 0.25.
  EXPECT_EQ((Call<Cdecl, float(int32_t)>(kHeroGetLevelProgressAt, 5)), 0.25f);
  // Only the low byte of 0x102 is stored, hence 2 in all nine counts.
  Call<Cdecl, void(int32_t, int32_t)>(0x70C94, 5, 0x102);
  for (const auto& sub : Record(5).subRecords) EXPECT_EQ(sub.count, 2);
}

TEST_F(HeroTableTest, EquippedPowerLevelsAndHeroNumbers) {
  // Slot powers {id, level}: ids 3 and 8; descriptor 8's second name is "Frost".
  const uint32_t slot = kPlayerSlotBase;
  memory::Store32(slot + kPlayerSlotPowers, 3);
  memory::Store32(slot + kPlayerSlotPowers + 8, 8);
  // All bits set beforehand show that the whole word is written: 0x104 is reduced to its low byte
  // and stored as 4, not 0xFFFFFF04.
  memory::Store32(slot + kPlayerSlotPowers + 12, 0xFFFFFFFFu);
  const uint32_t frost = Alloc(400);
  memory::WriteGuestCString(frost + kDescriptorSecondName, "Frost", 16);
  Fake<Cdecl, int32_t(uint32_t)>(kCountPlayerSlotPowersAt, [slot](uint32_t s) {
    EXPECT_EQ(s, slot);  // the first player's record
    return 2;
  });
  // Id 3 has no descriptor, so the search has to go past a 0 result to reach id 8.
  Fake<Cdecl, uint32_t(int32_t)>(0x6A089, [frost](int32_t id) { return id == 8 ? frost : 0u; });
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(crt::kStricmp.kAddress, [](uint32_t a, uint32_t b) {
    std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
    for (char& ch : x) ch = char(std::tolower(ch));
    for (char& ch : y) ch = char(std::tolower(ch));
    return x == y ? 0 : x < y ? -1 : 1;
  });
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(kSetEquippedPowerLevelByNameAt, slot, AllocString("FROST"), 0x104);
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotPowers + 12), 4u);
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotPowers + 4), 0u);

  InstallRaw(libs::kSprintfAddress, [](X86Context& c) {
    const std::string text = std::to_string(int32_t(memory::Load32(c.esp + 12)));
    memory::WriteGuestCString(memory::Load32(c.esp + 4), text, 16);
    c.eax = uint32_t(text.size());
    c.esp += 4;
  });
  const int16_t rowNumber = memory::Ref<script::HeroSubRecordNameRow>(script::kHeroSubRecordNameTable.kAddress + 40 * 6).number;
  const uint32_t out = Alloc(16);
  struct Case {
    int32_t value, limit, printed;
  };
  // With limit 10, value 5 adds the number from row 6 of the name table, while 6 already adds 401
  // - limit instead: 6 + 391 = 397, and 20 gives 411.
  for (const Case& k : std::vector<Case>{{5, 10, 5 + rowNumber}, {6, 10, 6 + 401 - 10}, {20, 10, 20 + 401 - 10}}) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(kFormatHeroNumberAt, out, 6, k.value, k.limit);
    EXPECT_EQ(memory::ReadGuestCString(out, 16), std::to_string(k.printed)) << k.value;
  }
}

}  // namespace
}  // namespace mainloop
