#include "title/scene/sphere_sweep.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"
#include "title/scene/floor_patches.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using math::Vec3f;
using testing_level::Height;
using testing_level::LevelBuilder;
using testing_level::PatchSpec;

using SweepSig = double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t);
constexpr uint32_t kSweepAt = 0x79795;

// A 16 x 16 sample patch from world (0, 0), flat at 0; the sphere of radius 4 (one sample)
// starts at world (16, 16), sample (4, 4), and moves 64 units (16 samples) along +x.
class SphereSweepTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_level::PlantFloorConstants(*this);
    PlantF32(0x1B4994, 2.0f);  // least reach
    PlantF32(0x1B4790, 0.001f);
    PlantF32(0x1B7B3C, 0.0f);
    level.FloorGrid(0, 0, 1, 1, 4);
    normal = Alloc(12);
  }
  int32_t Flat(std::initializer_list<std::tuple<int32_t, int32_t, int16_t>> set, uint16_t flags = 0,
               int32_t originY = 0) {
    PatchSpec s;
    s.maxX = 63, s.minY = int16_t(originY - 64), s.maxY = int16_t(originY + 64), s.originY = originY;
    s.columns = 16, s.rows = 16, s.flags = flags;
    s.samples = std::vector<int16_t>(256, Height(0));
    for (auto [column, row, w] : set) s.samples[size_t(16 * row + column)] = w;
    const int32_t p = level.AddPatch(s);
    level.Cell(0, 0, {uint16_t(p)});
    return p;
  }
  double Sweep(float x, float y, float mx, uint32_t mask = 0, uint32_t reachAt = 0, float z = 0.0f) {
    memory::Ref<Vec3f>(normal) = {7, 7, 7};
    return Call<Cdecl, SweepSig>(kSweepAt, level.base(), x, y, z, mx, 0.0f, 0.0f, 4.0f, mask, normal, reachAt);
  }
  Vec3f Normal() { return memory::Ref<Vec3f>(normal); }
  LevelBuilder level{*this, false};
  uint32_t normal = 0;
};

TEST_F(SphereSweepTest, AWallOnThePathStopsTheSphereItsRadiusShortAndGivesTheNormal) {
  Flat({{8, 4, Height(30)}, {6, 4, Height(3)}, {2, 4, Height(90)}});
  FloorQueryStamp = 3;
  // Side 0: entry at along - rs = 4 - 1 = 3 samples of 16. The sample of height 3 (below the
  // reach of 4) and the one behind the start are not walls.
  EXPECT_EQ(Sweep(16, 16, 64), 3.0 / 16.0);
  EXPECT_EQ(FloorQueryStamp.Get(), 4u);
  EXPECT_EQ(Normal().x, -1.0f);
  EXPECT_EQ(Normal().y, 0.0f);
  EXPECT_EQ(Normal().z, 0.0f);
  // No normal wanted: not written.
  memory::Ref<Vec3f>(normal) = {7, 7, 7};
  EXPECT_EQ((Call<Cdecl, SweepSig>(kSweepAt, level.base(), 16.0f, 16.0f, 0.0f, 64.0f, 0.0f, 0.0f, 4.0f, 0u, 0u, 0u)),
            3.0 / 16.0);
  EXPECT_EQ(Normal().x, 7.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SphereSweepTest, ASampleBehindTheStartIsIgnoredEvenWhenEntriesBelowZeroCount) {
  PlantF32(0x1B7B3C, -10.0f);
  Flat({{3, 4, Height(90)}, {8, 4, Height(30)}});  // column 3: one sample behind, inside the window
  EXPECT_EQ(Sweep(16, 16, 64), 3.0 / 16.0);
  // Overlapped already (at sample 4.5 the wall at 5 is half a sample ahead, along 0.5): its
  // entry, 0.5 - 1, is below 0 but above the least entry, and counts.
  Flat({{5, 4, Height(30)}});
  EXPECT_EQ(Sweep(18, 16, 64), -0.5 / 16.0);
}

TEST_F(SphereSweepTest, AnEntryMustLieStrictlyAboveTheLeastEntry) {
  // With the least entry at 0: a wall whose entry is exactly 0 (touching at the start) or
  // below it (overlapped already) does not stop the sphere.
  Flat({{5, 4, Height(30)}});
  EXPECT_EQ(Sweep(16, 16, 64), 1.0);
  EXPECT_EQ(Sweep(18, 16, 64), 1.0);
  // A hair further back it does: entry 0.25 samples.
  EXPECT_EQ(Sweep(15, 16, 64), 0.25 / 16.0);
}

TEST_F(SphereSweepTest, TheReachAtTheSamplesDistancePassesOverIt) {
  Flat({{8, 4, Height(8)}});
  const uint32_t reach = Alloc(4);
  memory::StoreF32(reach, 2.0f);
  // From z 6.5 the floor of the bound is 6 (6 + 2 = 8: not below the wall), but the sphere's
  // own reach, 6.5 + 2, is above it.
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach, 6.5f), 1.0);
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach, 6.0f), 3.0 / 16.0);
  // Rising 1 a sample over the move, from z 0 with the radius as reach: 4 samples along the
  // sphere's reach stands at 4 + 0 + 4 = 8, not above the wall of 8; a wall of 7 is passed.
  auto rising = [&](float mz) {
    return Call<Cdecl, SweepSig>(kSweepAt, level.base(), 16.0f, 16.0f, 0.0f, 64.0f, 0.0f, mz, 4.0f, 0u, normal, 0u);
  };
  EXPECT_EQ(rising(16.0f), 3.0 / 16.0);
  Flat({{8, 4, Height(7)}});
  EXPECT_EQ(rising(16.0f), 1.0);
  EXPECT_EQ(rising(0.0f), 3.0 / 16.0);
}

TEST_F(SphereSweepTest, ReachDecidesWhatIsAWall) {
  Flat({{8, 4, Height(8)}});
  EXPECT_EQ(Sweep(16, 16, 64), 3.0 / 16.0);  // reach 4 (the radius): 8 blocks
  const uint32_t reach = Alloc(4);
  memory::StoreF32(reach, 10.0f);
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach), 1.0);  // reach 10: stepped over
  memory::StoreF32(reach, 8.0f);
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach), 3.0 / 16.0);  // exactly zb + reach: a wall
  memory::StoreF32(reach, 1.0f);                // raised to the least reach, 2
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach, 7.0f), 1.0);  // from z 7: 7 + 2 > 8 passes over
  EXPECT_EQ(Sweep(16, 16, 64, 0, reach, 5.0f), 3.0 / 16.0);
}

TEST_F(SphereSweepTest, MaskedSamplesAreWallsAndMarkedPatchesAreExaminedEvenWhenLow) {
  const int32_t p = Flat({{7, 4, Height(0, 1)}}, kPatchMarked);
  EXPECT_EQ(Sweep(16, 16, 64, 1), 2.0 / 16.0);  // 32000 high
  EXPECT_EQ(Sweep(16, 16, 64, 0), 1.0);
  Patch(level.PatchAddress(p)).flags = 0;  // top 0 below 0 + 4: the patch is skipped
  EXPECT_EQ(Sweep(16, 16, 64, 1), 1.0);
}

TEST_F(SphereSweepTest, ContactPointFollowsThePatchFrameAndTheFirstOfEqualEntries) {
  // A wall one sample off the line (row 5): side 1, q 0, entry at along = 4.
  Flat({{8, 5, Height(30)}});
  EXPECT_EQ(Sweep(16, 16, 64), 4.0 / 16.0);
  const float k = 1.0f / std::sqrt(160.0f);
  EXPECT_FLOAT_EQ(Normal().x, -12.0f * k);  // hit (20, 16), contact (32, 20)
  EXPECT_FLOAT_EQ(Normal().y, -4.0f * k);
  // Mirrored, with the origin at y 64: sample row 5 stands at y 64 - 20 = 44; the sphere at
  // y 48 has local v 4.
  Flat({{8, 5, Height(30)}}, kPatchMirrored, 64);
  EXPECT_EQ(Sweep(16, 48, 64), 4.0 / 16.0);
  EXPECT_FLOAT_EQ(Normal().x, -12.0f * k);
  EXPECT_FLOAT_EQ(Normal().y, 4.0f * k);
  // Rows 3 and 5 enter at the same distance: row 3 (met first) gives the contact.
  Flat({{8, 5, Height(30)}, {8, 3, Height(30)}});
  EXPECT_EQ(Sweep(16, 16, 64), 4.0 / 16.0);
  EXPECT_FLOAT_EQ(Normal().y, 4.0f * k);
}

TEST_F(SphereSweepTest, NoMoveInThePlaneIsFree) {
  Flat({{4, 4, Height(30)}});
  EXPECT_EQ(Sweep(16, 16, 0), 1.0);
  EXPECT_EQ(Normal().x, 7.0f);
}

}  // namespace
}  // namespace scene
