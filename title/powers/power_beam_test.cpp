/*
 * Runs the strand routines at their guest addresses and checks what they leave in guest memory.
 * The fixture plants the image's constants and replaces the allocator, floor probe and maths
 * helpers with fakes, so a test can work out its expected numbers by hand. A typical test builds a
 * strand, writes its points or starts a shape, calls the update with a frame and a time step, and
 * reads the fields and points back. Planting has to come before the call that reads the constant,
 * and the random state and gravity are globals, so tests that depend on them set them first.
 */
#include "title/powers/power_beam.h"

#include <bit>
#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/shared_power_routines.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Holds one 128-byte beam in guest memory together with the knobs and records of its fakes. Each
// test plants whatever further constants its own routine reads.
class PowerBeamTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BA728, 1000.0f);
    PlantF32(0x1BA72C, 500.0f);
    PlantF32(0x1B7B3C, 0.01f);
    PlantF32(0x1B49E0, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4994, 3.0f);
    PlantF32(0x1B7E14, 0.5f);
    PlantF32(0x1B4950, -0.5f);
    PlantF32(0x1B494C, 1597463007.0f);
    PlantF32(0x1B47A0, 4294967296.0f);
    PlantU32(0x1BA720, 100);
    PlantU32(0x2AFD54, 0x7700);
    // Fresh blocks are filled with 0xAB, so a point that construction leaves unwritten reads as
    // garbage instead of passing for zero. The requested size is recorded even when the allocation
    // is then refused.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558A1, [this](uint32_t size) {
      sizes.push_back(size);
      if (noMemory) return 0u;
      const uint32_t at = AllocFilled(size);
      memory::FillGuest(at, 0xAB, size);
      return at;
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { freed.push_back(b); });
    // The floor query has to receive the level pointer planted above and the planted 4.0 as its
    // probe. The height it returns is the fixture's floor, which a test may change between
    // updates.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float, float, float, float probe) {
          EXPECT_EQ(level, 0x7700u);
          EXPECT_EQ(probe, 4.0f);
          return double(floor);
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f& p = memory::Ref<Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    // The reciprocal square root estimate: the image's factor and offset on the bit pattern.
    Fake<Cdecl, double(float)>(0x14616, [](float x) {
      // For x = 1.0 the bit pattern is 1065353216, and the formula turns it into the pattern of
      // about 0.966 instead of 1. The rope test's tolerance exists because of this error, so an
      // exact square root here would hide what that tolerance covers.
      const double u = double(std::bit_cast<int32_t>(x));
      return double(std::bit_cast<float>(int32_t(-0.5 * u + 1597463007.0)));
    });
    beam = Alloc(128);
  }
  void Build(int32_t count, float mass = 2.0f, float length = 30.0f, float stiffness = 50.0f, float damping = 0.5f) {
    // Filling the beam with 0xCD first means every default the tests read must have been written
    // by the constructor, including the zeros.
    memory::FillGuest(beam, 0xCD, 128);
    Call<Thiscall, uint32_t(uint32_t, int32_t, float, float, float, float)>(kPowerBeamConstructAt, beam, count, mass,
                                                                           length, stiffness, damping);
  }
  // Unlike Build, this keeps the existing beam, so its old points are there to be resampled.
  void Rebuild(int32_t count) { Call<Thiscall, void(uint32_t, int32_t)>(kPowerBeamBuildPointsAt, beam, count); }
  PowerBeam& B() { return memory::Ref<PowerBeam>(beam); }
  // The points address is read afresh on every call, so P follows a block that was replaced by a
  // rebuild or a coil update. A reference kept across such a call still names the old block. The
  // index is not checked against count.
  StrandPoint& P(int32_t i) { return memory::Ref<StrandPoint>(B().points + 24u * uint32_t(i)); }
  StrandPoint Sample(float t) {
    const uint32_t out = Alloc(24);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float)>(kPowerBeamSamplePointAt, beam, out, t);
    return memory::Ref<StrandPoint>(out);
  }
  // Only the origin at +36 is set. A test whose shape depends on the frame's directions writes
  // them itself, as the loops test does at +0 and +24.
  uint32_t Frame(Vec3f origin) {
    const uint32_t m = Alloc(48);
    memory::Ref<Vec3f>(m + 36) = origin;
    return m;
  }
  void Update(uint32_t frame, float dt) {
    Call<Thiscall, void(uint32_t, uint32_t, float)>(kPowerBeamUpdateAt, beam, frame, dt);
  }

  uint32_t beam = 0;
  // When set, the fake allocator returns 0.
  bool noMemory = false;
  // The default lies far below every strand, so the floor plays no part until a test raises it.
  float floor = -1000.0f;
  std::vector<uint32_t> sizes, freed;
};

TEST_F(PowerBeamTest, ConstructionWritesDefaultsAndClampsItsParameters) {
  Build(5, 2.0f, 30.0f, 50.0f, 0.5f);
  EXPECT_EQ(B().count, 5);
  EXPECT_EQ(B().mass, 2.0f);
  EXPECT_EQ(B().length, 30.0f);
  EXPECT_EQ(B().stiffness, 50.0f);
  EXPECT_EQ(B().damping, 0.5f);
  EXPECT_EQ(B().kind, 0);
  EXPECT_EQ(B().amplitude1, 1.0f);
  EXPECT_EQ(B().amplitude2, 1.0f);
  EXPECT_EQ(B().layOut, 0);
  EXPECT_EQ(B().outline, 0u);
  EXPECT_EQ(B().slack, 0.0f);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(P(i).position.x, 0.0f);
    EXPECT_EQ(P(i).velocity.z, 0.0f);
  }
  struct Case {
    float mass, length, stiffness, damping;
    float eMass, eLength, eStiffness, eDamping;
  };
  // NaN must end at the lower bound of each parameter. A clamp that returns its input when both
  // comparisons fail would let NaN through into the simulation.
  const float nan = std::nanf("");
  for (const Case& k : {Case{0.5f, 0.5f, 0.5f, -1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                        Case{2000.0f, 600.0f, 2000.0f, 2.0f, 1000.0f, 500.0f, 1000.0f, 1.0f},
                        Case{nan, nan, nan, nan, 1.0f, 1.0f, 1.0f, 0.0f}}) {
    Build(3, k.mass, k.length, k.stiffness, k.damping);
    EXPECT_EQ(B().mass, k.eMass);
    EXPECT_EQ(B().length, k.eLength);
    EXPECT_EQ(B().stiffness, k.eStiffness);
    EXPECT_EQ(B().damping, k.eDamping);
  }
}

TEST_F(PowerBeamTest, PointCountsAreKeptWithinTheirLimits) {
  struct Case {
    int32_t asked, built;
  };
  // The image's limit replaces a request only once that request passes 256: 256 is built as asked
  // although the planted limit is 100, while 257 drops to 100. Requests below 2 are raised to 2,
  // the fewest points that make a segment.
  for (const Case& k : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{256, 256}, Case{257, 100},
                        Case{1000, 100}}) {
    Build(k.asked);
    EXPECT_EQ(B().count, k.built) << k.asked;
    // The block is exactly 24 bytes a point with no header, so 3 points ask for 72 bytes.
    EXPECT_EQ(sizes.back(), uint32_t(24 * k.built));
  }
  // An image limit above 256 is held at 256.
  PlantU32(0x1BA720, 300);
  // 400 is over 256, so the limit of 300 is consulted, logged as too large and cut to 256.
  Build(400);
  EXPECT_EQ(B().count, 256);
  EXPECT_TRUE(LogContains("strand point limit 300"));
}

TEST_F(PowerBeamTest, RebuildResamplesTheOldStrand) {
  Build(3);
  // Every component is linear in i, so interpolating between old points gives exact floats. New
  // point 1 falls at old index 0.5, halfway between x = 0 and x = 10, which is 5.
  for (int32_t i = 0; i < 3; ++i) P(i) = {{10.0f * i, 1.0f, -4.0f * i}, {2.0f * i, 0.0f, 6.0f}};
  const uint32_t old = B().points;
  // Forgets whatever construction released, so the list compared below holds the rebuild's
  // releases alone.
  freed.clear();
  Rebuild(5);
  ASSERT_EQ(B().count, 5);
  EXPECT_EQ(freed, std::vector<uint32_t>{old});
  // New point i is the old strand at t = i / 4: old index 2t.
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(P(i).position.x, 5.0f * i) << i;
    EXPECT_EQ(P(i).position.y, 1.0f);
    EXPECT_EQ(P(i).position.z, -2.0f * i);
    EXPECT_EQ(P(i).velocity.x, 1.0f * i);
    EXPECT_EQ(P(i).velocity.z, 6.0f);
  }
  // Without a new block the strand keeps its points.
  noMemory = true;
  const uint32_t kept = B().points;
  // A refused allocation must leave the count, the block address and the points untouched, so the
  // new block has to be obtained before the old one is given up.
  Rebuild(9);
  EXPECT_EQ(B().count, 5);
  EXPECT_EQ(B().points, kept);
  EXPECT_EQ(P(4).position.x, 20.0f);
}

TEST_F(PowerBeamTest, SamplePointClampsItsParameter) {
  Build(3);
  for (int32_t i = 0; i < 3; ++i) P(i) = {{1.0f + 10.0f * i, 2.0f, 3.0f}, {0.5f, 0.25f, float(i)}};
  const StrandPoint below = Sample(-0.5f), start = Sample(0.0f), above = Sample(7.0f), end = Sample(1.0f);
  EXPECT_EQ(below.position.x, 1.0f);
  EXPECT_EQ(below.velocity.z, 0.0f);
  EXPECT_EQ(start.position.x, 1.0f);
  EXPECT_EQ(above.position.x, 21.0f);
  EXPECT_EQ(above.velocity.z, end.velocity.z);
  // Two segments times 0.75 is index 1.5, halfway between x = 11 and x = 21.
  EXPECT_EQ(Sample(0.75f).position.x, 16.0f);
  const uint32_t out = Alloc(12);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float)>(kPowerBeamPositionAtAt, beam, out, 1.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 21.0f);
  // Releasing clears the address but leaves the count at 3, so a non-zero count does not prove
  // that there are points to read.
  Call<Thiscall, void(uint32_t)>(kPowerBeamReleaseBufferAt, beam);
  EXPECT_EQ(B().points, 0u);
  EXPECT_EQ(B().count, 3);
}

TEST_F(PowerBeamTest, SpringForceVanishesForPointsCloserThanItsLeastLength) {
  const uint32_t out = Alloc(12);
  auto force = [&](StrandPoint a, StrandPoint b) {
    // The result starts as nines, so the zero force expected for close points must actually be
    // written, not just skipped.
    memory::Ref<Vec3f>(out) = {9.0f, 9.0f, 9.0f};
    Call<Cdecl, uint32_t(uint32_t, StrandPoint, StrandPoint, float, float, float)>(kSpringForceAt, out, a, b, 50.0f,
                                                                                   0.5f, 1.0f);
    return memory::Ref<Vec3f>(out);
  };
  // 0.09 apart: 0.0081 below 0.01, whatever the velocities.
  const Vec3f none = force({{1.0f, 2.0f, 3.0f}, {5.0f, 0.0f, 0.0f}}, {{1.09f, 2.0f, 3.0f}, {-5.0f, 1.0f, 0.0f}});
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  // Stretched along x: b is pulled towards a.
  const Vec3f pull = force({{0.0f, 0.0f, 0.0f}, {}}, {{4.0f, 0.0f, 0.0f}, {}});
  // The points are 4 apart with a rest length of 1, and both are still, so damping adds nothing.
  // The stretch of 3 pulls b back along negative x.
  EXPECT_LT(pull.x, 0.0f);
  EXPECT_EQ(pull.y, 0.0f);
}

TEST_F(PowerBeamTest, HangingRopeNeverStretchesASegmentPastItsRest) {
  Build(6, 2.0f, 25.0f, 400.0f, 0.25f);  // rest 5
  GravityValue = 980.0f;
  // Segments start about 3.6 long, under the rest length of 5, but the first update pins point 0
  // to an origin more than 100 units away. The length limit therefore has to pull in a huge
  // stretch at once and then hold against gravity.
  for (int32_t i = 0; i < 6; ++i) P(i) = {{3.0f * i, -2.0f * i, 0.5f * i}, {float(10 * i), 0.0f, -30.0f}};
  const uint32_t frame = Frame({100.0f, 50.0f, 40.0f});
  for (int step = 0; step < 12; ++step) {
    Update(frame, 1.0f / 30.0f);
    // Point 0 is placed on the frame's origin by every update, whatever velocity it was given.
    EXPECT_EQ(P(0).position.x, 100.0f);
    EXPECT_EQ(P(0).position.z, 40.0f);
    for (int32_t i = 1; i < 6; ++i) {
      const Vec3f a = P(i - 1).position, b = P(i).position;
      const double d = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                                 double(b.z - a.z) * (b.z - a.z));
      // Within the raw reciprocal square root estimate, which is off by at most 3.5 percent.
      EXPECT_LE(d, 5.0 * 1.035) << "step " << step << " segment " << i;
    }
  }
}

TEST_F(PowerBeamTest, FloorHoldsPointsButNotAboveTheLargestRise) {
  // With damping and gravity at zero and no spring acting, only the starting velocity and the
  // floor can move the free point.
  Build(2, 2.0f, 20.0f, 10.0f, 0.0f);
  GravityValue = 0.0f;
  // Both points on the anchor: no spring between them.
  for (int32_t i = 0; i < 2; ++i) P(i) = {{0.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 0.0f}};
  floor = 2.0f;  // below the largest rise: the point rests on it, its sliding slowed
  const uint32_t frame = Frame({0.0f, 0.0f, 0.0f});
  Update(frame, 0.5f);
  // The move uses the full velocity before friction: x = 4 * 0.5 = 2 and y = 6 * 0.5 = 3. The
  // height is then lifted from 0 to the floor at 2, and the sliding velocity is halved to 2 and 3
  // for the next update.
  EXPECT_EQ(P(1).position.x, 2.0f);
  EXPECT_EQ(P(1).position.y, 3.0f);
  EXPECT_EQ(P(1).position.z, 2.0f);
  EXPECT_EQ(P(1).velocity.x, 2.0f) << "friction halves the sliding";
  EXPECT_EQ(P(1).velocity.y, 3.0f);
  floor = 50.0f;  // too high a step: the point keeps its height
  P(1).position = {0.0f, 0.0f, 2.0f};
  // The point still carries the x velocity of 2 left by the previous update, so it travels 2 * 0.5
  // = 1 while the floor 48 units above it is ignored.
  Update(Frame({0.0f, 0.0f, 2.0f}), 0.5f);
  EXPECT_EQ(P(1).position.x, 1.0f);
  EXPECT_EQ(P(1).position.z, 2.0f);
}

TEST_F(PowerBeamTest, KindFiveLaysTheRopeOutThenHoldsBothEnds) {
  Build(7);
  // A negative slack is stored as 0. The start also sets layOut, which tells the next update to
  // place the points in a straight line instead of simulating them.
  Call<Thiscall, void(uint32_t, float)>(kPowerBeamStartKind5At, beam, -1.0f);
  EXPECT_EQ(B().kind, 5);
  EXPECT_EQ(B().slack, 0.0f);
  EXPECT_EQ(B().layOut, 1);
  for (int32_t i = 0; i < 7; ++i) P(i).velocity = {1.0f, 2.0f, 3.0f};
  // From the origin to the end is (60, -30, 12). Divided over six segments that is a step of (10,
  // -5, 2) per point, which the loop below checks.
  B().end = {60.0f, 0.0f, 12.0f};
  const uint32_t frame = Frame({0.0f, 30.0f, 0.0f});
  Update(frame, 0.1f);
  // The flag works once. If it stayed set, every update would straighten the rope again and the
  // simulation would never run.
  EXPECT_EQ(B().layOut, 0);
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(P(i).position.x, 10.0f * i) << i;
    EXPECT_EQ(P(i).position.y, 30.0f - 5.0f * i);
    EXPECT_EQ(P(i).position.z, 2.0f * i);
    EXPECT_EQ(P(i).velocity.x, 0.0f);
    EXPECT_EQ(P(i).velocity.z, 0.0f);
  }
  // Slack 0: every pass has rest 0, so the first count - q points fall onto O and the rest onto E.
  GravityValue = 0.0f;
  Update(frame, 0.1f);
  // Of the seven points, five collapse onto the origin and two onto the end, so the split between
  // the two anchors is not even.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(P(i).position.x, 0.0f) << i;
  for (int32_t i = 5; i < 7; ++i) EXPECT_EQ(P(i).position.x, 60.0f) << i;
  EXPECT_EQ(P(0).velocity.x, 0.0f);
  EXPECT_EQ(P(6).velocity.x, 0.0f);

  // A two-point strand cannot be held at both ends: it keeps its kind.
  Build(2);
  // The refusal leaves kind at the 0 that construction gave it and writes a log line, so a caller
  // cannot assume the start took effect.
  Call<Thiscall, void(uint32_t, float)>(kPowerBeamStartKind5At, beam, 2.0f);
  EXPECT_EQ(B().kind, 0);
  EXPECT_TRUE(LogContains("cannot be held at both ends"));
}

TEST_F(PowerBeamTest, LashStartsDrawTwoFloatsAroundOneInlineStep) {
  PlantF32(0x1B4954, 1.0f / 65536.0f);
  PlantF32(0x1B4B2C, 3.0f);
  PlantF32(0x1B4B34, 0.1f);
  PlantF32(0x1B47FC, -1.0f);
  Build(4);
  for (uint32_t seed : {0x00000000u, 0x12345678u, 0x9ABCDEF0u}) {
    PowerRandomState = seed;
    uint32_t s = seed;
    // The generator wraps at 32 bits. From seed 0 its states are 0x3C6EF35F, 0x47502932 and
    // 0xD1CCF6E9. The first gives 15470 / 65536 = 0.236 and an amplitude near 0.708, the second
    // has bit 16 clear so the sign stays, and the third gives 0.8195 and a shape of about 0.3195.
    auto next = [&] { return s = s * 1664525u + 1013904223u; };
    const float r1 = float(next() >> 16) * (1.0f / 65536.0f);
    const bool flip = (next() & 0x10000) != 0;
    const float r2 = float(next() >> 16) * (1.0f / 65536.0f);
    float amplitude = r1 * 3.0f;
    // Taking 0.1 off and adding it back is not a no-op in float, because each step rounds. The
    // amplitude is compared exactly, so the two statements must stay separate and in this order.
    amplitude = amplitude - 0.1f;
    amplitude = amplitude + 0.1f;
    if (flip) amplitude = -amplitude;
    Call<Thiscall, void(uint32_t, float, float)>(kPowerBeamStartKind1At, beam, 7.0f, 2.5f);
    EXPECT_EQ(B().kind, 1);
    EXPECT_EQ(B().argument1, 7.0f);
    EXPECT_EQ(B().duration1, 2.5f);
    EXPECT_EQ(B().elapsed1, 0.0f);
    EXPECT_EQ(B().amplitude1, amplitude) << seed;
    EXPECT_EQ(B().shape1, r2 - 0.5f);
    // Matching the final state proves that the start advances the generator three times, no more
    // and no fewer. An extra draw would shift every later random value.
    EXPECT_EQ(uint32_t(PowerRandomState), s);
  }
}

TEST_F(PowerBeamTest, RingAndLoopStartsKeepTheirArgumentsInRange) {
  Build(6);
  Call<Thiscall, void(uint32_t, float, float, int32_t)>(kPowerBeamStartKind3At, beam, 8.0f, 2.0f, -1);
  EXPECT_EQ(B().kind, 3);
  // Angles wrap at 0xFFFE, so -1 becomes 65534 - 1 = 65533. Masking to 16 bits would give 0xFFFF
  // instead.
  EXPECT_EQ(B().ringAngle, 0xFFFD);
  EXPECT_EQ(B().ringRadius, 8.0f);
  Call<Thiscall, void(uint32_t, float, float, int32_t)>(kPowerBeamStartKind3At, beam, 8.0f, 2.0f, 0x1234);
  EXPECT_EQ(B().ringAngle, 0x1234);

  for (int32_t i = 0; i < 6; ++i) P(i) = {{float(i), 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
  const uint32_t dir = Alloc(8);
  // A zero direction has no length to normalise by, so the start substitutes (0, 1). The radius of
  // 0.5 and the loop count of 0 are likewise raised to 1.
  memory::StoreF32(dir, 0.0f);
  memory::StoreF32(dir + 4, 0.0f);
  Call<Thiscall, void(uint32_t, float, int32_t, uint32_t)>(kPowerBeamStartKind4At, beam, 0.5f, 0, dir);
  EXPECT_EQ(B().kind, 4);
  EXPECT_EQ(B().loops, 1);
  EXPECT_EQ(B().loopRadius, 1.0f);
  EXPECT_EQ(B().loopDirection[0], 0.0f);
  EXPECT_EQ(B().loopDirection[1], 1.0f);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(P(i).velocity.x, 0.0f);
    EXPECT_EQ(P(i).velocity.z, 0.0f);
    EXPECT_EQ(P(i).position.x, float(i)) << "positions stay";
  }
  // More loops than points: refused, the strand keeps its kind.
  B().kind = 3;
  // Seven loops cannot share six points. The check comes before any write, since both the kind and
  // the earlier loop count survive.
  Call<Thiscall, void(uint32_t, float, int32_t, uint32_t)>(kPowerBeamStartKind4At, beam, 4.0f, 7, dir);
  EXPECT_EQ(B().kind, 3);
  EXPECT_EQ(B().loops, 1);
  EXPECT_TRUE(LogContains("cannot make 7 loops"));
}

// The ring: its angle moves on by max(sin(phase x rate x angle), least) x speed x dt and wraps at
// 0xFFFE; its centre circles the origin at the radius; each point lies on the ring round the
// centre, from the side facing the origin, at a radius pulsed by one random draw per point.
TEST_F(PowerBeamTest, TheRingCirclesTheOriginWithAPulsingRadius) {
  PlantF32(0x1B4988, 1.0f), PlantF32(0x1BA744, 1e-5f), PlantF32(0x1B47B0, 0.25f), PlantF32(0x1BA3A8, 65532.0f);
  PlantF32(0x1BA730, 2.0f), PlantF32(0x1B4A0C, 0.5f);
  // A full turn is 65536 units here, so 0x4000 is a quarter turn, even though the ring wraps its
  // own angles at 0xFFFE.
  const auto cosA = [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); };
  const auto sinA = [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); };
  std::vector<int32_t> angles;
  // Only the cosine fake records its argument, so each angle appears once, in the order used: the
  // centre's first, then one for each point.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return angles.push_back(a), cosA(a); });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return sinA(a); });
  std::vector<float> draws{0.125f, 0.25f, 0.375f, 0.5f};
  size_t drawn = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [&] { return draws[drawn++ % draws.size()]; });
  Build(4);
  // Starting at 65520 with this speed makes a single update pass the wrap: 75503 - 65534 = 9969.
  Call<Thiscall, void(uint32_t, float, float, int32_t)>(kPowerBeamStartKind3At, beam, 2.0f, 65536.0f, 65520);
  // The old positions matter because the ring derives velocity from the distance moved over dt. In
  // z that is (5 - 1) / 0.25 = 16, and the nines are overwritten.
  for (int32_t i = 0; i < 4; ++i) P(i) = {{1.0f, 1.0f, 1.0f}, {9.0f, 9.0f, 9.0f}};
  Update(Frame({3.0f, -4.0f, 5.0f}), 0.25f);
  // f = sin(65520e-5) = 0.6093; g = trunc(0.6093 x 65536 x 0.25 + 65520 + 0.5) mod 0xFFFE
  const double f = std::sin(1.0 * (1e-5 * 65520.0));
  const int32_t g = int32_t(f * 65536.0 * 0.25 + 65520.0 + 0.5) % 0xFFFE;
  EXPECT_EQ(g, 9969);
  EXPECT_EQ(B().ringAngle, g);
  EXPECT_EQ(B().kind, 3);
  const double cx = 3.0 + 2.0 * cosA(g), cy = -4.0 + 2.0 * sinA(g);
  const int32_t step = 16383;  // trunc(65532 / 4 + 0.5)
  // The first point lies about half a turn from the centre's own angle, which puts it on the side
  // facing the origin.
  int32_t a2 = g + 0x7FFF;
  ASSERT_EQ(angles.size(), 5u);
  EXPECT_EQ(angles[0], g);
  EXPECT_EQ(drawn, 4u);
  for (int32_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    // The pulse phase runs one ahead of the point index, so t is 0.5, 0.75, 1 and then 0.25 for
    // the last point.
    const int32_t m = k % 4;
    const double t = (1.0 + m) / 4.0;
    const double pulse = std::sin(2.0 * (f + t));
    // For the first point the pulse is sin(2 * (0.6093 + 0.5)), about 0.797, so the radius is
    // 1.125 * 0.5 * 0.797 + 2, about 2.45.
    const double rr = (draws[size_t(k - 1)] + 1.0) * 0.5 * pulse + 2.0;
    EXPECT_EQ(angles[size_t(k)], a2);
    const StrandPoint& p = P(k - 1);
    EXPECT_NEAR(p.position.x, cx + rr * cosA(a2), 1e-4);
    EXPECT_NEAR(p.position.y, cy + rr * sinA(a2), 1e-4);
    EXPECT_EQ(p.position.z, 5.0f);
    EXPECT_NEAR(p.velocity.x, (p.position.x - 1.0) * 4.0, 1e-3);
    EXPECT_NEAR(p.velocity.y, (p.position.y - 1.0) * 4.0, 1e-3);
    EXPECT_EQ(p.velocity.z, 16.0f);
    a2 = (a2 + step) % 0xFFFE;
  }
  // a small sine gives way to the least factor
  PlantF32(0x1BA744, 0.0f);
  Call<Thiscall, void(uint32_t, float, float, int32_t)>(kPowerBeamStartKind3At, beam, 2.0f, 65536.0f, 100);
  Update(Frame({3.0f, -4.0f, 5.0f}), 0.25f);
  EXPECT_EQ(B().ringAngle, 4196);  // trunc(0.25 x 65536 x 0.25 + 100 + 0.5)
}

TEST_F(PowerBeamTest, LessXYWithToleranceSortsByYWhenTheXAreClose) {
  PlantF32(0x1B4790, 0.01f);
  const uint32_t a = Alloc(12), b = Alloc(12);
  auto less = [&](Vec3f p, Vec3f q) {
    memory::Ref<Vec3f>(a) = p;
    memory::Ref<Vec3f>(b) = q;
    return Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kLessXYWithToleranceAt, a, b);
  };
  // The x values differ by 0.005, under the tolerance of 0.01, so y decides and 5 is not less than
  // 1. In the last two cases the gap is 0.02 and x decides, though y alone would give the opposite
  // answer.
  EXPECT_EQ(less({3.0f, 5.0f, 0.0f}, {3.005f, 1.0f, 0.0f}), 0);
  EXPECT_EQ(less({3.005f, 1.0f, 0.0f}, {3.0f, 5.0f, 0.0f}), 1);
  EXPECT_EQ(less({3.0f, 5.0f, 0.0f}, {3.02f, 1.0f, 0.0f}), 1);
  EXPECT_EQ(less({3.02f, 1.0f, 0.0f}, {3.0f, 5.0f, 0.0f}), 0);
}

TEST_F(PowerBeamTest, CoilRepeatsTheOutlineOfTheCallersPoints) {
  PlantF32(0x1B4790, 0.01f);
  PlantF32(0x1B47F8, 0.0f);
  PlantF32(0x1BA74C, 0.5f);
  Build(3);
  const uint32_t pts = Alloc(24);
  memory::Ref<Vec3f>(pts) = {9.0f, 1.0f, 2.0f};  // P1 once sorted
  memory::Ref<Vec3f>(pts + 12) = {4.0f, 6.0f, 2.0f};
  // The strand keeps the address of these points, not a copy, so the caller must keep them alive
  // and in place for as long as the coil runs.
  Call<Thiscall, void(uint32_t, int32_t, uint32_t, int32_t)>(kPowerBeamStartKind6At, beam, 3, pts, 2);
  EXPECT_EQ(B().kind, 6);
  Update(Frame({}), 0.1f);
  ASSERT_EQ(B().count, 12);
  // Each repetition walks the sorted points forwards and then back, giving 4, 9, 9, 4. Two points
  // thus take four strand points a turn, and three turns take 12.
  const float xs[4] = {4.0f, 9.0f, 9.0f, 4.0f};
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(P(i).position.x, xs[i % 4]) << i;
    EXPECT_EQ(P(i).position.z, 2.0f + 0.5f * i) << i;
  }
  // The caller's points are read again on every update.
  memory::Ref<Vec3f>(pts) = {1.0f, 1.0f, 0.0f};
  Update(Frame({}), 0.1f);
  EXPECT_EQ(P(0).position.x, 1.0f);
  // A strand cannot hold more than the limit: the fill stops there.
  Call<Thiscall, void(uint32_t, int32_t, uint32_t, int32_t)>(kPowerBeamStartKind6At, beam, 70, pts, 2);
  Update(Frame({}), 0.1f);
  EXPECT_EQ(B().count, 100) << "280 asked: the image limit";
  // Index 98 is third in its group of four, still on the far point, and 99 closes the group on the
  // near one. The limit of 100 therefore ends on a whole turn here.
  EXPECT_EQ(P(98).position.x, 4.0f);
  EXPECT_EQ(P(99).position.x, 1.0f);
  EXPECT_EQ(P(99).position.z, 0.5f * 99);
}

TEST_F(PowerBeamTest, DrawQueuesALinePerSegmentAndSpacedSprites) {
  PlantF32(0x1BA724, 50.0f);
  PlantF32(0x1B4FD8, 4.0f);
  PlantF32(0x1B4788, 5.0f);
  PlantF32(0x1B49F4, 0.75f);
  PlantF32(0x1BA748, 6.0f);
  PlantF32(0x1B5920, 2.0f);
  PlantU32(0x2C2FD8, 0x5A5A);
  std::vector<std::vector<float>> lines, sprites;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5E834, [&](float ax, float, float, float bx, float, float, uint32_t r0, uint32_t g0, uint32_t b0, uint32_t a0,
                   uint32_t r1, uint32_t g1, uint32_t b1, uint32_t a1, uint32_t value) {
        // The last argument is the bit pattern of the float 1.0, passed as a plain word.
        EXPECT_EQ(value, 0x3F800000u);
        // Only the low byte of each colour argument is kept, so the upper bits of its slot cannot
        // affect the comparison.
        lines.push_back({ax, bx, float(r0 & 0xFF), float(g0 & 0xFF), float(b0 & 0xFF), float(a0 & 0xFF),
                         float(r1 & 0xFF), float(g1 & 0xFF), float(b1 & 0xFF), float(a1 & 0xFF)});
      });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                   uint32_t word, int32_t w1, int32_t w2) {
        EXPECT_EQ(depth, 0.75f);
        EXPECT_EQ(size, 6.0f);
        EXPECT_EQ(word, 0x5A5Au);
        EXPECT_EQ(w1, 0);
        EXPECT_EQ(w2, 2);
        sprites.push_back({x, y, z, float(r), float(g), float(b), float(a)});
      });
  auto draw = [&](uint8_t withSprites, float alpha) {
    lines.clear();
    sprites.clear();
    // The colour is unpacked from its low byte upwards: red 0x10, green 0x20, blue 0x40, alpha
    // 0x80.
    Call<Thiscall, void(uint32_t, uint32_t, uint8_t, float)>(kPowerBeamDrawAt, beam, 0x80402010u, withSprites, alpha);
  };
  Build(2);
  P(0).position = {10.0f, 0.0f, 0.0f};
  P(1).position = {22.0f, 0.0f, 0.0f};
  draw(1, -1.0f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<float>{10.0f, 22.0f, 0x10, 0x20, 0x40, 0x80, 0x10, 0x20, 0x40, 0x80}));
  // Samples every 4 along the 12: at 10, 14, 18; the one at 14 is within 5 of the one at 10.
  ASSERT_EQ(sprites.size(), 2u);
  // The negative sprite alpha selects the planted default of 50, which is doubled to 100. The
  // colour's own alpha of 0x80 is used for lines only.
  EXPECT_EQ(sprites[0], (std::vector<float>{10.0f, 0.0f, 0.0f, 0x10, 0x20, 0x40, 100.0f}));
  EXPECT_EQ(sprites[1][0], 18.0f);
  draw(0, 30.0f);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(sprites.empty());

  // Three points, the middle one repeated: a zero-length segment still draws its line.
  Build(3);
  P(0).position = {1.0f, 1.0f, 0.0f};  // within 5 of the world origin: no first sprite
  P(1).position = {9.0f, 1.0f, 0.0f};
  P(2).position = {9.0f, 1.0f, 0.0f};
  draw(1, 100.0f);
  EXPECT_EQ(lines.size(), 2u);
  ASSERT_EQ(sprites.size(), 1u);
  // The first segment is 8 long and is sampled at x = 1 and x = 5. The sample at 5 is about 5.1
  // from the world origin, just far enough to be drawn.
  EXPECT_EQ(sprites[0][0], 5.0f);
  EXPECT_EQ(sprites[0][6], 200.0f) << "the list clamps it to 128";
}

TEST_F(PowerBeamTest, LashesReachNoFurtherThanTheEndAndFallBackToTheRope) {
  // Normalises in place as well as into the result, and leaves a zero vector as it is instead of
  // dividing by zero.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    Vec3f& p = memory::Ref<Vec3f>(v);
    const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (l > 0) p = {float(p.x / l), float(p.y / l), float(p.z / l)};
    memory::Ref<Vec3f>(out) = p;
    return out;
  });
  for (uint32_t at : {0x1BA73C, 0x1BA738, 0x1BA740, 0x1BA734, 0x1B4A24, 0x1B49C0, 0x1B6048, 0x1B49FC, 0x1BA730,
                      0x1B83D0, 0x1B4988})
    PlantF32(at, 1.0f);
  PlantF32(0x1B5910, 10.0f);  // reach grows ten times the distance: held at distance + 3
  Build(5);
  // The fields are set by hand because the lash's start would draw a random amplitude and shape.
  // With both at zero the lash is straight and its tip can be predicted.
  B().kind = 1;
  B().duration1 = 0.25f;
  B().elapsed1 = 0.125f;
  B().shape1 = 0.0f;
  B().amplitude1 = 0.0f;
  B().end = {120.0f, 50.0f, 7.0f};
  const uint32_t frame = Frame({100.0f, 50.0f, 7.0f});
  Update(frame, 0.0625f);
  EXPECT_EQ(P(0).position.x, 100.0f);
  EXPECT_EQ(P(4).position.x, 123.0f) << "20 + 3";
  EXPECT_EQ(P(4).position.y, 50.0f);
  EXPECT_EQ(B().kind, 1);
  EXPECT_EQ(B().elapsed1, 0.1875f);
  Update(frame, 0.0625f);  // reaches its duration: the rope from the next update
  EXPECT_EQ(B().kind, 0);

  // The direct lash ends the same way.
  B().kind = 2;
  B().duration2 = 0.5f;
  B().elapsed2 = 0.25f;
  // The shape is laid from the time before this step is added: 0.25 / 0.5 puts the tip halfway
  // out. The added step then reaches the duration, so the kind changes although this update still
  // drew the lash.
  Update(frame, 0.25f);
  EXPECT_EQ(B().kind, 0);
  EXPECT_EQ(B().elapsed2, 0.5f);
  EXPECT_EQ(P(0).position.x, 100.0f);
  // f = 0.5: the tip lies half of (3 + 20) along the line to the end, the side waves aside.
  EXPECT_NEAR(P(4).position.x, 111.5f, 1.5f);
}

TEST_F(PowerBeamTest, LoopsKeepEveryLoopsFirstPointOnTheOrigin) {
  PlantF32(0x1B4954, 1.0f / 65536.0f);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B49F4, 0.5f);
  PlantF32(0x1BA3A8, 65536.0f);
  PlantF32(0x1B4A54, 100.0f);
  PlantF32(0x1B4FB4, 0.9f);
  PlantF32(0x1B4A0C, 0.25f);
  GravityValue = 10.0f;
  std::vector<int32_t> angles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.push_back(a);
    return std::cos(a * 6.283185307179586 / 65536.0);
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 6.283185307179586 / 65536.0); });
  Build(7);
  for (int32_t i = 0; i < 7; ++i) P(i) = {{float(3 * i), 1.0f, 2.0f}, {1.0f, 1.0f, 1.0f}};
  const uint32_t dir = Alloc(8);
  Call<Thiscall, void(uint32_t, float, int32_t, uint32_t)>(kPowerBeamStartKind4At, beam, 10.0f, 3, dir);
  const uint32_t frame = Frame({40.0f, 30.0f, 20.0f});
  memory::Ref<Vec3f>(frame) = {1.0f, 0.0f, 0.0f};
  memory::Ref<Vec3f>(frame + 24) = {0.0f, 0.0f, 1.0f};
  // A fixed seed makes the random shake of the points repeat from run to run.
  PowerRandomState = 0x2468ACE0;
  for (int step = 0; step < 3; ++step) {
    // Each update is judged on its own cosine calls.
    angles.clear();
    Update(frame, 0.05f);
    // Seven points over three loops give two each, with the spare point going to the last loop, so
    // the loops begin at 0, 2 and 4.
    for (int32_t first : {0, 2, 4}) {
      EXPECT_EQ(P(first).position.x, 40.0f) << first;
      EXPECT_EQ(P(first).position.y, 30.0f);
      EXPECT_EQ(P(first).position.z, 20.0f);
    }
    // Loops of 2, 2 and 3 points: one, one and two points laid on their circles, from step + 0xBFFE.
    ASSERT_EQ(angles.size(), 4u);
    // A loop's step is a full turn divided by its points: 65536 / 2 = 32768, and 65536 / 3 = 21845
    // for the last. The first angle is passed on unwrapped, 32768 + 49150 = 81918, and only the
    // following one is reduced: 92840 becomes 27306.
    EXPECT_EQ(angles[0], 32768 + 0xBFFE);
    EXPECT_EQ(angles[2], 21845 + 0xBFFE);
    EXPECT_EQ(angles[3], (21845 + 0xBFFE + 21845) % 0xFFFE);
  }
}

}  // namespace
}  // namespace powers
