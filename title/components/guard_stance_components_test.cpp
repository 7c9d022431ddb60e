/*
 * Runs the guard stance updates, the node burst and the shield's draw at their guest addresses,
 * and checks what reaches the guest helpers they call. The fixture plants the float constants and
 * an owner at (10, 20, 30) with radius 1.5 and height 4, then replaces helpers with fakes that log
 * to shared vectors. A test builds a component with a chosen flag byte, calls the routine, and
 * reads the logs and the count left in the flags. The logs keep growing within a test, so a test
 * that runs several cases clears the ones it compares whole.
 */
#include "title/components/guard_stance_components.h"

#include <string>
#include <utility>
#include <vector>

#include "title/components/entries.h"
#include "title/components/test_guard_owner.h"

namespace components {
namespace {

using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kStanceTestGameTick = 0x2AFD58;
constexpr uint32_t kStanceTestStill = 0x2AFA3C;

// Expected numbers in the tests follow from the values planted here, so changing one constant or
// owner field shifts results in several tests. Half the height of 4 added to z 30, for example, is
// the 32 that the aura and shard tests expect.
class GuardStanceTest : public hit_testing::GuardOwnerTest {
 protected:
  void SetUp() override {
    GuardOwnerTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A68, 2.0f);    // K_spark
    PlantF32(0x1B5974, 0.5f);    // K_hand
    PlantF32(0x1B49F4, 4.0f);    // K_near
    PlantF32(0x1B47FC, -1.0f);   // K_nearlimit
    PlantF32(0x1B59A0, 2.0f);    // K_spread
    PlantF32(0x1B49D8, 3.0f);    // K_shard
    // Three different components, so a velocity copied from this vector can be told from a zero or
    // a drawn one; the aura test recognises it by y = 0.25.
    memory::Ref<math::Vec3f>(kStanceTestStill) = {0.125f, 0.25f, 0.375f};
    memory::Ref<math::Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    memory::StoreF32(owner + TestObjectFields::kRadius, 1.5f);
    memory::StoreF32(owner + TestObjectFields::kHeight, 4.0f);
    drawObject = MakeMember(hit_testing::kDrawKind);
    memory::Store32(owner + kGuardOwnerDrawObject, drawObject);
    // Directions are handed out in turn from units and wrap at its end. The position in the cycle
    // survives from one update to the next, so a test that needs a known first direction depends
    // on how many were drawn before.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      memory::Ref<math::Vec3f>(out) = units[unitDraws++ % units.size()];
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t p, uint32_t d) {
      calls.push_back("group-transform");
      groupAt = g;
      // Both vectors are copied during the call, because the guest memory behind p and d may be
      // reused once the caller returns.
      groupOrigin = memory::Ref<math::Vec3f>(p);
      groupDirection = memory::Ref<math::Vec3f>(d);
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) {
      EXPECT_EQ(g, groupAt);  // the group just pointed
      calls.push_back("group-begin");
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) { calls.push_back("group-end " + std::to_string(h)); });
    Fake<Cdecl, uint8_t(uint32_t)>(0x5E5C9, [this](uint32_t h) {
      calls.push_back("group-valid " + std::to_string(h));
      return uint8_t(groupValid);
    });
  }
  // The flag byte is stored after the component is made, so a test can start at any count without
  // a hit handler: 0x01 | (3 << 1) is active with a count of 3.
  uint32_t Stance(uint32_t size, uint8_t flags) {
    const uint32_t k = MakeComponent(size, owner);
    memory::Store8(k + 12, flags);
    return k;
  }
  // The record argument 0x77 is a filler; no test here looks at what an update does with it.
  bool Update(uint32_t at, uint32_t k) { return Call<Thiscall, bool(uint32_t, uint32_t)>(at, k, 0x77u); }
  uint32_t Count(uint32_t k) { return (memory::Load8(k + 12) >> 1) & 7; }

  uint32_t drawObject = 0, groupAt = 0;
  std::vector<math::Vec3f> units{{-0.75f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  size_t unitDraws = 0;
  math::Vec3f groupOrigin{}, groupDirection{};
  bool groupValid = true;
};

// Hand 1 is expected to read nodes 0 and 4, while 2 and 3 both read nodes 1 and 5. The sparks
// start at the midpoint of the pair: (12, 20, 30) and (16, 20, 32) give (14, 20, 31).
TEST_F(GuardStanceTest, TheNodeBurstEmitsTenSparksOutwardFromBetweenItsTwoNodes) {
  const std::vector<math::Vec3f> nodePoints = {{12.0f, 20.0f, 30.0f}, {10.0f, 24.0f, 30.0f}, {}, {},
                                               {16.0f, 20.0f, 32.0f}, {10.0f, 26.0f, 34.0f}};
  std::vector<int32_t> nodes;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [&](uint32_t out, uint32_t o, int32_t node) {
    EXPECT_EQ(o, owner);
    nodes.push_back(node);
    memory::Ref<math::Vec3f>(out) = nodePoints[size_t(node)];
    return out;
  });
  // One direction for each outcome of the outward turn. The first points outward and is only
  // doubled; the second, (-1, 0, 0.5), points inward and is negated before doubling, giving (2, 0,
  // -1); the third is at right angles and must keep its sign.
  units = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f}};
  const uint32_t k = Stance(16, 0x19);
  Call<Thiscall, void(uint32_t, int32_t)>(kVariantSwapEmitNodeSparksAt, k, 1);
  EXPECT_EQ(nodes, (std::vector<int32_t>{0, 4}));
  ASSERT_EQ(emitted.size(), 10u);
  for (const hit_testing::Emission& s : emitted) {
    EXPECT_EQ(s.def, 0x2AF250u);
    EXPECT_EQ(s.at.x, 14.0f);  // halfway from node 0 to node 4
    EXPECT_EQ(s.at.z, 31.0f);
    EXPECT_EQ(s.age, 0.0f);
  }
  EXPECT_EQ(emitted[0].velocity.x, 2.0f);
  EXPECT_EQ(emitted[1].velocity.x, 2.0f);  // turned outward
  EXPECT_EQ(emitted[1].velocity.z, -1.0f);
  EXPECT_EQ(emitted[2].velocity.y, 2.0f);  // across the outward direction: kept
  nodes.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(kVariantSwapEmitNodeSparksAt, k, 2);
  Call<Thiscall, void(uint32_t, int32_t)>(kVariantSwapEmitNodeSparksAt, k, 3);
  EXPECT_EQ(nodes, (std::vector<int32_t>{1, 5, 1, 5}));
  // Index 10 is the first spark of the second call, since the ten from hand 1 are still in the
  // list. Its y is the middle of 24 and 26.
  EXPECT_EQ(emitted[10].at.y, 25.0f);
}

TEST_F(GuardStanceTest, TheAuraFillsAHalfShellInFrontAndFlashesWhileItsCountRuns) {
  const uint32_t k = Stance(sizeof(GuardAuraComponent), 0x01);
  // 0x0603 is 1539 in decimal, which is how the handle appears in the logged calls.
  memory::Ref<GuardAuraComponent>(k).particles.group = 0x0603;
  // With a count of 0 there is one emission for each of the 150 points. The group has to be
  // pointed and begun before the first and ended after the last, which the front, second and back
  // log entries check.
  EXPECT_TRUE(Update(0x280D3, k));
  EXPECT_EQ(groupAt, k + 0x10);
  EXPECT_EQ(groupOrigin.x, 10.0f);
  EXPECT_EQ(groupOrigin.z, 32.0f);  // raised by half the height
  EXPECT_EQ(groupDirection.y, 1.0f);
  EXPECT_EQ(calls.front(), "group-transform");
  EXPECT_EQ(calls[1], "group-begin");
  EXPECT_EQ(calls.back(), "group-end 1539");
  ASSERT_EQ(emitted.size(), 150u);
  // Behind the heading (0, +x): turned to the front, then spread by twice the width.
  EXPECT_EQ(emitted[0].def, 0x2AF2A8u);
  // The drawn (-0.75, 0.5, 0) is negated as a whole, not just in x, and scaled by 2 * 1.5 = 3:
  // 0.75 * 3 = 2.25 and -0.5 * 3 = -1.5. The owner's own position is not added in.
  EXPECT_EQ(emitted[0].at.x, 2.25f);
  EXPECT_EQ(emitted[0].at.y, -1.5f);
  EXPECT_EQ(emitted[0].velocity.y, 0.25f);
  EXPECT_EQ(emitted[1].at.z, 4.0f);  // raised by the height
  // A count of 3: two emissions each, and one step down.
  emitted.clear();
  memory::Store8(k + 12, 0x01 | (3 << 1));
  EXPECT_TRUE(Update(0x280D3, k));
  ASSERT_EQ(emitted.size(), 300u);
  EXPECT_EQ(emitted[0].def, 0x2AF300u);
  EXPECT_EQ(emitted[1].def, 0x2AF358u);
  // The flash's second emission shares the first one's position but has its own velocity: the next
  // drawn direction (0, 0, 1) at length 2, instead of the planted still vector.
  EXPECT_EQ(emitted[1].velocity.z, 2.0f);
  EXPECT_EQ(emitted[1].at.x, 2.25f);
  EXPECT_EQ(Count(k), 2u);
}

TEST_F(GuardStanceTest, AnAuraOutOfGuardFollowsTheOwnerUntilItsGroupIsGone) {
  const uint32_t k = Stance(sizeof(GuardAuraComponent), 0x01);
  memory::Ref<GuardAuraComponent>(k).particles.group = 0x0603;
  // Outside guard the aura is not deleted at once. It emits nothing more but keeps moving its
  // group with the owner, and goes away when the group handle is no longer valid.
  memory::Store32(owner + kGuardOwnerMode, 14);
  EXPECT_TRUE(Update(0x280D3, k));
  // The whole log is compared, so validity must be asked before the group is moved, and no begin
  // or end may happen on this path.
  EXPECT_EQ(calls, (std::vector<std::string>{"group-valid 1539", "group-transform"}));
  EXPECT_EQ(groupOrigin.z, 32.0f);
  EXPECT_TRUE(emitted.empty());
  groupValid = false;
  EXPECT_FALSE(Update(0x280D3, k));
  EXPECT_EQ(deleted, std::vector<uint32_t>{k});
}

TEST_F(GuardStanceTest, TheTintFlashesForItsCountThenDimsNearOtherObjects) {
  std::vector<std::vector<float>> queries;
  uint32_t hits = 0;
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
      0xE3573, [&](float x, float y, float z, uint32_t h, float r, float w, uint32_t a, uint32_t m, uint32_t list,
                   uint32_t b, float cc, uint32_t d, uint32_t e2, uint32_t f) {
        queries.push_back({x, y, z, float(int32_t(h)), r, w, float(a), float(m), float(b), cc, float(d | e2 | f)});
        // A nonzero list head is how the query reports that something was found; leaving it alone
        // means an empty result.
        if (hits) memory::Store32(list, Alloc(16));
      });
  std::vector<uint32_t> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(memory::Load32(head));
    return 0u;
  });
  const uint32_t render = Member(owner, TestObjectFields::kRender);
  // A count of 2 makes the first update a flash: colour 0xFF000000 and a step down to 1. The cases
  // below store 0x01 to start from a count of 0.
  const uint32_t k = Stance(16, 0x01 | (2 << 1));
  SetHeading(owner, 0x2000);
  EXPECT_TRUE(Update(0x28402, k));
  EXPECT_EQ(colours, std::vector<uint32_t>{0xFF000000});
  EXPECT_EQ(Count(k), 1u);
  EXPECT_EQ(drawObjectCalls, std::vector<uint32_t>{drawObject});
  struct Case {
    uint32_t colour, hits;
    size_t queries;
    std::vector<uint32_t> set;
  };
  // The top byte of the current colour decides whether a query is made: 0x64 still asks, 0x65 does
  // not. A hit writes 0x64000000 and so drops the low three bytes, while a query without hits
  // leaves the colour as it was.
  const Case cases[] = {{0x64123456, 1, 1, {0x64000000}}, {0x64123456, 0, 1, {}}, {0x65000000, 1, 0, {}},
                        {0x00FFFFFF, 1, 1, {0x64000000}}};
  for (const Case& t : cases) {
    memory::Store8(k + 12, 0x01);
    memory::Store32(render + TestMemberFields::kColour, t.colour);
    colours.clear();
    queries.clear();
    released.clear();
    hits = t.hits;
    EXPECT_TRUE(Update(0x28402, k));
    EXPECT_EQ(queries.size(), t.queries);
    EXPECT_EQ(colours, t.set);
    // The list must be released once for each query, also when nothing was found, and not at all
    // when no query ran.
    EXPECT_EQ(released.size(), t.queries);
  }
  ASSERT_FALSE(queries.empty());
  // The queries left here come from the last case. 8192 is the heading 0x2000, and the sixth value
  // is the planted K_nearlimit of -1.
  EXPECT_EQ(queries[0], (std::vector<float>{10.0f, 20.0f, 30.0f, 8192.0f, 6.0f, -1.0f, 0.0f, 16.0f, 0.0f, 0.0f, 0.0f}));
  colours.clear();
  memory::Store32(owner + kGuardOwnerMode, 2);
  EXPECT_FALSE(Update(0x28402, k));
  EXPECT_EQ(colours, std::vector<uint32_t>{0});
  EXPECT_EQ(deleted, std::vector<uint32_t>{k});
}

TEST_F(GuardStanceTest, TheGrowthRaisesItsValueAtFourTicksThenHolds) {
  const uint32_t k = Stance(sizeof(GuardGrowComponent), 0x01);
  // Gives 102, 104, 106 and 108, the same spacing that ConstructHeroTimer writes when the tick is
  // 100.
  for (int32_t i = 0; i < 4; ++i) memory::Ref<GuardGrowComponent>(k).stageEnds[i] = 102 + 2 * i;
  // Each stage ends a tick before its end tick (101, 103, 105, 107); the fourth stage holds.
  const std::pair<uint32_t, size_t> ticks[] = {{100, 0}, {101, 1}, {101, 1}, {102, 1}, {103, 2},
                                               {104, 2}, {107, 3}, {900, 4}, {901, 4}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.first);
    PlantU32(kStanceTestGameTick, t.first);
    EXPECT_TRUE(Update(0x28632, k));
    EXPECT_EQ(renderValues.size(), t.second);
  }
  EXPECT_EQ(renderValues, (std::vector<uint32_t>{4, 8, 16, 32}));
  EXPECT_EQ(Count(k), 4u);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(GuardStanceTest, AGrowthThatEndsMayLeaveOneOrTwoShards) {
  struct Spawn {
    math::Vec3f at, direction;
    float scale;
    std::vector<uint32_t> parts;
    float e, f;
  };
  std::vector<Spawn> spawned;
  Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
      0x9CAAD, [&](uint32_t p, uint32_t d, float s, uint32_t a, uint32_t b, uint32_t cc, uint32_t dd, float e2,
                   float f) {
        spawned.push_back({memory::Ref<math::Vec3f>(p), memory::Ref<math::Vec3f>(d), s, {a, b, cc, dd}, e2, f});
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [](uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.5f, -0.5f, -1.0f};
    return out;
  });
  struct Case {
    std::vector<uint32_t> draws;
    size_t shards;
  };
  // The first draw decides whether there are shards and the second how many: 3 gives two and 2
  // gives one. 104 passes where 105 fails, and a failed first draw must not use up a second one.
  const Case cases[] = {{{104, 3}, 2}, {{0x10000 | 200, 2}, 1}, {{105, 3}, 0}, {{199, 0}, 0}};
  for (const Case& t : cases) {
    spawned.clear();
    renderValues.clear();
    randoms = t.draws;
    draws = 0;
    const uint32_t k = Stance(sizeof(GuardGrowComponent), 0x01);
    // Set again for each case, so that the zero checked after the update was written by that
    // update and not left from the case before.
    memory::Store8(owner + kGuardOwnerGrowing, 1);
    memory::Store32(owner + kGuardOwnerMode, 9);
    EXPECT_FALSE(Update(0x28632, k));
    memory::Store32(owner + kGuardOwnerMode, 15);
    EXPECT_EQ(memory::Load8(owner + kGuardOwnerGrowing), 0);
    EXPECT_EQ(renderValues, std::vector<uint32_t>{0});
    EXPECT_EQ(draws, t.shards ? 2u : 1u);
    ASSERT_EQ(spawned.size(), t.shards);
    for (const Spawn& s : spawned) {
      // (cos 0 + 0.5 * 2, sin 0 - 0.5 * 2, |-1 * 2|) = (2, -1, 2): a third of it times 3.
      EXPECT_EQ(s.direction.x, 2.0f);
      EXPECT_EQ(s.direction.y, -1.0f);
      EXPECT_EQ(s.direction.z, 2.0f);
      EXPECT_EQ(s.at.z, 32.0f);
      EXPECT_EQ(s.scale, 1.0f);
      EXPECT_EQ(s.parts, (std::vector<uint32_t>{0x1B5978, 0x1B5984, 0x1B598C, 0x1B5998}));
      EXPECT_EQ(s.e, 0.0f);
      EXPECT_EQ(s.f, 0.0f);
    }
    // The deleted list is not cleared between cases, so its last entry is the one to compare.
    EXPECT_EQ(deleted.back(), k);
  }
}

TEST_F(GuardStanceTest, TheShieldIsDrawnInFrontOfNodeOneTurnedUpright) {
  const uint32_t k = Stance(sizeof(ShieldModelComponent), 0x01);
  memory::Ref<ShieldModelComponent>(k).model = 0x7100;
  memory::Ref<ShieldModelComponent>(k).item = 0x7200;
  SetHeading(owner, 0x4000);
  // The fields sit at bits 1, 9 and 17, with bits 0 and 24 set around them to catch a wrong shift
  // or mask. The third field must stop at bit 23: read eight bits wide, it would come out as 255
  // instead of 127.
  memory::Store32(drawObject + 8, (0x11u << 1) | (0x22u << 9) | (0x7Fu << 17) | 0x01000001u);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    calls.push_back("direction");
    const int32_t h = int16_t(memory::Load16(o + 4));
    memory::Ref<math::Vec3f>(out) = {float(Cos16(h)), float(Sin16(h)), 0.0f};
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t, int32_t node) {
    calls.push_back("node " + std::to_string(node));
    memory::Ref<math::Vec3f>(out) = {5.0f, 6.0f, 7.0f};
    return out;
  });
  uint32_t matrix = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x3769C, [&](uint32_t m, float x, float y, float z) {
    calls.push_back("translate");
    matrix = m;
    EXPECT_EQ(x, 5.0f);
    // At heading 0x4000 the faked direction is (0, 1, 0); node y 6 less half of that is 5.5, while
    // x and z stay as the node gave them.
    EXPECT_EQ(y, 5.5f);
    EXPECT_EQ(z, 7.0f);
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
    EXPECT_EQ(m, matrix);
    calls.push_back("rotate " + std::to_string(axis) + " " + std::to_string(angle));
    return m;
  });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t p) {
    calls.push_back("offsets " + std::to_string(memory::Load16(p)) + " " + std::to_string(memory::Load16(p + 2)) + " " +
                    std::to_string(memory::Load16(p + 4)) + " " + std::to_string(memory::Load16(p + 6)));
  });
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t level) { calls.push_back("level " + std::to_string(level)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t item, float x, float y, float z, uint32_t unused, uint32_t m,
                   uint32_t pose, uint32_t lo, uint32_t hi) {
        calls.push_back("draw");
        EXPECT_EQ(model, 0x7100u);
        EXPECT_EQ(item, 0x7200u);
        EXPECT_EQ(x, 10.0f);
        EXPECT_EQ(y, 20.0f);
        EXPECT_EQ(z, 30.0f);
        EXPECT_EQ(unused, 0u);
        EXPECT_EQ(m, matrix);
        EXPECT_EQ(pose, 0u);
        // The AND is all ones just when both words are, so one check covers the two.
        EXPECT_EQ(lo & hi, 0xFFFFFFFFu);
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [&] { calls.push_back("load-settings"); });
  Fake<Cdecl, uint32_t()>(0x55F14, [&] {
    calls.push_back("reset-state");
    return 0u;
  });
  Call<Thiscall, void(uint32_t)>(0x288CB, k);
  EXPECT_EQ(drawObjectCalls, std::vector<uint32_t>{drawObject});
  // The order matters as much as the entries: the matrix is translated before it is turned about
  // axis 2 by the heading and then about axis 1 by a quarter turn, and the state calls must follow
  // the draw.
  EXPECT_EQ(calls, (std::vector<std::string>{"direction", "node 1", "translate", "rotate 2 16384", "rotate 1 16384",
                                             "offsets 17 34 127 0", "level 64", "draw", "load-settings",
                                             "reset-state"}));
}

TEST_F(GuardStanceTest, ThePulseDoublesToTenTwentyFourThenHoldsWhileTheOwnerGuards) {
  const uint32_t k = Stance(16, 0x01);
  memory::Store32(owner + kGuardOwnerNextMode, 3);  // the stance effects look at the mode only
  // Seven updates but five values: once the count is 5, the last two write nothing and still
  // return true.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Update(0x28B4E, k));
  EXPECT_EQ(renderValues, (std::vector<uint32_t>{64, 128, 256, 512, 1024}));
  EXPECT_EQ(Count(k), 5u);
  memory::Store32(owner + kGuardOwnerMode, 16);
  EXPECT_FALSE(Update(0x28B4E, k));
  EXPECT_EQ(renderValues.back(), 0u);
  EXPECT_EQ(deleted, std::vector<uint32_t>{k});
}

TEST_F(GuardStanceTest, TheFlinchWatchLivesWhileActiveAndGuarding) {
  const uint32_t k = Stance(16, 0x01);
  memory::Store32(owner + kGuardOwnerNextMode, 3);
  EXPECT_TRUE(Update(0x28CBD, k));
  // 0x0E is a count of 7 with the active bit clear. A running count must not keep the component
  // alive, even though the owner is still guarding.
  memory::Store8(k + 12, 0x0E);
  EXPECT_FALSE(Update(0x28CBD, k));
  EXPECT_EQ(deleted, std::vector<uint32_t>{k});
}

}  // namespace
}  // namespace components
