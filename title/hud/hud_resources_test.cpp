/*
 * Runs the HUD resource routines at their guest addresses on planted guest memory and checks the
 * words they store and the draw calls they make. HudResourcesTest fakes the pack directory and
 * records each lookup. SaveIndicatorTest and TimedTextTest build on it with the services their
 * routines ask, answered from fields a test can change. Addresses and sizes are written out as
 * numbers, not taken from the header, so a changed constant in the code makes a test fail.
 */
#include "title/hud/hud_resources.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "title/core/test_missing_items.h"
#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

// Makes a name from the string's own address, so a recorded lookup shows which address was passed:
// 0x1B90F8 gives "tB90F8". Six characters and the terminator fit the tightest gap between the
// planted names, 12 bytes.
std::string ResourceTestName(uint32_t address) {
  char b[16];
  std::snprintf(b, sizeof b, "t%05X", address & 0xFFFFF);
  return b;
}

class HudResourcesTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t name, uint32_t exact) {
      // Required and optional textures both reach this fake, so both must ask with 1.
      EXPECT_EQ(exact, 1u);
      looked.push_back(std::to_string(dir) + " " + Narrow(name));
      // A name in missing has no directory entry, which the routines see as 0.
      if (missing.count(Narrow(name))) return 0u;
      const uint32_t entry = Alloc(12);
      // Only the word at +4 is filled, the one the code takes as the texture data.
      memory::Store32(entry + 4, TextureFor(Narrow(name)));
      return entry;
    });
  }
  // Turns a name into a repeatable number, so a test can work out the texture expected in a global
  // from the name alone.
  uint32_t TextureFor(const std::string& name) {
    uint32_t h = 0x100000;
    for (char ch : name) h = h * 31 + uint8_t(ch);
    return h & 0xFFFFFF;
  }
  std::vector<std::string> looked;
  std::set<std::string> missing;
};

TEST_F(HudResourcesTest, TheHudTexturesComeFromTheirPacks) {
  const uint32_t mainTable[][2] = {
      {0x2C4AB8, 0x1B90F8}, {0x2C4ABC, 0x1B90E0}, {0x2C4AF0, 0x1B90C8}, {0x2C4AF4, 0x1B90A4}, {0x2C4AEC, 0x1B908C},
      {0x2C4AFC, 0x1B9078}, {0x2C4AF8, 0x1B9060}, {0x2C4B00, 0x1B9050}, {0x2C4B04, 0x1B9050}, {0x2C4AC0, 0x1B9040},
      {0x2C4AC4, 0x1B9030}, {0x2C4AC8, 0x1B901C}, {0x2C4ACC, 0x1B9008}, {0x2C4AD0, 0x1B8FF4}, {0x2C4AD4, 0x1B8FE0},
      {0x2C4B08, 0x1B8FD0}, {0x2C4B0C, 0x1B8FBC}, {0x2C4AE0, 0x1B8FA8}, {0x2C4AE4, 0x1B8F90}, {0x2C4AE8, 0x1B8F78}};
  const uint32_t secondTable[][2] = {{0x2C4B14, 0x1B8F5C}, {0x2C4B18, 0x1B8F50}, {0x2C4B1C, 0x1B8F44},
                                     {0x2C4B20, 0x1B8F34}, {0x2C4B24, 0x1B8F24}, {0x2C4B28, 0x1B8F10},
                                     {0x2C4B2C, 0x1B8EFC}};
  for (const auto& t : mainTable) PlantString(t[1], ResourceTestName(t[1]));
  for (const auto& t : secondTable) PlantString(t[1], ResourceTestName(t[1]));
  PlantString(0x1B9108, "main");
  PlantString(0x1B8F68, "two");
  PlantString(0x1B8E94, "elem");
  // One name of the second pack is left out; its global must become 0 and the log must name it.
  missing = {ResourceTestName(0x1B8F24)};
  int lists = 0;
  Fake<Cdecl, void()>(0x50419, [&] { ++lists; });
  std::vector<std::string> packs, items;
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [&](uint32_t name) {
    packs.push_back(Narrow(name));
    // Pack words are numbered in load order: the main pack is 0x8001, which the lookups record as
    // 32769, and the second is 0x8002, or 32770.
    return 0x8000u + uint32_t(packs.size());
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t mode) {
    items.push_back(Narrow(pack) + " " + std::to_string(item) + " " + std::to_string(mode));
    return 0x9000u + uint32_t(items.size());
  });
  // Fills the texture globals with a value that no lookup gives, so one that was skipped cannot
  // pass for a missing texture's 0.
  for (uint32_t g = 0x2C4AB8; g < 0x2C4B30; g += 4) PlantU32(g, 0xEEEEEEEE);
  // Both bytes start at 1, otherwise the check that the load clears them would prove nothing.
  PlantU8(0x2C4AA9, 1);
  PlantU8(0x2C4889, 1);
  Call<Cdecl, void()>(0x4AD3B);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(packs, (std::vector<std::string>{"main", "two", "elem"}));
  EXPECT_EQ(memory::Load32(0x2C4AAC), 0x8001u);
  EXPECT_EQ(memory::Load32(0x2C4AB0), 0x8002u);
  EXPECT_EQ(memory::Load32(0x2C4AB4), 0x8003u);
  for (const auto& t : mainTable) EXPECT_EQ(memory::Load32(t[0]), TextureFor(ResourceTestName(t[1]))) << std::hex << t[0];
  for (const auto& t : secondTable)
    EXPECT_EQ(memory::Load32(t[0]), t[1] == 0x1B8F24 ? 0u : TextureFor(ResourceTestName(t[1]))) << std::hex << t[0];
  // The first and last lookups show that the tables are walked in order, each with its own pack.
  EXPECT_EQ(looked.front(), "32769 " + ResourceTestName(0x1B90F8));
  EXPECT_EQ(looked.back(), "32770 " + ResourceTestName(0x1B8EFC));
  EXPECT_EQ(items, (std::vector<std::string>{"main " + std::to_string(0x1B8EEC) + " 1",
                                             "main " + std::to_string(0x1B8ED8) + " 1"}));
  EXPECT_EQ(memory::Load32(0x2C4AD8), 0x9001u);
  EXPECT_EQ(memory::Load32(0x2C4ADC), 0x9002u);
  EXPECT_EQ(memory::Load8(0x2C4AA9), 0);
  EXPECT_EQ(memory::Load8(0x2C4889), 0);
  EXPECT_TRUE(LogContains(ResourceTestName(0x1B8F24)));
}

// A save indicator picture the main pack does not hold is none, and named once with the pack,
// however often the textures load; the one the pack holds is not named.
TEST_F(HudResourcesTest, ASaveIndicatorPictureTheMainPackDoesNotHoldIsNamedOnce) {
  PlantString(0x1B9108, "main");
  PlantString(0x1B8EEC, "ind_frame");
  PlantString(0x1B8ED8, "ind_disc");
  Fake<Cdecl, void()>(0x50419, [] {});
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [](uint32_t) { return 0x8001u; });
  std::vector<std::string> items;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t mode) {
    items.push_back(Narrow(pack) + " " + Narrow(item) + " " + std::to_string(mode));
    return Narrow(item) == "ind_disc" ? 0u : 0x9100u;
  });
  Call<Cdecl, void()>(0x4AD3B);
  // The second load asks for both pictures again, hence four items, but adds no second line to the
  // log.
  Call<Cdecl, void()>(0x4AD3B);
  EXPECT_EQ(memory::Load32(0x2C4AD8), 0x9100u);
  EXPECT_EQ(memory::Load32(0x2C4ADC), 0u);
  EXPECT_EQ(items, (std::vector<std::string>{"main ind_frame 1", "main ind_disc 1", "main ind_frame 1", "main ind_disc 1"}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: hud: the pack main holds no picture ind_disc\n"});
}

TEST_F(HudResourcesTest, APlayersPowerIconsTakeBoundedNamesAndASuffix) {
  PlantString(0x1B9050, "face");
  PlantString(0x1B9558, "_big");
  PlantU32(0x44A820 + 184, 3);  // player 1's hero index
  // Three cases: a name with room to cut, one shorter than the four characters cut, and one too
  // long for the 32-byte buffer.
  const char* bases[] = {"fireball", "ab", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};
  for (uint32_t i = 0; i < 3; ++i) PlantU32(0x1DE7A0 + 20 * 3 + 4 * i, AllocString(bases[i]));
  // The long name is cut to 31 characters; its second name keeps 27 of them and adds the suffix.
  // Both are missing here, as is the bare suffix that "ab" leads to.
  missing = {"_big", std::string(31, 'z'), std::string(27, 'z') + "_big"};
  Fake<Cdecl, int32_t(int32_t)>(0x7F139, [](int32_t p) { return p == 1 ? 3 : 0; });
  std::vector<std::pair<int32_t, int32_t>> named;
  const char* powerNames[] = {"Fire", "Ab", "Zed"};
  Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x70B46, [&](int32_t hero, int32_t i) {
    named.push_back({hero, i});
    return AllocString(powerNames[i]);
  });
  const uint32_t records = 0x2C4798 + 120;
  // The filler shows which records of player 1 were written.
  memory::FillGuest(records, 0xEE, 120);
  Call<Cdecl, void(uint32_t, int32_t)>(0x4B03B, 0x8100u, 1);
  // The stack is back at its top, so the name buffers of all three passes were given back.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(0x2C4B34), TextureFor("face"));
  // 33024 is the pack word 0x8100. The face is looked up first, then for each power the icon
  // followed by its second icon.
  EXPECT_EQ(looked, (std::vector<std::string>{"33024 face", "33024 fireball", "33024 fire_big", "33024 ab",
                                              "33024 _big", "33024 " + std::string(31, 'z'),
                                              "33024 " + std::string(27, 'z') + "_big"}));
  EXPECT_EQ(memory::Load32(records), TextureFor("fireball"));
  EXPECT_EQ(memory::Load32(records + 4), TextureFor("fire_big"));
  EXPECT_EQ(Narrow(records + 8), "Fire");
  EXPECT_EQ(memory::Load32(records + 24), TextureFor("ab"));
  EXPECT_EQ(memory::Load32(records + 28), 0u);  // no second icon
  // The third power's icon is missing, yet its name is still copied to +8 of the same record.
  EXPECT_EQ(memory::Load32(records + 48), 0u);
  EXPECT_EQ(Narrow(records + 56), "Zed");
  EXPECT_EQ(memory::Load32(records + 72), 0xEEEEEEEEu);  // only the equipped powers
  EXPECT_EQ(named, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {3, 1}, {3, 2}}));
  EXPECT_FALSE(LogContains("_big\""));  // an absent second icon is not an error
}

// Adds the save device, the large bar and the quad drawing to the fakes. Each quad is recorded as
// a line in calls, next to the text calls, so a test can compare a whole frame in order.
class SaveIndicatorTest : public HudResourcesTest {
 protected:
  void SetUp() override {
    HudResourcesTest::SetUp();
    // These values are exact in binary, so the sums and the printed lines can be compared without
    // a tolerance.
    PlantF32(0x1B5920, 4.0f);
    PlantF32(0x1B956C, 0.375f);
    PlantF32(0x1B8EA0, 0.5f);
    PlantF32(0x1B9568, 1.25f);
    PlantU32(0x2C300C, 0xFC);
    frame = Alloc(16);
    // The frame picture is 64 wide and 32 high; half of each separates its corner from the centre
    // passed to the quads.
    memory::Store16(frame, 64);
    memory::Store16(frame + 2, 32);
    PlantU32(0x2C4AD8, frame);
    PlantU32(0x2C4ADC, 0xD15C);
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, int32_t()>(0x4617F, [this] { return overlay; });
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      EXPECT_EQ(code, 20);
      // Both further arguments must be 0, which is what the OR of the two checks.
      EXPECT_EQ(a | b, 0);
      return busy;
    });
    Fake<Cdecl, int32_t()>(0x67C60, [this] { return deviceState; });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      EXPECT_EQ(h, 0x453A68u);
      return barObject;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      EXPECT_EQ(o, barObject);  // the bar's own state
      return barState;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      EXPECT_EQ(key, 0x1B8EA4u);
      return Wide(u"Saving");
    });
    Fake<Cdecl, void(uint32_t, float, float, float, float, int32_t, uint32_t, float)>(
        0x72F5D, [this](uint32_t t, float x, float y, float a, float s, int32_t mode, uint32_t colour, float last) {
          char line[160];
          std::snprintf(line, sizeof line, "quad %X %g %g %g %g %d %08X %g", t, x, y, a, s, mode, colour, last);
          calls.push_back(line);
        });
  }
  // Empties the list first, so calls holds the lines of a single frame.
  void Draw() {
    calls.clear();
    Call<Cdecl, void()>(0x4B26E);
  }
  int16_t Countdown() { return int16_t(memory::Load16(0x2C4894)); }

  // The object set here is the null one, so the bar's height is not used until a test puts another
  // object in its place.
  uint32_t frame = 0, barObject = 0x44F340;
  uint64_t barState = 0;
  uint8_t inGame = 0;
  // A device state of 1 stands for a usable slot; a negative one makes the indicator drop its
  // notice.
  int32_t overlay = 0, busy = 0, deviceState = 1;
};

TEST_F(SaveIndicatorTest, WhileTheDeviceWorksTheDiscSpinsSolidWithItsText) {
  busy = 1;
  PlantF32(0x2C4B10, 1.0f);
  Draw();
  // The top edge is 628: half the frame's height gives the centre 644, and 7 less gives the text's
  // 621. The quads carry alpha 0x7F and the text 0xFF.
  EXPECT_EQ(calls, (std::vector<std::string>{"quad D15C 640 644 1 1 6 7F808080 0.375",
                                             "quad " + [this] { char b[16]; std::snprintf(b, sizeof b, "%X", frame); return std::string(b); }() +
                                                 " 640 644 0 1 6 7F808080 0.375",
                                             "style FC 5 FF665B43 -1", "aligned 640 621 Saving 300 -100 800 15",
                                             "state"}));
  EXPECT_EQ(memory::LoadF32(0x2C4B10), 0.0f);  // 1.5 is past the full turn
  EXPECT_EQ(Countdown(), 60);
  EXPECT_EQ(memory::Load32(0x2C4B3C), 628u);
  // The reset angle is drawn in this frame and then moves to 0.5.
  Draw();
  EXPECT_EQ(memory::LoadF32(0x2C4B10), 0.5f);
}

TEST_F(SaveIndicatorTest, AfterwardsItFadesWithItsCountdownAndCountsTheShowing) {
  PlantU16(0x2C4894, 30);
  Draw();
  EXPECT_EQ(calls[0], "quad D15C 640 644 0 1 6 0F808080 0.375");  // 30 x 0.25 x 4 = 30, halved
  // The text keeps the whole alpha of 30, 0x1E, while the quads have half of it, 0x0F.
  EXPECT_EQ(calls[2], "style FC 5 1E665B43 -1");
  EXPECT_EQ(Countdown(), 29);
  // At 60 the indicator is still solid though the device is idle. The disc shows the 0.5 left by
  // the frame before.
  PlantU16(0x2C4894, 60);
  Draw();
  EXPECT_EQ(calls[0], "quad D15C 640 644 0.5 1 6 7F808080 0.375");
  // The step from 1 to 0 is still drawn and counts the showing; the frame after it draws nothing.
  PlantU16(0x2C4894, 1);
  Draw();
  EXPECT_EQ(Countdown(), 0);
  EXPECT_EQ(memory::Load8(0x2C488A), 1);
  Draw();
  EXPECT_TRUE(calls.empty());
}

TEST_F(SaveIndicatorTest, TheTextShowsOnlyForTheFirstThreeSaves) {
  // A busy device reloads the hold in every frame, so the drawing itself never raises the planted
  // count.
  busy = 1;
  PlantU8(0x2C488A, 2);
  Draw();
  // Five lines are the two quads, the text's style, the text and the state command; without the
  // text only the quads remain.
  EXPECT_EQ(calls.size(), 5u);
  PlantU8(0x2C488A, 3);
  Draw();
  EXPECT_EQ(calls.size(), 2u);
  PlantU8(0x2C488A, 0);
  // The suppression byte keeps the text out even when the count would allow it.
  PlantU8(0x2C4889, 1);
  Draw();
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SaveIndicatorTest, NothingInAGameBehindAnOverlayOrWithoutADevice) {
  busy = 1;
  inGame = 1;
  Draw();
  inGame = 0;
  overlay = 1;
  Draw();
  EXPECT_TRUE(calls.empty());
  overlay = 0;
  // A countdown is planted as well as busy, to show that a missing device clears both reasons to
  // draw.
  PlantU16(0x2C4894, 40);
  deviceState = -1;
  Draw();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Countdown(), 0);
  // The height is stored only by a frame that draws, so it is still 0.
  EXPECT_EQ(memory::Load32(0x2C4B3C), 0u);
}

TEST_F(SaveIndicatorTest, AShownLargeBarPutsTheIndicatorAtItsHeight) {
  busy = 1;
  // This word is the large bar's height. The frame's top goes to 500, which puts its centre at
  // 516.
  PlantU32(0x2C4B38, 500);
  barObject = 0x6700;
  barState = 0x10;
  Draw();
  EXPECT_EQ(calls[0], "quad D15C 640 516 0 1 6 7F808080 0.375");
  EXPECT_EQ(memory::Load32(0x2C4B3C), 500u);
  // 0x4 is one of the three hiding bits, 0x10 above is not.
  barState = 0x4;  // a hidden bar does not count
  Draw();
  EXPECT_EQ(memory::Load32(0x2C4B3C), 628u);
}

// Opens every gate of the timed text by default, so a test closes just the one it is about.
class TimedTextTest : public HudResourcesTest {
 protected:
  void SetUp() override {
    HudResourcesTest::SetUp();
    Fake<Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t self) {
      EXPECT_EQ(self, 0x6800u);
      return notInGameView;
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    PlantU32(0x2C2FA4, 0x6800);
    // The countdown starts at a value that differs from the 5 of an accepted text, so a refusal
    // can be told from a fresh start.
    PlantU8(0x2C4B4A, 0x33);
  }
  void Show() {
    // The three words differ from each other, so a swapped pair would be seen.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x4B20C, Wide(u"Hint!"), 180, 0xFFFFFFFF, 7);
    EXPECT_EQ(c.esp, kStackTop);
  }
  bool notInGameView = false;
  uint8_t statusFlag = 0;
};

TEST_F(TimedTextTest, TheTextIsTakenWhenNothingHoldsIt) {
  Show();
  EXPECT_EQ(memory::Load8(0x2C4B4A), 5);
  EXPECT_EQ(ReadWide(0x2C4738), u"Hint!");
  EXPECT_EQ(memory::Load32(0x2C4B54), 180u);
  EXPECT_EQ(memory::Load32(0x2C4B58), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(0x2C4B5C), 7u);
}

TEST_F(TimedTextTest, EachHoldKeepsTheTextOut) {
  // One gate is closed at a time and opened again afterwards, so each must refuse the text alone.
  for (uint32_t byte : {0x2C4AA0u, 0x2C4519u, 0x2AE108u}) {
    PlantU8(byte, 1);
    Show();
    PlantU8(byte, 0);
  }
  PlantU32(0x2C44F0, 1);
  Show();
  PlantU32(0x2C44F0, 0);
  notInGameView = true;
  Show();
  notInGameView = false;
  statusFlag = 1;
  Show();
  // One check covers all six attempts: a text let through by one of them would have left 5 here
  // and its first letter in the buffer.
  EXPECT_EQ(memory::Load8(0x2C4B4A), 0x33);
  EXPECT_EQ(memory::Load16(0x2C4738), 0);
}

TEST_F(HudResourcesTest, TheScreenFadeStepsWithinItsRangeAndDrawsWhileDark) {
  std::vector<std::vector<uint32_t>> passes;
  Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x72FF1, [&](int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, uint32_t colour) {
        passes.push_back({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b), uint32_t(mode), colour});
      });
  struct Case {
    int32_t level, step, after;
  };
  // The cases pass both limits, land exactly on 0, and hold still with a step of 0: at 128 the
  // fade is drawn again, at 0 it is not.
  for (const Case& k : {Case{100, 40, 128}, Case{10, -30, 0}, Case{0, 16, 16}, Case{128, 0, 128}, Case{0, 0, 0},
                        Case{5, -5, 0}}) {
    PlantU32(0x2C4AA4, uint32_t(k.level));
    passes.clear();
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x4B1BC, k.step)), k.after);
    EXPECT_EQ(int32_t(memory::Load32(0x2C4AA4)), k.after);
    if (k.after > 0)
      EXPECT_EQ(passes, (std::vector<std::vector<uint32_t>>{{0, 0, 1280, 720, 7, uint32_t(k.after) << 24}}));
    else
      EXPECT_TRUE(passes.empty());
  }
  // The value 5 gives the full 128, so only zero or not zero matters.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x4B1A9, 5)), 128);
  EXPECT_EQ(memory::Load32(0x2C4AA4), 128u);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x4B1A9, 0)), 0);
  EXPECT_EQ(memory::Load32(0x2C4AA4), 0u);
  EXPECT_TRUE(passes.empty());  // nothing is drawn until the next step
}

}  // namespace
}  // namespace hud
