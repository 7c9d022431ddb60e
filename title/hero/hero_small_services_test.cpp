/*
 * Calls each routine through its image address, as guest code would, on objects built by hand in
 * guest memory. Virtual calls land in fakes, because the planted tables hold made-up addresses at
 * which the fakes are registered. The fakes check their arguments, record calls or return values
 * that a test changes between calls. One fixture serves the short methods; a second one, further
 * down, builds the longer chain of objects that the reach needs.
 */
#include "title/hero/hero_small_services.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Thiscall;

// Stand-alone addresses for the fakes. They go into table slots, and a virtual call through such a
// slot runs the fake registered there.
constexpr uint32_t kSmallTestPosition = 0x0F4000;
constexpr uint32_t kSmallTestComponents = 0x0F4010;
constexpr uint32_t kSmallTestFind = 0x0F4020;
constexpr uint32_t kSmallTestRewind = 0x0F4030;
constexpr uint32_t kSmallTestValue = 0x0F4040;
constexpr uint32_t kSmallTestRenderPart = 0x0F4050;
constexpr uint32_t kSmallTestFloor = 0x0F4060;

class HeroSmallServicesTest : public testing_guest::GuestTest {
 protected:
  // The hero plays in slot 1, so a routine that used slot 0 by mistake would be noticed.
  void SetUp() override {
    GuestTest::SetUp();
    hero = Object(0, 0);
    Hero(hero).player = 1;
    // The highest slot used is 41, so the table needs 42 entries. It replaces the two-entry table
    // that Object gave the hero.
    std::vector<uint32_t> slots(42, 0);
    slots[1] = kSmallTestPosition;
    slots[38] = kSmallTestRenderPart;
    slots[41] = kSmallTestComponents;
    const uint32_t vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < 42; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    // One fake serves the hero and the candidates alike, as it answers an address relative to the
    // object it is called on.
    Fake<Thiscall, uint32_t(uint32_t)>(kSmallTestPosition, [](uint32_t self) { return self + 8; });
  }
  // An object whose slot 1 answers its position (x, y, 0) at +8.
  uint32_t Object(float x, float y) {
    // Large enough to be a hero as well, whose embedded states start beyond +1600.
    const uint32_t o = Alloc(2048);
    PlantU32(o, MakeVtable({0, kSmallTestPosition}));
    PlantF32(o + 8, x), PlantF32(o + 12, y);
    return o;
  }
  uint32_t hero = 0;
  std::vector<std::string> calls;
};

// The handle's initialiser is faked, so the test sees where the constructor points it: at state +
// 16, once.
TEST_F(HeroSmallServicesTest, StateWithHandle) {
  const uint32_t state = Alloc(28);
  std::vector<uint32_t> handles;
  Fake<Thiscall, void(uint32_t)>(0x13C80, [&](uint32_t h) { handles.push_back(h); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kHeroStateWithHandleAt, state)), state);
  EXPECT_EQ(memory::Load32(state), 0x1B9D78u);
  EXPECT_EQ(handles, (std::vector<uint32_t>{state + 16}));
}

TEST_F(HeroSmallServicesTest, ResetDamageStateRewindsTheParameterComponent) {
  const uint32_t list = Alloc(16), param = Alloc(16);
  PlantU32(list, MakeVtable({0, 0, kSmallTestFind}));
  std::vector<uint32_t> slots(34, 0);
  slots[22] = kSmallTestValue;
  slots[33] = kSmallTestRewind;
  const uint32_t vt = Alloc(4 * 34);
  for (uint32_t k = 0; k < 34; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(param, vt);
  // The lookup fake captures this by reference, so setting it to 0 later makes the same hero lose
  // its component.
  uint32_t found = param;
  Fake<Thiscall, uint32_t(uint32_t)>(kSmallTestComponents, [&](uint32_t self) {
    EXPECT_EQ(self, hero);
    return list;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSmallTestFind, [&](uint32_t self, uint32_t type) {
    EXPECT_EQ(self, list);
    EXPECT_EQ(type, 0x1DDC3Cu);
    return found;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kSmallTestValue, [&](uint32_t self) {
    EXPECT_EQ(self, param);
    // 0x4567 is 17767 in decimal, the number expected in the recorded call.
    return 0x4567u;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSmallTestRewind, [&](uint32_t self, uint32_t v) {
    EXPECT_EQ(self, param);
    calls.push_back("rewind " + std::to_string(v));
  });
  // One 32-bit pattern covers both 16-bit words, so clearing only one of them would leave a
  // nonzero rest.
  PlantU32(hero + 960, 0x12345678);
  PlayerSlotOf(1).cleared4C = 3.0f;
  PlayerSlotOf(1).lastLoss = 4.0f;
  // The neighbouring slot must keep its value.
  PlayerSlotOf(0).lastLoss = 5.0f;
  Call<Thiscall, void(uint32_t)>(kResetDamageStateAt, hero);
  EXPECT_EQ(memory::Load32(hero + 960), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"rewind 17767"}));
  EXPECT_EQ(PlayerSlotOf(1).cleared4C, 0.0f);
  EXPECT_EQ(PlayerSlotOf(1).lastLoss, 0.0f);
  EXPECT_EQ(PlayerSlotOf(0).lastLoss, 5.0f);
  // Without the component the reset must still run through, and the count stays at the one call of
  // the first run.
  found = 0;
  Call<Thiscall, void(uint32_t)>(kResetDamageStateAt, hero);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HeroSmallServicesTest, PickNearerTarget) {
  PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 1.0f);
  // The search fakes read these by reference; 0 means that the search found nothing.
  uint32_t a = 0, b = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x8CF59, [&](uint32_t s) {
    EXPECT_EQ(s, hero + 1616);
    return a;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x8E0D8, [&](uint32_t s) {
    EXPECT_EQ(s, hero + 1672);
    return b;
  });
  auto pick = [&] { return Call<Thiscall, int32_t(uint32_t)>(kPickNearerTargetAt, hero); };
  EXPECT_EQ(pick(), 0);
  a = Object(4, 5);
  EXPECT_EQ(pick(), 1);
  b = Object(-4, 1);
  EXPECT_EQ(pick(), 1);  // 3,4 against -5,0: a tie goes to the lift candidate
  // Now 0 and 4.5 away: 20.25 against 25, so the grab candidate is nearer.
  b = Object(1, 5.5f);
  EXPECT_EQ(pick(), 2);
  const uint32_t only = b;
  // With the lift candidate gone, the grab candidate wins unopposed.
  a = 0;
  b = only;
  EXPECT_EQ(pick(), 2);
  // A grab candidate is still on offer here, so the 0 comes from the flag alone.
  Hero(hero).noCandidates = 1;
  EXPECT_EQ(pick(), 0);
}

TEST_F(HeroSmallServicesTest, GroundHeight) {
  const uint32_t part = Alloc(16);
  std::vector<uint32_t> slots(16, 0);
  slots[15] = kSmallTestFloor;
  const uint32_t vt = Alloc(64);
  for (uint32_t k = 0; k < 16; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(part, vt);
  Fake<Thiscall, uint32_t(uint32_t)>(kSmallTestRenderPart, [&](uint32_t self) {
    EXPECT_EQ(self, hero);
    return part;
  });
  double floor = 0;
  Fake<Thiscall, double(uint32_t)>(kSmallTestFloor, [&](uint32_t self) {
    EXPECT_EQ(self, part);
    return floor;
  });
  PlantF32(0x1BBD54, -1000000.0f);
  PlantF32(0x2C2F2C, -50.0f);
  PlantF32(0x2C2F30, 0.25f);
  // A floor above the minimum, the "no floor" value, one below the minimum and one equal to it.
  // The last three use the minimum: -50 + 0.25 = -49.75.
  for (auto [v, expected] : {std::pair{12.0, 12.25f}, {-1000000.0, -49.75f}, {-60.0, -49.75f}, {-50.0, -49.75f}}) {
    floor = v;
    Call<Thiscall, void(uint32_t)>(kUpdateGroundHeightAt, hero);
    EXPECT_EQ(Hero(hero).groundHeight, expected) << v;
  }
}

TEST_F(HeroSmallServicesTest, ViewEnvelopeOnlyForALonePlayer) {
  const uint32_t view = Alloc(128);
  PlantU32(0x2C2FA4, view);
  int started = 0;
  Fake<Thiscall, void(uint32_t)>(0x17B9A, [&](uint32_t v) {
    EXPECT_EQ(v, view);
    ++started;
  });
  struct Case {
    int32_t players;
    bool ai;
    uint8_t flags;
    int32_t heroIndex;
    bool applies;
  };
  // The first case meets every condition, and each of the others breaks exactly one: a second
  // player, an AI driver, bit 0 of the flags clear, and the excluded hero.
  const Case cases[] = {{1, false, 1, 0, true}, {2, false, 1, 0, false}, {1, true, 1, 0, false},
                        {1, false, 2, 0, false}, {1, false, 1, 2, false}};
  for (const Case& k : cases) {
    started = 0;
    PlantU32(0x2C2F90, uint32_t(k.players));
    PlayerSlotOf(1).aiController = k.ai ? 0x1234 : 0;
    PlayerSlotOf(1).heroIndex = k.heroIndex;
    Hero(hero).heroFlags = k.flags;
    // Set before each case, because the faked start doesn't touch it: it reads 0 afterwards only
    // if the stop applied.
    PlantU8(view + 76, 1);
    Call<Thiscall, void(uint32_t)>(kStartViewEnvelopeAt, hero);
    Call<Thiscall, void(uint32_t)>(kStopViewEnvelopeAt, hero);
    EXPECT_EQ(started, k.applies ? 1 : 0) << k.players << k.ai << int(k.flags) << k.heroIndex;
    EXPECT_EQ(memory::Load8(view + 76), k.applies ? 0 : 1);
  }
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Builds the chain the reach follows: hero to holder, holder to handle, handle to carried object,
// then its render part and model. Most link fakes answer 0 for an unexpected object, so a wrong
// step breaks the chain.
class HeroReachTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    list = Alloc(16);
    holder = Alloc(16);
    carried = Alloc(64);
    part = Alloc(16);
    Hero(hero).player = 1;
    // The hero index that looks for the component, while the component itself starts as 0; a test
    // must set it to get the radius.
    PlayerSlotOf(1).heroIndex = 1;
    std::vector<uint32_t> slots(42, 0);
    slots[5] = 0x0F5005;
    slots[36] = 0x0F5036;
    slots[41] = 0x0F5041;
    const uint32_t vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < 42; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(list, MakeVtable({0, 0, 0x0F5102}));
    PlantU32(holder, MakeVtable({0, 0, 0x0F5202}));
    std::vector<uint32_t> carriedSlots(39, 0);
    carriedSlots[3] = 0x0F5303;
    carriedSlots[38] = 0x0F5338;
    const uint32_t cvt = Alloc(4 * 39);
    for (uint32_t k = 0; k < 39; ++k) PlantU32(cvt + 4 * k, carriedSlots[k]);
    PlantU32(carried, cvt);
    PlantU32(part, MakeVtable({0, 0x0F5401}));
    PlantF32(0x1BC264, 1.5f);
    PlantF32(0x1B7B10, 10.0f);
    PlantF32(0x1B83D4, 2.75f);
    PlantF32(0x1BC5FC, 6.25f);

    Fake<Thiscall, uint32_t(uint32_t)>(0x0F5041, [this](uint32_t self) { return self == hero ? list : 0; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F5102, [this](uint32_t self, uint32_t type) {
      EXPECT_EQ(self, list);
      EXPECT_EQ(type, 0x1DE5C0u);
      return component;
    });
    Fake<Thiscall, double(uint32_t)>(0x0F5005, [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return 3.0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F5036, [this](uint32_t self) { return self == hero ? holder : 0; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F5202, [this](uint32_t self) { return self == holder ? 0x0E1230u : 0; });
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) { return h == 0x0E1230u ? carried : 0; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F5338, [this](uint32_t self) { return self == carried ? part : 0; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F5401, [this](uint32_t self) { return self == part ? model : 0; });
    Fake<Thiscall, uint16_t(uint32_t)>(0x0F5303, [this](uint32_t self) {
      EXPECT_EQ(self, carried);
      return uint16_t(0x1000);
    });
    Fake<guest::Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x55D77, [this](uint32_t m, int32_t lo, int32_t hi, uint32_t x0, uint32_t y0, uint32_t z0, uint32_t x1,
                        uint32_t y1, uint32_t z1) {
          EXPECT_EQ(m, model);
          EXPECT_EQ(lo, -1);
          EXPECT_EQ(hi, -1);
          // Minimum (-2, -5, 1) and maximum (6, 9, 40) give widths of 8 in x, 14 in y and 39 in z,
          // so the result shows which axis was used.
          const int32_t values[6] = {-2, -5, 1, 6, 9, 40};
          const uint32_t outs[6] = {x0, y0, z0, x1, y1, z1};
          for (int k = 0; k < 6; ++k) PlantU32(outs[k], uint32_t(values[k]));
        });
    // Remembers the matrix's address, so the rotation and the transform can be checked to use the
    // same matrix.
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x36CC4, [this](uint32_t m) {
      identity = m;
      return m;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      EXPECT_EQ(m, identity);
      rotations.push_back({axis, angle});
      return m;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [this](uint32_t out, uint32_t m, uint32_t v) {
      EXPECT_EQ(m, identity);
      EXPECT_EQ(v, hero + 1660);
      // The turned direction is chosen by the test instead of calculated. Its z of 100 would
      // dominate if the routine compared it too.
      PlantF32(out, turned[0]), PlantF32(out + 4, turned[1]), PlantF32(out + 8, 100.0f);
      return out;
    });
  }
  double Reach() { return Call<Thiscall, double(uint32_t)>(kGetReachAt, hero); }

  uint32_t hero = 0, list = 0, holder = 0, carried = 0, part = 0, model = 0, component = 0, identity = 0;
  float turned[2] = {};
  std::vector<std::pair<int32_t, int32_t>> rotations;
};

TEST_F(HeroReachTest, ComponentHeroThenCarryModes) {
  component = 0x0E5000;
  // Mode 4 alone would give 10, so the 4.5 below shows that the component comes first.
  Hero(hero).carryMode = 4;
  EXPECT_EQ(Reach(), 4.5);  // radius 3 scaled by 1.5
  // The component could still be found, but this hero index never asks for it, and mode 4 decides.
  PlayerSlotOf(1).heroIndex = 2;
  EXPECT_EQ(Reach(), 10.0);
  // The right hero index without the component falls back to the carry mode.
  component = 0;
  PlayerSlotOf(1).heroIndex = 1;
  // Values that are neither 1 nor 4, a negative one included, share the bare reach.
  for (int32_t mode : {0, 2, 5, -1}) {
    Hero(hero).carryMode = mode;
    EXPECT_EQ(Reach(), 2.75) << mode;
  }
}

TEST_F(HeroReachTest, CarriedObjectWidthAcrossTheLiftDirection) {
  Hero(hero).carryMode = 1;
  EXPECT_EQ(Reach(), 6.25);  // no model
  // Without a model the routine returns before it turns any direction.
  EXPECT_TRUE(rotations.empty());

  model = 0x0E6000;
  turned[0] = 0.5f, turned[1] = -0.75f;  // |x| < |y|: the y width, 9 - (-5)
  EXPECT_EQ(Reach(), 14.0);
  turned[0] = -0.75f, turned[1] = 0.5f;  // otherwise the x width 8, raised to the 10 floor
  EXPECT_EQ(Reach(), 10.0);
  // Only the two calls with a model turn the direction. The heading of 0x1000 gives -0x1000 -
  // 0x4000 = -0x5000.
  ASSERT_EQ(rotations.size(), 2u);
  EXPECT_EQ(rotations[0], (std::pair<int32_t, int32_t>{2, -0x5000}));
}

}  // namespace
}  // namespace hero
