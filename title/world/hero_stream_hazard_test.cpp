/*
 * Drives the stream hazard through its entry addresses and checks it by the calls it makes. The
 * fixture plants the constants the hazard reads, replaces its callees with fakes that append a
 * line to a shared log, and stores heroes and sessions in the player slot table. A test sets the
 * object's fields and the tick, runs one frame, then compares the log or counts matching lines in
 * it. Because the log keeps growing, it has to be cleared between frames that are judged
 * separately.
 */
#include "title/world/hero_stream_hazard.h"

#include <memory>

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// Fixture with one hazard at (10, 10, 0). The faked side is (0, -1, 0), so a hero's place in the
// stream can be read straight off its coordinates: y - 10 is the distance along it and x - 10 the
// offset across it.
class HeroStreamHazardTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The expected numbers below depend on these values: 4 scales the side in the emission
    // direction, 2 sets back the second origin, 3 is the emission speed and 6.5 the flat damage.
    PlantF32(0x1B7B0C, 4.0f);
    PlantF32(0x1B3E48, 2.0f);
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B5918, 0.25f);
    PlantF32(0x1B49C8, 3.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1C6BD4, 1.0f);   // band: 1 <= a <= 20
    PlantF32(0x1B5904, 20.0f);
    PlantF32(0x1C6BD0, 4.0f);   // push radius squared
    PlantF32(0x1C6BCC, 9.0f);   // hurt radius squared
    PlantF32(0x1B4FD4, 6.5f);
    FakeSounds();
    FakeBase();
    FakeEmit();
    FakeRandomDirection();
    directions = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};  // drawn in turn
    self = MakeObject(168, {10.0f, 10.0f, 0.0f});
    // The answer is read from `active` at call time, so a test can switch the hazard off between
    // frames without installing the fake again.
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      Log("activation " + std::to_string(r));
      return active;
    });
    // The node number becomes the x coordinate, so an emission's origin tells which of the two
    // model points it came from.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, self);
      Log("node " + std::to_string(node));
      memory::Ref<math::Vec3f>(out) = {float(node), 1.0f, 2.0f};
      return out;
    });
    // Side (0, -1, 0): the stream runs along +y for n = -s.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    // The input is logged but the answer is fixed at (0, 1, 0). The spread is therefore checked in
    // the "normalize" lines, while the emitted velocity stays the same whatever was drawn.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      Log("normalize " + HzNum(a.x) + "," + HzNum(a.y) + "," + HzNum(a.z));
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    // The last four arguments are logged as one sum, which the tests expect to be 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t o1, uint32_t o2,
                        uint32_t i) {
          EXPECT_EQ(a, self);
          Log("damage " + HzHex(t) + " " + HzNum(lo) + " " + HzNum(hi) + " " + HzHex(kind) + " " +
              std::to_string(u + o1 + o2 + i));
          return 1u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x32FFB, [this](uint32_t o, uint32_t v, uint32_t t) {
      Log("loop component " + HzHex(o) + " " + std::to_string(v) + " " + (t == self ? "self" : HzHex(t)));
      return true;
    });
  }
  HeroStreamHazard& H() { return memory::Ref<HeroStreamHazard>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0xFD4E1, self); }
  // Builds a hero and enters it in slot `slot` of the table at 0x44A820, whose entries are 184
  // bytes apart: the index at +0, the hero's address at +0x6C. Virtual slot 40 of the hero gives
  // its hit-point member, whose slot 7 answers `maximum`. Using a slot again replaces its earlier
  // hero.
  uint32_t Hero(int slot, math::Vec3f at, uint32_t index, uint32_t form = 0, double maximum = 40.0) {
    const uint32_t value = Alloc(16);
    memory::Store32(value, Table({{7, Stub<double(uint32_t)>([maximum, value](uint32_t v) {
                                    EXPECT_EQ(v, value);
                                    return maximum;
                                  })}}));
    // The stub for slot 40 is made before the hero has an address, so it captures a heap cell that
    // is filled in afterwards. Holding the cells by unique_ptr keeps them in place when the vector
    // grows.
    heroes.emplace_back(new uint32_t(0));
    uint32_t* hero = heroes.back().get();
    const uint32_t h = *hero = MakeObject(1900, at, {{40, Stub<uint32_t(uint32_t)>([value, hero](uint32_t o) {
                                                        EXPECT_EQ(o, *hero);
                                                        return value;
                                                      })}});
    memory::Store32(h + 1872, form);
    const uint32_t s = 0x44A820 + 184 * uint32_t(slot);
    memory::Store32(s, index);
    memory::Store32(s + 0x6C, h);
    return h;
  }
  // Puts a session object at +0x70 of the slot: virtual slot 14 answers whether it is active, slot
  // 12 receives the push vector and its strength.
  uint32_t Session(int slot, uint8_t activeSession) {
    const uint32_t o = Alloc(16);
    memory::Store32(o, Table({{14, Stub<uint8_t(uint32_t)>([this, activeSession, o](uint32_t s) {
                                 EXPECT_EQ(s, o);
                                 Log("session active?");
                                 return activeSession;
                               })},
                              {12, Stub<void(uint32_t, uint32_t, float)>([this, o](uint32_t s, uint32_t e, float k) {
                                 EXPECT_EQ(s, o);
                                 const math::Vec3f v = memory::Ref<math::Vec3f>(e);
                                 Log("push " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z) + " " + HzNum(k));
                               })}}));
    memory::Store32(0x44A820 + 184 * uint32_t(slot) + 0x70, o);
    return o;
  }

  uint32_t self = 0;
  bool active = true;
  std::vector<std::unique_ptr<uint32_t>> heroes;  // each hero's address, for its slot's check
};

TEST_F(HeroStreamHazardTest, ConstructsEnabledWithoutSound) {
  // Fills everything after the table word, +4 to +167, so a field the constructor leaves alone
  // still shows 6B. That is how unused164 is seen to stay unwritten.
  memory::FillGuest(self + 4, 0x6B, 164);
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {1.5f, 2.5f, 3.5f};
  // The extra parentheses keep the commas of the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(0xFD471, self, 0x5A5A, 0x777,
                                                                                          position, 0x6060)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C6B1Cu);
  EXPECT_EQ(H().enabled, 1);
  EXPECT_EQ(H().loopHandle, -1);
  EXPECT_EQ(H().loopItem, 0u);
  EXPECT_EQ(H().unused164, 0x6B6B6B6Bu);
  EXPECT_EQ(calls, (std::vector<std::string>{"group 5A5A 1.5,2.5,3.5 6060", "list 10 " + HzHex(self),
                                             "mask " + HzHex(self) + " 6B6B6B6B 6B6B6B6B", "load pack 1C6AF4"}));
}

TEST_F(HeroStreamHazardTest, EightyEmissionsPerActiveFrame) {
  H().enabled = 1;
  H().loopHandle = -1;
  PlantU32(0x2AFD58, 7);
  Update();
  EXPECT_EQ(Count("emit"), 80);
  EXPECT_EQ(Count("emit 4535E0 0,1,2"), 15);
  EXPECT_EQ(Count("emit 453638 1,1,2"), 15);
  EXPECT_EQ(Count("emit 453690"), 20);
  // One direction is drawn per emission: for each of the two nodes 30 along the stream and 10 of
  // kind 453690, 80 in all.
  EXPECT_EQ(directionDraws, 2 * (30 + 10));
  EXPECT_EQ(Matching("node"), (std::vector<std::string>{"node 0", "node 1"}));
  // u = s x 4; the first direction (1, 0, 0) spread 0.5, the second (0, 0, 1) spread 0.25;
  // normalised (0,1,0) times 3.
  EXPECT_EQ(Matching("normalize")[0], "normalize 0.5,-4,0");
  EXPECT_EQ(Matching("normalize")[1], "normalize 0,-4,0.25");
  // The normalised (0, 1, 0) times 3 gives the velocity 0,3,0.
  EXPECT_EQ(Matching("emit")[0], "emit 4535E0 0,1,2 0,3,0 0");
  // Q = P + s x 2; h = a direction + (P - Q) x 0.5, the directions in turn.
  EXPECT_EQ(Matching("emit 453690")[0], "emit 453690 0,-1,2 1,1,0 0");
  // With P = (0, 1, 2), Q is (0, -1, 2) and (P - Q) x 0.5 is (0, 1, 0). Adding the drawn (0, 0, 1)
  // gives 0,1,1.
  EXPECT_EQ(Matching("emit 453690")[1], "emit 453690 0,-1,2 0,1,1 0");
  // The loop sound starts once.
  EXPECT_EQ(Matching("find item"), (std::vector<std::string>{"find item 1C6AF4 1C6BD8 1"}));
  EXPECT_EQ(Matching("hold"), (std::vector<std::string>{"hold 80"}));
  calls.clear();
  Update();
  EXPECT_EQ(Count("find item"), 0);
  // Disabled or inactive: the activation still runs, nothing else.
  for (int k = 0; k < 2; ++k) {
    // Turns off one condition at a time: first the enabled flag with the activation true, then the
    // activation with the flag set.
    H().enabled = k == 0 ? 0 : 1;
    active = k == 0;
    calls.clear();
    Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"})) << k;
  }
}

TEST_F(HeroStreamHazardTest, HeroesOnMultiplesOfSixInTheBand) {
  H().enabled = 1;
  // A nonzero item counts as already looked up, which keeps the sound lookup out of this test.
  H().loopItem = 0x99;
  // n = (0, 1, 0): a is the hero's y offset; e its x offset.
  const uint32_t far = Hero(0, {11.0f, 20.0f, 0.0f}, 0);
  // Offset (2, 5, 5) from the hazard: 5 along the stream and 2 across it. The z difference of 5
  // does not count towards the radius, or 4 + 25 would put this hero far outside 9.
  const uint32_t second = Hero(1, {12.0f, 15.0f, 5.0f}, 1, 2, 40.0);
  for (int32_t tick : {1, 5, 7, 13}) {
    PlantU32(0x2AFD58, uint32_t(tick));
    calls.clear();
    Update();
    EXPECT_EQ(Count("damage"), 0) << tick;
  }
  PlantU32(0x2AFD58, 12);
  calls.clear();
  Update();
  // The hero with index 0 takes the flat 6.5. The one with index 1 takes half its maximum, 40 x
  // 0.5 = 20, and its form 2 selects kind 8000010.
  EXPECT_EQ(Matching("damage"), (std::vector<std::string>{"damage " + HzHex(far) + " 6.5 6.5 10 0",
                                                         "damage " + HzHex(second) + " 20 20 8000010 0"}));
  EXPECT_EQ(Matching("loop component"), (std::vector<std::string>{"loop component " + HzHex(second) + " 60 self"}));
  // A form other than 0 or 2 takes the heavier kind.
  memory::Store32(second + 1872, 1);
  calls.clear();
  Update();
  EXPECT_EQ(Matching("damage")[1], "damage " + HzHex(second) + " 20 20 40000010 0");
}

TEST_F(HeroStreamHazardTest, BandEdgesAndRadii) {
  H().enabled = 1;
  H().loopItem = 0x99;
  // Tick 0 is a multiple of six too, so every frame in this test checks the heroes.
  PlantU32(0x2AFD58, 0);
  struct Case {
    math::Vec3f at;
    bool hurt;
  };
  // Both band edges are included, but the radius is strict: an offset of 3 gives 9 and misses, 2.9
  // gives 8.41 and hits.
  const std::vector<Case> cases = {
      {{10.0f, 11.0f, 0.0f}, true},   // a = 1, the near edge
      {{10.0f, 30.0f, 0.0f}, true},   // a = 20, the far edge
      {{10.0f, 10.5f, 0.0f}, false},  // a below the band
      {{10.0f, 30.5f, 0.0f}, false},  // beyond it
      {{10.0f, 5.0f, 0.0f}, false},   // behind the object
      {{13.0f, 15.0f, 0.0f}, false},  // r = 9 is not below 9
      {{12.9f, 15.0f, 0.0f}, true},
  };
  for (const Case& k : cases) {
    // Empties slot 0, so the hero written to slot 1 on each pass is the one under test.
    memory::Store32(0x44A820 + 0x6C, 0);
    const uint32_t h = Hero(1, k.at, 0);
    calls.clear();
    Update();
    EXPECT_EQ(Count("damage " + HzHex(h)), k.hurt ? 1 : 0) << k.at.x << "," << k.at.y;
  }
}

TEST_F(HeroStreamHazardTest, ActiveSessionGetsThePushInsteadOfDamage) {
  H().enabled = 1;
  H().loopItem = 0x99;
  PlantU32(0x2AFD58, 6);
  const uint32_t h = Hero(0, {11.0f, 15.0f, 0.0f}, 1);
  Session(0, 1);
  Update();
  // The push vector is the hero's offset across the stream, (1, 0, 0), without the 5 units along
  // it. Its squared length 1 lies inside the push radius.
  EXPECT_EQ(Matching("push"), (std::vector<std::string>{"push 1,0,0 0.5"}));
  EXPECT_EQ(Count("damage"), 0);
  // Outside the push radius (r = 4), or an inactive session: hurt instead.
  for (int k = 0; k < 2; ++k) {
    // At x = 12 the squared offset is exactly 4, which is not below the push radius but is below
    // 9, so the hero is hurt.
    memory::Ref<core::GameObject>(h).position = k == 0 ? math::Vec3f{12.0f, 15.0f, 0.0f} : math::Vec3f{11.0f, 15.0f, 0.0f};
    Session(0, k == 0 ? 1 : 0);
    calls.clear();
    Update();
    // The session is asked even for the hero outside the push radius, so the question does not
    // depend on the distance.
    EXPECT_EQ(Count("session active?"), 1) << k;
    EXPECT_EQ(Count("push"), 0) << k;
    EXPECT_EQ(Count("damage"), 1) << k;
  }
}

TEST_F(HeroStreamHazardTest, SetEnabledAndPrepareRender) {
  H().enabled = 1;
  H().loopHandle = 0x31;
  H().loopItem = 0x99;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDAAF, self, 0);
  // Disabling stops the playing loop, handle 0x31 = 49, and then forgets both handle and item.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 49"}));
  EXPECT_EQ(H().enabled, 0);
  EXPECT_EQ(H().loopHandle, -1);
  EXPECT_EQ(H().loopItem, 0u);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDAAF, self, 2);
  // Any nonzero flag is stored as 1. Enabling makes no call of its own; the sound is left to a
  // later Update.
  EXPECT_EQ(H().enabled, 1);
  EXPECT_TRUE(calls.empty());
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, [this](uint32_t o, uint32_t a, uint32_t b) {
    Log("prepare " + std::string(o == self ? "self" : "other") + " " + std::to_string(a) + " " + std::to_string(b));
  });
  Call<Thiscall, void(uint32_t)>(0xFD4DC, self);
  EXPECT_EQ(calls.back(), "prepare self 1 1");
}

}  // namespace
}  // namespace world
