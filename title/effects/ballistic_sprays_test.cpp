#include "title/effects/ballistic_sprays.h"

#include <vector>

#include "title/effects/test_effect_fakes.h"

namespace effects {
namespace {

using effect_testing::EffectFakes;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kSprayDef = 0x44AA00;
// 16-bit draws that map to -1, -0.5, 0, 0.5 with the draw scale planted below.
constexpr uint32_t kMinusOne = 0, kMinusHalf = 16384, kZero = 32768, kHalf = 49152;

class BallisticSpraysTest : public EffectFakes {
 protected:
  void SetUp() override {
    EffectFakes::SetUp();
    PlantF32(0x1B5894, 1.0f / 32768);  // draw scale
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);          // the object sampler's scale
    PlantF32(0x1B83DC, 2.0f);          // start speed per size
    PlantF32(0x1B83D8, 0.5f);          // jitter per size
    PlantF32(0x1B58D0, 1.0f);          // gravity per step
    PlantF32(0x1B4FD4, 5.0f);          // largest scaled size
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4B28, 1.0f);          // points per size
    PlantF32(0x1B58B4, 0.125f);        // step of the scaled spray's parameter
  }
  void Script(std::initializer_list<uint32_t> draws) { script16.insert(script16.end(), draws); }
  // Calls the points spray and returns what its count slot holds afterwards.
  int32_t Points(int32_t count, int32_t steps) {
    const uint32_t esp = c.esp;
    Call<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
        0x406BD, 10.0f, 20.0f, 30.0f, 3.0f, count, steps, kSprayDef, 1.0f, 0.0f, 0.0f);
    return int32_t(memory::Load32(esp - 40 + 16));
  }
  float Scaled(float size) {
    const uint32_t esp = c.esp;
    Call<Cdecl, void(float, float, float, float, uint32_t, float, float, float)>(0x4087C, 1.0f, 2.0f, 3.0f, size,
                                                                                 kSprayDef, 0.0f, 0.0f, 0.0f);
    return memory::LoadF32(esp - 32 + 12);
  }
};

TEST_F(BallisticSpraysTest, PointsFlyUnderGravityAndEmitOnEveryStep) {
  // Two start velocities, then one jitter sample for each point and step.
  Script({kHalf, kZero, kZero, kZero, kMinusHalf, kZero});
  for (int i = 0; i < 6; ++i) Script({kZero, kZero, kHalf});
  EXPECT_EQ(Points(2, 3), 2);
  EXPECT_EQ(draws, 24);
  ASSERT_EQ(emissions.size(), 6u);
  struct Expected {
    Vec3f at;
    float parameter;
  } expected[] = {
      {{14, 20, 30}, 0.0f},      {{11, 17, 30}, 0.0f},       // origin + start velocity
      {{18, 20, 29}, 1.0f / 3},  {{12, 14, 29}, 1.0f / 3},
      {{22, 20, 27}, 2.0f / 3},  {{13, 11, 27}, 2.0f / 3},   // never reaches 1
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(emissions[i].def, kSprayDef);
    EXPECT_EQ(emissions[i].at.x, expected[i].at.x);
    EXPECT_EQ(emissions[i].at.y, expected[i].at.y);
    EXPECT_EQ(emissions[i].at.z, expected[i].at.z);
    EXPECT_FLOAT_EQ(emissions[i].preAge, expected[i].parameter);
    EXPECT_EQ(emissions[i].velocity.z, 0.75f);  // jitter (0, 0, 0.5) times size 3 times 0.5
    EXPECT_EQ(emissions[i].velocity.x, 0.0f);
  }
}

TEST_F(BallisticSpraysTest, CountsAboveTheLimitAreCutAndWrittenBack) {
  struct Case {
    int32_t count, steps;
    int32_t slot;
    size_t emitted;
    int drawn;
  } cases[] = {
      {500, 1, 120, 120, 720},
      {120, 1, 120, 120, 720},
      {121, 1, 120, 120, 720},
      {4, 0, 4, 0, 12},   // no steps: the start velocities are still drawn
      {4, -2, 4, 0, 12},
      {0, 5, 0, 0, 0},
      {-3, 5, -3, 0, 0},
  };
  // Every sample is accepted at once: (0, 0, 0.5).
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    emissions.clear();
    draws = 0;
    script16.clear();
    for (int i = 0; i < 1000; ++i) Script({kZero, kZero, kHalf});
    EXPECT_EQ(Points(k.count, k.steps), k.slot);
    EXPECT_EQ(emissions.size(), k.emitted);
    EXPECT_EQ(draws, k.drawn);
  }
}

TEST_F(BallisticSpraysTest, ScaledSprayClampsTheSizeAndRoundsTheCount) {
  struct Case {
    float size;
    float slot;
    size_t points;
  } cases[] = {
      {-2.0f, -2.0f, 0}, // -1 rounds away from zero: no points
      {5.0f, 5.0f, 3},
      {2.9f, 2.9f, 1},   // 1.45 rounds to 1
      {8.0f, 5.0f, 3},   // clamped to 5: 5 * 0.5 = 2.5 rounds to 3
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    emissions.clear();
    script16.clear();
    for (int i = 0; i < 1000; ++i) Script({kZero, kZero, kHalf});
    EXPECT_EQ(Scaled(k.size), k.slot);
    EXPECT_EQ(emissions.size(), k.points * 30);
  }
  ASSERT_FALSE(emissions.empty());
  EXPECT_EQ(emissions.back().preAge, 29 * 0.125f);  // the last of 30 steps
  EXPECT_EQ(emissions.front().preAge, 0.0f);
}

TEST_F(BallisticSpraysTest, ScaledSprayTakesAtMost120Points) {
  PlantF32(0x1B4B28, 100.0f);
  for (int i = 0; i < 8000; ++i) Script({kZero, kZero, kHalf});
  Scaled(4.0f);
  EXPECT_EQ(emissions.size(), 120u * 30);
  // A count beyond the 32-bit range gives no points at all.
  emissions.clear();
  PlantF32(0x1B4B28, 5e9f);
  Scaled(4.0f);
  EXPECT_TRUE(emissions.empty());
}

TEST_F(BallisticSpraysTest, SamplersRejectPointsOutsideTheSphere) {
  // (1 - 2^-15) on every axis is outside; (-1, 0, 0) lies on the sphere and is kept.
  Script({65535, 65535, 65535, kMinusOne, kZero, kZero});
  const uint32_t v = New<Vec3f>().address;
  memory::FillGuest(v, 0x44, 12);
  Call<Thiscall, void(uint32_t)>(0x3EB36, v);
  EXPECT_EQ(draws, 6);
  EXPECT_EQ(memory::Ref<Vec3f>(v).x, -1.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(v).y, 0.0f);

  Script({kHalf, kMinusHalf, kZero});
  const uint32_t out = New<Vec3f>().address;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x3EBBC, out)), out);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 0.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, -0.5f);
  EXPECT_EQ(draws, 9);
}

TEST_F(BallisticSpraysTest, ObjectSamplerDrawsFromTheObjectSeed) {
  objectFloats = {1.0, 1.0, 0.75, 0.75, 0.5, 0.25};
  const uint32_t out = New<Vec3f>().address;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x3EC51, out)), out);
  EXPECT_EQ(objectDraws, 6);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 0.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, -0.5f);
}

}  // namespace
}  // namespace effects
