/*
 * Drives the dive's constructors, Enter, Exit and Update by address and compares the ordered log
 * of faked engine calls with the expected one, then checks the state's fields. The hero index
 * picks the branch: 5 for the ordinary dive, 4 for the spin, 2 for the wings. State carries over
 * between runs inside a test, above all the chain count at +16 of the state object, so the order
 * of the runs matters there.
 */
#include "title/hero/hero_dive_state.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Adds a render part and its table to the shared hero fixture; each test changes the hero index,
// the part's answer or the planted positions as it needs.
class HeroDiveStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 1;
    // Index 5 is neither 4 nor 2, so a test that leaves it alone gets the branch common to the
    // other heroes.
    PlayerSlotOf(1).heroIndex = 5;
    part = Alloc(8);
    std::vector<uint32_t> slots(16, 0);
    slots[7] = FixtureSlot(307);
    slots[8] = FixtureSlot(308);
    slots[15] = FixtureSlot(315);
    PlantU32(part, FixtureTable(slots));
    // A larger table replaces the hero's own. The five slots the fixture already serves are copied
    // over, and slot 38 is added to return the part.
    std::vector<uint32_t> heroSlots(42, 0);
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[38] = FixtureSlot(38);
    PlantU32(hero, FixtureTable(heroSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(38), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return part;
    });
    // Zero by default, which leaves bit 0 clear and the draw radius as it is.
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(307), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return renderFlag;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(308), [this](uint32_t p, uint32_t v) {
      EXPECT_EQ(p, part);
      Log("render " + std::to_string(v));
    });
    // The floor height all wing tests measure from.
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(315), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return 28.0;
    });
    // Lets a test choose the sub-state by writing carryMode.
    Fake<Thiscall, int32_t(uint32_t)>(0x7E7A9, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return H().carryMode;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(
        0x33914, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc, uint32_t len, float w, uint32_t r,
                        uint32_t g, uint32_t bl, uint32_t al, float v1, float v2) {
          EXPECT_EQ(o, hero);
          Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
              std::to_string(len) + " " + F(w) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
              std::to_string(bl) + " " + std::to_string(al) + " " + F(v1) + " " + F(v2));
          return true;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          // The dive passes zero for all four trailing arguments; joining them with OR checks them
          // in one go.
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          EXPECT_EQ(o, hero);
          Log("shift " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)) + " " + F(memory::LoadF32(d + 8)));
          return 0u;
        });
    // Logged as an offset from the hero, so the expected text does not depend on where the hero
    // was allocated.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { Log("release +" + std::to_string(head - hero)); });
    Fake<Thiscall, void(uint32_t, float)>(0x826A7, [this](uint32_t, float e) { Log("collect " + F(e)); });
    Fake<Thiscall, int32_t(uint32_t, int32_t, int32_t)>(0x7C416, [](uint32_t stats, int32_t k, int32_t s) {
      // Player 1's record lies one stride after the base.
      EXPECT_EQ(stats, 0x449C68u + 1452u);
      EXPECT_EQ(k, 0);
      EXPECT_EQ(s, 1);
      return 37;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x81C17, [this](uint32_t, uint32_t target, float scale, uint32_t kind, uint32_t last) {
          Log("strike " + Hex(target) + " " + F(scale) + " " + Hex(kind) + " " + std::to_string(last));
          return uint8_t(1);
        });
    // A fixed heading along y, so the slide can show up in the second number only.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    // Apart from the last two, these values are exact in binary, so logged products carry no
    // rounding noise; 0.1 and 0.2 are compared with a float tolerance instead.
    PlantF32(0x1B4A0C, 1.5f);
    PlantF32(0x1B49F4, 2.5f);
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1BD250, 0.75f);
    PlantF32(0x1BD24C, 0.375f);
    PlantF32(0x1BD254, 0.625f);
    PlantF32(0x1BD260, 3.0f);
    PlantF32(0x1BD244, -5.0f);
    PlantF32(0x1B4B34, 4.0f);
    PlantF32(0x1B4948, 0.5f);
    PlantF32(0x1BD25C, 2.0f);
    PlantF32(0x1BD258, 1.5f);
    PlantF32(0x1BD268, 0.1f);
    PlantF32(0x1BD264, 0.2f);
    // A height of 30 is 2 above the part's floor of 28.
    memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 30.0f};
    PlantU32(0x2C43E8 + 4, 0x20);  // player 1's jump button
  }
  uint32_t part = 0;
  uint32_t renderFlag = 0;
};

TEST_F(HeroDiveStateTest, ConstructorsAndEnter) {
  // Filled with a pattern first, so the zeros checked below must come from the constructor.
  memory::FillGuest(State(10), 0xEE, 32);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kDiveConstructAt, State(10))), State(10));
  EXPECT_EQ(memory::Load32(State(10)), 0x1B9E54u);
  EXPECT_EQ(memory::Load32(State(10) + 16), 0u);
  EXPECT_EQ(memory::Load8(State(10) + 28), 0);
  // A non-zero chain count must survive the second entry.
  memory::Store32(State(10) + 16, 7);
  Call<Thiscall, uint32_t(uint32_t)>(kDiveConstructTableAt, State(10));
  EXPECT_EQ(memory::Load32(State(10) + 16), 7u);
  // The fill above also overwrote the owner word at +4, which Enter reads to find the hero.
  memory::Store32(State(10) + 4, hero);

  Animation(23, 10), Animation(30, 11), Animation(52, 12);
  struct Case {
    int32_t carry;
    const char* push;
  };
  // Sub-state 2 shows that values other than 1 and 4 share the default animation.
  const Case cases[] = {{0, "push e23 0.375 846"}, {1, "push e30 0.375 846"}, {4, "push e52 0.375 846"},
                        {2, "push e23 0.375 846"}};
  for (const Case& k : cases) {
    H().carryMode = k.carry;
    // Set before every run, so the zero checked afterwards comes from Enter.
    H().hoverMode = 1;
    Run(kDiveEnterAt, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{k.push, "vertical -0.5"}));
    EXPECT_EQ(H().hoverMode, 0);
    EXPECT_EQ(memory::Load32(State(10) + 8), 100u);
  }
  // Hero 4 with a chain count: its own flags, and no normal vertical step.
  PlayerSlotOf(1).heroIndex = 4;
  // The chain count is still 7 from above, which takes hero 4 down the ordinary branch.
  H().carryMode = 0;
  Run(kDiveEnterAt, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e23 0.375 46"}));
}

TEST_F(HeroDiveStateTest, HeroFourSpinsWithoutAChain) {
  // A length of 14 from tick 100 puts the spin's end at 114.
  Animation(22, 14);
  PlayerSlotOf(1).heroIndex = 4;
  // Without a chain count, hero 4 takes the spin.
  memory::Store32(State(10) + 16, 0);
  Run(kDiveEnterAt, 10);
  // The vertical -1 is gravity -2 times 0.5, and the normal step of -0.5 must not follow it.
  EXPECT_EQ(calls, (std::vector<std::string>{"push e22 0.125 846", "trail 20 4 6 2500 1.5 64 15 15 50 2.5 2.5",
                                             "trail 20 5 7 2500 1.5 64 15 15 50 2.5 2.5",
                                             "trail 20 3 2 200 1.5 102 102 0 50 2.5 2.5", "vertical -1",
                                             "shift 0 0 0.75"}));
  EXPECT_EQ(memory::Load32(State(10) + 12), 114u);
}

TEST_F(HeroDiveStateTest, HeroTwoFoldsItsWings) {
  Animation(23, 10);
  PlayerSlotOf(1).heroIndex = 2;
  H().base.drawRadius = 96;
  memory::Store8(hero + 104, 1);
  // Bit 0 of 3 is set, so the radius is halved from 96 to 48.
  renderFlag = 3;
  H().previousState = 0;
  Run(kDiveEnterAt, 10);
  // The wings fold before the animation is pushed.
  EXPECT_EQ(calls, (std::vector<std::string>{"render 0", "push e23 0.625 806", "vertical -0.5"}));
  EXPECT_EQ(H().base.drawRadius, 48);
  EXPECT_EQ(memory::Load8(hero + 104), 0);
  // From hovering or a power the wings stay.
  for (const int32_t previous : {8, 17}) {
    H().previousState = previous;
    Run(kDiveEnterAt, 10);
    EXPECT_FALSE(CalledPrefix("render")) << previous;
  }
  // Near the floor in the dive they fold: 30 - 28 is not below 1.5; 29 - 28 is.
  memory::Store8(hero + 104, 1);
  const uint32_t pad = Pad();
  RunWith(kDiveUpdateAt, 10, pad);
  // The velocity starts at zero, and taking off -2 * 2 leaves 4.
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 0 0 4", "move 0 pad"}));
  memory::StoreF32(position + 8, 29.0f);
  RunWith(kDiveUpdateAt, 10, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 0 0 4", "move 0 pad", "render 0"}));  // after the step
}

TEST_F(HeroDiveStateTest, FallAndChainIntoAJump) {
  H().heroFlags = 1;
  // Large enough to hold the three model floats that start at 928.
  H().model = Alloc(1008);
  motionVelocity = {1.0f, 2.0f, -3.0f};
  memory::Store32(State(10) + 16, 15);
  // Only press carries 0x20, the button planted for player 1.
  const uint32_t press = Pad(0, 0, 0, 0x20), none = Pad();
  RunWith(kDiveUpdateAt, 10, none);
  // G = -2: the pull of 2 * -2 is taken off the vertical velocity.
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 0 pad"}));
  EXPECT_FLOAT_EQ(memory::LoadF32(H().model + 932), 0.1f);
  EXPECT_FLOAT_EQ(memory::LoadF32(H().model + 936), 0.2f);
  EXPECT_EQ(memory::Load32(State(10) + 16), 14u);
  // Thirteen more updates take the count from 14 to 1.
  for (int k = 2; k <= 14; ++k) RunWith(kDiveUpdateAt, 10, none);
  EXPECT_EQ(memory::Load32(State(10) + 16), 1u);
  // A count of 1 still accepts the press, and the same update then stores 0.
  RunWith(kDiveUpdateAt, 10, press);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 0 pad", "request 6"}));
  EXPECT_EQ(memory::Load8(hero + 1444), 1);
  EXPECT_EQ(memory::Load32(State(10) + 16), 0u);
  // The same press with the count at 0 asks for nothing.
  RunWith(kDiveUpdateAt, 10, press);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 0 pad"}));
  // Carrying, a hero that cannot hover chains no jump; hovering neither.
  memory::Store32(State(10) + 16, 5);
  // Sub-state 1 also switches the move step from 0 to 6.
  H().carryMode = 1;
  H().heroFlags = 0;
  RunWith(kDiveUpdateAt, 10, press);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 6 pad"}));
  H().carryMode = 0;
  H().hoverMode = 1;
  RunWith(kDiveUpdateAt, 10, press);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 0 pad"}));
  H().hoverMode = 0;
  // The two refused presses used up the count as well, from 5 to 3, which is still enough for this
  // jump.
  RunWith(kDiveUpdateAt, 10, press);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 1", "move 0 pad", "request 6"}));
}

TEST_F(HeroDiveStateTest, SpinStrikesEveryTenTicks) {
  PlayerSlotOf(1).heroIndex = 4;
  memory::Store32(hero + 1420, 2);
  // Far beyond the ticks of the table below, so the descent stays out of those cases.
  memory::Store32(State(10) + 12, 200);
  const uint32_t node = Alloc(16);
  // The target is read from +12 of the first node.
  memory::Store32(node + 12, 0x7777);
  memory::Store32(hero + 432, node);
  const uint32_t pad = Pad();
  struct Case {
    int32_t tick, jumpKind;
    uint8_t held;
    bool strikes;
  };
  // Tick 120 would be a striking tick, but one case is outside the spin phase and the other has
  // movement held.
  const Case cases[] = {
      {110, 2, 0, true}, {111, 2, 0, false}, {115, 2, 0, false}, {120, 1, 0, false}, {120, 2, 1, false}};
  for (const Case& k : cases) {
    Tick(k.tick);
    memory::Store32(hero + 1420, uint32_t(k.jumpKind));
    H().holdMovement = k.held;
    RunWith(kDiveUpdateAt, 10, pad);
    // The spin strikes before the step; outside the spin the plain fall pulls first.
    std::vector<std::string> want = k.strikes ? std::vector<std::string>{"collect 0", "strike 7777 0 4000000 0"}
                                   : k.jumpKind != 2 ? std::vector<std::string>{"velocity 0 0 4"}
                                                     : std::vector<std::string>{};
    want.push_back("move 0 pad");
    EXPECT_EQ(calls, want) << k.tick;
  }
  // Both bounds hold the stat fake's 37, left by the strike at tick 110.
  EXPECT_EQ(PlayerSlotOf(1).damageMin, 37);
  EXPECT_EQ(PlayerSlotOf(1).damageMax, 37);
  // With the target list empty: collected, nothing struck.
  memory::Store32(hero + 432, 0);
  memory::Store32(hero + 1420, 2);
  H().holdMovement = 0;
  Tick(130);
  RunWith(kDiveUpdateAt, 10, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"collect 0", "move 0 pad"}));
  // From one tick before the spin's end it falls, clamped, and slides along its heading.
  motionVelocity = {1.0f, 2.0f, 3.0f};
  // One tick before the end at 200, and not a multiple of ten, so no collecting mixes into the
  // log.
  Tick(199);
  RunWith(kDiveUpdateAt, 10, pad);
  // A velocity of 3 plus 6 would rise, so it is cut to 0. The slide is 1 * 4 * 0.5 = 2 along y.
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 0", "shift 0 2 0", "move 0 pad"}));
  // Here -12 plus 6 gives -6, just under the lower bound of -5.
  motionVelocity = {1.0f, 2.0f, -12.0f};
  RunWith(kDiveUpdateAt, 10, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1 2 -5", "shift 0 2 0", "move 0 pad"}));  // at the clamp's floor
  // Held, hero 4 in the spin does nothing of its own.
  H().holdMovement = 1;
  RunWith(kDiveUpdateAt, 10, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad"}));
}

TEST_F(HeroDiveStateTest, Exit) {
  H().model = Alloc(1008);
  // Any non-zero value would do; Exit has to bring it back to 0.
  memory::StoreF32(H().model + 932, 5.0f);
  Run(kDiveExitAt, 10);
  // The target list at +432 is released, and the normal vertical step is set again after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"release +432", "vertical -0.5"}));
  EXPECT_EQ(memory::LoadF32(H().model + 932), 0.0f);
}

}  // namespace
}  // namespace hero
