#include "title/main/fonts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "host/runtime/trap.h"
#include "host/testing/guest_test.h"
#include "title/core/test_packs.h"
#include "title/main/entries.h"
#include "title/platform/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;

// A synthetic font item: glyph 0 blank (advance 3), glyph 1 'A' (advance 10), glyph 2 'B'
// (advance 7), glyph 3 for code 0x263A (advance 12), glyph 4 '-' (advance 4); 'B' after 'A'
// and after 'B' kerns by the given amount. Codes without a glyph map to -1.
class FontsTest : public testing_guest::GuestTest {
 protected:
  uint32_t font = 0;
  void SetUp() override {
    GuestTest::SetUp();
    font = Alloc(2048);
    Font f{};
    f.glyphCount = 5;
    f.glyphs = 540;
    f.kerning = 540 + 5 * 16;
    f.texture = 600;
    for (int16_t& m : f.map) m = -1;
    f.map[uint8_t('A')] = 1;
    f.map[uint8_t('B')] = 2;
    f.map[uint8_t('-')] = 4;
    memory::CopyToGuest(font, &f, sizeof f);
    const FontGlyph glyphs[5] = {{0, 0, 0, 0, 0, 0, 3, -1}, {'A', 0, 10, 2, 18, 0, 10, -1},
                                 {'B', 0, 7, 0, 16, 0, 7, 0}, {0x263A, 0, 12, 0, 16, 0, 12, -1},
                                 {'-', 0, 4, 0, 16, 0, 4, -1}};
    memory::CopyToGuest(font + 540, glyphs, sizeof glyphs);
    // Relocated by hand: the tests read the tables at their addresses.
    memory::Store32(font + 8, font + 540);
    memory::Store32(font + 12, font + 620);
    memory::Store32(font + 16, font + 700);
    SetPairs(1);
  }
  void SetPairs(int16_t amount) {
    const KerningPair pairs[3] = {{1, 2, amount}, {2, 2, amount}, {0, 3, 5}};
    memory::CopyToGuest(font + 620, pairs, sizeof pairs);
  }
  int32_t W(const std::u16string& s, int32_t count = kWholeText) {
    const uint32_t a = Alloc(2 * uint32_t(s.size()) + 2);
    for (size_t i = 0; i <= s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), i < s.size() ? s[i] : 0);
    return Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D605, font, a, count);
  }
  int32_t N(const std::string& s, int32_t count = kWholeText) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D550, font, AllocString(s), count);
  }
};

TEST_F(FontsTest, MeasuresWithKerningInSixteenths) {
  struct Case {
    std::u16string text;
    int32_t count, full, width;
  } cases[] = {
      {u"", kWholeText, 0, 0},
      {u"AB", 0, 0, 0},
      {u"AB", kWholeText, 0, 17},       // one half-unit pair rounds away
      {u"ABB", kWholeText, 0, 25},      // two half units make one
      {u"ABB", kWholeText, 1, 26},      // full kerning
      {u"A\nB", kWholeText, 0, 17},     // the newline keeps the previous glyph
      {u"ABB", 2, 0, 17},
      {u"\u263A", kWholeText, 0, 12},   // searched in the glyph table
      {u"\u263B", kWholeText, 0, 3},    // not there: the blank glyph
      {u"Z", kWholeText, 0, 4},         // no glyph below 256: the glyph of '-'
  };
  for (const Case& k : cases) {
    FullKerningFlag = uint8_t(k.full);
    EXPECT_EQ(W(k.text, k.count), k.width) << k.width;
  }
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D6E9, font, 0u, 0)), 0);
}

TEST_F(FontsTest, NegativeKerningRoundsDown) {
  SetPairs(-1);
  EXPECT_EQ(W(u"AB"), 16);  // 17 - 1/2
}

// Advances 10 + 3 x 7 and three pairs of 6: half of each without full kerning, all of it with.
TEST_F(FontsTest, KerningOfSeveralUnitsAddsHalfOrAllOfEachPair) {
  SetPairs(6);
  FullKerningFlag = 0;
  EXPECT_EQ(W(u"ABBB"), 31 + 9);
  FullKerningFlag = 1;
  EXPECT_EQ(W(u"ABBB"), 31 + 18);
  FullKerningFlag = 0;
}

TEST_F(FontsTest, NarrowTextUsesTheMapForEveryCode) {
  EXPECT_EQ(N("AB"), 17);
  EXPECT_EQ(N("Z"), 3);        // no '-' replacement in 8-bit text
  EXPECT_EQ(N("ZB"), 10);      // and no kerning after a missing code
  EXPECT_EQ(N("A\nB"), 3 + 17);  // code 10 is looked up like any other
  EXPECT_EQ(N(""), 0);
}

TEST_F(FontsTest, RelocationAddsTheItemAddressAndPreparesTheTexture) {
  memory::Store32(font + 8, 540);
  memory::Store32(font + 12, 620);
  memory::Store32(font + 16, 700);
  uint32_t prepared = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x73EE3, [&](uint32_t t) {
    prepared = t;
    return 1u;
  });
  Call<Cdecl, uint32_t(uint32_t)>(0x3D44A, font);
  EXPECT_EQ(prepared, font + 700);
  EXPECT_EQ(memory::Load32(font + 8), font + 540);
  EXPECT_EQ(memory::Load32(font + 12), font + 620);
  // The reference glyph 33 gives the line height.
  const FontGlyph reference{'!', 0, 4, 3, 21, 0, 4, -1};
  memory::CopyToGuest(font + 540 + 33 * 16, &reference, sizeof reference);
  CurrentFont = font;
  EXPECT_EQ((Call<Cdecl, int32_t()>(0x3D986)), 18);
}

TEST_F(FontsTest, StyleOpensAChainAndColourWithKeepLeavesTheState) {
  std::vector<uint32_t> styles, colours;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(
      platform::kSetTextCommandStyleAt,
      [&](uint32_t f, int32_t layer, uint32_t grouped, uint32_t colour) {
        EXPECT_EQ(layer, 6);
        EXPECT_EQ(grouped, 0u);
        styles.push_back(colour);
      });
  Fake<Cdecl, void(uint32_t)>(platform::kSelectFontCommandAt, [&](uint32_t colour) { colours.push_back(colour); });
  Call<Cdecl, void(uint32_t)>(0x3D46F, 0x1234u);
  EXPECT_EQ(memory::Load32(0x2C102C), 0x1234u);
  Call<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, font, 6, 0xFF0000FFu, -1);
  EXPECT_EQ(uint32_t(CurrentFont), font);
  EXPECT_EQ(TextCharacterBudget, 100000);
  IconAlphaCopy = 33;
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetTextColourAt, 0x80FFFFFFu, 5, 1u);
  EXPECT_EQ(uint32_t(TextColour), 0xFF0000FFu);
  EXPECT_EQ(IconAlpha, -1);
  EXPECT_EQ(IconAlphaCopy, 33);
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetTextColourAt, 0x80FFFFFFu, 5, 0u);
  EXPECT_EQ(uint32_t(TextColour), 0x80FFFFFFu);
  EXPECT_EQ(IconAlpha, 5);
  EXPECT_EQ(IconAlphaCopy, 5);
  EXPECT_EQ(styles, std::vector<uint32_t>{0xFF0000FFu});
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x80FFFFFFu, 0x80FFFFFFu}));
}

// The text state lives in the title's words: the current font, the colour and the two icon
// alpha words.
TEST_F(FontsTest, TheTextStateWordsOfTheImage) {
  memory::Store32(0x2C102C, 0x11111111u);
  Call<Cdecl, void(uint32_t)>(0x3D46F, font);
  EXPECT_EQ(memory::Load32(0x2C102C), font);
  EXPECT_EQ(c.esp, kStackTop);
  // The colour goes on to the platform's text state.
  std::vector<uint32_t> handed;
  Fake<Cdecl, void(uint32_t)>(platform::kSelectFontCommandAt, [&](uint32_t a) { handed.push_back(a); });
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x3D59B, 0x40302010u, 77, 0u);
  EXPECT_EQ(handed, std::vector<uint32_t>{0x40302010u});
  EXPECT_EQ(memory::Load32(0x2C1030), 0x40302010u);
  EXPECT_EQ(memory::Load32(0x1DE2D8), 77u);
  EXPECT_EQ(memory::Load32(0x1DE2DC), 77u);
}

// A font item of the player's disc as the file holds it: 5 glyphs at +540, 3 kerning pairs at
// +620, the texture record at +640, 704 bytes in all.
std::vector<uint8_t> FontFile(const std::function<void(Font&, std::vector<uint8_t>&)>& damage = {}) {
  std::vector<uint8_t> b(704, 0);
  Font f{};
  f.glyphCount = 5;
  f.glyphs = 540;
  f.kerning = 620;
  f.texture = 640;
  for (int16_t& m : f.map) m = int16_t(0x8000);
  f.map[uint8_t('A')] = 1;
  f.map[uint8_t('B')] = 2;
  const FontGlyph glyphs[5] = {{0, 0, 0, 0, 0, 0, 3, -1}, {'A', 0, 10, 2, 18, 0, 10, -1}, {'B', 0, 7, 0, 16, 0, 7, 0},
                               {'C', 0, 12, 0, 16, 0, 12, 2}, {'-', 0, 4, 0, 16, 0, 4, -1}};
  std::memcpy(b.data() + 540, glyphs, sizeof glyphs);
  if (damage) damage(f, b);
  std::memcpy(b.data(), &f, sizeof f);
  return b;
}

// A damaged font of the player's disc is fixed up as the title has it, and named in the log
// with its pack and what is wrong with it, once.
TEST_F(FontsTest, ADamagedFontIsNamedWithItsPackOnce) {
  std::vector<uint32_t> prepared;
  Fake<Cdecl, uint32_t(uint32_t)>(0x73EE3, [&](uint32_t t) {
    prepared.push_back(t);
    return 0u;
  });
  const struct {
    const char* item;
    std::function<void(Font&, std::vector<uint8_t>&)> damage;
    const char* says;
  } cases[] = {
      {"dmg_cut.trc", [](Font&, std::vector<uint8_t>& b) { b.resize(300); },
       "it holds 300 bytes, fewer than its 532-byte header"},
      {"dmg_count.trc", [](Font& f, std::vector<uint8_t>&) { f.glyphCount = -3; }, "its glyph count is -3"},
      {"dmg_glyphs.trc", [](Font& f, std::vector<uint8_t>&) { f.glyphCount = 40; },
       "its table of 40 glyphs at +540 runs past its 704 bytes"},
      {"dmg_kerning.trc", [](Font& f, std::vector<uint8_t>&) { f.kerning = 5000; },
       "its kerning table at +5000 lies past its 704 bytes"},
      {"dmg_texture.trc", [](Font& f, std::vector<uint8_t>&) { f.texture = 690; },
       "its texture record at +690 lies past its 704 bytes"},
      {"dmg_map.trc", [](Font& f, std::vector<uint8_t>&) { f.map[90] = 9; }, "code 90 maps to glyph 9 of its 5"},
      {"dmg_pair.trc", [](Font&, std::vector<uint8_t>& b) { b[540 + 16 * 3 + 14] = 200; },
       "glyph 3's kerning pair 200 lies past its 704 bytes"},
  };
  runtime::ForgetDamagedFiles();
  for (const auto& k : cases) {
    const std::vector<uint8_t> file = FontFile(k.damage);
    const uint32_t at = testing_packs::PlantPendingItem(*this, "fonts_pack", k.item, file);
    for (int round = 0; round < 2; ++round) {
      PlantBytes(at, file);
      prepared.clear();
      Call<Cdecl, uint32_t(uint32_t)>(0x3D44A, at);
      // The title's fix-up is done all the same.
      Font expected{};
      std::memcpy(&expected, file.data(), std::min(file.size(), sizeof expected));
      EXPECT_EQ(prepared, std::vector<uint32_t>{at + expected.texture}) << k.item;
      EXPECT_EQ(memory::Load32(at + 8), at + expected.glyphs) << k.item;
      EXPECT_EQ(memory::Load32(at + 12), at + expected.kerning) << k.item;
      EXPECT_EQ(memory::Load32(at + 16), at + expected.texture) << k.item;
    }
    EXPECT_EQ(testing_packs::LinesEndingWith(*this, std::string("error: fonts: the font ") + k.item +
                                                        " of pack fonts_pack is damaged: " + k.says + "\n"),
              1)
        << k.item;
    // A screen that draws with it can tell it would show nothing.
    EXPECT_TRUE(runtime::DamagedItemAt(at)) << k.item;
  }
  // The first is what a later stop tells the player of.
  EXPECT_EQ(runtime::DamagedFiles(), "the font dmg_cut.trc of pack fonts_pack is damaged");
  runtime::ForgetDamagedFiles();
  // A sound font says nothing.
  const uint32_t at = testing_packs::PlantPendingItem(*this, "fonts_pack", "sound.trc", FontFile());
  Call<Cdecl, uint32_t(uint32_t)>(0x3D44A, at);
  for (const std::string& l : LogLines()) EXPECT_EQ(l.find("sound.trc"), std::string::npos) << l;
  EXPECT_FALSE(runtime::DamagedItemAt(at));
}

TEST_F(FontsTest, ReleasingAFontReleasesItsTextureRecord) {
  std::vector<uint32_t> released;
  Fake<guest::Cdecl, void(uint32_t)>(0x73DB4, [&](uint32_t record) { released.push_back(record); });
  guest::CallAt<guest::Cdecl, void(uint32_t)>(c, 0x3D461, font);
  EXPECT_EQ(released, std::vector<uint32_t>{font + 700});  // the relocated word at +16
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace mainloop
