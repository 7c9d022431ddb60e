/*
 * Drives an edit-text field in guest memory through its entry points and virtual slots, and checks
 * the stored state and the calls that leave it. A base fixture answers the text database and the
 * unit conversions with simple arithmetic; a second one, derived from it, adds recorders for the
 * text layer. The tests run from construction and setters through text lookup, scrolling and
 * copying to drawing. Expected prefixes and table names are read from the program's own constants,
 * while expected pixels follow from the factors of the fakes, so changing a factor changes the
 * worked numbers below it.
 */
#include "title/frontend/swf_edit_text.h"

#include <map>
#include <string>
#include <vector>

#include "title/core/guest_text.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"
#include "title/main/entries.h"
#include "title/script/entries.h"
#include "title/state/frame.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives each test a freshly constructed field and a text database that holds nothing until the
// test fills `texts` or `present`. The fakes must be in place before the field is constructed, so
// SetUp ends with the constructor call.
class SwfEditTextTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    PlantF32(0x1B4990, 0.5f);  // the half that rounds to pixels
    // The keyed text query answers from `texts` by (key, table) and records each question.
    const uint32_t lookup = Alloc(16);
    // The query sits in the third slot of the table, so the two zeros before it have to stay for a
    // virtual call to land on the fake.
    PlantU32(lookup, MakeVtable({0, 0, swf_testing::SwfTestEntry(0)}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(swf_testing::SwfTestEntry(0), [this](uint32_t, uint32_t key, uint32_t table) {
      // Question and answer share the form key@table, so a test fills `texts` with the same string
      // it later expects in `asked`. A pair that is absent gives 0, which is how the field learns
      // that the key has no text.
      const std::string k = core::GuestText(key), t = core::GuestText(table);
      asked.push_back(k + "@" + t);
      auto it = texts.find(k + "@" + t);
      return it == texts.end() ? 0u : Wide(it->second);
    });
    Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
    // Key records carry the name they were made from; the presence query answers from
    // `present` and records the three names.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t name) {
      // Storing the name's address in the first word lets the presence query below get from a
      // record back to its text.
      memory::Store32(record, name);
      memory::Store32(record + 4, 1);
      return record;
    });
    const uint32_t db = Alloc(16);
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(1)}));
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        swf_testing::SwfTestEntry(1), [this](uint32_t, uint32_t a, uint32_t b, uint32_t c3) {
          // The three arguments are addresses of key records, not of texts, hence the extra load.
          // Joined they read category/word/table.
          const std::string k = core::GuestText(memory::Load32(a)) + "/" + core::GuestText(memory::Load32(b)) + "/" +
                                core::GuestText(memory::Load32(c3));
          presence.push_back(k);
          return uint8_t(present.count(k) ? 1 : 0);
        });
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // Doubling keeps the scroll arithmetic in whole pixels. The drawing fixture replaces this
    // fake, so `heightArgs` fills only in tests on this base fixture.
    Fake<Cdecl, float(float)>(0x68CB4, [this](float v) {
      heightArgs.push_back(v);
      return 2.0f * v;
    });
    // The factors for x and y differ, so a width converted with the height's routine, or the
    // reverse, gives a wrong number instead of passing by chance.
    Fake<Cdecl, int32_t(float)>(0x68AD9, [](float v) { return int32_t(v * 3); });
    Fake<Cdecl, int32_t(float)>(0x68B97, [](float v) { return int32_t(v * 5); });
    field = Alloc(sizeof(SwfEditText));
    // The fill makes a member the constructor leaves unset read as 0xEE bytes; on zeroed memory
    // the checks for 0 would pass without any store.
    memory::FillGuest(field, 0xEE, sizeof(SwfEditText));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfEditTextConstructAt, field, 0x4321);
  }
  // Places a UTF-16 text in guest memory. The extra unit is the terminator; it is not written
  // here, so the helper depends on Alloc returning zeroed memory.
  uint32_t Wide(const std::u16string& s) {
    const uint32_t at = Alloc(2 * uint32_t(s.size() + 1));
    for (size_t i = 0; i < s.size(); ++i) PlantU16(at + 2 * uint32_t(i), s[i]);
    return at;
  }
  // Reads up to the zero unit. Address 0 gives an empty string just as an empty text does, so
  // tests that care about the difference compare the pointer itself with 0.
  std::u16string WideAt(uint32_t at) {
    std::u16string s;
    for (; at && memory::Load16(at); at += 2) s.push_back(memory::Load16(at));
    return s;
  }
  // Looks the field up in guest memory at every use, so a check after a guest call reads what that
  // call stored.
  SwfEditText& F() { return memory::Ref<SwfEditText>(field); }
  // Passes a real string every time, even an empty one; a test that needs a null text has to make
  // the call itself.
  void SetText(const std::string& s, uint8_t keep = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetTextAt, field, AllocString(s), keep);
  }
  std::string Prefix(uint32_t text) { return core::GuestText(text); }

  uint32_t field = 0;
  // Keyed by key@table; the value is the text before the field turns carriage returns into line
  // feeds.
  std::map<std::string, std::u16string> texts;
  // Keyed by category/word/table. The query looks at whether the entry exists, so an entry with
  // value 0 would count as present too.
  std::map<std::string, int> present;
  // Both lists keep the order of the questions, so a test can check the order of lookups as well
  // as their wording.
  std::vector<std::string> asked, presence;
  std::vector<float> heightArgs;
};

// The default text colour is opaque black, in both the lasting and the current colour. The content
// height starts at the negative marker for unknown, and the matrix starts with scale 1 and no
// skew.
TEST_F(SwfEditTextTest, ConstructionStartsEmptyWithBlackText) {
  const SwfEditText& f = F();
  EXPECT_EQ(f.base.kind, kSwfEditText);
  EXPECT_EQ(f.base.id, 0x4321);
  EXPECT_EQ(f.base.vtable, SwfEditTextOps::Vtable());
  EXPECT_EQ(f.textColor, 0xFF000000u);
  EXPECT_EQ(f.currentColor, 0xFF000000u);
  EXPECT_EQ(f.contentHeight, kSwfTextUnknownHeight());
  EXPECT_EQ(f.textMatrix.a, 1.0f);
  EXPECT_EQ(f.textMatrix.b, 0.0f);
  EXPECT_EQ(f.flags, 0u);
  EXPECT_EQ(f.variableName, 0u);
  EXPECT_EQ(f.displayTextWide, 0u);
}

// A height goes up to the next step, with the step itself included: 300 stays 300 while 301
// becomes 320. Anything above 320 ends at 420, even 1000, so the result can be smaller than the
// request.
TEST_F(SwfEditTextTest, FontHeightSnapsToThreeSteps) {
  struct Case {
    uint16_t height, snapped;
    float baseline;
  } cases[] = {{240, 300, kSwfBaseline300()}, {300, 300, kSwfBaseline300()}, {301, 320, kSwfBaseline320()},
               {320, 320, kSwfBaseline320()}, {321, 420, kSwfBaseline420()}, {1000, 420, kSwfBaseline420()}};
  for (const Case& k : cases) {
    Call<Thiscall, void(uint32_t, uint16_t)>(kSwfEditTextSetFontHeightAt, field, k.height);
    // Scale is relative to the 300 step. For 301 the height is 320 and the scale 320/300 = 1.067;
    // the line height is then 1.067 x 320 x 0.05 = 17.07 stage units.
    const float scale = float(k.snapped) * kSwfFontScale();
    EXPECT_EQ(F().fontHeight, k.snapped) << k.height;
    EXPECT_FLOAT_EQ(F().textMatrix.a, scale);
    EXPECT_FLOAT_EQ(F().textMatrix.d, scale);
    // The baselines are negative, so subtracting one moves the text down: at step 300 the offset
    // is 1 + 12 = 13.
    EXPECT_FLOAT_EQ(F().textMatrix.ty, scale - k.baseline);
    EXPECT_FLOAT_EQ(F().lineHeight, scale * k.snapped * kSwfLineFactor());
  }
}

TEST_F(SwfEditTextTest, BoundsLayoutAndVariableName) {
  Call<Thiscall, void(uint32_t, float, float, float, float)>(kSwfEditTextSetBoundsAt, field, 10.0f, 110.0f, 5.0f, 25.0f);
  // The order in memory is xmin, xmax, ymin, ymax, so index 1 is the right edge and index 2 the
  // top.
  EXPECT_EQ(F().bounds[1], 110.0f);
  EXPECT_EQ(F().bounds[2], 5.0f);
  EXPECT_EQ(F().widthPixels, 300);   // 100 across, tripled by the fake conversion
  EXPECT_EQ(F().heightPixels, 100);  // 20 down, times 5
  Call<Thiscall, void(uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kSwfEditTextSetLayoutAt, field, 2, 11,
                                                                                  12, 13, 14);
  EXPECT_EQ(F().align, 2);
  EXPECT_EQ(F().leftMargin, 11);
  EXPECT_EQ(F().rightMargin, 12);
  EXPECT_EQ(F().indent, 13);
  EXPECT_EQ(F().leading, 14);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt, field, AllocString("score"));
  const uint32_t held = F().variableName;
  // A null name leaves the earlier one in place. The pointer is compared, not just the text, so
  // freeing the name and copying it again would fail here.
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt, field, 0);
  EXPECT_EQ(F().variableName, held);
  EXPECT_EQ(Text(held), "score");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SwfCharacterSlotAddress(field, kSwfSlotVariableName), field)), held);
}

TEST_F(SwfEditTextTest, InitialTextPlainOrKeyed) {
  // Set beforehand so that the check for 0 proves that the call cleared it.
  F().changed = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString("a\rb\r"));
  EXPECT_EQ(Text(F().initialText), "a\nb\n");
  EXPECT_EQ(Text(F().displayText), "a\nb\n");
  // The shown text is a copy of its own. With one shared buffer, replacing the shown text would
  // also destroy the initial one.
  EXPECT_NE(F().displayText, F().initialText);
  EXPECT_EQ(F().changed, 0);
  // One character is never looked up, even the start of a prefix.
  const std::string first = Prefix(kSwfFirstKeyPrefix), second = Prefix(kSwfSecondKeyPrefix);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString(first.substr(0, 1)));
  EXPECT_TRUE(asked.empty());
  // Keys: each prefix names its table; a key the table lacks is shown as itself.
  texts[second + "OK@" + Prefix(kSwfSecondTextTable)] = u"Fine\rgo";
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString(second + "OK"));
  EXPECT_EQ(asked.back(), second + "OK@" + Prefix(kSwfSecondTextTable));
  EXPECT_EQ(WideAt(F().initialTextWide), u"Fine\ngo");
  EXPECT_EQ(WideAt(F().displayTextWide), u"Fine\ngo");
  // A resolved key leaves the field in the wide form alone: both 8-bit pointers, set by the
  // earlier plain text, must be 0 again.
  EXPECT_EQ(F().initialText, 0u);
  EXPECT_EQ(F().displayText, 0u);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString(first + "NO"));
  EXPECT_EQ(asked.back(), first + "NO@" + Prefix(kSwfFirstTextTable));
  // The key comes back with its prefix, widened character by character, so a missing translation
  // is visible on screen as the raw key.
  EXPECT_EQ(WideAt(F().initialTextWide), std::u16string(first.begin(), first.end()) + u"NO");
}

TEST_F(SwfEditTextTest, SetTextForms) {
  const std::string key = Prefix(kSwfFirstKeyPrefix), words = Prefix(kSwfWordListPrefix), table = Prefix(kSwfTablePrefix);
  // The two colours, the scroll and the changed mark start away from their reset values, so each
  // reset made by SetText shows.
  F().textColor = 0xFF102030u;
  F().currentColor = 0xFFFFFFFFu;
  F().scroll = -2;
  F().changed = 1;
  // Two characters: plain, nothing asked.
  SetText(key.substr(0, 2));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Text(F().displayText), key.substr(0, 2));
  EXPECT_EQ(F().scroll, 0);
  EXPECT_EQ(F().changed, 0);
  EXPECT_EQ(F().currentColor, 0xFF102030u);
  // A key the database lacks shows the key itself.
  SetText(key + "GONE");
  EXPECT_EQ(asked.back(), key + "GONE@" + Prefix(kSwfFirstTextTable));
  EXPECT_EQ(WideAt(F().displayTextWide), std::u16string(key.begin(), key.end()) + u"GONE");
  EXPECT_EQ(F().displayText, 0u);
  // Keep: only the view state changes.
  const uint32_t shown = F().displayTextWide;
  F().scroll = -1;
  SetText("other", 1);
  EXPECT_EQ(F().displayTextWide, shown);
  EXPECT_EQ(F().displayText, 0u);
  EXPECT_EQ(F().scroll, 0);
  // The table form: table name from after the prefix to the comma, the key after it.
  texts["HELLO@" + Prefix(kSwfTableNameStart) + "Opt"] = u"Hi\r!";
  SetText(table + "Opt,HELLO");
  // For "Opt,HELLO" after the prefix, the table is the fixed start plus "Opt" and the key is
  // "HELLO" without any prefix. This differs from the two key prefixes, which stay part of the
  // key.
  EXPECT_EQ(asked.back(), "HELLO@" + Prefix(kSwfTableNameStart) + "Opt");
  EXPECT_EQ(WideAt(F().displayTextWide), u"Hi\n!");
  // The word list: short words in the default table, long ones in a table of their 4th and
  // 5th letters; a word without an entry stays as it is.
  const std::string cat = Prefix(kSwfTextCategory), defaultTable = Prefix(kSwfDefaultWordTable);
  const std::string longTable = Prefix(kSwfWordTableStart) + "ig";  // "Assignment": 4th i, 5th g
  // The prefix is itself the first word of the list and gets looked up like the others; being two
  // characters long, it belongs to the default table.
  present[cat + "/" + words + "/" + defaultTable] = 1;
  present[cat + "/Assignment/" + longTable] = 1;
  texts[words + "@" + defaultTable] = u"<";
  texts["Assignment@" + longTable] = u"Task";
  SetText(words + " Assignment plain");
  // One presence question per word, in text order. "plain" with its five letters still goes to the
  // default table, and as it is not in `present` its own letters end up in the result.
  EXPECT_EQ(presence, (std::vector<std::string>{cat + "/" + words + "/" + defaultTable, cat + "/Assignment/" + longTable,
                                                cat + "/plain/" + defaultTable}));
  const std::string separator = Prefix(kSwfWordSeparator);
  const std::u16string sep(separator.begin(), separator.end());
  EXPECT_EQ(WideAt(F().displayTextWide), u"<" + sep + u"Task" + sep + u"plain");
  // A null text clears both forms.
  SetText("plain text");
  // Plain text replaces the wide form left by the word list, since a wide text that stayed would
  // be drawn in place of the 8-bit one.
  EXPECT_EQ(F().displayTextWide, 0u);
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetTextAt, field, 0, 0);
  EXPECT_EQ(F().displayText, 0u);
  EXPECT_EQ(F().displayTextWide, 0u);
}

TEST_F(SwfEditTextTest, WideTextAndReset) {
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString("start"));
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, field, Wide(u"x\ry"), 0);
  EXPECT_EQ(WideAt(F().displayTextWide), u"x\ny");
  // Setting a wide text drops the 8-bit initial text along with the shown one, so "start" is gone
  // afterwards.
  EXPECT_EQ(F().initialText, 0u);
  EXPECT_EQ(F().displayText, 0u);
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, field, Wide(u""), 0);
  // An empty wide text is held as a null pointer, not as an empty buffer.
  EXPECT_EQ(F().displayTextWide, 0u);
  F().textColor = 0xFF445566u;
  F().currentColor = 0x12345678u;
  // Goes through the virtual slot, the way a caller that knows just the character base would; the
  // current colour returns to the text colour.
  Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(field, kSwfSlotResetText), field);
  EXPECT_EQ(F().currentColor, 0xFF445566u);
}

TEST_F(SwfEditTextTest, ScrollingByLinesInsideTheClipRectangle) {
  SwfEditText& f = F();
  // One of the two bits in the multi-line mask is enough to make the field scroll.
  f.flags = 0x40;
  f.displayText = AllocString("lines");
  // Visible 2 x (30 - 10) = 40 pixels; 100 of text overflow by 60; a line is 2 x 10 = 20: 3 lines.
  f.base.hasClipRect = 1;
  f.base.clipRect[2] = 10.0f;
  f.base.clipRect[3] = 30.0f;
  f.contentHeight = 100.0f;
  f.lineHeight = 10.0f;
  struct Case {
    int8_t from;
    bool result;
    // Scroll counts lines as negative numbers: 0 is the top and -3 the end here. The result tells
    // whether another step the same way remains, not whether this one moved: down from -2 reaches
    // -3 yet returns false, and up from -1 reaches 0 yet returns false.
    int8_t to;
  } down[] = {{0, true, -1}, {-1, true, -2}, {-2, false, -3}, {-3, false, -3}},
    up[] = {{0, false, 0}, {-1, false, 0}, {-2, true, -1}};
  for (const Case& k : down) {
    F().scroll = k.from;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollDownAt, field)), k.result) << int(k.from);
    EXPECT_EQ(F().scroll, k.to);
  }
  EXPECT_EQ(heightArgs.back(), 10.0f);
  for (const Case& k : up) {
    F().scroll = k.from;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollUpAt, field)), k.result) << int(k.from);
    EXPECT_EQ(F().scroll, k.to);
  }
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextIsScrollableAt, field)));
  F().contentHeight = 42.0f;  // 2 over: not more than the margin
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextIsScrollableAt, field)));
  F().scroll = 0;
  // The text still overflows by 2 pixels, but a field that does not count as scrollable refuses
  // the step too.
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollDownAt, field)));
  // Without a clip rectangle every step succeeds; without the multi-line flags none does.
  F().base.hasClipRect = 0;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextIsScrollableAt, field)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollUpAt, field)));
  // Without a rectangle there is no limit at the top either, so scrolling up from 0 goes on to a
  // positive value.
  EXPECT_EQ(F().scroll, 1);
  // This bit lies outside the multi-line mask, so the step fails and leaves the scroll untouched.
  F().flags = 0x80;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollDownAt, field)));
  EXPECT_EQ(F().scroll, 1);
}

TEST_F(SwfEditTextTest, CopyDuplicatesTheTextsAndDestructionFreesThem) {
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt, field, AllocString("hp"));
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString("100"));
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, field, Wide(u"wide"), 0);
  F().flags = 0x61;
  F().fontId = 77;
  F().scroll = -3;
  F().changed = 1;
  F().contentHeight = 55.0f;
  F().textColor = 0xFF00FF00u;
  F().textMatrix.tx = 4.5f;
  const uint32_t copy = AllocFilled(sizeof(SwfEditText));
  // The target is raw memory to the copy constructor; the fill exposes members it neither copies
  // nor sets.
  memory::FillGuest(copy, 0xEE, sizeof(SwfEditText));
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfEditTextCopyConstructAt, copy, field);
  const SwfEditText& k = memory::Ref<SwfEditText>(copy);
  EXPECT_EQ(k.base.id, 0x4321);
  EXPECT_EQ(k.base.vtable, SwfEditTextOps::Vtable());
  EXPECT_EQ(k.flags, 0x61u);
  EXPECT_EQ(k.fontId, 77);
  // View state does not travel with the copy: scroll, changed mark and content height start as in
  // a new field, although the source holds -3, 1 and 55. The height must be measured again.
  EXPECT_EQ(k.scroll, 0);
  EXPECT_EQ(k.changed, 0);
  EXPECT_EQ(k.contentHeight, kSwfTextUnknownHeight());
  EXPECT_EQ(k.textColor, 0xFF00FF00u);
  EXPECT_EQ(k.textMatrix.tx, 4.5f);
  EXPECT_EQ(Text(k.variableName), "hp");
  EXPECT_NE(k.variableName, F().variableName);
  EXPECT_EQ(WideAt(k.displayTextWide), u"wide");
  // Texts and name are duplicated, as each field frees its own; a shared pointer would be freed
  // twice.
  EXPECT_NE(k.displayTextWide, F().displayTextWide);
  EXPECT_EQ(k.initialText, 0u);
  const std::vector<uint32_t> held = {k.displayTextWide, k.variableName};
  // Cleared here because the earlier setters and the copy may already have added entries.
  freed.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(copy, kSwfSlotDelete), copy, 1);
  // The texts go first, then the name, and the object last because flag 1 asks for its memory to
  // be freed as well. The zeros are the text forms this copy does not hold: their null pointers
  // are handed to the free routine too.
  EXPECT_EQ(freed, (std::vector<uint32_t>{0, held[0], 0, 0, held[1], copy}));
}


// ---- Drawing ----
// The text layer, the output size, the conversions and the colour transform are faked: each
// records what it gets. Conversions: x pixels 3v, y pixels 5v (from the fixture), screen
// width 4v + 0.6 and screen height 2v + 0.7, so that the rounding before truncation shows.
class SwfEditTextDrawTest : public SwfEditTextTest {
 protected:
  // One record serves both families of drawing routines. The line routines fill width, clip edges
  // and line height and leave the count 0; the single-line ones fill the count and leave the
  // others 0.
  struct TextCall {
    std::string routine, text;
    int32_t x, y, width, clipTop, clipBottom, lineHeight, count;
  };
  void SetUp() override {
    SwfEditTextTest::SetUp();
    // The planted constants differ from the header's values and from the rounding half, so a draw
    // that used a fixed number or the wrong constant would miss the expected pixels.
    PlantF32(kSwfEditTextHalf.kAddress, 0.25f);
    PlantF32(kSwfEditTextBaselineFactor.kAddress, 1.5f);
    PlantF32(kSwfEditTextWideShiftX.kAddress, 30.0f);
    PlantF32(kSwfEditTextWideShiftY.kAddress, 6.0f);
    PlantU32(kSwfEditTextLargeLineAdvance.kAddress, 26);
    // Three consecutive words, one font per height step in the order 300, 320, 420, with distinct
    // values so that the style call shows which one was picked.
    PlantU32(0x2C3004, 0x11110001);
    PlantU32(0x2C3008, 0x22220002);
    PlantU32(0x2C300C, 0x33330003);
    // Logged because it is the first recorded call of a draw that has text: a lone "width" means
    // the field was rejected at its edges, an empty log that there was no text.
    Fake<Cdecl, int32_t()>(0x13FCF9, [this] { calls.push_back("width"); return 700; });
    Fake<Cdecl, int32_t()>(0x13FD02, [] { return 500; });
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [](float v) { return 4 * v + 0.6f; });
    Fake<Cdecl, float(float)>(0x68CB4, [](float v) { return 2 * v + 0.7f; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                       [this](uint32_t t, uint32_t colour, uint8_t flag) {
                                                         colourArgs = {t, colour, flag};
                                                         return 0xC8643216u;
                                                       });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t font, int32_t layer,
                                                                            uint32_t colour, int32_t alpha) {
      calls.push_back("style");
      styleArgs = {font, uint32_t(layer), colour, uint32_t(alpha)};
    });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(0x1402C8, [this](int32_t l, int32_t t, int32_t r, int32_t b) {
      calls.push_back("position");
      positionArgs = {l, t, r, b};
    });
    Fake<Cdecl, void()>(0x140307, [this] { calls.push_back("state"); });
    const std::pair<uint32_t, const char*> lines[] = {
        {0x3DA57, "wide left"},          {0x3D750, "wide centre"},
        {mainloop::kDrawWTextAlignedRightAt, "wide right"}, {mainloop::kDrawTextWrappedAt, "narrow left"},
        {mainloop::kDrawTextAlignedAt, "narrow centre"},    {mainloop::kDrawTextAlignedRightAt, "narrow right"}};
    for (const auto& [at, name] : lines)
      Fake<Cdecl, int32_t(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
          at, [this, name = std::string(name)](int32_t x, int32_t y, uint32_t text, int32_t w, int32_t top,
                                               int32_t bottom, int32_t h) {
            calls.push_back("line");
            drawn.push_back({name, Seen(name, text), x, y, w, top, bottom, h, 0});
            const size_t k = drawn.size() - 1;
            // A line routine returns the height it used. Tests list these in `heights` to imitate
            // wrapping; beyond the list a line counts as one row.
            return k < heights.size() ? heights[k] : h;
          });
    const std::pair<uint32_t, const char*> singles[] = {
        {0x3DA52, "wide left"},         {mainloop::kDrawWTextCenteredAt, "wide centre"},
        {mainloop::kDrawWTextRightAt, "wide right"}, {0x3E449, "narrow left"},
        {0x3D9A4, "narrow centre"},     {mainloop::kDrawTextRightAt, "narrow right"}};
    for (const auto& [at, name] : singles)
      Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(
          at, [this, name = std::string(name)](int32_t x, int32_t y, uint32_t text, int32_t count) {
            calls.push_back("single");
            drawn.push_back({name, Seen(name, text), x, y, 0, 0, 0, 0, count});
          });
    parent = Alloc(sizeof(SwfMatrix));
    // The parent doubles and then moves by 7 and 3, so a point (20, 30) of the field becomes (47,
    // 63).
    memory::Ref<SwfMatrix>(parent) = SwfMatrix{2.0f, 0.0f, 0.0f, 2.0f, 7.0f, 3.0f};
    transform = Alloc(sizeof(SwfColorTransform));
    SwfEditText& f = F();
    f.textMatrix = SwfMatrix{1.5f, 0.0f, 0.0f, 1.5f, 10.0f, 20.0f};
    f.bounds[1] = 40.0f;
    f.fontHeight = 320;
    f.lineHeight = 4.4f;  // 22 pixels a line
    f.widthPixels = 222;
    f.currentColor = 0x7F3A5C1E;
  }
  // Copies the text at the moment of the call, so the record does not depend on what the buffer
  // holds afterwards. Wide texts are narrowed unit by unit, which is enough for the ASCII used
  // here.
  std::string Seen(const std::string& routine, uint32_t text) {
    if (routine.rfind("wide", 0) != 0) return core::GuestText(text);
    std::string s;
    for (uint16_t u : WideAt(text)) s.push_back(char(u));
    return s;
  }
  void Draw() {
    // The entry argument is a filler that no check reads.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kSwfEditTextDrawAt, field, 0x5A5A5A5Au, parent,
                                                                  transform);
  }

  uint32_t parent = 0, transform = 0;
  std::vector<std::string> calls;
  std::vector<TextCall> drawn;
  std::vector<int32_t> heights;
  std::vector<uint32_t> colourArgs, styleArgs;
  std::vector<int32_t> positionArgs;
};

TEST_F(SwfEditTextDrawTest, MultiLineFieldDrawsEachLineBelowTheLast) {
  F().flags = 0x40;
  F().align = 2;
  F().displayText = AllocString("ab\n\ncd");
  heights = {22, 66};  // the last line wraps into three rows
  Draw();
  // Centre: x offset 10 + 40 x 0.25 = 20, y offset 20 x 1.5 = 30; in the parent 47 and 63;
  // screen 188.6 and 126.7, rounded by 0.5 then truncated.
  EXPECT_EQ(calls, (std::vector<std::string>{"width", "style", "line", "line", "state"}));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].routine, "narrow centre");
  EXPECT_EQ(drawn[0].text, "ab");
  EXPECT_EQ(drawn[0].x, 189);
  EXPECT_EQ(drawn[0].y, 127);
  EXPECT_EQ(drawn[0].width, 222);
  EXPECT_EQ(drawn[0].clipTop, 0);
  EXPECT_EQ(drawn[0].clipBottom, 500);
  EXPECT_EQ(drawn[0].lineHeight, 22);
  // The empty line between them advances too.
  EXPECT_EQ(drawn[1].text, "cd");
  // Two lines of 22 pixels lie above "cd", the drawn one and the empty one: 127 + 44 = 171.
  EXPECT_EQ(drawn[1].y, 171);
  EXPECT_EQ(drawn[1].x, 189);
  EXPECT_EQ(core::GuestText(F().displayText), "ab\n\ncd");
  // The sum of what the lines used: 22 for "ab", 22 for the empty line and 66 for the wrapped one.
  EXPECT_EQ(F().contentHeight, 110.0f);
  // Colour 0xC8643216 halved into alpha, blue, green, red; the 320 font; layer 5.
  EXPECT_EQ(colourArgs, (std::vector<uint32_t>{transform, field + uint32_t(offsetof(SwfEditText, currentColor)), 1}));
  // The halves are 0xC8 to 0x64, 0x64 to 0x32, 0x32 to 0x19 and 0x16 to 0x0B, and red and blue
  // change places. Alpha is passed a second time as its own argument.
  EXPECT_EQ(styleArgs, (std::vector<uint32_t>{0x22220002, 5, 0x640B1932, 0x64}));
  // A known height is kept.
  drawn.clear();
  // With the list empty the three lines would now add up to 66, so a stored 110 shows that the
  // height was not measured again.
  heights.clear();
  Draw();
  EXPECT_EQ(F().contentHeight, 110.0f);
}

TEST_F(SwfEditTextDrawTest, SingleLineFieldInsideItsClipRectangleOnTheWideDisplay) {
  SwfEditText& f = F();
  f.align = 1;
  f.fontHeight = 420;
  f.scroll = -2;
  // The text starts at -105.3 on screen, so it needs a known height that reaches below the top
  // edge; with 300 it ends at 194.7 and is drawn.
  f.contentHeight = 300.0f;
  f.base.hasClipRect = 1;
  f.base.clipRect[0] = 10.0f;
  f.base.clipRect[1] = 100.0f;
  f.base.clipRect[2] = 20.0f;
  f.base.clipRect[3] = 80.0f;
  f.displayTextWide = Wide(u"Score");
  state::FrontEndWideScreen = 1;
  Draw();
  // The flag is global state outside the field, so it is put back before the checks, where a fatal
  // assertion could leave the test early.
  state::FrontEndWideScreen = 0;
  // Right: x 10 + 40 = 50, then 30 wider: 80; y 30 - 2 x 26 (the large step's advance) - 6 =
  // -28; in the parent 167 and -53; screen 668.6 and -105.3.
  EXPECT_EQ(calls, (std::vector<std::string>{"width", "style", "position", "single", "state"}));
  // The rectangle is stored as left, right, top, bottom but passed as left, top, right, bottom: 10
  // x 3, 20 x 5, 100 x 3, 80 x 5.
  EXPECT_EQ(positionArgs, (std::vector<int32_t>{30, 100, 300, 400}));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].routine, "wide right");
  EXPECT_EQ(drawn[0].text, "Score");
  EXPECT_EQ(drawn[0].x, 669);
  // Adding 0.5 to -105.3 gives -104.8, and truncation goes toward zero, so the result is -104 and
  // not -105.
  EXPECT_EQ(drawn[0].y, -104);
  EXPECT_EQ(drawn[0].count, 5);
  EXPECT_EQ(styleArgs[0], 0x33330003u);
  EXPECT_EQ(F().contentHeight, 300.0f);
}

TEST_F(SwfEditTextDrawTest, EachAlignmentAndFormTakesItsRoutine) {
  // Indexed by the align value, so 1 is right and 2 is centre.
  const char* names[] = {"left", "right", "centre"};
  F().displayText = AllocString("Go");
  F().fontHeight = 300;
  for (uint32_t flags : {0x00u, 0x20u, 0x40u})
    for (bool wide : {false, true})
      for (uint8_t align = 0; align < 3; ++align) {
        drawn.clear();
        F().flags = flags;
        F().align = align;
        // The 8-bit text stays set throughout, so the wide cases also show that the wide form wins
        // when both exist.
        F().displayTextWide = wide ? Wide(u"Go") : 0;
        Draw();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].routine, std::string(wide ? "wide " : "narrow ") + names[align]) << flags;
        EXPECT_EQ(drawn[0].text, "Go");
        // The single-line routines get the number of characters, 2 for "Go"; with either
        // multi-line bit the line routines run and the record keeps 0.
        EXPECT_EQ(drawn[0].count, flags ? 0 : 2);
        EXPECT_EQ(styleArgs[0], 0x11110001u);
      }
}

TEST_F(SwfEditTextDrawTest, NothingIsDrawnWithoutTextOffScreenOrOutsideTheEdges) {
  // No text in either form, or empty texts.
  Draw();
  F().displayText = AllocString("");
  F().displayTextWide = Wide(u"");
  Draw();
  EXPECT_TRUE(calls.empty());
  F().displayText = AllocString("Go");
  // A clip edge off the 700 x 500 output: each edge below 0 and beyond the size. Pixel edges are
  // 3x and 5x the stage units.
  struct Clip {
    float left, right, top, bottom;
    bool drawn;
  } clips[] = {{0, 700 / 3.0f, 0, 100, true},    {-1, 10, 0, 10, false}, {0, 234, 0, 10, false},
               {0, 10, -1, 10, false},          {0, 10, 101, 10, false}, {0, 10, 0, -1, false},
               {0, 10, 0, 101, false}};
  F().base.hasClipRect = 1;
  for (const Clip& k : clips) {
    calls.clear();
    F().base.clipRect[0] = k.left;
    F().base.clipRect[1] = k.right;
    F().base.clipRect[2] = k.top;
    F().base.clipRect[3] = k.bottom;
    Draw();
    // Five calls are width, style, position, the text and state.
    EXPECT_EQ(calls.size(), k.drawn ? 5u : 1u) << k.left << " " << k.right << " " << k.top << " " << k.bottom;
  }
  // Vertically, with the y offset t: 1.5 t in the field, 3 t + 3 in the parent, screen y
  // 6 t + 6.7 (no clip rectangle: edges 0 and 500).
  F().base.hasClipRect = 0;
  struct Vertical {
    float t, content;
    bool drawn;
  } vertical[] = {
      {10.0f, 1.0f, true},      // 66.7
      {82.0f, 1.0f, true},      // 498.7: above the bottom edge
      {83.0f, 1.0f, false},     // 504.7: below it
      {-34.0f, 197.0f, false},  // -197.3, ending at -0.3: above the top edge
      {-34.0f, 198.0f, true},   // ending at 0.7
      {-34.0f, -1.0f, true},    // an unknown height never hides the field
  };
  for (const Vertical& k : vertical) {
    calls.clear();
    F().textMatrix.ty = k.t;
    F().contentHeight = k.content;
    Draw();
    // One call fewer than with a clip rectangle, since no position is set.
    EXPECT_EQ(calls.size(), k.drawn ? 4u : 1u) << k.t << " " << k.content;
  }
}

}  // namespace
}  // namespace frontend
