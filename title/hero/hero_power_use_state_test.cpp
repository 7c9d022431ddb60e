/*
 * Drives the power-use state through its routine addresses, with the pad, the power start and a
 * running power replaced by fakes. The fixture builds state object 17 for player 1's hero and
 * plants the button words. Most fakes append to a shared log that Run and RunWith start afresh,
 * while Call leaves it alone, so tests compare the calls of one run in their exact order. State
 * passes between steps through the record, the hero fields and the planted motion velocity.
 */
#include "title/hero/hero_power_use_state.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The registers flag decides whether the fake start puts the power into the record, which is what
// lets the same update carry on with a running power.
class HeroPowerUseStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 1;
    PlayerSlotOf(1).heroIndex = 1;
    pad = Pad();
    Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
      EXPECT_EQ(i, 1);
      return pad;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kStartEquippedPowerAt, [this](uint32_t h, int32_t e) {
      EXPECT_EQ(h, hero);
      Log("start " + std::to_string(e));
      if (registers) U().power = power;
      return 1u;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { Log("release +" + std::to_string(head - hero)); });
    power = Alloc(32);
    // Slot 1 of this table ends the power and slot 2 answers whether a state change is allowed.
    PlantU32(power, FixtureTable({0, FixtureSlot(601), FixtureSlot(602)}));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(601), [this](uint32_t p) {
      EXPECT_EQ(p, power);
      Log("end power");
      return 0x55u;
    });
    // Only state 3 gets a yes, so differing answers for 3 and 0 show that the power's own reply is
    // passed on.
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(FixtureSlot(602), [this](uint32_t, int32_t s) {
      Log("veto? " + std::to_string(s));
      return uint8_t(s == 3 ? 1 : 0);
    });
    // These two values come back in the log as "move 4 pad" and "animate 0.5" whenever the power
    // runs.
    memory::Store32(power + 28, 4);
    PlantF32(power + 24, 0.5f);
    // Power entry e of player 1 is bound to button 0x100 << e; the modifier is 0x80.
    for (int e = 0; e < 5; ++e) PlantU32(0x2C43F8 - 8 * uint32_t(e) + 4, 0x100u << e);
    // The + 4 selects player 1's word, as in the loop above, where entry 3 lands at 0x2C43F8 - 24
    // = 0x2C43E0 before it is added.
    PlantU32(0x2C43B8 + 4, 0x80);
    // The constructor leaves +4 unwritten, so the owner has to be stored by hand before a routine
    // looks for the hero.
    Call<Thiscall, uint32_t(uint32_t)>(kPowerUseConstructAt, State(17));
    memory::Store32(State(17) + 4, hero);
  }
  PowerUseRecord& U() { return memory::Ref<PowerUseRecord>(State(17)); }
  // Replaces the whole held word, so a button that should stay down must be passed again.
  void Hold(uint32_t buttons) { PlantU32(pad + 12, buttons); }
  uint32_t pad = 0, power = 0;
  bool registers = true;
};

// The constructor over marker bytes: the table word, no entry, unlocked, no power, +32 clear,
// and nothing else of the record written.
TEST_F(HeroPowerUseStateTest, ConstructStoresEveryRowOverTheMarker) {
  const uint32_t record = AllocFilled(36);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPowerUseConstructAt, record)), record);
  EXPECT_EQ(memory::Load32(record), 0x1B9ECCu);
  EXPECT_EQ(int32_t(memory::Load32(record + 16)), -1);
  EXPECT_EQ(memory::Load8(record + 20), 0);
  EXPECT_EQ(memory::Load32(record + 28), 0u);
  EXPECT_EQ(memory::Load32(record + 32), 0u);
  for (uint32_t at : {4u, 8u, 12u, 24u}) EXPECT_EQ(memory::Load32(record + at), 0xCDCDCDCDu) << at;
}

TEST_F(HeroPowerUseStateTest, ConstructAndEnter) {
  EXPECT_EQ(U().vtable, 0x1B9ECCu);
  EXPECT_EQ(U().entry, -1);
  // Leftover values from an earlier use, which Enter must clear even when the hero is not
  // hovering.
  U().power = power;
  U().entry = 3;
  motionVelocity = {1.0f, 2.0f, 3.0f};
  Run(kPowerUseEnterAt, 17);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(U().power, 0u);
  EXPECT_EQ(U().entry, -1);
  // In hover mode Enter also moves the vertical velocity 3 into savedVertical and leaves x and y
  // as they were.
  H().hoverMode = 1;
  Run(kPowerUseEnterAt, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical 0", "velocity 1 2 0"}));
  EXPECT_EQ(U().savedVertical, 3.0f);
}

TEST_F(HeroPowerUseStateTest, FirstHeldButtonWinsAndARefusalStops) {
  // Entries 0 and 1 are both held with the modifier, and the lower entry is taken.
  Hold(0x80 | 0x100 | 0x200);
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"start 0", "move 4 pad", "animate 0.5"}));
  EXPECT_EQ(U().entry, 0);
  // With the cooldown running the first held button is refused and the next is not tried.
  U().power = 0;
  U().entry = -1;
  memory::Store16(hero + 540, 3);
  H().previousState = 8;
  motionVelocity = {1.0f, 2.0f, 3.0f};
  // The refusal asks for previous state 8 and swaps the vertical 3 for this saved -4; the release
  // to state 0 in InputRelease logs no velocity.
  U().savedVertical = -4.0f;
  // Logging each lookup proves that the search ends at entry 0, since "button 1" never appears.
  Fake<Cdecl, int32_t(int32_t, int32_t)>(kGetPowerButtonAt, [this](int32_t i, int32_t e) {
    EXPECT_EQ(i, H().player);
    Log("button " + std::to_string(e));
    return int32_t(0x100u << e);
  });
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"button 0", "request 8", "velocity 1 2 -4", "move 0 pad", "animate 1"}));
  // The lock refuses every button.
  memory::Store16(hero + 540, 0);
  U().locked = 1;
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_FALSE(CalledPrefix("start"));
}

TEST_F(HeroPowerUseStateTest, InputRelease) {
  auto released = [&] { return Call<Thiscall, uint32_t(uint32_t)>(kPowerUseIsInputReleasedAt, State(17)) & 0xFF; };
  Hold(0);
  EXPECT_EQ(released(), 0u);  // no button chosen yet
  U().entry = 2;
  Hold(0x80 | 0x400);
  EXPECT_EQ(released(), 0u);
  // Entry 2 needs both 0x80 and 0x400, so letting go of the modifier alone counts as a release.
  Hold(0x400);
  EXPECT_EQ(released(), 1u);
  // Another entry's button does not stand in for the one that was chosen.
  Hold(0x80 | 0x100);
  EXPECT_EQ(released(), 1u);
  // Released with no power running: back to the previous state unless a change is pending.
  H().previousState = 0;
  H().pendingState = kNoState;
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0", "move 0 pad", "animate 1"}));
  H().pendingState = 6;
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_FALSE(CalledPrefix("request"));
  // The animation is advanced once a tick.
  memory::Store32(hero + 928, 100);
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_FALSE(CalledPrefix("animate"));
}

TEST_F(HeroPowerUseStateTest, HeldHeroDropsStraightDown) {
  U().power = power;
  H().holdMovement = 1;
  motionVelocity = {1.0f, 2.0f, 3.0f};
  // The result is added to the vertical velocity, 3 - 0.5 = 2.5, before the sideways parts are
  // zeroed for the drop.
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(209), [this](uint32_t m) {
    EXPECT_EQ(m, motion);
    return -0.5;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
        Log("drop " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)) + " " + F(memory::LoadF32(d + 8)));
        return 0u;
      });
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 2.5", "velocity 0 0 2.5", "drop 0 0 2.5", "animate 0.5"}));
  // Hover mode brings back the normal move step although holdMovement is still set.
  H().hoverMode = 1;
  RunWith(kPowerUseUpdateAt, 17, pad);
  EXPECT_TRUE(Called("move 4 pad"));
}

TEST_F(HeroPowerUseStateTest, ChangesOfState) {
  auto allows = [&](int32_t s) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kPowerUseAllowsAt, State(17), s) & 0xFF;
  };
  EXPECT_EQ(allows(2), 0u);
  EXPECT_EQ(allows(6), 1u);
  EXPECT_EQ(allows(0), 1u);
  // With no power running, this flag alone turns the answer for state 6 from yes to no.
  H().refuseJump = 1;
  EXPECT_EQ(allows(6), 0u);
  U().power = power;
  calls.clear();
  EXPECT_EQ(allows(3), 1u);
  EXPECT_EQ(allows(0), 0u);
  EXPECT_EQ(allows(2), 0u);
  // State 2 is refused without asking the power, so it leaves no veto line.
  EXPECT_EQ(calls, (std::vector<std::string>{"veto? 3", "veto? 0"}));
  // Leaving ends the running power.
  Run(kPowerUseExitAt, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"release +432", "end power"}));
  Call<Thiscall, void(uint32_t, uint32_t)>(kPowerUseSetActivePowerAt, State(17), 0u);
  Run(kPowerUseExitAt, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"release +432"}));
}

TEST_F(HeroPowerUseStateTest, SignalRefusedOnlyForHeroOne) {
  const uint32_t component = Alloc(16);
  // All 21 slots lead to the same fake, so the test pins the argument 1 but not the slot used.
  PlantU32(component, FixtureTable(std::vector<uint32_t>(21, FixtureSlot(620))));
  Fake<Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(620), [this](uint32_t, uint32_t f) {
    Log("delete " + std::to_string(f));
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FixtureSlot(102), [component](uint32_t, uint32_t type) {
    return type == 0x1DE5C0u ? component : 0u;
  });
  // The 7 is a marker that must survive for hero 0 and become 100 for hero 1.
  PlantU32(0x44B610, 7);
  PlayerSlotOf(1).heroIndex = 0;
  Run(kPowerUseSignalRefusedAt, 17);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load32(0x44B610), 7u);
  PlayerSlotOf(1).heroIndex = 1;
  Run(kPowerUseSignalRefusedAt, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"delete 1"}));
  EXPECT_EQ(memory::Load32(0x44B610), 100u);
}

TEST_F(HeroPowerUseStateTest, ResetUpperTracks) {
  PlantU32(0x1B59AC, 0x1234);
  // With six tracks, 4 and 5 are reset, and track 3 is checked as the last one left alone.
  PlantU8(hero + 168, 6);
  for (int k = 0; k < 6; ++k) PlantU16(HeroTrackField(k, 28), 0x205);
  Run(kPowerUseResetUpperTracksAt, 17);
  EXPECT_EQ(memory::Load16(HeroTrackField(3, 28)), 0x205);
  for (int k = 4; k < 6; ++k) {
    EXPECT_EQ(memory::Load16(HeroTrackField(k, 28)), 0);
    EXPECT_EQ(memory::LoadF32(HeroTrackField(k, 16)), 1.0f);
    EXPECT_EQ(memory::Load32(HeroTrackField(k, 20)), 0x1234u);
  }
}

}  // namespace
}  // namespace hero
