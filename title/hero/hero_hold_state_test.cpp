/*
 * Checks the hold's entry, exit, update and change rule through their guest addresses, with the
 * motion object, the mover and the component routines faked. The fakes write what they are asked
 * into the call log, so most checks compare that log as text, including its order. Ticks, pad
 * words, track weights and the mover's result are set by hand before each run, because the update
 * branches on them.
 */
#include "title/hero/hero_hold_state.h"

#include "title/core/test_object_mover.h"
#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroHoldStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 1;
    PlayerSlotOf(1).heroIndex = 5;
    // Replaces the motion object's table with one that also has slot 9, the vertical step. The
    // other entries name fixture slots.
    memory::Store32(motion, FixtureTable({0, 0, 0, 0, FixtureSlot(204), FixtureSlot(205), 0, 0, FixtureSlot(208),
                                          FixtureSlot(209)}));
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(209), [this](uint32_t m) {
      EXPECT_EQ(m, motion);
      // The step added to the vertical speed on each update: 3 becomes 2.25 in the tests below.
      return -0.75;
    });
    pack = AllocString("herozz");
    memory::Store32(table, pack);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t item, uint32_t load) {
      EXPECT_EQ(p, pack);
      EXPECT_EQ(item, 0x1BD218u);
      EXPECT_EQ(load, 1u);
      return channelItem;
    });
    Fake<Cdecl, bool(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t ch, float v,
                                                                          uint32_t f) {
      EXPECT_EQ(o, hero);
      Log("channel " + std::to_string(ch) + " " + F(v) + " " + std::to_string(f));
      return false;
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t comp) { Log("channel reset " + Hex(comp)); });
    testing_core::FakeObjectMover(*this, moves, [this](const testing_core::MoveCall& m, uint32_t) {
      EXPECT_EQ(m, (testing_core::MoveCall{hero, m.step}));  // the hero alone, all further words 0
      Log("fall " + F(m.step.x) + " " + F(m.step.y) + " " + F(m.step.z));
      return moveResult;
    });
    // Each jump table entry gets its own routine that logs its index in the table. Hero 5 must
    // therefore log component 4, which shows the shift by one.
    for (uint32_t i = 0; i < 10; ++i) {
      const uint32_t target = FixtureSlot(500 + i);
      PlantU32(0x87D8C + 4 * i, target);
      Fake<Cdecl, void(uint32_t)>(target, [this, i](uint32_t h) {
        EXPECT_EQ(h, hero);
        Log("component " + std::to_string(i));
      });
    }
    Fake<Cdecl, void(uint32_t)>(0x3087E, [this](uint32_t h) { Log(h == hero ? "component other" : "component other ?"); });
    PlantF32(0x1B4A20, 0.25f);
    PlantF32(0x1BD22C, -0.5f);
    PlantU32(0x2C43D8 + 4, 0x8);  // player 1's b0
    Animation(5, 10), Animation(106, 11);
  }
  // A nonzero channelItem means that the lookup finds the item; moveResult is what the faked mover
  // reports back.
  uint32_t pack = 0, channelItem = 0x7171, moveResult = 0;
  testing_core::MoveLog moves;
};

TEST_F(HeroHoldStateTest, EnterByHeroAndHover) {
  motionVelocity = {2.0f, 3.0f, 4.0f};
  struct Case {
    int32_t index;
    uint8_t hover;
    std::vector<std::string> calls;
  };
  // Heroes 3, 4 and 1 cover the special cases of flag, mode word and channel. Heroes 10 and 11 lie
  // on either side of the table's end, and 0 lies below its start.
  const Case cases[] = {
      {5, 0, {"push e5 0.25 1806", "push 7171 0.125 3801", "channel 5 0.125 0", "component 4", "velocity 0 0 4"}},
      {3, 0, {"push e5 0.25 1806", "push 7171 0.125 3801", "channel 5 0.125 1", "component 2", "velocity 0 0 4"}},
      {4, 0, {"push e5 0.25 1803", "push 7171 0.125 3801", "channel 5 0.125 0", "component 3", "velocity 0 0 4"}},
      {1, 0, {"push e5 0.25 1806", "channel 7 0.125 0", "component 0", "velocity 0 0 4"}},
      {5, 1, {"push e106 0.25 1803", "channel 7 0.125 0", "component 4", "velocity 0 0 4"}},
      {10, 0, {"push e5 0.25 1806", "push 7171 0.125 3801", "channel 5 0.125 0", "component 9", "velocity 0 0 4"}},
      {11, 0, {"push e5 0.25 1806", "push 7171 0.125 3801", "channel 5 0.125 0", "component other", "velocity 0 0 4"}},
      {0, 0, {"push e5 0.25 1806", "push 7171 0.125 3801", "channel 5 0.125 0", "component other", "velocity 0 0 4"}},
  };
  for (const Case& k : cases) {
    PlayerSlotOf(1).heroIndex = k.index;
    H().hoverMode = k.hover;
    // Six tracks are in use, so the cases without a fixed channel get 6 + 1 = 7.
    PlantU8(hero + 168, 6);
    // The ending byte, the word at +884 and the stick magnitude are dirtied first, so that the
    // checks below prove Enter cleared them.
    PlantU8(State(15) + 16, 1);
    memory::Store32(hero + 884, 1);
    H().stickMagnitude = 3.0f;
    Run(kHoldEnterAt, 15);
    EXPECT_EQ(calls, k.calls) << k.index << " " << int(k.hover);
    EXPECT_EQ(memory::Load8(State(15) + 16), 0);
    EXPECT_EQ(memory::Load32(hero + 884), 0u);
    EXPECT_EQ(H().stickMagnitude, 0.0f);
  }
  // Deferred: straight back to standing.
  H().holdMovement = 1;
  Run(kHoldEnterAt, 15);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
  // A missing channel item is not pushed; the channel still comes.
  H().holdMovement = 0;
  H().hoverMode = 0;
  PlayerSlotOf(1).heroIndex = 5;
  channelItem = 0;
  Run(kHoldEnterAt, 15);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e5 0.25 1806", "channel 5 0.125 0", "component 4",
                                             "velocity 0 0 4"}));
}

TEST_F(HeroHoldStateTest, OnlyItselfIsRefused) {
  // Only the low byte of the answer is compared, since a bool result does not define the rest of
  // the register.
  for (int32_t s = 0; s <= 18; ++s) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kHoldAllowsAt, State(15), s) & 0xFF), s == 15 ? 0u : 1u);
  }
}

TEST_F(HeroHoldStateTest, ReleaseSeenOnOddTicksThenFade) {
  // Tracks 4 and 5 are the extra ones. Their weights differ, 0.75 and 2.0, so that the clamp to
  // the smaller one shows.
  PlantU8(hero + 168, 6);
  for (int k = 4; k < 6; ++k) {
    PlantF32(HeroTrackField(k, 8), 0.75f);
    PlantF32(HeroTrackField(k, 16), 2.0f);
  }
  motionVelocity = {1.0f, 2.0f, 3.0f};
  const uint32_t held = Pad(0, 0, 0x8), released = Pad();
  Tick(101);
  RunWith(kHoldUpdateAt, 15, held);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 2.25", "fall 1 2 2.25"}));
  EXPECT_EQ(memory::Load8(State(15) + 16), 0);
  // An even tick: the button is already up, but the release is not looked at yet.
  Tick(102);
  RunWith(kHoldUpdateAt, 15, released);
  EXPECT_EQ(memory::Load8(State(15) + 16), 0);
  Tick(103);
  RunWith(kHoldUpdateAt, 15, released);
  EXPECT_EQ(memory::Load8(State(15) + 16), 1);
  EXPECT_FALSE(CalledPrefix("request"));
  // Both weights now hold min(2.0, 0.75), and the fade rate is planted as -0.5.
  EXPECT_EQ(memory::LoadF32(HeroTrackField(4, 8)), 0.75f);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(4, 16)), 0.75f);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(5, 12)), -0.5f);
  EXPECT_EQ(memory::Load16(HeroTrackField(5, 28)), 4);
  // Fading: 0.75 + 0.75 is not below 0.125; once it is, back to hovering.
  RunWith(kHoldUpdateAt, 15, released);
  EXPECT_FALSE(CalledPrefix("request"));
  // The smaller weights are now 0.0625 and 0, a sum of 0.0625 and so below 0.125. The weights at
  // +16 are still 0.75, so this also shows that the smaller one counts.
  for (int k = 4; k < 6; ++k) PlantF32(HeroTrackField(k, 8), 0.0625f);
  PlantF32(HeroTrackField(5, 8), 0.0f);
  H().hoverMode = 1;
  RunWith(kHoldUpdateAt, 15, released);
  EXPECT_TRUE(Called("request 8"));
  H().hoverMode = 0;
  // With 4 tracks there is nothing to fade, and the state is left without looking at any weight.
  PlantU8(hero + 168, 4);
  RunWith(kHoldUpdateAt, 15, released);
  EXPECT_TRUE(Called("request 0"));
}

TEST_F(HeroHoldStateTest, StoppedFallLosesOnlyItsVerticalSpeed) {
  motionVelocity = {1.0f, 2.0f, 3.0f};
  // Bit 1 is set and the higher bit must not matter. The 4 further down has neither of the two low
  // bits and leaves the speed alone.
  moveResult = 0x102;
  RunWith(kHoldUpdateAt, 15, Pad(0, 0, 0x8));
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 2.25", "fall 1 2 2.25", "velocity 1 2 0"}));
  moveResult = 4;
  RunWith(kHoldUpdateAt, 15, Pad(0, 0, 0x8));
  EXPECT_FALSE(Called("velocity 1 2 0"));
}

TEST_F(HeroHoldStateTest, ExitCutsTheTracks) {
  PlantU8(hero + 168, 7);
  Run(kHoldExitAt, 15);
  // No channel component is attached yet, so the exit makes no logged call but still cuts the
  // tracks from 7 to 4.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(hero + 168), 4);
  // With the component's type present, the lookup finds it and the exit resets it.
  components = {0x1DDF4C};
  Run(kHoldExitAt, 15);
  EXPECT_EQ(calls, (std::vector<std::string>{"channel reset 4444"}));
}

}  // namespace
}  // namespace hero
