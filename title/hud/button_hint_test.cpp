/*
 * Runs the button hint through its guest entry points, with the services around it faked, and
 * checks both the fields it stores and the order of the calls it makes. Each hint is built by the
 * real constructor and entered in the HUD list, so the search for the first right-side hint sees
 * it as well. Draw empties the call log first; for a hint without a glyph, entry 4 is therefore
 * the line that places the text. The expected positions follow from a safe area of 64 to 1216
 * across and 36 to 684 down, with a text width of 40 unless a test sets another.
 */
#include "title/hud/button_hint.h"

#include <string>
#include <utility>
#include <vector>

#include "title/hud/hud_list.h"
#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using namespace testing_hud;

class ButtonHintTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    FakeSharedScript();
    // Has to be planted before Make, because the constructor copies this name into the hint.
    PlantString(0x1B9894, "btn_icon");
    // The font value, which the log shows as FC in the style call and as 252 in the measure calls.
    PlantU32(0x2C300C, 0xFC);
    const uint32_t table = 0x1B983C;
    // The type name and icon name slots lead to the real routines, while slots 11, 20 and 21 lead
    // to fakes that only log.
    PlantU32(table + 4 * kSlotTypeName, 0x4E279);
    PlantU32(table + 4 * kSlotStyle, 0x4CDD5);
    PlantU32(table + 4 * kSlotPrepareDraw, HudTestEntry(11));
    PlantU32(table + 4 * kSlotIconName, 0x4E27F);
    PlantU32(table + 4 * kSlotKind20, HudTestEntry(20));
    PlantU32(table + 4 * kSlotKind21, HudTestEntry(21));
    // The log tells the fixture's hint from other elements, so a slot called on the wrong one
    // shows up.
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(11), [this](uint32_t self) { calls.push_back(self == hint ? "prepare" : "prepare of another"); });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(20), [this](uint32_t self) { calls.push_back(self == hint ? "slot20" : "slot20 of another"); });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(21), [this](uint32_t e) { calls.push_back("slot21 " + std::to_string(e)); });
    list = Alloc(36);
    PlantU32(0x2C4B78, list);
    // Room for eight entries of 12 bytes; Make does not check the limit, and no test here goes
    // beyond four hints.
    memory::Ref<HudList>(list).array.entries = Alloc(12 * 8);
    hint = Make();
    calls.clear();
  }
  uint32_t Make() {
    const uint32_t h = Alloc(2144);
    // Filled with a non-zero pattern, so a field the constructor fails to set cannot pass for a
    // zero.
    memory::FillGuest(h, 0xEE, 2144);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E21B, h)), h);
    HudElementB& b = memory::Ref<HudElementB>(h);
    // These values make the hint visible and put it at the top of its stack, so a test changes
    // only what it is about.
    b.base.displayTime = 3.0f;
    b.base.alpha = 64.5f;
    b.base.stackIndex = 0;
    // The text is the single letter M, which is how the log shows it, against ~ for the glyph.
    memory::Store16(h + 0x112, u'M');
    memory::Store16(h + 0x114, 0);
    HudList& l = memory::Ref<HudList>(list);
    // The element goes in the second word of the entry, where FindFirstRightHint reads it.
    memory::Store32(l.array.entries + 12 * uint32_t(l.array.count) + 4, h);
    ++l.array.count;
    return h;
  }
  // Passing 0, or nothing, means the fixture's own hint.
  HudElementB& b(uint32_t h = 0) { return memory::Ref<HudElementB>(h ? h : hint); }
  void Draw(uint32_t h = 0) {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x4FC6C, h ? h : hint);
    // The stack pointer must be back at the top, which shows that the routine released its frame
    // and its arguments.
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t Texture(uint16_t w) {
    const uint32_t t = Alloc(16);
    // The width is the first 16-bit value of the texture data.
    memory::Store16(t, w);
    return t;
  }

  uint32_t list = 0, hint = 0;
};

TEST_F(ButtonHintTest, ConstructionGivesNoButtonNoCloseAndTheDefaultIcon) {
  EXPECT_EQ(b().base.vtable, 0x1B983Cu);
  EXPECT_EQ(b().base.style, 3);
  EXPECT_EQ(b().buttonMask, -1);
  EXPECT_EQ(b().rememberedX, -1);
  EXPECT_EQ(b().icon, 0u);
  EXPECT_EQ(b().closeMode, 0);
  EXPECT_EQ(b().secondEntry[0], 0);
  EXPECT_EQ(Narrow(hint + 0x64C), "btn_icon");
  // Red is in the lowest byte: 67, 91 and 102 are 0x43, 0x5B and 0x66.
  EXPECT_EQ(b().base.colour, 0x00665B43u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E279, hint)), 0x1B95A0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E27F, hint)), hint + 0x64C);
}

TEST_F(ButtonHintTest, TheSettersStoreIconButtonAndAction) {
  b().icon = 0x1234;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D7E7, hint, AllocString(std::string(300, 'i')));
  // Reading up to 400 characters would run on past the buffer if the byte behind it still held the
  // 0xEE filling.
  EXPECT_EQ(Narrow(hint + 0x64C, 400), std::string(256, 'i'));
  EXPECT_EQ(b().icon, 0u);
  std::vector<std::pair<uint32_t, uint32_t>> keys;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, [&](uint32_t e, uint32_t key) { keys.push_back({e, key}); });
  Call<Thiscall, void(uint32_t, int32_t)>(0x4D8E8, hint, 0x20);
  EXPECT_EQ(b().buttonMask, 0x20);
  // The rebuild must be given the key inside the element itself, at offset 0x10.
  EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, uint32_t>>{{hint, hint + 0x10}}));
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x4D8FE, hint, 2, AllocString("then_this"));
  EXPECT_EQ(b().closeMode, 2);
  EXPECT_EQ(Narrow(hint + 0x758), "then_this");
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x4D8FE, hint, 1, 0u);
  EXPECT_EQ(b().closeMode, 1);
  EXPECT_EQ(b().secondEntry[0], 0);
  // The h left over from "then_this" shows that only the first byte was cleared.
  EXPECT_EQ(b().secondEntry[1], 'h');
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ButtonHintTest, TheIconIsLookedUpOnceByItsName) {
  std::vector<std::string> looked;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [&](uint32_t, uint32_t name, uint32_t) {
    looked.push_back(Narrow(name));
    const uint32_t entry = Alloc(12);
    // The found entry carries the texture data in its second word, and that is what the icon must
    // become.
    memory::Store32(entry + 4, 0x5150);
    return entry;
  });
  Call<Thiscall, void(uint32_t)>(0x4D894, hint);
  // The second call finds the icon already set and must not look it up again.
  Call<Thiscall, void(uint32_t)>(0x4D894, hint);
  EXPECT_EQ(looked, (std::vector<std::string>{"btn_icon"}));
  EXPECT_EQ(b().icon, 0x5150u);
  b().icon = 0;
  b().iconName[0] = 0;
  // The icon is 0 again, so only the empty name can hold back a lookup here.
  Call<Thiscall, void(uint32_t)>(0x4D894, hint);
  EXPECT_EQ(looked.size(), 1u);
}

TEST_F(ButtonHintTest, AnActivationClosesOrRunsTheSecondEntry) {
  PlantString(hint + 0x758, "second");
  b().closeMode = 0;
  Call<Thiscall, void(uint32_t)>(0x4E286, hint);
  EXPECT_EQ(b().base.displayTime, 3.0f);
  b().closeMode = 1;
  Call<Thiscall, void(uint32_t)>(0x4E286, hint);
  EXPECT_EQ(b().base.displayTime, 1.5f);
  EXPECT_TRUE(scriptEntries.empty());
  b().closeMode = 2;
  b().base.displayTime = 3.0f;
  Call<Thiscall, void(uint32_t)>(0x4E286, hint);
  EXPECT_EQ(b().base.displayTime, 1.5f);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"second"}));
}

class ButtonHintUpdateTest : public ButtonHintTest {
 protected:
  void SetUp() override {
    ButtonHintTest::SetUp();
    b().buttonMask = 0x10;
    b().closeMode = 1;
    FakeButtonPresses(0x10);
  }
  void Update() { Call<Thiscall, void(uint32_t)>(0x500BF, hint); }
};

TEST_F(ButtonHintUpdateTest, EachStyleAnswersItsPlayers) {
  // Nobody presses in this loop, so style 0 goes on from player 0 to player 1 and both are
  // recorded.
  const std::pair<int32_t, std::vector<int32_t>> table[] = {{0, {0, 1}}, {1, {0}}, {2, {1}}, {3, {0}}, {6, {0}}};
  for (const auto& [style, players] : table) {
    b().base.style = style;
    asked.clear();
    Update();
    EXPECT_EQ(asked, players) << style;
  }
  // With only player 1 pressing, a style-1 hint stays quiet and a style-0 hint reacts.
  pressedBy = {1};
  b().base.style = 1;
  Update();
  EXPECT_TRUE(activated.empty());
  b().base.style = 0;
  Update();
  EXPECT_EQ(activated, (std::vector<uint32_t>{1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"slot21 " + std::to_string(hint)}));
  // Player 0's press on a style-0 hint is enough; player 1 is not asked then.
  b().base.activated = 0;
  pressedBy = {0};
  asked.clear();
  activated.clear();
  Update();
  EXPECT_EQ(asked, std::vector<int32_t>{0});
  EXPECT_EQ(activated, (std::vector<uint32_t>{1}));
}

TEST_F(ButtonHintUpdateTest, NoCloseModeOrNoButtonNeverReacts) {
  pressedBy = {0, 1};
  b().closeMode = 0;
  Update();
  b().closeMode = 2;
  b().buttonMask = -1;
  Update();
  EXPECT_TRUE(asked.empty());
  b().buttonMask = 0x10;
  // Button and close mode are both valid here, so it is the activated flag alone that stops the
  // question.
  b().base.activated = 1;
  Update();
  EXPECT_TRUE(asked.empty());
  // Three updates of 0.25 each bring 3.0 down to 2.25.
  EXPECT_EQ(b().base.displayTime, 2.25f);  // the lifetime counted each time
}

TEST_F(ButtonHintUpdateTest, AFadedHintForgetsItsX) {
  b().rememberedX = 400;
  // An alpha above 0 leaves the remembered x alone; only exactly 0 clears it.
  Update();
  EXPECT_EQ(b().rememberedX, 400);
  b().base.alpha = 0.0f;
  Update();
  EXPECT_EQ(b().rememberedX, -1);
}

TEST_F(ButtonHintTest, AHintWithoutDisplayTimeDrawsNothing) {
  b().base.displayTime = 0.0f;
  // A button is set so that a glyph would be logged if drawing went on past the check.
  b().buttonMask = 0x8;
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "slot20"}));
}

TEST_F(ButtonHintTest, ALeftHintLeadsWithItsGlyph) {
  b().base.style = 1;
  b().buttonMask = 0x8;
  Draw();
  // The anchor is 64 + 70 = 134. The text goes to 134 + 40 - 8 = 166, the glyph to 166 - 40 + 3 =
  // 129, and drawnX is 166 - 40 = 126. Down the screen, 36 + 60 = 96 gives a text line of 96 + 18
  // - 2 = 112.
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "slot20", "style FC 6 52665B43 -1", "measure 252 ~ 1000000",
                                             "wtext 0 0 ~ 640 0 0 21", "measure 252 M 1000000",
                                             "queued 166 112 M 1000000", "queued 129 112 ~ 1000000", "state"}));
  EXPECT_EQ(b().base.drawnX, 126.0f);
  EXPECT_EQ(b().base.drawnY, 96.0f);
}

TEST_F(ButtonHintTest, HintsOfOneStyleStackDownward) {
  // The anchor's y at stack index 0 with the safe area 36..684 and U(n) = n, less the lift of 2
  // (no glyph: the icon line).
  struct Case {
    int32_t style;
    int32_t y;
  };
  for (const Case& k : {Case{0, 684 - 75 - 2}, Case{1, 60 + 36 - 2}, Case{2, 60 + 36 - 2}, Case{3, 36 - 2}}) {
    b().base.style = k.style;
    // Stack indexes run downward from 0, so -2 adds 42 to y: a style-1 hint goes from 94 to 136.
    for (int32_t s : {0, -1, -2}) {
      b().base.stackIndex = s;
      Draw();
      EXPECT_EQ(b().base.drawnY, float(k.y - 21 * s)) << k.style << " " << s;
    }
  }
}

TEST_F(ButtonHintTest, ACentredHintShowsItsIcon) {
  b().base.style = 0;
  b().icon = Texture(24);
  std::vector<std::vector<uint32_t>> rects;
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x72FB8, [&](uint32_t t, int32_t x, int32_t y, int32_t l, uint32_t colour) {
        rects.push_back({t, uint32_t(x), uint32_t(y), uint32_t(l), colour});
      });
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "slot20", "style FC 6 52665B43 -1", "measure 252 M 1000000",
                                             "box 640 625 M 1000000", "state"}));
  // The text starts at 640 - 20 = 620 and the icon is 24 wide, so it goes to 596. Its y is 684 -
  // 75 - 2 = 607.
  EXPECT_EQ(rects, (std::vector<std::vector<uint32_t>>{{b().icon, 596, 607, 6, 0x40808080}}));
  EXPECT_EQ(b().base.drawnX, 596.0f);
  EXPECT_EQ(b().base.drawnY, 607.0f);
}

TEST_F(ButtonHintTest, EachStyleHasItsAnchor) {
  struct Case {
    int32_t style;
    float x, y;
  };
  // Styles 4 and 9 have no case of their own and share the default anchor. Style 5 gives 64 + 75 -
  // 8 = 131, and style 6 gives 1216 - 145 - 8 = 1063.
  for (const Case& k : {Case{3, 620, 34}, Case{4, 620, 718}, Case{9, 620, 718}, Case{5, 131, 75},
                        Case{6, 1063, 75}}) {
    b().base.style = k.style;
    Draw();
    EXPECT_EQ(b().base.drawnX, k.x) << k.style;
    EXPECT_EQ(b().base.drawnY, k.y) << k.style;
  }
  // One coordinate below 0 leaves the style's anchor in place.
  for (const auto& [px, py] : {std::pair{10.5f, -1.0f}, std::pair{-1.0f, 20.0f}}) {
    b().base.x = px;
    b().base.y = py;
    Draw();
    EXPECT_EQ(b().base.drawnX, 1063.0f) << px;
    EXPECT_EQ(b().base.drawnY, 75.0f) << px;
  }
  b().base.x = 10.5f;
  b().base.y = 20.0f;
  Draw();
  // The position is truncated to 10 and 20 first; left alignment then takes 8 off x, and the lift
  // takes 2 off y.
  EXPECT_EQ(b().base.drawnX, 2.0f);  // style 6 aligns left
  EXPECT_EQ(b().base.drawnY, 18.0f);
  EXPECT_EQ(calls[4], "queued 2 36 M 1000000");
}

TEST_F(ButtonHintTest, RightSideHintsKeepTheirXAndLineUpUnderTheFirst) {
  b().base.style = 2;
  measure = 120;
  Draw();
  EXPECT_EQ(calls[4], "queued 1026 112 M 1000000");  // 1138 + 8 - 120
  EXPECT_EQ(b().rememberedX, 1026);
  measure = 100;  // a shorter text keeps its x while it ends before the margin
  Draw();
  EXPECT_EQ(calls[4], "queued 1026 112 M 1000000");
  measure = 111;  // 1026 + 8 + 111 still ends before 1216 - 70
  Draw();
  EXPECT_EQ(calls[4], "queued 1026 112 M 1000000");
  // 1026 + 8 + 112 is exactly 1146, which is no longer short of the margin, so x becomes 1146 -
  // 112 = 1034.
  measure = 112;  // reaching the margin: placed from the anchor again
  Draw();
  EXPECT_EQ(calls[4], "queued 1034 112 M 1000000");
  EXPECT_EQ(b().rememberedX, 1034);
  // From the anchor this text would start at 1106, so the limit of 1071 applies.
  measure = 40;  // never right of the furthest place
  b().rememberedX = -1;
  Draw();
  EXPECT_EQ(calls[4], "queued 1071 112 M 1000000");
  const uint32_t second = Make();
  b(second).base.style = 2;
  // One place lower in the stack puts its line at 112 + 21 = 133, while its x must be the 900 kept
  // by the first hint.
  b(second).base.stackIndex = -1;
  b().rememberedX = 900;
  Draw(second);
  EXPECT_EQ(calls[4], "queued 900 133 M 1000000");
  EXPECT_EQ(b(second).rememberedX, 900);
}

TEST_F(ButtonHintTest, TheFirstRightHintIsVisibleStyleTwoAndOnTop) {
  // The first three hints each fail one condition: h1 is invisible, h2 has another style and h3 is
  // not at index 0. Only h4 is left.
  const uint32_t h1 = hint, h2 = Make(), h3 = Make(), h4 = Make();
  b(h1).base.style = 2;
  b(h1).base.alpha = 0.0f;
  b(h2).base.style = 1;
  b(h3).base.style = 2;
  b(h3).base.stackIndex = -1;
  b(h4).base.style = 2;
  auto first = [this] {
    // The argument is arbitrary because the routine ignores it, but it must still be popped, which
    // the stack check confirms.
    const uint32_t r = Call<Stdcall, uint32_t(uint32_t)>(0x4FC0C, 0x77u);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  };
  EXPECT_EQ(first(), h4);
  b(h1).base.alpha = 1.0f;
  EXPECT_EQ(first(), h1);
  // The four hints share this table, so changing the type name slot rules them all out at once.
  PlantU32(0x1B983C + 4, HudTestEntry(0x60));
  Fake<Thiscall, uint32_t(uint32_t)>(HudTestEntry(0x60), [](uint32_t) { return 0x1B4770u; });
  EXPECT_EQ(first(), 0u);
}

TEST_F(ButtonHintTest, OnlyTheRightPadAnswersTheHint) {
  const uint32_t hero = Alloc(0x400);
  memory::Store32(hero + 0x368, 0);
  // The hero's pad is first 0xA1, the value the next fake gives for port 1; that matches a style-2
  // hint and not a style-1 hint.
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [](int32_t) { return 0xA1u; });
  Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return 0xA0u + uint32_t(port); });
  std::vector<int32_t> slotsAsked;
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [&](int32_t p) {
    slotsAsked.push_back(p);
    return 0u;
  });
  auto forHero = [&](int32_t style, int32_t mask) {
    b().base.style = style;
    b().buttonMask = mask;
    // Only the low byte of the result carries the bool.
    return (Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4D822, hint, hero) & 0xFF) != 0;
  };
  EXPECT_TRUE(forHero(2, 0x8));
  // A negative mask means no button, so even the matching pad gets no answer.
  EXPECT_FALSE(forHero(2, -3));
  EXPECT_FALSE(forHero(1, 0x8));  // port 0's pad is another
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [](int32_t) { return 0xA0u; });
  EXPECT_TRUE(forHero(1, 0x8));
  EXPECT_FALSE(forHero(0, 0x8));
  EXPECT_FALSE(forHero(3, 0x8));
  EXPECT_EQ(slotsAsked, (std::vector<int32_t>{1, 1}));  // port 0's element asks about player 1
  // Once player 1's slot answers yes, the style-3 hint that was refused above is accepted.
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t p) { return p == 1 ? 1u : 0u; });
  EXPECT_TRUE(forHero(3, 0x8));
}

}  // namespace
}  // namespace hud
