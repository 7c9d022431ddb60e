/*
 * Runs the world-settings routine on short made-up lines and checks what it stores and which
 * routines it calls. The fixture plants a keyword and a format at the addresses the chain reads,
 * and replaces the called routines with fakes that append a text to a shared log. Tests build a
 * line list, run the routine through its guest address, then compare the log and the globals.
 * Globals carry over between runs inside one test, so a test that depends on an earlier value sets
 * it first.
 */
#include "title/session/world_settings.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Keyword and format of each row, as the test's image holds them.
struct WorldTestRow {
  uint32_t keyword;
  const char* word;
  // Format address; 0, with a null text, for the row that scans nothing.
  uint32_t format;
  const char* text;
};
// The addresses and their order mirror the chain in the code under test. None of these words
// occurs inside another, so a line with one keyword can reach only its own row.
constexpr WorldTestRow kWorldTestRows[26] = {
    {0x1B572C, "ceil", 0x1B571C, "ceil %f"},
    {0x1B5710, "mode", 0x1B5704, "mode %d"},
    {0x1B56F8, "pair", 0x1B56D4, "pair %d %d %d %d %d %d %d %d"},
    {0x1B56CC, "navA", 0x1B56C0, "navA %d"},
    {0x1B56B8, "navB", 0x1B56AC, "navB %d"},
    {0x1B56A0, "farA", 0x1B5690, "farA %d"},
    {0x1B5680, "farB", 0x1B5670, "farB %d"},
    {0x1B5658, "byte", 0x1B5640, "byte %d"},
    {0x1B5634, "pitch", 0x1B5624, "pitch %d %d"},
    {0x1B5614, "lockzoom", 0, nullptr},
    {0x1B560C, "dist", 0x1B55FC, "dist %d %d"},
    {0x1B55E8, "light", 0x1B55D4, "light %f"},
    {0x1B55C8, "fogA", 0x1B55AC, "fogA %d %d %d %f"},
    {0x1B55A0, "fogB", 0x1B5588, "fogB %d %d %d %f"},
    {0x1B5578, "wC0", 0x1B5564, "wC0 %d"},
    {0x1B5554, "wC4", 0x1B5540, "wC4 %d"},
    {0x1B5530, "wC8", 0x1B551C, "wC8 %d"},
    {0x1B550C, "nearD8", 0x1B54F8, "nearD8 %f"},
    {0x1B54E4, "nearD4", 0x1B54D0, "nearD4 %f"},
    {0x1B54C4, "w640", 0x1B54B4, "w640 %d"},
    {0x1B54A8, "wFB0", 0x1B5498, "wFB0 %d"},
    {0x1B5490, "w2A4", 0x1B5484, "w2A4 %d"},
    {0x1B5474, "glow", 0x1B5460, "glow %d"},
    {0x1B5454, "turn", 0x1B5444, "turn %d"},
    {0x1B5438, "vec", 0x1B5420, "vec %d %d %d"},
    {0x1B540C, "wFC8", 0x1B53F4, "wFC8 %d"},
};

class WorldSettingsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const WorldTestRow& r : kWorldTestRows) {
      PlantString(r.keyword, r.word);
      if (r.text) PlantString(r.format, r.text);
    }
    PlantF32(0x1B3D70, 1.0f);
    // This default and the two after it differ from the values Prefill writes, so a missing reset
    // shows up.
    PlantF32(0x1B53F0, 3.5f);
    PlantU32(0x1B5740, 0x11223344);
    PlantU32(0x1B573C, 0x55667788);
    // A power of two keeps the scaled results exact, so they can be compared bit for bit: 12 x
    // 0.25 is exactly 3.
    PlantF32(0x1B54F4, 0.25f);
    // The routine takes its view from this word; the view fakes check that they were handed the
    // same value.
    memory::Store32(0x2C2FA4, kView);
    // Stands in for the floor lighting call. The defaults make that call once, so a run's log
    // starts with "byte flag 1" before a line adds anything.
    Fake<Cdecl, void(uint32_t)>(0x50C01, [this](uint32_t v) { Log("byte flag " + std::to_string(v)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x56BCD, [this](uint32_t a, uint32_t b, uint32_t d) {
      Log("draw vector " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
    });
    // The ceiling height call. std::to_string writes six decimals, hence "2.500000" in the
    // expected logs.
    Fake<Thiscall, void(uint32_t, float)>(0x17361, [this](uint32_t view, float v) {
      EXPECT_EQ(view, kView);
      Log("float94 " + std::to_string(v));
    });
    // The preset pitch call; the logged index is already one less than the number in the line.
    Fake<Thiscall, void(uint32_t, int32_t, int32_t)>(0x17372, [this](uint32_t view, int32_t i, int32_t v) {
      EXPECT_EQ(view, kView);
      Log("mode word " + std::to_string(i) + " " + std::to_string(v));
    });
    Fake<Thiscall, void(uint32_t, int32_t, float)>(0x17B72, [this](uint32_t view, int32_t i, float v) {
      EXPECT_EQ(view, kView);
      Log("mode float " + std::to_string(i) + " " + std::to_string(v));
    });
    // Logged when the zoom preset is locked, the row that takes no values.
    Fake<Thiscall, void(uint32_t)>(0x17B9A, [this](uint32_t view) {
      EXPECT_EQ(view, kView);
      Log("envelope");
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x3FCED, [this](uint32_t a, uint32_t b, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h, uint32_t i) {
          std::string s = "pair";
          for (uint32_t w : {a, b, d, e, f, g, h, i}) s += " " + std::to_string(w);
          Log(s);
        });
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // The list has one word more than there are lines. Nothing is stored in it, so it ends the list
  // only because it reads as 0.
  void Apply(const std::vector<std::string>& lines) {
    const uint32_t list = Alloc(4 * uint32_t(lines.size() + 1));
    for (size_t i = 0; i < lines.size(); ++i) memory::Store32(list + 4 * uint32_t(i), AllocString(lines[i]));
    // Drops the log of earlier runs, so a test can call Apply repeatedly and compare each run
    // alone.
    calls.clear();
    Call<Cdecl, void(uint32_t)>(0x224B9, list);
  }
  // Fills the globals that have defaults with other values, so that ExpectDefaults can tell a
  // reset from memory that was never written.
  void Prefill() {
    memory::Store32(kWorldFlagBytes, 0xFFFFFFFF);
    memory::StoreF32(kWorldFloat2C2F30, -9.0f);
    memory::StoreF32(kWorldFloat2C2F2C, -9.0f);
    memory::Store32(kWorldWord1DE2A4, 0xABABABAB);
    memory::Store32(kWorldWord1DEFC8, 0xABABABAB);
  }
  void ExpectDefaults() {
    EXPECT_EQ(memory::Load32(kWorldFlagBytes), 0u);
    EXPECT_EQ(memory::LoadF32(kWorldFloat2C2F30), 3.5f);
    EXPECT_EQ(memory::LoadF32(kWorldFloat2C2F2C), 0.0f);
    EXPECT_EQ(memory::Load32(kWorldWord1DE2A4), 0x11223344u);
    EXPECT_EQ(memory::Load32(kWorldWord1DEFC8), 0x55667788u);
  }

  // Serves only as an identity to compare; the fakes do not read memory through it.
  static constexpr uint32_t kView = 0x5C000;
  std::vector<std::string> calls;
};

// Covers both ways of having no lines: a list address of 0, which returns early, and a list whose
// first word is the terminator.
TEST_F(WorldSettingsTest, NoLinesLeaveExactlyTheDefaults) {
  Prefill();
  calls.clear();
  Call<Cdecl, void(uint32_t)>(0x224B9, 0);
  ExpectDefaults();
  EXPECT_EQ(calls, std::vector<std::string>{"byte flag 1"});
  Prefill();
  Apply({});
  ExpectDefaults();
  EXPECT_EQ(calls, std::vector<std::string>{"byte flag 1"});
}

TEST_F(WorldSettingsTest, EachRowOfTheChainDoesItsOwnThing) {
  struct Case {
    std::string line;
    std::vector<std::string> calls;
    uint32_t address, value;  // a word, or 0
  };
  // Flag expectations are whole words: "navB 9" sets 0x04 in byte 1, which reads as 0x00000400.
  // Float globals are given as bits, 0xC1400000 being -12.0. "ceil x" and the seven-number "pair"
  // expect no extra call, as those rows act only on a full read.
  const Case cases[] = {
      {"ceil 2.5", {"float94 2.500000"}, 0, 0},
      {"ceil x", {}, 0, 0},
      {"mode 1", {}, kWorldFlagBytes, 0x04000000},
      {"mode 2", {}, kWorldFlagBytes, 0x20000000},
      {"mode 3", {}, kWorldFlagBytes, 0},
      {"pair 1 2 3 4 5 6 7 8", {"pair 1 2 3 4 5 6 7 8"}, 0, 0},
      {"pair 1 2 3 4 5 6 7", {}, 0, 0},
      {"navA 3", {}, kWorldFlagBytes, 0x10000000},
      {"navA 0", {}, kWorldFlagBytes, 0},
      {"navB 9", {}, kWorldFlagBytes, 0x00000400},
      {"navB 0", {}, kWorldFlagBytes, 0},
      {"farA -12", {}, kWorldFloat2C2F30, 0xC1400000},
      {"farB 40", {}, kWorldFloat2C2F2C, 0x42200000},
      {"byte 513", {}, kWorldByte2C3011, 0x01},
      {"pitch 1 -200", {"mode word 0 -200"}, 0, 0},
      {"pitch 3 90", {"mode word 2 90"}, 0, 0},
      {"lockzoom", {"envelope"}, 0, 0},
      {"dist 2 75", {"mode float 1 75.000000"}, 0, 0},
      {"fogA 1 2 3 8.5", {}, kWorldColourA, 0x030201},
      {"fogA 1 2 300 8.5", {}, kWorldColourA, 0x12C0201},  // no masking
      {"fogB 16 32 48 9", {}, kWorldColourB, 0x302010},
      {"wC0 77", {}, kWorldWord1DFFC0, 77},
      {"wC4 78", {}, kWorldWord1DFFC4, 78},
      {"wC8 79", {}, kWorldWord1DFFC8, 79},
      {"nearD8 8", {}, kWorldFloat1DFFD8, 0x40000000},  // 8 x 0.25
      {"nearD4 12", {}, kWorldFloat1DFFD4, 0x40400000},
      {"w640 80", {}, kWorldWord446640, 80},
      {"wFB0 81", {}, kWorldWord2C2FB0, 81},
      {"w2A4 82", {}, kWorldWord1DE2A4, 82},
      {"glow 1", {"byte flag 1"}, 0, 0},
      {"glow 2", {"byte flag 0"}, 0, 0},
      {"turn 4", {}, kWorldTurningDisplay, 1},
      {"turn 0", {}, kWorldTurningDisplay, 0},
      {"vec 5 6 7", {"draw vector 5 6 7"}, 0, 0},
      {"wFC8 83", {}, kWorldWord1DEFC8, 83},
  };
  for (const Case& k : cases) {
    // A filler that no case expects, so the "byte 513" case passes only if the byte is really
    // stored.
    memory::Store8(kWorldByte2C3011, 0xEE);
    // The routine never clears this byte itself; without this, "turn 0" would still see the 1 left
    // by "turn 4".
    memory::Store8(kWorldTurningDisplay, 0);
    Apply({k.line});
    std::vector<std::string> expected = {"byte flag 1"};
    expected.insert(expected.end(), k.calls.begin(), k.calls.end());
    EXPECT_EQ(calls, expected) << k.line;
    // These two globals are single bytes; a 32-bit load would take in their neighbours as well.
    if (k.address == kWorldByte2C3011 || k.address == kWorldTurningDisplay)
      EXPECT_EQ(memory::Load8(k.address), k.value) << k.line;
    else if (k.address != 0)
      EXPECT_EQ(memory::Load32(k.address), k.value) << k.line;
  }
  // The table checks only the packed colour, so the fourth value of each colour row is checked
  // here as a float.
  Apply({"fogA 1 2 3 8.5"});
  EXPECT_EQ(memory::LoadF32(kWorldWord1DFFD0), 8.5f);
  Apply({"fogB 1 2 3 9.5"});
  EXPECT_EQ(memory::LoadF32(kWorldWord1DFFCC), 9.5f);
}

TEST_F(WorldSettingsTest, TheEarlierRowTakesALineWithTwoKeywords) {
  // The first row's keyword claims the line even where its format does not read it.
  Apply({"lockzoom ceil 2"});
  // "ceil" is row 1 and "lockzoom" row 10, so row 1 takes the line. Its format fails at the first
  // word, and the line is not passed on to row 10.
  EXPECT_EQ(calls, std::vector<std::string>{"byte flag 1"});
  Apply({"lockzoom byte 2"});
  EXPECT_EQ(calls, std::vector<std::string>{"byte flag 1"});
  // Here "lockzoom" comes first in the chain, as "glow" is row 23.
  Apply({"lockzoom glow 1"});
  EXPECT_EQ(calls, (std::vector<std::string>{"byte flag 1", "envelope"}));
  Apply({"ceil 2 lockzoom"});
  EXPECT_EQ(calls, (std::vector<std::string>{"byte flag 1", "float94 2.000000"}));
  // A line without a keyword is skipped and does not end the walk; the next line still applies.
  Apply({"nothing here", "farA 5"});
  EXPECT_EQ(memory::LoadF32(kWorldFloat2C2F30), 5.0f);
}

TEST_F(WorldSettingsTest, RepeatedLinesOverwriteStoresAndAccumulateFlags) {
  Apply({"wC0 1", "wC0 2", "mode 1", "navA 1", "mode 2", "navB 1"});
  EXPECT_EQ(memory::Load32(kWorldWord1DFFC0), 2u);
  // In byte 3, 0x04 | 0x10 | 0x20 = 0x34 from the two mode lines and navA; in byte 1, 0x04 from
  // navB.
  EXPECT_EQ(memory::Load32(kWorldFlagBytes), 0x34000400u);
}

TEST_F(WorldSettingsTest, TheLightLevelIsKeptWithinZeroAndOne) {
  struct Case {
    std::string line;
    float level;
  };
  // Both limits are tested from beyond and exactly at the edge, with 0.5 passing through
  // unchanged.
  for (const Case& k : {Case{"light 2.5", 1.0f}, Case{"light -1", 0.0f}, Case{"light 0.5", 0.5f},
                        Case{"light 1", 1.0f}, Case{"light 0", 0.0f}}) {
    Apply({k.line});
    EXPECT_EQ(memory::LoadF32(kWorldLightLevel), k.level) << k.line;
  }
  // A value that does not parse leaves the level as it was, still clamped.
  memory::StoreF32(kWorldLightLevel, 3.0f);
  Apply({"light x"});
  EXPECT_EQ(memory::LoadF32(kWorldLightLevel), 1.0f);
}

TEST_F(WorldSettingsTest, PresetLinesOutsideTheViewsThreePresetsAreIgnored) {
  // The numbers count from 1, so 0, 4 and -1 give the indices -1, 3 and -2, all outside 0..2.
  Apply({"pitch 0 5", "pitch 4 5", "dist 0 5", "dist 4 5", "dist -1 5"});
  EXPECT_EQ(calls, std::vector<std::string>{"byte flag 1"});
}

TEST_F(WorldSettingsTest, DistanceRowsScaleEvenWhenNothingWasRead) {
  memory::StoreF32(kWorldFloat1DFFD8, 16.0f);
  // Neither value parses, yet each line scales once: 16 x 0.25 x 0.25 = 1.
  Apply({"nearD8 x", "nearD8 y"});
  EXPECT_EQ(memory::LoadF32(kWorldFloat1DFFD8), 1.0f);
  // A plain row has no step after the scan, so a failed read leaves its global at 99.
  memory::Store32(kWorldWord1DFFC0, 99);
  Apply({"wC0 x"});
  EXPECT_EQ(memory::Load32(kWorldWord1DFFC0), 99u);
}

}  // namespace
}  // namespace session
