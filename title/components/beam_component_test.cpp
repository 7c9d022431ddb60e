/*
 * Checks the two-armed beam's draw and update against planted constants and scripted random
 * numbers. The fixture plants the floats and the texture word, and a helper builds a beam with
 * simple coordinates, so expected positions can be worked out by hand. Each test runs a routine by
 * its address and then inspects what the base fixture recorded: sprites, emissions, angles and the
 * order of calls. Random values must be queued before the update runs, in the order it consumes
 * them.
 */
#include "title/components/beam_component.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

class BeamComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // The steps fix the counts used below: with an end of 1, a step of 0.25 gives four line
    // particles and 0.5 gives two sprites per arm.
    PlantFloats({{0x1B58FC, 2.0f}, {0x1B58F8, 4.0f}, {0x1B4790, 0.25f}, {0x1B4FE0, 3.0f}, {0x1B3D70, 1.0f},
                 {0x1B4A68, 0.625f}, {0x1B58F4, 1.75f}, {0x1B4F1C, 0.5f}});
    PlantU32(0x2C2FD8, 0x6060);
  }
  uint32_t Beam() {
    const uint32_t b = NewComponent(kBeamComponentVtable, sizeof(BeamComponent));
    BeamComponent& r = memory::Ref<BeamComponent>(b);
    r.ringCentre[0] = {1, 2, 3}, r.ringCentre[1] = {-1, -2, -3};
    // Arm 0 runs to the target along (8, 4, 0) and arm 1 along (0, 0, -8), so a mix-up of arms
    // shows in the positions.
    r.start[0] = {0, 0, 0}, r.start[1] = {8, 4, 8};
    r.target = {8, 4, 0};
    return b;
  }
};

TEST_F(BeamComponentTest, TheDrawJoinsBothStartPointsToTheTargetWithSprites) {
  const uint32_t b = Beam();
  Draw(0x25AD1, b);
  ASSERT_EQ(sprites.size(), 4u);  // t = 0 and 0.5 on each arm
  const Vec3f want[] = {{0, 0, 0}, {4, 2, 0}, {8, 4, 8}, {8, 4, 4}};
  for (int i = 0; i < 4; ++i) {
    const auto& s = sprites[i];
    ExpectVec({s.x, s.y, s.z}, want[i]);
    ExpectSpriteStyle(s, {0.625f, 1.75f, 25, 200, 50, 12, 0x6060, 0, 6});
  }
}

TEST_F(BeamComponentTest, AnUpdateRingsCloudsLinesAndABurstWithItsDrawsInOrder) {
  const uint32_t b = Beam();
  // Arm 0 takes 0x1000 to 0x5000 and arm 1 takes 0x6000 to 0xA000, all below the folding limit.
  for (uint32_t i = 0; i < 10; ++i) randoms.push_back(0x1000 * (i + 1));
  for (int i = 0; i < 10; ++i) vectors.push_back({0.0f, 0.0f, 1.0f});   // clouds
  // Not unit length on purpose of the check: x carries the round number, so a particle's velocity
  // tells which draw it came from.
  for (int i = 0; i < 15; ++i) vectors.push_back({float(i), 1.0f, 0.0f});  // bursts
  EXPECT_TRUE(Update(0x25BDA, b));
  EXPECT_TRUE(randoms.empty());
  // Per arm: 5 ring, 5 cloud, 4 line particles; then 15 rounds of 3.
  ASSERT_EQ(emissions.size(), 2u * 14u + 45u);
  std::vector<std::string> arm;
  for (int i = 0; i < 5; ++i) arm.insert(arm.end(), {"random", "sin", "cos", "emit"});
  for (int i = 0; i < 5; ++i) arm.insert(arm.end(), {"unit", "emit"});
  for (int i = 0; i < 4; ++i) arm.push_back("emit");
  std::vector<std::string> want = arm;
  want.insert(want.end(), arm.begin(), arm.end());
  for (int i = 0; i < 15; ++i) want.insert(want.end(), {"unit", "emit", "emit", "emit"});
  EXPECT_EQ(calls, want);
  // Ring particle 0 of arm 0: angle 0x1000, radius 2 around (1, 2, 3).
  const double a = Radians(0x1000);
  ExpectVec(emissions[0].at, {float(1 + 2 * std::cos(a)), float(2 + 2 * std::sin(a)), 3.0f}, 1e-5f);
  EXPECT_EQ(emissions[0].def, kBeamComponentTemplate);
  // Particles emitted still carry this velocity address; the burst check below expects a different
  // one.
  EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
  ExpectVec(emissions[5].at, {0, 0, 4});  // cloud around the start
  // The line: (0, 0, 0) to (8, 4, 0) by quarters.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(emissions[10 + i].def, kBeamComponentLineTemplate);
    ExpectVec(emissions[10 + i].at, {2.0f * float(i), 1.0f * float(i), 0.0f});
  }
  ExpectVec(emissions[14].at, {-1 + 2 * float(std::cos(Radians(0x6000))), -2 + 2 * float(std::sin(Radians(0x6000))),
                               -3}, 1e-5f);
  // Burst round 2: three particles at the target with (2, 1, 0) * 3.
  for (int k = 0; k < 3; ++k) {
    // The two arms fill indices 0 to 27, so round 2 starts at 28 + 6 = 34.
    const FxEmission& e = emissions[28 + 2 * 3 + k];
    ExpectVec(e.at, {8, 4, 0});
    ExpectVec(e.velocity, {6, 3, 0});
    EXPECT_NE(e.velocityAt, 0x2AFA3Cu);
    EXPECT_EQ(e.def, kBeamComponentTemplate);
  }
  EXPECT_TRUE(deleted.empty());
}

TEST_F(BeamComponentTest, RingAnglesFoldTheTopTwoValuesOntoZeroAndOne) {
  const uint32_t b = Beam();
  // Only the first five values belong to arm 0. Each shows up twice in the angles, once for the
  // sine and once for the cosine.
  randoms = {0xFFFE, 0xFFFF, 0xFFFD, 0, 0x8000, 1, 2, 3, 4, 5};
  EXPECT_TRUE(Update(0x25BDA, b));
  EXPECT_EQ(std::vector<uint16_t>(angles.begin(), angles.begin() + 10),
            (std::vector<uint16_t>{0, 0, 1, 1, 0xFFFD, 0xFFFD, 0, 0, 0x8000, 0x8000}));
}

TEST_F(BeamComponentTest, AStartPointOnTheTargetPutsItsWholeLineThere) {
  const uint32_t b = Beam();
  // With start equal to target the difference is zero, yet the loop still runs over all its
  // fractions.
  memory::Ref<BeamComponent>(b).start[0] = {8, 4, 0};
  randoms = std::deque<uint32_t>(10, 7);
  EXPECT_TRUE(Update(0x25BDA, b));
  for (int i = 0; i < 4; ++i) ExpectVec(emissions[10 + i].at, {8, 4, 0});
  Draw(0x25AD1, b);
  ExpectVec({sprites[0].x, sprites[0].y, sprites[0].z}, {8, 4, 0});
  ExpectVec({sprites[1].x, sprites[1].y, sprites[1].z}, {8, 4, 0});
}

}  // namespace
}  // namespace components
