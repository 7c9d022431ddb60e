#include "title/scene/floor_patches.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::Height;
using testing_level::LevelBuilder;
using testing_level::PatchSpec;
using testing_level::RampSamples;

using FloorSphereSig = double(uint32_t, float, float, float, float);
constexpr uint32_t kPointAt = 0x753A0, kCollectAt = 0x75594, kHeightAt = 0x7571A, kSimpleAt = 0x759E4;
constexpr uint32_t kQueryAt = 0x75C61, kEnableAt = 0x75370;

// A floor grid of 4 x 4 cells from cell (-1, -1), so world cell (0, 0) is grid cell (1, 1).
class FloorPatchesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_level::PlantFloorConstants(*this);
    level.FloorGrid(-1, -1, 4, 4, 80);
  }
  // The ramp patch: origin (0, 0), base 100, samples every 4 units over x and y 0..31.
  int32_t Ramp(uint16_t flags = 0) {
    PatchSpec s;
    s.minX = 0, s.minY = 0, s.maxX = 31, s.maxY = 31;
    s.base = 100, s.flags = flags, s.columns = 8, s.rows = 8, s.samples = RampSamples();
    return level.AddPatch(s);
  }
  double Point(float x, float y) { return Call<Cdecl, double(uint32_t, float, float)>(kPointAt, level.base(), x, y); }
  double At(uint32_t at, float x, float y, float z, float r) { return Call<Cdecl, FloorSphereSig>(at, level.base(), x, y, z, r); }
  std::vector<uint32_t> Collect(float x0, float y0, float x1, float y1, int32_t capacity) {
    const uint32_t list = Alloc(4 * 300);
    memory::FillGuest(list, 0xCD, 4 * 300);
    c.esi = level.base();
    Call<CollectConv, void(uint32_t, float, float, float, float, uint32_t, int32_t)>(kCollectAt, level.base(), x0, y0,
                                                                                     x1, y1, list, capacity);
    std::vector<uint32_t> out;
    for (uint32_t at = list;; at += 4) {
      out.push_back(memory::Load32(at));
      if (out.back() == 0 || out.size() > 300) break;
    }
    return out;
  }
  LevelBuilder level{*this, false};
};

TEST_F(FloorPatchesTest, PointHeightIsTheLowerCornerSampleAndBoundsAreInclusive) {
  const int32_t ramp = Ramp();
  level.Cell(1, 1, {uint16_t(ramp)});
  struct Case {
    float x, y;
    double expected;
  } cases[] = {
      {9.0f, 13.0f, 100 + 32},     // sample (2, 3): the lower corner of the square holding the point
      {0.0f, 0.0f, 100 + 0},       // both lower bounds
      {31.0f, 31.0f, 100 + 77},    // both upper bounds are inside
      {31.5f, 5.0f, testing_level::kTestNoHit},   // past maxX: the only patch misses
      {5.0f, 31.5f, testing_level::kTestNoHit},   // past maxY
      {-300.0f, 5.0f, testing_level::kTestNoHit}, // left of the grid
      {5.0f, 800.0f, testing_level::kTestNoHit},  // past the grid's last row
      {300.0f, 5.0f, testing_level::kTestNoHit},  // a cell whose list is empty
  };
  for (const Case& k : cases) EXPECT_EQ(Point(k.x, k.y), k.expected) << k.x << ", " << k.y;
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FloorPatchesTest, PointHeightMissesBelowTheGridAndOutsideTheBoundsOrTheStoredSamples) {
  // A patch whose bounds reach past its stored samples on every side: samples from (2, 2) to
  // (5, 5) (local 8..23), bounds 0..60 and 100..160; and a low flat patch under the ramp.
  PatchSpec s;
  s.minX = 0, s.minY = 100, s.maxX = 60, s.maxY = 160, s.originX = 0, s.originY = 100, s.base = 400;
  s.firstColumn = 2, s.firstRow = 2, s.columns = 4, s.rows = 4, s.samples = RampSamples(4, 4);
  const uint16_t wide = uint16_t(level.AddPatch(s));
  const uint16_t ramp = uint16_t(Ramp());
  PatchSpec low;
  low.minX = 0, low.minY = 0, low.maxX = 31, low.maxY = 31, low.base = 50, low.columns = 8, low.rows = 8;
  low.samples = std::vector<int16_t>(64, Height(1));
  const uint16_t flat = uint16_t(level.AddPatch(low));
  level.Cell(1, 1, {wide, ramp, flat});
  struct Case {
    float x, y;
    double expected;
  } cases[] = {
      {9.0f, 113.0f, 400 + 10 * 1 + 0},           // stored sample (2, 3): local (0, 1)
      {4.0f, 113.0f, testing_level::kTestNoHit},   // a column before the stored ones
      {30.0f, 113.0f, testing_level::kTestNoHit},  // a column after them
      {9.0f, 104.0f, testing_level::kTestNoHit},   // a row before
      {9.0f, 130.0f, testing_level::kTestNoHit},   // a row after
      {9.0f, 13.0f, 100 + 32},                     // the ramp stays above the flat patch listed after it
      {5.0f, -300.0f, testing_level::kTestNoHit},  // a row below the grid
      {800.0f, 5.0f, testing_level::kTestNoHit},   // a column past the grid
  };
  for (const Case& k : cases) EXPECT_EQ(Point(k.x, k.y), k.expected) << k.x << ", " << k.y;
  // Listed before the ramp, the flat patch still loses to it; below its minY no patch counts.
  level.Cell(1, 1, {flat, ramp});
  EXPECT_EQ(Point(9.0f, 13.0f), 100 + 32);
  PatchSpec high = low;
  high.minY = 20, high.base = 700;
  level.Cell(1, 1, {uint16_t(level.AddPatch(high))});
  EXPECT_EQ(Point(9.0f, 13.0f), testing_level::kTestNoHit);
}

TEST_F(FloorPatchesTest, MirroredPatchReadsTheSampleAtMinusV) {
  // Two patches with the same samples stored from row -8: one mirrored at (100, 40), one not
  // at (200, 100). A point 9 along u and 13 above the mirrored origin reads local (9, -13); the
  // plain patch reads (9, -13) 13 below its origin. Both: column 2, stored row -4 + 8 = 4.
  PatchSpec s;
  s.firstRow = -8, s.columns = 8, s.rows = 8, s.samples = RampSamples(), s.base = 500;
  s.minX = 100, s.minY = 40, s.maxX = 131, s.maxY = 71, s.originX = 100, s.originY = 40, s.flags = kPatchMirrored;
  const int32_t mirrored = level.AddPatch(s);
  s.minX = 200, s.minY = 60, s.maxX = 231, s.maxY = 100, s.originX = 200, s.originY = 100, s.flags = 0;
  const int32_t plain = level.AddPatch(s);
  level.Cell(1, 1, {uint16_t(mirrored), uint16_t(plain)});
  EXPECT_EQ(Point(109.0f, 53.0f), 500 + 42);
  EXPECT_EQ(Point(209.0f, 87.0f), 500 + 42);
  // Half a unit below the plain patch's origin: local v -0.5, the last stored row.
  EXPECT_EQ(Point(209.0f, 99.5f), 500 + 72);
  // A quarter turn (cosine 0, sine 1): u follows y, v follows -x.
  PatchSpec t;
  t.columns = 8, t.rows = 8, t.samples = RampSamples(), t.base = 300;
  t.minX = 0, t.minY = 160, t.maxX = 60, t.maxY = 200, t.originX = 40, t.originY = 160, t.cosine = 0, t.sine = 16384;
  level.Cell(1, 1, {uint16_t(level.AddPatch(t))});
  EXPECT_EQ(Point(31.0f, 169.0f), 300 + 22);  // dx -9, dy 9: u 9, v 9
}

TEST_F(FloorPatchesTest, ADisabledPatchIsSeenByNoQuery) {
  const int32_t ramp = Ramp(kPatchDisabled);
  level.Cell(1, 1, {uint16_t(ramp)});
  EXPECT_EQ(Point(9.0f, 13.0f), testing_level::kTestNoHit);
  EXPECT_EQ(At(kHeightAt, 9.0f, 13.0f, 200.0f, 12.0f), kNoFloor);
  EXPECT_EQ(At(kSimpleAt, 9.0f, 13.0f, 200.0f, 12.0f), kNoFloor);
  EXPECT_EQ((Call<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(kQueryAt, level.base(), 9.0f, 13.0f,
                                                                                 0.0f, 12.0f, 0xFFFFFFFFu)),
            testing_level::kTestNoHit);
  EXPECT_EQ(Collect(0, 0, 20, 20, 64), std::vector<uint32_t>{0});
}

TEST_F(FloorPatchesTest, CollectionWalksRowsThenColumnsOncePerStampAndClampsToTheGrid) {
  auto flat = [&](int16_t x0, int16_t y0) {
    PatchSpec s;
    s.minX = x0, s.minY = y0, s.maxX = int16_t(x0 + 10), s.maxY = int16_t(y0 + 10), s.columns = 1, s.rows = 1;
    s.samples = {Height(1)};
    return uint16_t(level.AddPatch(s));
  };
  const uint16_t a = flat(10, 10), b = flat(300, 10), d = flat(10, 300), e = flat(-200, -200), far = flat(600, 600);
  level.Cell(1, 1, {a, far});  // far's bounds miss the rectangle
  level.Cell(2, 1, {b, a});    // a listed twice: taken once
  level.Cell(1, 2, {d});
  level.Cell(0, 0, {e});
  FloorQueryStamp = 7;
  // From far outside the grid (clamped to cell 0) to (520, 520): rows outer, columns inner.
  EXPECT_EQ(Collect(-5000, -5000, 520, 520, 64),
            (std::vector<uint32_t>{level.PatchAddress(e), level.PatchAddress(a), level.PatchAddress(b),
                                   level.PatchAddress(d), 0}));
  EXPECT_EQ(Patch(level.PatchAddress(a)).stamp, 7u);
  EXPECT_EQ(Patch(level.PatchAddress(far)).stamp, 0u);
  // The same stamp: everything was taken already.
  EXPECT_EQ(Collect(-5000, -5000, 520, 520, 64), std::vector<uint32_t>{0});
  FloorQueryStamp = 8;
  // A rectangle whose rows run backwards lists nothing.
  EXPECT_EQ(Collect(0, 300, 20, 20, 64), std::vector<uint32_t>{0});
  // Bounds touching the rectangle's edges overlap.
  EXPECT_EQ(Collect(20, 20, 30, 30, 64), (std::vector<uint32_t>{level.PatchAddress(a), 0}));
  FloorQueryStamp = 9;
  // A NaN rectangle converts to cell 0 (grid cell (1, 1)) and passes every bounds test there.
  EXPECT_EQ(Collect(NAN, NAN, NAN, NAN, 64),
            (std::vector<uint32_t>{level.PatchAddress(a), level.PatchAddress(far), 0}));
}

TEST_F(FloorPatchesTest, CollectionRejectsBoundsMissingOnEachSideAndClampsTheFarCorner) {
  auto box = [&](int16_t x0, int16_t y0) {
    PatchSpec s;
    s.minX = x0, s.minY = y0, s.maxX = int16_t(x0 + 10), s.maxY = int16_t(y0 + 10), s.columns = 1, s.rows = 1;
    s.samples = {Height(1)};
    return uint16_t(level.AddPatch(s));
  };
  const uint16_t left = box(10, 120), below = box(120, 10), above = box(120, 200), right = box(200, 120);
  const uint16_t inside = box(120, 120);
  level.Cell(1, 1, {left, below, above, right, inside});
  FloorQueryStamp = 3;
  EXPECT_EQ(Collect(100, 100, 150, 150, 64), (std::vector<uint32_t>{level.PatchAddress(inside), 0}));
  // A far corner beyond the grid's last column and row is clamped to them.
  const uint16_t last = box(700, 700);
  level.Cell(3, 3, {last});
  FloorQueryStamp = 4;
  EXPECT_EQ(Collect(0, 0, 50000, 50000, 64),
            (std::vector<uint32_t>{level.PatchAddress(left), level.PatchAddress(below), level.PatchAddress(above),
                                   level.PatchAddress(right), level.PatchAddress(inside), level.PatchAddress(last),
                                   0}));
}

TEST_F(FloorPatchesTest, AQueryExaminesTheFirst63PatchesOnly) {
  std::vector<uint16_t> numbers;
  for (int32_t i = 0; i < 64; ++i) {
    PatchSpec s;
    s.maxX = 31, s.maxY = 31, s.columns = 8, s.rows = 8, s.base = i == 63 ? 900 : 100 + i;
    s.samples = std::vector<int16_t>(64, Height(0));
    numbers.push_back(uint16_t(level.AddPatch(s)));
  }
  const uint32_t table = level.Reserve(2 * 65, 2);
  for (size_t i = 0; i < 64; ++i) memory::Store16(table + 2 * uint32_t(i), numbers[i]);
  memory::Store16(table + 128, 0xFFFF);
  memory::Store32(level.header().cellTable + 4 * (1 * 4 + 1), table);
  FloorQueryStamp = 41;
  // The best of the first 63 stands at 162; the 64th (900) is never looked at.
  EXPECT_EQ(At(kSimpleAt, 16.0f, 16.0f, 0.0f, 8.0f), 162.0);
  EXPECT_EQ(FloorQueryStamp.Get(), 42u);
  EXPECT_EQ(Patch(level.PatchAddress(62)).stamp, 42u);
  EXPECT_EQ(Patch(level.PatchAddress(63)).stamp, 0u);
  // The collection itself stops at capacity - 1 entries and the ending 0.
  FloorQueryStamp = 50;
  const std::vector<uint32_t> listed = Collect(0, 0, 31, 31, 10);
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed[8], level.PatchAddress(8));
  EXPECT_EQ(listed[9], 0u);
}

TEST_F(FloorPatchesTest, SphereHeightTakesSamplesStrictlyInsideTheRadiusAndUpToTheTop) {
  const int32_t ramp = Ramp();
  level.Cell(1, 1, {uint16_t(ramp)});
  // At sample (2, 3) with radius 4 (one sample): (3, 3) and (2, 4) lie at d^2 = 1 = rs^2 and
  // are not taken, however high; (2, 3) at d^2 = 0 is.
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 500.0f, 4.0f), 132.0);
  // A little more radius takes (2, 4) = 142 (and (3, 3) = 133, lower).
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 500.0f, 4.1f), 142.0);
  // The top is z + max(radius, 24): 118 + 24 = 142 takes 142 exactly; 117.5 + 24 does not.
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 118.0f, 4.1f), 142.0);
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 117.5f, 4.1f), 133.0);
  // A radius above the least reach sets the reach: z 100, radius 40 reaches 140 exactly.
  EXPECT_EQ(At(kHeightAt, 16.0f, 16.0f, 100.0f, 40.0f), 140.0);
  EXPECT_EQ(At(kHeightAt, 16.0f, 16.0f, 99.0f, 40.0f), 137.0);
  // Nothing within reach: the patch's lowest sample (100) is above the top.
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 50.0f, 4.0f), kNoFloor);
  // Radius 0 collects the patch at the point but takes no sample.
  FloorQueryStamp = 90;
  EXPECT_EQ(At(kHeightAt, 8.0f, 12.0f, 500.0f, 0.0f), kNoFloor);
  EXPECT_EQ(Patch(level.PatchAddress(ramp)).stamp, 91u);
  // The simple query has no top: the whole window's best, far above z.
  EXPECT_EQ(At(kSimpleAt, 8.0f, 12.0f, -5000.0f, 4.1f), 142.0);
  EXPECT_EQ(At(kSimpleAt, 8.0f, 12.0f, -5000.0f, 0.0f), kNoFloor);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FloorPatchesTest, FlaggedSampleQueryTestsTheMaskWithinTheRadius) {
  PatchSpec s;
  s.maxX = 31, s.maxY = 31, s.base = 10, s.columns = 8, s.rows = 8;
  s.samples = std::vector<int16_t>(64, Height(5, 0x1));
  s.samples[3 * 8 + 5] = Height(5, 0x8);  // column 5, row 3: world (20, 12)
  level.Cell(1, 1, {uint16_t(level.AddPatch(s))});
  auto query = [&](float x, float y, float r, uint32_t mask) {
    return Call<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(kQueryAt, level.base(), x, y, 0.0f, r,
                                                                             mask);
  };
  EXPECT_EQ(query(20.0f, 12.0f, 1.0f, 8), 1.0);
  EXPECT_EQ(query(16.0f, 12.0f, 4.5f, 8), 1.0);                          // one sample away, inside
  EXPECT_EQ(query(16.0f, 12.0f, 4.0f, 8), testing_level::kTestNoHit);    // exactly on the radius
  EXPECT_EQ(query(16.0f, 12.0f, 4.5f, 4), testing_level::kTestNoHit);    // no sample has bit 2
  EXPECT_EQ(query(0.0f, 0.0f, 2.0f, 1), 1.0);
}

TEST_F(FloorPatchesTest, CellOfAPointFollowsThePrecisionOfTheProduct) {
  // With 0.7 cells per unit, x = 10 gives 6.99999988 at 53 bits and 7.0 at 24 bits.
  PlantF32(0x1BBD58, 0.7f);
  LevelBuilder grid(*this, false);
  grid.FloorGrid(0, 0, 10, 10, 2);
  PatchSpec s;
  s.maxX = 31, s.maxY = 31, s.base = 60, s.columns = 8, s.rows = 8, s.samples = RampSamples();
  grid.Cell(7, 0, {uint16_t(grid.AddPatch(s))});
  auto point = [&] { return Call<Cdecl, double(uint32_t, float, float)>(kPointAt, grid.base(), 10.0f, 0.5f); };
  c.fpuControl = 0x27F;
  EXPECT_EQ(point(), testing_level::kTestNoHit);
  c.fpuControl = 0x07F;
  EXPECT_EQ(point(), 60 + 2);
}

TEST_F(FloorPatchesTest, BlockerSwitchSetsAndClearsThePatchsDisabledBit) {
  const int32_t a = Ramp(), b = Ramp(0x10);
  BlockerRecord first{}, second{};
  first.patch = int16_t(a), second.patch = int16_t(b);
  level.BlockerTable({first, second});
  Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kEnableAt, level.base(), 1, 0);
  EXPECT_EQ(Patch(level.PatchAddress(b)).flags, 0x12);
  EXPECT_EQ(Patch(level.PatchAddress(a)).flags, 0);
  Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kEnableAt, level.base(), -1, 0);
  EXPECT_EQ(Patch(level.PatchAddress(a)).flags, 0);
  Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kEnableAt, level.base(), 1, 5);
  EXPECT_EQ(Patch(level.PatchAddress(b)).flags, 0x10);
}

}  // namespace
}  // namespace scene
