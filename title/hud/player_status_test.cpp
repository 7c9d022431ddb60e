/*
 * Calls the HUD routines through their guest addresses and compares the sequence of drawing calls
 * they make with expected text. The fixture plants the image constants, textures and two player
 * slots in guest memory, then puts a fake behind each routine the HUD calls. Drawing fakes write
 * one line each to a shared log, while query fakes answer from fixture fields that a test can
 * change between draws. A test therefore sets guest memory and fields first, then draws, then
 * reads the log or the stored state. The message box tests build on the same fixture and add the
 * text and panel fakes.
 */
#include "title/hud/player_status.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Makes an entry number under which the fake cost method can be registered and which can be stored
// in a guest method table.
constexpr uint32_t StatusTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE90 + k); }

// The fakes capture this fixture by pointer, so changing a field after SetUp alters what the next
// call answers without installing the fake again.
class PlayerStatusTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4F38, 10.0f);   // dial segments per ratio
    PlantF32(0x1B4A58, 0.75f);
    PlantF32(0x1B47B0, 0.25f);   // low health
    PlantF32(0x1B7B50, 0.5f);    // pip width
    // This is the view object the state predicate's fake expects to be asked about.
    memory::Store32(0x2C2FA4, 0x5E00);
    // With the other two clock words equal, 5000 is past the limit of 3000, so the status is drawn
    // unless a test moves the clock.
    memory::Store32(0x1DE298, 5000);
    Textures();
    for (uint32_t p = 0; p < 2; ++p) {
      heroes[p] = Alloc(0x800);
      // Player slots lie 184 bytes apart, and the hero's address is at +0x6C of each.
      memory::Store32(0x44A820 + 184 * p + 0x6C, heroes[p]);
      // These values give round bar widths: 80 of 100 shows 80 pixels of the 100 wide health fill,
      // and 30 of 60 shows 40 pixels of the 80 wide energy fill.
      Slot(p, 80.0f, 100.0f, 30.0f, 60.0f);
    }
    InstallFakes();
  }
  uint32_t Texture(int16_t w, int16_t h) {
    const uint32_t t = Alloc(16);
    memory::Store16(t, uint16_t(w));
    memory::Store16(t + 2, uint16_t(h));
    return t;
  }
  void Textures() {
    // The two portrait frames differ in width, 120 and 130, so a right-hand position worked out
    // from the wrong frame would show in the expected numbers.
    const std::pair<uint32_t, std::pair<int16_t, int16_t>> sizes[] = {
        {0x2C4B08, {120, 50}}, {0x2C4B0C, {130, 50}}, {0x2C4B30, {40, 40}}, {0x2C4B34, {40, 40}},
        {0x2C4AB8, {100, 8}},  {0x2C4ABC, {100, 8}},  {0x2C4AC0, {80, 6}},  {0x2C4AC4, {10, 10}},
        {0x2C4AC8, {12, 12}},  {0x2C4ACC, {16, 16}},  {0x2C4AD0, {20, 20}}, {0x2C4AD4, {20, 20}},
        {0x2C4B14, {150, 120}}, {0x2C4B18, {60, 40}}, {0x2C4AE0, {9, 9}},   {0x2C4AE4, {9, 9}},
    };
    for (const auto& [word, size] : sizes) {
      const uint32_t t = Texture(size.first, size.second);
      memory::Store32(word, t);
      // The reverse map lets the log name a texture by the fixed word that holds it, not by an
      // address that depends on allocation.
      names[t] = word;
    }
  }
  void Slot(uint32_t p, float health, float maxHealth, float energy, float maxEnergy) {
    const uint32_t s = 0x44A820 + 184 * p;
    memory::StoreF32(s + 0x0C, health);
    memory::StoreF32(s + 0x10, maxHealth);
    memory::StoreF32(s + 0x44, energy);
    memory::StoreF32(s + 0x48, maxEnergy);
  }
  // A texture outside the map is printed as its raw value, which is how the made-up icon words
  // such as A001 reach the log.
  std::string Name(uint32_t texture) const {
    const auto it = names.find(texture);
    char text[16];
    std::snprintf(text, sizeof text, "%X", it == names.end() ? texture : it->second);
    return text;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  void InstallFakes() {
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t v) {
      EXPECT_EQ(v, 0x5E00u);
      return otherState;
    });
    // The four viewport edges are left 30, right 1250, top 20 and bottom 700. The expected
    // positions below are all built on them.
    Fake<Cdecl, int32_t()>(0x68CF8, [] { return 30; });
    Fake<Cdecl, int32_t()>(0x68D5D, [] { return 1250; });
    Fake<Cdecl, int32_t()>(0x68DCD, [] { return 20; });
    Fake<Cdecl, int32_t()>(0x68E32, [] { return 700; });
    Fake<Cdecl, double(int32_t)>(0x70C57, [this](int32_t hero) {
      EXPECT_EQ(hero, int32_t(memory::Load32(0x44A820)));
      return ratio;
    });
    // Storing the value where the routine reads it back lets the quad fake check that depth
    // writing is off at that moment, and the list records each switch in order.
    Fake<Cdecl, void(uint32_t)>(0x140254, [this](uint32_t v) {
      memory::Store32(0x1DFF64, v);
      platformWords.push_back(v);
    });
    Fake<Cdecl, void(uint32_t, float, float, float, float, uint32_t, uint32_t, float)>(
        0x72F5D, [this](uint32_t t, float x, float y, float angle, float scale, uint32_t mode, uint32_t colour, float last) {
          EXPECT_EQ(memory::Load32(0x1DFF64), 0u);
          EXPECT_EQ(scale, 1.0f);
          EXPECT_EQ(mode, 6u);
          EXPECT_EQ(last, 0.75f);
          char text[96];
          std::snprintf(text, sizeof text, "quad %s %g,%g %g %08X", Name(t).c_str(), x, y, angle, colour);
          Log(text);
        });
    // Ports equal views in these tests, so the two can be used interchangeably in the expected
    // values.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t p) { return p; });
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return slotActive[p]; });
    // The answer 1 selects the second marker texture, which is why the marker tests look for
    // 2C4AE4.
    Fake<Cdecl, int32_t(int32_t)>(0x7F267, [](int32_t) { return 1; });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, uint32_t)>(0x72FB8, [this](uint32_t t, int32_t x, int32_t y,
                                                                                    uint32_t layer, uint32_t colour) {
      EXPECT_EQ(layer, 6u);
      char text[96];
      std::snprintf(text, sizeof text, "rect %s %d,%d %08X", Name(t).c_str(), x, y, colour);
      Log(text);
    });
    // The clip's left and top must equal the sprite's position, so the log holds just the position
    // and the clip's right and bottom.
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                     uint32_t)>(0x735E7, [this](uint32_t t, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                                                int32_t l, int32_t tp, int32_t r, int32_t b, uint32_t, uint32_t) {
      EXPECT_EQ(layer, 6);
      EXPECT_EQ(l, x);
      EXPECT_EQ(tp, y);
      char text[96];
      std::snprintf(text, sizeof text, "bar %s %d,%d %d,%d %08X", Name(t).c_str(), x, y, r, b, colour);
      Log(text);
    });
    // The mask is the 64-bit word at +80 of the hero, so a test marks a hero dead by writing
    // there.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x4A96A, [this](uint32_t t, int32_t x, int32_t y,
                                                                          uint32_t layer) {
      Log("indicator " + Name(t) + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(layer));
    });
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    // Controller records are 56 bytes apart; player 1's button byte is therefore at the base + 56
    // + 0x0D.
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return 0x334DCC + 56 * uint32_t(port); });
    // The step is logged but changes no fade byte, so a test has to write the level itself to
    // stand for a fade in progress.
    Fake<Cdecl, void(int32_t)>(0x4AA3A, [this](int32_t p) { Log("fade step " + std::to_string(p)); });
    Fake<Cdecl, int32_t(int32_t)>(0x7F139, [this](int32_t) { return equipped; });
    Fake<Cdecl, uint32_t(int32_t)>(0x6A089, [this](int32_t id) {
      // An id of zero or above 6 has no descriptor, which lets a test empty one place of the
      // panel.
      if (id == 0 || id > 6) return 0u;
      const uint32_t d = Alloc(300);
      memory::Store32(d, descriptorTable);
      memory::WriteGuestCString(d + 260, "power" + std::to_string(id), 16);
      return d;
    });
    descriptorTable = Alloc(16);
    // Offset 12 is method slot 3 of 4-byte entries, the slot the panel calls for the cost.
    memory::Store32(descriptorTable + 12, StatusTestEntry(0));
    // A descriptor's cost per second: (level, player slot); costs differ per player here.
    Fake<Thiscall, float(uint32_t, int32_t, int32_t)>(StatusTestEntry(0), [](uint32_t, int32_t level, int32_t player) {
      return float(10 * level + player);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
        0x4A9EE, [this](uint32_t a, uint32_t b, int32_t group, int32_t count, uint32_t name) {
          EXPECT_EQ(count, equipped);
          const std::string n = memory::ReadGuestCString(name, 16);
          // Power 5 has no icon pair. The others get A for usable and B for not usable, then the
          // player and the power's digit: B102 is player 1's power 2, unusable.
          if (n == "power5") return uint8_t(0);
          memory::Store32(a, 0xA000 + uint32_t(group) * 0x100 + uint32_t(n.back() - '0'));
          memory::Store32(b, 0xB000 + uint32_t(group) * 0x100 + uint32_t(n.back() - '0'));
          return uint8_t(1);
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x70BB1, [](uint32_t slot, uint32_t name) {
      EXPECT_EQ(memory::Load32(slot), memory::Load32(0x44A820 + (slot - 0x44A820)));
      const std::string n = memory::ReadGuestCString(name, 16);
      // Level 0 makes the panel skip power 4; level 2 makes the others cost 20 for player 0 and 21
      // for player 1.
      return uint8_t(n == "power4" ? 0 : 2);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C418, [this](uint32_t o) {
      EXPECT_EQ(o, 0x2ADF14u);
      return flag4;
    });
    Fake<Cdecl, uint32_t()>(0x4B54F, [] { return 0x4B00u; });
    // Both offsets are asked of the record the lookup answered.
    Fake<Thiscall, int32_t(uint32_t)>(0x4BC19, [](uint32_t r) {
      EXPECT_EQ(r, 0x4B00u);
      return -6;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x4BC32, [](uint32_t r) {
      EXPECT_EQ(r, 0x4B00u);
      return -9;
    });
    // Answering nonzero here makes the panel move up by 20.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [this](uint32_t h, uint32_t o) {
      EXPECT_EQ(h, 0x453A68u);
      EXPECT_EQ(o, 0u);
      return largeBar;
    });
  }
  // The log is cleared for each draw, but platformWords is not and keeps growing across draws.
  void Draw(int32_t view) {
    calls.clear();
    Call<Cdecl, void(int32_t)>(0x4C59E, view);
  }
  // Matching is by prefix and keeps the call order, so a shortened texture name such as 2C4AC
  // selects several textures at once.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : calls)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  std::map<uint32_t, uint32_t> names;
  uint32_t heroes[2] = {}, descriptorTable = 0;
  uint8_t statusFlag = 0;
  bool otherState = false;
  double ratio = 0.0;
  // These are the answers of the query fakes. A nonzero slotActive entry means the port is AI
  // driven.
  uint32_t slotActive[2] = {0, 0}, overlay = 0, flag4 = 0, largeBar = 0;
  int32_t equipped = 0;
  std::vector<uint32_t> platformWords;
  std::vector<std::string> calls;
};

TEST_F(PlayerStatusTest, ALivingPlayersStatusIsDrawnAroundItsCorner) {
  memory::Store8(0x44A820 + 6, 0);
  Draw(0);
  // From the corner at 30,20 the bars start at 30 + 75 = 105. Health ends at 105 + 80 = 185 and
  // energy at 105 + 40 = 145. A level of 0 and a ratio of 0 leave out the pips and the dial.
  EXPECT_EQ(calls, (std::vector<std::string>{"rect 2C4B30 41,32 80808080", "bar 2C4AB8 105,29 185,37 80808080",
                                             "bar 2C4AC0 105,39 145,45 80808080", "rect 2C4B08 30,20 80808080",
                                             "fade step 0"}));
  // Player 1 hangs from the right edge by its own frame's width.
  Draw(1);
  // The corner is 1250 - 130 = 1120. The face sits 118 to its right at 1238, and the bars 8 to its
  // right at 1128.
  EXPECT_EQ(calls, (std::vector<std::string>{"rect 2C4B34 1238,32 80808080", "bar 2C4AB8 1128,29 1208,37 80808080",
                                             "bar 2C4AC0 1128,39 1168,45 80808080", "rect 2C4B0C 1120,20 80808080",
                                             "fade step 1"}));
}

TEST_F(PlayerStatusTest, WithoutAHeroOrBeforeTheClockReaches3000OnlyTheTailRuns) {
  // Single view mode makes the indicator appear, so the log shows that the tail still runs. Its
  // place is 30 - 12 = 18 and 20 - 16 = 4.
  memory::Store32(0x2C2F90, 1);
  // 3100 - ((900 - 100) >> 3) = 3000: drawn; one more eighth gives 2999: not.
  memory::Store32(0x1DE298, 3100);
  memory::Store32(0x2AFCD8, 900);
  memory::Store32(0x2AFCF4, 100);
  Draw(0);
  EXPECT_EQ(With("rect 2C4B08"), std::vector<std::string>{"rect 2C4B08 30,20 80808080"});
  memory::Store32(0x2AFCF4, 92);
  Draw(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"indicator 2C4AD0 18,4 6", "fade step 0"}));
  memory::Store32(0x2AFCF4, 100);
  // The clock passes again here, so the missing hero alone must hold the status back.
  memory::Store32(0x44A820 + 0x6C, 0);
  Draw(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"indicator 2C4AD0 18,4 6", "fade step 0"}));
}

TEST_F(PlayerStatusTest, NothingIsDrawnUnderTheSceneSkipTheFrontEndTheStatusFlagOrAnotherView) {
  for (int k = 0; k < 5; ++k) {
    // Each pass raises one of the five conditions and lowers the other four, so each is shown to
    // be enough by itself. Even the fade step must be absent.
    memory::Store32(0x2C44F0, k == 0);
    memory::Store8(0x2C4AA0, k == 1);
    statusFlag = k == 2;
    memory::Store32(0x2C4500, k == 3);
    otherState = k == 4;
    Draw(0);
    EXPECT_TRUE(calls.empty()) << k;
  }
}

TEST_F(PlayerStatusTest, ADeadPlayerIsDimAndWithoutFillsOrDial) {
  Slot(0, 0.0f, 100.0f, 30.0f, 60.0f);
  // A ratio of 2 would give a living player 20 segments, so their absence comes from the player
  // being dead. The frame keeps its full colour while the face is dimmed.
  ratio = 2.0;
  Draw(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"rect 2C4B30 41,32 80202020", "rect 2C4B08 30,20 80808080",
                                             "fade step 0"}));
}

TEST_F(PlayerStatusTest, TheDialDrawsUpToFortyFiveSegmentsEightDegreesApart) {
  memory::Store32(0x1DFF64, 0x1234);
  // 0.35 x 10 is 3.5, truncated to three segments. The third is turned by 2 x 8 = 16 degrees about
  // 30 + 34 = 64 and 20 + 34 = 54.
  ratio = 0.35;
  Draw(0);
  const std::vector<std::string> quads = With("quad");
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[2], "quad 2C4ACC 64,54 16 80808080");
  EXPECT_EQ(memory::Load32(0x1DFF64), 0x1234u);
  // Each quad has its own pair of switches: off, then back to the value found before it.
  EXPECT_EQ(platformWords, (std::vector<uint32_t>{0, 0x1234, 0, 0x1234, 0, 0x1234}));
  // 9 x 10 would be 90 segments, so the cap of 45 applies and the last angle is 44 x 8 = 352. The
  // centre is 1120 + 141 = 1261.
  ratio = 9.0;
  Draw(1);
  const std::vector<std::string> many = With("quad");
  ASSERT_EQ(many.size(), 45u);
  EXPECT_EQ(many[44], "quad 2C4ACC 1261,54 352 80808080");
  // No dial without its texture.
  memory::Store32(0x2C4ACC, 0);
  Draw(1);
  EXPECT_TRUE(With("quad").empty());
}

TEST_F(PlayerStatusTest, ThePulseOfLowHealthStaysWithinItsBounds) {
  Slot(0, 20.0f, 100.0f, 30.0f, 60.0f);
  // Starting at 100 with step 40 the levels are 100, 128, 88, 48, 32 and 72, or 64, 80, 58, 30, 20
  // and 48 in hex. Six draws thus reach both bounds and the turn after each.
  memory::Store16(0x1DE788, 100);
  memory::Store16(0x1DE78C, 40);
  std::vector<std::string> faces;
  for (int k = 0; k < 6; ++k) {
    Draw(0);
    faces.push_back(calls[0]);
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"rect 2C4B30 41,32 80646480", "rect 2C4B30 41,32 80808080",
                                             "rect 2C4B30 41,32 80585880", "rect 2C4B30 41,32 80303080",
                                             "rect 2C4B30 41,32 80202080", "rect 2C4B30 41,32 80484880"}));
  // Health at a quarter or above does not pulse.
  Slot(0, 25.0f, 100.0f, 30.0f, 60.0f);
  Draw(0);
  EXPECT_EQ(calls[0], "rect 2C4B30 41,32 80808080");
}

TEST_F(PlayerStatusTest, AHitFlashesTheHealthFillOnce) {
  // Bit 1 is set as well, to show that the flash clears bit 0 and leaves its neighbour, so 3
  // becomes 2.
  memory::Store32(0x2C4430, 0x3);
  Draw(0);
  EXPECT_EQ(calls[1], "bar 2C4AB8 105,29 185,37 80FFFFFF");
  EXPECT_EQ(memory::Load32(0x2C4430), 0x2u);
  Draw(0);
  EXPECT_EQ(calls[1], "bar 2C4AB8 105,29 185,37 80808080");
}

TEST_F(PlayerStatusTest, PipsBlinkOrFlashAndTheExtraBarShowsAboveHealth) {
  const uint32_t slot = 0x44A820;
  // The bytes at +6, +7 and +8 are the level, the flash counter and the flash pips. At half of 10
  // pixels each, 5 flash pips end at 95 + 25 = 120 and 3 level pips at 95 + 15 = 110.
  memory::Store8(slot + 6, 3);
  memory::Store8(slot + 7, 2);
  memory::Store8(slot + 8, 5);
  memory::Store32(0x2AFD58, 4);
  Draw(0);
  EXPECT_EQ(With("bar 2C4AC4"), (std::vector<std::string>{"bar 2C4AC4 95,48 120,58 80C0C0C0",
                                                          "bar 2C4AC4 95,48 110,58 80808080"}));
  EXPECT_EQ(memory::Load8(slot + 7), 1);
  // With bit 2 of the clock clear the flash strip is hidden, yet the counter still falls from 1 to
  // 0.
  memory::Store32(0x2AFD58, 0);
  Draw(0);
  EXPECT_EQ(With("bar 2C4AC4"), std::vector<std::string>{"bar 2C4AC4 95,48 110,58 80808080"});
  EXPECT_EQ(memory::Load8(slot + 7), 0);
  // A spent counter shows only the level, blink or not, and stays at 0.
  memory::Store32(0x2AFD58, 4);
  Draw(0);
  EXPECT_EQ(With("bar 2C4AC4"), std::vector<std::string>{"bar 2C4AC4 95,48 110,58 80808080"});
  EXPECT_EQ(memory::Load8(slot + 7), 0);
  memory::Store32(0x2AFD58, 0);
  // Player 1's pips start 14 right of its corner.
  memory::Store8(slot + 184 + 6, 2);
  Draw(1);
  EXPECT_EQ(With("bar 2C4AC4"), std::vector<std::string>{"bar 2C4AC4 1134,48 1144,58 80808080"});
  // A blinking hero shows the other pips while bit 2 of the clock is set.
  memory::Store8(heroes[0] + 0x3C6, 1);
  Draw(0);
  EXPECT_TRUE(With("bar 2C4AC").size() == 1u);  // the energy fill only
  // 12 has bit 2 set. The other pip texture is 12 wide, so three pips end at 95 + 18 = 113.
  memory::Store32(0x2AFD58, 12);
  Draw(0);
  EXPECT_EQ(With("bar 2C4AC8"), std::vector<std::string>{"bar 2C4AC8 95,48 113,60 80808080"});
  // The extra bar.
  memory::StoreF32(slot + 0x14, 90.0f);
  memory::Store16(heroes[0] + 0x3D0, 1);
  Draw(0);
  EXPECT_EQ(With("bar 2C4ABC"), std::vector<std::string>{"bar 2C4ABC 105,29 195,37 80808080"});
  memory::Store16(heroes[0] + 0x3D0, 0);
  Draw(0);
  EXPECT_TRUE(With("bar 2C4ABC").empty());
}

TEST_F(PlayerStatusTest, TheOtherPlayersMarkerIsDrawnOncePerFrame) {
  memory::Store8(0x2C4888, 1);
  slotActive[1] = 1;
  Draw(0);
  // Port 1 puts the marker at 1120 + 97 = 1217 and 20 + 4 = 24, although view 0 is the one being
  // drawn.
  EXPECT_EQ(With("rect 2C4AE4"), std::vector<std::string>{"rect 2C4AE4 1217,24 80808080"});
  EXPECT_EQ(memory::Load8(0x2C4888), 0);
  Draw(1);
  EXPECT_TRUE(With("rect 2C4AE").empty());
  // Seen from view 1, a marker for port 0 hangs from the left edge.
  memory::Store8(0x2C4888, 1);
  slotActive[1] = 0;
  slotActive[0] = 1;
  Draw(1);
  // Port 0 measures from the left corner: 30 + 53 = 83.
  EXPECT_EQ(With("rect 2C4AE4"), std::vector<std::string>{"rect 2C4AE4 83,24 80808080"});
  EXPECT_EQ(memory::Load8(0x2C4888), 0);
  // A port the game does not run gets no marker, and the marker stays due.
  memory::Store8(0x2C4888, 1);
  slotActive[0] = 0;
  Draw(1);
  EXPECT_TRUE(With("rect 2C4AE").empty());
  EXPECT_EQ(memory::Load8(0x2C4888), 1);
}

TEST_F(PlayerStatusTest, InSingleViewPlayTheIndicatorShowsForAPadPlayer) {
  memory::Store32(0x2C2F90, 1);
  Draw(1);
  // Player 1's indicator is 12 left of its corner: 1120 - 12 = 1108.
  EXPECT_EQ(With("indicator"), std::vector<std::string>{"indicator 2C4AD4 1108,4 6"});
  // This is the dead bit of the state mask. The tail tests it separately from health, which is
  // still 80 here.
  memory::Store32(heroes[1] + 80, 0x800000);
  Draw(1);
  EXPECT_TRUE(With("indicator").empty());
  memory::Store32(heroes[1] + 80, 0);
  slotActive[1] = 1;
  Draw(1);
  EXPECT_TRUE(With("indicator").empty());
}

TEST_F(PlayerStatusTest, ThePowerPanelFadesInWhileItsButtonIsHeldAndOutWhenReleased) {
  const uint32_t button = 0x334DCC + 56 + 0x0D;
  memory::Store8(button, 0x04);
  Draw(1);
  EXPECT_EQ(memory::Load8(0x2C4B49), 1);
  EXPECT_EQ(memory::Load8(0x2C4B45), 1);
  EXPECT_EQ(memory::Load8(0x2C4B41), 0);
  // The press has just set the level to 0, so no panel is drawn in the same call.
  EXPECT_TRUE(With("rect 2C4B14").empty());
  memory::Store8(0x2C4B41, 16);  // as the fade step leaves it
  Draw(1);
  // x is 1250 - 28 - 150 = 1072 and y is 700 - 120 - 9 = 571. The level 16 becomes the alpha 0x10.
  EXPECT_EQ(With("rect 2C4B14"), std::vector<std::string>{"rect 2C4B14 1072,571 10808080"});
  memory::Store8(button, 0);
  Draw(1);
  EXPECT_EQ(memory::Load8(0x2C4B49), 0);
  EXPECT_EQ(memory::Load8(0x2C4B45), 2);
  // The level jumps from 16 to 128 on release, and the panel is drawn with it in the same call.
  EXPECT_EQ(memory::Load8(0x2C4B41), 128);
  EXPECT_EQ(With("rect 2C4B14"), std::vector<std::string>{"rect 2C4B14 1072,571 80808080"});
  // Not under an overlay, for a player the game runs, for a dead hero or without a hero; the
  // button is not read then either.
  memory::Store8(button, 0x04);
  // The level is still 128 from the release, so in each pass a missing panel comes from the early
  // return and not from a spent fade.
  for (int k = 0; k < 4; ++k) {
    overlay = k == 0;
    slotActive[1] = k == 1;
    memory::Store32(heroes[1] + 80, k == 2 ? 0x800000 : 0);
    memory::Store32(0x44A820 + 184 + 0x6C, k == 3 ? 0 : heroes[1]);
    Draw(1);
    EXPECT_TRUE(With("rect 2C4B14").empty()) << k;
    EXPECT_EQ(memory::Load8(0x2C4B49), 0) << k;
    EXPECT_EQ(calls.back(), "fade step 1") << k;
  }
}

TEST_F(PlayerStatusTest, ThePowerPanelShowsTheUsableIconOfEachEquippedPower) {
  // Full level gives the alpha 0x80 seen in each expected line.
  memory::Store8(0x2C4B40, 128);
  const uint32_t slot = 0x44A820;
  for (uint32_t i = 0; i < 5; ++i) memory::Store32(slot + 0x8C + 8 * i, i + 1);  // ids 1..5
  memory::StoreF32(slot + 0x44, 20.0f);  // the cost is 10 x the level 2 = 20
  equipped = 5;
  // 77 goes to the parameter the routine ignores. The panel's left edge is 32, so the first icon
  // is at 32 + 55 = 87 and 574 + 102 = 676, and the extension at 32 + 90 = 122.
  Call<Cdecl, void(int32_t, uint32_t)>(0x4C2FD, 0, 77);
  // y = 700 - 120 - 6; power 4 has no level, power 5 no icons.
  EXPECT_EQ(calls, (std::vector<std::string>{"rect A001 87,676 80808080", "rect A002 133,629 80808080",
                                             "rect A003 87,583 80808080", "rect 2C4B14 32,574 80808080",
                                             "rect 2C4B18 122,574 80808080"}));
  calls.clear();
  // The option flag forces the second icon although 20 energy would still cover the cost.
  flag4 = 1;
  Call<Cdecl, void(int32_t, uint32_t)>(0x4C2FD, 0, 77);
  EXPECT_EQ(calls[0], "rect B001 87,676 80808080");
  flag4 = 0;
  // A power without a descriptor leaves its place empty.
  memory::Store32(slot + 0x8C + 8, 0);
  calls.clear();
  Call<Cdecl, void(int32_t, uint32_t)>(0x4C2FD, 0, 77);
  EXPECT_EQ(calls, (std::vector<std::string>{"rect A001 87,676 80808080", "rect A003 87,583 80808080",
                                             "rect 2C4B14 32,574 80808080", "rect 2C4B18 122,574 80808080"}));
  // Short of energy, or with the flag set, the second icon; four powers have no extension;
  // the large bar raises the panel by 20; player 1 sits at the right.
  calls.clear();
  // Player 1's cost is 21, above 19, so all three icons are the unusable ones. The panel's y is
  // 571 - 20 = 551.
  memory::StoreF32(0x44A820 + 184 + 0x44, 19.0f);
  for (uint32_t i = 0; i < 4; ++i) memory::Store32(0x44A820 + 184 + 0x8C + 8 * i, i + 1);
  equipped = 4;
  largeBar = 1;
  memory::Store8(0x2C4B41, 64);
  Call<Cdecl, void(int32_t, uint32_t)>(0x4C2FD, 1, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"rect B101 1127,653 40808080", "rect B102 1173,606 40808080",
                                             "rect B103 1127,560 40808080", "rect 2C4B14 1072,551 40808080"}));
}

// Inherits the viewport, texture and flag fakes and adds those for text style, text drawing,
// measuring and the framed panel.
class StatusMessageBoxTest : public PlayerStatusTest {
 protected:
  void SetUp() override {
    PlayerStatusTest::SetUp();
    memory::Store32(0x2AFD5C, 0xF0);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t f, int32_t layer, uint32_t colour,
                                                                          int32_t flag) {
      EXPECT_EQ(f, 0xF0u);
      EXPECT_EQ(flag, -1);
      char text[64];
      std::snprintf(text, sizeof text, "style %d %08X", layer, colour);
      Log(text);
    });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D6EE, [this](int32_t x, int32_t y, uint32_t t,
                                                                         int32_t limit) {
      EXPECT_EQ(t, 0x2C4670u);
      EXPECT_EQ(limit, 1000000);
      Log("text " + std::to_string(x) + "," + std::to_string(y));
    });
    Fake<Cdecl, void()>(0x140307, [this] { Log("queue state"); });
    // The measured width comes from a field, so a test can choose whether the minimum of 300
    // applies.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D6E9, [this](uint32_t f, uint32_t t, int32_t) {
      EXPECT_EQ(f, 0xF0u);
      EXPECT_EQ(t, 0x2C4670u);
      return width;
    });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x72FFA, [this](int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, uint32_t colour, uint32_t,
                        uint32_t, uint32_t, uint32_t frames) {
          EXPECT_EQ(frames, 0u);
          char text[96];
          std::snprintf(text, sizeof text, "box %d,%d %dx%d %d %08X", x, y, w, h, layer, colour);
          Log(text);
        });
  }
  // The countdown is written on each call because the routine just reads it; repeated calls with
  // one value imitate a long-lived message.
  void Box(int16_t countdown) {
    calls.clear();
    memory::Store16(0x2C4B4C, uint16_t(countdown));
    Call<Cdecl, void()>(0x4C1FC);
  }
  int32_t width = 100;
};

TEST_F(StatusMessageBoxTest, TheBoxFadesInByFourAndOutOverItsLastThirtyTwoSteps) {
  memory::Store32(0x2C4B74, 0);
  Box(100);
  // Alpha goes from 0 to 4 for the text and half of that, 2, for the box. The width of 100 is
  // raised to 300, which gives 340 across at x 150.
  EXPECT_EQ(calls, (std::vector<std::string>{"style 6 041E6464", "text 320,78", "queue state",
                                             "box 150,56 340x32 6 02000000"}));
  // Forty more steps of 4 would pass 128, so this shows the cap holding.
  for (int k = 0; k < 40; ++k) Box(100);
  EXPECT_EQ(memory::Load32(0x2C4B74), 128u);
  // From the cap the fade-out starts at 31 x 4 = 124, or 0x7C.
  Box(31);
  EXPECT_EQ(calls[0], "style 6 7C1E6464");
  // At 32 the fade-in rule still holds: the previous alpha and 4; from 31 the countdown decides.
  memory::Store32(0x2C4B74, 40);
  Box(32);
  EXPECT_EQ(memory::Load32(0x2C4B74), 44u);
  EXPECT_EQ(calls[0], "style 6 2C1E6464");
  Box(31);
  EXPECT_EQ(memory::Load32(0x2C4B74), 124u);
  // The last visible step has alpha 4; at 0 the routine returns before drawing anything.
  Box(1);
  EXPECT_EQ(memory::Load32(0x2C4B74), 4u);
  Box(0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(StatusMessageBoxTest, AWideTextWidensTheBoxAndTheStyleFlagLiftsItsLayer) {
  // A width above 300 is kept: x is 300 - 250 = 50 and the box is 540 across.
  width = 500;
  // A nonzero style shows the box while the front end is active and moves it to layer 7. Alpha 100
  // + 4 = 104 is 0x68 for the text and 0x34 for the box.
  memory::Store8(0x2C4B4E, 1);
  memory::Store8(0x2C4AA0, 1);
  memory::Store32(0x2C4B74, 100);
  Box(60);
  EXPECT_EQ(calls, (std::vector<std::string>{"style 7 681E6464", "text 320,78", "queue state",
                                             "box 50,56 540x32 7 34000000"}));
  // With the style back at 0 the active front end hides the box.
  memory::Store8(0x2C4B4E, 0);
  Box(60);
  EXPECT_TRUE(calls.empty());
  memory::Store8(0x2C4AA0, 0);
  // The front end is now off, so the busy save alone must hide the box.
  statusFlag = 1;
  Box(60);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hud
