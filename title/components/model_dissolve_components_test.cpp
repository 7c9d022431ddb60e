/*
 * Runs the rising scan's update at 0x26EE7 and the disintegration's at 0x2731C against faked
 * engine calls. A test sets a component's counters, queues random draws and vectors, calls Update
 * and then reads what the fakes recorded: call names in order, node queries, emissions, colours
 * and deletions. The expected positions come from Placed, which gives the faked spot of a node.
 * Queued draws must be in place before the update that uses them.
 */
#include "title/components/model_dissolve_components.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

class ModelDissolveComponentsTest : public OwnerEffectsTest {
 protected:
  // The base SetUp must run first, because the lines after it write into the owner it provides.
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // The expectations carry these factors: a unit vector (1, 0, 0) moves a scan particle by 2, a
    // sphere draw (1, 0, 0) becomes a velocity of 3, and a draw (0, 0, 2) an offset of 1. The 1000
    // is the distance within which a node counts as near, wide enough to take in all the nodes
    // here.
    PlantFloats({{0x1B591C, 1000.0f}, {0x1B5920, 256.0f}, {0x1B5924, 0.0625f}, {0x1B4944, 2.0f},
                 {0x1B5774, 3.0f}, {0x1B5778, 0.5f}});
    // One vector with two uses: the scan places its nodes at this point, and its particles get
    // this address as their velocity. Its z of -0.5 enters the height of each node.
    memory::Ref<Vec3f>(0x2AFA3C) = {0.5f, 0.25f, -0.5f};
    Obj(owner).heading = 0x2222;
    Obj(owner).height = 61.5;
    // The top byte 0x12 differs from the alphas expected later, so a test sees that alpha is
    // replaced and the lower 24 bits survive.
    Obj(Obj(owner).render).colour = 0x12ABCDEF;
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      calls.push_back("sectionEnd");
      models.push_back(model);
      return sectionEnd;
    });
    // The handle 0x5050 returned here is the one the sound fake expects, which ties the lookup to
    // the playback.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t w) {
      calls.push_back("find");
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(item, 0x1B593Cu);
      EXPECT_EQ(w, 1u);
      return 0x5050u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z,
                                                                             float volume) {
      calls.push_back("sound");
      EXPECT_EQ(s, 0x5050u);
      sounds.push_back({x, y, z});
      EXPECT_EQ(volume, 1.0f);
      return 1;
    });
  }
  // The scan keeps its state in a HeroFlagsComponent: elapsed chooses the update to test, and
  // height receives the band.
  uint32_t Scan(int32_t elapsed) {
    const uint32_t s = NewComponent(0x1B677C, sizeof(HeroFlagsComponent));
    HeroFlagsComponent& r = memory::Ref<HeroFlagsComponent>(s);
    r.duration = 60, r.elapsed = elapsed, r.height = 0;
    return s;
  }
  uint32_t Disintegrate(int32_t duration, uint32_t target) {
    const uint32_t d = NewComponent(kDisintegrateComponentVtable, sizeof(DisintegrateComponent));
    DisintegrateComponent& r = memory::Ref<DisintegrateComponent>(d);
    r.elapsed = 0, r.duration = duration, r.particle = 0x2AF148, r.target = target;
    return d;
  }
  // Twenty draws whose nodes (mod 12) are all far from the band but the one at `near`.
  void Samples(uint32_t nearDraw) {
    randoms.clear();
    // Draws such as 1, 13 and 25 all give node 1 modulo 12; the sixth, at index 5, is the
    // caller's. The modulus holds only while sectionEnd is 12.
    for (int i = 0; i < 20; ++i) randoms.push_back(i == 5 ? nearDraw : 12u * uint32_t(i) + 1u);
  }
  int32_t sectionEnd = 12;
  std::vector<uint32_t> models;
  std::vector<Vec3f> sounds;
};

TEST_F(ModelDissolveComponentsTest, AScanOfAModelWithoutNodesEndsAtOnce) {
  for (const int32_t end : {0, -3}) {
    // Both lists are emptied for each pass, since the checks below expect exactly one deletion and
    // no emission.
    deleted.clear(), emissions.clear();
    sectionEnd = end;
    const uint32_t s = Scan(0);
    EXPECT_FALSE(Update(0x26EE7, s));
    EXPECT_EQ(deleted, std::vector<uint32_t>{s});
    EXPECT_TRUE(emissions.empty());
    EXPECT_EQ(models.back(), Obj(owner).modelRecord);
  }
}

TEST_F(ModelDissolveComponentsTest, AScanRisesParticlesAtTheNodeNearestToItsBand) {
  // Band: 61.5 * 10 / 60 = 10.25. Node m's z is 3 + m - 0.5: node 8 (10.5) is nearest.
  const uint32_t s = Scan(10);
  // 8 + 12 * 40 = 488, and 488 mod 12 = 8, so the draw must be reduced by the node count to reach
  // node 8.
  Samples(8 + 12 * 40);
  vectors = {{1, 0, 0}, {0, 1, 0}};
  EXPECT_TRUE(Update(0x26EE7, s));
  EXPECT_EQ(memory::Ref<HeroFlagsComponent>(s).height, 10.25f);
  EXPECT_EQ(memory::Ref<HeroFlagsComponent>(s).elapsed, 11);
  // At update 10 the fade has not begun, so alpha is written as 0xFF over the old 0x12.
  EXPECT_EQ(Words("render.10"), std::vector<uint32_t>{0xFFABCDEF});
  ASSERT_EQ(sectionQueries.size(), 20u);
  EXPECT_EQ(sectionQueries[5].node, 8);
  EXPECT_EQ(sectionQueries[0].node, 1);
  for (const auto& q : sectionQueries) {
    EXPECT_EQ(q.model, Obj(owner).modelRecord);
    EXPECT_EQ(q.pose, Obj(owner).pose);
    ExpectVec(q.at, {0.5f, 0.25f, -0.5f});
    EXPECT_EQ(q.heading, 0x2222);
    EXPECT_NE(q.second, 0u);
    EXPECT_EQ(q.scale, 1.0f);
  }
  const Vec3f b = Placed(8, {0.5f, 0.25f, -0.5f});
  ASSERT_EQ(emissions.size(), 10u);
  // A particle lies at the node's point plus twice its unit vector plus the owner's position (10,
  // 20, 30). Two vectors are queued, so two emissions are checked.
  ExpectVec(emissions[0].at, {b.x + 2 + 10, b.y + 20, b.z + 30});
  ExpectVec(emissions[1].at, {b.x + 10, b.y + 2 + 20, b.z + 30});
  EXPECT_EQ(emissions[0].def, kRisingScanParticleTemplate);
  EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
  // The whole update: the node range, the band, the colour, twenty draws each with its node
  // point, then ten particles each from a unit vector and the owner's position.
  const std::vector<std::string> node = {"owner.35", "model.7", "owner.38", "owner.3", "set.10", "render.1",
                                         "section"};
  std::vector<std::string> expected = {"owner.38", "render.1", "sectionEnd", "owner.7", "owner.38", "render.9",
                                       "render.10"};
  // Seven opening calls, 20 draws of eight calls and 10 particles of three make 197 entries.
  for (int i = 0; i < 20; ++i) {
    expected.push_back("random");
    expected.insert(expected.end(), node.begin(), node.end());
  }
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {"unit", "owner.1", "emit"});
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(ModelDissolveComponentsTest, AfterFortyFiveUpdatesTheScanFadesTheOwner) {
  // 50 is five updates past the 45 that pass without a fade, hence the factor 5 in the sum below.
  const uint32_t s = Scan(50);
  Samples(8);
  EXPECT_TRUE(Update(0x26EE7, s));
  // 0.0625 * 5 = 0.3125; 256 - 256 * 0.3125 = 176.
  EXPECT_EQ(Words("render.10"), std::vector<uint32_t>{176u << 24 | 0xABCDEF});
}

TEST_F(ModelDissolveComponentsTest, WhenNoSampleComesNearTheScanKeepsItsLastPointOrStartsFromZero) {
  // With a limit of 0.3, node 1 at z 3.5 is too far from both bands used here, so the draw passed
  // to Samples alone decides whether a point is found.
  PlantF32(0x1B591C, 0.3f);
  const uint32_t s = Scan(0);
  Obj(owner).height = 0.0;  // band 0: node 0 (z 2.5) and beyond are all too far
  Samples(0);
  vectors = {{0, 0, 0}};
  EXPECT_TRUE(Update(0x26EE7, s));
  ExpectVec(emissions[0].at, {10, 20, 30});

  // A near sample, then an update without one: the point stays.
  memory::Ref<HeroFlagsComponent>(s).elapsed = 1;
  Obj(owner).height = 60.0 * 10.5;  // band 10.5 at 1 / 60: node 8 exactly
  Samples(8);
  emissions.clear();
  vectors = {{0, 0, 0}};
  EXPECT_TRUE(Update(0x26EE7, s));
  const Vec3f b = Placed(8, {0.5f, 0.25f, -0.5f});
  ExpectVec(emissions[0].at, {b.x + 10, b.y + 20, b.z + 30});
  Obj(owner).height = 0.0;
  Samples(0);
  emissions.clear();
  vectors = {{0, 0, 0}};
  EXPECT_TRUE(Update(0x26EE7, s));
  ExpectVec(emissions[0].at, {b.x + 10, b.y + 20, b.z + 30});

  // A new scan starts from (0, 0, 0) again.
  const uint32_t t = Scan(0);
  // Had the point of the first scan carried over, this particle would lie at node 8 and not at the
  // owner's position alone.
  Samples(0);
  emissions.clear();
  vectors = {{0, 0, 0}};
  EXPECT_TRUE(Update(0x26EE7, t));
  ExpectVec(emissions[0].at, {10, 20, 30});
}

// The update that starts at 59 leaves the scan alive; the one that starts at 60 deletes it but
// still emits its ten particles, which makes 20. The true answer differs from the scan without
// nodes, which answers false.
TEST_F(ModelDissolveComponentsTest, AScanIsDeletedOnTheUpdateThatPassesItsSixtiethAndStillAnswersOne) {
  const uint32_t s = Scan(59);
  Samples(8);
  EXPECT_TRUE(Update(0x26EE7, s));
  EXPECT_TRUE(deleted.empty());
  Samples(8);
  EXPECT_TRUE(Update(0x26EE7, s));
  EXPECT_EQ(deleted, std::vector<uint32_t>{s});
  EXPECT_EQ(emissions.size(), 20u);
}

TEST_F(ModelDissolveComponentsTest, ADisintegrationOfDurationZeroPlaysItsSoundAndEndsAtOnce) {
  const uint32_t target = MakeObject("target");
  Obj(target).position = {7, 8, 9};
  const uint32_t d = Disintegrate(0, target);
  EXPECT_FALSE(Update(0x2731C, d));
  // The sound comes before the duration is tested, and neither the node range nor the colour is
  // touched.
  EXPECT_EQ(calls, (std::vector<std::string>{"find", "target.1", "sound", "delete"}));
  ASSERT_EQ(sounds.size(), 1u);
  ExpectVec(sounds[0], {7, 8, 9});
}

TEST_F(ModelDissolveComponentsTest, ADisintegrationFadesItsTargetAndEmitsNearEachNode) {
  const uint32_t target = MakeObject("target");
  Obj(target).position = {7, 8, 9};
  Obj(target).heading = 0x0F0F;
  Obj(Obj(target).render).colour = 0x12ABCDEF;
  sectionEnd = 3;
  const uint32_t d = Disintegrate(4, target);
  // Starting at 1 skips the sound of the first update, and the fade already counts the running
  // update: 2 of 4.
  memory::Ref<DisintegrateComponent>(d).elapsed = 1;
  // Two draws per node, in this order: the first, times 3, is the velocity (3, 0, 0); the second,
  // times 0.5, lifts the particle by 1.
  for (int i = 0; i < 3; ++i) vectors.push_back({1, 0, 0}), vectors.push_back({0, 0, 2});
  EXPECT_TRUE(Update(0x2731C, d));
  EXPECT_TRUE(sounds.empty());
  // f = 2 / 4: k = 128, alpha = ~128 = 127.
  EXPECT_EQ(Words("target:render.10"), std::vector<uint32_t>{0x7FABCDEF});
  ASSERT_EQ(emissions.size(), 3u);
  for (int m = 0; m < 3; ++m) {
    const Vec3f v = Placed(m, {7, 8, 9});
    ExpectVec(emissions[m].at, {v.x, v.y, v.z + 1});
    ExpectVec(emissions[m].velocity, {3, 0, 0});
    EXPECT_EQ(emissions[m].def, 0x2AF148u);
    EXPECT_EQ(sectionQueries[m].node, m);
    EXPECT_EQ(sectionQueries[m].pose, Obj(target).pose);
    EXPECT_EQ(sectionQueries[m].heading, 0x0F0F);
  }
  // The whole update: the node range, the fade, then each node point (asking the target,
  // fetched afresh) with its two sphere draws and its particle.
  std::vector<std::string> expected = {"target.38",        "target:render.1", "sectionEnd",
                                       "target.38",        "target:render.9", "target:render.10"};
  // Nodes 0, 1 and 2 are visited once each, in order and without a random draw.
  for (int m = 0; m < 3; ++m)
    expected.insert(expected.end(), {"target.35", "target:model.7", "target.38", "target.3", "target.1",
                                     "target:set.10", "target:render.1", "section", "sphere", "sphere", "emit"});
  EXPECT_EQ(calls, expected);
}

TEST_F(ModelDissolveComponentsTest, ATargetWithoutNodesKeepsTheDisintegrationRunningWithoutFadeOrParticles) {
  const uint32_t target = MakeObject("target");
  sectionEnd = 0;
  const uint32_t d = Disintegrate(3, target);
  // Updates at elapsed 0, 1 and 2 go on, and the one at 3 ends it. Time must therefore advance
  // even without nodes, and the sound plays just once.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x2731C, d));
  EXPECT_FALSE(Update(0x2731C, d));
  EXPECT_EQ(deleted, std::vector<uint32_t>{d});
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(Words("target:render.10").empty());
  EXPECT_EQ(sounds.size(), 1u);
}

}  // namespace
}  // namespace components
