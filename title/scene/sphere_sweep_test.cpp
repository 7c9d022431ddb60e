#include "title/scene/sphere_sweep.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/object_queries.h"
#include "title/core/object_system.h"
#include "title/math/contacts.h"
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
    level.FloorGrid(0, 0, 1, 1, 8);
    normal = Alloc(12);
  }
  int32_t Flat(const std::vector<std::tuple<int32_t, int32_t, int16_t>>& set, uint16_t flags = 0,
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

// A wall sample the circle already touches or overlaps, ahead of the start, stops the sphere
// at once: fraction 0, the normal from the sample to the centre. One the move does not head
// towards (beside the start, or behind it) does not; a hair further back the entry counts.
TEST_F(SphereSweepTest, ATouchedSampleAheadStopsTheSphereAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int32_t, int32_t, int16_t>> wall;
    float x, y, mx, my, radius;
    double fraction;
    Vec3f normal;  // (7, 7, 7): not written
  };
  const float k = 1.0f / std::sqrt(13.0f);
  const Case cases[] = {
      // Sample (4, 4) against the wall at 5: along 1, side 0, entry 1 - 1 = 0.
      {"touching, head-on", {{5, 4, Height(30)}}, 16, 16, 64, 0, 4, 0.0, {-1, 0, 0}},
      // Radius 5 (1.25 samples) at sample (8.25, 6), the wall at (9, 7): along 0.75, side -1,
      // entry 0.75 - sqrt(1.5625 - 1) = 0; contact (36, 28), hit (33, 24).
      {"touching, off the line", {{9, 7, Height(30)}}, 33, 24, 40, 0, 5, 0.0, {-0.6f, -0.8f, 0}},
      // At sample (8.25, 6.5), 0.9 samples from the wall at (9, 7), moving along (3, 1).
      {"overlapping", {{9, 7, Height(30)}}, 33, 26, 24, 8, 4, 0.0, {-3 * k, -2 * k, 0}},
      {"overlapping, moving away", {{9, 7, Height(30)}}, 33, 26, -24, -8, 4, 1.0, {7, 7, 7}},
      {"touching, moving along it", {{5, 4, Height(30)}}, 16, 16, 0, 64, 4, 1.0, {7, 7, 7}},
      // From sample 3.75: entry 0.25 of 16 samples.
      {"a quarter sample short", {{5, 4, Height(30)}}, 15, 16, 64, 0, 4, 0.25 / 16, {-1, 0, 0}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Flat(t.wall);
    memory::Ref<Vec3f>(normal) = {7, 7, 7};
    EXPECT_EQ((Call<Cdecl, SweepSig>(kSweepAt, level.base(), t.x, t.y, 0.0f, t.mx, t.my, 0.0f, t.radius, 0u, normal,
                                     0u)),
              t.fraction);
    EXPECT_FLOAT_EQ(Normal().x, t.normal.x);
    EXPECT_FLOAT_EQ(Normal().y, t.normal.y);
    EXPECT_FLOAT_EQ(Normal().z, t.normal.z);
  }
}

// With a least entry above 0, an entry at or below it of a sample ahead is met where it lies
// (the circle does not touch the sample yet), and a touched one at once.
TEST_F(SphereSweepTest, AnEntryNotAboveTheLeastEntryIsMetWhereItLies) {
  PlantF32(0x1B7B3C, 0.5f);
  Flat({{5, 4, Height(30)}});
  EXPECT_EQ(Sweep(15, 16, 64), 0.25 / 16.0);
  EXPECT_EQ(Normal().x, -1.0f);
  EXPECT_EQ(Sweep(16, 16, 64), 0.0);
  EXPECT_EQ(Sweep(12, 16, 64), 1.0 / 16.0);  // entry 1: above the least entry
}

// A step as long as the samples' spacing, into a wall of several columns (or rows): the sphere
// comes up to the first and stays there, step after step, its circle touching it; none of the
// steps takes it past.
TEST_F(SphereSweepTest, StepsOfOneSampleIntoAWallStopAtItsFirstSamples) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int32_t, int32_t, int16_t>> wall;
    float x, y, mx, my;
    float restX, restY;
  };
  std::vector<std::tuple<int32_t, int32_t, int16_t>> columns, rows;
  for (int32_t column = 5; column <= 9; ++column)
    for (int32_t row = 2; row <= 6; ++row) columns.push_back({column, row, Height(30)});
  for (int32_t row = 0; row <= 2; ++row)
    for (int32_t column = 1; column <= 7; ++column) rows.push_back({column, row, Height(30)});
  const Case cases[] = {{"along a row, +x", columns, 8, 16, 4, 0, 16, 16}, {"along a column, -y", rows, 16, 24, 0, -4, 16, 12}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Flat(t.wall);
    float x = t.x, y = t.y;
    for (int step = 0; step < 8; ++step) {
      const double f = Call<Cdecl, SweepSig>(kSweepAt, level.base(), x, y, 0.0f, t.mx, t.my, 0.0f, 4.0f, 0u, normal, 0u);
      x = float(x + f * t.mx), y = float(y + f * t.my);
    }
    EXPECT_EQ(x, t.restX);
    EXPECT_EQ(y, t.restY);
    EXPECT_EQ(Normal().x, -t.mx / 4);
    EXPECT_EQ(Normal().y, -t.my / 4);
  }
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

// The objects' sweep over the floor: a sphere pushed at a wall step after step, from several
// places, at every angle up to 80 degrees off the wall's normal, with steps of many lengths (one
// of them the samples' spacing, and a run of steps of changing lengths as a stick pressed and let
// go gives), under each slide margin a disc may hold, slides along the wall and never comes
// nearer to a raised sample than its radius, nor gets past the wall.
TEST_F(SphereSweepTest, TheObjectsSweepKeepsASpherePushedAtAWallOutOfIt) {
  constexpr int32_t kFirstColumn = 10, kLastColumn = 12;  // x 40 to 48, every row; floor past them
  std::vector<std::tuple<int32_t, int32_t, int16_t>> wall;
  for (int32_t row = 0; row < 16; ++row)
    for (int32_t column = kFirstColumn; column <= kLastColumn; ++column) wall.push_back({column, row, Height(16)});
  Flat(wall);
  CurrentLevelGeometry = level.base();
  auto nearest = [&](float x, float y) {
    double d = 1e30;
    for (auto [column, row, w] : wall) d = std::min(d, std::hypot(4.0 * column - x, 4.0 * row - y));
    return d;
  };
  const uint32_t at = Alloc(12), surface = Alloc(12);
  const std::vector<std::vector<float>> lengths = {{0.3f}, {1.1f}, {2.0f}, {4.0f}, {4.7f}, {2.0f, 2.0f, 0.0f, 0.5f, 1.3f, 4.0f}};
  int approaches = 0, stopped = 0;
  for (const float epsilon : {0.005f, 0.0075f, 0.01f, 0.0125f, 0.015f, 0.02f}) {
    PlantF32(core::kSlideEpsilon.kAddress, epsilon);
    for (const float startX : {20.0f, 22.7f, 25.3f}) {
      for (int degrees = -80; degrees <= 80; degrees += 10) {
        for (const std::vector<float>& steps : lengths) {
          ++approaches;
          const double turn = degrees * 3.14159265358979323846 / 180;
          memory::Ref<Vec3f>(at) = {startX, 30.0f, 0.0f};
          for (int step = 0; step < 40 && std::fabs(memory::Ref<Vec3f>(at).y - 30.0f) < 18.0f; ++step) {
            const float length = steps[size_t(step) % steps.size()];
            const uint32_t hit = Call<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
                0x59CD8, at, float(length * std::cos(turn)), float(length * std::sin(turn)), 0.0f, 4.0f, 5u, surface,
                0u);
            stopped += hit != 0;
            const Vec3f p = memory::Ref<Vec3f>(at);
            ASSERT_LT(p.x, 4.0f * kFirstColumn) << "past the wall: " << p.x << "," << p.y << " at " << degrees
                                                << " degrees, slide margin " << epsilon << ", step " << step;
            ASSERT_GE(nearest(p.x, p.y), 4.0 - 1e-3) << p.x << "," << p.y << " at " << degrees
                                                     << " degrees, slide margin " << epsilon << ", step " << step;
          }
        }
      }
    }
  }
  EXPECT_GT(stopped, approaches) << "the wall was met";
}

// A point swept against the objects with no object in its way sweeps its full reach through the
// objects' sweep: from a place where its circle touches the wall, heading into it, it is met at
// once and slides on along the wall by what is left, the slide margin off it; the distance moved
// and the wall's normal are reported.
TEST_F(SphereSweepTest, APointSweptFromAWallItTouchesSlidesOffIt) {
  std::vector<std::tuple<int32_t, int32_t, int16_t>> wall;
  for (int32_t row = 0; row < 16; ++row)
    for (int32_t column = 10; column <= 12; ++column) wall.push_back({column, row, Height(16)});
  Flat(wall);
  CurrentLevelGeometry = level.base();
  PlantF32(math::kContactEps.kAddress, 0.01f);
  PlantF32(core::kIdleRadius.kAddress, 10.0f);  // the reach with nothing found
  PlantF32(core::kSweepLargestReach.kAddress, 1000.0f);
  PlantF32(core::kSlideEpsilon.kAddress, 0.0125f);
  int casts = 0;
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t)>(0xE5AB8, [&](float, float, float, uint32_t, float, float, uint32_t, uint32_t,
                                           uint32_t list, uint32_t, uint32_t, uint32_t) {
    ++casts;
    memory::Store32(list, 0);  // nothing in the way
  });
  Fake<guest::Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const Vec3f d = memory::Ref<Vec3f>(v);
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
    Vec3f& v = memory::Ref<Vec3f>(self);
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = {v.x / l, v.y / l, v.z / l};
    memory::Ref<Vec3f>(result) = v;
    return result;
  });
  struct Case {
    Vec3f direction;
    Vec3f end;  // the sweep's end: the start, less the margin along x, plus what is left along y
  };
  const float e = 0.0125f;
  // From (36, 32), the circle touching the sample (40, 32).
  for (const Case& t : {Case{{1, 0, 0}, {36 - e, 32, 0}}, Case{{0.8f, 0.6f, 0}, {36 - e, 38, 0}}}) {
    SCOPED_TRACE(t.direction.y);
    const uint32_t position = Alloc(12), direction = Alloc(12), distance = Alloc(4), out = Alloc(12), object = Alloc(4);
    memory::Ref<Vec3f>(position) = {36, 32, 0};
    memory::Ref<Vec3f>(direction) = t.direction;
    memory::Store32(object, 0xDEAD);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                  0x5CF33, position, direction, 4.0f, 10.0f, 0x100000u, 0u, distance, out, object)),
              1u)
        << "the wall was met";
    const Vec3f d = {t.end.x - 36, t.end.y - 32, 0};
    EXPECT_NEAR(memory::LoadF32(distance), std::sqrt(d.x * d.x + d.y * d.y), 1e-5);
    EXPECT_EQ(memory::Ref<Vec3f>(out).x, -1.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(out).z, 0.0f);
    EXPECT_EQ(memory::Load32(object), 0u) << "no object";
    EXPECT_EQ(memory::Ref<Vec3f>(position).x, 36.0f) << "the start is not written";
  }
  EXPECT_EQ(casts, 2);
}

TEST_F(SphereSweepTest, NoMoveInThePlaneIsFree) {
  Flat({{4, 4, Height(30)}});
  EXPECT_EQ(Sweep(16, 16, 0), 1.0);
  EXPECT_EQ(Normal().x, 7.0f);
}

}  // namespace
}  // namespace scene
