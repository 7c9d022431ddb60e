/*
 * Calls the sparkle, watch and edge trail routines at their addresses while routines they use are
 * replaced by fakes. The fakes answer from values the test sets and record their arguments, so
 * positions, counts and order can be compared with numbers worked by hand. SparkleTest holds the
 * fakes shared by the two sparkle fixtures; EdgeTrailTest sets up its own. The log keeps the order
 * of calls across fakes, and tests empty it or the recorded lists before they check a new phase.
 */
#include "title/components/sparkle_edge_trail.h"

#include <vector>

#include "title/components/data_holder_components.h"
#include "title/components/hero_state_components.h"
#include "title/components/ring_and_trail_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kSparkleTestNodeUpdateAt = 0x278B5;
constexpr uint32_t kSparkleTestChannelUpdateAt = 0x28CEC;
constexpr uint32_t kSparkleTestWatchUpdateAt = 0x28F05;
constexpr uint32_t kSparkleTestWatchDrawAt = 0x28EF0;
constexpr uint32_t kSparkleTestEdgePointsAt = 0x299AD;
// The two definitions alternate with the pass, counted from zero: pass 0 takes the even one, pass
// 1 the odd one. In the channel sparkle a pass covers two particles, so the definition changes
// after two emissions.
constexpr uint32_t kSparkleTestOddDef = 0x2AF1A0;
constexpr uint32_t kSparkleTestEvenDef = 0x2AF1F8;
constexpr uint32_t kSparkleTestStill = 0x2AFA3C;

// The position is copied out during the call, because its pointer may lead to scratch memory that
// the next particle reuses. The velocity stays an address, since the tests compare which vector
// was passed and not its contents.
struct SparkleEmission {
  uint32_t def;
  Vec3f at;
  uint32_t velocity;
  float age;
};

// Fixes the random draw, the direction and the node position, so that a particle's place is simply
// node + radius x unit. Derived fixtures run this SetUp before they build their components.
class SparkleTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // Both scales are powers of two, so their products with the draws used here are exact in float
    // and the positions need no tolerance.
    PlantF32(0x1B4954, 1.0f / 128);  // K_rand
    PlantF32(0x1B59A4, 1.0f / 256);  // K_crange
    PlantF32(0x1B4944, 2.0f);        // K_cmin
    // An exhausted list answers 0, which puts a particle at the minimum radius; tests that do not
    // look at distances leave draws empty.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      const uint32_t v = draws.empty() ? 0 : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      log.push_back("draw");
      return v;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      // The counter runs on across updates within a test, and the fourth call gives x again.
      static const Vec3f units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      memory::Ref<Vec3f>(out) = units[unit++ % 3];
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t object, int32_t node) {
      EXPECT_EQ(object, owner);
      nodes.push_back(node);
      // The x coordinate encodes the node: node 2 is at (20, 20, 30) and node 6 at (60, 20, 30),
      // so a particle taken from a wrong node shows in x.
      memory::Ref<Vec3f>(out) = {10.0f * float(node), 20.0f, 30.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), v, age});
      log.push_back("emit");
    });
  }
  // Gives back the routine's result byte: 1 while the component lives on, 0 once the update has
  // had it deleted.
  uint8_t Update(uint32_t at, uint32_t component) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(at, component, 0x31u);
  }

  std::vector<uint32_t> draws;
  uint32_t unit = 0;
  std::vector<int32_t> nodes;
  std::vector<SparkleEmission> emissions;
};

class NodeSparkleTest : public SparkleTest {
 protected:
  void SetUp() override {
    SparkleTest::SetUp();
    sparkle = MakeComponent(sizeof(RangeComponent));
    RangeComponent& k = Sparkle();
    // Here index is the node, duration the updates left, start the minimum radius, span the radius
    // range and valueA the particles per update.
    k.index = 6;
    k.duration = 2;
    k.endless = 0;
    k.start = 2.0f;
    k.span = 0.5f;
    k.valueA = 3;
  }
  RangeComponent& Sparkle() { return memory::Ref<RangeComponent>(sparkle); }
  uint32_t sparkle = 0;
};

TEST_F(NodeSparkleTest, EachParticleIsAtItsNodeMovedByARandomDistance) {
  // 16-bit draws 256, 512, 768 (with bits above them): r = draw x 0.5 x 1/128 + 2.
  draws = {0xABCD0100, 0x00000200, 0xFFFF0300};
  EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 1);
  // The count drops once per update and not once per particle.
  EXPECT_EQ(Sparkle().duration, 1);
  EXPECT_EQ(nodes, (std::vector<int32_t>{6, 6, 6}));  // asked again for each particle
  ASSERT_EQ(emissions.size(), 3u);
  EXPECT_EQ(emissions[0].def, kSparkleTestEvenDef);
  EXPECT_EQ(emissions[1].def, kSparkleTestOddDef);
  EXPECT_EQ(emissions[2].def, kSparkleTestEvenDef);
  // The radii are 256 x 0.5 / 128 + 2 = 3, then 2 + 2 = 4 and 3 + 2 = 5, laid along x, y and z
  // from (60, 20, 30).
  const Vec3f want[3] = {{63.0f, 20.0f, 30.0f}, {60.0f, 24.0f, 30.0f}, {60.0f, 20.0f, 35.0f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(emissions[i].at.x, want[i].x) << i;
    EXPECT_EQ(emissions[i].at.y, want[i].y) << i;
    EXPECT_EQ(emissions[i].at.z, want[i].z) << i;
    EXPECT_EQ(emissions[i].velocity, kSparkleTestStill);
    EXPECT_EQ(emissions[i].age, 0.0f);
  }
}

TEST_F(NodeSparkleTest, NUpdatesEmitOnNUpdatesAndANegativeCountNeverEnds) {
  // Built with 2: two updates emit, the third deletes without emitting.
  EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 1);
  EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 1);
  EXPECT_EQ(emissions.size(), 6u);
  // With the log emptied here, the check below also proves that the last update draws no random
  // number before it deletes.
  log.clear();
  EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 0);
  EXPECT_TRUE(DeletedLast());
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
  EXPECT_EQ(deletes[0].second, 1u);
  // Built with 0: deleted on its first update.
  deletes.clear();
  // The record is used again after its recorded delete, so this relies on the harness leaving its
  // memory in place.
  Sparkle().duration = 0;
  EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 0);
  EXPECT_EQ(deletes.size(), 1u);
  // For ever: the count is not touched.
  deletes.clear();
  Sparkle().endless = 1;
  // If the count still ran down it would be -4 after the three updates.
  Sparkle().duration = -1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Update(kSparkleTestNodeUpdateAt, sparkle), 1);
  EXPECT_EQ(Sparkle().duration, -1);
  EXPECT_TRUE(deletes.empty());
}

class ChannelSparkleTest : public SparkleTest {
 protected:
  void SetUp() override {
    SparkleTest::SetUp();
    sparkle = MakeComponent(sizeof(HeroStateFlagComponent));
    watch = MakeComponent(sizeof(HeroStateFlagComponent));
    memory::Ref<HeroStateFlagComponent>(sparkle).flags = 1;
    memory::Ref<HeroStateFlagComponent>(watch).flags = 1;
  }
  // Writes all five inputs of the channel test together, so no case inherits a value from the one
  // before.
  void SetChannel(uint8_t byte978, uint32_t mode, uint32_t word1880, uint32_t word1876, uint32_t word1420) {
    memory::Store8(owner + 978, byte978);
    memory::Store32(owner + 1872, mode);
    memory::Store32(owner + 1880, word1880);
    memory::Store32(owner + 1876, word1876);
    memory::Store32(owner + 1420, word1420);
  }
  uint32_t sparkle = 0, watch = 0;
};

TEST_F(ChannelSparkleTest, BothLiveExactlyWhileTheOwnerIsInAChannelMode) {
  struct Case {
    const char* name;
    uint8_t byte978;
    uint32_t mode, word1880, word1876, word1420;
    bool channel;
  };
  // The false rows are near misses: word 1420 at 2 counts with mode 6 but not with mode 7, and the
  // last row puts 7 and 9 where an 8 would count.
  const Case cases[] = {
      {"the channel byte", 1, 0, 0, 0, 0, true},     {"mode 8", 0, 8, 0, 0, 0, true},
      {"word 1880 at 8", 0, 0, 8, 0, 0, true},        {"word 1876 at 8", 0, 0, 0, 8, 0, true},
      {"mode 6 with 2", 0, 6, 0, 0, 2, true},         {"mode 6 with 1", 0, 6, 0, 0, 1, false},
      {"word 1420 at 2 without mode 6", 0, 7, 0, 0, 2, false}, {"nothing", 0, 0, 7, 9, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetChannel(k.byte978, k.mode, k.word1880, k.word1876, k.word1420);
    deletes.clear();
    emissions.clear();
    EXPECT_EQ(Update(kSparkleTestWatchUpdateAt, watch), k.channel ? 1 : 0);
    EXPECT_EQ(Update(kSparkleTestChannelUpdateAt, sparkle), k.channel ? 1 : 0);
    // Both updates run in each case, so a case outside the channel modes gives two deletes, one
    // per component.
    EXPECT_EQ(deletes.size(), k.channel ? 0u : 2u);
    EXPECT_EQ(emissions.size(), k.channel ? 8u : 0u);
  }
  // Active bit clear: both go even in a channel mode.
  SetChannel(1, 8, 8, 8, 2);
  // 0xFE clears bit 0 and sets the other seven, so testing the whole byte for non-zero would fail
  // here.
  memory::Ref<HeroStateFlagComponent>(watch).flags = 0xFE;
  memory::Ref<HeroStateFlagComponent>(sparkle).flags = 0xFE;
  deletes.clear();
  log.clear();
  EXPECT_EQ(Update(kSparkleTestWatchUpdateAt, watch), 0);
  EXPECT_EQ(Update(kSparkleTestChannelUpdateAt, sparkle), 0);
  EXPECT_EQ(deletes.size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"delete", "delete"}));
}

TEST_F(ChannelSparkleTest, EightEmissionsPerUpdateNodeTwoBeforeNodeThree) {
  SetChannel(1, 0, 0, 0, 0);
  // r = draw x 1/256 + 2: 4, 6, 8, 10.
  draws = {0x10200, 0x20400, 0x30600, 0x40800};
  EXPECT_EQ(Update(kSparkleTestChannelUpdateAt, sparkle), 1);
  // The nodes alternate inside a pass. A node loop outside the pass loop would give 2, 2, 2, 2, 3,
  // 3, 3, 3.
  EXPECT_EQ(nodes, (std::vector<int32_t>{2, 3, 2, 3, 2, 3, 2, 3}));
  ASSERT_EQ(emissions.size(), 8u);
  const uint32_t defs[8] = {kSparkleTestEvenDef, kSparkleTestEvenDef, kSparkleTestOddDef, kSparkleTestOddDef,
                            kSparkleTestEvenDef, kSparkleTestEvenDef, kSparkleTestOddDef, kSparkleTestOddDef};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(emissions[i].def, defs[i]) << i;
  // One draw per pass, each pass's two particles at the same distance along the next units.
  EXPECT_EQ(emissions[0].at.x, 24.0f);  // node 2 at (20, 20, 30) + (4, 0, 0)
  EXPECT_EQ(emissions[1].at.y, 24.0f);  // node 3 at (30, 20, 30) + (0, 4, 0)
  EXPECT_EQ(emissions[2].at.z, 36.0f);  // (0, 0, 6)
  // The fourth direction is x again: node 3 at x = 30 plus the second pass's radius of 6.
  EXPECT_EQ(emissions[3].at.x, 36.0f);
  EXPECT_EQ(emissions[6].at.x, 30.0f);  // the fourth pass: 10 along (1, 0, 0) from node 2
  EXPECT_EQ(emissions[7].at.y, 30.0f);  // and along (0, 1, 0) from node 3
}

TEST_F(ChannelSparkleTest, TheWatchDrawsThroughSlotOneOfTheOwnersDrawObject) {
  const uint32_t draw = MakeObject(2, 64);
  memory::Store32(owner + kOwnerDrawObject, draw);
  // This result must reach the caller unchanged, because the watch's draw goes on in this slot and
  // forms no result of its own.
  Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(2, 1), [&](uint32_t self) {
    EXPECT_EQ(self, draw);
    log.push_back("draw object");
    return 0x1357u;
  });
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kSparkleTestWatchDrawAt, watch)), 0x1357u);
  // The handover uses the caller's stack, so a leftover push or an extra pop would show as a
  // changed esp.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(log, std::vector<std::string>{"draw object"});
}

// Follows the path of one point pair: owner slot 34 gives the motion object, its slot 5 the
// velocity, the normaliser a direction, and the trail call receives the two points.
class EdgeTrailTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    const uint32_t motion = MakeObject(1, 16);
    Answers(0, 34, owner, motion);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotOf(1, 5), [this, motion](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      memory::Ref<Vec3f>(out) = velocity;
      log.push_back("velocity");
      return out;
    });
    // Normalises in place (to a fixed direction) and hands a copy to the result.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      // Recorded before it is overwritten, so the tests see the raw velocity. The fixed direction
      // is not parallel to (3, 4, 0), so points built from the raw velocity would not match.
      normalised.push_back(memory::Ref<Vec3f>(v));
      memory::Ref<Vec3f>(v) = {0.5f, 0.75f, 0.0f};
      memory::Ref<Vec3f>(out) = {0.5f, 0.75f, 0.0f};
      return out;
    });
    FakePosition(0, {10.0f, 20.0f, 30.0f});
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t trail, float ax, float ay, float az, float bx, float by, float bz, float width) {
          pairs.push_back({trail, {ax, ay, az}, {bx, by, bz}, width});
        });
    edge = MakeComponent(sizeof(FollowTrailComponent));
    FollowTrailComponent& k = memory::Ref<FollowTrailComponent>(edge);
    k.trail = 0x1234;
    k.pointWeight = 0.75f;
    k.sideWidth = 2.0f;
    k.elapsed = 9.0f;
    // Stands in for a negative side width; 3 differs from the widths in the cases, so its use can
    // be recognised.
    memory::Store8(owner + 16, 3);
  }
  void AddPoints() { Call<Thiscall, void(uint32_t)>(kSparkleTestEdgePointsAt, edge); }

  struct Pair {
    uint32_t trail;
    Vec3f a, b;
    float width;
  };
  uint32_t edge = 0;
  Vec3f velocity{3.0f, 4.0f, 0.0f};
  std::vector<Vec3f> normalised;
  std::vector<Pair> pairs;
};

TEST_F(EdgeTrailTest, OnePairLevelWithTheOwnerAcrossItsMotion) {
  struct Case {
    float sideWidth, w;
  };
  // With w = 2 the offset is (1.5, -1, 0), giving (8.5, 21, 30) and (11.5, 19, 30). A width of 0
  // is not negative: it still adds a pair, with both points on the owner.
  const Case cases[] = {{2.0f, 2.0f}, {-1.0f, 3.0f}, {0.0f, 0.0f}};  // negative: the owner's byte +16
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sideWidth);
    memory::Ref<FollowTrailComponent>(edge).sideWidth = k.sideWidth;
    pairs.clear();
    normalised.clear();
    AddPoints();
    ASSERT_EQ(normalised.size(), 1u);
    EXPECT_EQ(normalised[0].x, 3.0f);
    EXPECT_EQ(normalised[0].y, 4.0f);
    ASSERT_EQ(pairs.size(), 1u);
    const Pair& p = pairs[0];
    // s = (v.y w, -v.x w, 0) with v = (0.5, 0.75, 0): the pair is P - s, P + s.
    EXPECT_EQ(p.trail, 0x1234u);
    EXPECT_EQ(p.a.x, 10.0f - 0.75f * k.w);
    EXPECT_EQ(p.a.y, 20.0f + 0.5f * k.w);
    EXPECT_EQ(p.b.x, 10.0f + 0.75f * k.w);
    EXPECT_EQ(p.b.y, 20.0f - 0.5f * k.w);
    EXPECT_EQ(p.a.z, 30.0f);
    EXPECT_EQ(p.b.z, 30.0f);
    EXPECT_EQ(p.width, 0.75f);
  }
}

TEST_F(EdgeTrailTest, AnOwnerStandingStillAddsNoPair) {
  velocity = {0.0f, 0.0f, 0.0f};
  AddPoints();
  // A zero velocity has no direction, so the routine has to leave before the normaliser and not
  // just before the trail call.
  EXPECT_TRUE(normalised.empty());
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(log, std::vector<std::string>{"velocity"});
  // Any motion, upwards only included, gives its pair; so does one along x or y alone.
  velocity = {0.0f, 0.0f, -2.0f};
  AddPoints();
  // The pairs are not cleared between steps, so the totals 1, 2 and 3 mean one new pair each.
  // Directions are not checked, since the fake normaliser gives the same one for any velocity.
  EXPECT_EQ(pairs.size(), 1u);
  velocity = {-2.0f, 0.0f, 0.0f};
  AddPoints();
  EXPECT_EQ(pairs.size(), 2u);
  velocity = {0.0f, 3.0f, 0.0f};
  AddPoints();
  EXPECT_EQ(pairs.size(), 3u);
}

}  // namespace
}  // namespace components
