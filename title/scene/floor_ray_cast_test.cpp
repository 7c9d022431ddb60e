#include "title/scene/floor_ray_cast.h"

#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/floor_patches.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::Height;
using testing_level::LevelBuilder;
using testing_level::PatchSpec;

using RaySig = double(uint32_t, float, float, float, float, float, float, float, uint32_t);
constexpr uint32_t kRayAt = 0x78091;

// A 16 x 4 sample patch from world (0, 0), every sample at 0 but a wall of 50 along column 10
// (world x 40); the floor grid is one cell.
class FloorRayCastTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_level::PlantFloorConstants(*this);
    PlantF32(0x1B4790, 0.001f);
    PlantF32(0x1B7B50, -0.001f);
    PlantF32(0x1B7EFC, 64.0f);
    PlantF32(0x1B7B40, 30.0f);
    PlantF32(0x1B8AE4, 1.0e9f);
    PlantF32(0x1BB9B4, 1.0e8f);
    PlantF32(0x1B47FC, -1.0f);
    level.FloorGrid(0, 0, 1, 1, 4);
  }
  int32_t Strip(int32_t originY, std::vector<int16_t> samples, uint16_t flags = 0) {
    PatchSpec s;
    s.minX = 0, s.maxX = 63, s.minY = int16_t(originY), s.maxY = int16_t(originY + 15), s.originY = originY;
    s.columns = 16, s.rows = 4, s.flags = flags, s.samples = std::move(samples);
    return level.AddPatch(s);
  }
  static std::vector<int16_t> Row(std::initializer_list<std::pair<int32_t, int16_t>> set) {
    std::vector<int16_t> s(64, Height(0));
    for (auto [column, w] : set)
      for (int32_t r = 0; r < 4; ++r) s[size_t(16 * r + column)] = w;
    return s;
  }
  double Cast(float sx, float sy, float sz, float mx, float my, float mz, float fraction = 1.0f, uint32_t mask = 0) {
    return Call<Cdecl, RaySig>(kRayAt, level.base(), sx, sy, sz, mx, my, mz, fraction, mask);
  }
  LevelBuilder level{*this, false};
};

TEST_F(FloorRayCastTest, HitFractionIsTheSampleDistanceOverTheMove) {
  level.Cell(0, 0, {uint16_t(Strip(0, Row({{10, Height(50)}, {5, Height(0, 1)}}), kPatchMarked))});
  FloorQueryStamp = 20;
  for (uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    // From x -20 (5 samples before the patch) along +256 (64 samples): column 10 at 15 samples.
    EXPECT_EQ(Cast(-20, 8, 10, 256, 0, 0), 15.0 / 64.0);
  }
  EXPECT_EQ(FloorQueryStamp.Get(), 22u);  // once per cast
  // With mask 1 the flagged sample at column 5 is a wall: 10 samples.
  EXPECT_EQ(Cast(-20, 8, 10, 256, 0, 0, 1.0f, 1), 10.0 / 64.0);
  // A hit at or past the allowed length is no hit: 15 against 64 x 0.2 = 12.8.
  EXPECT_EQ(Cast(-20, 8, 10, 256, 0, 0, 0.2f), -1.0);
  EXPECT_EQ(Cast(-20, 8, 10, 256, 0, 0, 0.25f), 15.0 / 64.0);
  // Starting inside the wall: distance 0.
  EXPECT_EQ(Cast(41, 8, 10, 256, 0, 0), 0.0);
  // Above the patch's top the patch is not walked.
  EXPECT_EQ(Cast(-20, 8, 60, 256, 0, 0), -1.0);
  // Going the other way from beyond the patch: clipped in at column 16, wall at 10 after 6.
  EXPECT_EQ(Cast(84, 8, 10, -256, 0, 0), (5.0 + 6.0) / 64.0);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FloorRayCastTest, CastsAlongTheRowsClipInFromEitherSideAndCastsAwaySkipThePatch) {
  // A wall of 50 along row 2 (world y 8..12).
  std::vector<int16_t> samples(64, Height(0));
  for (int32_t column = 0; column < 16; ++column) samples[size_t(32 + column)] = Height(50);
  level.Cell(0, 0, {uint16_t(Strip(0, samples))});
  struct Case {
    float sx, sy, mx, my;
    double expected;
  } cases[] = {
      {8, -20, 0, 256, 7.0 / 64.0},  // 5 samples below: clipped to row 0, the wall 2 rows on
      {8, 36, 0, -256, 7.0 / 64.0},  // 9 samples up: clipped to row 4 (outside), rows 3 and 2
  };
  for (const Case& k : cases) EXPECT_EQ(Cast(k.sx, k.sy, 10, k.mx, k.my, 0), k.expected) << k.sx << "," << k.sy;
}

TEST_F(FloorRayCastTest, ACastStartingOutsideTheSamplesAndGoingAwaySkipsThePatch) {
  // Samples walled on all four borders, from the origin (100, 100); bounds 40 units wider on
  // every side, so each cast below collects the patch without entering its samples.
  std::vector<int16_t> samples(64, Height(0));
  for (int32_t column = 0; column < 16; ++column) samples[size_t(column)] = samples[size_t(48 + column)] = Height(50);
  for (int32_t row = 0; row < 4; ++row) samples[size_t(16 * row)] = samples[size_t(16 * row + 15)] = Height(50);
  PatchSpec p;
  p.minX = 60, p.maxX = 203, p.minY = 60, p.maxY = 155, p.originX = 100, p.originY = 100;
  p.columns = 16, p.rows = 4, p.samples = samples;
  level.Cell(0, 0, {uint16_t(level.AddPatch(p))});
  struct Case {
    float sx, sy, mx, my;
  } cases[] = {{80, 108, -256, 0}, {184, 108, 256, 0}, {108, 80, 0, -256}, {108, 136, 0, 256}};
  for (const Case& k : cases) EXPECT_EQ(Cast(k.sx, k.sy, 10, k.mx, k.my, 0), -1.0) << k.sx << "," << k.sy;
  // Coming the other way, the same starts meet the borders after the gap.
  EXPECT_EQ(Cast(80, 108, 10, 256, 0, 0), 5.0 / 64.0);
  EXPECT_EQ(Cast(108, 80, 10, 0, 256, 0), 5.0 / 64.0);  // clipped exactly onto the first row
  EXPECT_EQ(Cast(108, 136, 10, 0, -256, 0), 6.0 / 64.0);
}

TEST_F(FloorRayCastTest, LaterStepsAddTheDistanceTravelled) {
  // The patch starts 200 units out: steps of 64 units (16 samples) before it.
  PatchSpec s;
  s.minX = 200, s.maxX = 263, s.maxY = 15, s.originX = 200, s.columns = 16, s.rows = 4;
  s.samples = Row({{2, Height(50)}});
  level.Cell(0, 0, {uint16_t(level.AddPatch(s))});
  // Step 4 (travelled 192 units, 48 samples) starts at x 192: 2 samples to the patch, 2 in.
  EXPECT_EQ(Cast(0, 8, 10, 512, 0, 0), (48.0 + 4.0) / 128.0);
}

TEST_F(FloorRayCastTest, DescendingCastsTestPatchesAgainstTheFixedThreshold) {
  level.Cell(0, 0, {uint16_t(Strip(0, Row({{3, Height(20)}})))});
  // Rising from 15: the threshold is the start height, below the top (20): walked, a hit.
  EXPECT_EQ(Cast(0, 8, 15, 64, 0, 1), 3.0 / 16.0);
  // Falling from 25: the threshold is 30, above the top: not walked though it would hit.
  EXPECT_EQ(Cast(0, 8, 25, 64, 0, -4), -1.0);
  // Falling from 50 over a top of 40: the threshold 30 lets the patch be walked, which the
  // start height would not: 12.5 lower a sample, below 40 at column 3.
  Patch(level.PatchAddress(0)).field = level.FieldAddress(Strip(0, Row({{3, Height(40)}})));
  EXPECT_EQ(Cast(0, 8, 50, 64, 0, -200), 3.0 / 16.0);
}

TEST_F(FloorRayCastTest, MarkedPatchesAreWalkedForAWallMaskEvenWhenLow) {
  const int32_t low = Strip(0, Row({{4, Height(0, 1)}}), kPatchMarked);
  level.Cell(0, 0, {uint16_t(low)});
  EXPECT_EQ(Cast(0, 8, 10, 64, 0, 0, 1.0f, 1), 4.0 / 16.0);
  EXPECT_EQ(Cast(0, 8, 10, 64, 0, 0, 1.0f, 0), -1.0);  // no mask: 0 is below the start
  Patch(level.PatchAddress(low)).flags = 0;
  EXPECT_EQ(Cast(0, 8, 10, 64, 0, 0, 1.0f, 1), -1.0);  // unmarked: skipped by its top
}

TEST_F(FloorRayCastTest, VerticalMovesAnswerTheHeightAboveTheFloor) {
  std::vector<std::tuple<uint32_t, float, float>> asked;
  Fake<Cdecl, double(uint32_t, float, float)>(0x753A0, [&](uint32_t lv, float x, float y) {
    asked.push_back({lv, x, y});
    return 12.5;
  });
  EXPECT_EQ(Cast(30, 40, 100, 0, 0, -5), 87.5);
  EXPECT_EQ(asked, (std::vector<std::tuple<uint32_t, float, float>>{{level.base(), 30.0f, 40.0f}}));
  EXPECT_EQ(Cast(30, 40, 100, 0, 0, 5), -1.0);
  EXPECT_EQ(Cast(30, 40, 100, 0.002f, 0, -5), 87.5);  // 0.0005 samples: below the least length
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Cast(30, 40, 100, 4, 0, 0, 0.0f), -1.0);  // nothing allowed
}

}  // namespace
}  // namespace scene
