/*
 * Drives the ring's update through its guest address 0x25E48 and checks what it emits, what it
 * answers and when it deletes the component. A test plants a component with Ring, runs updates on
 * it, then reads the lists of emissions, angles, calls and deletions kept by the fixture. Those
 * lists grow from update to update, so a test that starts a second case clears the ones it is
 * about to compare. After the first test the angle step stays at 0x8000, two particles to a ring,
 * which RingRadii relies on.
 */
#include "title/components/expanding_ring_component.h"

#include <cmath>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

class ExpandingRingComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // Update reads both only for the last ring: the pull-back in steps, and the speed as a
    // multiple of the step.
    PlantFloats({{0x1B4788, 1.5f}, {0x1B4944, 2.5f}});
  }
  uint32_t Ring(float maximum, float radius, float step, int32_t angleStep, int32_t period, uint8_t shrinking) {
    const uint32_t r = NewComponent(kExpandingRingComponentVtable, sizeof(ExpandingRingComponent));
    ExpandingRingComponent& e = memory::Ref<ExpandingRingComponent>(r);
    // RingRadii subtracts this centre's x of 100, so the two must change together.
    e.centre = {100, 200, 5}, e.maximum = maximum, e.radius = radius, e.step = step, e.angleStep = angleStep;
    e.period = period, e.particle = 0x2AF000, e.counter = 0, e.shrinking = shrinking;
    return r;
  }
  // The radii of the rings fired with two particles each, from the particles at angle 0.
  std::vector<float> RingRadii() const {
    std::vector<float> out;
    // At angle 0 the cosine is 1, so x is 100 plus the radius, sign included. Rings of any other
    // particle count would break the stride of two.
    for (size_t i = 0; i < emissions.size(); i += 2) out.push_back(emissions[i].at.x - 100.0f);
    return out;
  }
};

TEST_F(ExpandingRingComponentTest, TheAngleStepSetsTheParticlesOfARing) {
  struct Case {
    int32_t step;
    std::vector<uint16_t> angles;
  };
  // Angles stop below 0xFFFE, so a step of 0x5555 ends before 0xFFFF and gives three particles,
  // not a fourth almost on top of the first.
  for (const Case& k : {Case{0x4000, {0, 0x4000, 0x8000, 0xC000}}, Case{0x8000, {0, 0x8000}},
                        Case{0x5555, {0, 0x5555, 0xAAAA}}}) {
    emissions.clear(), angles.clear(), calls.clear();
    const uint32_t r = Ring(100, 2, 1, k.step, 1, 0);
    EXPECT_TRUE(Update(0x25E48, r));
    ASSERT_EQ(emissions.size(), k.angles.size()) << k.step;
    std::vector<uint16_t> sines;
    // Each particle logs its sine angle and then its cosine angle, so the even entries are the
    // sines.
    for (size_t i = 0; i < angles.size(); i += 2) sines.push_back(angles[i]);
    EXPECT_EQ(sines, k.angles);
    for (size_t i = 0; i < calls.size(); i += 3)
      EXPECT_EQ((std::vector<std::string>(calls.begin() + long(i), calls.begin() + long(i) + 3)),
                (std::vector<std::string>{"sin", "cos", "emit"}));
    for (size_t i = 0; i < emissions.size(); ++i) {
      const double a = Radians(k.angles[i]);
      const FxEmission& e = emissions[i];
      // The radius is still 2 here, as it grows only after the ring is out.
      ExpectVec(e.at, {float(100 + 2 * std::cos(a)), float(200 + 2 * std::sin(a)), 5.0f}, 1e-4f);
      ExpectVec(e.velocity, {float(std::cos(a)), float(std::sin(a)), 0.0f}, 1e-6f);
      EXPECT_EQ(e.def, 0x2AF000u);
      EXPECT_EQ(e.age, 0.0f);
    }
  }
}

TEST_F(ExpandingRingComponentTest, RingsComeEveryPeriodUpdatesAndOnlyThoseUpdatesAnswerOne) {
  const uint32_t r = Ring(100, 0, 1, 0x8000, 3, 0);
  std::vector<bool> answers;
  for (int i = 0; i < 6; ++i) answers.push_back(Update(0x25E48, r));
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_EQ(emissions.size(), 4u);
  const uint32_t every = Ring(100, 0, 1, 0x8000, 1, 0);
  emissions.clear();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x25E48, every));
  EXPECT_EQ(emissions.size(), 6u);
}

TEST_F(ExpandingRingComponentTest, AGrowingRingEndsWithAFasterLastRingPulledBackBySteps) {
  const uint32_t r = Ring(4, 0, 2, 0x8000, 1, 0);  // a radius equal to the maximum still rings
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Update(0x25E48, r));
    EXPECT_TRUE(deleted.empty());
  }
  // This update fires the ring at 4, grows the radius to 6 and fires the last ring too, so three
  // updates give four rings.
  EXPECT_TRUE(Update(0x25E48, r));
  EXPECT_EQ(deleted, std::vector<uint32_t>{r});
  // Rings at 0, 2, 4, then the last at 6 - 1.5 * 2 = 3 moving at 2 * 2.5 = 5.
  EXPECT_EQ(RingRadii(), (std::vector<float>{0, 2, 4, 3}));
  ASSERT_EQ(emissions.size(), 8u);
  ExpectVec(emissions[6].velocity, {5, 0, 0});
  ExpectVec(emissions[7].velocity, {-5, 0, 0}, 1e-5f);
  ExpectVec(emissions[0].velocity, {1, 0, 0});

  // A maximum below the step still fires the ring at 0 before the last one.
  emissions.clear(), deleted.clear();
  const uint32_t small = Ring(1, 0, 2, 0x8000, 1, 0);
  EXPECT_TRUE(Update(0x25E48, small));
  EXPECT_EQ(deleted, std::vector<uint32_t>{small});
  EXPECT_EQ(RingRadii(), (std::vector<float>{0, -1}));  // 2 - 1.5 * 2 = -1: on the far side
  EXPECT_EQ(emissions.size(), 4u);
}

TEST_F(ExpandingRingComponentTest, AShrinkingRingEndsAfterTheRingAtItsLastPositiveRadius) {
  const uint32_t r = Ring(4, 4, 2, 0x8000, 1, 1);
  EXPECT_TRUE(Update(0x25E48, r));
  EXPECT_TRUE(deleted.empty());
  // The radius goes from 2 to 0 after this ring, which deletes the component with no extra fast
  // ring.
  EXPECT_TRUE(Update(0x25E48, r));
  EXPECT_EQ(deleted, std::vector<uint32_t>{r});
  EXPECT_EQ(RingRadii(), (std::vector<float>{4, 2}));
  EXPECT_EQ(emissions.size(), 4u);
}

}  // namespace
}  // namespace components
