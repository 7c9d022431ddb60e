/*
 * Drives the text database through guest calls, by entry address or through the object's vtable,
 * and checks its answers and the guest memory it leaves. The fixture fetches the name registry,
 * has the database created and picks it up from state::TextDatabasePointer. AddTable then
 * registers names, lays out a table, files its cells in the index and appends the table to the
 * database's list. The lookup tests build keys from plain texts and call a slot with them, so a
 * table has to be added before it is queried. Other tests cover cell formatting, the language
 * table, teardown and start-up, partly with fakes in place of guest routines.
 */
#include "title/script/text_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/test_text_fakes.h"
#include "title/script/text_lookup.h"
#include "title/state/game_state.h"
#include "title/state/session.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// A database with hand-built tables: names registered in the registry, cells filed in the index.
class TextDatabaseTest : public testing_guest::GuestTest {
 protected:
  // The fakes go in before the first guest call, so creation already runs against them. Create
  // returns nothing; the new database is read from the shared pointer.
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
    registry = Call<Cdecl, uint32_t()>(kKeyedLookupInstanceAt);
    Call<Cdecl, void()>(kTextDatabaseCreateAt);
    db = state::TextDatabasePointer;
  }
  // Returns the address of the registered record, not of the text. The record's first word is the
  // text's address, which is why callers that need the text apply Load32 to the result.
  uint32_t Name(const std::string& text) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint8_t)>(KeyedLookupSlotEntry(kSlotFindOrRegister), registry,
                                                                 AllocString(text), 0);
  }
  // A NameKey as callers build it: the registered record's copy (or the caller's own text).
  uint32_t Key(const std::string& text) {
    // The routine builds the key in place in these 8 bytes, and the address of that storage is
    // what the slots take as a key argument.
    uint32_t out = Alloc(8);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupLookupAt, out, AllocString(text));
    return out;
  }
  // One table of the given columns and rows whose cells are given column-major.
  uint32_t AddTable(const std::string& name, const std::vector<std::string>& columns,
                    const std::vector<std::string>& rows, const std::vector<TextCell>& cells) {
    // Only the fields set below are filled in. The file key, the pool bounds and the arrays' own
    // bookkeeping stay as Alloc left them, so a test should not rely on them.
    const uint32_t t = Alloc(sizeof(TextTable));
    TextTable& table = memory::Ref<TextTable>(t);
    table.name = Name(name);
    table.columnCount = int32_t(columns.size());
    table.rowCount = int32_t(rows.size());
    // Each array gets one element more than it needs, so an empty list still asks for a nonzero
    // size.
    table.columnNames.data = Alloc(4 * uint32_t(columns.size()) + 4);
    table.rowNames.data = Alloc(4 * uint32_t(rows.size()) + 4);
    table.cells.data = Alloc(12 * uint32_t(cells.size()) + 12);
    for (size_t i = 0; i < columns.size(); ++i) memory::Store32(table.columnNames.data + 4 * uint32_t(i), Name(columns[i]));
    for (size_t i = 0; i < rows.size(); ++i) memory::Store32(table.rowNames.data + 4 * uint32_t(i), Name(rows[i]));
    // The cells vector must hold columns x rows entries, since it is indexed without a check. With
    // 2 columns and 3 rows, column 1 row 0 is entry 3, at byte 36 of the cell storage.
    for (size_t col = 0; col < columns.size(); ++col) {
      for (size_t r = 0; r < rows.size(); ++r) {
        const uint32_t cell = table.cells.data + 12 * uint32_t(col * rows.size() + r);
        memory::Ref<TextCell>(cell) = cells[col * rows.size() + r];
        // The key storage starts as filler bytes, so whatever the key needs has to come from its
        // constructor and the set call that follows.
        const uint32_t key = AllocFilled(sizeof(CellKey)), value = Alloc(4);
        Call<Thiscall, uint32_t(uint32_t)>(kCellKeyConstructAt, key);
        // All three parts are text addresses, the first words of the name records. Registering a
        // column or row again here relies on the registry handing back the record made above.
        Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
            kCellKeySetAt, key, memory::Load32(table.name), memory::Load32(Name(columns[col])),
            memory::Load32(Name(rows[r])));
        // The index takes the address of a word holding the cell's address, not the cell's address
        // itself.
        memory::Store32(value, cell);
        Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kTextIndexInsertAt, IndexAddress(), key, value);
      }
    }
    // The list's add routine also takes its element by address. Adding at the end keeps load
    // order, which decides which of two tables with one name is the newest.
    const uint32_t element = Alloc(4);
    memory::Store32(element, t);
    Call<Thiscall, void(uint32_t, uint32_t)>(ArrayEntry(kWordArrayAt, kArrayAdd), db + offsetof(TextDatabase, tables),
                                            element);
    return t;
  }
  uint32_t IndexAddress() { return db + offsetof(TextDatabase, index); }
  // Reads the vtable from the object at each call, so the result follows the class the object
  // currently has. Slot 9 is the word at vtable + 36.
  uint32_t Slot(uint32_t slot) { return memory::Load32(memory::Load32(db) + 4 * slot); }
  // Fits the slots that take three keys and no out pointer. R has to match the slot's real result,
  // because 32-bit x86 code returns a float in a different register from an integer.
  template <class R>
  R Get(uint32_t slot, const std::string& t, const std::string& c, const std::string& r) {
    return Call<Thiscall, R(uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(slot), db, Key(t), Key(c), Key(r));
  }
  TextCell Number(float v) { return TextCell{kCellNumber, v, 0}; }
  // Registers the text as a side effect and stores the record's address; the getters answer the
  // record's first word.
  TextCell String(const std::string& s) { return TextCell{kCellString, 0.0f, Name(s)}; }

  testing_text::TextFakes fakes;
  uint32_t registry = 0, db = 0;
};

TEST_F(TextDatabaseTest, CreateBuildsTheDatabase) {
  ASSERT_NE(db, 0u);
  const TextDatabase& d = memory::Ref<TextDatabase>(db);
  EXPECT_EQ(d.languageCode, -1);
  EXPECT_EQ(d.tables.capacity, 30);
  EXPECT_EQ(d.loadStats.capacity, 30);
  // The index's capacity shows up as the block count of its pool, so one chunk has room for all
  // 11,500 entries.
  EXPECT_EQ(memory::Ref<core::BlockPool>(d.index.pool).blocksPerChunk, 11500);
  // These are guest code addresses read through the new object. The two language routines are
  // later called directly at the same addresses.
  EXPECT_EQ(Slot(kDbLoad), 0x44D79u);
  EXPECT_EQ(Slot(kDbIsLanguageName), 0x446E0u);
  EXPECT_EQ(Slot(kDbGetLanguageName), 0x44695u);
}

// The names are asked for in other cases than they were registered in, so "stats", "POWER" and "B"
// must still find Stats, Power and b.
TEST_F(TextDatabaseTest, TypedGettersAnswerTheirTypeOrTheDefault) {
  AddTable("Stats", {"Power"}, {"a", "b", "c", "d"},
           {Number(2.9f), Number(-2.9f), String("Word"), TextCell{kCellEmpty, 0, 0}});
  struct Case {
    std::string row;
    int32_t asInt;
  };
  // Conversion to int cuts toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would
  // give -3. A text cell, an empty cell and a missing row all answer 0.
  for (const Case& k : std::vector<Case>{{"a", 2}, {"B", -2}, {"c", 0}, {"d", 0}, {"missing", 0}})
    EXPECT_EQ(Get<int32_t>(kDbGetInt, "stats", "POWER", k.row), k.asInt) << k.row;
  EXPECT_EQ(Get<float>(kDbGetFloat, "Stats", "Power", "a"), 2.9f);
  EXPECT_EQ(Get<float>(kDbGetFloat, "Stats", "Power", "c"), kTextDefaultFloat());
  EXPECT_EQ(memory::ReadGuestCString(Get<uint32_t>(kDbGetString, "Stats", "Power", "c"), 16), "Word");
  // A text getter on a number cell answers a null address rather than a formatted number;
  // formatting is left to GetCellText.
  EXPECT_EQ(Get<uint32_t>(kDbGetString, "Stats", "Power", "a"), 0u);
  // An empty cell: a key without a value.
  EXPECT_FALSE(Get<uint8_t>(kDbHasValue, "Stats", "Power", "d"));
  EXPECT_TRUE(Get<uint8_t>(kDbHasKey, "Stats", "Power", "d"));
  EXPECT_FALSE(Get<uint8_t>(kDbHasKey, "Stats", "Power", "missing"));
  // A try-getter of another type leaves its out value.
  const uint32_t out = Alloc(4);
  // The planted 7.0 makes an unwanted store visible. The same word is then reused by the int
  // getter, which overwrites it.
  memory::StoreF32(out, 7.0f);
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Slot(kDbTryGetFloat), db, Key("Stats"), Key("Power"), Key("c"), out)));
  EXPECT_EQ(memory::LoadF32(out), 7.0f);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Slot(kDbTryGetInt), db, Key("Stats"), Key("Power"), Key("b"), out)));
  EXPECT_EQ(int32_t(memory::Load32(out)), -2);
  // By position.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t, int32_t, int32_t)>(Slot(kDbGetIntAt), db, Key("Stats"), 0, 1)), -2);
}

// The getters by position read the cell at column x row count + row, each only of its own type.
TEST_F(TextDatabaseTest, GettersByPositionReadTheirTypeAtColumnAndRow) {
  // The wide getter is checked by address alone, so this record is built by hand instead of going
  // through the registry.
  const uint32_t wide = Alloc(8), wideRecord = Alloc(4);
  memory::Store16(wide, u'h'), memory::Store16(wide + 2, u'i');
  memory::Store32(wideRecord, wide);
  // With 3 rows, column 1 row 1 is cell 1 * 3 + 1 = 4, which holds -4.25. Reading row by row would
  // give 1 * 2 + 1 = 3, the wide text, so a swapped layout fails the checks.
  AddTable("Mix", {"A", "B"}, {"r0", "r1", "r2"},
           {Number(1.5f), String("Word"), Number(7.0f), TextCell{kCellWString, 0.0f, wideRecord}, Number(-4.25f),
            Number(9.5f)});
  auto at = [&](uint32_t slot, int32_t col, int32_t row) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, int32_t)>(Slot(slot), db, Key("Mix"), col, row);
  };
  // A separate helper from the one above because the float result is not returned where an integer
  // or address is.
  auto floatAt = [&](int32_t col, int32_t row) {
    return Call<Thiscall, float(uint32_t, uint32_t, int32_t, int32_t)>(Slot(kDbGetFloatAt), db, Key("Mix"), col, row);
  };
  EXPECT_EQ(floatAt(0, 0), 1.5f);
  EXPECT_EQ(floatAt(1, 1), -4.25f);
  EXPECT_EQ(floatAt(0, 2), 7.0f);
  EXPECT_EQ(floatAt(1, 2), 9.5f);
  EXPECT_EQ(floatAt(0, 1), kTextDefaultFloat());
  EXPECT_EQ(memory::ReadGuestCString(at(kDbGetStringAt, 0, 1), 16), "Word");
  // Narrow and wide texts are distinct types: each getter answers null for the other's cell, with
  // no conversion.
  EXPECT_EQ(at(kDbGetStringAt, 1, 0), 0u);
  EXPECT_EQ(at(kDbGetWStringAt, 1, 0), wide);
  EXPECT_EQ(at(kDbGetWStringAt, 0, 1), 0u);
}

// A getter that finds no cell names the stand-in the database lacks, once: the table when no
// table has its name, else its column or row.
TEST_F(TextDatabaseTest, AStandInKeyThatNoTableHoldsIsReportedOnce) {
  AddTable("Stats", {"Power"}, {"a"}, {Number(2.0f)});
  // Keys of the stand-ins' own texts (no table registers their names).
  auto standIn = [&](uint32_t text) {
    uint32_t out = Alloc(8);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupLookupAt, out, text);
    return out;
  };
  auto getFloat = [&](uint32_t t, uint32_t c, uint32_t r) {
    return Call<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(kDbGetFloat), db, t, c, r);
  };
  const uint32_t table = standIn(kStatLevelScaleTable), column = standIn(kStatKeyPrefix), row = standIn(kMenuChoiceName);
  // The first three lookups each miss on exactly one key, and so each yields one report. The
  // default is answered every time, whether or not a line is logged.
  EXPECT_EQ(getFloat(table, Key("Power"), Key("a")), kTextDefaultFloat());
  EXPECT_EQ(getFloat(Key("Stats"), column, Key("a")), kTextDefaultFloat());
  EXPECT_EQ(getFloat(Key("Stats"), Key("Power"), row), kTextDefaultFloat());
  EXPECT_EQ(getFloat(Key("Stats"), column, row), kTextDefaultFloat());  // both again: no new lines
  EXPECT_EQ(getFloat(table, column, row), kTextDefaultFloat());
  std::vector<std::string> reports;
  // Each matching line is cut from "game data:" up to its last character that is not a newline, so
  // any log prefix and the line end stay out of the exact comparison.
  for (const std::string& line : LogLines())
    if (line.find("is not found in") != std::string::npos)
      reports.push_back(line.substr(line.find("game data:"), line.find_last_not_of('\n') + 1 - line.find("game data:")));
  // Five failed lookups leave three lines, and the order is checked too: table, column, row.
  EXPECT_THAT(reports, ::testing::ElementsAre(
                           "game data: the stand-in kStatLevelScaleTable \"levelscale\" is not found in the text "
                           "database's tables; the game's own name belongs in the game-data table",
                           "game data: the stand-in kStatKeyPrefix \"p_\" is not found in the columns of text table "
                           "\"Stats\"; the game's own name belongs in the game-data table",
                           "game data: the stand-in kMenuChoiceName \"first\" is not found in the rows of text table "
                           "\"Stats\"; the game's own name belongs in the game-data table"));
  // The table cache is left as the last lookup that found a table left it.
  EXPECT_EQ(getFloat(Key("Stats"), Key("Power"), Key("a")), 2.0f);
}

// Each try-getter stores what its getter answers and says true for a cell of its type; for
// any other cell, or none, it says false and leaves the out word as it was.
TEST_F(TextDatabaseTest, TryGettersAnswerTrueOnlyForTheirType) {
  const uint32_t wide = Alloc(4);
  memory::Store32(wide, 0x00ABCDE0);  // a registered record whose first word is the text
  AddTable("Stats", {"Power"}, {"num", "str", "wstr", "empty"},
           {Number(-2.9f), String("Word"), TextCell{kCellWString, 0.0f, wide}, TextCell{kCellEmpty, 0, 0}});
  // The expected answer is the text address inside the record that String("Word") registered;
  // asking for the same name again finds that record.
  const uint32_t word = memory::Load32(Name("Word"));
  uint32_t minusTwoPointNine;
  const float v = -2.9f;
  // Results are compared as raw 32-bit words for all four getters, so the expected float is turned
  // into its bit pattern.
  std::memcpy(&minusTwoPointNine, &v, 4);
  struct Case {
    uint32_t slot;
    std::string row;
    bool found;
    uint32_t stored;
  };
  // The stored value matters only where found is true; for the other cases the check expects the
  // filler word instead.
  const Case cases[] = {
      {kDbTryGetFloat, "num", true, minusTwoPointNine}, {kDbTryGetFloat, "str", false, 0},
      {kDbTryGetFloat, "missing", false, 0},            {kDbTryGetInt, "num", true, uint32_t(-2)},
      {kDbTryGetInt, "empty", false, 0},                {kDbTryGetString, "str", true, word},
      {kDbTryGetString, "wstr", false, 0},              {kDbTryGetWString, "wstr", true, 0x00ABCDE0},
      {kDbTryGetWString, "str", false, 0},
  };
  for (const Case& k : cases) {
    // A fresh word with a recognisable pattern for each case, so a value left by one getter cannot
    // pass for the answer of the next.
    const uint32_t out = Alloc(4);
    memory::Store32(out, 0x5A5A5A5A);
    const uint8_t found = Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Slot(k.slot), db, Key("Stats"), Key("Power"), Key(k.row), out);
    EXPECT_EQ(found, k.found ? 1 : 0) << k.slot << " " << k.row;
    EXPECT_EQ(memory::Load32(out), k.found ? k.stored : 0x5A5A5A5Au) << k.slot << " " << k.row;
  }
}

// The two names differ only in case and so count as one. The older table has one column and no
// Cost, so answering from it would fail the count and the column index.
TEST_F(TextDatabaseTest, TableQueriesAnswerForTheNewestTableOfAName) {
  AddTable("Items", {"x"}, {"r"}, {Number(1)});
  AddTable("ITEMS", {"x", "Cost"}, {"r"}, {Number(1), Number(2)});
  const uint32_t items = Key("items");
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(Slot(kDbColumnCount), db, items)), 2);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(Slot(kDbColumnCount), db, Key("none"))), -1);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(Slot(kDbColumnIndex), db, items, Key("COST"))), 1);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(Slot(kDbRowIndex), db, items, Key("q"))), -1);
  // Both ends of the range: with two columns the valid indexes are 0 and 1, and -1 and 2 answer
  // null.
  for (int32_t bad : {-1, 2})
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(Slot(kDbColumnName), db, items, bad)), 0u);
  EXPECT_EQ(memory::ReadGuestCString(
                Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(Slot(kDbColumnName), db, items, 1), 16),
            "Cost");
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(Slot(kDbHasTable), db, items)));
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(Slot(kDbHasRow), db, items, Key("R"))));
}

TEST_F(TextDatabaseTest, CellTextsFormatNumbersAndCutWideTexts) {
  // The C runtime's sprintf with the two formats the routine passes.
  InstallRaw(libs::kSprintfAddress, [](X86Context& c) {
    // At entry the return address is at esp, so the buffer is at +4, the format at +8 and the
    // value at +12. A float passed to a variadic function arrives as an 8-byte double.
    const uint32_t out = memory::Load32(c.esp + 4);
    const std::string format = memory::ReadGuestCString(memory::Load32(c.esp + 8), 8);
    char text[80];
    if (format == "%d")
      std::snprintf(text, sizeof text, "%d", int32_t(memory::Load32(c.esp + 12)));
    else
      std::snprintf(text, sizeof text, "%f", memory::LoadF64(c.esp + 12));
    // The limit matches the shared buffer of 64 characters and a zero.
    memory::WriteGuestCString(out, text, 65);
    c.eax = uint32_t(std::strlen(text));
    // Pops only the return address; under cdecl the caller removes the arguments.
    c.esp += 4;
  });
  // The text is 70 characters long, six more than the shared buffer can hold.
  const uint32_t wide = Alloc(2 * 71, 2);
  for (uint32_t i = 0; i < 70; ++i) memory::Store16(wide + 2 * i, uint16_t('a' + i % 26));
  const uint32_t wideKey = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotFindOrRegisterWide),
                                                                        registry, wide);
  // 3.0 and 3.5 pick different formats: a number without a fraction is printed as an integer, any
  // other with %f.
  AddTable("T", {"c"}, {"whole", "half", "wide", "word", "empty"},
           {Number(3.0f), Number(3.5f), TextCell{kCellWString, 0, wideKey}, String("Plain"), TextCell{kCellEmpty, 0, 0}});
  const uint32_t type = Alloc(4);
  auto text = [&](const std::string& row) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(kDbGetCellText), db, Key("T"),
                                                                                      Key("c"), Key(row), type);
  };
  EXPECT_EQ(memory::ReadGuestCString(text("whole"), 80), "3");
  EXPECT_EQ(memory::Load32(type), 1u);
  // Has to stay directly before the missing-cell check, which expects to find this text still in
  // the shared buffer.
  EXPECT_EQ(memory::ReadGuestCString(text("half"), 80), "3.500000");
  // A missing cell: type 5 and the buffer as the previous call left it.
  EXPECT_EQ(memory::ReadGuestCString(text("none"), 80), "3.500000");
  EXPECT_EQ(memory::Load32(type), 5u);
  std::string first64;
  for (uint32_t i = 0; i < 64; ++i) first64 += char('a' + i % 26);
  EXPECT_EQ(memory::ReadGuestCString(text("wide"), 80), first64);
  EXPECT_EQ(memory::ReadGuestCString(text("word"), 80), "Plain");
  // A narrow text is answered at an address of its own, so it is not cut to 64 characters and the
  // buffer is not involved.
  EXPECT_NE(text("word"), CellTextBuffer);
  // An empty cell differs from a missing one: it answers an empty text and type 0, not the
  // leftover buffer and type 5.
  EXPECT_EQ(memory::ReadGuestCString(text("empty"), 80), "");
  EXPECT_EQ(memory::Load32(type), 0u);
}

TEST_F(TextDatabaseTest, LanguagesComeFromTheLanguageTable) {
  // The language table holds these fixed addresses, so the names have to be planted there before a
  // comparison can read them.
  PlantString(0x1B85AC, "English");
  PlantString(0x1B85A4, "Spanish");
  PlantString(0x1B8594, "German");
  PlantString(0x1B858C, "French");
  PlantString(0x1B859C, "Italian");
  state::LanguageIndex = 10;
  const uint32_t code = Alloc(4);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x446E0, db, AllocString("GERMAN"), code)));
  EXPECT_EQ(memory::Load32(code), 7u);
  // The out pointer may be null when only the yes or no is wanted.
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x446E0, db, AllocString("french"), 0)));
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x446E0, db, AllocString("Klingon"), code)));
  // Another code than the title's still answers the title language's name.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x44695, db, 16)), 0x1B85A4u);
  // The cached code is the title's own 10, not the 16 that was asked for.
  EXPECT_EQ(memory::Ref<TextDatabase>(db).languageCode, 10);
  // Changing the title's language does not drop the cache by itself: asking for 10 matches the
  // cached code and still answers Spanish. Asking for 3 does not match, so the title's language is
  // read again, and 3 has no entry in the table.
  state::LanguageIndex = 3;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x44695, db, 10)), 0x1B85A4u);  // cached
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x44695, db, 3)), 0u);
}

// The deleting destructor frees the load statistics' storage, the index's buckets and the table
// list's storage (not the tables), puts the base class back and frees the database only when
// asked; the base's own deleting destructor does the last two alone.
TEST_F(TextDatabaseTest, TheDeletingDestructorsFreeTheStorageAndTheObjectWhenAsked) {
  const uint32_t table = AddTable("Kept", {"A"}, {"r"}, {Number(1.0f)});
  const TextDatabase& d = memory::Ref<TextDatabase>(db);
  // The addresses are noted before the destructor runs, and the list of frees is cleared so that
  // it records only what the destructor gives back.
  const uint32_t stats = d.loadStats.data, tables = d.tables.data, buckets = d.index.buckets;
  fakes.freed.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kDbDeletingDestructor), db, 1u)), db);
  EXPECT_EQ(memory::Load32(db), kTextStoreBaseVtable.kAddress);
  // At least four frees: statistics, buckets, table list and the object. The index may free more
  // of its own in between, so the checks fix only the first and the last two positions.
  ASSERT_GE(fakes.freed.size(), 4u);
  EXPECT_EQ(fakes.freed.front(), stats);
  EXPECT_NE(std::find(fakes.freed.begin(), fakes.freed.end(), buckets), fakes.freed.end());
  EXPECT_EQ(fakes.freed[fakes.freed.size() - 2], tables);
  EXPECT_EQ(fakes.freed.back(), db);
  EXPECT_EQ(std::find(fakes.freed.begin(), fakes.freed.end(), table), fakes.freed.end());

  for (uint32_t flags : {0u, 1u}) {
    fakes.freed.clear();
    // Filler bytes show what the base destructor touches: it writes the vtable word and leaves the
    // word after it alone.
    const uint32_t base = AllocFilled(8);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kTextStoreBaseDeletingDestructorAt, base, flags)), base);
    EXPECT_EQ(memory::Load32(base), kTextStoreBaseVtable.kAddress);
    EXPECT_EQ(memory::Load32(base + 4), 0xCDCDCDCDu);
    EXPECT_EQ(fakes.freed, flags ? std::vector<uint32_t>{base} : std::vector<uint32_t>{});
  }
}

// Start-up makes the name registry first and then a new database in the shared word.
TEST_F(TextDatabaseTest, StartUpCreatesTheRegistryThenTheDatabase) {
  std::vector<std::string> order;
  // The fake notes whether the shared pointer still holds the fixture's database. Had the new one
  // been created first, the pointer would have changed and the entry would read "registry late".
  Fake<Cdecl, void()>(kKeyedLookupCreateAt, [&] {
    order.push_back(state::TextDatabasePointer == db ? "registry" : "registry late");
  });
  Call<Cdecl, void()>(kCreateTextSingletonsAt);
  // A single entry also shows that the registry is created just once.
  EXPECT_EQ(order, std::vector<std::string>{"registry"});
  const uint32_t fresh = state::TextDatabasePointer;
  ASSERT_NE(fresh, 0u);
  // Start-up puts a new object in the shared word even though the fixture's database was already
  // there.
  EXPECT_NE(fresh, db);
  EXPECT_EQ(memory::Ref<TextDatabase>(fresh).languageCode, -1);
  EXPECT_EQ(memory::Ref<TextDatabase>(fresh).tables.capacity, 30);
}

}  // namespace
}  // namespace script
