/*
 * Tests the glyph batch routines on a small font built in guest memory. The fixture replaces the
 * display, render-state and Direct3D entry points with fakes that record what they receive, and
 * the tests call the batch routines through their guest addresses. State calls are logged as text
 * in call order, while positions and colours go to their own lists. These lists grow until a test
 * clears them, so a test that counts entries first drops what an earlier step recorded.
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
using guest::Stdcall;

// A synthetic font of 100 glyphs: glyph 0 blank (advance 3), 'A' glyph 1 and 'B' glyph 2 (texels
// 0..10 by 2..18, advance 10), the reference glyph 33 (top 2, offset 1, bottom 18) and an icon
// glyph 95 for '#'. 'B' after 'A' kerns by an amount the test sets. The texture is 200 x 100.
class GlyphBatchTest : public testing_guest::GuestTest {
 protected:
  uint32_t font = 0, texture = 0, info = 0, pairs = 0;
  std::vector<std::string> calls;
  std::vector<std::vector<float>> vertices;  // x, y, u, v
  // Gets one entry per write of register 2, which includes the one made when a batch opens.
  std::vector<std::vector<float>> colours;
  // The latest texture coordinates, held until the next position write turns them into a vertex.
  float u = 0, v = 0;
  static std::string S(int64_t n) { return std::to_string(n); }

  void SetUp() override {
    GuestTest::SetUp();
    font = Alloc(sizeof(Font));
    const uint32_t glyphs = Alloc(100 * 16);
    pairs = Alloc(2 * 6);
    texture = Alloc(32);
    Font f{};
    f.glyphCount = 100;
    f.glyphs = glyphs;
    f.kerning = pairs;
    f.texture = texture;
    // Codes that are not mapped below stay at -1.
    for (int16_t& m : f.map) m = -1;
    f.map[uint8_t('A')] = 1;
    f.map[uint8_t('B')] = 2;
    f.map[uint8_t('-')] = 0;
    f.map[uint8_t('#')] = 95;
    memory::CopyToGuest(font, &f, sizeof f);
    const FontGlyph blank{0, 0, 0, 0, 0, 0, 3, -1};
    // All 100 records start blank, with an advance of 3; the four glyphs with a shape then
    // overwrite theirs.
    for (uint32_t g = 0; g < 100; ++g) memory::CopyToGuest(glyphs + 16 * g, &blank, 16);
    // Only 'B' has 0 instead of -1 in its last field, and it is also the right-hand glyph of the
    // one kerning pair.
    const FontGlyph a{'A', 0, 10, 2, 18, 0, 10, -1}, b{'B', 0, 10, 2, 18, 0, 10, 0}, r{0, 0, 8, 2, 18, 1, 8, -1},
        icon{'#', 20, 36, 0, 16, 0, 16, -1};
    memory::CopyToGuest(glyphs + 16, &a, 16);
    memory::CopyToGuest(glyphs + 32, &b, 16);
    memory::CopyToGuest(glyphs + 16 * 33, &r, 16);
    memory::CopyToGuest(glyphs + 16 * 95, &icon, 16);
    Kern(0);
    // Neither size is a power of two, so the rounding shows in the texel scales: 200 becomes 256
    // and 100 becomes 128.
    memory::Store16(texture, 200);
    memory::Store16(texture + 2, 100);
    memory::Store32(texture + 8, 0x1234);
    memory::Store32(texture + 16, 0x5678);
    info = Alloc(sizeof(platform::DisplayInfoRecord));
    // A 640 x 480 display with factors of 1 puts the centre at 320, 240.
    memory::Ref<platform::DisplayInfoRecord>(info) = {0, 0, {}, 640, 480, 640, 480, 1, 1};
    Fake<Cdecl, uint32_t()>(0x140182, [this] { return info; });
    // Gives the smallest power of two that is not below n, and n itself if it is one already.
    Fake<Cdecl, int32_t(int32_t)>(0x140435, [](int32_t n) {
      int32_t p = 1;
      while (p < n) p <<= 1;
      return p;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE,
                                          [this](uint32_t s, uint32_t v) { calls.push_back("rs " + S(s) + " " + S(v)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [this](uint32_t st, uint32_t t, uint32_t v) {
      calls.push_back("ts " + S(st) + " " + S(t) + " " + S(v));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t st, uint32_t t, uint32_t p) {
      calls.push_back("tex " + S(st) + " " + S(t) + " " + S(p));
    });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [this](int32_t n) { calls.push_back("vp " + S(n)); });
    Fake<Cdecl, void()>(0x140F44, [this] { calls.push_back("reset scissor"); });
    // Logs only the left and bottom edges of the rectangle, its first and last words.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, [this](uint32_t n, uint32_t e, uint32_t r) {
      calls.push_back("scissor " + S(n) + " " + S(e) + " " + S(int32_t(memory::Load32(r))) + " " +
                      S(int32_t(memory::Load32(r + 12))));
    });
    Fake<Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t p) { calls.push_back("begin " + S(p)); });
    Fake<Stdcall, void()>(0x17D1B0, [this] { calls.push_back("end"); });
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t, float a, float b) { u = a, v = b; });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(
        0x17D110, [this](uint32_t reg, float a, float b, float c, float d) {
          // A position write completes a vertex; depth and the fourth component are not recorded.
          if (reg == 0) vertices.push_back({a, b, u, v});
          if (reg == 2) colours.push_back({a, b, c, d});
        });
  }
  // Writes the pair for glyph 1 followed by glyph 2, then an end record. Together they fill the 12
  // bytes at pairs, so there is no room for a second pair.
  void Kern(int16_t amount) {
    const KerningPair p{1, 2, amount};
    memory::CopyToGuest(pairs, &p, sizeof p);
    const KerningPair end{0, 0xFFFF, 0};
    memory::CopyToGuest(pairs + 6, &end, sizeof end);
  }
  void Begin(uint32_t colour) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, int32_t)>(kBeginTextBatchAt, font, 0, 0, colour, 0);
  }
  // Stores the text with a closing zero. The default count of 100 is longer than the strings used
  // here, so the zero ends the run.
  void Run(int32_t x, int32_t y, const std::u16string& s, int32_t count = 100) {
    const uint32_t text = Alloc(2 * uint32_t(s.size() + 1));
    for (size_t i = 0; i <= s.size(); ++i) memory::Store16(text + 2 * uint32_t(i), i < s.size() ? s[i] : 0);
    Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(kDrawGlyphRunAt, x, y, text, count);
  }
  void End() { Call<Cdecl, void()>(kEndTextBatchAt); }
  bool Called(const std::string& s) const {
    for (const std::string& c : calls)
      if (c == s) return true;
    return false;
  }
};

TEST_F(GlyphBatchTest, BatchOpensWithBlendingAndPointFilteringAndCloses) {
  Begin(0x80FF0000u);
  // The log is decimal: 4660 and 22136 are 0x1234 and 0x5678 from the texture record, and 770, 771
  // and 32774 are 0x302, 0x303 and 0x8006.
  EXPECT_EQ(calls, (std::vector<std::string>{"vp 2", "tex 0 4660 22136", "rs 59 1", "rs 62 770", "rs 63 771",
                                             "rs 74 32774", "rs 64 0", "ts 0 4 1", "ts 0 3 1", "begin 8"}));
  EXPECT_EQ(TextTexelScaleX, 1.0f / 256);
  EXPECT_EQ(TextTexelScaleY, 1.0f / 128);
  calls.clear();
  End();
  // No scissor entry comes before "end", because this batch set no clip.
  EXPECT_EQ(calls, (std::vector<std::string>{"end", "rs 59 0", "rs 64 1", "ts 0 4 2", "ts 0 3 2"}));
}

TEST_F(GlyphBatchTest, FontTextureWithoutPaletteKeepsTheStageTexture) {
  memory::Store32(texture + 16, 0);
  Begin(0xFFFFFFFFu);
  // Rules out a bind with a zero palette as well as one with the fixture's palette.
  EXPECT_FALSE(Called("tex 0 4660 0"));
  EXPECT_FALSE(Called("tex 0 4660 22136"));
}

TEST_F(GlyphBatchTest, ClipIsResetOnlyWhenTheBatchSetOne) {
  Begin(0xFFFFFFFFu);
  End();
  EXPECT_FALSE(Called("reset scissor"));
  Begin(0xFFFFFFFFu);
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(kSetTextClipAt, 10, 20, 300, 400);
  End();
  // The log still holds the first batch, but the check above showed it had no reset, so the reset
  // found next belongs to the second.
  EXPECT_TRUE(Called("scissor 1 0 10 400"));
  EXPECT_TRUE(Called("reset scissor"));
}

TEST_F(GlyphBatchTest, RunsOutsideTheVerticalRangeDrawNothing) {
  // The reference glyph moves y by 2 - 1 - 18 = -17.
  struct Case {
    int32_t y;
    size_t quads;
  };
  Begin(0xFFFFFFFFu);
  // Adding 17 cancels the shift, so the range test sees 801, 800, -100 and -101: one value on each
  // side of both limits.
  for (const Case k : {Case{801 + 17, 0}, Case{800 + 17, 1}, Case{-100 + 17, 1}, Case{-101 + 17, 0}}) {
    vertices.clear();
    Run(0, k.y, u"A");
    EXPECT_EQ(vertices.size(), 4 * k.quads) << k.y;
  }
  vertices.clear();
  // Here y is in range, so the zero count alone stops the run.
  Run(0, 100, u"A", 0);
  EXPECT_TRUE(vertices.empty());
}

TEST_F(GlyphBatchTest, GlyphQuadIsCentredAndTexturedFromTheGlyphRectangle) {
  Begin(0xFFFFFFFFu);
  Run(100, 117, u"A");
  ASSERT_EQ(vertices.size(), 4u);
  // y 117 - 17 = 100; X0 = 100 - 320, Y0 = 100 - 240 + offset 0.
  EXPECT_EQ(vertices[0], (std::vector<float>{-220.0f, -140.0f, 0.0f, 2.0f / 128}));
  // The third vertex is the bottom right corner: 10 to the right of the first and 18 - 2 = 16
  // below it.
  EXPECT_EQ(vertices[2], (std::vector<float>{-210.0f, -124.0f, 10.0f / 256, 18.0f / 128}));
}

TEST_F(GlyphBatchTest, NewlineKeepsThePenAndBreaksKerning) {
  Kern(-3);
  Begin(0xFFFFFFFFu);
  Run(0, 117, u"A\nB");
  ASSERT_EQ(vertices.size(), 8u);
  // Exactly the advance of 'A': the newline added nothing, and the kerning of -3, which would have
  // given 8, was not applied.
  EXPECT_EQ(vertices[4][0] - vertices[0][0], 10.0f);
}

TEST_F(GlyphBatchTest, KerningMovesThePenByHalfTheAmount) {
  struct Case {
    int16_t amount;
    float shift;
  };
  // Odd amounts show the rounding: 'B' starts 8 units after 'A' for -3, and 11 units after it for
  // 3.
  for (const Case k : {Case{-3, -2.0f}, Case{3, 1.0f}, Case{0, 0.0f}}) {
    Kern(k.amount);
    Begin(0xFFFFFFFFu);
    vertices.clear();
    Run(0, 117, u"AB");
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices[4][0] - vertices[0][0], 10.0f + k.shift) << k.amount;
  }
}

TEST_F(GlyphBatchTest, IconGlyphIsGreyWithTheTextAlphaThenTheColourReturns) {
  IconAlpha = -1;
  Begin(0x80FF0000u);
  // Drops the colour written by Begin, leaving the grey set before the icon and the text colour
  // put back after it; 'A' writes none.
  colours.clear();
  Run(0, 117, u"#A");
  ASSERT_EQ(colours.size(), 2u);
  const float scale = kGlyphColourScale(), grey = float(0x60) * scale;
  EXPECT_EQ(colours[0], (std::vector<float>{grey, grey, grey, float(0x80) * kGlyphAlphaScale()}));
  EXPECT_EQ(colours[1], (std::vector<float>{0.0f, 0.0f, float(0xFF) * scale, float(0x80) * kGlyphAlphaScale()}));
  EXPECT_EQ(TextColour, 0x80FF0000u);
}

}  // namespace
}  // namespace mainloop
