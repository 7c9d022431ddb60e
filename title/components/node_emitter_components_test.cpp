/*
 * Runs the two updates through their entry addresses on records built in guest memory, then checks
 * what they emit, query, delete and leave in their counters. The base fixture supplies the owner
 * with its parts, and logs slot calls, node queries and emissions in the order they happen. Each
 * test fills a record by hand, often close to a step or a wrap, so that a few updates reach the
 * case it wants. Random draws are queued in randoms beforehand, one for each particle the emitter
 * lets out.
 */
#include "title/components/node_emitter_components.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using math::Vec3f;
using owner_effects_testing::OwnerEffectsTest;

class NodeEmitterComponentsTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // Values with short binary fractions keep the expected positions exact. The glide step is
    // chosen for that too, so late substeps give fractions above 1: 17 * 0.125 = 2.125.
    PlantFloats({{0x1B49FC, 0.5f}, {0x1B5900, 0.125f}});
    Obj(owner).scale = 2.0;
    Obj(owner).heading = 0x1357;
    // Takes the place of the node position lookup used by the gliding mode, answering from World
    // so that both ends of a glide are known.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t n, uint32_t out) {
      calls.push_back("nodeWorld");
      EXPECT_EQ(o, owner);
      memory::Ref<Vec3f>(out) = World(n);
    });
  }
  // Each coordinate changes by a different amount per node (8, -4, 16), so a swapped axis or a
  // wrong node shows in the result.
  static Vec3f World(int32_t n) { return {8.0f * float(n), -4.0f * float(n), 100.0f + 16.0f * float(n)}; }
  uint32_t Emitter(int32_t period, int32_t counter) {
    const uint32_t e = NewComponent(kNodeEmitterComponentVtable, sizeof(NodeEmitterComponent));
    NodeEmitterComponent& r = memory::Ref<NodeEmitterComponent>(e);
    r.particle = 0x2AEC78, r.kind = 2, r.node = 6, r.period = period, r.counter = counter;
    return e;
  }
  uint32_t Cycle(int32_t mode, int32_t first, int32_t end, int32_t current, int32_t substep) {
    const uint32_t n = NewComponent(kNodeCycleComponentVtable, sizeof(NodeCycleComponent));
    NodeCycleComponent& r = memory::Ref<NodeCycleComponent>(n);
    r.first = first, r.end = end, r.current = current, r.substep = substep, r.mode = mode;
    return n;
  }
};

// With period 1 each draw leaves remainder 0 and the next update counts to 1 again, so three
// updates use up all three draws.
TEST_F(NodeEmitterComponentsTest, AnEmitterWithPeriodOneEmitsAheadOfItsNodeOnEveryUpdate) {
  const uint32_t e = Emitter(1, 0);
  randoms = {5, 9, 13};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x25943, e));
  EXPECT_TRUE(randoms.empty());
  EXPECT_EQ(memory::Ref<NodeEmitterComponent>(e).counter, 0);
  ASSERT_EQ(emissions.size(), 3u);
  // Node 6 at the owner's position, then half its direction (0.5, -6, 2) further.
  const Vec3f p = Placed(6, {10, 20, 30});
  ExpectVec(emissions[0].at, {p.x + 0.25f, p.y - 3.0f, p.z + 1.0f});
  EXPECT_EQ(emissions[0].def, 0x2AEC78u);
  EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
  EXPECT_EQ(emissions[0].age, 0.0f);
  const auto& q = nodeQueries[0];
  EXPECT_EQ(q.model, Obj(owner).modelRecord);
  EXPECT_EQ(q.pose, Obj(owner).pose);
  EXPECT_EQ(q.heading, 0x1357);
  EXPECT_EQ(q.node, 6);
  EXPECT_NE(q.second, 0u);
  EXPECT_EQ(q.scale, 2.0f);
  // One update makes exactly these 15 calls. The order is part of what is tested, so reading an
  // owner slot earlier or later in Update fails here.
  const std::vector<std::string> one = {"owner.35", "model.7", "owner.15", "set.10", "owner.3", "owner.1",
                                        "owner.38", "render.1", "node", "emit", "random", "owner.38", "render.7",
                                        "owner.37", "attach.5"};
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 15), one);
}

// The counter goes 2, 3 without a particle, then 4, which emits and draws 7. The draw of 8 leaves
// 0.
TEST_F(NodeEmitterComponentsTest, TheNextParticleComesAfterTheDrawnRemainderOfThePeriod) {
  const uint32_t e = Emitter(4, 2);
  randoms = {7};  // 7 mod 4 = 3: the next update emits again
  EXPECT_TRUE(Update(0x25943, e));
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(Update(0x25943, e));
  EXPECT_EQ(emissions.size(), 1u);
  EXPECT_EQ(memory::Ref<NodeEmitterComponent>(e).counter, 3);
  randoms = {8};
  EXPECT_TRUE(Update(0x25943, e));
  EXPECT_EQ(emissions.size(), 2u);
  EXPECT_EQ(memory::Ref<NodeEmitterComponent>(e).counter, 0);
}

TEST_F(NodeEmitterComponentsTest, AnEmitterEndsWhenItsRenderPartCountsOrItsOwnerHangsOnAParent) {
  struct Case {
    int32_t count;
    uint32_t parent;
    bool ends;
  };
  // Period 9 from counter 0 keeps the emitter silent, leaving the end conditions alone to decide.
  // The parent handle is just compared with 0, so 0x4321 needs no object behind it. A count of -1
  // shows that the comparison is signed.
  for (const Case& k : {Case{1, 0, true}, Case{0, 0x4321, true}, Case{0, 0, false}, Case{-1, 0, false}}) {
    deleted.clear();
    Obj(Obj(owner).render).renderCount = k.count;
    memory::Store32(Obj(Obj(owner).attachment).parentHandle, k.parent);
    const uint32_t e = Emitter(9, 0);
    EXPECT_EQ(Update(0x25943, e), !k.ends) << k.count;
    EXPECT_EQ(deleted, k.ends ? std::vector<uint32_t>{e} : std::vector<uint32_t>{});
  }
}

// Eight updates at two per step give four steps. The first lands on node 4, since the cycle moves
// before it emits.
TEST_F(NodeEmitterComponentsTest, ACycleOfParticlesStepsEverySecondUpdateAndWrapsAtTheEnd) {
  const uint32_t n = Cycle(0, 3, 5, 3, 0);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Update(0x26020, n));
  std::vector<int32_t> nodes;
  for (const auto& q : sectionQueries) nodes.push_back(q.node);
  EXPECT_EQ(nodes, (std::vector<int32_t>{4, 3, 4, 3}));
  ASSERT_EQ(emissions.size(), 4u);
  ExpectVec(emissions[0].at, Placed(4, {10, 20, 30}));
  ExpectVec(emissions[1].at, Placed(3, {10, 20, 30}));
  EXPECT_EQ(emissions[0].def, kNodeCycleParticleTemplate);
  EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
  const auto& q = sectionQueries[0];
  EXPECT_EQ(q.model, Obj(owner).modelRecord);
  EXPECT_EQ(q.pose, Obj(owner).pose);
  ExpectVec(q.at, {10, 20, 30});
  EXPECT_EQ(q.heading, 0x1357);
  EXPECT_EQ(q.second, 0u);
  EXPECT_EQ(q.scale, 2.0f);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 10),
            (std::vector<std::string>{"owner.35", "model.7", "owner.38", "owner.1", "owner.15", "owner.3", "set.10",
                                      "render.1", "section", "emit"}));
}

TEST_F(NodeEmitterComponentsTest, ACycleOfSectionBitsStepsEveryFourthUpdateWithTheNodeMod32) {
  const uint32_t n = Cycle(1, 30, 34, 31, 0);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(Update(0x26020, n));
  // Nodes 32, 33, then 34 wraps to 30.
  EXPECT_EQ(Words("render.8"), (std::vector<uint32_t>{1u, 2u, 1u << 30}));
  EXPECT_TRUE(emissions.empty());
}

// Starting at substep 16 reaches the step on the second update. The fraction is not clamped, so
// the first particle lies 2.125 of the way from node 3 towards node 4, beyond it. On the third,
// World(2) = (16, -8, 132) plus 0.125 of (8, -4, 16) gives (17, -8.5, 134).
TEST_F(NodeEmitterComponentsTest, AGlidingParticleMovesFromNodeToNodeAndWrapsBeforeTheLastNode) {
  const uint32_t n = Cycle(2, 2, 5, 3, 16);
  EXPECT_TRUE(Update(0x26020, n));  // substep 17 between nodes 3 and 4
  EXPECT_TRUE(Update(0x26020, n));  // 18: on to node 4, which is the last but one: back to 2
  EXPECT_TRUE(Update(0x26020, n));  // substep 1 between 2 and 3
  ASSERT_EQ(emissions.size(), 3u);
  const Vec3f a = World(3), b = World(4);
  ExpectVec(emissions[0].at, {a.x + (b.x - a.x) * 2.125f, a.y + (b.y - a.y) * 2.125f, a.z + (b.z - a.z) * 2.125f});
  ExpectVec(emissions[1].at, World(2));
  ExpectVec(emissions[2].at, {16.0f + 1.0f, -8.0f - 0.5f, 132.0f + 2.0f});
  EXPECT_EQ(emissions[2].def, kNodeCycleGlideTemplate);
  EXPECT_EQ(emissions[2].velocityAt, 0x2AFA3Cu);

  // A range of one step keeps gliding from its first node to the next.
  emissions.clear();
  // Substep 17 becomes 18 and steps to node 8, which is not below 8 - 1, so the cycle returns to 7
  // with fraction 0.
  const uint32_t one = Cycle(2, 7, 8, 7, 17);
  EXPECT_TRUE(Update(0x26020, one));
  EXPECT_EQ(memory::Ref<NodeCycleComponent>(one).current, 7);
  ExpectVec(emissions[0].at, World(7));
}

// An unknown mode still returns true, and its substep stays where it was.
TEST_F(NodeEmitterComponentsTest, ACycleOfAnotherModeDoesNothing) {
  const uint32_t n = Cycle(3, 2, 5, 3, 1);
  EXPECT_TRUE(Update(0x26020, n));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Ref<NodeCycleComponent>(n).substep, 1);
}

}  // namespace
}  // namespace components
