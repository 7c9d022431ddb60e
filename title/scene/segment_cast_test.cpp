/*
 * Calls the cast at its guest address, in guest memory, with its constants planted and the
 * routines it calls replaced by fakes. The fakes log their arguments and give back what the test
 * has set, so a test can check both the result and the queries that led to it. Candidates come
 * from `answers`, one list for each search step, and the boxes searched are logged in `boxes`.
 * Fake answers, objects and flags must therefore be set before `Cast`, and `answers` is refilled
 * before a repeat cast that needs a candidate.
 */
#include "title/scene/segment_cast.h"

#include <cmath>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/scene/test_scene_objects.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One logged call of the faked floor cast, with the fields in argument order, because the fake
// fills it by position.
struct FloorCast {
  uint32_t level;
  float sx, sy, sz, mx, my, mz, maxFraction;
  uint32_t mask;
};
// One logged build of an oriented rectangle. `centre` and `halves` stay guest addresses, so a test
// can check that they point into the object itself.
struct RectBuilt {
  uint32_t self, centre;
  float extra;
  uint32_t halves;
  int32_t angle;
};

class SegmentCastTest : public testing_scene::SceneObjectsTest {
 protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B4790, 0.05f);    // least move, and a fixed circle's entry at the start
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B7EFC, 4.0f);     // step length
    PlantF32(0x1BBDA8, -0.25f);   // step count factor
    PlantF32(0x1B9CAC, -900.0f);  // box bottom
    PlantF32(0x1B8490, 800.0f);   // box top
    PlantF32(0x1B4948, 3.0f);     // fixed circle radius
    PlantF32(0x1B49E0, 2.0f);     // height tolerance
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f,
                        uint32_t mask) {
          floorCasts.push_back({level, sx, sy, sz, mx, my, mz, f, mask});
          return floorAnswer;
        });
    // Reached for the whole move in 3D mode; in plane mode `lengths` stays empty, which is how a
    // test tells the two ways of measuring apart.
    Fake<Thiscall, double(uint32_t)>(0x22C54, [this](uint32_t v) {
      const Vec3f m = memory::Ref<Vec3f>(v);
      lengths.push_back(m);
      return std::sqrt(double(m.x) * m.x + double(m.y) * m.y + double(m.z) * m.z);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t)>(
        0x2BE1A, [this](uint32_t self, uint32_t centre, float extra, uint32_t halves, int32_t angle) {
          rects.push_back({self, centre, extra, halves, angle});
          return self;
        });
    // The segment is four floats, start x and y then move x and y, so the fourth is read
    // separately at +12. The fraction and the two normal components are written even when
    // `rectHit` is false: the cast has to go by the returned byte, not by what it finds in the
    // outputs.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x39D1C, [this](uint32_t segment, uint32_t rect, uint32_t t, uint32_t normal, uint32_t point) {
          segments.push_back(memory::Ref<Vec3f>(segment));
          segmentDx.push_back(memory::LoadF32(segment + 12));
          EXPECT_EQ(rect, rects.back().self);
          EXPECT_EQ(point, 0u);
          memory::StoreF32(t, rectT);
          memory::StoreF32(normal, rectNormal[0]);
          memory::StoreF32(normal + 4, rectNormal[1]);
          return uint8_t(rectHit);
        });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [this](uint32_t v) {
      // Logged before the vector is changed in place, so `normalised` holds the input and not the
      // unit result.
      normalised.push_back(memory::Ref<Vec3f>(v));
      Vec3f& n = memory::Ref<Vec3f>(v);
      const double l = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
      n = {float(n.x / l), float(n.y / l), float(n.z / l)};
      return l;
    });
    hit = Alloc(4);
    normal = Alloc(12);
    // Neither output starts at zero, so a zero read back later proves that the cast wrote it, and
    // an unchanged hit word proves that it returned early.
    memory::Store32(hit, 0xDEADBEEF);
    memory::FillGuest(normal, 0x77, 12);
  }

  // `floor` and `mode3d` are passed with other bits set above their low byte. A cast that tested
  // the whole word would take both flags as set even when they are 0.
  double Cast(Vec3f start, Vec3f move, float maxFraction = 1.0f, uint32_t ignore = 0, int32_t include = 0,
              uint8_t floor = 0, uint8_t mode3d = 0, uint32_t mask = 0x55) {
    const double r = Call<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t,
                                        uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kCastSegmentAgainstWorldAt, kLevel, start.x, start.y, start.z, move.x, move.y, move.z, maxFraction, ignore,
        hit, mask, include, uint32_t(floor) | 0xAB00u, normal, uint32_t(mode3d) | 0xCD00u);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  Vec3f Normal() const { return memory::Ref<Vec3f>(normal); }
  uint32_t Hit() const { return memory::Load32(hit); }

  static constexpr uint32_t kLevel = 0x5E1E0;
  double floorAnswer = -1.0;
  float rectT = 0.0f, rectNormal[2] = {};
  bool rectHit = false;
  uint32_t hit = 0, normal = 0;
  std::vector<FloorCast> floorCasts;
  std::vector<Vec3f> lengths, segments, normalised;
  std::vector<float> segmentDx;
  std::vector<RectBuilt> rects;
};

// The circle hit of a move of 10 along x, with a candidate at (5, side) of radius r.
double CircleFraction(double side, double r) { return (5.0 - std::sqrt(r * r - side * side)) * 0.1; }

// The two early misses differ. A limit of 0 returns before anything is written or called; a move
// that is too short first clears the hit word and runs the floor cast, whose 0.5 is then dropped
// in favour of -1.
TEST_F(SegmentCastTest, ANonPositiveLimitAndAShortMoveMissAtOnce) {
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}, 0.0f, 0, 0, 1), -1.0);
  EXPECT_EQ(Hit(), 0xDEADBEEFu);  // returned before the hit word is touched
  EXPECT_TRUE(floorCasts.empty());
  floorAnswer = 0.5;
  EXPECT_EQ(Cast({0, 0, 0}, {0.03f, 0.03f, 0}, 1.0f, 0, 0, 1), -1.0);  // length 0.042 < 0.05
  EXPECT_EQ(Hit(), 0u);
  EXPECT_EQ(floorCasts.size(), 1u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SegmentCastTest, CircleHitStepsTheCandidateSearchAlongTheMove) {
  const uint32_t a = MakeObject({5, 1, 0}, 2.0);
  // The same object turns up in two steps, as one lying across neighbouring boxes would; meeting
  // it again leaves the result unchanged.
  answers = {{a}, {a}, {}};
  const double t = Cast({0, 0, 0}, {10, 0, 0});
  EXPECT_NEAR(t, CircleFraction(1, 2), 1e-7);
  EXPECT_EQ(Hit(), a);
  // The normal equals the unit move direction here. It is not the line from the centre (5, 1) to
  // the hit point near (3.27, 0), which would have a y part.
  const Vec3f n = Normal();
  EXPECT_EQ(n.x, 1.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  // 1 - trunc(10 * 1.0 * -0.25) = 3 steps of 4 along x, each box from the bottom to the top.
  ASSERT_EQ(boxes.size(), 3u);
  // Steps keep their full length, so the last box ends at 12, past the end of the move at 10. In y
  // the boxes have no width: they follow the line and are not widened by a radius.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].x0, 4.0f * float(i));
    EXPECT_EQ(boxes[i].x1, 4.0f * float(i + 1));
    EXPECT_EQ(boxes[i].y0, 0.0f);
    EXPECT_EQ(boxes[i].y1, 0.0f);
    EXPECT_EQ(boxes[i].z0, -900.0f);
    EXPECT_EQ(boxes[i].z1, 800.0f);
    EXPECT_EQ(boxes[i].capacity, 256);
  }
  EXPECT_TRUE(floorCasts.empty());  // no floor test asked for
  EXPECT_TRUE(lengths.empty());     // the plane length is the cast's own square root
}

TEST_F(SegmentCastTest, ACircleIsHitUpToItsRadiusFromTheLineAndMissedBeyond) {
  // Centres 2 to the side of a move along x: radius 2 touches (the entry is the centre's own
  // distance along), radius 1.9 misses.
  const uint32_t touching = MakeObject({5, 2, 0}, 2.0), below = MakeObject({6, -2, 0}, 1.9);
  // The object that misses is listed first, so the loop must go on to the next candidate after a
  // miss.
  answers = {{below, touching}, {below, touching}, {}};
  EXPECT_NEAR(Cast({0, 0, 0}, {10, 0, 0}), CircleFraction(2, 2), 1e-7);
  EXPECT_EQ(Hit(), touching);
  answers = {{below}, {below}, {}};
  // The hit word still holds `touching` from the cast before, so the 0 below shows that a miss
  // clears it.
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}), -1.0);
  EXPECT_EQ(Hit(), 0u);
}

TEST_F(SegmentCastTest, BoxesSpanEachStepWhateverTheDirection) {
  answers = {{}, {}};
  Cast({10, 20, 0}, {-6, -8, 0});  // length 10, direction (-0.6, -0.8); 3 steps
  // A step is 4 * (-0.6, -0.8) = (-2.4, -3.2). The ends are ordered for each box, so the lower
  // corner is the step's end when the move runs towards negative x and y.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_FLOAT_EQ(boxes[0].x0, 10.0f - 2.4f);
  EXPECT_FLOAT_EQ(boxes[0].x1, 10.0f);
  EXPECT_FLOAT_EQ(boxes[0].y0, 20.0f - 3.2f);
  EXPECT_FLOAT_EQ(boxes[0].y1, 20.0f);
  EXPECT_FLOAT_EQ(boxes[2].x0, 10.0f - 7.2f);
  EXPECT_FLOAT_EQ(boxes[2].y1, 20.0f - 6.4f);
}

// With sides of +1 and -1 both circles are entered at 5 - sqrt(3). Swapping the list swaps the
// hit, so a later candidate has to be strictly nearer to replace an earlier one.
TEST_F(SegmentCastTest, TheFirstOfTwoEqualFractionsKeepsTheHit) {
  const uint32_t a = MakeObject({5, 1, 0}, 2.0), b = MakeObject({5, -1, 0}, 2.0);
  answers = {{a, b}};
  Cast({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(Hit(), a);
  answers = {{b, a}};
  Cast({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(Hit(), b);
}

TEST_F(SegmentCastTest, ACircleAroundTheStartHitsOnlyWithTheFixedRadiusBit) {
  // The centre is 1 ahead, so with radius 3 the entry is 1 - 3 = -2, behind the start: a miss for
  // the plain object, while the fixed one has its entry moved up to 0.05. A radius of 40 would
  // give the same fraction, hence the check on `radiusCalls`.
  const uint32_t plain = MakeObject({1, 0, 0}, 3.0), fixed = MakeObject({1, 0, 0}, 40.0, 0x40000);
  answers = {{plain}};
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}), -1.0);
  EXPECT_EQ(Hit(), 0u);
  answers = {{fixed}};
  const double t = Cast({0, 0, 0}, {10, 0, 0});
  EXPECT_NEAR(t, 0.05 / 10.0, 1e-9);  // entry at the least-move distance, over the length
  EXPECT_EQ(Hit(), fixed);
  // The fixed bit takes the image's radius, not the object's.
  for (uint32_t o : radiusCalls) EXPECT_NE(o, fixed);
}

TEST_F(SegmentCastTest, SkippedCandidates) {
  struct Case {
    uint64_t mask;
    int32_t include;
    bool ignored, taken;
  };
  // Either skip bit drops a candidate unless `include` is set and the object also has the
  // fixed-radius bit; `include` alone does not bring back {0x200, 1}. The ignored object is
  // dropped whatever its bits.
  const Case cases[] = {
      {0x200, 0, false, false},          {0x20000, 0, false, false},        {0x200 | 0x40000, 0, false, false},
      {0x200 | 0x40000, 1, false, true}, {0x20000 | 0x40000, 1, false, true}, {0x200, 1, false, false},
      {0, 0, true, false},               {0x40000, 0, false, true},
  };
  for (const Case& k : cases) {
    const uint32_t o = MakeObject({5, 1, 0}, 2.0, k.mask);
    answers = {{o}};
    const double t = Cast({0, 0, 0}, {10, 0, 0}, 1.0f, k.ignored ? o : 0, k.include);
    EXPECT_EQ(Hit(), k.taken ? o : 0u) << std::hex << k.mask << " " << k.include;
    EXPECT_EQ(t > 0.0, k.taken);
  }
}

TEST_F(SegmentCastTest, RectangleHitReportsTheSideEntered) {
  const uint32_t o = MakeObject({5, 0, 0}, 1.5, 0x2000);
  memory::StoreF32(o + 24, 0.75f);
  memory::StoreF32(o + 28, 1.25f);
  // The angle is a signed 16-bit value: 0xC000 must reach the rectangle builder sign-extended, as
  // -0x4000.
  memory::Store16(o + 4, 0xC000);
  answers = {{o}};
  rectHit = true;
  rectT = 0.3f;
  rectNormal[0] = 0.0f;
  rectNormal[1] = -2.0f;
  // The segment carries the whole move, not a unit direction, so the 0.3 answered is already a
  // fraction of the move and is returned without dividing by the length 8.
  const double t = Cast({1, 2, 0}, {0, 8, 0});
  EXPECT_FLOAT_EQ(float(t), 0.3f);
  EXPECT_EQ(Hit(), o);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].centre, o + 56);
  EXPECT_EQ(rects[0].extra, 1.5f);
  EXPECT_EQ(rects[0].halves, o + 24);
  EXPECT_EQ(rects[0].angle, -0x4000);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].x, 1.0f);  // start x, start y, then the move in x and y
  EXPECT_EQ(segments[0].y, 2.0f);
  EXPECT_EQ(segments[0].z, 0.0f);
  EXPECT_EQ(segmentDx[0], 8.0f);
  ASSERT_EQ(normalised.size(), 1u);
  EXPECT_EQ(normalised[0].y, -2.0f);  // the rectangle's normal with z 0, normalised
  const Vec3f n = Normal();
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, -1.0f);
  EXPECT_EQ(n.z, 0.0f);
  // The fake still writes 0.3 and a normal, so the miss must come from its return value.
  rectHit = false;
  answers = {{o}};
  EXPECT_EQ(Cast({1, 2, 0}, {0, 8, 0}), -1.0);
}

TEST_F(SegmentCastTest, HeightTestOnlyIn3dMode) {
  struct Case {
    float baseZ, height;
    bool taken;
  };
  // The hit lies at z 0 (start z 0, move level): within [base - 2, base + height + 2].
  const Case cases[] = {{2.0f, 1.0f, true}, {2.5f, 1.0f, false}, {-3.0f, 1.0f, true}, {-3.5f, 1.0f, false}};
  // Both bounds are inclusive. Base 2 gives a lower bound of 2 - 2 = 0 and is hit, base 2.5 gives
  // 0.5 and is not; base -3 gives an upper bound of -3 + 1 + 2 = 0 and is hit, base -3.5 gives
  // -0.5 and is not.
  for (const Case& k : cases) {
    const uint32_t o = MakeObject({5, 1, k.baseZ}, 2.0);
    memory::StoreF32(o + 12, k.height);
    answers = {{o}};
    Cast({0, 0, 0}, {10, 0, 0}, 1.0f, 0, 0, 0, 1);
    EXPECT_EQ(Hit(), k.taken ? o : 0u) << k.baseZ;
    answers = {{o}};
    Cast({0, 0, 0}, {10, 0, 0}, 1.0f, 0, 0, 0, 0);
    EXPECT_EQ(Hit(), o) << k.baseZ;  // taken in plane mode
  }
  // 3D mode measures the whole move with the vector length.
  ASSERT_FALSE(lengths.empty());
  EXPECT_EQ(lengths[0].x, 10.0f);
}

TEST_F(SegmentCastTest, FloorFractionLimitsTheObjects) {
  floorAnswer = 0.5;
  // A floor hit alone returns its fraction with a hit word of 0, so a caller tells floor from
  // object by the hit word, and floor from miss by the fraction.
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}, 1.0f, 0, 0, 1, 0, 0x1234), 0.5);
  ASSERT_EQ(floorCasts.size(), 1u);
  EXPECT_EQ(floorCasts[0].level, kLevel);
  EXPECT_EQ(floorCasts[0].mx, 10.0f);
  EXPECT_EQ(floorCasts[0].maxFraction, 1.0f);
  EXPECT_EQ(floorCasts[0].mask, 0x1234u);
  EXPECT_EQ(Hit(), 0u);
  const Vec3f n = Normal();
  EXPECT_EQ(n.x, 0.0f);  // the floor gives no normal
  // 1 - trunc(10 * 0.5 * -0.25) = 2 steps.
  EXPECT_EQ(boxes.size(), 2u);

  // Entries are about 0.327 for `nearer` and (7 - 1) / 10 = 0.6 for `further`, on either side of
  // the floor's 0.5.
  const uint32_t nearer = MakeObject({5, 1, 0}, 2.0), further = MakeObject({7, 0, 0}, 1.0);
  answers = {{nearer}};
  EXPECT_NEAR(Cast({0, 0, 0}, {10, 0, 0}, 1.0f, 0, 0, 1), CircleFraction(1, 2), 1e-7);
  answers = {{further}};  // its entry at 0.6 lies behind the floor
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}, 1.0f, 0, 0, 1), 0.5);
  EXPECT_EQ(Hit(), 0u);

  // Without the floor an object must lie strictly nearer than the limit.
  floorCasts.clear();
  answers = {{further}};
  // The floor flag is off, so the fake's 0.5 plays no part and the limit passed in decides: an
  // entry of 0.6 fails against 0.6 and passes against 0.61.
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}, 0.6f), -1.0);
  answers = {{further}};
  EXPECT_NEAR(Cast({0, 0, 0}, {10, 0, 0}, 0.61f), 0.6, 1e-6);
  EXPECT_TRUE(floorCasts.empty());
}

TEST_F(SegmentCastTest, SquareRootsRoundToTheThreadPrecision) {
  const uint32_t o = MakeObject({5, 1, 0}, 2.0);
  // The precision field of this x87 control word selects 24-bit results, so the root, the
  // difference and the product are each rounded to float. The comparison is exact because a
  // tolerance would hide a missed rounding.
  c.fpuControl = 0x07F;
  answers = {{o}};
  const double t24 = Cast({0, 0, 0}, {10, 0, 0});
  const float e = float(5.0f - float(std::sqrt(3.0)));
  EXPECT_EQ(t24, double(float(double(e) * double(0.1f))));
  // Now the field selects 53 bits: the intermediate steps keep double precision, and the fraction
  // is rounded to float once, at the end.
  c.fpuControl = 0x27F;
  answers = {{o}};
  EXPECT_EQ(Cast({0, 0, 0}, {10, 0, 0}), double(float((5.0 - std::sqrt(3.0)) * 0.1)));
}

}  // namespace
}  // namespace scene
