/*
 * Runs the swarm's routines through their guest addresses and checks what they leave in guest
 * memory and which calls they make. Set-up plants the tuning values and replaces the engine
 * routines with fakes that record their arguments; each test then builds a swarm, sets the game
 * tick by hand and inspects members directly. The tick has to be chosen with care, since even
 * ticks add members and flock steering while odd ones do not. Random wander is planted as zero, so
 * expected positions and directions can be worked out by hand.
 */
#include <cmath>

#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The fakes write to the fields at the end of the class and compare objects with the swarm built
// last, so a test that makes a second swarm has its later calls checked against that one.
class Power54SwarmTest : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // These values give a top speed of 20, lengths clamped between 1 and 4, a spacing of 5 and a
    // neighbour radius of 50. The three wander scales are 0, so random draws still happen but add
    // nothing.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B3D70, 1.0f}, {0x1B4A70, 2.0f}, {0x1B4F38, 0.5f}, {0x1B8410, 20.0f}, {0x1B5918, 1.0f},
             {0x1B4A38, 4.0f}, {0x1BE5E4, 3.0f}, {0x1BE5E0, 10.0f}, {0x1B4FF8, 5.0f}, {0x1B58D8, 50.0f},
             {0x1B479C, 0.5f}, {0x1B4990, 0.5f}, {0x1B4788, 0.0f}, {0x1B4A54, 6.0f}, {0x1B589C, 0.0f},
             {0x1B4A58, 0.0f}, {0x1B59A0, 3.0f}, {0x1E3EC0, 0.25f}, {0x1E3EC4, 0.5f}, {0x1E3EC8, 0.75f},
             {0x1B4944, 2.0f}})
      PlantF32(at, v);
    // A true normalisation, so that lengths come out as set.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
      Vec3f& v = memory::Ref<Vec3f>(self);
      const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      // A zero vector is left as it is, which avoids a division by zero.
      if (l > 0) v = {float(v.x / l), float(v.y / l), float(v.z / l)};
      memory::Ref<Vec3f>(out) = v;
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float, float, float, uint32_t) {
          EXPECT_EQ(name, 0x1BE69Cu);
          // Recorded here because the base constructor is the first call of the construction, and
          // the fakes called later in it compare against this address.
          swarm = self;
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t self) {
      memberA = self;
      // The table must be in place at once, since the swarm's constructor goes on to call slots 2
      // and 4 of this object.
      memory::Store32(self, memberATable);
      return self;
    });
    memberATable = MakeVtable({0, 0, PowerTestEntry(70), 0, PowerTestEntry(71)});
    // The swarm's member A (its render part) takes the two items; the swarm is placed and drawn from.
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(70), [this](uint32_t a, uint32_t i) {
      EXPECT_EQ(a, memberA);
      models.push_back(i);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(71), [this](uint32_t a, uint32_t i) {
      EXPECT_EQ(a, memberA);
      models.push_back(i);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t self) { return self; });
    // Stored as an offset from the swarm, so the expected list does not depend on where the swarm
    // was allocated.
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t player) { clearedPlayers.push_back(player - swarm); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, swarm);
      placed = memory::Ref<Vec3f>(p);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
      // A fixed point in place of a random one. With a spread of 0.5 it puts each new member 1
      // along x from the start.
      memory::Ref<Vec3f>(out) = {2.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, swarm);
      masks.push_back({low, high});
    });
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) {
      EXPECT_EQ(o, swarm);
      ++pending;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, swarm);
      ++listed;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t) { return 0x7002u; });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });  // the centre of the ball
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x16073, [this](uint32_t, float rate, uint32_t, uint32_t, uint32_t) {
          rates.push_back(rate);
          return uint16_t(0);
        });
    // Fills slot 0 of the swarm's table, which the update calls for each member. The x coordinates
    // collected this way show how many members were stepped.
    PlantU32(0x1BE5EC, PowerTestEntry(72));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(72), [this](uint32_t, uint32_t p) {
      follows.push_back(memory::Ref<Vec3f>(p).x);
    });
    goal = Alloc(12);
    memory::Ref<Vec3f>(goal) = {100.0f, 0.0f, 0.0f};
  }
  // The swarm starts at the origin with its goal 100 along x, so without a target its heading is
  // (1, 0, 0). The default maximum of 40 leaves room for growth in tests that do not look at the
  // limit.
  uint32_t Make(uint32_t target, int32_t maximum = 40, int32_t attack = 30) {
    const uint32_t s = Alloc(kSwarmSize);
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, int32_t, int32_t)>(
        0xA4286, s, 0.0f, 0.0f, 0.0f, target, goal, maximum, attack);
  }
  int32_t Count(uint32_t s) { return int32_t(memory::Load32(s + kSwarmCount)); }
  // The reference leads into guest memory, so a test can place a member or change its timer and
  // the next call works with that.
  Power54SwarmMember& M(uint32_t s, int32_t k) {
    return memory::Ref<Power54SwarmMember>(memory::Load32(s + kSwarmMembers + 4 * uint32_t(k)));
  }
  void Update(uint32_t s) { Call<Thiscall, void(uint32_t)>(0xA5446, s); }

  uint32_t memberATable = 0, goal = 0, swarm = 0, memberA = 0;
  std::vector<uint32_t> clearedPlayers;
  int pending = 0, listed = 0;
  Vec3f placed{};
  std::vector<uint32_t> models;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<float> rates, follows;
};

TEST_F(Power54SwarmTest, ConstructionStartsTwoMembersHeadingForTheTargetOrTheGoal) {
  const uint32_t s = Make(0);
  EXPECT_EQ(memory::Load32(s), 0x1BE5ECu);
  EXPECT_EQ(memberA, s + 120);
  EXPECT_EQ(clearedPlayers, (std::vector<uint32_t>{168, 208, 248})) << "each of the three tracks cleared";
  EXPECT_EQ(Count(s), 2);
  EXPECT_EQ(placed.x, 2.0f);  // lead 2 along (1, 0, 0)
  // Start 0 plus the fixed point 2 times the spread 0.5.
  EXPECT_EQ(M(s, 0).position.x, 1.0f);
  EXPECT_EQ(M(s, 1).velocity.x, 1.0f);
  // State, timer and neighbour all have to start at zero; a member with a timer set could not
  // arrive.
  EXPECT_EQ(M(s, 0).state + M(s, 0).timer + int32_t(M(s, 0).neighbour), 0);
  EXPECT_EQ(memory::LoadF32(s + kSwarmMaxSpeed), 20.0f);
  EXPECT_EQ(memory::LoadF32(s + kSwarmNeighbourRadius), 50.0f);
  EXPECT_EQ(memory::Load32(s + kSwarmChainLength), 2u);
  EXPECT_EQ(memory::Load32(s + kSwarmMaxCount), 40u);
  EXPECT_EQ(memory::Load32(s + kSwarmAttackTime), 30u);
  EXPECT_EQ(memory::LoadF32(s + kSwarmGoal), 100.0f);
  // Each item is expected as the address of its name plus 0x100000, so the list shows which names
  // were asked for and in what order.
  EXPECT_EQ(models, (std::vector<uint32_t>{0x1B5984 + 0x100000, 0x1B5998 + 0x100000}));
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t track = s + 168 + 40 * k;
    EXPECT_EQ(memory::Load32(track + 8), 0x1B5978u + 0x100000);
    EXPECT_EQ(memory::Load16(track + 36), 0x1205);
    EXPECT_EQ(memory::LoadF32(track + 16), 1.0f);
    EXPECT_EQ(memory::Load8(track + 4), 1);
  }
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x200, 0}}));
  EXPECT_EQ(pending + listed, 2);
  // With a target the swarm heads for it instead.
  const uint32_t t = MakeObject(0.0f, 10.0f, 0.0f);
  const uint32_t s2 = Make(t);
  EXPECT_EQ(memory::Load32(s2 + kSwarmTarget), t);
  // From the origin to (0, 10, 0) the normalised heading is (0, 1, 0); the offset of 4 picks its
  // y.
  EXPECT_EQ(memory::LoadF32(s2 + kSwarmDirection + 4), 1.0f);
  // Members whose storage is refused are not counted.
  failAllocations = true;
  // Both attempts to add a member give up, yet the construction runs to its end.
  EXPECT_EQ(Count(Make(0)), 0);
}

TEST_F(Power54SwarmTest, TheFlockGrowsOnEvenTicksUpToItsLimits) {
  const uint32_t s = Make(0, 5);
  // An odd tick: the two members are stepped, but none is added.
  state::GameTick = 2001;
  Update(s);
  EXPECT_EQ(Count(s), 2);
  EXPECT_EQ(rates, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(follows.size(), 2u);
  // Of these ten ticks, 2002, 2004 and 2006 add a member each and bring the flock from 2 to 5. On
  // 2008 and 2010 the maximum of 5 holds it there.
  for (int32_t tick = 2002; tick < 2012; ++tick) {
    state::GameTick = tick;
    Update(s);
  }
  EXPECT_EQ(Count(s), 5);
  const uint32_t big = Make(0, 90);
  // Sixty even ticks could take the flock from 2 to 62, within its maximum of 90, so it is the
  // number of slots that stops it at 50.
  for (int32_t k = 0; k < 60; ++k) {
    state::GameTick = 3000 + 2 * k;
    Update(big);
  }
  EXPECT_EQ(Count(big), 50);
  rates.clear();
  // With 50 members, well above 14, the three tracks share the busy rate in place of their own.
  Update(big);
  EXPECT_EQ(rates, std::vector<float>(3, 3.0f));
}

TEST_F(Power54SwarmTest, NearestNeighboursAndTheChainTerms) {
  const uint32_t s = Make(0);
  // Four members: 1 and 2 equally near 0, 3 out of the neighbour radius.
  state::GameTick = 2000;
  // Two updates on the same even tick add one member each, from two to four.
  Update(s);
  Update(s);
  ASSERT_GE(Count(s), 4);
  M(s, 0).position = {0.0f, 0.0f, 0.0f};
  M(s, 1).position = {0.0f, 3.0f, 0.0f};
  M(s, 2).position = {3.0f, 0.0f, 0.0f};
  M(s, 3).position = {0.0f, 0.0f, 80.0f};
  // Pins the flock to the four members placed above.
  memory::Store32(s + kSwarmCount, 4);
  const uint32_t m0 = memory::Load32(s + kSwarmMembers), m1 = memory::Load32(s + kSwarmMembers + 4),
                 m3 = memory::Load32(s + kSwarmMembers + 12);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xA3C5B, m0, s);
  // Members 1 and 2 are both at distance 3, and the lower slot wins.
  EXPECT_EQ(M(s, 0).neighbour, m1);
  EXPECT_EQ(M(s, 0).nearest, 3.0f);
  // A marker value: it has to survive the search, as member 3 is 80 or more from the others and
  // the radius is 50.
  M(s, 3).nearest = 7.5f;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xA3C5B, m3, s);
  EXPECT_EQ(M(s, 3).neighbour, 0u);
  EXPECT_EQ(M(s, 3).nearest, 7.5f);
  const uint32_t out = Alloc(12);
  // The nines show that the routine writes zeros itself when there is no neighbour, and does not
  // just leave the output alone.
  memory::Ref<Vec3f>(out) = {9.0f, 9.0f, 9.0f};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3D04, m3, out, s)), out);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x + memory::Ref<Vec3f>(out).y + memory::Ref<Vec3f>(out).z, 0.0f);
  memory::Ref<Vec3f>(out) = {9.0f, 9.0f, 9.0f};
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3E18, m3, out, s);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 0.0f);
  // Member 0 nearer than the spacing 5 is pushed away from its chain (1, then 1's neighbour).
  M(s, 1).neighbour = 0;
  // With its link cut, member 1 is the whole chain. The mean is then (0, 3, 0), so the result lies
  // along y and its sign tells push from pull.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3D04, m0, out, s);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, -1.0f);  // 3 / 5 raised to the least length 1
  M(s, 0).nearest = 25.0f;
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3D04, m0, out, s);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 4.0f);  // 25 / 5 lowered to 4
  // Exactly at the spacing the member is neither pushed nor pulled.
  M(s, 0).nearest = 5.0f;
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3D04, m0, out, s);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.0f);
  M(s, 1).velocity = {0.0f, 0.0f, 7.0f};
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3E18, m0, out, s);
  // The neighbour's velocity of 7 along z is cut to the unit length 1.
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 1.0f);
  // Cohesion: towards the mean of all four members, at the unit length.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xA3EC6, m0, out, s);
  // The mean of the four positions is (0.75, 0.75, 20). Seen from member 0 at the origin this
  // points almost straight along z, about 0.999 after the length is set.
  const Vec3f v = memory::Ref<Vec3f>(out);
  EXPECT_NEAR(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 1.0, 1e-6);
  EXPECT_GT(v.z, 0.9f);
}

TEST_F(Power54SwarmTest, MembersAttackForTheAttackTimeThenLeaveAndTheLastOneEndsTheSwarm) {
  const uint32_t s = Make(0, 1, 4);
  // Construction adds two members whatever the maximum, so the count is lowered by hand to follow
  // a single one. The maximum of 1 then keeps the even ticks below from adding more.
  memory::Store32(s + kSwarmCount, 1);
  Power54SwarmMember& m = M(s, 0);
  // At 97 the member is 3 from the goal, inside the arrival distance of 6, so the first step
  // already changes its state.
  m.position = {97.0f, 0.0f, 0.0f};
  state::GameTick = 2001;  // odd: only the state's own terms steer
  Update(s);
  EXPECT_EQ(m.state, 1);
  EXPECT_EQ(m.timer, 2001);
  // These ticks are 1, 2 and 3 after the arrival at 2001, all below the attack time of 4.
  for (int32_t tick = 2002; tick <= 2004; ++tick) {
    state::GameTick = tick;
    Update(s);
    EXPECT_EQ(m.state, 1) << tick;
  }
  // Now 4 ticks have passed, which is no longer less than the attack time.
  state::GameTick = 2005;
  Update(s);
  EXPECT_EQ(m.state, 2);
  EXPECT_EQ(m.timer, 60);
  // The way back is start minus goal, 0 - 100, kept at its full length.
  EXPECT_EQ(memory::LoadF32(s + kSwarmDirection), -100.0f);
  // With the member's countdown still at 60, the routine at 0xA3A99 answers 0.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3A99, s)), 0);
  // Leaving: the steering is held to the swarm's most, the speed to its maximum.
  state::GameTick = 2007;
  Update(s);
  EXPECT_EQ(m.timer, 59);
  EXPECT_LE(m.speed, 20.0f);
  // Skips the rest of the countdown. The update lowers the timer once more, to -1, and the same
  // routine then answers 1.
  m.timer = 0;
  Update(s);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3A99, s)), 1);
}

TEST_F(Power54SwarmTest, EachMemberIsDrawnFacingAwayFromItsFlightOnItsTrack) {
  const uint32_t s = Make(0);
  // The draw scale is used in this test alone, so it is planted here and not in the set-up.
  PlantF32(0x1B671C, 0.125f);
  M(s, 0).velocity = {1.0f, 2.0f, 3.0f};
  M(s, 1).velocity = {-4.0f, 0.0f, 0.0f};
  const uint32_t part = Alloc(8);
  // Drawing asks the part for its model, second item and sections through slots 1, 3 and 5, so
  // only these are filled.
  memory::Store32(part, MakeVtable({0, PowerTestEntry(90), 0, PowerTestEntry(91), 0, PowerTestEntry(92)}));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(90), [part](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0x30DEu;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(91), [part](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0x5ECu;
  });
  Fake<Thiscall, uint64_t(uint32_t)>(PowerTestEntry(92), [part](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0x1122334455667788ull;
  });
  // Slot 38 of the swarm's table supplies the render part.
  PlantU32(0x1BE5EC + 4 * 38, PowerTestEntry(93));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(93), [part, s](uint32_t o) {
    EXPECT_EQ(o, s);
    return part;
  });
  std::vector<std::vector<float>> frames;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t m, float px, float, float, float dx, float dy, float dz, float scale) {
        frames.push_back({px, dx, dy, dz, scale});
        return m;
      });
  std::vector<std::vector<uint32_t>> draws;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t flag, uint32_t, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        EXPECT_EQ(x + y + z, 0.0f);
        draws.push_back({model, second, flag, pose, lo, hi});
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(0xA3AFE, s);
  // Both members still stand at x = 1, and each direction is the velocity with its signs turned.
  // Comparing -0.0 with 0.0 counts as equal.
  EXPECT_EQ(frames, (std::vector<std::vector<float>>{{1.0f, -1.0f, -2.0f, -3.0f, 0.125f},
                                                     {1.0f, 4.0f, -0.0f, -0.0f, 0.125f}}));
  // The members use neighbouring tracks, at +168 and +208. The sections value arrives as its low
  // word 0x55667788 and then its high word 0x11223344.
  EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{{0x30DE, 0x5EC, 0, s + 168, 0x55667788, 0x11223344},
                                                       {0x30DE, 0x5EC, 0, s + 208, 0x55667788, 0x11223344}}));
  // Teardown frees every slot and lets go of the target.
  std::vector<uint32_t> resets;
  Fake<Thiscall, void(uint32_t)>(0x146F7, [&](uint32_t t) { resets.push_back(t); });
  std::vector<std::string> torn;
  Fake<Thiscall, void(uint32_t)>(0x10513A, [&](uint32_t a) { torn.push_back(a == memberA ? "member A" : "?"); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { torn.push_back(o == s ? "base" : "?"); });
  // The member addresses are read before the teardown, which sets the slots to 0.
  const uint32_t m0 = memory::Load32(s + kSwarmMembers), m1 = memory::Load32(s + kSwarmMembers + 4);
  // Drops what was recorded earlier, so that the list holds the frees of this teardown alone.
  freed.clear();
  // Flag 1 asks for the swarm's own storage to be released too, which adds the last entry to the
  // list.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA5767, s, 1);
  ASSERT_EQ(freed.size(), 51u);  // the 50 slots, then the swarm
  EXPECT_EQ(freed[0], m0);
  EXPECT_EQ(freed[1], m1);
  // An unused slot reaches the free routine as 0.
  EXPECT_EQ(freed[2], 0u);
  EXPECT_EQ(freed.back(), s);
  EXPECT_EQ(memory::Load32(s + kSwarmMembers), 0u);
  EXPECT_EQ(resets.size(), 3u);
  // Member A has to go before the base object, the reverse of the order in which they were built.
  EXPECT_EQ(torn, (std::vector<std::string>{"member A", "base"}));
}

}  // namespace
}  // namespace powers
