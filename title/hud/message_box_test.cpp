/*
 * Runs the message box through its guest addresses against faked text, screen, texture and button
 * services. The fakes log each call as a short string or a list of numbers, and the tests compare
 * these logs with positions worked out by hand. One fixture builds a constructed box with a
 * one-letter text, and a second one adds two players and a button for the update tests. Each
 * drawing goes through a helper that empties the logs first, so a check sees only the latest draw.
 */
#include "title/hud/message_box.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

constexpr uint32_t kBoxTestPack = 0x7300;

// Unless a test changes them, the text measures 40 wide and 20 high on a 1280 by 720 screen, and
// units are not scaled. The expected numbers below rest on these values.
class MessageBoxTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    // Plants the image constants the box reads: halves for centring, a quarter for the frame's
    // drop, three lines for the wrap limit. Powers of two keep the expected coordinates exact.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4950, 0.25f);
    PlantF32(0x1B9904, 3.0f);
    PlantF32(0x1DD4D0, 0.75f);
    PlantF32(0x1B4F3C, 26.0f);
    PlantF32(0x1B49C8, 40.0f);
    // Font values that can be told apart in the log: the glyph font shows as F4 or 244 and the
    // text font as FC or 252.
    PlantU32(0x2C3004, 0xF4);
    PlantU32(0x2C3008, 0xF8);
    PlantU32(0x2C300C, 0xFC);
    // Draw and LoadTextures call through this table, so the slots must be filled before either
    // runs. The icon name and panel slots lead to the box's real routines, while the prepare and
    // kind 21 slots only log.
    const uint32_t table = 0x1B98AC;
    PlantU32(table + 4 * kSlotStyle, 0x4CDD5);
    PlantU32(table + 4 * kSlotPrepareDraw, HudTestEntry(11));
    PlantU32(table + 4 * kSlotIconName, 0x4E307);
    PlantU32(table + 4 * kSlotKind20, 0x4E314);
    PlantU32(table + 4 * kSlotKind21, HudTestEntry(21));
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(11), [this](uint32_t self) { calls.push_back(self == box ? "prepare" : "prepare of another"); });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(21), [this](uint32_t self) { calls.push_back(self == box ? "slot21" : "slot21 of another"); });
    Fake<Cdecl, uint32_t(int32_t)>(0x4A988, [this](int32_t p) { return viewShown.count(p) ? 1u : 0u; });
    FakeElementPack(kBoxTestPack);
    box = Alloc(1988);
    FakeFramedBox(box + 0x648);
    // Filling with a non-zero byte before construction exposes any field the constructor fails to
    // clear.
    memory::FillGuest(box, 0xEE, 1988);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E2C3, box)), box);
    // The constructor does not set the frame textures, and Draw takes its border size from this
    // one. At 8 wide it exceeds the margin of 4, so no left margin is added.
    a().frames.textures[0] = Texture(8, 12);
    // Must differ from 0, or Draw returns before doing anything.
    a().base.displayTime = 3.0f;
    a().base.alpha = 64.5f;
    // The element's text, written straight into the base part: one 16-bit character and its
    // terminator.
    memory::Store16(box + 0x112, u'M');
    memory::Store16(box + 0x114, 0);
    calls.clear();
  }
  HudElementA& a() { return memory::Ref<HudElementA>(box); }
  // Only width and height are filled in, as two 16-bit values at the start.
  uint32_t Texture(uint16_t w, uint16_t h) {
    const uint32_t t = Alloc(16);
    memory::Store16(t, w);
    memory::Store16(t + 2, h);
    return t;
  }
  void Draw(int32_t style) {
    // Writes the field directly, which leaves the colour the same for every style and lets a test
    // draw a style SetStyle would refuse.
    a().base.style = style;
    calls.clear();
    framed.clear();
    Call<Thiscall, void(uint32_t)>(0x4E540, box);
    // The routine has to give back all guest stack it took, including the frame for its glyph
    // strings.
    EXPECT_EQ(c.esp, kStackTop);
  }

  // Players whose view panel counts as shown. Styles 0 and 1 ask about the player of the same
  // number.
  std::set<int32_t> viewShown;
  uint32_t box = 0;
};

TEST_F(MessageBoxTest, ConstructionClearsTheBoxWithStyleTwo) {
  const uint32_t b = Alloc(1988);
  memory::FillGuest(b, 0xEE, 1988);
  Call<Thiscall, uint32_t(uint32_t)>(0x4E2C3, b);
  const HudElementA& x = memory::Ref<HudElementA>(b);
  EXPECT_EQ(x.base.vtable, 0x1B98ACu);
  EXPECT_EQ(x.base.style, 2);
  EXPECT_EQ(x.base.fadeLength, 50);
  // Joining the four with OR checks them at once: the result is 0 only if each of them is.
  EXPECT_EQ(x.texture | x.leftCap | x.middle | x.rightCap, 0u);
  EXPECT_EQ(x.textureName[0], 0);
  EXPECT_EQ(x.buttonMask, 0);
  EXPECT_EQ(x.framesDrawn, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E30E, b)), 0x1B95ACu);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E307, b)), b + 0x6A8);
}

TEST_F(MessageBoxTest, EachStyleSetsColourAndFade) {
  // A power of two, so the steps are exact: 128 / 8 is 16, 26 / 8 is 3.25 and 40 / 8 is 5.
  a().base.fadeLength = 8;
  struct Case {
    int32_t style, target;
    float step;
    uint32_t colour;
  };
  // Red sits in the lowest byte of the colour, so 67, 91, 102 reads as 665B43 and style 5's 95,
  // 84, 38 as 26545F.
  for (const Case& k : {Case{0, 128, 16.0f, 0x40665B43}, Case{4, 128, 16.0f, 0x40665B43},
                        Case{5, 65, 3.25f, 0x4026545F}, Case{6, 80, 5.0f, 0x40665B43},
                        Case{7, 128, 16.0f, 0x40665B43}}) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D9AF, box, k.style) & 0xFF), 1u);
    EXPECT_EQ(a().base.style, k.style);
    EXPECT_EQ(a().base.fadeTarget, k.target);
    EXPECT_EQ(a().base.fadeStep, k.step);
    EXPECT_EQ(a().base.colour, k.colour) << k.style;
  }
  // One value past each end of the range. The fade target of 3 is a marker that a refused call
  // must leave alone.
  for (int32_t style : {8, -1}) {
    a().base.fadeTarget = 3;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D9AF, box, style) & 0xFF), 0u);
    // Still 7 from the last case of the loop above.
    EXPECT_EQ(a().base.style, 7);
    EXPECT_EQ(a().base.fadeTarget, 3);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MessageBoxTest, TheSettersStoreNameAndButton) {
  a().texture = 0x9999;
  // Four characters longer than the field, so the copy has to stop at 256 and the separate end
  // byte has to close the string.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4DA3D, box, AllocString(std::string(260, 't')));
  EXPECT_EQ(Narrow(box + 0x6A8, 300), std::string(256, 't'));
  EXPECT_EQ(a().texture, 0u);
  // A negative mask is stored unchanged; its meaning is left to the code that reads it.
  Call<Thiscall, void(uint32_t, int32_t)>(0x4DA6A, box, -5);
  EXPECT_EQ(a().buttonMask, -5);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MessageBoxTest, TheTexturesAreThePanelsForStyleFiveElseTheFrame) {
  packTextures = {{"capL", 0xC1}, {"mid", 0xC2}, {"capR", 0xC3}, {"icon", 0xC4}};
  PlantString(0x1B97CC, "capL");
  PlantString(0x1B97BC, "mid");
  PlantString(0x1B97AC, "capR");
  for (uint32_t i = 0; i < 9; ++i) {
    const std::string n = "f" + std::to_string(i);
    PlantU32(0x1DE960 + 4 * i, AllocString(n));
    packTextures[n] = 0xF0 + i;
  }
  a().base.style = 5;
  PlantString(box + 0x6A8, "icon");
  Call<Thiscall, void(uint32_t)>(0x4DA77, box);
  // The order matters as well as the names: left cap, middle, right cap, then the icon.
  EXPECT_EQ(packLooked, (std::vector<std::string>{"capL", "mid", "capR", "icon"}));
  EXPECT_EQ(a().leftCap, 0xC1u);
  EXPECT_EQ(a().middle, 0xC2u);
  EXPECT_EQ(a().rightCap, 0xC3u);
  EXPECT_EQ(a().texture, 0xC4u);
  // Set for both kinds of texture set, here after loading the panel's.
  EXPECT_EQ(a().frames.loaded, -1);
  packLooked.clear();
  a().base.style = 2;
  Call<Thiscall, void(uint32_t)>(0x4DA77, box);
  EXPECT_EQ(packLooked.size(), 9u);  // the icon is kept
  EXPECT_EQ(a().frames.textures[8], 0xF8u);
  EXPECT_EQ(a().frames.packName, 0x1B8E94u);
  // With the icon forgotten and its name empty, the nine frame names must again be all that is
  // looked up.
  a().texture = 0;
  a().textureName[0] = 0;
  packLooked.clear();
  Call<Thiscall, void(uint32_t)>(0x4DA77, box);
  EXPECT_EQ(packLooked.size(), 9u);  // no name, no look-up
}

TEST_F(MessageBoxTest, ACentredBoxOfStyleThreeStandsOnTheBottomEdge) {
  // The text of 45 is padded by 52 a side and bordered by 8 a side: 45 + 104 + 16 = 165. Centred
  // on 640 the frame starts at 558.
  Draw(3);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "prepare", "slot21", "style F4 6 52665B43 -1", "wtext 0 0 { 2560 0 0 21", "state",
                       "style FC 6 52665B43 -1", "aligned 0 0 M 380 0 0 21", "measure 252 M 1000000",
                       "aligned 644 690 M 45 -100 1440 21", "state", "scale 1082163328 0.750000"}));
  // The anchor 684 less the text's 20 and the border's 12 puts the text top at 652, and the frame
  // starts 15 above it, at 637.
  EXPECT_EQ(framed, (std::vector<int32_t>{558, 637, 165, 95, 6, 0x11223344}));
  EXPECT_EQ(a().base.drawnX, 558.0f);
  EXPECT_EQ(a().base.drawnY, 637.0f);
  // The wrap limit was 0 before this draw: a line of 20 times 3 lines.
  EXPECT_EQ(memory::Load32(0x2C4B84), 60u);
  EXPECT_EQ(a().framesDrawn, 1);
}

TEST_F(MessageBoxTest, TheTextWidthMeetsTheMinimumTheLimitAndTheBorderMargin) {
  struct Case {
    const char* why;
    int32_t measure;
    uint16_t border;
    std::string text;
    std::vector<int32_t> frame;
  };
  // Style 3 at (640, 684): a text of 45 pads to the minimum of 150 on both sides.
  const Case cases[] = {
      {"a border narrower than the margin", 40, 2, "aligned 644 690 M 45 -100 1440 21", {563, 637, 155, 95, 6,
                                                                                          0x11223344}},
      {"wider than the minimum", 200, 8, "aligned 644 690 M 205 -100 1440 21", {530, 637, 221, 95, 6, 0x11223344}},
      {"wider than the limit", 400, 8, "aligned 644 690 M 380 -100 1440 21", {442, 637, 396, 95, 6, 0x11223344}},
  };
  // The first case adds a left margin of 2 to a border of 2: 45 + 4 + 54 + 52 = 155. In the last,
  // 405 is cut to the style's 380, and two borders of 8 make 396.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    measure = k.measure;
    a().frames.textures[0] = Texture(k.border, 12);
    Draw(3);
    EXPECT_EQ(Filtered("aligned").back(), k.text);
    EXPECT_EQ(framed, k.frame);
  }
}

TEST_F(MessageBoxTest, AButtonBoxOfAnotherStyleKeepsWrappingAndItsGlyphGap) {
  a().buttonMask = 0x8;
  Draw(3);
  // G = 42: W 338, M 108; the text padded by 31 a side; the glyph 3 lower while the text fits the limit.
  EXPECT_EQ(Filtered("aligned"),
            (std::vector<std::string>{"aligned 0 0 M 338 0 0 21", "aligned 665 690 M 45 -100 1440 21"}));
  // The glyph starts its own width left of the text, 639 - 42 + 4 = 601. Its 693 includes the gap
  // of 3.
  EXPECT_EQ(Filtered("queued"), std::vector<std::string>{"queued 601 693 ~ 1000000"});
  // Same frame as without a button, because the glyph's 42 came off the minimum and went back into
  // the width.
  EXPECT_EQ(framed, (std::vector<int32_t>{558, 637, 165, 95, 6, 0x11223344}));
  // A text taller than the limit: unwrapped, and the glyph without the gap.
  PlantU32(0x2C4B84, 15);
  // The limit of 15 is below the text's 20, so all 62 of the padding goes right and the plain call
  // starts the text at 639 + 4.
  Draw(3);
  EXPECT_EQ(Filtered("wtext").back(), "wtext 643 690 M 45 -100 1440 21");
  EXPECT_EQ(Filtered("queued"), std::vector<std::string>{"queued 601 690 ~ 1000000"});
}

TEST_F(MessageBoxTest, TheStylesPlaceTheBox) {
  struct Case {
    int32_t style;
    std::string text;
    std::vector<int32_t> frame;
  };
  // Styles 2 and 9 share the default placement: 360 - 15 - 10 = 335 for the text, and the frame 7
  // + 12 higher at 316. Style 6 is 20 taller than the others through its minimum height. Style 1
  // ends at 1240, so it starts at 1240 - 165.
  for (const Case& k : {Case{2, "aligned 644 335 M 45 -100 1440 21", {558, 316, 165, 95, 6, 0x11223344}},
                        Case{9, "aligned 644 335 M 45 -100 1440 21", {558, 316, 165, 95, 6, 0x11223344}},
                        Case{4, "aligned 644 655 M 45 -100 1440 21", {558, 602, 165, 95, 6, 0x11223344}},
                        Case{6, "aligned 644 323 M 45 -100 1440 21", {558, 275, 165, 115, 6, 0x11223344}},
                        Case{7, "aligned 644 608 M 45 -100 1440 21", {558, 555, 165, 95, 6, 0x11223344}},
                        Case{1, "aligned 1161 660 M 45 -100 1440 21", {1075, 607, 165, 95, 6, 0x11223344}}}) {
    Draw(k.style);
    EXPECT_EQ(Filtered("aligned").back(), k.text) << k.style;
    EXPECT_EQ(framed, k.frame) << k.style;
  }
}

TEST_F(MessageBoxTest, AButtonBoxOfStyleZeroLeadsWithItsGlyphUnwrapped) {
  // With the button the glyph takes 40 + 2, which turns the width of 225 into the 183 seen in the
  // log.
  a().buttonMask = 0x8;
  Draw(0);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "prepare", "slot21", "measure 244 ~ 1000000", "style F4 6 52665B43 -1",
                       "wtext 0 0 { 2560 0 0 21", "state", "style FC 6 52665B43 -1", "wtext 0 0 M 183 0 0 21",
                       "measure 252 M 1000000", "wtext 94 660 M 45 -100 1440 21", "state",
                       "style F4 6 52665B43 -1", "queued 52 663 ~ 1000000", "state", "scale 1082163328 0.750000"}));
  // The frame starts at 40. Text follows border and glyph, 40 + 8 + 42 + 4 = 94, and all the
  // padding lies to its right.
  EXPECT_EQ(framed, (std::vector<int32_t>{40, 607, 165, 95, 6, 0x11223344}));
}

TEST_F(MessageBoxTest, ATallTextIsDrawnUnwrapped) {
  // A limit already set is kept, so the draw uses 15 and does not work out 60.
  PlantU32(0x2C4B84, 15);
  textHeight = 20;
  Draw(3);
  // One aligned call is left, the measuring one. It is what reveals that the text is too tall.
  EXPECT_EQ(Filtered("aligned"), (std::vector<std::string>{"aligned 0 0 M 380 0 0 21"}));
  EXPECT_EQ(Filtered("wtext").back(), "wtext 622 690 M 45 -100 1440 21");
  EXPECT_EQ(framed[2], 165);  // the minimum's extra goes right only
}

TEST_F(MessageBoxTest, APlayersViewPanelHidesItsBoxButItStillCounts) {
  viewShown = {0};
  Draw(0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(framed.empty());
  // Nothing was drawn, not even the prepare slot was called, yet the frame was counted.
  EXPECT_EQ(a().framesDrawn, 1);
  Draw(1);
  EXPECT_FALSE(framed.empty());
  // A box out of time is different: it neither draws nor counts, so the total stays at the 2 from
  // the draws before.
  a().base.displayTime = 0.0f;
  Draw(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(a().framesDrawn, 2);
}

TEST_F(MessageBoxTest, APlacedBoxStandsAtItsPointWhateverItsStyle) {
  // One coordinate below 0 is no place: the style's anchor holds.
  for (const auto& [px, py] : {std::pair{100.75f, -1.0f}, std::pair{-1.0f, 200.0f}}) {
    a().base.x = px;
    a().base.y = py;
    Draw(7);
    EXPECT_EQ(Filtered("aligned").back(), "aligned 644 608 M 45 -100 1440 21") << px;
    EXPECT_EQ(framed[0], 558) << px;
    EXPECT_EQ(framed[1], 555) << px;
  }
  a().base.x = 100.75f;
  a().base.y = 200.0f;
  // Style 7 centres horizontally, so the point is the box's centre: 100.75 is cut to 100, and 100
  // - 82 = 18. Vertically the text stands above 200, and the frame comes out at 200 - 32 - 15 =
  // 153.
  Draw(7);
  EXPECT_EQ(Filtered("aligned").back(), "aligned 104 206 M 45 -100 1440 21");
  EXPECT_EQ(framed[0], 18);
  EXPECT_EQ(framed[1], 153);
}

TEST_F(MessageBoxTest, StyleFiveDrawsThePanelNeverTheFrame) {
  // The caps' height of 32 and the middle's of 16 give two rows of tiles.
  a().leftCap = Texture(10, 32);
  a().rightCap = Texture(10, 32);
  a().middle = Texture(64, 16);
  std::vector<std::vector<int32_t>> rects, tiles;
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x72FB8, [&](uint32_t t, int32_t x, int32_t y, int32_t l, uint32_t colour) {
        rects.push_back({int32_t(t), x, y, l, int32_t(colour)});
      });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, float, float, float, float)>(
      0x72FC1, [&](uint32_t t, int32_t l, int32_t tp, int32_t r, int32_t b, int32_t layer, uint32_t colour, float,
                   float, float u1, float) {
        EXPECT_EQ(t, a().middle);
        EXPECT_EQ(layer, 6);
        EXPECT_EQ(colour, 0x40808080u);
        // A quad that uses the full texture width is recorded as 64 and a single column as 1,
        // which tells tiles from strips.
        tiles.push_back({l, tp, r, b, u1 == 1.0f ? 64 : 1});
      });
  Draw(5);
  EXPECT_TRUE(framed.empty());
  // The text of 40 needs less than the minimum of 400, so the panel spans 440 to 840 and the right
  // cap starts 10 before its end.
  EXPECT_EQ(rects, (std::vector<std::vector<int32_t>>{{int32_t(a().leftCap), 440, 245, 6, 0x40808080},
                                                       {int32_t(a().rightCap), 830, 245, 6, 0x40808080}}));
  EXPECT_EQ(Filtered("box"), (std::vector<std::string>{"box 640 270 M 1000000"}));
  // Tiles must leave at least one tile width for the strips, so the four tiles end at 256 of 380.
  ASSERT_EQ(tiles.size(), 256u);  // two rows of four tiles and 124 strips
  EXPECT_EQ(tiles[0], (std::vector<int32_t>{450, 245, 514, 261, 64}));
  EXPECT_EQ(tiles[3], (std::vector<int32_t>{642, 245, 706, 261, 64}));
  EXPECT_EQ(tiles[4], (std::vector<int32_t>{706, 245, 707, 261, 1}));
  EXPECT_EQ(tiles.back(), (std::vector<int32_t>{829, 261, 830, 277, 1}));
  // A text wider than the minimum widens the panel: 500 + 26 between the caps.
  measure = 500;
  rects.clear();
  tiles.clear();
  Draw(5);
  EXPECT_EQ(rects, (std::vector<std::vector<int32_t>>{{int32_t(a().leftCap), 367, 245, 6, 0x40808080},
                                                       {int32_t(a().rightCap), 903, 245, 6, 0x40808080}}));
  // Between the caps there are now 526 units: seven tiles reach 448 and the strips cover the rest.
  ASSERT_EQ(tiles.size(), 170u);  // two rows of seven tiles and 78 strips
  EXPECT_EQ(tiles[0], (std::vector<int32_t>{377, 245, 441, 261, 64}));
  EXPECT_EQ(tiles[6], (std::vector<int32_t>{761, 245, 825, 261, 64}));
  EXPECT_EQ(tiles[7], (std::vector<int32_t>{825, 245, 826, 261, 1}));
  EXPECT_EQ(tiles.back(), (std::vector<int32_t>{902, 261, 903, 277, 1}));
  measure = 40;
  rects.resize(2);
  a().middle = Texture(0, 16);  // a middle without width is not tiled
  tiles.clear();
  Draw(5);
  EXPECT_TRUE(tiles.empty());
  // Both caps are drawn again on top of the two entries kept, so only the tiling was skipped.
  EXPECT_EQ(rects.size(), 4u);
}

class MessageBoxUpdateTest : public MessageBoxTest {
 protected:
  void SetUp() override {
    MessageBoxTest::SetUp();
    // Two players, so a box that listens to everyone asks 0 and then 1.
    PlantU32(0x1E0010, 2);
    a().buttonMask = 0x8;
    FakeButtonPresses(0x8);
  }
  void Update() { Call<Thiscall, void(uint32_t)>(0x50154, box); }
};

// The pair 29 and 30 stands on either side of the wait.
TEST_F(MessageBoxUpdateTest, PressesAreIgnoredForTheFirst30DrawnFrames) {
  pressedBy = {0, 1};
  a().base.style = 3;
  a().framesDrawn = 29;
  Update();
  EXPECT_TRUE(asked.empty());
  // Down from 3 by one update's 0.25, although no button was asked for.
  EXPECT_EQ(a().base.displayTime, 2.75f);  // the lifetime still counts
  a().framesDrawn = 30;
  Update();
  // Both players press, but the search ends at the first one.
  EXPECT_EQ(asked, (std::vector<int32_t>{0}));
  // The close delay has replaced the remaining time.
  EXPECT_EQ(a().base.displayTime, 1.5f);
  EXPECT_EQ(activated, (std::vector<uint32_t>{1}));
  // Set by hand to stand for a box that has already fired. The next update must not ask for the
  // button again.
  a().base.activated = 1;
  Update();
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(MessageBoxUpdateTest, StylesZeroAndOneListenToTheirPlayerOthersToAll) {
  a().framesDrawn = 40;
  // Nobody presses in this loop, so every player in the search is asked and the lists show its
  // full reach.
  const std::pair<int32_t, std::vector<int32_t>> table[] = {{0, {0}}, {1, {1}}, {3, {0, 1}}, {7, {0, 1}}};
  for (const auto& [style, players] : table) {
    a().base.style = style;
    asked.clear();
    Update();
    EXPECT_EQ(asked, players) << style;
  }
  EXPECT_TRUE(activated.empty());
  // Player 1's press means nothing to a box of style 0, but a style 2 box accepts it.
  pressedBy = {1};
  a().base.style = 0;
  Update();
  EXPECT_TRUE(activated.empty());
  a().base.style = 2;
  Update();
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MessageBoxTest, OnlyTheRightPadAnswersTheBox) {
  const uint32_t hero = Alloc(0x400);
  // Makes the hero player 1; the fakes below expect that index.
  memory::Store32(hero + 0x368, 1);
  uint32_t padOfHero = 0xA1, slotActive = 0;
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [&](int32_t p) {
    EXPECT_EQ(p, 1);
    return padOfHero;
  });
  // Port n holds pad 0xA0 + n, so a hero with pad 0xA1 sits at port 1.
  Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return 0xA0u + uint32_t(port); });
  std::vector<int32_t> slotsAsked;
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [&](int32_t p) {
    slotsAsked.push_back(p);
    return slotActive;
  });
  auto forHero = [&](int32_t style, int32_t mask) {
    a().base.style = style;
    a().buttonMask = mask;
    return (Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4D93E, box, hero) & 0xFF) != 0;
  };
  // The pad matches here, so the negative mask alone causes the refusal. A mask of 0 further down
  // is accepted.
  EXPECT_FALSE(forHero(1, -1));
  EXPECT_TRUE(forHero(1, 0x8));   // the special style answers port 1
  EXPECT_FALSE(forHero(0, 0x8));  // port 0's pad is another
  padOfHero = 0xA0;
  EXPECT_TRUE(forHero(0, 0));
  // Styles other than 0 and 1 do not compare pads: the answer follows whether the hero's slot is
  // active.
  EXPECT_FALSE(forHero(3, 0x8));
  slotActive = 1;
  EXPECT_TRUE(forHero(3, 0x8));
  // Only the two style 3 questions reached the slot check, both for player 1.
  EXPECT_EQ(slotsAsked, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace hud
