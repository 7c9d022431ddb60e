#include "title/components/quad_ring_outlines.h"

#include <cmath>
#include <vector>

#include "title/components/state_marker_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kQuadTestDrawAt = 0x2AB7C;
constexpr uint32_t kRingTestDrawAt = 0x2B37C;
constexpr uint32_t kOutlineTestOverlay = 0x2C44EC;
constexpr uint32_t kOutlineTestHeroes[2] = {0x44A88C, 0x44A944};

struct OutlineEmission {
  uint32_t def;
  Vec3f at, velocity;
  float age;
};

class OutlineTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(
        0xCFC81, [this](uint32_t object, int32_t node, uint32_t first, uint32_t second) {
          EXPECT_EQ(object, owner);
          nodesAsked.push_back(node);
          memory::Ref<Vec3f>(first) = FirstPoint(node);
          memory::Ref<Vec3f>(second) = {float(node), 1.0f, 2.0f};
        });
    Fake<Cdecl, bool(int32_t)>(0x22D9F, [this](int32_t percent) {
      EXPECT_EQ(percent, 20);
      const bool yes = !chances.empty() && chances.front();
      if (!chances.empty()) chances.erase(chances.begin());
      return yes;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), age});
    });
  }
  // Node n's first point: the corners of a 16 x 8 rectangle for 0 to 3, a ring beyond.
  static Vec3f FirstPoint(int32_t node) {
    static const Vec3f corners[8] = {{0, 0, 0}, {16, 0, 0}, {0, 8, 0}, {16, 8, 0},
                                     {32, 0, 4}, {48, 0, 4}, {32, 8, 4}, {48, 8, 4}};
    return corners[node & 7];
  }
  std::vector<int32_t> nodesAsked;
  std::vector<bool> chances;
  std::vector<OutlineEmission> emissions;
};

class QuadOutlineTest : public OutlineTest {
 protected:
  void SetUp() override {
    OutlineTest::SetUp();
    PlantF32(0x1B4A04, 0.5f);    // the push along E1
    PlantF32(0x1B4A24, 0.25f);   // the push along E2; also the nearest age
    PlantF32(0x1B49F4, 2.0f);    // the corner speed
    PlantF32(0x1B4A38, 1.5f);    // the age beyond every range
    PlantF32(0x1B59D0, 100.0f);  // the far range
    PlantF32(0x1B4990, 0.75f);   // its age
    PlantF32(0x1B478C, 50.0f);   // the middle range
    PlantF32(0x1B47B0, 0.5f);    // its age
    PlantF32(0x1B4948, 10.0f);   // the near range
    PlantF32(0x1B4A20, 0.0625f); // the step along the edges
    for (int h = 0; h < 2; ++h) {
      hero[h] = MakeObject(1 + h, 64);
      PlantU32(kOutlineTestHeroes[h], hero[h]);
      FakePosition(1 + h, {float(100 * (h + 1)), 0, 0});
    }
    FakePosition(0, {1, 2, 3});
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(memory::Ref<Vec3f>(a).x, 1.0f);  // the owner's position first
      distancesAsked.push_back(memory::Ref<Vec3f>(b).x);
      return memory::Ref<Vec3f>(b).x == 100.0f ? d0 : d1;
    });
    quad = MakeComponent(sizeof(TypedComponentK));
    memory::Ref<TypedComponentK>(quad).activeFlag = 1;
    memory::Ref<TypedComponentK>(quad).startValue = 9.0f;
  }
  QuadOutlineCorners& Corners() { return memory::Ref<QuadOutlineCorners>(quad + 20); }
  void Draw() { Call<Thiscall, void(uint32_t)>(kQuadTestDrawAt, quad); }

  uint32_t hero[2] = {}, quad = 0;
  double d0 = 500.0, d1 = 500.0;
  std::vector<float> distancesAsked;
};

TEST_F(QuadOutlineTest, TheFirstFrameCapturesTheCornersAndTurnsTheSecondPointsIntoVelocities) {
  Draw();
  EXPECT_EQ(nodesAsked, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(memory::Ref<TypedComponentK>(quad).activeFlag, 0);
  const QuadOutlineCorners& q = Corners();
  EXPECT_EQ(q.edge1.x, 16.0f);  // A1 - A0
  EXPECT_EQ(q.edge2.x, 0.0f);   // A3 - A1
  EXPECT_EQ(q.edge2.y, 8.0f);
  // U = E1 x 0.5 = (8, 0, 0); W = E2 x 0.25 = (0, 2, 0); B = 2 x (n, 1, 2) -/+ U -/+ W.
  const float bx[4] = {0 - 8, 2 + 8, 4 - 8, 6 + 8};
  const float by[4] = {2 - 2, 2 - 2, 2 + 2, 2 + 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.second[i].x, bx[i]) << i;
    EXPECT_EQ(q.second[i].y, by[i]) << i;
    EXPECT_EQ(q.second[i].z, 4.0f) << i;
    EXPECT_EQ(q.first[i].x, FirstPoint(i).x) << i;
  }
  // Later frames keep the captured corners.
  nodesAsked.clear();
  Draw();
  EXPECT_TRUE(nodesAsked.empty());
}

TEST_F(QuadOutlineTest, EightyTwoEmissionsAlongTheFourEdgesPlusTheRandomDoubles) {
  Draw();
  ASSERT_EQ(emissions.size(), 82u);
  for (const OutlineEmission& e : emissions) {
    EXPECT_EQ(e.def, kQuadOutlineDef);
    EXPECT_EQ(e.age, 1.5f);
  }
  // First pass: A0 -> along E1 x 1/16, emitting before each of its 21 steps; A2 alongside.
  EXPECT_EQ(emissions[0].at.x, 0.0f);
  EXPECT_EQ(emissions[0].velocity.x, -8.0f);
  EXPECT_EQ(emissions[1].at.y, 8.0f);  // from A2
  EXPECT_EQ(emissions[1].velocity.x, -4.0f);
  EXPECT_EQ(emissions[40].at.x, 20 * 1.0f);  // the 21st step: A0 + 20 x E1 / 16
  EXPECT_EQ(emissions[40].velocity.x, -8.0f + 20 * (18.0f / 16));
  EXPECT_EQ(emissions[41].at.y, 8.0f);
  EXPECT_EQ(emissions[41].velocity.x, -4.0f + 20 * (18.0f / 16));
  // Second pass: stepping before emitting, from A0 and A1 along E2 x 1/16.
  EXPECT_EQ(emissions[42].at.x, 0.0f);
  EXPECT_EQ(emissions[42].at.y, 0.5f);
  EXPECT_EQ(emissions[42].velocity.y, 0.0f + 4.0f / 16);
  EXPECT_EQ(emissions[43].at.x, 16.0f);
  EXPECT_EQ(emissions[43].at.y, 0.5f);
  EXPECT_EQ(emissions[81].at.y, 10.0f);  // 20 steps of 0.5
  EXPECT_EQ(emissions[81].at.x, 16.0f);
  // A 20 percent chance doubles both emissions of a step.
  emissions.clear();
  chances = {false, true};
  Draw();
  ASSERT_EQ(emissions.size(), 84u);
  EXPECT_EQ(emissions[2].at.x, emissions[4].at.x);
  EXPECT_EQ(emissions[3].at.y, emissions[5].at.y);
}

TEST_F(QuadOutlineTest, TheNearerHeroChoosesTheStartAgeAndTheThresholdsAreInclusive) {
  struct Case {
    double d0, d1;
    float age;
  };
  const Case cases[] = {
      {500, 500, 1.5f},  {100, 500, 0.75f}, {100.5, 500, 1.5f}, {500, 50, 0.5f},
      {50.5, 99, 0.75f}, {10, 500, 0.25f},  {500, 9, 0.25f},    {10.5, 500, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d0 * 1000 + k.d1);
    d0 = k.d0;
    d1 = k.d1;
    emissions.clear();
    distancesAsked.clear();
    Draw();
    EXPECT_EQ(memory::Ref<TypedComponentK>(quad).startValue, k.age);
    EXPECT_EQ(emissions.front().age, k.age);
    EXPECT_EQ(distancesAsked, (std::vector<float>{100.0f, 200.0f}));
  }
  // A player without a hero is beyond every range.
  PlantU32(kOutlineTestHeroes[1], 0);
  d0 = 500;
  d1 = 1;
  distancesAsked.clear();
  Draw();
  EXPECT_EQ(distancesAsked, std::vector<float>{100.0f});
  EXPECT_EQ(memory::Ref<TypedComponentK>(quad).startValue, 1.5f);
}

TEST_F(QuadOutlineTest, AFrontEndScreenStopsItAndDefersTheCapture) {
  PlantU32(kOutlineTestOverlay, 1);
  Draw();
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(nodesAsked.empty());
  EXPECT_EQ(memory::Ref<TypedComponentK>(quad).activeFlag, 1);
  EXPECT_EQ(memory::Ref<TypedComponentK>(quad).startValue, 9.0f);
  PlantU32(kOutlineTestOverlay, 0);
  Draw();
  EXPECT_EQ(nodesAsked.size(), 4u);
  EXPECT_EQ(emissions.size(), 82u);
}

class RingOutlineTest : public OutlineTest {
 protected:
  void SetUp() override {
    OutlineTest::SetUp();
    PlantF32(0x1B5794, 0.5f);   // away from the opposite node
    PlantF32(0x1B5790, 0.25f);  // the node's second point
    PlantF32(0x1B49C0, 0.25f);  // the step to the next node
    ring = MakeComponent(sizeof(DefinitionModeComponent));
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kRingTestDrawAt, ring); }
  uint32_t ring = 0;
};

TEST_F(RingOutlineTest, TheColourIndexChoosesTheTemplate) {
  struct Case {
    int32_t index;
    uint32_t def;
  };
  const Case cases[] = {{0, 0x2AF6C8}, {1, 0x2AF720}, {2, 0x2AF778}, {3, 0x2AF7D0},
                        {4, 0x2AF670}, {-1, 0x2AF670}, {0x7FFFFFFF, 0x2AF670}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    memory::Ref<DefinitionModeComponent>(ring).definitionMode = k.index;
    emissions.clear();
    Draw();
    ASSERT_EQ(emissions.size(), 48u);
    for (const OutlineEmission& e : emissions) EXPECT_EQ(e.def, k.def);
  }
}

TEST_F(RingOutlineTest, EachNodeEmitsAtItselfAndFiveTimesTowardTheNext) {
  Draw();
  ASSERT_EQ(nodesAsked.size(), 24u);
  EXPECT_EQ(std::vector<int32_t>(nodesAsked.begin(), nodesAsked.begin() + 3), (std::vector<int32_t>{0, 4, 1}));
  EXPECT_EQ(std::vector<int32_t>(nodesAsked.end() - 3, nodesAsked.end()), (std::vector<int32_t>{7, 3, 0}));
  ASSERT_EQ(emissions.size(), 48u);
  // Node 0: V = (A0 - A4) x 0.5 + (0, 1, 2) x 0.25 = (-16, 0.25, -1.5); the steps of
  // (A1 - A0) x 0.25 = (4, 0, 0).
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(emissions[k].at.x, 4.0f * float(k)) << k;
    EXPECT_EQ(emissions[k].velocity.x, -16.0f) << k;
    EXPECT_EQ(emissions[k].velocity.y, 0.25f) << k;
    EXPECT_EQ(emissions[k].velocity.z, -1.5f) << k;
    EXPECT_EQ(emissions[k].age, 0.0f) << k;
  }
  // Node 7 (48, 8, 4): away from node 3 (16, 8, 0), towards node 0.
  EXPECT_EQ(emissions[42].at.x, 48.0f);
  EXPECT_EQ(emissions[42].velocity.x, 16.0f + 7 * 0.25f);
  EXPECT_EQ(emissions[47].at.x, 48.0f - 5 * 12.0f);
  EXPECT_EQ(emissions[47].at.z, 4.0f - 5 * 1.0f);
  // The chance repeats one step's emission.
  emissions.clear();
  chances = {false, true};
  Draw();
  ASSERT_EQ(emissions.size(), 49u);
  EXPECT_EQ(emissions[2].at.x, emissions[3].at.x);
}

TEST_F(RingOutlineTest, AFrontEndScreenStopsIt) {
  PlantU32(kOutlineTestOverlay, 1);
  Draw();
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(nodesAsked.empty());
}

}  // namespace
}  // namespace components
