/*
 * Runs the outline's draw and update routines on a fake owner and checks the sprites, particles
 * and model queries they produce. The fixture plants the image constants at their addresses and
 * fakes the world matrix call, which puts the owner at (100, 200, 300); height 8 and fraction 0.5
 * raise the base point to z 304. The tests pick emissions by index, so they also fix the order of
 * an update: 25 cloud particles, then the pair lines, then two lines for each triple.
 */
#include "title/components/node_outline_component.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

// SetUp leaves this word alone, and the tests that don't plant it expect the first cloud set.
constexpr uint32_t kOutlineTestAltCloud = 0x453A60;

class NodeOutlineComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // These values are exact in binary, so four steps of 0.25 add up to exactly 1.0 and a line
    // stops after four particles.
    PlantFloats({{0x1B4990, 0.5f}, {0x1B4A68, 2.0f}, {0x1B4788, 3.0f}, {0x1B5218, 5.0f}, {0x1B58F0, 7.0f},
                 {0x1B47FC, -1.0f}, {0x1B4A24, 0.25f}, {0x1B3D70, 1.0f}, {0x1B49F4, 0.375f}, {0x1B58EC, 6.5f}});
    PlantU32(0x2C2FC8, 0x2468);
    // Being nonzero, this vector shows up in the section queries and proves that the point is read
    // from this address.
    memory::Ref<Vec3f>(0x2AFA3C) = {0.5f, 0.25f, -0.5f};
    Obj(owner).height = 8.0;
    Obj(owner).scale = 2.0;
    Obj(owner).heading = 0x3456;
    // Byte 36 is the start of the fourth row, the translation; the other rows stay zero because
    // the outline reads only that row.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      calls.push_back("worldMatrix");
      EXPECT_EQ(o, owner);
      for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory::Load32(m + 4 * i), 0u) << "cleared first";
      memory::Ref<Vec3f>(m + 36) = {100.0f, 200.0f, 300.0f};
    });
  }
  // An outline whose handle names no owner: both methods use the stored owner.
  uint32_t Outline() {
    const uint32_t o = NewComponent(kNodeOutlineComponentVtable, sizeof(NodeOutlineComponent));
    memory::Store32(o + 8, 0);
    NodeOutlineComponent& n = memory::Ref<NodeOutlineComponent>(o);
    n.ownerObject = owner;
    // The pairs run from (2, 16) to (9, 9), so the last one names the same node twice.
    for (int i = 0; i < 8; ++i) n.pairs[i][0] = 2 + i, n.pairs[i][1] = 16 - i;
    // The triples run from (3, 4, 16) to (14, 15, 5).
    for (int i = 0; i < 12; ++i) n.triples[i][0] = 3 + i, n.triples[i][1] = 4 + i, n.triples[i][2] = 16 - i;
    return o;
  }
  // Node n's point: placed at the origin vector, moved to (100, 200, 304), lowered by 4.
  static Vec3f Node(int32_t n) {
    const Vec3f q = Placed(n, {0.5f, 0.25f, -0.5f});
    return {q.x + 100.0f, q.y + 200.0f, q.z + 304.0f - 4.0f};
  }
};

TEST_F(NodeOutlineComponentTest, TheDrawQueuesOneGlowAtTheOwnersRaisedWorldPosition) {
  const uint32_t o = Outline();
  Draw(0x25038, o);
  ASSERT_EQ(sprites.size(), 1u);
  const auto& s = sprites[0];
  ExpectVec({s.x, s.y, s.z}, {100.0f, 200.0f, 304.0f});
  ExpectSpriteStyle(s, {0.375f, 6.5f, 250, 190, 50, 72, 0x2468, 0, 2});
  EXPECT_EQ(handleGets, 0);
}

// The 32 lines are 8 for the pairs and 2 for each of the 12 triples; the 52 node points are 8 * 2
// + 12 * 3.
TEST_F(NodeOutlineComponentTest, AnUpdateSurroundsTheOwnerWithACloudAndTracesEveryPairAndTriple) {
  const uint32_t o = Outline();
  EXPECT_TRUE(Update(0x250C9, o));
  // 25 cloud particles, then 32 lines of four (t = 0, 0.25, 0.5, 0.75).
  ASSERT_EQ(emissions.size(), 25u + 32u * 4u);
  // Cloud: u (0.25, -0.5, 0.75) * 2 * scale 2 = (1, -2, 3); away (1, -2, 3) * 3 * 2.
  const FxEmission& cloud = emissions[0];
  EXPECT_EQ(cloud.def, kNodeOutlineCloudTemplate);
  // The base (100, 200, 304) plus the offset (6, -12, 18).
  ExpectVec(cloud.at, {106.0f, 188.0f, 322.0f});
  ExpectVec(cloud.velocity, {-1.0f, 2.0f, -3.0f});
  EXPECT_EQ(cloud.age, 0.0f);
  EXPECT_EQ(Calls({"unit"}).size(), 25u);
  EXPECT_EQ(Calls({"owner.15"}).size(), 25u * 2u + 52u);  // twice per cloud particle, once per node point
  // The first pair: nodes 2 and 16, stepped from 2 towards 16.
  const Vec3f a = Node(2), b = Node(16);
  for (int i = 0; i < 4; ++i) {
    const FxEmission& e = emissions[25 + i];
    const float t = 0.25f * float(i);
    EXPECT_EQ(e.def, kNodeOutlineLineTemplate);
    // Compares the address handed over as velocity, not the floats stored there.
    EXPECT_EQ(e.velocityAt, 0x2AFA3Cu);
    ExpectVec(e.at, {a.x - (a.x - b.x) * t, a.y - (a.y - b.y) * t, a.z - (a.z - b.z) * t}, 1e-4f);
  }
  // 52 node points: the pairs' nodes, then each triple's a, b, c.
  ASSERT_EQ(sectionQueries.size(), 52u);
  std::vector<int32_t> nodes;
  for (const auto& q : sectionQueries) nodes.push_back(q.node);
  std::vector<int32_t> want;
  for (int i = 0; i < 8; ++i) want.push_back(2 + i), want.push_back(16 - i);
  for (int i = 0; i < 12; ++i) want.push_back(3 + i), want.push_back(4 + i), want.push_back(16 - i);
  EXPECT_EQ(nodes, want);
  for (const auto& q : sectionQueries) {
    EXPECT_EQ(q.model, Obj(owner).modelRecord);
    EXPECT_EQ(q.pose, owner + 0x11C);
    ExpectVec(q.at, {0.5f, 0.25f, -0.5f});
    EXPECT_EQ(q.heading, 0x3456);
    EXPECT_EQ(q.second, 0u);
    EXPECT_EQ(q.scale, 2.0f);
  }
  // A triple's lines go from a to b's point, then from a to c's point.
  const Vec3f ta = Node(3 + 11), tb = Node(4 + 11), tc = Node(16 - 11);
  ExpectVec(emissions[25 + 4 * 30].at, ta);
  ExpectVec(emissions[25 + 4 * 30 + 1].at, {ta.x - (ta.x - tb.x) * 0.25f, ta.y - (ta.y - tb.y) * 0.25f,
                                            ta.z - (ta.z - tb.z) * 0.25f}, 1e-4f);
  ExpectVec(emissions[25 + 4 * 31 + 3].at, {ta.x - (ta.x - tc.x) * 0.75f, ta.y - (ta.y - tc.y) * 0.75f,
                                            ta.z - (ta.z - tc.z) * 0.75f}, 1e-4f);
  EXPECT_EQ(handleGets, 0);
}

TEST_F(NodeOutlineComponentTest, EachNodePointAsksTheOwnerInItsOrder) {
  const uint32_t o = Outline();
  EXPECT_TRUE(Update(0x250C9, o));
  const std::vector<std::string> all = Calls({"owner.", "render.", "section", "worldMatrix"});
  // The base point, the 75 cloud scales, then per node point 38, 15, 3, the model, the query, 7.
  const std::vector<std::string> head = {"worldMatrix", "owner.7"};
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 2), head);
  // The base point makes two calls and the 25 cloud particles two scale calls each, so the first
  // node point starts at index 52.
  EXPECT_EQ(std::vector<std::string>(all.begin() + 52, all.begin() + 58),
            (std::vector<std::string>{"owner.38", "owner.15", "owner.3", "render.1", "section", "owner.7"}));
}

TEST_F(NodeOutlineComponentTest, TheSecondCloudSetChangesOnlyTheCloud) {
  // Any nonzero value would select the second set.
  PlantU32(kOutlineTestAltCloud, 0x1234);
  const uint32_t o = Outline();
  EXPECT_TRUE(Update(0x250C9, o));
  // (0.25, -0.5, 0.75) * 5 * 2 = (2.5, -5, 7.5); away * 7 * 2.
  ExpectVec(emissions[0].at, {135.0f, 130.0f, 409.0f});
  // The speed factor -1 turns (2.5, -5, 7.5) around; reach has no part in the velocity.
  ExpectVec(emissions[0].velocity, {-2.5f, 5.0f, -7.5f});
  ExpectVec(emissions[25].at, Node(2));
}

TEST_F(NodeOutlineComponentTest, ALineAlwaysEmitsItsFirstParticleAndCoincidingNodesStayOnOnePoint) {
  // t goes from 0 straight to 2, past the end of 1, so each of the 32 lines emits just one
  // particle.
  PlantF32(0x1B4A24, 2.0f);  // a step past the end
  const uint32_t o = Outline();
  NodeOutlineComponent& n = memory::Ref<NodeOutlineComponent>(o);
  // Both ends of the first pair are now node 2, while the second pair still starts at node 3.
  n.pairs[0][1] = n.pairs[0][0];
  EXPECT_TRUE(Update(0x250C9, o));
  ASSERT_EQ(emissions.size(), 25u + 32u);
  ExpectVec(emissions[25].at, Node(2));
  ExpectVec(emissions[26].at, Node(3));

  PlantF32(0x1B4A24, 0.25f);
  // Emissions pile up across updates, so they are cleared to make index 25 the first line particle
  // again.
  emissions.clear();
  EXPECT_TRUE(Update(0x250C9, o));
  // Equal ends give a zero difference, so all four values of t land on the same point.
  for (int i = 0; i < 4; ++i) ExpectVec(emissions[25 + i].at, Node(2));
}

}  // namespace
}  // namespace components
