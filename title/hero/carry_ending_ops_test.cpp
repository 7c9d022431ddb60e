/*
 * Runs the carry-ending routines through their guest addresses against a hero and a state object
 * laid out by hand in guest memory. The fixture replaces the throw, release, drop and sub-state
 * routines with fakes that append a line of text to a shared log. Comparing that log checks which
 * calls were made, their arguments and their order at once, while effects on the objects are read
 * back from memory. The fakes do not change the hero, so a test sets the carry modes itself before
 * each call.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Thiscall;

class CarryEndingOpsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Large enough for the highest hero offset used here, the word at 2036.
    hero = Alloc(2048);
    self = Alloc(32);
    PlantU32(self + 4, hero);
    Hero(hero).player = 0;
    // Matches neither 2 nor 5, so carryMode alone decides unless a test plants a request.
    Hero(hero).requestedCarryMode = -1;
    // Two different values, so the logged throw also shows the order in which they are passed.
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B58D8, 6.0f);
    Fake<Thiscall, void(uint32_t, float, float)>(0x82C75, [this](uint32_t h, float a, float b) {
      L(h == hero ? "throw " + std::to_string(a) + " " + std::to_string(b) : "?");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
      L(h == hero ? "let go " + std::to_string(w) : "?");
    });
    Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) { L(h == hero ? "drop" : "?"); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) {
      L(h == hero ? "carry " + std::to_string(m) : "?");
    });
  }
  void L(const std::string& s) { log.push_back(s); }
  uint32_t hero = 0, self = 0;
  std::vector<std::string> log;
};

TEST_F(CarryEndingOpsTest, AllowsEveryStateButTwoAndEighteen) {
  for (int32_t s = -1; s <= 19; ++s) {
    // The routine returns a bool, so only the low byte of the result is compared.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kAllowsChangeExcept2And18At, self, s) & 0xFF),
              s == 2 || s == 18 ? 0u : 1u)
        << s;
  }
}

TEST_F(CarryEndingOpsTest, ReleaseCarriedLoadThrowsALiftedLoadAndLetsACharacterGo) {
  // The log runs on across all five modes: mode 1 adds the throw and the carry request, mode 4
  // adds the release, and 0, 2 and 5 add nothing.
  for (int32_t mode : {0, 1, 2, 4, 5}) {
    Hero(hero).carryMode = mode;
    Call<Thiscall, void(uint32_t)>(kReleaseCarriedLoadAt, self);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"throw 0.500000 6.000000", "carry 0", "let go 0"}));
}

TEST_F(CarryEndingOpsTest, EnterAndExitEndAnUnfinishedCarry) {
  PlantU32(0x2AFD58, 77);
  Hero(hero).carryMode = 1;
  Hero(hero).requestedCarryMode = 2;  // a pending over-head lift still counts
  Call<Thiscall, void(uint32_t)>(kEnterEndingCarryAt, self);
  EXPECT_EQ(memory::Load32(self + 8), 77u);
  EXPECT_EQ(log, (std::vector<std::string>{"drop", "let go 0", "carry 0"}));

  // exit while carrying: the tracks stay; the state byte is cleared
  log.clear();
  Hero(hero).requestedCarryMode = -1;
  // Fills tracks 1 to 3, 3 * 32 = 96 bytes from offset 204, with a pattern that shows which words
  // a later exit clears.
  PlantBytes(hero + 172 + 32, std::vector<uint8_t>(96, 0x11));
  PlantU8(self + 16, 1);
  Call<Thiscall, void(uint32_t)>(kExitEndingCarryAt, self);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(memory::Load32(hero + 172 + 32 + 8), 0x11111111u);
  EXPECT_EQ(memory::Load8(self + 16), 0u);

  Hero(hero).carryMode = 0;
  PlantU32(hero + 172 + 28, 0x5555);  // track 0 stays
  PlantU32(hero + 2036, 1), PlantU32(hero + 892, 2);
  Call<Thiscall, void(uint32_t)>(kExitEndingCarryAt, self);
  for (uint32_t t = 1; t <= 3; ++t) {
    for (uint32_t at : {8u, 12u, 16u, 20u, 24u}) EXPECT_EQ(memory::Load32(hero + 172 + 32 * t + at), 0u) << t << " " << at;
    // The words at 28 and 0 lie on either side of the cleared range, so the surviving pattern
    // proves its bounds.
    EXPECT_EQ(memory::Load32(hero + 172 + 32 * t + 28), 0x11111111u);
    EXPECT_EQ(memory::Load32(hero + 172 + 32 * t), 0x11111111u);
  }
  EXPECT_EQ(memory::Load32(hero + 2036), 0u);
  EXPECT_EQ(memory::Load32(hero + 892), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(CarryEndingOpsTest, EnterDimsHeroTwosRenderPart) {
  // Slot 0 is the one the hero's player field selects in SetUp.
  PlayerSlotOf(0).heroIndex = 2;
  const uint32_t part = Alloc(16);
  // 39 entries make slot 38 the last one.
  std::vector<uint32_t> slots(39, 0);
  slots[38] = 0x0F7038;
  const uint32_t vt = Alloc(4 * 39);
  for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(hero, vt);
  PlantU32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7107, 0x0F7108}));
  uint32_t flags = 0x3;
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7107, [&](uint32_t p) {
    EXPECT_EQ(p, part);
    return flags;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7108, [&](uint32_t p, uint32_t f) {
    EXPECT_EQ(p, part);
    // The added 0x100 proves the setter ran, since a passed 0 is stored as 0x100. Bit 0 stays
    // clear, so the second entry below does not halve the byte again.
    flags = f + 0x100;
  });
  PlantU8(hero + 16, 0x9), PlantU8(hero + 104, 7);
  Call<Thiscall, void(uint32_t)>(kEnterEndingCarryAt, self);
  EXPECT_EQ(memory::Load8(hero + 16), 0x4);
  EXPECT_EQ(memory::Load8(hero + 104), 0);
  EXPECT_EQ(flags, 0x100u);
  Call<Thiscall, void(uint32_t)>(kEnterEndingCarryAt, self);  // bit 0 clear: the byte keeps its value
  EXPECT_EQ(memory::Load8(hero + 16), 0x4);
}

TEST_F(CarryEndingOpsTest, StepInPlaceOnlyMoves) {
  const uint32_t pad = Alloc(56);
  Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(0x80178, [&](uint32_t h, int32_t mode, uint32_t p, uint32_t e) {
    L("move " + std::to_string(h == hero) + " " + std::to_string(mode) + " " + std::to_string(p == pad) + " " +
      std::to_string(e));
    // A nonzero result that the update drops, as it returns nothing itself.
    return uint16_t(0x30);
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(kStepInPlaceUpdateAt, self, pad);
  EXPECT_EQ(log, (std::vector<std::string>{"move 1 5 1 0"}));
}

}  // namespace
}  // namespace hero
