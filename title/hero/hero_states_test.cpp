/*
 * Runs the hero's state changes on a hero block in guest memory, with fakes in place of the
 * states' routines. The fixture gives each embedded state its own virtual table and then has the
 * state table built, since a state change finds its objects only through that table. Fakes append
 * to one shared log, so a test sets the hero's fields, makes the call and compares the log to
 * check both which routines ran and in what order. The last test covers a separate query on the
 * player slots.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Each state's five slots are fakes that record "<slot name> <state>".
constexpr uint32_t kStatesTestSlots = 0x0F2000;

class HeroStatesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    for (uint32_t n = 0; n < kHeroStateCount; ++n) {
      // Tables get address blocks 0x40 apart, so state 5 has its five entries at 0x0F2140 to
      // 0x0F2150. Slots 2 and 3 have no fake, because a state change calls only 0, 1 and 4.
      const uint32_t base = kStatesTestSlots + 0x40 * n;
      const uint32_t object = hero + core::kHeroStates[n].offset;
      PlantU32(object, MakeVtable({base, base + 4, base + 8, base + 12, base + 16}));
      const std::string s = std::to_string(n);
      // The object address and the number are copied, as these locals end with each pass of the
      // loop; the log and the allow flag are reached through this, so a test can alter them later.
      Fake<Thiscall, void(uint32_t)>(base, [=, this](uint32_t self) {
        EXPECT_EQ(self, object);
        calls.push_back("enter " + s);
      });
      Fake<Thiscall, void(uint32_t)>(base + 4, [=, this](uint32_t self) {
        EXPECT_EQ(self, object);
        calls.push_back("exit " + s);
      });
      Fake<Thiscall, uint32_t(uint32_t, int32_t)>(base + 16, [=, this](uint32_t self, int32_t wanted) {
        EXPECT_EQ(self, object);
        calls.push_back("allows " + s + " " + std::to_string(wanted));
        // The upper bytes are set in both answers, so code testing the whole word would take the
        // refusal for consent.
        return allow ? 0xFFFFFF01u : 0xFFFFFF00u;
      });
    }
    Call<Thiscall, uint32_t(uint32_t)>(kInitStateTableAt, hero);
  }
  HeroCharacter& H() { return Hero(hero); }
  uint32_t hero = 0;
  bool allow = true;
  std::vector<std::string> calls;
};

TEST_F(HeroStatesTest, TableNamesTheStatesInStateOrder) {
  const uint32_t offsets[19] = {1196, 1216, 1304, 1320, 1336, 1384, 1404, 1448, 1476, 1500,
                                1516, 1548, 1572, 1616, 1672, 1596, 1716, 1732, 1768};
  // Overwrites the 19 words that SetUp already filled, so the check below sees what this second
  // call writes.
  memory::FillGuest(hero + 1784, 0xAB, 76);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kInitStateTableAt, hero)), hero + 1768);
  for (uint32_t n = 0; n < 19; ++n) EXPECT_EQ(memory::Load32(hero + 1784 + 4 * n), hero + offsets[n]) << n;
  // 1784 + 76 = 1860 is the first word past the table; a twentieth entry would show here.
  EXPECT_EQ(memory::Load32(hero + 1860), 0u);
}

TEST_F(HeroStatesTest, PendingChangeExitsAndEnters) {
  H().currentState = 3;
  H().previousState = 7;
  // With nothing pending, not even the allows slot is called.
  H().pendingState = kNoState;
  HeroCharacter::ApplyPendingState(c, hero);
  EXPECT_TRUE(calls.empty());
  H().pendingState = 5;
  HeroCharacter::ApplyPendingState(c, hero);
  EXPECT_EQ(calls, (std::vector<std::string>{"allows 3 5", "exit 3", "enter 5"}));
  EXPECT_EQ(H().previousState, 3);
  EXPECT_EQ(H().currentState, 5);
  EXPECT_EQ(H().pendingState, kNoState);
}

TEST_F(HeroStatesTest, RefusedAtTheChangeIsDropped) {
  H().currentState = 2;
  H().previousState = 9;
  H().pendingState = 0;
  allow = false;
  HeroCharacter::ApplyPendingState(c, hero);
  EXPECT_EQ(calls, (std::vector<std::string>{"allows 2 0"}));
  // A refusal leaves the history alone: 9 stays, and neither exit nor enter is logged.
  EXPECT_EQ(H().previousState, 9);
  EXPECT_EQ(H().currentState, 2);
  EXPECT_EQ(H().pendingState, kNoState);
}

TEST_F(HeroStatesTest, DefeatedMaskForcesStateTwelve) {
  H().base.stateMaskLow = 0x800000;
  H().currentState = 12;
  H().pendingState = 0;
  HeroCharacter::ApplyPendingState(c, hero);
  // The allows slot is asked about the requested 0, yet 12 is entered: the mask replaces the
  // target only after consent, and a state may be left and entered again.
  EXPECT_EQ(calls, (std::vector<std::string>{"allows 12 0", "exit 12", "enter 12"}));
  EXPECT_EQ(H().currentState, 12);
  EXPECT_EQ(H().previousState, 12);
  // State 15 lies between 12 and 13 in memory but keeps its own table entry.
  calls.clear();
  // Left set, the bit would turn the request for 15 into 12 again.
  H().base.stateMaskLow = 0;
  H().pendingState = 15;
  HeroCharacter::ApplyPendingState(c, hero);
  EXPECT_EQ(calls, (std::vector<std::string>{"allows 12 15", "exit 12", "enter 15"}));
}

TEST_F(HeroStatesTest, ResetFromPowerState) {
  const uint32_t model = Alloc(16);
  std::vector<int32_t> requests;
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [&](uint32_t self, int32_t s) {
    EXPECT_EQ(self, hero);
    requests.push_back(s);
    calls.push_back("request");
    return 1u;
  });
  std::vector<float> moved;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F3000, [&](uint32_t self, uint32_t p) {
    EXPECT_EQ(self, hero);
    // The floats are copied out during the call, because they lie in the caller's stack frame and
    // are gone once it returns.
    moved = {memory::LoadF32(p), memory::LoadF32(p + 4), memory::LoadF32(p + 8)};
    calls.push_back("move");
  });
  Fake<Thiscall, void(uint32_t)>(0x1D4AB, [&](uint32_t m) {
    EXPECT_EQ(m, model);
    calls.push_back("root");
  });
  PlantU32(hero, MakeVtable({0x0F3000}));
  H().currentState = kStatePowerUse;
  H().model = model;
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, float, float, float)>(kResetFromPowerStateAt, hero, 1.5f, -2.5f, 3.25f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"request", "move", "root"}));
  EXPECT_EQ(requests, (std::vector<int32_t>{0}));
  EXPECT_EQ(moved, (std::vector<float>{1.5f, -2.5f, 3.25f}));
  calls.clear();
  // Neither condition holds on this second run, so just the unconditional move is left in the log.
  H().currentState = 0;
  H().model = 0;
  Call<Thiscall, void(uint32_t, float, float, float)>(kResetFromPowerStateAt, hero, 1.5f, -2.5f, 3.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"move"}));
}

TEST_F(HeroStatesTest, FirstLivingHeroFlag) {
  PlantU32(0x2C2F94, 0);
  PlantU32(0x2C2F84, 1);
  PlayerSlotOf(1).hero = hero;
  H().base.stateMaskLow = 0x10000000;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kFirstLivingHeroHasFlagAt)), 0u);
  PlantU32(0x2C2F94, 1);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kFirstLivingHeroHasFlagAt)), 1u);
  // The complement of 0x10000000: all other bits are set, so bit 28 alone can turn the answer to
  // 0.
  H().base.stateMaskLow = 0xEFFFFFFF;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kFirstLivingHeroHasFlagAt)), 0u);
}

}  // namespace
}  // namespace hero
