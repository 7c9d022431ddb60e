/*
 * Runs the text lookup through its guest entry points and checks the texts it returns. The fixture
 * fakes the wide-string and formatting helpers the lookup calls, loads small text tables built in
 * memory, and reads results back as UTF-16. Each test then writes the guest state its tags print,
 * or fakes the functions that supply it, before calling the lookup. Names come in through the text
 * keys, the tags inside the loaded texts pick the source, and the expected strings pin down both
 * the chosen source and the formatting.
 */
#include "title/script/text_lookup.h"

#include <cctype>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/script_inspector.h"
#include "title/script/table_files.h"
#include "title/script/test_table_file.h"
#include "title/script/test_text_fakes.h"
#include "title/state/game_state.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using guest::ThisCdecl;

// The registry and database addresses used here come from the base fixture, whose SetUp has to run
// before anything in this class. The helpers hand out guest addresses, since the code under test
// reads its arguments from guest memory, not from host strings.
class TextLookupTest : public testing_text::LoadedTextTest {
 protected:
  void SetUp() override {
    LoadedTextTest::SetUp();
    InstallRaw(libs::kSprintfAddress, testing_text::TestSprintf);
    // Compares a wide text with a narrow one unit by unit. Equal units continue until both hold
    // the zero, so a shorter text differs at its terminator; "ab" against "abc" gives -1 because 0
    // is below the c.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x3A326, [](uint32_t wide, uint32_t narrow) {
      for (uint32_t i = 0;; ++i) {
        const uint16_t a = memory::Load16(wide + 2 * i);
        // The narrow byte is sign-extended to 16 bits before the unsigned compare: 0xE9 becomes
        // 0xFFE9 and does not match the unit 0x00E9. Plain ASCII is unaffected.
        const uint16_t b = uint16_t(int16_t(int8_t(memory::Load8(narrow + i))));
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
      }
    });
    // Widens by zero extension, unlike the compare above, so 0xE9 becomes 0x00E9. The unit is
    // stored before the zero test, which is what copies the terminator too.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, [](uint32_t dst, uint32_t src) {
      for (uint32_t i = 0;; ++i) {
        const uint8_t b = memory::Load8(src + i);
        memory::Store16(dst + 2 * i, b);
        if (b == 0) break;
      }
    });
  }
  // Keys and cells are built in step, so cell i belongs to key i; this pairing holds because the
  // table has the single column "English". The file gets a name different from the table's.
  void LoadTexts(const std::string& table, const std::vector<std::pair<std::string, std::u16string>>& texts) {
    std::vector<std::string> keys;
    std::vector<testing_text::FileCell> cells;
    for (const auto& [key, text] : texts) {
      keys.push_back(key);
      cells.push_back(testing_text::Wide(text));
    }
    testing_text::TableFileBuilder file("file_" + table, 1);
    file.Table(table, keys, {"English"}, cells);
    LoadBytes(table, file.bytes);
  }
  // Address 0 reads as an empty text, so a null result can be compared like any other. The limit
  // stops a buffer that lacks a terminator from being read without end.
  std::u16string Read(uint32_t s, uint32_t limit = 2048) {
    std::u16string out;
    for (uint32_t i = 0; s && i < limit && memory::Load16(s + 2 * i); ++i) out += char16_t(memory::Load16(s + 2 * i));
    return out;
  }
  // Only the units of the text are stored; the two extra bytes for the terminator rely on Alloc
  // handing out zeroed memory.
  uint32_t Wide(const std::u16string& s) {
    const uint32_t a = Alloc(2 * uint32_t(s.size()) + 2, 2);
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), s[i]);
    return a;
  }
  // LookUpText through the registry's slot, into a fresh buffer of maximum + 2 units.
  std::u16string LookUp(const std::string& key, int32_t maximum = 511, const char* table = nullptr,
                        uint32_t* result = nullptr) {
    const uint32_t out = Alloc(2 * uint32_t(maximum) + 4, 2);
    // The 0xAB fill makes every write visible. With a maximum of 5 the text takes bytes 0 to 9 and
    // the terminator bytes 10 and 11, so the unit at byte 12 must still read 0xABAB. It also means
    // that an empty result was really terminated by the callee.
    memory::FillGuest(out, 0xAB, 2 * uint32_t(maximum) + 4);
    // A null table name is passed as address 0, which leaves the choice to the default tables.
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kLookUpTextAt, registry, AllocString(key), out, maximum, table ? AllocString(table) : 0);
    if (result) *result = r;
    lastOut = out;
    return Read(out);
  }
  // The tag record lives inside the registry singleton, so a parse called directly by a test
  // writes the same record that a lookup uses, and the last call's contents are what a test reads.
  uint32_t Record() { return registry + offsetof(KeyedLookupSingleton, tag); }
  uint32_t ParseAt(const std::u16string& text) { return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kParseTagAt, 0, Wide(text), Record()); }

  // Guest address of the buffer of the latest LookUp, for checks on units that Read stops short
  // of.
  uint32_t lastOut = 0;
};

// Covers the path from a key to a table. The key matches without regard to case, and "$start to
// begin" stays as written: with no parenthesis after the name it is no tag, so it does not turn
// into the bad-tag marker either.
TEST_F(TextLookupTest, TextsComeFromTheDefaultTablesOrTheNotFoundText) {
  LoadTexts("Menus", {{"Start", u"Press $start to begin"}, {"Quit", u"Bye"}});
  EXPECT_EQ(LookUp("start"), u"Press $start to begin");
  EXPECT_EQ(memory::ReadGuestCString(memory::Ref<KeyedLookupSingleton>(registry).tag.tableName, 16), "Menus");
  EXPECT_EQ(LookUp("Quit", 511, "menus"), u"Bye");
  // A missing key: "NF:", the language's prefix, the key.
  EXPECT_EQ(LookUp("Missing"), u"NF:EN:Missing");
  // A language without a prefix of its own.
  memory::Ref<TextDatabase>(db).languageCode = 8;
  // The language is held both in the text database and in this game-state word, so both are set to
  // 8 to keep them in agreement.
  state::LanguageIndex = 8;
  EXPECT_EQ(LookUp("Missing"), u"NF:Missing");
  // A missing key that stands in for the game's own is named once.
  const uint32_t out = Alloc(64, 2);
  // The same missing key is looked up twice so that the count below can tell one report per key
  // from one report per lookup.
  for (int i = 0; i < 2; ++i)
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(kLookUpTextAt, registry, kMenuChoiceName,
                                                                               out, 30, 0);
  int reports = 0;
  for (const std::string& line : LogLines())
    reports += line.find("the stand-in kMenuChoiceName \"first\" is not found in the default text tables") !=
               std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(LogContains("\"Missing\""));
  // No name for the language: no text at all.
  memory::Ref<TextDatabase>(db).languageCode = -1;
  // Starts at 1 so that the 0 returned for a failed lookup can be told from a result that was
  // never written.
  uint32_t result = 1;
  EXPECT_EQ(LookUp("Quit", 511, nullptr, &result), u"");
  EXPECT_EQ(result, 0u);
}

// The maximum counts units of text without the terminator. In "Tagged" with 3, two letters and one
// glyph fill it and "cd" is dropped; in "Bad" with 6, the x leaves room for five of the marker's
// nine characters.
TEST_F(TextLookupTest, OutputKeepsToTheMaximum) {
  LoadTexts("Text", {{"Ten", u"0123456789"}, {"Tagged", u"ab$button(a)cd"}, {"Bad", u"x$nosuch()"}});
  EXPECT_EQ(LookUp("Ten", 5), u"01234");
  EXPECT_EQ(memory::Load16(lastOut + 10), 0u);
  EXPECT_EQ(memory::Load16(lastOut + 12), 0xABABu);
  // A tag result and the marker are cut at the maximum too.
  EXPECT_EQ(LookUp("Tagged", 3), std::u16string(u"ab") + char16_t(137));
  EXPECT_EQ(LookUp("Bad", 6), u"x<BADT");
  EXPECT_EQ(LookUp("Bad"), u"x<BADTAG!>");
}

TEST_F(TextLookupTest, TagsParseTheirNameAndArguments) {
  struct Case {
    std::u16string text;
    bool valid;
    std::u16string name;
    std::vector<std::u16string> arguments;
  };
  // One unit too long: a name or argument buffer has 128 units with its zero, so 127 is the
  // longest that fits. The last two cases test an argument on both sides of that limit.
  const std::u16string longName(128, u'n');
  // Spaces around names and arguments are dropped, while quotes keep a comma inside one argument
  // and whatever follows the closing quote up to the separator is ignored. A doubled dollar sign
  // is short for the var tag. Five arguments exceed the four the record holds, and an unclosed
  // quote or parenthesis makes the parse return 0.
  const std::vector<Case> cases = {
      {u"$button(a)", true, u"button", {u"a"}},
      {u"$text ( Key , Table )", true, u"text", {u"Key", u"Table"}},
      {u"$text(\"a, b\" junk)", true, u"text", {u"a, b"}},
      {u"$menuvalue()", true, u"menuvalue", {}},
      {u"$$score rest", true, u"var", {u"score"}},
      {u"$name no parenthesis", false, {}, {}},
      {u"$stat(a,b,c,d,e)", false, {}, {}},
      {u"$text(open", false, {}, {}},
      {u"$text(\"open)", false, {}, {}},
      {u"$" + longName + u"(a)", false, {}, {}},
      {u"$text(" + std::u16string(128, u'x') + u")", false, {}, {}},
      {u"$text(" + std::u16string(127, u'x') + u")", true, u"text", {std::u16string(127, u'x')}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
    const uint32_t at = Wide(k.text);
    const uint32_t end = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kParseTagAt, 0, at, Record());
    EXPECT_EQ(end != 0, k.valid);
    // After a failed parse the record's contents are not compared; only the returned 0 counts.
    if (!k.valid) continue;
    const TagRecord& r = memory::Ref<TagRecord>(Record());
    EXPECT_EQ(Read(Record() + offsetof(TagRecord, tagName)), k.name);
    ASSERT_EQ(r.argumentCount, k.arguments.size());
    // Arguments lie 256 bytes apart, which is 128 units of two bytes, so argument 1 starts 256
    // bytes after argument 0.
    for (size_t i = 0; i < k.arguments.size(); ++i)
      EXPECT_EQ(Read(Record() + offsetof(TagRecord, arguments) + 256 * uint32_t(i)), k.arguments[i]);
  }
  // The short form stops where the name stops; the long form after its parenthesis.
  const uint32_t text = Wide(u"$$score rest");
  // "$$score" is 7 units, so the returned address is 14 bytes on and points at the space, which
  // stays part of the surrounding text.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kParseTagAt, 0, text, Record())), text + 2 * 7);
}

TEST_F(TextLookupTest, NumbersParseFromTagArguments) {
  struct Case {
    std::u16string text;
    bool ok;
    int32_t value;
  };
  // A space between the sign and the digits is accepted, but a sign alone, an empty text or a
  // leading letter is refused.
  for (const Case& k : std::vector<Case>{{u"12", true, 12}, {u"-7", true, -7}, {u"- 7", true, -7}, {u"0", true, 0},
                                          {u"", false, 0}, {u"-", false, 0}, {u"x1", false, 0}}) {
    const uint32_t out = Alloc(4);
    // The preset 99 shows that a failed parse leaves the output word untouched, so a caller's
    // earlier value survives.
    memory::Store32(out, 99);
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kParseIntAt, Wide(k.text), out)), k.ok);
    EXPECT_EQ(int32_t(memory::Load32(out)), k.ok ? k.value : 99);
  }
  // A null text is refused like an empty one.
  EXPECT_FALSE((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kParseIntAt, 0, Alloc(4))));
  const uint32_t flag = Alloc(4);
  EXPECT_TRUE((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kParseBoolAt, Wide(u"1"), flag)));
  EXPECT_EQ(memory::Load8(flag), 1u);
  EXPECT_FALSE((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kParseBoolAt, Wide(u"2"), flag)));
}

TEST_F(TextLookupTest, ButtonPlayerAndFrontEndTagsExpand) {
  // Player slots are 184 bytes apart, so this is the health of player 1, at offset 0x0C in its
  // slot, and the next line is the energy of player 0. Both values print truncated toward zero:
  // 57.9 as 57 and -3.5 as -3.
  memory::StoreF32(state::kPlayerSlotBase + 184 + 0x0C, 57.9f);
  memory::StoreF32(state::kPlayerSlotBase + 0x44, -3.5f);
  // The four words hold distinct values so that a mixed-up word shows. The page tag prints its
  // word plus one, 4 as 5; the others print theirs unchanged.
  memory::Store32(FrontEndValueWords, 4);
  memory::Store32(FrontEndValueWords + 4, 20);
  memory::Store32(FrontEndValueWords + 8, 30);
  memory::Store32(FrontEndValueWords + 12, 40);
  // Word 2 belongs to "keys", the third of the counter names that follow the five glyph names.
  memory::Store32(SessionCounterWords + 4 * 2, 7);
  struct Case {
    std::u16string text;
    std::u16string expanded;
  };
  // A two-character name that begins with l or r but has an unknown second character gives a
  // question mark. An unknown name of another kind, a second argument, or a player number other
  // than 0 and 1 gives the marker.
  const std::vector<Case> cases = {
      {u"$button(a)", {char16_t(137)}},        {u"$button(black)", {char16_t(134)}},
      {u"$button(l1)", {char16_t(131)}},       {u"$button(ll)", {char16_t(127)}},
      {u"$button(rs)", {char16_t(133)}},       {u"$button(ru)", {char16_t(124)}},
      {u"$button(l2)", {char16_t(132)}},       {u"$button(l3)", {char16_t(136)}},
      {u"$button(ld)", {char16_t(130)}},       {u"$button(lr)", {char16_t(128)}},
      {u"$button(lu)", {char16_t(129)}},       {u"$button(r1)", {char16_t(133)}},
      {u"$button(r2)", {char16_t(134)}},       {u"$button(r3)", {char16_t(135)}},
      {u"$button(rd)", {char16_t(126)}},       {u"$button(rl)", {char16_t(125)}},
      {u"$button(rr)", {char16_t(123)}},       {u"$button(rq)", u"?"},
      {u"$button(lq)", u"?"},                  {u"$button(q1)", u"<BADTAG!>"},
      {u"$button(a, b)", u"<BADTAG!>"},        {u"$button(keys)", u"7"},
      {u"$health(1)", u"57"},                  {u"$energy(0)", u"-3"},
      {u"$health(2)", u"<BADTAG!>"},           {u"$menupage()", u"5"},
      {u"$menuchoice(first)", u"20"},          {u"$menuchoice(other)", u"30"},
      {u"$menuvalue()", u"40"},
  };
  std::vector<std::pair<std::string, std::u16string>> texts;
  // The angle brackets around each tag prove that the text before it is kept and that copying
  // resumes right after its closing parenthesis.
  for (size_t i = 0; i < cases.size(); ++i) texts.push_back({"k" + std::to_string(i), u"<" + cases[i].text + u">"});
  LoadTexts("Hud", texts);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(LookUp("k" + std::to_string(i)), u"<" + cases[i].expanded + u">") << i;
}

TEST_F(TextLookupTest, ParametersScriptValuesAndNestedTexts) {
  // Script values through an inspector of the shared script.
  const uint32_t script = Alloc(64), slotWord = Alloc(4);
  // The shared script is reached through one more level: the faked getter returns the address of
  // this word, and the inspector's constructor must receive the word's content, as checked below.
  memory::Store32(slotWord, script);
  Fake<Cdecl, uint32_t()>(0x50AAD, [slotWord] { return slotWord; });
  // The lookup calls the inspector through its table, where the second entry is the read of a
  // value by name. The faked constructor has to store this table in the object, or that call would
  // have no target.
  const uint32_t inspectorVtable = MakeVtable({0, 0xFD0F0200});
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptInspectorCtorAt, [=](uint32_t self, uint32_t slot) {
    EXPECT_EQ(slot, script);
    memory::Store32(self, inspectorVtable);
    return self;
  });
  // Returning 0 without writing the output reports an unknown name, which the lookup prints
  // between question marks, hence "?lives?". For "score" the stored integer is printed in decimal.
  Fake<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(0xFD0F0200, [](uint32_t, uint32_t name, uint32_t out) {
    if (memory::ReadGuestCString(name, 64) != "score") return 0;
    memory::Store32(out, 1234);
    return 1;
  });
  // Longer than a text parameter may be: of these 100 units the lookup below prints only the first
  // 64.
  const std::u16string hundred(100, u'p');
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotSetTextParam), registry, 2,
                                                                    Wide(hundred))));
  const std::u16string long200(200, u'L');
  // "Inner" is named with and without its table, and "Gone" is in none, so the nested lookup
  // supplies its not-found text in place of the tag. "Long" has 200 units, more than the 128-unit
  // tag result can carry with its zero.
  LoadTexts("Text", {{"Score", u"[$$score ][$var(lives)][$param(2)]"},
                     {"Outer", u"<$text(Inner)><$text(Inner, Text)><$text(Gone)>"},
                     {"Inner", u"in"},
                     {"Long", long200},
                     {"Wrap", u"$text(Long)"},
                     {"Self", u"s$text(Self)"}});
  EXPECT_EQ(LookUp("Score"), u"[1234 ][?lives?][" + std::u16string(64, u'p') + u"]");
  EXPECT_EQ(LookUp("Outer"), u"<in><in><NF:EN:Gone>");
  // The tag result holds 127 units.
  EXPECT_EQ(LookUp("Wrap"), std::u16string(127, u'L'));
  // A text that names itself ends after a bounded nesting.
  const std::u16string self = LookUp("Self");
  // Each level writes its own s before expanding the tag behind it. With the nesting limit of 8 at
  // least eight of them appear, and the level whose nested text expands to nothing writes the
  // marker instead.
  EXPECT_EQ(self.substr(0, 8), u"ssssssss");
  EXPECT_NE(self.find(u"<BADTAG!>"), std::u16string::npos);
  // ExpandTagText parses one tag at the text.
  EXPECT_EQ(Read(Call<Thiscall, uint32_t(uint32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotExpandTagText), registry,
                                                               Wide(u"$button(x) more"))),
            std::u16string(1, char16_t(133)));
  // A text that does not begin with a tag gives address 0, not an empty text.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotExpandTagText), registry,
                                                          Wide(u"plain"))),
            0u);
  // The static form fills the registry's static buffer.
  EXPECT_EQ(Read(Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotLookUpTextStatic),
                                                                         registry, AllocString("Inner"), 0)),
            u"in");
}

// The key of the text selects the hero and the power, so the same tag prints different figures
// under another key. The tag's arguments are the table name without its prefix, the row mode, the
// column and the number format.
TEST_F(TextLookupTest, StatTagsReadTheHerosUpgradedStats) {
  // Key "pwr13x": hero 1, power slot 3 - 1 = 2.
  memory::Store32(state::kPlayerSlotBase, 1);
  // Four powers for player 0, so slot 2 counts as an equipped power and its value comes from the
  // stat table, not from the tracks.
  Fake<Cdecl, int32_t(int32_t)>(0x7F139, [](int32_t player) { return player == 0 ? 4 : 0; });
  Fake<Cdecl, uint8_t(int32_t, int32_t)>(state::kHeroGetSubRecordByteAt, [](int32_t hero, int32_t sub) {
    EXPECT_EQ(hero, 1);
    EXPECT_EQ(sub, 2);
    return uint8_t(3);
  });
  // Collects the rows in call order. The sub-record byte is 3, so modes 0 and 2 read "lvl3" and
  // mode 1 reads the next level, "lvl4".
  std::vector<std::string> rows;
  Fake<ThisCdecl, float(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      state::kStatTableGetValueAt, [&rows](uint32_t, uint8_t multiply, uint8_t hero, uint32_t table, uint32_t column,
                                              uint32_t row) {
        EXPECT_EQ(multiply, 0);
        EXPECT_EQ(hero, 1);
        EXPECT_EQ(memory::ReadGuestCString(table, 32), "p_Blast");
        EXPECT_EQ(memory::ReadGuestCString(column, 32), "Cost");
        rows.push_back(memory::ReadGuestCString(row, 32));
        return 12.4f;
      });
  // The counts must match: staged changes applied for one figure have to be reverted before the
  // lookup ends, or they would leak into the hero's state. Just one of the three tags uses the
  // pair.
  int* applied = CountCalls(state::kHeroApplyStagedPairAt);
  int* reverted = CountCalls(state::kHeroRevertStagedPairAt);
  LoadTexts("Powers", {{"pwr13x", u"$stat(Blast,0,Cost,0)|$stat(Blast,1,Cost,1)|$stat(Blast,2,Cost,2)"}});
  // One value, 12.4, in the three formats: 0 prints a whole number, 1 keeps one decimal, and 2
  // multiplies by 100 and adds a percent sign.
  EXPECT_EQ(LookUp("pwr13x"), u"12|12.4|1240%");
  EXPECT_EQ(rows, (std::vector<std::string>{"lvl3", "lvl4", "lvl3"}));
  EXPECT_EQ(*applied, 1);
  EXPECT_EQ(*reverted, 1);
}

TEST_F(TextLookupTest, ScaledStatsGrowWithTheHerosLevel) {
  memory::Store32(state::kPlayerSlotBase, 1);
  Fake<Cdecl, int32_t(int32_t)>(0x7F139, [](int32_t) { return 4; });
  Fake<Cdecl, uint8_t(int32_t, int32_t)>(state::kHeroGetSubRecordByteAt, [](int32_t, int32_t) { return uint8_t(0); });
  Fake<ThisCdecl, float(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      state::kStatTableGetValueAt,
      [](uint32_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t) { return 10.0f; });
  // The names are read from guest memory instead of being spelled out, so the test keeps working
  // when the data holds other wording.
  const std::string scaled = memory::ReadGuestCString(kStatScaledColumns, 16);
  const std::string scaleTable = memory::ReadGuestCString(kStatLevelScaleTable, 16);
  Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(0x45340, [&](uint32_t t, uint32_t k, uint32_t r) {
    EXPECT_EQ(memory::ReadGuestCString(t, 32), scaleTable);
    EXPECT_EQ(memory::ReadGuestCString(k, 32), "p_Blast");
    EXPECT_EQ(memory::ReadGuestCString(r, 32), scaled);
    return 0.5f;
  });
  // The scale cell exists for the scaled column only.
  testing_text::TableFileBuilder file("scales", 1);
  // The table must really contain this cell, because the lookup checks that it exists before
  // scaling; the faked read alone would not be enough. "Cost" has no cell and therefore keeps its
  // value of 10.
  file.Table(scaleTable, {"p_Blast"}, {scaled}, {testing_text::Num(0.5f)});
  LoadBytes("scales", file.bytes);
  // Hero records are 120 bytes apart, so this is hero 1, the hero named by the key "pwr11x".
  memory::Ref<state::HeroRecord>(state::HeroTableRecords + 120).level = 5;
  LoadTexts("Powers", {{"pwr11x", u"$stat(Blast,0," + std::u16string(scaled.begin(), scaled.end()) +
                                       u",0)|$stat(Blast,0,Cost,0)"}});
  // (5 - 1) x 0.5 + 1 = 3 times the value.
  EXPECT_EQ(LookUp("pwr11x"), u"30|10");
}

// A power slot past the equipped ones and their two tracks: a column that starts with the floor
// prefix (in any case) is read from the floor track with the stat's table, any other from the
// slot track.
TEST_F(TextLookupTest, StatsPastTheTracksReadTheFloorOrTheSlotTrack) {
  memory::Store32(state::kPlayerSlotBase, 1);
  // Player 0 has 2 powers, which puts slot 5 out of range. Any other player would report 9, so
  // asking for the wrong one would make slot 5 look equipped and fail the test.
  Fake<Cdecl, int32_t(int32_t)>(0x7F139, [](int32_t player) { return player == 0 ? 2 : 9; });
  Fake<Cdecl, uint8_t(int32_t, int32_t)>(state::kHeroGetSubRecordByteAt, [](int32_t, int32_t) { return uint8_t(3); });
  // Each entry lists the track, hero, table, column, sub-record and level, in the order the calls
  // arrive.
  std::vector<std::string> reads;
  Fake<Cdecl, float(int32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      state::kHeroTrackValueFloorAt, [&](int32_t hero, uint32_t table, uint32_t column, int32_t sub, int32_t level) {
        reads.push_back("floor " + std::to_string(hero) + " " + memory::ReadGuestCString(table, 32) + " " +
                        memory::ReadGuestCString(column, 32) + " " + std::to_string(sub) + " " + std::to_string(level));
        return 7.0f;
      });
  Fake<Cdecl, float(int32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      state::kHeroTrackValueSlotAt, [&](int32_t hero, uint32_t ignored, uint32_t column, int32_t sub, int32_t level) {
        reads.push_back("slot " + std::to_string(hero) + " " + std::to_string(ignored) + " " +
                        memory::ReadGuestCString(column, 32) + " " + std::to_string(sub) + " " + std::to_string(level));
        return 9.0f;
      });
  std::vector<std::string> compared;
  // Compares at most n characters without regard to case and logs what was compared. With n as 10,
  // "RESISTANCEfire" is logged as "RESISTANCE", which matches the prefix.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kStrnicmpAt, [&](uint32_t a, uint32_t b, uint32_t n) {
    const std::string x = memory::ReadGuestCString(a, n), y = memory::ReadGuestCString(b, n);
    compared.push_back(x + "/" + y);
    for (size_t i = 0; i < n; ++i) {
      // A position past the end of either text counts as zero, so "Speed" differs from the prefix
      // at its first letter and two texts that end together compare as equal.
      const int d = std::tolower(uint8_t(i < x.size() ? x[i] : 0)) - std::tolower(uint8_t(i < y.size() ? y[i] : 0));
      if (d != 0 || i >= x.size()) return d;
    }
    return 0;
  });
  // Key "pwr16x": hero 1, power slot 6 - 1 = 5, past the two equipped powers and their tracks.
  LoadTexts("Powers", {{"pwr16x", u"$stat(Blast,0,RESISTANCEfire,0)|$stat(Blast,0,Speed,0)"}});
  EXPECT_EQ(LookUp("pwr16x"), u"7|9");
  // The floor track receives the stat's table, "p_Blast", while the slot track receives 0 in its
  // place. Both get sub-record 5 and the level 3 from the faked byte.
  EXPECT_EQ(reads, (std::vector<std::string>{"floor 1 p_Blast RESISTANCEfire 5 3", "slot 1 0 Speed 5 3"}));
  EXPECT_EQ(compared, (std::vector<std::string>{"RESISTANCE/resistance", "Speed/resistance"}));
}

// Tab, line feed, carriage return and space are spaces, as whole 16-bit units.
TEST_F(TextLookupTest, SpacesAreTheFourUnits) {
  struct Case {
    uint16_t unit;
    uint8_t space;
  } cases[] = {{9, 1}, {10, 1}, {13, 1}, {32, 1}, {8, 0}, {11, 0}, {12, 0}, {31, 0}, {33, 0}, {0x109, 0}, {0x2020, 0}};
  // The unit 0x109 has the low byte of a tab and 0x2020 has two space bytes; a test of the low
  // byte alone would wrongly accept both.
  for (const Case& k : cases) EXPECT_EQ((Call<Cdecl, uint8_t(uint16_t)>(kIsSpaceCharAt, k.unit)), k.space) << k.unit;
}

}  // namespace
}  // namespace script
