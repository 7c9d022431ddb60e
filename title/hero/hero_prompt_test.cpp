/*
 * Calls SetPromptText on a planted hero and HUD element, with the engine routines faked so that
 * the log holds the sequence of element calls. The existing field steers the path: zero makes the
 * lookup fail and forces creation, while the element's address makes it reused. Text goes in as
 * 16-bit units and is read back from the narrow copy.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroPromptTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    table = Alloc(16);
    element = Alloc(2048);
    Hero(hero).player = 1;
    // The lookup logs this key in decimal, hence "find 119".
    PlantU32(hero + 916, 0x77);
    PlantU32(0x2C4B78, table);
    // Only the ninth slot is filled, so setting the text through another slot would not reach the
    // fake.
    PlantU32(element, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0x0F6008}));
    // Creation copies this key to hero +916, where the next lookup takes it from.
    PlantU32(element + 1328, 0x99);
    // Both values are exact in binary, so the fake can compare floats with ==.
    PlantF32(0x1B47FC, 0.875f);
    PlantF32(0x1B4944, 0.125f);
    // Button 0x20 therefore has the glyph 0xE020.
    Fake<Cdecl, int32_t(uint32_t)>(0x46508, [](uint32_t b) { return int32_t(0xE000 + b); });
    // Copies the terminator too, which is why the caller allows units + 1 bytes; the counter shows
    // whether this routine or the caller's own loop made the copy.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A201, [this](uint32_t dst, uint32_t src) {
      ++narrowed;
      uint16_t u = 0;
      do {
        u = memory::Load16(src);
        memory::Store8(dst++, uint8_t(u));
        src += 2;
      } while (u != 0);
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t t, int32_t key) {
      EXPECT_EQ(t, table);
      log.push_back("find " + std::to_string(key));
      return existing;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t variant) {
      EXPECT_EQ(key, 0x1BCF3Cu);
      log.push_back("create " + std::to_string(variant));
      return element;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t n) {
      EXPECT_EQ(e, element);
      log.push_back("fade " + std::to_string(n));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
      EXPECT_EQ(e, element);
      log.push_back(v == 0.875f ? "param shown" : v == 0.125f ? "param hidden" : "param ?");
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4CFA5, [this](uint32_t e, uint8_t on) {
      EXPECT_EQ(e, element);
      log.push_back("enabled " + std::to_string(on));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4DA6A, [this](uint32_t e, int32_t w) {
      EXPECT_EQ(e, element);
      log.push_back("link " + std::to_string(w));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F6008, [this](uint32_t e, uint32_t text) {
      EXPECT_EQ(e, element);
      std::string s;
      for (uint8_t ch; (ch = memory::Load8(text)) != 0; ++text) s += char(ch);
      log.push_back("text " + s);
    });
  }
  uint32_t Wide(std::vector<uint16_t> units) {
    units.push_back(0);
    const uint32_t at = Alloc(uint32_t(2 * units.size()));
    for (size_t k = 0; k < units.size(); ++k) PlantU16(at + 2 * uint32_t(k), units[k]);
    return at;
  }
  void Prompt(uint32_t text) { Call<Thiscall, void(uint32_t, uint32_t)>(kSetPromptTextAt, hero, text); }

  uint32_t hero = 0, table = 0, element = 0, existing = 0;
  int narrowed = 0;
  std::vector<std::string> log;
};

TEST_F(HeroPromptTest, FirstPromptCreatesTheElementAndLinksTheUseButton) {
  PlantU32(0x2C43E0 + 4, 0x20);  // player 1's use button
  // The leading unit matches button 0x20, so it becomes "link 32" and drops out of the text.
  // "param shown" appears twice, once from creation and once from showing.
  Prompt(Wide({0xE020, 'O', 'p', 'e', 'n'}));
  EXPECT_EQ(log, (std::vector<std::string>{"find 119", "create 1", "fade 30", "param shown", "link 32", "text Open",
                                           "param shown", "enabled 1"}));
  EXPECT_EQ(memory::Load32(hero + 916), 0x99u);
}

TEST_F(HeroPromptTest, GlyphsPlainTextAndHiding) {
  existing = element;
  struct Case {
    uint32_t bound;
    std::vector<uint16_t> text;
    std::vector<std::string> shown;
  };
  // In the last case the fake would give button 0 the code 0xE000, but a bound word of 0 is never
  // compared. The unit stays in the text, and its low byte 0 ends the narrow string before the X.
  const Case cases[] = {
      {0, {0xE004, 'U', 's', 'e'}, {"link 4", "text Use"}},       // no bound button: the other button's glyph
      {0x20, {0xE004, 'U', 's', 'e'}, {"link 4", "text Use"}},
      {0x20, {0xE010, 'U', 's', 'e'}, {"text \x10" "Use"}},  // another glyph stays in the text, as its low byte
      {0x20, {'H', 'i'}, {"text Hi"}},
      {0, {0xE000, 'X'}, {"text "}},  // an unbound button has no glyph to match
  };
  for (const Case& k : cases) {
    log.clear();
    PlantU32(0x2C43E0 + 4, k.bound);
    Prompt(Wide(k.text));
    std::vector<std::string> expected = {"find 119"};
    expected.insert(expected.end(), k.shown.begin(), k.shown.end());
    expected.insert(expected.end(), {"param shown", "enabled 1"});
    EXPECT_EQ(log, expected) << k.bound;
  }
  log.clear();
  Prompt(0);
  EXPECT_EQ(log, (std::vector<std::string>{"find 119", "param hidden", "enabled 0"}));
  // Only creation rewrites the key, so a reused element leaves 0x77 in place.
  EXPECT_EQ(memory::Load32(hero + 916), 0x77u);
}

TEST_F(HeroPromptTest, HidingBeforeAnyPromptStillCreatesTheElement) {
  // Any player other than 1 gets variant 0. Creation sets the shown value first, and hiding then
  // overrides it.
  Hero(hero).player = 0;
  Prompt(0);
  EXPECT_EQ(log, (std::vector<std::string>{"find 119", "create 0", "fade 30", "param shown", "param hidden",
                                           "enabled 0"}));
}

TEST_F(HeroPromptTest, AnOverlongPromptIsCutAtItsBound) {
  existing = element;
  // The count stops at 1024, which selects the caller's loop, so the narrowing fake is not called.
  Prompt(Wide(std::vector<uint16_t>(1500, 'a')));
  EXPECT_EQ(narrowed, 0);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "text " + std::string(1024, 'a'));
  log.clear();
  // 1023 is the longest text that still goes through the narrowing routine; 1024 would already
  // take the loop.
  Prompt(Wide(std::vector<uint16_t>(1023, 'b')));
  EXPECT_EQ(narrowed, 1);
  EXPECT_EQ(log[1], "text " + std::string(1023, 'b'));
}

}  // namespace
}  // namespace hero
