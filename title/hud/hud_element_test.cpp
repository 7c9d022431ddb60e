/*
 * Runs the HUD element routines by their guest addresses and checks the guest memory they leave
 * behind. Each fixture plants the globals, tables and fakes that the routines reach, and the
 * element fixture then constructs an element over filler bytes. Tests read fields through a typed
 * view of that block, or by raw offset where a closing byte matters. Fakes record calls into
 * vectors, so order and repetition can be compared as well as results. The later fixture does the
 * same for the pad press test, with two pads and two heroes.
 */
#include "title/hud/hud_element.h"

#include <string>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

class HudElementTest : public testing_hud::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeSharedScript();
    typeName = AllocString("panel");
    // The global list pointer gets a recognisable number instead of a real list. The routines only
    // hand it on to faked list calls, so 0x6A00 appearing there proves that they read this global.
    PlantU32(0x2C4B78, 0x6A00);
    // The base table: its type name, set text and script entry.
    const uint32_t table = 0x1B95BC;
    // The constructor stores this table's address in the element, so the slots must be filled
    // before anything calls through them.
    PlantU32(table + 4 * kSlotTypeName, HudTestEntry(1));
    PlantU32(table + 4 * kSlotSetText, 0x4CEE8);
    PlantU32(table + 4 * kSlotScriptEntry, 0x4D02C);
    Fake<Thiscall, uint32_t(uint32_t)>(HudTestEntry(1), [this](uint32_t) { return typeName; });
    // Takes the place of HudList::AssignStackIndices, which is registered at this address. Each
    // call leaves one string holding the list and the type name.
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(0x4EDFB, [this](uint32_t list, uint32_t name) {
      renumbered.push_back(std::to_string(list) + " " + Narrow(name));
      return 0;
    });
    element = Alloc(0x648);
    // With 0xEE in each byte beforehand, a field that the constructor skips stays recognisable,
    // and a zero found later must have been written.
    memory::FillGuest(element, 0xEE, 0x648);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DDB7, element)), element);
  }
  HudElement& e() { return Element(element); }
  void Fade() { Call<Thiscall, void(uint32_t)>(0x4F30A, element); }
  void Activate(uint32_t a) { Call<Thiscall, void(uint32_t, uint32_t)>(0x4F41C, element, a); }

  uint32_t element = 0, typeName = 0;
  std::vector<std::string> renumbered;
};

TEST_F(HudElementTest, ConstructionFillsTheBase) {
  // The stack pointer must be back at its start, which shows that the routine popped its own
  // arguments as the calling convention demands.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(e().vtable, 0x1B95BCu);
  EXPECT_EQ(e().x, -1.0f);
  EXPECT_EQ(e().y, -1.0f);
  EXPECT_EQ(e().textKey[0], 0);
  EXPECT_EQ(memory::Load8(element + 0x110), 0u);  // the key's closing byte
  EXPECT_EQ(e().text[0], 0);
  EXPECT_EQ(e().text[512], 0);
  EXPECT_EQ(e().fadeLength, 50);
  EXPECT_EQ(e().fadeTarget, 100);
  EXPECT_EQ(e().alpha, 0.0f);
  EXPECT_EQ(e().shown, 1);
  EXPECT_EQ(e().fadeStep, 2.0f);
  EXPECT_EQ(e().displayTime, 5.0f);
  EXPECT_EQ(e().colour, 0xFF665B43u);
  EXPECT_EQ(e().stackIndex, 0);
  EXPECT_EQ(e().scriptEntry[0], 0);
  EXPECT_EQ(memory::Load8(element + 0x63C), 0u);  // the entry name's closing byte
  EXPECT_EQ(e().focusRequest, 0);
  EXPECT_EQ(e().activated, 0);
  EXPECT_EQ(e().drawnX, -1.0f);
  EXPECT_EQ(e().drawnY, -1.0f);
  // Still the filler: the constructor leaves id and style alone, so neither may be read before its
  // setter has run.
  EXPECT_EQ(uint32_t(e().id), 0xEEEEEEEEu);     // the list gives it
  EXPECT_EQ(uint32_t(e().style), 0xEEEEEEEEu);  // the kind gives it
}

TEST_F(HudElementTest, FadeFramesOfZeroStoreOneAndAStepOfTheTarget) {
  // The step is the target of 100 divided by the stored length: 100 / 8 = 12.5 and 100 / -4 = -25.
  // Zero is stored as 1, which avoids a division by zero and gives the full 100.
  const std::pair<int32_t, float> table[] = {{0, 100.0f}, {1, 100.0f}, {8, 12.5f}, {-4, -25.0f}};
  for (const auto& [frames, step] : table) {
    const int32_t stored = frames == 0 ? 1 : frames;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, element, frames)), stored);
    EXPECT_EQ(e().fadeLength, stored);
    EXPECT_EQ(e().fadeStep, step);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, TheSimpleSettersStoreTheirFields) {
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x4CE8F, element, 320, -7);
  EXPECT_EQ(e().x, 320.0f);
  EXPECT_EQ(e().y, -7.0f);
  Call<Thiscall, void(uint32_t, float)>(0x4CF94, element, 2.75f);
  EXPECT_EQ(e().displayTime, 2.75f);
  // Only the low byte of the argument counts, so 0x100 stores 0.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CFA5, element, 0x100u);
  EXPECT_EQ(e().shown, 0);
  Call<Thiscall, void(uint32_t, int32_t)>(0x4CE4E, element, 41);
  EXPECT_EQ(e().id, 41);
  // The answer is a bool in the low byte, and the mask keeps the upper bits of the register out of
  // the comparison.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D8D9, element, 6) & 0xFF), 1u);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x4CDD5, element)), 6);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4D02C, element)), element + 0x53C);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4CE5B, element) & 0xFF), 0u);
  e().focusRequest = 1;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4CE5B, element) & 0xFF), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, AnAlphaAtTheThresholdEndsTheDisplayTime) {
  Call<Thiscall, void(uint32_t, float)>(0x4CF6B, element, 0.75f);
  EXPECT_EQ(e().alpha, 0.75f);
  EXPECT_EQ(e().displayTime, 5.0f);
  // 0.75 left the display time at 5 and 0.5 ends it, so the threshold is at least 0.5 and below
  // 0.75.
  Call<Thiscall, void(uint32_t, float)>(0x4CF6B, element, 0.5f);
  EXPECT_EQ(e().alpha, 0.5f);
  EXPECT_EQ(e().displayTime, 0.0f);
}

TEST_F(HudElementTest, TheLifetimeCountsDownAndStartsTheFadeOutInTime) {
  e().fadeLength = 8;  // the fade out takes two seconds
  e().displayTime = 2.5f;
  // Each call takes a quarter off the display time. The shown flag falls once the fade length is
  // at least four times what remains: 2.25 x 4 = 9 is still above 8, while 2 x 4 = 8 is not.
  Call<Thiscall, void(uint32_t)>(0x4CFB2, element);
  EXPECT_EQ(e().displayTime, 2.25f);
  EXPECT_EQ(e().shown, 1);  // 8 < 2.25 x 4
  Call<Thiscall, void(uint32_t)>(0x4CFB2, element);
  EXPECT_EQ(e().displayTime, 2.0f);
  EXPECT_EQ(e().shown, 0);  // 8 >= 2 x 4
  e().shown = 2;            // only a shown flag of 1 is cleared
  // 0.125 is less than one step, so the result is held at exactly 0 and does not go negative.
  e().displayTime = 0.125f;
  Call<Thiscall, void(uint32_t)>(0x4CFB2, element);
  EXPECT_EQ(e().displayTime, 0.0f);
  EXPECT_EQ(e().shown, 2);
  // A time already at zero or below is left alone, and so is the shown flag, although a length of
  // 8 would pass the comparison.
  for (float t : {0.0f, -1.0f}) {
    e().displayTime = t;
    e().shown = 1;
    Call<Thiscall, void(uint32_t)>(0x4CFB2, element);
    EXPECT_EQ(e().displayTime, t);
    EXPECT_EQ(e().shown, 1);
  }
}

TEST_F(HudElementTest, TheTextKeyIsCutTo256BytesAndItsTextSet) {
  std::vector<uint32_t> looked;
  uint32_t lookup = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [&](uint32_t key) {
    looked.push_back(key);
    return lookup;
  });
  lookup = Wide(u"Hello");
  const uint32_t key = AllocString(std::string(300, 'k'));
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, element, key);
  EXPECT_EQ(Narrow(element + 0x10, 400), std::string(256, 'k'));
  // The lookup receives the caller's pointer, so it sees the whole 300 characters and not the 256
  // that were stored.
  EXPECT_EQ(looked, (std::vector<uint32_t>{key}));
  EXPECT_EQ(ReadWide(element + 0x112), u"Hello");
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, element, AllocString("ab"));
  EXPECT_EQ(Narrow(element + 0x10), "ab");
  EXPECT_EQ(memory::Load8(element + 0x12 + 10), 0);  // strncpy fills the rest with zeros
  // A lookup that finds nothing empties the text by zeroing its first unit only; the 'e' of the
  // earlier "Hello" remains behind it.
  lookup = 0;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, element, AllocString("none"));
  EXPECT_EQ(e().text[0], 0);
  EXPECT_EQ(e().text[1], u'e');
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, AMarkedWideTextDropsItsMarkAndLastUnit) {
  struct Case {
    std::u16string in, out;
  };
  // Both entry points must treat the mark alike, so the same cases run through each.
  for (uint32_t entry : {0x4CEE8u, 0x4D81Du}) {
    // The mark is an exclamation mark followed by a quote. With it, two leading units and one
    // trailing unit go: 6 - 3 = 3 units of the first case remain. Texts too short to lose three
    // units come out empty, and an exclamation mark alone is no mark.
    for (const Case& k : {Case{u"!\"abcd", u"abc"}, Case{u"!\"x", u""}, Case{u"!\"", u""}, Case{u"!x", u"!x"},
                          Case{u"plain", u"plain"}}) {
      e().text[0] = u'Q';
      e().text[512] = 0xEEEE;
      Call<Thiscall, void(uint32_t, uint32_t)>(entry, element, Wide(k.in));
      EXPECT_EQ(ReadWide(element + 0x112), k.out) << std::string(k.in.begin(), k.in.end());
      EXPECT_EQ(e().text[512], 0);
    }
  }
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEE8, element, Wide(std::u16string(600, u'w')));
  EXPECT_EQ(ReadWide(element + 0x112).size(), 512u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEE8, element, Wide(u"!\"abcdef"));
  // An unmarked text is copied with the full bound of 512. The marked one has 8 units, so its
  // bound is 8 - 2 - 1 = 5.
  EXPECT_EQ(calls, (std::vector<std::string>{"copy-bounded 512", "copy-bounded 5"}));
}

TEST_F(HudElementTest, ANullWideTextKeepsTheText) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEE8, element, Wide(u"kept"));
  // The spoiled closing unit shows that a null text skips the copy but still writes the
  // terminator.
  e().text[512] = 0xEEEE;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEE8, element, 0u);
  EXPECT_EQ(ReadWide(element + 0x112), u"kept");
  EXPECT_EQ(e().text[512], 0);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, TheScriptEntryIsCutTo256Bytes) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D006, element, AllocString(std::string(260, 'n')));
  // The buffer starts at 0x53C and holds 0x100 characters, which puts the closing byte at 0x63C.
  EXPECT_EQ(Narrow(element + 0x53C, 400), std::string(256, 'n'));
  EXPECT_EQ(memory::Load8(element + 0x63C), 0);
  EXPECT_EQ(memory::Load8(element + 0x63D), 0);
}

TEST_F(HudElementTest, ColoursTakeThePlainOrTheScaledAlpha) {
  e().alpha = 64.5f;  // of the target 100: 0.645 x 128 = 82.56
  Call<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4CE62, element, 67, 91, 102);
  // The three arguments fill the colour from the low byte up: 67 = 0x43, 91 = 0x5B, 102 = 0x66.
  // The plain alpha 64.5 is cut to 64 = 0x40, and the scaled 82.56 to 82 = 0x52.
  EXPECT_EQ(e().colour, 0x40665B43u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DC7C, element)), 0x52665B43u);
  // A target of zero would divide by zero when scaling; the alpha comes out as 0 instead.
  e().fadeTarget = 0;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DC7C, element)), 0x00665B43u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, AFadeInReachesTheTargetInItsLengthAndRenumbersOnce) {
  e().fadeTarget = 128;
  // Writing the field directly bypasses the setter, so fadeStep still holds the constructor's 2.
  // The steps of 16 therefore come from 128 / 8, worked out during the fade.
  e().fadeLength = 8;
  for (int i = 1; i <= 8; ++i) {
    Fade();
    EXPECT_EQ(e().alpha, 16.0f * float(i));
  }
  // A ninth step leaves the alpha at the target and must not renumber the stack again.
  Fade();
  EXPECT_EQ(e().alpha, 128.0f);
  EXPECT_EQ(renumbered, (std::vector<std::string>{std::to_string(0x6A00) + " panel"}));
  EXPECT_EQ(e().displayTime, 5.0f);
}

TEST_F(HudElementTest, AFadeOutReachesZeroAndEndsTheDisplayTime) {
  e().fadeTarget = 128;
  e().fadeLength = 8;
  e().alpha = 128.0f;
  e().shown = 0;
  for (int i = 1; i <= 8; ++i) Fade();
  EXPECT_EQ(e().alpha, 0.0f);
  EXPECT_EQ(e().displayTime, 0.0f);
  EXPECT_EQ(renumbered.size(), 1u);
  // Fading further at zero must stay quiet, or a hidden element would renumber its type on each
  // frame.
  Fade();
  EXPECT_EQ(renumbered.size(), 1u);
}

TEST_F(HudElementTest, AnOvershootIsHeldAtTheTargetAndBelowZeroAtZero) {
  e().fadeTarget = 100;
  e().fadeLength = 3;  // steps of 33.33
  e().alpha = 80.0f;
  // 80 + 33.33 passes 100 and is cut back to it.
  Fade();
  EXPECT_EQ(e().alpha, 100.0f);
  e().alpha = 120.0f;  // above the target: one step up, then the target
  Fade();
  EXPECT_EQ(e().alpha, 100.0f);
  e().shown = 0;
  e().alpha = 10.0f;
  Fade();
  EXPECT_EQ(e().alpha, 0.0f);
  // The three held steps together cause a single renumbering.
  EXPECT_EQ(renumbered.size(), 1u);
}

TEST_F(HudElementTest, AFadeLengthOfZeroJumpsInOneStep) {
  e().fadeLength = 0;
  Fade();
  EXPECT_EQ(e().alpha, 100.0f);
  e().shown = 0;
  Fade();
  EXPECT_EQ(e().alpha, 0.0f);
  EXPECT_EQ(renumbered.size(), 2u);
}

TEST_F(HudElementTest, ActivationRunsTheEntryOnceUntilReArmed) {
  PlantString(element + 0x53C, "on_open");
  Activate(1);
  // The stored activation value blocks the second run; passing 0 clears it and runs nothing.
  Activate(1);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"on_open"}));
  Activate(0);
  EXPECT_EQ(e().activated, 0);
  Activate(1);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"on_open", "on_open"}));
  EXPECT_EQ(e().activated, 1);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, AnEmptyEntryActivatesSilentlyAndNoScriptMeansTheEmptyOne) {
  Activate(1);
  EXPECT_TRUE(scriptEntries.empty());
  EXPECT_EQ(e().activated, 1);
  Activate(0);
  PlantString(element + 0x53C, "go");
  // With no shared script, the call goes through the object at 0x1DF280, whose table is planted
  // here with the fifth slot filled.
  memory::Store32(sharedSlot, 0);
  PlantU32(0x1DF280, MakeVtable({0, 0, 0, 0, HudTestEntry(0xF0)}));
  Activate(2);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"other go"}));
  EXPECT_EQ(e().activated, 2);
}

TEST_F(HudElementTest, AFocusRequestAsksTheListAgain) {
  std::vector<uint32_t> lists;
  Fake<Thiscall, void(uint32_t)>(0x4EEC8, [&](uint32_t list) {
    lists.push_back(list);
    // The flag must already be set when the list is asked, because HudList::UpdateFocus queries
    // its elements during that call.
    EXPECT_EQ(e().focusRequest, 1);
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4F2F2, element, 1u);
  EXPECT_EQ(lists, (std::vector<uint32_t>{0x6A00}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudElementTest, TheDeletingDestructorFreesOnlyWithItsFlag) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  // A foreign table address shows that the destructor puts the base table back even when it frees
  // nothing.
  e().vtable = 0x1234;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4ECE0, element, 0u)), element);
  EXPECT_EQ(e().vtable, 0x1B95BCu);
  EXPECT_TRUE(freed.empty());
  // Bit 0 of the flags decides the freeing, and the higher bits in 0x301 do not prevent it.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4ECE0, element, 0x301u)), element);
  EXPECT_EQ(freed, (std::vector<uint32_t>{element}));
  EXPECT_EQ(c.esp, kStackTop);
}

class PadTestTest : public testing_hud::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    pads[0] = Alloc(56);
    pads[1] = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t p) { return pads[p]; });
    // This byte marks the first call as still to come. The two stamps that follow hold junk so
    // that their clearing can be seen.
    PlantU8(0x1DE8D8, 1);
    PlantU32(0x2C4B7C, 0x1111);
    PlantU32(0x2C4B80, 0x2222);
    PlantU32(0x2AFD58, 777);
    heroes[0] = Alloc(0x760);
    heroes[1] = Alloc(0x760);
    PlantU32(0x44A820 + 0x6C, heroes[0]);
    PlantU32(0x44A820 + 184 + 0x6C, heroes[1]);
  }
  bool Pressed(int32_t player, uint32_t mask, uint32_t any) {
    return Call<Cdecl, uint32_t(int32_t, uint32_t, uint32_t)>(0x4CDDC, player, mask, any) & 0xFF;
  }
  uint32_t pads[2] = {}, heroes[2] = {};
};

TEST_F(PadTestTest, TheFirstCallClearsTheStampsAndAPressNeedsACommonBit) {
  // 0x18 shares bit 0x10 with the first mask and nothing with 0x20.
  memory::Store16(pads[1] + 0x10, 0x0018);
  EXPECT_TRUE(Pressed(1, 0x10, 0));
  EXPECT_EQ(memory::Load8(0x1DE8D8), 0);
  EXPECT_EQ(memory::Load32(0x2C4B7C), 0u);
  EXPECT_EQ(memory::Load32(0x2C4B80), 0u);
  EXPECT_FALSE(Pressed(1, 0x20, 0));
  EXPECT_FALSE(Pressed(0, 0x10, 0));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(PadTestTest, ABlockingPadAnswersNoAndRenewsItsStamp) {
  for (uint32_t word : {0x0Cu, 0x10u, 0x14u}) {
    memory::Store16(pads[1] + 0x0C, 0);
    memory::Store16(pads[1] + 0x10, 0x0010);
    memory::Store16(pads[1] + 0x14, 0);
    // Bit 0x400 in any one of the three pad words blocks the answer, though word 0x10 also holds a
    // press that the mask accepts. The player's stamp then takes the planted clock, for example
    // 900 + 12 = 912, and the other player's stamp stays 0.
    memory::Store16(pads[1] + word, uint16_t(memory::Load16(pads[1] + word) | 0x400));
    PlantU32(0x2C4B80, 0);
    PlantU32(0x2AFD58, 900 + word);
    EXPECT_FALSE(Pressed(1, 0xFFFF, 1)) << word;
    EXPECT_EQ(memory::Load32(0x2C4B80), 900 + word);
    EXPECT_EQ(memory::Load32(0x2C4B7C), 0u);
  }
}

TEST_F(PadTestTest, AHeroInStateTwelveAnswersOnlyToAnyState) {
  memory::Store16(pads[0] + 0x10, 0x0008);
  PlantU32(heroes[0] + 0x750, 12);
  // State 12 refuses the press unless the last argument is set; state 11 has no such effect.
  EXPECT_FALSE(Pressed(0, 0x8, 0));
  EXPECT_TRUE(Pressed(0, 0x8, 1));
  PlantU32(heroes[0] + 0x750, 11);
  EXPECT_TRUE(Pressed(0, 0x8, 0));
}

}  // namespace
}  // namespace hud
