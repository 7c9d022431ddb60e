/*
 * Checks where single text lines are placed and what text they queue, using a planted fixed-width
 * font and a fake queue that records its arguments. SetUp must make the font current before a line
 * is drawn, since the aligned forms measure with it. Line then calls a routine by address, and the
 * expected x follows from 5 units per character.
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

// A font whose every glyph has advance 5 and no kerning.
class TextLinesTest : public testing_guest::GuestTest {
 protected:
  struct Queued {
    int32_t x, y, count;
    std::u16string text;
    bool operator==(const Queued&) const = default;
  };
  std::vector<Queued> queued;
  void SetUp() override {
    GuestTest::SetUp();
    const uint32_t font = Alloc(1024);
    memory::Store16(font, 1);
    memory::Store32(font + 8, font + 600);
    // Every code maps to entry 0, the one glyph at font + 600. The map ends at byte 532, so the
    // glyph doesn't overlap it.
    for (uint32_t code = 0; code < 256; ++code) memory::Store16(font + 20 + 2 * code, 0);
    const FontGlyph blank{0, 0, 5, 0, 10, 0, 5, -1};
    memory::CopyToGuest(font + 600, &blank, sizeof blank);
    CurrentFont = font;
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(platform::kQueueTextAt,
                                                          [this](int32_t x, int32_t y, uint32_t t, int32_t n) {
                                                            // The text is copied during the call, because the
                                                            // 8-bit forms pass a buffer in their own stack
                                                            // frame, which is gone once they return.
                                                            std::u16string s;
                                                            for (uint32_t i = 0; memory::Load16(t + 2 * i); ++i)
                                                              s += char16_t(memory::Load16(t + 2 * i));
                                                            queued.push_back({x, y, n, s});
                                                          });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, [](uint32_t d, uint32_t s) {
      uint32_t i = 0;
      for (; memory::Load8(s + i); ++i) memory::Store16(d + 2 * i, memory::Load8(s + i));
      memory::Store16(d + 2 * i, 0);
    });
  }
  uint32_t WText(const std::u16string& s) {
    const uint32_t a = Alloc(2 * uint32_t(s.size()) + 2);
    // The loop runs one step past the last character to store the ending zero.
    for (size_t i = 0; i <= s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), i < s.size() ? s[i] : 0);
    return a;
  }
  void Line(uint32_t at, int32_t x, uint32_t text) {
    Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(at, x, 7, text, kWholeText);
  }
};

// Centring halves the width with a right shift, so an odd width is rounded down: 15 gives 7 and x
// becomes 93. The right-aligned form subtracts all 15 and gives 85; the plain narrow form leaves x
// at 100.
TEST_F(TextLinesTest, LinesAreAlignedByTheirMeasuredWidth) {
  Line(kDrawWTextCenteredAt, 100, WText(u"a"));   // width 5: x - 2
  Line(kDrawWTextRightAt, 100, WText(u"ab"));     // width 10
  Line(0x3E449, 100, AllocString("cd"));
  Line(0x3D9A4, 100, AllocString("abc"));         // width 15: x - 7
  Line(kDrawTextRightAt, 100, AllocString("abc"));
  EXPECT_EQ(queued, (std::vector<Queued>{{98, 7, kWholeText, u"a"},
                                         {90, 7, kWholeText, u"ab"},
                                         {100, 7, kWholeText, u"cd"},
                                         {93, 7, kWholeText, u"abc"},
                                         {85, 7, kWholeText, u"abc"}}));
}

// The buffer has 1024 units and the ending zero needs one of them, which leaves 1023 of the 3000
// characters.
TEST_F(TextLinesTest, AnOverlongNarrowStringIsCutToTheWideningBuffer) {
  Line(0x3E449, 0, AllocString(std::string(3000, 'x')));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].text.size(), 1023u);
}

TEST_F(TextLinesTest, ArenaIsInstalledEmpty) {
  // A nonzero used count is planted first, so the final zero can only come from the call.
  memory::Store32(0x4670AC, 9);  // the image's arena words: base, capacity, used
  Call<Cdecl, void(uint32_t, uint32_t)>(0x3D99F, 0x2000000u, 64u);
  EXPECT_EQ(memory::Load32(0x4670A4), 0x2000000u);
  EXPECT_EQ(memory::Load32(0x4670A8), 64u);
  EXPECT_EQ(memory::Load32(0x4670AC), 0u);
}

}  // namespace
}  // namespace mainloop
