/*
 * Loads small table files, takes tables, files and names out again, and checks what is left in the
 * index, the registry and the other tables. The routines are reached mostly through the database's
 * slots, while fakes record the freed objects and the name records that went back. A spelling
 * registered by one file is reused by the next, so the order of the loads decides which table owns
 * a name. Other cases add loose cells, intern a table built by hand and capture the lines of the
 * load report.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/table_files.h"
#include "title/script/test_table_file.h"
#include "title/script/test_text_fakes.h"
#include "title/state/game_state.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class TableUnloadingTest : public testing_text::LoadedTextTest {
 protected:
  // Makes one table with a single row and the same value in each column. The file name goes both
  // to the builder and to the load.
  void LoadFile(const std::string& file, const std::string& table, const std::vector<std::string>& columns,
                float value, const std::string& row = "row") {
    testing_text::TableFileBuilder b(file, 1);
    std::vector<testing_text::FileCell> cells(columns.size(), testing_text::Num(value));
    b.Table(table, columns, {row}, cells);
    LoadBytes(file, b.bytes);
  }
  bool Unload(const std::string& table) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(Slot(kDbUnloadTable), db, AllocString(table));
  }
  uint32_t TableAt(int32_t i) { return memory::Load32(memory::Ref<TextDatabase>(db).tables.data + 4 * uint32_t(i)); }
};

TEST_F(TableUnloadingTest, UnloadingATableRemovesItsKeysAndNames) {
  LoadFile("f1", "Weapons", {"Damage", "Range"}, 5.0f);
  // Armour gets a row name of its own. Weapons owns the text row, and unloading it would also zero
  // that name in a table that shared it.
  LoadFile("f2", "Armour", {"Weight"}, 2.0f, "item");
  ASSERT_TRUE(Get<uint8_t>(kDbHasKey, "Weapons", "Range", "row"));
  const int freedBefore = int(fakes.freed.size());
  EXPECT_FALSE(Unload("Nothing"));
  EXPECT_EQ(memory::Ref<TextDatabase>(db).tables.count, 2);
  EXPECT_TRUE(Unload("WEAPONS"));
  EXPECT_FALSE(Get<uint8_t>(kDbHasKey, "Weapons", "Range", "row"));
  EXPECT_FALSE(Get<uint8_t>(kDbHasKey, "Weapons", "Damage", "row"));
  EXPECT_EQ(Count(kDbColumnCount, "Weapons"), -1);
  EXPECT_EQ(Registered("Damage"), 0u);
  EXPECT_EQ(Registered("Weapons"), 0u);
  // The table object is freed and the list keeps the other table.
  EXPECT_GT(int(fakes.freed.size()), freedBefore);
  EXPECT_EQ(memory::Ref<TextDatabase>(db).tables.count, 1);
  EXPECT_EQ(Get<float>(kDbGetFloat, "Armour", "Weight", "item"), 2.0f);
}

TEST_F(TableUnloadingTest, UnloadingAFileRemovesTheFirstTableOfEachName) {
  // Table 0 comes from first, table 1 from second. Unloading second matches at index 1, but the
  // removal goes by the table name Shop and takes index 0, so the table left on the list is the
  // one from second.
  LoadFile("first", "Shop", {"Price"}, 1.0f);
  LoadFile("second", "Shop", {"Price"}, 2.0f);
  const uint32_t secondTable = TableAt(1);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(Slot(kDbUnloadFile), db, AllocString("SECOND"))));
  ASSERT_EQ(memory::Ref<TextDatabase>(db).tables.count, 1);
  EXPECT_EQ(TableAt(0), secondTable);
  EXPECT_EQ(Registered("second"), 0u);
  // The first table registered the names both share; the second forgot them with it.
  EXPECT_EQ(memory::Ref<TextTable>(secondTable).name, 0u);
  EXPECT_EQ(Count(kDbColumnCount, "Shop"), -1);
}

TEST_F(TableUnloadingTest, ANameSharedByTwoTablesGoesWithItsOwnerAndIsForgottenEverywhere) {
  // Shared and row are packed in the buffer of a, so Owner owns them. User owns only its table
  // name and Own.
  LoadFile("a", "Owner", {"Shared"}, 1.0f);
  LoadFile("b", "User", {"Shared", "Own"}, 2.0f);
  const uint32_t shared = Registered("Shared");
  ASSERT_NE(shared, 0u);
  // The user's copy lies outside the user's range: unloading it leaves the name.
  EXPECT_TRUE(Unload("User"));
  EXPECT_EQ(Registered("Shared"), shared);
  LoadFile("c", "User2", {"Shared"}, 3.0f);
  // User is off the list by now, so the new table stands at index 1, behind Owner.
  const uint32_t user2 = TableAt(1);
  EXPECT_TRUE(Unload("Owner"));
  EXPECT_EQ(Registered("Shared"), 0u);
  // The other table, though not marked, no longer refers to the released record.
  EXPECT_EQ(memory::Load32(memory::Ref<TextTable>(user2).columnNames.data), 0u);
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(Slot(kDbHasColumn), db, Key("User2"),
                                                                      Key("Shared"))));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(Slot(kDbColumnName), db, Key("User2"), 0)), 0u);
  // The column and row words are zero by now, but the table's own name is still registered, so it
  // can be found by name; the destructor skips the zeros.
  EXPECT_TRUE(Unload("User2"));
}

TEST_F(TableUnloadingTest, AddedCellsShadowOlderOnes) {
  const auto add = [&] {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(kDbAddCell), db, AllocString("Extra"),
                                                                           AllocString("Col"), AllocString("Row"));
  };
  // Two calls with the same three names make two cells, and the lookup, spelled in other letter
  // case, must return the later one.
  const uint32_t first = add(), second = add();
  ASSERT_NE(first, second);
  EXPECT_EQ(memory::Ref<TextCell>(second).type, 5u);
  EXPECT_EQ(memory::Ref<TextCell>(second).string, 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                Slot(kDbFindCell), db, Key("extra"), Key("COL"), Key("row"), 1)),
            second);
}

TEST_F(TableUnloadingTest, MarkedTableNames) {
  struct Case {
    const char* name;
    bool marked;
  };
  // ~U:x is unmarked because only a pair of tildes is skipped, and U alone because its closing
  // zero stands where the colon must be.
  for (const Case& k : std::vector<Case>{{"U:menu", true}, {"u:x", true}, {"~~U:x", true}, {"~~u:", true},
                                         {"~U:x", false}, {"U", false}, {"Ux", false}, {"", false}})
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(kIsMarkedTableNameAt, AllocString(k.name))), k.marked) << k.name;
  EXPECT_FALSE((Call<Cdecl, uint8_t(uint32_t)>(kIsMarkedTableNameAt, 0)));
}

TEST_F(TableUnloadingTest, InterningAndReleasingAllNames) {
  LoadFile("f", "Loaded", {"A", "B"}, 1.0f);
  // A table that holds texts: interning registers them in place.
  const uint32_t t = Alloc(sizeof(TextTable));
  TextTable& table = memory::Ref<TextTable>(t);
  // The fields hold plain text addresses, which is the state interning expects. The 12 bytes for
  // the cell are its type, number and string.
  const uint32_t name = AllocString("Built"), column = AllocString("Col"), text = AllocString("word");
  table.name = name;
  table.columnCount = 1;
  table.columnNames.data = Alloc(4);
  table.columnNames.count = 1;
  memory::Store32(table.columnNames.data, column);
  table.cells.data = Alloc(12);
  table.cells.count = 1;
  memory::Ref<TextCell>(table.cells.data) = TextCell{kCellString, 0.0f, text};
  // Interning replaces the addresses but does not put the table on the list, so the later release
  // of all names does not walk it.
  Call<Thiscall, void(uint32_t, uint32_t)>(Slot(kDbInternTable), db, t);
  // A record's first word is its text address. Finding the original address there shows that the
  // text was not copied.
  EXPECT_EQ(memory::Load32(memory::Ref<TextTable>(t).name), name);
  EXPECT_EQ(memory::Load32(memory::Load32(memory::Ref<TextTable>(t).columnNames.data)), column);
  EXPECT_EQ(memory::Load32(memory::Ref<TextCell>(memory::Ref<TextTable>(t).cells.data).string), text);
  EXPECT_EQ(Registered("built"), memory::Ref<TextTable>(t).name);

  // The records are collected first, since after the release no lookup by name can return them.
  const std::vector<uint32_t> records = {Registered("Loaded"), Registered("A"), Registered("B"), Registered("row")};
  Call<Thiscall, void(uint32_t)>(Slot(kDbReleaseAllNames), db);
  EXPECT_EQ(Registered("Loaded"), 0u);
  EXPECT_EQ(Registered("A"), 0u);
  EXPECT_EQ(memory::Ref<TextTable>(TableAt(0)).name, 0u);
  EXPECT_EQ(memory::Ref<TextDatabase>(db).index.count, 0);
  EXPECT_EQ(memory::Ref<TextDatabase>(db).tables.count, 1);
  // Each record went back to the pool once.
  for (uint32_t record : records)
    EXPECT_EQ(std::count(fakes.freeBlocks.begin(), fakes.freeBlocks.end(), record), 1) << record;
}

// The index's report is its pool's empty report, on the index; the database stays as it was.
TEST_F(TableUnloadingTest, TheIndexReportCallsItsPoolsReportOnly) {
  LoadFile("f", "Loaded", {"A"}, 1.0f);
  std::vector<uint32_t> reported;
  Fake<Thiscall, void(uint32_t)>(kHashTableReportPoolAt, [&](uint32_t table) { reported.push_back(table); });
  // The whole database is compared byte by byte, so a change to any of its fields would show. The
  // stack pointer must also be back at its top after the call.
  std::vector<uint8_t> before(sizeof(TextDatabase)), after(sizeof(TextDatabase));
  memory::CopyFromGuest(before.data(), db, before.size());
  Call<Thiscall, void(uint32_t)>(Slot(kDbReportIndex), db);
  EXPECT_EQ(reported, std::vector<uint32_t>{db + uint32_t(offsetof(TextDatabase, index))});
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), db, after.size());
  EXPECT_EQ(after, before);
}

TEST_F(TableUnloadingTest, TheLoadReportDrawsHeadingsFilesAndTotals) {
  InstallRaw(libs::kSprintfAddress, testing_text::TestSprintf);
  struct Line {
    int32_t x, y;
    std::string text;
  };
  std::vector<Line> lines;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [](uint32_t, int32_t layer, uint32_t colour, int32_t alpha) {
    EXPECT_EQ(layer, 7);
    EXPECT_EQ(colour, 0x7F7F7F7Fu);
    EXPECT_EQ(alpha, -1);
  });
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3E449, [&lines](int32_t x, int32_t y, uint32_t text, int32_t n) {
    EXPECT_EQ(n, 100000);
    lines.push_back({x, y, memory::ReadGuestCString(text, 256)});
  });
  int* ends = CountCalls(0x140307);
  auto report = [&] { Call<Thiscall, void(uint32_t, float, int32_t)>(Slot(kDbDrawLoadReport), db, 40.7f, 100); };
  report();
  // Without files there are 3 headings, 1 line before the total and the total itself: 5 lines, the
  // last at 100 + 18 * 4 = 172. The x of 40.7 is cut to 40.
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x, 40);
    EXPECT_EQ(lines[i].y, 100 + 18 * int32_t(i));
  }
  EXPECT_EQ(lines[4].text, "total 0 s (0 + 0) 0 KB, names 0 KB");
  EXPECT_EQ(*ends, 1);

  // One file of 5000 bytes that took 2.75 seconds.
  TableLoadStats stats{};
  std::snprintf(stats.name, sizeof stats.name, "menus.tbl");
  stats.seconds = 2.75f;
  stats.fileSize = 5000;
  stats.growth = 3000;
  const uint32_t record = Alloc(sizeof stats);
  memory::CopyToGuest(record, &stats, sizeof stats);
  Call<Thiscall, void(uint32_t, uint32_t)>(ArrayEntry(kStatsArrayAt, kArrayAdd), db + offsetof(TextDatabase, loadStats),
                                          record);
  lines.clear();
  report();
  // The file's line comes in at index 3, after the headings, and moves the last two lines down by
  // one.
  ASSERT_EQ(lines.size(), 6u);
  char expected[128];
  // 2.75 seconds are cut to 2, 5000 / 1024 gives 4 and 3000 / 1024 gives 2. The format is read
  // from guest memory, so the expected text follows the string that the routine itself uses.
  std::snprintf(expected, sizeof expected, memory::ReadGuestCString(kLoadReportLineFormat, 64).c_str(), "menus.tbl", 2, 4, 2);
  EXPECT_EQ(lines[3].text, expected);
  EXPECT_EQ(lines[5].text, "total 2 s (0 + 2) 4 KB, names 2 KB");
}

}  // namespace
}  // namespace script
