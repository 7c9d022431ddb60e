/*
 * Runs the prompt's guest routines by address against planted globals and recording fakes, and
 * checks the memory and the order of calls they leave behind. The base fixture constructs one
 * prompt on filled memory; two derived fixtures add players with buttons, or a message and title
 * ready to draw. Fakes append to lists that the tests compare whole, so each set-up ends by
 * clearing the calls it caused itself. The layout tests compare numbers that follow from the fake
 * screen, whose safe area runs from 64 to 1216 across and ends at 684 below.
 */
#include "title/hud/prompt_element.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

constexpr uint32_t kPromptTestPack = 0x7200;

class PromptElementTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    FakeSharedScript();
    // Constants the routines read by address: 40 is what style 2 divides by the fade length, 128
    // the glyph alpha scale and 0.75 the scale of the panel colour.
    PlantF32(0x1B49C8, 40.0f);
    PlantF32(0x1B4E10, 128.0f);
    PlantF32(0x1DD4D0, 0.75f);
    PlantString(0x1B9690, "Notice");
    PlantU32(0x2C3008, 0xF8);
    PlantU32(0x2C300C, 0xFC);
    PlantU32(0x2C4AB4, kPromptTestPack);
    // Only the slots these tests need are planted in the prompt's vtable. Style and script entry
    // lead to routines at their own addresses, the other three to fakes that note the call.
    const uint32_t table = 0x1B963C;
    PlantU32(table + 4 * kSlotStyle, 0x4CDD5);
    PlantU32(table + 4 * kSlotPrepareDraw, HudTestEntry(11));
    PlantU32(table + 4 * kSlotScriptEntry, 0x4D02C);
    PlantU32(table + 4 * kSlotActivate, HudTestEntry(14));
    PlantU32(table + 4 * kSlotKind20, HudTestEntry(20));
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(11), [this](uint32_t self) { calls.push_back(self == prompt ? "prepare" : "prepare of another"); });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(20), [this](uint32_t self) { calls.push_back(self == prompt ? "slot20" : "slot20 of another"); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(HudTestEntry(14), [this](uint32_t, uint32_t a) {
      calls.push_back("activate " + std::to_string(a));
    });
    // A keyed text table with two working slots. Slot 2 returns the address of a text, or 0 for an
    // unknown key, which sends SetTitleKey to its fallback. Slot 3 writes into the caller's
    // buffer, the way SetStyle asks for its confirm text.
    keyed = Alloc(16);
    memory::Store32(keyed, MakeVtable({0, 0, HudTestEntry(0x42), HudTestEntry(0x43)}));
    Fake<Cdecl, uint32_t()>(0x113CA, [this] { return keyed; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        HudTestEntry(0x42), [this](uint32_t self, uint32_t key, uint32_t zero, int32_t limit) {
          EXPECT_EQ(self, keyed);
          EXPECT_EQ(zero, 0u);
          calls.push_back("keyed " + Narrow(key) + " " + std::to_string(limit));
          const auto t = texts.find(Narrow(key));
          return t == texts.end() ? 0u : Wide(t->second);
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        HudTestEntry(0x43), [this](uint32_t, uint32_t key, uint32_t out, uint32_t n, uint32_t zero) {
          calls.push_back("keyed-into " + Narrow(key) + " " + std::to_string(n) + " " + std::to_string(zero));
          memory::Store16(out, u'O');
          memory::Store16(out + 2, u'K');
          memory::Store16(out + 4, 0);
        });
    texts = {{"yes_key", u"Yes"}, {"long_key", std::u16string(40, u'x')}, {"title_key", u"Question"}};
    prompt = Alloc(3556);
    // Every byte is 0xEE before construction, so a field the constructor does not write stands out
    // instead of passing as a zero.
    memory::FillGuest(prompt, 0xEE, 3556);
    memory::Store32(prompt + 0x538, 2);  // what an allocation might leave in the style word
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4E17F, prompt)), prompt);
    calls.clear();
  }
  HudElementC& p() { return memory::Ref<HudElementC>(prompt); }
  PromptOption& option(int32_t i) { return p().options[i]; }
  int32_t Add(int32_t button, const char* key, uint32_t action, const char* name) {
    return Call<Thiscall, int32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x4D3DB, prompt, button, key ? AllocString(key) : 0u, action, name ? AllocString(name) : 0u);
  }
  // Calls a routine that returns a bool, which is only the low byte of the result, hence the mask.
  // It takes one or two arguments after the prompt and also checks that the call left the stack
  // pointer where it began.
  bool Ok(uint32_t address, std::vector<uint32_t> args) {
    uint32_t r = 0;
    if (args.size() == 1) r = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(address, prompt, args[0]);
    if (args.size() == 2) r = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(address, prompt, args[0], args[1]);
    EXPECT_EQ(c.esp, kStackTop);
    return (r & 0xFF) != 0;
  }
  uint32_t OptionName(int32_t i) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D53C, prompt, i); }

  std::map<std::string, std::u16string> texts;
  uint32_t prompt = 0, keyed = 0;
};

// Alpha is 0 at construction, so both colours start with a zero top byte, and the first component
// lies lowest: 95, 84, 38 gives 0x26545F. With alpha at 64.5 SetSecondColour stores the plain 64
// (0x40), while the draw colour carries the scaled 82 (0x52).
TEST_F(PromptElementTest, ConstructionStartsOneModalOptionAndTheStyleWordAtZero) {
  EXPECT_EQ(p().base.vtable, 0x1B963Cu);
  EXPECT_EQ(p().base.style, 0);
  EXPECT_EQ(p().base.displayTime, -1.0f);  // not the style-2 time the allocation's word would have picked
  EXPECT_EQ(p().frameCount, 0);
  EXPECT_EQ(p().optionCount, 1);
  EXPECT_EQ(p().modal, 1);
  EXPECT_EQ(p().titleKey[0], 0);
  EXPECT_EQ(p().title[0], 0);
  EXPECT_EQ(p().selectionMode, -1);
  EXPECT_EQ(option(0).action, 0u);
  EXPECT_EQ(p().base.colour, 0x00665B43u);
  EXPECT_EQ(p().secondColour, 0x0026545Fu);
  EXPECT_EQ(p().base.fadeLength, 50);
  p().base.alpha = 64.5f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DD2D, prompt)), 0x5226545Fu);
  Call<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4D726, prompt, 1, 2, 3);
  EXPECT_EQ(p().secondColour, 0x40030201u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DD27, prompt)), 0x1B4770u);
}

TEST_F(PromptElementTest, AModalPromptReleasesTheOverlayWhenDestroyed) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  PlantU32(0x2C44EC, 1);
  PlantU8(0x3D5A88, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4E1FF, prompt, 1u)), prompt);
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 0);
  EXPECT_EQ(p().base.vtable, 0x1B95BCu);
  EXPECT_EQ(freed, (std::vector<uint32_t>{prompt}));
  // Without bit 0 the element is only destroyed, not freed.
  p().base.vtable = 0x1B963C;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4E1FF, prompt, 2u)), prompt);
  EXPECT_EQ(p().base.vtable, 0x1B95BCu);
  EXPECT_EQ(freed, (std::vector<uint32_t>{prompt}));
  // Held again by hand, but the prompt is no longer modal, so the destructor has to leave both at
  // 1.
  PlantU32(0x2C44EC, 1);
  PlantU8(0x3D5A88, 1);
  p().modal = 0;
  Call<Thiscall, void(uint32_t)>(0x4D328, prompt);
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 1);
}

TEST_F(PromptElementTest, OnlyTheThreeSelectionModesAreTaken) {
  const std::pair<int32_t, bool> table[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {2, false}};
  for (const auto& [mode, taken] : table) {
    // 7 is outside the accepted range, so it shows whether a refused mode was written.
    p().selectionMode = 7;
    EXPECT_EQ(Ok(0x4D349, {uint32_t(mode)}), taken) << mode;
    EXPECT_EQ(p().selectionMode, taken ? mode : 7);
  }
}

// Construction leaves a count of 1, so the two added options get indices 1 and 2 and the next add
// returns -1. The text of 40 units is cut to 31 and the name of 70 characters to 63.
TEST_F(PromptElementTest, OptionsAreAddedUpToThreeWithGlyphTextActionAndName) {
  EXPECT_EQ(Add(0x8, "yes_key", 0x4AAEC, "chosen"), 1);
  EXPECT_EQ(Add(0x20, "long_key", 0x9000, std::string(70, 'n').c_str()), 2);
  EXPECT_EQ(Add(0x10, nullptr, 0x9100, nullptr), -1);
  EXPECT_EQ(p().optionCount, 3);
  EXPECT_EQ(option(1).button, 0x8);
  EXPECT_EQ(option(1).glyph[0], 126);
  EXPECT_EQ(option(1).glyph[1], 0);
  EXPECT_EQ(ReadWide(prompt + 0xBAC + 152 + 8), u"Yes");
  EXPECT_EQ(option(1).action, 0x4AAECu);
  EXPECT_EQ(option(1).flag, 0);
  EXPECT_EQ(Narrow(OptionName(1)), "chosen");
  EXPECT_EQ(option(2).glyph[0], 0xFF);  // a button without a glyph
  EXPECT_EQ(ReadWide(prompt + 0xBAC + 2 * 152 + 8).size(), 31u);
  EXPECT_EQ(Narrow(prompt + 0xBAC + 2 * 152 + 0x54, 100), std::string(63, 'n'));
  EXPECT_EQ(calls, (std::vector<std::string>{"keyed yes_key 31", "copy-bounded 31", "keyed long_key 31",
                                             "copy-bounded 31"}));
  EXPECT_EQ(option(2).flag, 0);
}

// A count of 0 makes the next add fill slot 0. The first name check gives 0 for the empty name,
// the other two for an index outside the count of 1.
TEST_F(PromptElementTest, AnOptionWithoutKeyOrNameHasNoTextAndNoName) {
  p().optionCount = 0;
  EXPECT_EQ(Add(0x8, nullptr, 0, nullptr), 0);
  EXPECT_EQ(option(0).text[0], 0);
  EXPECT_EQ(OptionName(0), 0u);
  EXPECT_EQ(OptionName(1), 0u);
  EXPECT_EQ(OptionName(-1), 0u);
}

// The whole record moves: action, name and button of the third option are found in slot 1. The
// second removal takes the last option, where nothing has to move. 3 and -1 are the nearest
// indices outside a count of 3.
TEST_F(PromptElementTest, RemovingTheMiddleOptionMovesTheThirdDown) {
  Add(0x8, "yes_key", 0x9001, "b");
  Add(0x10, "long_key", 0x9002, "c");
  EXPECT_FALSE(Ok(0x4D493, {3}));
  EXPECT_FALSE(Ok(0x4D493, {uint32_t(-1)}));
  EXPECT_TRUE(Ok(0x4D493, {1}));
  EXPECT_EQ(p().optionCount, 2);
  EXPECT_EQ(option(1).action, 0x9002u);
  EXPECT_EQ(Narrow(OptionName(1)), "c");
  EXPECT_EQ(option(1).button, 0x10);
  EXPECT_TRUE(Ok(0x4D493, {1}));
  EXPECT_EQ(p().optionCount, 1);
}

TEST_F(PromptElementTest, TheOptionSettersCheckTheIndexOnBothEdges) {
  Add(0x8, "yes_key", 0x9001, "b");
  // With two options the valid indices are 0 and 1. Slot 2 exists in memory, so its refusal proves
  // that the count is tested and not the capacity.
  for (int32_t i : {-1, 2}) {
    EXPECT_FALSE(Ok(0x4D4EE, {0x7777, uint32_t(i)}));
    EXPECT_FALSE(Ok(0x4D568, {1, uint32_t(i)}));
    EXPECT_FALSE(Ok(0x4D5B6, {0x10, uint32_t(i)}));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D518, prompt, i)), 0u);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D592, prompt, i) & 0xFF), 0u);
  }
  EXPECT_EQ(option(1).action, 0x9001u);
  EXPECT_TRUE(Ok(0x4D4EE, {0x7777, 1}));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D518, prompt, 1)), 0x7777u);
  // Only the low byte of the flag argument counts: 0x301 is stored as 1.
  EXPECT_TRUE(Ok(0x4D568, {0x301, 0}));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D592, prompt, 0) & 0xFF), 1u);
  EXPECT_TRUE(Ok(0x4D5B6, {0x10, 0}));
  EXPECT_EQ(option(0).button, 0x10);
  EXPECT_EQ(option(0).glyph[0], 133);
  EXPECT_TRUE(Ok(0x4D5B6, {0, 0}));
  EXPECT_EQ(option(0).glyph[0], 0);
  // Planted so that a negative button is seen to clear the glyph, which the call before had
  // already emptied.
  option(0).glyph[0] = 5;
  EXPECT_TRUE(Ok(0x4D5B6, {uint32_t(-8), 0}));
  EXPECT_EQ(option(0).button, -8);
  EXPECT_EQ(option(0).glyph[0], 0);
  // Index 2 lies beyond the count of 2, yet the text is written: this setter makes no range test.
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x4D5FE, prompt, AllocString("yes_key"), 2);
  EXPECT_EQ(ReadWide(prompt + 0xBAC + 2 * 152 + 8), u"Yes");
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x4D5FE, prompt, 0u, 2);
  EXPECT_EQ(option(2).text[0], 0);
}

TEST_F(PromptElementTest, TheTitleComesFromItsKeyOrTheFallback) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, prompt, AllocString("title_key"));
  EXPECT_EQ(Narrow(prompt + 0x648), "title_key");
  EXPECT_EQ(ReadWide(prompt + 0x74A), u"Question");
  // 300 characters exceed the 256 of the key array, so the stored key is closed by the byte behind
  // it, while the lookup gets all 300. The table has no text for this key, hence the fallback.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, prompt, AllocString(std::string(300, 'q')));
  EXPECT_EQ(Narrow(prompt + 0x648, 400), std::string(256, 'q'));
  EXPECT_EQ(ReadWide(prompt + 0x74A), u"Notice");
  EXPECT_EQ(calls.back(), "keyed " + std::string(300, 'q') + " 1000000");
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, prompt, AllocString(""));
  EXPECT_EQ(p().titleKey[0], 0);
  EXPECT_EQ(p().title[0], 0);
  // The rest of the earlier title is still there: clearing writes only the first unit, which is
  // enough to end the string.
  EXPECT_EQ(p().title[1], u'o');
  // No key at all clears them alike, without a lookup.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, prompt, AllocString("title_key"));
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, prompt, 0u);
  EXPECT_EQ(p().titleKey[0], 0);
  EXPECT_EQ(p().title[0], 0);
  EXPECT_EQ(p().title[1], u'u');
  EXPECT_TRUE(calls.empty());
}

TEST_F(PromptElementTest, StylesAboveFourAreRefused) {
  for (int32_t style : {5, -1}) {
    p().base.style = 9;
    option(0).action = 0x9000;
    EXPECT_FALSE(Ok(0x4D645, {uint32_t(style)}));
    EXPECT_EQ(p().base.style, 9);
    EXPECT_EQ(option(0).action, 0x9000u);
  }
}

TEST_F(PromptElementTest, EachStyleSetsItsTimeFadeAndModality) {
  for (int32_t i = 0; i < 3; ++i) option(i).action = 0x9000 + uint32_t(i);
  p().base.fadeLength = 8;
  EXPECT_TRUE(Ok(0x4D645, {2}));
  EXPECT_EQ(p().base.style, 2);
  EXPECT_EQ(p().base.fadeTarget, 80);
  EXPECT_EQ(p().base.fadeStep, 5.0f);
  EXPECT_EQ(p().modal, 0);
  EXPECT_EQ(p().base.displayTime, 5.0f);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(option(i).action, 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Ok(0x4D645, {3}));
  EXPECT_EQ(p().modal, 1);
  EXPECT_EQ(p().base.displayTime, -1.0f);
  EXPECT_TRUE(calls.empty());
  // Moved away from -1, which style 3 left behind, so that style 4 has to set the time itself.
  p().base.displayTime = 3.0f;
  EXPECT_TRUE(Ok(0x4D645, {4}));
  EXPECT_EQ(p().base.displayTime, -1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"activate 1"}));
}

TEST_F(PromptElementTest, StylesZeroAndOneConfirmWithTheFirstOption) {
  PlantU32(0x1DEFD4, 0x1000);
  PlantU8(0x2C4408, 0x8B);
  PlantString(0x1B9694, "ok_key");
  for (uint32_t style : {0u, 1u}) {
    calls.clear();
    // Both values are set to tell a change from none: modal has to become 1 again, while the time
    // of 3 has to survive, since styles 0 and 1 do not touch it.
    p().base.displayTime = 3.0f;
    p().modal = 0;
    EXPECT_TRUE(Ok(0x4D645, {style}));
    EXPECT_EQ(option(0).button, 0x1000);
    EXPECT_EQ(option(0).glyph[0], 0x8B);
    EXPECT_EQ(option(0).glyph[1], 0);
    EXPECT_EQ(ReadWide(prompt + 0xBAC + 8), u"OK");
    EXPECT_EQ(calls, (std::vector<std::string>{"keyed-into ok_key 32 0"}));
    EXPECT_EQ(p().modal, 1);
    EXPECT_EQ(p().base.displayTime, 3.0f);
  }
}

TEST_F(PromptElementTest, BothFrameSetsAreLoadedFromTheirTables) {
  std::map<std::string, uint32_t> entries;
  for (uint32_t i = 0; i < 9; ++i) {
    const std::string a = "first" + std::to_string(i), b = "second" + std::to_string(i);
    PlantU32(0x1DE93C + 4 * i, AllocString(a));
    PlantU32(0x1DE918 + 4 * i, AllocString(b));
    // Picture 4 of the first set is left out of the pack. Its texture has to become 0 with a line
    // in the log, while the other eight still load.
    if (i != 4) entries[a] = 0xA000 + i;
    entries[b] = 0xB000 + i;
  }
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [&](uint32_t dir, uint32_t name, uint32_t exact) {
    EXPECT_EQ(dir, kPromptTestPack);
    EXPECT_EQ(exact, 1u);
    const auto e = entries.find(Narrow(name));
    if (e == entries.end()) return 0u;
    const uint32_t entry = Alloc(12);
    memory::Store32(entry + 4, e->second);
    return entry;
  });
  LoadPackNamed(kPromptTestPack, "hud_prompts");
  // This word lies directly behind the first frame set, so a changed value would mean that the
  // load wrote past its end.
  const uint32_t loadedWord = memory::Load32(prompt + 0xBA8);
  Call<Thiscall, void(uint32_t)>(0x4D753, prompt);
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(p().frames.names[i], memory::Load32(0x1DE93C + 4 * i));
    EXPECT_EQ(p().frames.textures[i], i == 4 ? 0u : 0xA000 + i);
    EXPECT_EQ(p().secondFrames.textures[i], 0xB000 + i);
  }
  EXPECT_EQ(p().frames.packName, 0x1B8E94u);
  EXPECT_EQ(p().secondFrames.packName, 0x1B8E94u);
  EXPECT_EQ(p().frames.loaded, -1);
  EXPECT_EQ(p().secondFrames.loaded, -1);
  EXPECT_EQ(p().selectionMode, -1);
  EXPECT_EQ(memory::Load32(prompt + 0xBA8), loadedWord);
  EXPECT_TRUE(LogContains("error: hud: the pack hud_prompts holds no picture first4\n"));
}

// Two players sit on crossed ports, player 0 on port 1 and player 1 on port 0, so taking the
// player index for the port would give another result. The prompt has three options: slot 0 from
// construction, one with an action and a name, and one with a name only.
class PromptUpdateTest : public PromptElementTest {
 protected:
  void SetUp() override {
    PromptElementTest::SetUp();
    PlantU32(0x2C4B78, Alloc(36));
    PlantU32(0x1E0010, 2);
    PlantString(prompt + 0x53C, "prompt_done");
    p().base.displayTime = 10.0f;
    Add(0x8, "yes_key", HudTestEntry(0x50), "picked_yes");
    Add(0x10, nullptr, 0, "picked_no");
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED93, [](int32_t player) { return uint32_t(player == 0 ? 1 : 0); });
    Fake<Cdecl, bool(int32_t, uint32_t, uint32_t)>(0x4CDDC, [this](int32_t player, uint32_t mask, uint32_t any) {
      EXPECT_EQ(any, 1u);
      return pressed.count({player, mask}) != 0;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(HudTestEntry(0x50), [this](uint32_t element, uint32_t option) {
      actions.push_back({element, option});
      return 1u;
    });
    calls.clear();
  }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) Call<Thiscall, void(uint32_t)>(0x4FA78, prompt);
    EXPECT_EQ(c.esp, kStackTop);
  }
  std::set<std::pair<int32_t, uint32_t>> pressed;
  std::vector<std::pair<uint32_t, uint32_t>> actions;
};

// The button is down from the first update on, yet the choice comes with update 31. That update
// runs the action with the prompt and the address of option 1, then the option's entry, then the
// prompt's own through activation, and clears all four overlay globals. Three more updates neither
// choose again nor take the overlay back.
TEST_F(PromptUpdateTest, NoOptionIsChosenInTheFirst30Updates) {
  pressed = {{1, 0x8}};
  Update(30);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(p().frameCount, 30);
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);  // the modal prompt holds the game
  EXPECT_EQ(memory::Load8(0x3D5A88), 1);
  PlantU32(0x2C44F4, 9);
  PlantU8(0x2C450C, 9);
  Update();
  EXPECT_EQ(actions, (std::vector<std::pair<uint32_t, uint32_t>>{{prompt, prompt + 0xBAC + 152}}));
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"picked_yes", "prompt_done"}));
  EXPECT_EQ(p().base.displayTime, 1.5f);
  EXPECT_EQ(p().base.activated, 1);
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 0);
  EXPECT_EQ(memory::Load32(0x2C44F4), 0u);
  EXPECT_EQ(memory::Load8(0x2C450C), 0);
  Update(3);
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);  // an activated prompt no longer holds the game
}

TEST_F(PromptUpdateTest, WithASelectionModeOnlyThatPortChooses) {
  p().frameCount = 30;
  p().selectionMode = 0;  // player 1 sits on port 0
  pressed = {{0, 0x8}};
  // Player 0 presses, but sits on port 1 while only port 0 may choose.
  Update();
  EXPECT_TRUE(actions.empty());
  pressed = {{1, 0x10}};
  Update();
  EXPECT_TRUE(actions.empty());  // the option without an action
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"picked_no", "prompt_done"}));
}

TEST_F(PromptUpdateTest, TwoPlayersPressingInOneFrameBothChoose) {
  p().frameCount = 30;
  // Player 1 presses two option buttons but gets only the first, so picked_no does not appear. The
  // prompt's own entry runs once, although both choices activate the prompt.
  pressed = {{0, 0x8}, {1, 0x8}, {1, 0x10}};
  Update();
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"picked_yes", "prompt_done", "picked_yes"}));
}

TEST_F(PromptUpdateTest, AnOptionWithoutANameRunsOnlyThePromptsOwnEntry) {
  option(0).button = 0x20;  // the first option: no action and no name
  option(0).action = 0;
  option(0).name[0] = 0;
  p().frameCount = 30;
  pressed = {{0, 0x20}};
  Update();
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(scriptEntries, std::vector<std::string>{"prompt_done"});
  EXPECT_EQ(p().base.displayTime, 1.5f);
  EXPECT_EQ(p().base.activated, 1);
}

TEST_F(PromptUpdateTest, ANonModalPromptLeavesTheOverlayWhenChosen) {
  p().modal = 0;
  p().frameCount = 30;
  // The four globals hold values that a release would clear; with modal at 0 they have to stay as
  // they are.
  PlantU32(0x2C44EC, 1);
  PlantU8(0x3D5A88, 1);
  PlantU32(0x2C44F4, 9);
  PlantU8(0x2C450C, 9);
  pressed = {{0, 0x8}};
  Update();
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(p().base.activated, 1);
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 1);
  EXPECT_EQ(memory::Load32(0x2C44F4), 9u);
  EXPECT_EQ(memory::Load8(0x2C450C), 9);
}

// Three conditions are tried one at a time: the lock set, the prompt not modal, the display time
// at 0. Each alone has to keep the session mode at 0.
TEST_F(PromptUpdateTest, TheOverlayLockOrANonModalPromptHoldsNothing) {
  PlantU32(0x1DE27C, 1);
  Update();
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  PlantU32(0x1DE27C, 0);
  p().modal = 0;
  Update();
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  p().modal = 1;
  p().base.displayTime = 0.0f;
  Update();
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
}

// The flag is the list's byte at +0x1D. With style 1 the update stops before the count, which
// stays 0, while style 2 ignores the flag and counts 1. The time then goes from 10 to 9.5 over the
// last two updates, which shows that the ordinary lifetime runs on.
TEST_F(PromptUpdateTest, AStyleOnePromptClosesOnTheListsFlag) {
  p().base.style = 1;
  memory::Store8(memory::Load32(0x2C4B78) + 0x1D, 1);
  Update();
  EXPECT_EQ(p().base.displayTime, 0.0f);
  EXPECT_EQ(p().frameCount, 0);
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  p().base.style = 2;
  p().base.displayTime = 10.0f;
  Update();
  EXPECT_EQ(p().frameCount, 1);
  // Style 1 with the flag down goes on as usual.
  p().base.style = 1;
  memory::Store8(memory::Load32(0x2C4B78) + 0x1D, 0);
  Update();
  EXPECT_EQ(p().frameCount, 2);
  EXPECT_EQ(p().base.displayTime, 9.5f);
}

// Style 3 gives the default place without the extra offset of a centred prompt. Option 0 has glyph
// and text, option 1 text alone. saveBusy and box are the answers of the two fakes that can move
// the bottom limit up, and a test sets them before it draws.
class PromptDrawTest : public PromptElementTest {
 protected:
  void SetUp() override {
    PromptElementTest::SetUp();
    p().optionCount = 2;
    option(0).flag = 0;
    option(0).glyph[0] = 'A';
    option(0).glyph[1] = 0;
    SetText(0, u"Yes");
    option(1).flag = 1;
    SetText(1, u"No");
    p().base.style = 3;
    p().base.alpha = 64.5f;
    p().base.displayTime = 2.0f;
    memory::Store16(prompt + 0x112, u'M');
    memory::Store16(prompt + 0x114, 0);
    memory::Store16(prompt + 0x74A, u'T');
    memory::Store16(prompt + 0x74C, 0);
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      EXPECT_EQ(code, 20);
      EXPECT_EQ(a | b, 0);
      return saveBusy;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x4F26E, [this](uint32_t, uint32_t name, int32_t style) {
      EXPECT_EQ(name, 0x1B95ACu);
      EXPECT_EQ(style, 7);
      return box;
    });
    FakeFramedBox(prompt + 0xB4C);
    calls.clear();
  }
  void SetText(int32_t i, const std::u16string& t) {
    for (size_t k = 0; k <= t.size(); ++k) option(i).text[k] = k < t.size() ? t[k] : 0;
  }
  void Draw() {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x4F4A3, prompt);
    EXPECT_EQ(c.esp, kStackTop);
  }
  int32_t saveBusy = 0;
  uint32_t box = 0;
};

// The box is 700 wide around 640, so its left is 290 and the message is centred at 290 + 16 + 350
// = 656; its top is 450 + 30 + 14 = 494. The option row is 121 wide, starts at 640 - 60 = 580 and
// lies at 494 + 20 + 8 = 522. The panel begins 4 left of the box and 6 above 450, at 286 and 444.
TEST_F(PromptDrawTest, APromptThatFitsDrawsMessageTitleOptionsAndFrame) {
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "prepare", "slot20", "measure-narrow 248 A 1", "measure 252 Yes 3", "measure 252 No 2",
                       "style FC 7 52665B43 -1", "aligned 656 494 M 696 9999 -1 21",
                       "aligned 656 494 M 696 -1 1440 21", "state", "style F8 7 5226545F -1", "box 640 466 T 1000000",
                       "state", "style F8 7 527F7F7F -1", "narrow 580 522 A 1", "state", "style FC 7 52665B43 -1",
                       "queued 596 522 Yes 1000000", "queued 661 522 No 1000000", "state",
                       "scale 1082163328 0.750000"}));
  EXPECT_EQ(option(0).glyphX, 0);
  EXPECT_EQ(option(0).textX, 16);
  EXPECT_EQ(option(1).glyphX, 81);
  EXPECT_EQ(option(1).textX, 81);
  EXPECT_EQ(framed, (std::vector<int32_t>{286, 444, 716, 90, 7, 0x11223344}));
  EXPECT_EQ(p().base.drawnX, 286.0f);
  EXPECT_EQ(p().base.drawnY, 444.0f);
}

// With texts of 400 the row is 841 and the box 881, whose left edge moves from 290 to 200 and the
// panel's to 196. With texts of 600 the row of 1241 would ask for 1281 and gets the maximum of
// 1142.
TEST_F(PromptDrawTest, AnOptionRowWiderThanTheBoxWidensItUpToTheMaximum) {
  struct Case {
    int32_t measure;
    std::string message, yes, no;
    std::vector<int32_t> frame;
  };
  // Row = 16 + m + 25 + m; the box takes row + 40, at most 1216 - 64 - 10.
  const Case cases[] = {{400, "aligned 656 494 M 877 -1 1440 21", "queued 236 522 Yes 1000000",
                         "queued 661 522 No 1000000", {196, 444, 897, 90, 7, 0x11223344}},
                        {600, "aligned 656 494 M 1138 -1 1440 21", "queued 36 522 Yes 1000000",
                         "queued 661 522 No 1000000", {65, 444, 1158, 90, 7, 0x11223344}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.measure);
    measure = k.measure;
    framed.clear();
    Draw();
    EXPECT_EQ(Filtered("aligned").back(), k.message);
    EXPECT_EQ(Filtered("queued"), (std::vector<std::string>{k.yes, k.no}));
    EXPECT_EQ(framed, k.frame);
  }
}

TEST_F(PromptDrawTest, AHighPromptBelowFullWidthRisesOnlyOnceItIsAtFullWidth) {
  // Top 94 (at most 120): the even passes wait for the width; then 5 up a pass until 600 + top fits.
  p().base.x = 640.0f;
  p().base.y = 50.0f;
  // The limit is 684. The 23 widenings fall on the odd passes up to 45, then three rises bring the
  // top to 79, where 600 + 79 = 679 fits. These 48 passes and the final draw make 49.
  textHeight = 600;
  Draw();
  const std::vector<std::string> fits = Filtered("wtext");
  ASSERT_EQ(fits.size(), 49u);
  EXPECT_EQ(fits[0], "wtext 296 94 M 716 9999 -1 21");
  EXPECT_EQ(fits[1], "wtext 296 94 M 716 9999 -1 21");  // the even pass neither widens nor rises
  EXPECT_EQ(fits[2], "wtext 286 94 M 736 9999 -1 21");
  EXPECT_EQ(fits.back(), "wtext 80 79 M 1148 -1 1440 21");
  EXPECT_EQ(Filtered("box"), (std::vector<std::string>{"box 640 51 T 1000000"}));
}

// 494 + 200 = 694 is past the limit of 684, and so is 684 itself, because the fit has to be
// strictly above. Six passes reach 479, and the final draw is the seventh.
TEST_F(PromptDrawTest, ATallMessageWidensEveryOtherPassThenRises) {
  textHeight = 200;
  Draw();
  const std::vector<std::string> fits = Filtered("wtext");
  ASSERT_EQ(fits.size(), 7u);
  EXPECT_EQ(fits[0], "wtext 296 494 M 716 9999 -1 21");
  EXPECT_EQ(fits[1], "wtext 296 489 M 716 9999 -1 21");
  EXPECT_EQ(fits[5], "wtext 276 479 M 756 9999 -1 21");
  EXPECT_EQ(fits[6], "wtext 276 479 M 756 -1 1440 21");  // taller than 30: drawn left-aligned
  EXPECT_EQ(Filtered("box"), (std::vector<std::string>{"box 640 451 T 1000000"}));
  EXPECT_EQ(framed, (std::vector<int32_t>{256, 429, 776, 270, 7, 0x11223344}));
}

// The rises carry the top far above the screen, so it is set back to 0 together with the point the
// title hangs from, which puts the title at 2 + 14 = 16.
TEST_F(PromptDrawTest, AMessageThatNeverFitsGivesUpAfter200Passes) {
  textHeight = 5000;
  Draw();
  const std::vector<std::string> fits = Filtered("wtext");
  ASSERT_EQ(fits.size(), 201u);
  EXPECT_EQ(fits.back(), "wtext 80 0 M 1148 -1 1440 21");  // at the safe left, full width, top 0
  EXPECT_EQ(Filtered("box"), (std::vector<std::string>{"box 640 16 T 1000000"}));
}

TEST_F(PromptDrawTest, TheSaveIndicatorOrABottomMessageBoxLowersTheLimit) {
  textHeight = 150;  // the last draw of a message this tall is one more DrawWText
  Draw();
  EXPECT_EQ(Filtered("wtext").size(), 1u);  // 494 + 150 fits above 684
  PlantU16(0x2C4894, 3);
  // The limit becomes 610 - 10 = 600. Nine rises of 5 bring 494 to 449, and 449 + 150 = 599 fits;
  // with nine widenings between them and the final draw that is 19.
  PlantU32(0x2C4B3C, 610);
  Draw();
  EXPECT_EQ(Filtered("wtext").size(), 19u);  // above 600: nine widenings and nine rises to 449
  PlantU16(0x2C4894, 0);
  saveBusy = 1;
  Draw();
  EXPECT_EQ(Filtered("wtext").size(), 19u);
  saveBusy = 0;
  box = Alloc(0x648);
  // Cut to 640, which one rise satisfies: 489 + 150 = 639.
  Element(box).drawnY = 640.75f;
  Draw();
  EXPECT_EQ(Filtered("wtext").size(), 3u);  // above 640: one widening, one rise
  Element(box).drawnY = 700.0f;            // below the safe area: no lower limit
  Draw();
  EXPECT_EQ(Filtered("wtext").size(), 1u);
}

// The row still counts the text of option 1: 16 + 25 + 16 + 40 = 97, so it starts at 640 - 48 =
// 592, with the second glyph 41 further on. That text is not queued, because the first option has
// none. The panel top is 110 - 6 = 104.
TEST_F(PromptDrawTest, AStyleTwoPromptStandsHigherAndOptionsWithoutTextShowOnlyGlyphs) {
  p().base.style = 2;
  option(0).text[0] = 0;
  option(1).flag = 0;
  option(1).glyph[0] = 'B';
  option(1).glyph[1] = 0;
  Draw();
  EXPECT_EQ(Filtered("aligned").front(), "aligned 656 162 M 696 9999 -1 21");  // 110 + 30 + 14 + 8
  EXPECT_EQ(Filtered("narrow"), (std::vector<std::string>{"narrow 592 190 A 1", "narrow 633 190 B 1"}));
  EXPECT_TRUE(Filtered("queued").empty());
  EXPECT_EQ(framed[1], 104);
}

// The point 300.5 is cut to 300, and the title lies 16 below the given 100. With no time left the
// routine returns before the two slot calls, so not even the prepare step is noted.
TEST_F(PromptDrawTest, APlacedPromptUsesItsPointAndNothingDrawsWithoutTime) {
  p().base.x = 300.5f;
  p().base.y = 100.0f;
  Draw();
  EXPECT_EQ(Filtered("box"), (std::vector<std::string>{"box 300 116 T 1000000"}));
  p().base.displayTime = 0.0f;
  framed.clear();
  Draw();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(framed.empty());
}

}  // namespace
}  // namespace hud
