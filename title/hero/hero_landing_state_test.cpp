#include "title/hero/hero_landing_state.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroLandingStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 0;
    memberA = Alloc(8);
    std::vector<uint32_t> slots(16, 0);
    slots[15] = FixtureSlot(315);
    PlantU32(memberA, FixtureTable(slots));
    std::vector<uint32_t> heroSlots(42, 0);
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[5] = FixtureSlot(5);
    heroSlots[38] = FixtureSlot(38);
    PlantU32(hero, FixtureTable(heroSlots));
    // The hero's slots and routines check they are asked of the hero, the render part's of it.
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(38), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return memberA;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(315), [this](uint32_t m) {
      EXPECT_EQ(m, memberA);
      return floor;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 2.0;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x7E7A9, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return H().carryMode;
    });
    for (const auto& [at, line] : std::vector<std::pair<uint32_t, std::string>>{{0x7DD89, "cue"},
                                                                                 {0x7E7D5, "turn tracks"},
                                                                                 {0x7E910, "move tracks"},
                                                                                 {0x7E8A7, "base tracks"},
                                                                                 {0x7F45C, "envelope off"}}) {
      Fake<Thiscall, void(uint32_t)>(at, [this, line = line](uint32_t h) { Log(h == hero ? line : line + " ?"); });
    }
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t room) {
          EXPECT_EQ(memory::Load64(0x3189B0), 0x800200u);
          Log("box " + F(x0) + " " + F(y0) + " " + F(z0) + " " + F(x1) + " " + F(y1) + " " + F(z1) + " " +
              std::to_string(room));
          for (size_t i = 0; i < found.size() && i < size_t(room); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          return uint32_t(found.size());
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t delta, uint32_t from, uint32_t to, uint32_t ref) {
          EXPECT_EQ(delta, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1E37B0u);
          EXPECT_EQ(ref, 0u);
          return std::find(pushers.begin(), pushers.end(), o) != pushers.end() ? o + 8 : 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C63C, [this](uint32_t a, uint32_t b, uint32_t record, uint32_t zero) {
          EXPECT_EQ(a, hero);
          EXPECT_NE(record, 0u);
          EXPECT_EQ(zero, 0u);
          return std::find(touching.begin(), touching.end(), b - 8) != touching.end() ? 2u : 1u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0xDC793, [this](uint32_t self, uint32_t other, float amount) {
      EXPECT_EQ(other, hero);
      Log("push " + std::to_string((self - 8 - objects) / 16) + " " + F(amount));
    });
    PlantF32(0x1B4944, 0.625f);
    PlantF32(0x1B49F4, 1.5f);
    PlantF32(0x1B4A60, 11.0f);
    PlantF32(0x1B84E0, 12.0f);
    PlantF32(0x1BD2B0, 13.0f);
    PlantU32(0x1B59AC, 0x5A5A5A5A);
    memory::Ref<math::Vec3f>(position) = {10.0f, 20.0f, 30.0f};
    objects = Alloc(16 * 8);
  }
  uint32_t Obj(int i) const { return objects + 16 * uint32_t(i); }
  uint32_t memberA = 0, objects = 0;
  double floor = 30.0;
  std::vector<uint32_t> found, pushers, touching;
};

// The constructor stores the table word and nothing else of its 24 bytes.
TEST_F(HeroLandingStateTest, ConstructStoresOnlyTheTable) {
  const uint32_t state = AllocFilled(24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kLandingConstructAt, state)), state);
  EXPECT_EQ(memory::Load32(state), 0x1B9E6Cu);
  for (uint32_t at = 4; at < 24; at += 4) EXPECT_EQ(memory::Load32(state + at), 0xCDCDCDCDu) << at;
}

TEST_F(HeroLandingStateTest, EnterByCarryMode) {
  Animation(24, 10), Animation(31, 11), Animation(53, 12);
  struct Case {
    int32_t carry;
    const char* push;
    int32_t end;
  };
  const Case cases[] = {{0, "push e24 0.125 6", 110}, {1, "push e31 0.125 6", 111}, {4, "push e53 0.125 6", 112},
                        {2, "push e24 0.125 6", 110}};
  for (const Case& k : cases) {
    H().carryMode = k.carry;
    Run(kLandingEnterAt, 11);
    EXPECT_EQ(calls, (std::vector<std::string>{k.push, "velocity 0 0 0", "cue"})) << k.carry;
    EXPECT_EQ(int32_t(memory::Load32(State(11) + 8)), 100);
    EXPECT_EQ(int32_t(memory::Load32(State(11) + 12)), k.end);
    EXPECT_EQ(memory::LoadF32(State(11) + 16), 1.0f);
  }
}

TEST_F(HeroLandingStateTest, HeroFourAfterAnAirJump) {
  Animation(24, 11);
  PlayerSlotOf(0).heroIndex = 4;
  memory::Store32(hero + 1420, 2);
  Run(kLandingEnterAt, 11);
  EXPECT_EQ(memory::LoadF32(State(11) + 16), 0.625f);
  EXPECT_EQ(int32_t(memory::Load32(State(11) + 12)), 105);
  EXPECT_EQ(memory::Load32(hero + 1420), 0u);
  // After a plain jump, or another hero after an air jump: full length at 1.0.
  memory::Store32(hero + 1420, 1);
  Run(kLandingEnterAt, 11);
  EXPECT_EQ(int32_t(memory::Load32(State(11) + 12)), 111);
  PlayerSlotOf(0).heroIndex = 5;
  memory::Store32(hero + 1420, 2);
  Run(kLandingEnterAt, 11);
  EXPECT_EQ(memory::LoadF32(State(11) + 16), 1.0f);
  EXPECT_EQ(memory::Load32(hero + 1420), 2u);
}

TEST_F(HeroLandingStateTest, PushOffFromObjectsUnderFoot) {
  Animation(24, 10);
  memory::Store64(0x3189B0, 0x1122334455667788ull);
  // Exactly at the floor: no look at all.
  Run(kLandingEnterAt, 11);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e24 0.125 6", "velocity 0 0 0", "cue"}));
  floor = 29.5;
  found = {Obj(0), Obj(1), Obj(2), Obj(3), Obj(4), Obj(5)};
  pushers = {Obj(0), Obj(2), Obj(3), Obj(5)};
  touching = {Obj(1), Obj(2), Obj(3), Obj(5)};
  struct Case {
    int32_t index;
    const char* amount;
  };
  const Case cases[] = {{2, "11"}, {4, "11"}, {3, "12"}, {6, "12"}, {0, "13"}, {14, "13"}};
  for (const Case& k : cases) {
    PlayerSlotOf(0).heroIndex = k.index;
    Run(kLandingEnterAt, 11);
    // Radius 2: half extents 0.25, 0.25 and 3 around (10, 20, 30); at most five looked at, after
    // the stop and before the cue.
    EXPECT_EQ(calls, (std::vector<std::string>{"push e24 0.125 6", "velocity 0 0 0", "box 9.75 19.75 27 10.25 20.25 33 5",
                                               std::string("push 2 ") + k.amount, std::string("push 3 ") + k.amount,
                                               "cue"}))
        << k.index;
  }
  EXPECT_EQ(memory::Load64(0x3189B0), 0x1122334455667788ull);
  // The list ends at its first empty entry.
  found = {Obj(3), 0, Obj(2)};
  Run(kLandingEnterAt, 11);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e24 0.125 6", "velocity 0 0 0", "box 9.75 19.75 27 10.25 20.25 33 5",
                                             "push 3 13", "cue"}));
}

TEST_F(HeroLandingStateTest, UpdateEndsOnTheStickOrTheTime) {
  memory::Store32(State(11) + 12, 110);
  memory::StoreF32(State(11) + 16, 0.625f);
  H().hoverMode = 1;
  PlantU8(State(11) + 20, 1);
  RunWith(kLandingUpdateAt, 11, Pad(0.125f, 0.0f));  // exactly the threshold
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 0.625"}));
  EXPECT_EQ(memory::Load8(State(11) + 20), 0);
  EXPECT_EQ(H().hoverMode, 1);
  RunWith(kLandingUpdateAt, 11, Pad(0.1f, 0.1f));
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
  EXPECT_EQ(H().hoverMode, 0);
  H().hoverMode = 1;
  Tick(110);
  RunWith(kLandingUpdateAt, 11, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
  EXPECT_EQ(H().hoverMode, 0);
}

TEST_F(HeroLandingStateTest, Requests) {
  for (int32_t s = 0; s <= 18; ++s) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kLandingAllowsAt, State(11), s) & 0xFF),
              s == 2 || s == 11 ? 0u : 1u)
        << s;
  }
}

TEST_F(HeroLandingStateTest, ExitFadesTheUpperTracks) {
  PlantU8(hero + 168, 6);
  for (int k = 0; k < 6; ++k) PlantF32(HeroTrackField(k, 16), 3.0f);
  struct Case {
    int32_t carry;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{0, {"detach -1", "base tracks", "envelope off"}},
                        {1, {"turn tracks", "envelope off"}},
                        {4, {"move tracks", "envelope off"}},
                        {5, {"base tracks", "envelope off"}}};
  for (const Case& k : cases) {
    H().carryMode = k.carry;
    Run(kLandingExitAt, 11);
    EXPECT_EQ(calls, k.calls) << k.carry;
  }
  EXPECT_EQ(memory::LoadF32(HeroTrackField(3, 16)), 3.0f);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(4, 16)), 1.0f);
  EXPECT_EQ(memory::Load32(HeroTrackField(5, 20)), 0x5A5A5A5Au);
  EXPECT_NE(memory::Load32(HeroTrackField(3, 20)), 0x5A5A5A5Au);
}

}  // namespace
}  // namespace hero
