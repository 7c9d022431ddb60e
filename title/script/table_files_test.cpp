/*
 * Runs the table loader on files built in memory and checks what the text database holds
 * afterwards. A builder writes a file's bytes and counts in packed how many the load should leave
 * in use; a copy goes to guest memory, and the value Load returns is compared with that count. The
 * cases then read cells, names and counts back through the database's own slots or look straight
 * into its records. They cover dropped rows, refused tables, repeated loads, empty input and
 * records that end too early.
 */
#include "title/script/table_files.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/keyed_lookup.h"
#include "title/script/test_table_file.h"
#include "title/script/test_text_fakes.h"
#include "title/state/game_state.h"
#include "title/state/session.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kTableFilesFilterAt = 0xFD0F0100;

using testing_text::TableFileBuilder;
using testing_text::FileCell;
using testing_text::Num;
using testing_text::Str;
using testing_text::Wide;
using testing_text::Empty;

class TableFilesTest : public testing_text::LoadedTextTest {
 protected:
  // The load packs texts in place, so it works on a guest copy; the builder's own bytes stay as
  // written for the size checks.
  uint32_t Place(const std::vector<uint8_t>& bytes) {
    const uint32_t at = Alloc(uint32_t(bytes.size()) + 16, 16);
    PlantBytes(at, bytes);
    return at;
  }
  uint32_t Load(const std::string& name, uint32_t data, uint32_t size) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kTextDatabaseLoadAt, db, AllocString(name),
                                                                           data, size);
  }
  uint32_t Load(const std::string& name, const TableFileBuilder& file) {
    return Load(name, Place(file.bytes), uint32_t(file.bytes.size()));
  }
  std::string RowName(const std::string& t, int32_t i) {
    const uint32_t s = Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(Slot(kDbRowName), db, Key(t), i);
    return s ? memory::ReadGuestCString(s, 64) : "<null>";
  }
  std::u16string WideText(uint32_t s) {
    std::u16string out;
    for (uint32_t i = 0; s && memory::Load16(s + 2 * i); ++i) out += char16_t(memory::Load16(s + 2 * i));
    return out;
  }
};

TEST_F(TableFilesTest, LoadFillsTheTablesAndKeepsThePackedBytes) {
  TableFileBuilder file("hud_text", 2);
  // Cells are listed column by column: the first three are Power for a, b and c, the next three
  // Label. A cell's position in the file is column * rows + row, so Label of b is 1 * 3 + 1 = 4,
  // the wide Ice.
  file.Table("Stats", {"Power", "Label"}, {"a", "b", "c"},
             {Num(2.9f), Num(-2.9f), Empty(), Str("Fire"), Wide(u"Ice"), Str("Wind")});
  file.Table("Lines", {"Hello"}, {"English"}, {Wide(u"Hi $there")});
  const uint32_t data = Place(file.bytes);
  EXPECT_EQ(Load("text.tbl", data, uint32_t(file.bytes.size())), file.packed);
  EXPECT_LT(file.packed, file.bytes.size());

  // Names match in any letter case, and the integer read cuts toward zero: 2.9 gives 2 and -2.9
  // gives -2.
  EXPECT_EQ(Get<int32_t>(kDbGetInt, "stats", "power", "A"), 2);
  EXPECT_EQ(Get<int32_t>(kDbGetInt, "Stats", "Power", "b"), -2);
  EXPECT_EQ(Get<float>(kDbGetFloat, "Stats", "Power", "a"), 2.9f);
  EXPECT_FALSE(Get<uint8_t>(kDbHasValue, "Stats", "Power", "c"));
  EXPECT_TRUE(Get<uint8_t>(kDbHasKey, "Stats", "Power", "c"));
  EXPECT_EQ(memory::ReadGuestCString(Get<uint32_t>(kDbGetString, "Stats", "Label", "a"), 16), "Fire");
  EXPECT_EQ(WideText(Get<uint32_t>(kDbGetWString, "Stats", "Label", "b")), u"Ice");
  EXPECT_EQ(WideText(Get<uint32_t>(kDbGetWString, "Lines", "Hello", "English")), u"Hi $there");
  EXPECT_EQ(Count(kDbColumnCount, "Stats"), 2);
  EXPECT_EQ(Count(kDbRowCount, "Stats"), 3);

  // Every registered text lies in the packed area at the start of the buffer.
  const uint32_t fire = Registered("Fire");
  ASSERT_NE(fire, 0u);
  EXPECT_GE(memory::Load32(fire), data);
  EXPECT_LT(memory::Load32(fire), data + file.packed);
  EXPECT_EQ(memory::Load32(Registered("hud_text")), data);
  // The table's pool range covers its own packed copies.
  const uint32_t stats = memory::Load32(Database().tables.data);
  // Releasing a name later compares its text with this range, both ends included, to tell the
  // table's own copies from names that were registered elsewhere.
  EXPECT_LE(memory::Ref<TextTable>(stats).poolLow, memory::Load32(fire));
  EXPECT_GE(memory::Ref<TextTable>(stats).poolHigh, memory::Load32(fire));
  // The cache switch is on again after the load.
  EXPECT_EQ(memory::Ref<KeyedLookupSingleton>(registry).cacheEnabled, 1);
}

TEST_F(TableFilesTest, RowsOfOtherLanguagesAreDropped) {
  TableFileBuilder file("lang", 1);
  // The last list names the rows expected to stay. Note is no language and is kept, German goes,
  // so 2 columns by 3 rows shrink to 4 cells and Quit of English must still find Exit.
  file.Table("Menu", {"Start", "Quit"}, {"Note", "English", "German"},
             {Wide(u"n1"), Wide(u"Go"), Wide(u"Los"), Wide(u"n2"), Wide(u"Exit"), Wide(u"Ende")},
             {"Note", "English"});
  EXPECT_EQ(Load("lang.tbl", file), file.packed);
  EXPECT_EQ(Count(kDbRowCount, "Menu"), 2);
  EXPECT_EQ(RowName("Menu", 0), "Note");
  EXPECT_EQ(RowName("Menu", 1), "English");
  const TextTable& menu = memory::Ref<TextTable>(memory::Load32(Database().tables.data));
  EXPECT_EQ(menu.cells.count, 2 * 2);
  EXPECT_EQ(WideText(Get<uint32_t>(kDbGetWString, "Menu", "Quit", "English")), u"Exit");
  EXPECT_FALSE(Get<uint8_t>(kDbHasKey, "Menu", "Quit", "German"));
  EXPECT_EQ(Registered("Ende"), 0u);
}

TEST_F(TableFilesTest, WideTextsStartOnEvenAddresses) {
  // With a one-letter table name the text follows its type byte at an odd position and one
  // pad byte stands before it; with a two-letter name it starts at an even position.
  for (const auto& [name, pad] : std::vector<std::pair<std::string, bool>>{{"T", true}, {"TT", false}}) {
    TableFileBuilder file("f", 1);
    // Each pass needs a text of its own: one registered by the first pass would not be packed
    // again, and the expected count would not fit.
    const std::u16string text = name == "T" ? u"One" : u"Two";
    file.Table(name, {"c" + name}, {"r" + name}, {Wide(text)});
    // Up to the text the record takes 2 + 8 + 3 + 3 + 1 = 17 bytes for T and 3 + 8 + 4 + 4 + 1 =
    // 20 for TT: name, two counts, column, row, type byte. Three letters and their zero fill the
    // last 8 bytes, so the ninth from the end is the pad or, without one, the type byte.
    EXPECT_EQ(file.bytes[file.bytes.size() - 9] == 0xEE, pad) << name;
    EXPECT_EQ(Load("f", file), file.packed) << name;
    EXPECT_EQ(WideText(Get<uint32_t>(kDbGetWString, name, "c" + name, "r" + name)), text) << name;
  }
}

TEST_F(TableFilesTest, TheFilterRefusesWholeTables) {
  // The filter receives the table's name and the identifier stored in the file, not the name f
  // given to Load. A nonzero answer lets the table in.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kTableFilesFilterAt, [](uint32_t table, uint32_t file) {
    EXPECT_EQ(memory::ReadGuestCString(file, 16), "file_id");
    return memory::ReadGuestCString(table, 16) != "Secret";
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(Slot(kDbSetTableFilter), db, kTableFilesFilterAt);
  TableFileBuilder file("file_id", 2);
  const size_t before = file.bytes.size();
  file.Table("Secret", {"Hidden"}, {"row"}, {Str("quiet")});
  const uint32_t secretLength = uint32_t(file.bytes.size() - before);
  // Building Secret raised the expected count, so it goes back to the header's size before Open is
  // added.
  file.packed = uint32_t(before);
  file.Table("Open", {"Shown"}, {"line"}, {Num(4.0f)});
  EXPECT_EQ(Load("f", file), file.packed);
  // The file shrinks by more than the refused record, because Open's number cell leaves nothing in
  // the packed area.
  EXPECT_LT(file.packed + secretLength, file.bytes.size());
  EXPECT_EQ(Count(kDbColumnCount, "Secret"), -1);
  EXPECT_EQ(Registered("Hidden"), 0u);
  EXPECT_EQ(Registered("quiet"), 0u);
  EXPECT_EQ(Get<float>(kDbGetFloat, "Open", "Shown", "line"), 4.0f);
  EXPECT_EQ(Database().tables.count, 1);
}

TEST_F(TableFilesTest, ASecondLoadKeepsTheFirstCellsWithTheNewValues) {
  auto make = [](float v) {
    TableFileBuilder file("again", 1);
    file.Table("Costs", {"Gold"}, {"sword"}, {Num(v)});
    return file;
  };
  const TableFileBuilder first = make(10.0f), second = make(25.0f);
  const uint32_t firstBytes = Load("again.tbl", first);
  const uint32_t secondBytes = Load("again.tbl", second);
  EXPECT_EQ(firstBytes, first.packed);
  // Every name is registered already: only the counts are written.
  EXPECT_EQ(secondBytes, uint32_t(std::string("again").size() + 1 + 2 + 8));
  EXPECT_LT(secondBytes, firstBytes);
  EXPECT_EQ(Get<float>(kDbGetFloat, "Costs", "Gold", "sword"), 25.0f);
  const uint32_t older = memory::Load32(Database().tables.data);
  // The first table's own cell must agree with the lookup, which shows that the second load wrote
  // its value into the older cell.
  EXPECT_EQ(memory::Ref<TextCell>(memory::Ref<TextTable>(older).cells.data).number, 25.0f);
  // One statistics record per file name, updated in place.
  ASSERT_EQ(Database().loadStats.count, 1);
  const TableLoadStats& stats = memory::Ref<TableLoadStats>(Database().loadStats.data);
  EXPECT_EQ(std::string(stats.name), "again.tbl");
  EXPECT_EQ(stats.seconds, 0.25f);
  EXPECT_EQ(stats.secondTime, 0.0f);
  EXPECT_EQ(stats.fileSize, uint32_t(second.bytes.size()));
  Load("other.tbl", make(1.0f));
  EXPECT_EQ(Database().loadStats.count, 2);
}

TEST_F(TableFilesTest, AnEmptyFileLoadsNothingAndLeavesTheCacheSwitch) {
  // A completed load leaves the switch at 1, so starting from 0 as well shows that the empty load
  // returns without touching it.
  for (uint8_t cache : {uint8_t(0), uint8_t(1)}) {
    memory::Ref<KeyedLookupSingleton>(registry).cacheEnabled = cache;
    EXPECT_EQ(Load("empty", Alloc(4), 0), 0u);
    EXPECT_EQ(memory::Ref<KeyedLookupSingleton>(registry).cacheEnabled, cache);
  }
  EXPECT_EQ(Database().tables.count, 0);
  EXPECT_EQ(Database().loadStats.count, 0);
}

TEST_F(TableFilesTest, ATableWithoutColumnsOrRowsIndexesNothing) {
  TableFileBuilder file("z", 2);
  file.Table("NoColumns", {}, {"r1", "r2"}, {});
  file.Table("NoRows", {"c1"}, {}, {});
  EXPECT_EQ(Load("z", file), file.packed);
  EXPECT_EQ(Count(kDbRowCount, "NoColumns"), 2);
  EXPECT_EQ(Count(kDbColumnCount, "NoRows"), 1);
  // No columns or no rows means 0 cells, so nothing is indexed, yet the names on the other side
  // still load and can be counted.
  EXPECT_EQ(Database().index.count, 0);
}

// Files whose second table runs past the end: the first table loads, the rest is skipped and
// the bytes in use end with the first table's packed record.
TEST_F(TableFilesTest, CutAndOversizedTablesAreRefusedSafely) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // bytes of the second table record as the file has them
  };
  auto u32 = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<uint8_t> name{'B', 0};
  // The tails stop or overreach in different fields. The one for row names, for example, announces
  // 3 rows but holds only r before the data ends, and the huge counts would need far more name
  // bytes than the file has left.
  const std::vector<Case> cases = {
      {"name without its zero", {'B', 'a', 'd'}},
      {"counts cut", join({name, {1, 0, 0}})},
      {"huge column count", join({name, u32(0x7FFFFFFF), u32(1), {'c', 0, 'r', 0}})},
      {"huge row count", join({name, u32(1), u32(0xFFFFFFFF), {'c', 0, 'r', 0}})},
      {"row names missing", join({name, u32(1), u32(3), {'c', 0, 'r', 0}})},
      {"number cut", join({name, u32(1), u32(1), {'c', 0, 'r', 0, 1, 0, 0}})},
      {"text without its zero", join({name, u32(1), u32(1), {'c', 0, 'r', 0, 2, 'a', 'b'}})},
      {"wide text without its zero", join({name, u32(1), u32(1), {'c', 0, 'r', 0, 3, 'a', 0, 'b'}})},
      {"type byte missing", join({name, u32(1), u32(1), {'c', 0, 'r', 0}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TableFileBuilder file(std::string("cut_") + k.what, 2);
    // The names carry the case's text because database and registry live on through the loop. A
    // repeated name would already be registered and would make the packed size smaller.
    file.Table(std::string("A_") + k.what, {std::string("x_") + k.what}, {std::string("y_") + k.what}, {Num(3.0f)});
    file.bytes.insert(file.bytes.end(), k.tail.begin(), k.tail.end());
    const int32_t tablesBefore = Database().tables.count;
    EXPECT_EQ(Load("cut", file), file.packed);
    EXPECT_EQ(Database().tables.count, tablesBefore + 1);
    EXPECT_EQ(Get<float>(kDbGetFloat, std::string("A_") + k.what, std::string("x_") + k.what, std::string("y_") + k.what),
              3.0f);
    EXPECT_EQ(Count(kDbColumnCount, "B"), -1);
    EXPECT_TRUE(LogContains("runs past the end"));
  }
  // A header without the zero of its identifier loads nothing at all.
  const std::vector<uint8_t> bad{'n', 'o', 'z', 'e', 'r', 'o'};
  EXPECT_EQ(Load("bad", Place(bad), uint32_t(bad.size())), 0u);
  EXPECT_TRUE(LogContains("no complete header"));
  EXPECT_EQ(memory::Ref<KeyedLookupSingleton>(registry).cacheEnabled, 1);
}

}  // namespace
}  // namespace script
