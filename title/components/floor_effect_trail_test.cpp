/*
 * Checks the trail routine by calling it at its guest address with fakes for the owner, the
 * trigonometry, the floor lookup, the template choice and the emitter. The planted constants and
 * fake answers are simple numbers, so positions can be worked out by hand and compared exactly.
 * Emit writes the two end points and makes the call; the fakes then leave their records in
 * normalised, probes, selected, emissions and log. Those records pile up over repeated calls, so a
 * test that loops clears the ones it compares.
 */
#include "title/components/floor_effect_trail.h"

#include <cmath>
#include <vector>

#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kFloorTestEmitTrailAt = 0x28FDC;
// The template and the level are arbitrary marks that the fakes compare or store but do not follow
// as addresses.
constexpr uint32_t kFloorTestDef = 0x00C0FFEE;
constexpr uint32_t kFloorTestLevel = 0x00BEEF00;
constexpr uint32_t kFloorTestLitDef = 0x2C11E8;
constexpr uint32_t kFloorTestShadedDef = 0x2C1240;
constexpr uint32_t kFloorTestStill = 0x2AFA3C;

// Position and velocity are copied during the call, because the routine overwrites its points
// between emissions. The velocity's address is kept as well, to tell the fixed vector from the
// computed one.
struct FloorEmission {
  uint32_t def;
  Vec3f at, velocity;
  uint32_t velocityAddress;
  float age;
};

class FloorEffectTrailTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B49DC, 1.5f);    // K_width
    PlantF32(0x1B59A8, 2.0f);    // K_rise
    PlantF32(0x1B3D48, 0.5f);    // K_min
    PlantF32(0x1B49F4, 2.0f);    // K_back
    PlantF32(0x1B4B2C, 0.25f);   // K_probe
    PlantF32(0x1B4994, 0.125f);  // K_lift
    PlantF32(0x1B4944, 2.0f);    // K_step
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(0x2AFD54, kFloorTestLevel);
    // The heading is the same 0x1234 that the sine and cosine fakes insist on receiving.
    Answers(0, 3, owner, uint16_t(0x1234));
    Fake<Thiscall, double(uint32_t)>(OwnerSlot(5), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("width");
      return width;
    });
    Fake<Thiscall, double(uint32_t)>(OwnerSlot(7), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("height");
      return 3.0;
    });
    // Sine 0 here and cosine -1 below make the side vector (sin a, -cos a, 0) equal to (0, 1, 0),
    // so the edges differ in y alone.
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
      EXPECT_EQ(a, 0x1234);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
      EXPECT_EQ(a, 0x1234);
      return -1.0;
    });
    // Normalises in place and hands a copy to the result.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t result) {
      normalised.push_back(memory::Ref<Vec3f>(v));
      Vec3f& u = memory::Ref<Vec3f>(v);
      const double n = std::sqrt(double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z);
      u = {float(u.x / n), float(u.y / n), float(u.z / n)};
      memory::Ref<Vec3f>(result) = u;
      return result;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    });
    // The floor height depends on x alone: at x = 1 it is 101, at x = 3 it is 103. A line along x
    // therefore gets a different floor at each step, and a vertical one the same floor throughout.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float y, float z,
                                                                              float radius) {
      EXPECT_EQ(level, kFloorTestLevel);
      EXPECT_EQ(radius, 0.25f);
      probes.push_back({x, y, z});
      log.push_back("floor");
      return 100.0 + x;
    });
    // The test lines run at y = 2, so the edge at y = 5 gets the first template and the edge at y
    // = -1 the second. A point exactly at 2 gets the second.
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [this](uint32_t p) {
      selected.push_back(memory::Ref<Vec3f>(p));
      return memory::Ref<Vec3f>(p).y > 2.0f ? kFloorTestLitDef : kFloorTestShadedDef;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), v, age});
    });
    start = Alloc(12);
    end = Alloc(12);
  }
  void Emit(const Vec3f& from, const Vec3f& to) {
    memory::Ref<Vec3f>(start) = from;
    memory::Ref<Vec3f>(end) = to;
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kFloorTestEmitTrailAt, kFloorTestDef, owner, start, end);
  }

  // What the owner's slot 5 answers, read at call time so that a test can change it before Emit.
  // With the planted factor 1.5, the value 2 puts the edges 3 away from the line.
  double width = 2.0;
  uint32_t start = 0, end = 0;
  std::vector<Vec3f> normalised, probes, selected;
  std::vector<FloorEmission> emissions;
};

TEST_F(FloorEffectTrailTest, FourEffectsPerStepOnTheFloorUnderEachEdge) {
  const uint32_t esp = c.esp;
  Emit({1.0f, 2.0f, 10.0f}, {9.0f, 2.0f, 10.0f});
  EXPECT_EQ(c.esp, esp);  // the caller pops the four words
  ASSERT_EQ(normalised.size(), 1u);
  EXPECT_EQ(normalised[0].x, 0.0f);  // (sin a, -cos a, 0)
  EXPECT_EQ(normalised[0].y, 1.0f);
  EXPECT_EQ(normalised[0].z, 0.0f);
  // len 8, step 2: t = 0, 2, 4, 6; the strip starts rise = 3 x 2 above the floor and tapers
  // by 6 / 8 per unit of t; the side is (0, 1, 0) x 2 x 1.5.
  const float ts[] = {0.0f, 2.0f, 4.0f, 6.0f};
  // One floor lookup serves both edges of a step, so four steps make 4 lookups but 16 emissions.
  ASSERT_EQ(probes.size(), 4u);
  ASSERT_EQ(emissions.size(), 16u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const float t = ts[i];
    EXPECT_EQ(probes[i].x, 1.0f + t);
    EXPECT_EQ(probes[i].y, 2.0f);
    // The lookup keeps the line's own z of 10 although the floor found is above 100.
    EXPECT_EQ(probes[i].z, 10.0f);
    const float h = 101.0f + t;
    // For i = 1, t is 2 and h is 103, so z is 103 + 6 - 1.5 = 107.5.
    const float z = h + 6.0f - t * 0.75f;
    // Within a step the order is surface effect on the far and near y edge, then the caller's
    // template on the same two edges.
    const FloorEmission* e = &emissions[4 * i];
    EXPECT_EQ(e[0].def, kFloorTestLitDef);
    EXPECT_EQ(e[1].def, kFloorTestShadedDef);
    EXPECT_EQ(e[2].def, kFloorTestDef);
    EXPECT_EQ(e[3].def, kFloorTestDef);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(e[k].at.x, 1.0f + t);
      EXPECT_EQ(e[k].age, 0.0f);
    }
    EXPECT_EQ(e[0].at.y, 5.0f);
    EXPECT_EQ(e[1].at.y, -1.0f);
    EXPECT_EQ(e[2].at.y, 5.0f);
    EXPECT_EQ(e[3].at.y, -1.0f);
    EXPECT_EQ(e[0].at.z, z);
    EXPECT_EQ(e[1].at.z, z);
    EXPECT_EQ(e[2].at.z, h + 0.125f);
    EXPECT_EQ(e[3].at.z, h + 0.125f);
    // The surface effects move back along the line and up; the caller's stay put.
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(e[k].velocity.x, -2.0f);
      EXPECT_EQ(e[k].velocity.y, 0.0f);
      EXPECT_EQ(e[k].velocity.z, 2.0f);
    }
    EXPECT_EQ(e[2].velocityAddress, kFloorTestStill);
    EXPECT_EQ(e[3].velocityAddress, kFloorTestStill);
    // Two choices are made per step, so step i owns entries 2i and 2i + 1, and each was made at
    // its own edge.
    EXPECT_EQ(selected[2 * i].y, 5.0f);
    EXPECT_EQ(selected[2 * i + 1].y, -1.0f);
  }
}

TEST_F(FloorEffectTrailTest, StepsRunWhileBelowTheLengthAndNotAtIt) {
  struct Case {
    float length;
    size_t steps;
    float last;
  };
  // Lengths 8 and 2 are multiples of the step 2, so t lands exactly on the length and that step is
  // dropped. Length 9 still fits t = 8, and 7 stops after 6.
  const Case cases[] = {{8.0f, 4, 6.0f}, {9.0f, 5, 8.0f}, {7.0f, 4, 6.0f}, {2.0f, 1, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    probes.clear();
    emissions.clear();
    Emit({1.0f, 2.0f, 10.0f}, {1.0f + k.length, 2.0f, 10.0f});
    ASSERT_EQ(probes.size(), k.steps);
    EXPECT_EQ(probes.back().x, 1.0f + k.last);
    EXPECT_EQ(emissions.size(), 4 * k.steps);
  }
}

TEST_F(FloorEffectTrailTest, ALineNoLongerThanTheMinimumMakesNoQueryAtAll) {
  // The lengths are 0.5, 0.25 and 0 against a minimum of 0.5, so a line of exactly the minimum is
  // refused too.
  const Vec3f to[] = {{1.5f, 2.0f, 10.0f}, {1.25f, 2.0f, 10.0f}, {1.0f, 2.0f, 10.0f}};
  for (const Vec3f& e : to) {
    SCOPED_TRACE(e.x);
    log.clear();
    Emit({1.0f, 2.0f, 10.0f}, e);
    EXPECT_TRUE(probes.empty());
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(emissions.empty());
    // Nothing after the length: not the owner's height either.
    EXPECT_EQ(log, std::vector<std::string>{"width"});
  }
}

TEST_F(FloorEffectTrailTest, AZeroWidthPutsBothEdgesTogetherAndStillEmitsFour) {
  width = 0.0;
  Emit({1.0f, 2.0f, 10.0f}, {5.0f, 2.0f, 10.0f});
  // Length 4 with step 2 gives t = 0 and 2, two steps of four emissions; coinciding edges are not
  // merged.
  ASSERT_EQ(emissions.size(), 8u);
  for (const FloorEmission& e : emissions) EXPECT_EQ(e.at.y, 2.0f);
  EXPECT_EQ(emissions[0].at.z, emissions[1].at.z);
}

TEST_F(FloorEffectTrailTest, TheProbeFollowsTheLineButTheStripFollowsTheFloor) {
  // A line that rises: the probe point rises with it, the effects keep to the floor.
  Emit({1.0f, 2.0f, 10.0f}, {1.0f, 2.0f, 10.0f + 4.0f});
  // The line is 4 long and vertical, so it takes two steps with x, and thus the faked floor
  // height, unchanged.
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[1].z, 12.0f);
  // h = 101: t = 2 gives 101 + 6 - 2 x 1.5.
  EXPECT_EQ(emissions[4].at.z, 104.0f);
}

}  // namespace
}  // namespace components
