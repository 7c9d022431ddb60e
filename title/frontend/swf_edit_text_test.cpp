#include "title/frontend/swf_edit_text.h"

#include <map>
#include <string>
#include <vector>

#include "title/core/guest_text.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SwfEditTextTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    // The keyed text query answers from `texts` by (key, table) and records each question.
    const uint32_t lookup = Alloc(16);
    PlantU32(lookup, MakeVtable({0, 0, swf_testing::SwfTestEntry(0)}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(swf_testing::SwfTestEntry(0), [this](uint32_t, uint32_t key, uint32_t table) {
      const std::string k = core::GuestText(key), t = core::GuestText(table);
      asked.push_back(k + "@" + t);
      auto it = texts.find(k + "@" + t);
      return it == texts.end() ? 0u : Wide(it->second);
    });
    Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
    // Key records carry the name they were made from; the presence query answers from
    // `present` and records the three names.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t name) {
      memory::Store32(record, name);
      memory::Store32(record + 4, 1);
      return record;
    });
    const uint32_t db = Alloc(16);
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(1)}));
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        swf_testing::SwfTestEntry(1), [this](uint32_t, uint32_t a, uint32_t b, uint32_t c3) {
          const std::string k = core::GuestText(memory::Load32(a)) + "/" + core::GuestText(memory::Load32(b)) + "/" +
                                core::GuestText(memory::Load32(c3));
          presence.push_back(k);
          return uint8_t(present.count(k) ? 1 : 0);
        });
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Cdecl, float(float)>(0x68CB4, [this](float v) {
      heightArgs.push_back(v);
      return 2.0f * v;
    });
    Fake<Cdecl, int32_t(float)>(0x68AD9, [](float v) { return int32_t(v * 3); });
    Fake<Cdecl, int32_t(float)>(0x68B97, [](float v) { return int32_t(v * 5); });
    field = Alloc(sizeof(SwfEditText));
    memory::FillGuest(field, 0xEE, sizeof(SwfEditText));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfEditTextConstructAt, field, 0x4321);
  }
  uint32_t Wide(const std::u16string& s) {
    const uint32_t at = Alloc(2 * uint32_t(s.size() + 1));
    for (size_t i = 0; i < s.size(); ++i) PlantU16(at + 2 * uint32_t(i), s[i]);
    return at;
  }
  std::u16string WideAt(uint32_t at) {
    std::u16string s;
    for (; at && memory::Load16(at); at += 2) s.push_back(memory::Load16(at));
    return s;
  }
  SwfEditText& F() { return memory::Ref<SwfEditText>(field); }
  void SetText(const std::string& s, uint8_t keep = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetTextAt, field, AllocString(s), keep);
  }
  std::string Prefix(uint32_t text) { return core::GuestText(text); }

  uint32_t field = 0;
  std::map<std::string, std::u16string> texts;
  std::map<std::string, int> present;
  std::vector<std::string> asked, presence;
  std::vector<float> heightArgs;
};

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

TEST_F(SwfEditTextTest, FontHeightSnapsToThreeSteps) {
  struct Case {
    uint16_t height, snapped;
    float baseline;
  } cases[] = {{240, 300, kSwfBaseline300()}, {300, 300, kSwfBaseline300()}, {301, 320, kSwfBaseline320()},
               {320, 320, kSwfBaseline320()}, {321, 420, kSwfBaseline420()}, {1000, 420, kSwfBaseline420()}};
  for (const Case& k : cases) {
    Call<Thiscall, void(uint32_t, uint16_t)>(kSwfEditTextSetFontHeightAt, field, k.height);
    const float scale = float(k.snapped) * kSwfFontScale();
    EXPECT_EQ(F().fontHeight, k.snapped) << k.height;
    EXPECT_FLOAT_EQ(F().textMatrix.a, scale);
    EXPECT_FLOAT_EQ(F().textMatrix.d, scale);
    EXPECT_FLOAT_EQ(F().textMatrix.ty, scale - k.baseline);
    EXPECT_FLOAT_EQ(F().lineHeight, scale * k.snapped * kSwfLineFactor());
  }
}

TEST_F(SwfEditTextTest, BoundsLayoutAndVariableName) {
  Call<Thiscall, void(uint32_t, float, float, float, float)>(kSwfEditTextSetBoundsAt, field, 10.0f, 110.0f, 5.0f, 25.0f);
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
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt, field, 0);
  EXPECT_EQ(F().variableName, held);
  EXPECT_EQ(Text(held), "score");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SwfCharacterSlotAddress(field, kSwfSlotVariableName), field)), held);
}

TEST_F(SwfEditTextTest, InitialTextPlainOrKeyed) {
  F().changed = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString("a\rb\r"));
  EXPECT_EQ(Text(F().initialText), "a\nb\n");
  EXPECT_EQ(Text(F().displayText), "a\nb\n");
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
  EXPECT_EQ(F().initialText, 0u);
  EXPECT_EQ(F().displayText, 0u);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString(first + "NO"));
  EXPECT_EQ(asked.back(), first + "NO@" + Prefix(kSwfFirstTextTable));
  EXPECT_EQ(WideAt(F().initialTextWide), std::u16string(first.begin(), first.end()) + u"NO");
}

TEST_F(SwfEditTextTest, SetTextForms) {
  const std::string key = Prefix(kSwfFirstKeyPrefix), words = Prefix(kSwfWordListPrefix), table = Prefix(kSwfTablePrefix);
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
  EXPECT_EQ(asked.back(), "HELLO@" + Prefix(kSwfTableNameStart) + "Opt");
  EXPECT_EQ(WideAt(F().displayTextWide), u"Hi\n!");
  // The word list: short words in the default table, long ones in a table of their 4th and
  // 5th letters; a word without an entry stays as it is.
  const std::string cat = Prefix(kSwfTextCategory), defaultTable = Prefix(kSwfDefaultWordTable);
  const std::string longTable = Prefix(kSwfWordTableStart) + "ig";  // "Assignment": 4th i, 5th g
  present[cat + "/" + words + "/" + defaultTable] = 1;
  present[cat + "/Assignment/" + longTable] = 1;
  texts[words + "@" + defaultTable] = u"<";
  texts["Assignment@" + longTable] = u"Task";
  SetText(words + " Assignment plain");
  EXPECT_EQ(presence, (std::vector<std::string>{cat + "/" + words + "/" + defaultTable, cat + "/Assignment/" + longTable,
                                                cat + "/plain/" + defaultTable}));
  const std::string separator = Prefix(kSwfWordSeparator);
  const std::u16string sep(separator.begin(), separator.end());
  EXPECT_EQ(WideAt(F().displayTextWide), u"<" + sep + u"Task" + sep + u"plain");
  // A null text clears both forms.
  SetText("plain text");
  EXPECT_EQ(F().displayTextWide, 0u);
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetTextAt, field, 0, 0);
  EXPECT_EQ(F().displayText, 0u);
  EXPECT_EQ(F().displayTextWide, 0u);
}

TEST_F(SwfEditTextTest, WideTextAndReset) {
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt, field, AllocString("start"));
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, field, Wide(u"x\ry"), 0);
  EXPECT_EQ(WideAt(F().displayTextWide), u"x\ny");
  EXPECT_EQ(F().initialText, 0u);
  EXPECT_EQ(F().displayText, 0u);
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, field, Wide(u""), 0);
  EXPECT_EQ(F().displayTextWide, 0u);
  F().textColor = 0xFF445566u;
  F().currentColor = 0x12345678u;
  Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(field, kSwfSlotResetText), field);
  EXPECT_EQ(F().currentColor, 0xFF445566u);
}

TEST_F(SwfEditTextTest, ScrollingByLinesInsideTheClipRectangle) {
  SwfEditText& f = F();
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
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollDownAt, field)));
  // Without a clip rectangle every step succeeds; without the multi-line flags none does.
  F().base.hasClipRect = 0;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextIsScrollableAt, field)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kSwfEditTextScrollUpAt, field)));
  EXPECT_EQ(F().scroll, 1);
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
  const uint32_t copy = Alloc(sizeof(SwfEditText));
  memory::FillGuest(copy, 0xEE, sizeof(SwfEditText));
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfEditTextCopyConstructAt, copy, field);
  const SwfEditText& k = memory::Ref<SwfEditText>(copy);
  EXPECT_EQ(k.base.id, 0x4321);
  EXPECT_EQ(k.base.vtable, SwfEditTextOps::Vtable());
  EXPECT_EQ(k.flags, 0x61u);
  EXPECT_EQ(k.fontId, 77);
  EXPECT_EQ(k.scroll, 0);
  EXPECT_EQ(k.changed, 0);
  EXPECT_EQ(k.contentHeight, kSwfTextUnknownHeight());
  EXPECT_EQ(k.textColor, 0xFF00FF00u);
  EXPECT_EQ(k.textMatrix.tx, 4.5f);
  EXPECT_EQ(Text(k.variableName), "hp");
  EXPECT_NE(k.variableName, F().variableName);
  EXPECT_EQ(WideAt(k.displayTextWide), u"wide");
  EXPECT_NE(k.displayTextWide, F().displayTextWide);
  EXPECT_EQ(k.initialText, 0u);
  const std::vector<uint32_t> held = {k.displayTextWide, k.variableName};
  freed.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(copy, kSwfSlotDelete), copy, 1);
  EXPECT_EQ(freed, (std::vector<uint32_t>{0, held[0], 0, 0, held[1], copy}));
}

}  // namespace
}  // namespace frontend
