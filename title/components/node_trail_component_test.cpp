/*
 * Runs the trail's draw routine on a fake owner and checks the point pair it hands to the trail.
 * The fixture replaces the routine that adds a pair with one that records it, and the point
 * transform with plain row-vector arithmetic. One test covers a free owner, one an owner attached
 * to a parent, and one uses the same node twice on both paths. The recorded call lists also fix
 * the order in which owner, model, attachment and parent are asked.
 */
#include "title/components/node_trail_component.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using math::Vec3f;
using owner_effects_testing::OwnerEffectsTest;

// The arguments of one call to the routine that adds a pair, in the order they were passed.
struct NodeTrailPair {
  uint32_t trail;
  Vec3f a, b;
  float width;
};

class NodeTrailComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    PlantF32(0x1B5750, 2.0f);
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t t, float ax, float ay, float az, float bx, float by, float bz, float w) {
          calls.push_back("add");
          pairs.push_back({t, {ax, ay, az}, {bx, by, bz}, w});
        });
    // Nonzero, so the free path can be seen to pass the heading on while the attached path passes
    // 0.
    Obj(owner).heading = 0x2345;
    // Matrix43::TransformPoint: x row0 + y row1 + z row2 + row3.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
      // Copied before anything is written, so out and v may be the same address.
      const Vec3f p = memory::Ref<Vec3f>(v);
      float r[3];
      for (uint32_t k = 0; k < 3; ++k)
        r[k] = p.x * memory::LoadF32(m + 4 * k) + p.y * memory::LoadF32(m + 12 + 4 * k) +
               p.z * memory::LoadF32(m + 24 + 4 * k) + memory::LoadF32(m + 36 + 4 * k);
      memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
      return out;
    });
  }
  uint32_t Trail(int32_t first, int32_t second) {
    const uint32_t t = NewComponent(kNodeTrailComponentVtable, sizeof(NodeTrailComponent));
    NodeTrailComponent& r = memory::Ref<NodeTrailComponent>(t);
    r.firstNode = first, r.secondNode = second, r.trail = 0x5107, r.width = 0.75f;
    return t;
  }
  std::vector<NodeTrailPair> pairs;
};

TEST_F(NodeTrailComponentTest, AFreeOwnerAddsTheWorldPointsOfItsTwoNodes) {
  const uint32_t t = Trail(4, 7);
  Draw(0x23E61, t);
  // The calls for one node. The list is expected twice in full, because the owner and its render
  // object are asked again for the second node.
  const std::vector<std::string> node = {"owner.35", "model.7", "set.10", "owner.3", "owner.1", "owner.38",
                                         "render.1", "node"};
  std::vector<std::string> want = {"owner.37", "attach.9"};
  want.insert(want.end(), node.begin(), node.end());
  want.insert(want.end(), node.begin(), node.end());
  want.push_back("add");
  EXPECT_EQ(calls, want);
  ASSERT_EQ(nodeQueries.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(nodeQueries[i].node, i == 0 ? 4 : 7);
    EXPECT_EQ(nodeQueries[i].model, Obj(owner).modelRecord);
    EXPECT_EQ(nodeQueries[i].pose, Obj(owner).pose);
    EXPECT_EQ(nodeQueries[i].heading, 0x2345);
    ExpectVec(nodeQueries[i].at, {10, 20, 30});
    EXPECT_EQ(nodeQueries[i].second, 0u);
    EXPECT_EQ(nodeQueries[i].scale, 1.0f);
  }
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].trail, 0x5107u);
  ExpectVec(pairs[0].a, Placed(4, {10, 20, 30}));
  ExpectVec(pairs[0].b, Placed(7, {10, 20, 30}));
  EXPECT_EQ(pairs[0].width, 0.75f);
}

TEST_F(NodeTrailComponentTest, EqualNodeNumbersGiveEqualPoints) {
  const uint32_t t = Trail(9, 9);
  for (const uint8_t attached : {uint8_t(0), uint8_t(1)}) {
    // The recorder keeps its pairs between the two passes, and each pass expects exactly one.
    pairs.clear();
    Obj(Obj(owner).attachment).attached = attached;
    // Only the attached pass reads this handle; a free owner's parent is not looked up.
    memory::Store32(Obj(Obj(owner).attachment).parentHandle, MakeObject("parent"));
    Draw(0x23E61, t);
    ASSERT_EQ(pairs.size(), 1u);
    ExpectVec(pairs[0].a, pairs[0].b);
  }
}

TEST_F(NodeTrailComponentTest, AnAttachedOwnerTakesThePairInTheParentsFrameWithTheFirstPointStretched) {
  const uint32_t parent = MakeObject("parent");
  // The rows are (0, 1, 0), (-1, 0, 0), (0, 0, 1) and the translation, so a point (x, y, z) goes
  // to (100 - y, 200 + x, 300 + z).
  const float m[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300};  // a quarter turn, then (100, 200, 300)
  for (int i = 0; i < 12; ++i) Obj(Obj(parent).mount).mountMatrix[i] = m[i];
  Obj(Obj(owner).attachment).attached = 1;
  memory::Store32(Obj(Obj(owner).attachment).parentHandle, parent);
  const uint32_t t = Trail(4, 7);
  Draw(0x23E61, t);
  // Both node queries come before the attachment is asked for the parent, and the mount's matrix
  // is fetched once for both points.
  EXPECT_EQ(calls, (std::vector<std::string>{"owner.37", "attach.9", "owner.38", "render.1", "node", "owner.38",
                                             "render.1", "node", "owner.37", "attach.5", "parent.36",
                                             "parent:mount.11", "add"}));
  // No pose, position or heading goes into these queries, so the placement comes from the parent's
  // matrix alone.
  for (const auto& q : nodeQueries) {
    EXPECT_EQ(q.model, Obj(owner).modelRecord);
    EXPECT_EQ(q.pose, 0u);
    EXPECT_EQ(q.heading, 0);
    ExpectVec(q.at, {0, 0, 0});
    EXPECT_EQ(q.second, 0u);
    EXPECT_EQ(q.scale, 1.0f);
  }
  // Node 4 (6.25, 0, 7) -> (100, 206.25, 307); node 7 (10.75, -1.5, 10) -> (101.5, 210.75, 310);
  // the first point twice as far from the second.
  ASSERT_EQ(pairs.size(), 1u);
  // From the second point, (-1.5, -4.5, -3) leads to the first. Doubled to (-3, -9, -6) and added
  // to (101.5, 210.75, 310), it gives this point.
  ExpectVec(pairs[0].a, {98.5f, 201.75f, 304.0f});
  ExpectVec(pairs[0].b, {101.5f, 210.75f, 310.0f});
  EXPECT_EQ(pairs[0].width, 0.75f);
}

}  // namespace
}  // namespace components
