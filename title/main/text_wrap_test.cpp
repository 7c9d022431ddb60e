/*
 * Checks the wrapping routines by calling them at their guest addresses with a made-up font whose
 * widths are easy to add up. The single-line routines they end in are replaced by fakes that
 * append what they receive to a shared list. Each test then compares the returned height, the
 * recorded lines or both. SetUp must run first, since it installs the font, the character budget
 * and the fakes.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/main/entries.h"
#include "title/main/fonts.h"
#include "title/platform/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using WrapSig = int32_t(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t);

// A synthetic font: every letter 10 units wide, the space 5 units, no kerning.
class TextWrapTest : public testing_guest::GuestTest {
 protected:
  // Read by the fake at each call, so a test can change it after SetUp.
  int32_t language = 0;
  std::vector<std::string> lines;  // "routine x y text"

  void SetUp() override {
    GuestTest::SetUp();
    const uint32_t font = Alloc(sizeof(Font));
    const uint32_t glyphs = Alloc(3 * 16);
    Font f{};
    f.glyphCount = 3;
    f.glyphs = glyphs;
    f.kerning = glyphs;
    // Characters without their own glyph fall back to glyph 0, while all lowercase letters share
    // glyph 1 and therefore one width.
    for (int16_t& m : f.map) m = 0;
    for (int ch = 'a'; ch <= 'z'; ++ch) f.map[ch] = 1;
    f.map[uint8_t(' ')] = 2;
    memory::CopyToGuest(font, &f, sizeof f);
    const FontGlyph g[3] = {{0, 0, 0, 0, 0, 0, 0, -1}, {'a', 0, 10, 0, 16, 0, 10, -1}, {' ', 0, 5, 0, 16, 0, 5, -1}};
    memory::CopyToGuest(glyphs, g, sizeof g);
    CurrentFont = font;
    // Far above the length of the test texts, so the budget matters only where a test lowers it.
    TextCharacterBudget = 100000;
    Fake<Cdecl, int32_t()>(0x13FE74, [this] { return language; });
    Line(platform::kQueueTextAt, "queue", 2);
    Line(kDrawWTextCenteredAt, "centred", 2);
    Line(kDrawWTextRightAt, "right", 2);
    Line(0x3E449, "narrow", 1);
    Line(0x3D9A4, "centred", 1);
    Line(kDrawTextRightAt, "right", 1);
  }
  // Reads exactly n characters at the moment of the call and shows a newline as a bar, which makes
  // visible that a line keeps the newline ending it. The unit must match the routine's text, 2
  // bytes or 1.
  void Line(uint32_t at, const std::string& name, uint32_t unit) {
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(at, [this, name, unit](int32_t x, int32_t y, uint32_t t,
                                                                                int32_t n) {
      std::string s;
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t ch = unit == 2 ? memory::Load16(t + 2 * uint32_t(i)) : memory::Load8(t + uint32_t(i));
        s += ch == '\n' ? '|' : char(ch);
      }
      lines.push_back(name + " " + std::to_string(x) + " " + std::to_string(y) + " " + s);
    });
  }
  // The loop runs one step past the string to store the terminating zero that WrapBlock looks for.
  uint32_t Wide(const std::string& s) {
    const uint32_t t = Alloc(2 * uint32_t(s.size() + 1));
    for (size_t i = 0; i <= s.size(); ++i) memory::Store16(t + 2 * uint32_t(i), i < s.size() ? uint8_t(s[i]) : 0);
    return t;
  }
  uint32_t Narrow(const std::string& s) {
    const uint32_t t = Alloc(uint32_t(s.size() + 1));
    PlantString(t, s);
    return t;
  }
  // Start and line height are fixed at 50, 100 and 20, so a result of 40 means two lines, at y 100
  // and 120. The default band takes in all the lines these tests produce.
  int32_t Wrap(uint32_t at, uint32_t text, int32_t maxWidth, int32_t top = -1000, int32_t bottom = 1000) {
    return Call<Cdecl, WrapSig>(at, 50, 100, text, maxWidth, top, bottom, 20);
  }
};

TEST_F(TextWrapTest, EmptyTextQueuesNothing) {
  EXPECT_EQ(Wrap(0x3DA57, Wide(""), 100), 0);
  EXPECT_EQ(Wrap(0x3D750, Wide(""), 100), 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TextWrapTest, TwoWordsSplitAfterTheSpaceInEveryForm) {
  // "ab " is 25 wide, "ab cd" 45: a max width of 30 fits only the first word and its space.
  struct Case {
    uint32_t at;
    bool wide;
    std::string routine;
  };
  for (const Case& k : {Case{0x3DA57, true, "queue"}, Case{0x3D750, true, "centred"},
                       Case{kDrawWTextAlignedRightAt, true, "right"}, Case{kDrawTextWrappedAt, false, "narrow"},
                       Case{kDrawTextAlignedAt, false, "centred"}, Case{kDrawTextAlignedRightAt, false, "right"}}) {
    // The cases share one record, so it is emptied before each.
    lines.clear();
    const uint32_t text = k.wide ? Wide("ab cd") : Narrow("ab cd");
    EXPECT_EQ(Wrap(k.at, text, 30), 40) << k.routine;
    EXPECT_EQ(lines, (std::vector<std::string>{k.routine + " 50 100 ab ", k.routine + " 50 120 cd"})) << k.routine;
  }
}

TEST_F(TextWrapTest, FirstWordAsWideAsTheBlockStartsWithAnEmptyLineOnlyWhereEveryWordIsTested) {
  // "abc " is 35 wide: it reaches a max width of 35 on its own.
  EXPECT_EQ(Wrap(0x3DA57, Wide("abc d"), 35), 60);
  // The budgeted form finds 35 >= 35 on an empty line, queues zero characters and moves down,
  // giving three lines; the aligned form does not test that first word and gives two.
  EXPECT_EQ(lines, (std::vector<std::string>{"queue 50 100 ", "queue 50 120 abc ", "queue 50 140 d"}));
  lines.clear();
  EXPECT_EQ(Wrap(0x3D750, Wide("abc d"), 35), 40);
  EXPECT_EQ(lines, (std::vector<std::string>{"centred 50 100 abc ", "centred 50 120 d"}));
}

TEST_F(TextWrapTest, NewlinesBreakAndATrailingOneAddsNoLine) {
  // The second newline forms a word of length 0 and gets a line to itself. The last one closes the
  // cd line, so the height is 3 * 20.
  EXPECT_EQ(Wrap(0x3D750, Wide("ab\n\ncd\n"), 1000), 60);
  EXPECT_EQ(lines, (std::vector<std::string>{"centred 50 100 ab|", "centred 50 120 |", "centred 50 140 cd|"}));
}

TEST_F(TextWrapTest, LinesOutsideTheBandAdvanceButAreNotQueued) {
  // Lines at 100, 120 and 140; only 120 lies strictly inside (100, 140).
  EXPECT_EQ(Wrap(0x3D750, Wide("ab cd ef"), 30, 100, 140), 60);
  // The height still counts the two lines that were not queued.
  EXPECT_EQ(lines, (std::vector<std::string>{"centred 50 120 cd "}));
}

TEST_F(TextWrapTest, BudgetedFormsCutLongWordsAndStopAtTheBudget) {
  // 35 wide: "abc" (30) is the longest prefix narrower than the block.
  EXPECT_EQ(Wrap(0x3DA57, Wide("abcdefg"), 35), 60);
  EXPECT_EQ(lines, (std::vector<std::string>{"queue 50 100 abc", "queue 50 120 def", "queue 50 140 g"}));
  lines.clear();
  TextCharacterBudget = 4;
  EXPECT_EQ(Wrap(kDrawTextWrappedAt, Narrow("abcdefg"), 35), 60);
  EXPECT_EQ(lines, (std::vector<std::string>{"narrow 50 100 abc", "narrow 50 120 d"}));
  lines.clear();
  // With a width of 0 even the empty prefix reaches the limit, so the routine returns before
  // queueing.
  EXPECT_EQ(Wrap(0x3DA57, Wide("abc"), 0), 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TextWrapTest, CharacterWiderThanTheBlockStillAdvances) {
  // The letter a measures 10 against 5, so the cut keeps one character. Each letter then fails the
  // fit test too: an empty line, a, and b make three.
  EXPECT_EQ(Wrap(0x3DA57, Wide("ab"), 5), 60);
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(TextWrapTest, UnspacedLanguageMakesEveryCharacterAWord) {
  language = 17;
  // The letters a and b add up to 20, below 21. The space would make 25, so it opens the second
  // line instead of closing the first.
  EXPECT_EQ(Wrap(0x3D750, Wide("ab c"), 21), 40);
  EXPECT_EQ(lines, (std::vector<std::string>{"centred 50 100 ab", "centred 50 120  c"}));
}

}  // namespace
}  // namespace mainloop
