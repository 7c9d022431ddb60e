/*
 * Checks both streak operations by replacing the guest routines they call with recording fakes,
 * then comparing the lines, emissions and call order. Points queued in `own` are handed out first,
 * one per draw, so a test can steer a chosen line or particle by its place in the draw order.
 * Later draws get a fixed default point, which keeps the remaining output predictable. Expected
 * values are built from the same image constants that the operations read.
 */
#include "title/effects/capped_streak_burst.h"

#include <cmath>
#include <deque>
#include <vector>

#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using guest::Thiscall;
using math::Vec3f;
using testing_fx::KindFxTest;

class CappedStreakBurstTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    self = Kind(64);
    // Level 0 is the default, so tests that do not care about the ring get its five particles.
    memory::Store32(self + 20, 0);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      calls.push_back("own");
      EXPECT_EQ(o, owner);
      Vec3f v = {0.25f, 0.5f, -0.5f};
      // An empty queue yields the default point (0.25, 0.5, -0.5), which later expectations rely
      // on.
      if (!own.empty()) v = own.front(), own.pop_front();
      memory::Ref<Vec3f>(out) = v;
      return out;
    });
    // Keeps a copy of the measured vector, so a test can check that it runs from the position to
    // the kept point and not the other way.
    Fake<Thiscall, double(uint32_t)>(0x22C54, [this](uint32_t v) {
      calls.push_back("length");
      lengthOf.push_back(memory::Ref<Vec3f>(v));
      return Length(memory::Ref<Vec3f>(v));
    });
  }
  // Writes at +24, the offset of StreakKind's kept point.
  void Keep(const Vec3f& q) { memory::Ref<Vec3f>(self + 24) = q; }
  static Vec3f Times(const Vec3f& v, double k) { return {float(v.x * k), float(v.y * k), float(v.z * k)}; }
  static Vec3f Plus(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

  const Vec3f P = {50.0f, 60.0f, 70.0f};
  uint32_t self = 0;
  std::deque<Vec3f> own;
  std::vector<Vec3f> lengthOf;
};

// A direction of length 8 shows that the direction's magnitude does not stretch the lines.
TEST_F(CappedStreakBurstTest, LinesRunFromAroundPBackAlongTheCappedStreak) {
  const double cap = Kv(0x1B4994);
  struct Case {
    Vec3f q;
    double length;
  };
  // Q = P: no length; Q nearer than the cap; Q at and beyond the cap: the same lines.
  const Case cases[] = {{P, 0.0}, {{P.x, P.y, P.z + 2.0f}, 2.0}, {{P.x + float(cap), P.y, P.z}, cap},
                        {{P.x + 3.0f * float(cap), P.y, P.z}, cap}};
  for (const Case& k : cases) {
    lines.clear(), lengthOf.clear();
    Keep(k.q);
    // One queued point goes to the first line, so its start is offset along x by exactly the cap;
    // the other nine lines use the default point and are checked for their end, colours and value.
    own = {{1.0f, 0.0f, 0.0f}};
    Op(0xEC0E1, self, P, {0.0f, -8.0f, 0.0f});
    ASSERT_EQ(lengthOf.size(), 1u);
    ExpectVec(lengthOf[0], {k.q.x - P.x, k.q.y - P.y, k.q.z - P.z});
    ASSERT_EQ(lines.size(), 10u);
    // e = P - D^ * L + own(cap): D^ = (0, -1, 0).
    ExpectVec(lines[0].a, {float(P.x + cap), float(P.y + k.length), P.z}, 1e-4f);
    for (const auto& l : lines) {
      ExpectVec(l.b, P);
      EXPECT_EQ(std::vector<uint32_t>(l.colours, l.colours + 8),
                (std::vector<uint32_t>{64, 0, 255, 255, 64, 0, 255, 255}));
      EXPECT_EQ(l.value, 0x3F800000u);
    }
  }
}

TEST_F(CappedStreakBurstTest, ParticlesDrawTheOwnersPointsPositionFirst) {
  Keep(P);
  // The ten zero points are used up by the ten lines. The eleventh then moves the first particle
  // along x and the twelfth sets its velocity, which proves the order of the two draws.
  own = {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
  const Vec3f d = {2.0f, 0.0f, 4.0f};
  Op(0xEC0E1, self, P, d);
  // The owner's generator gives one point per line and two per particle; the sphere draws
  // only for the ring.
  EXPECT_EQ(Logged("own"), 30u);
  ASSERT_GE(emits.size(), 10u);
  EXPECT_EQ(emits[0].def, 0x451530u);
  const double k = Kv(0x1B4FD4);
  ExpectVec(emits[0].p, {float(P.x + k), P.y, P.z});
  // v = D * K(0x1B479C) (D itself) + own.
  const Vec3f w = Times(d, Kv(0x1B479C));
  ExpectVec(emits[0].v, {w.x, w.y, float(w.z - k)});
}

TEST_F(CappedStreakBurstTest, TheRingsDensityFollowsTheLevel) {
  Keep(P);
  struct Case {
    int32_t level;
    size_t particles;
  };
  // Angles run up to 65533: level 3 steps by 9000, reaching 63000 after 8 particles, and level -30
  // steps by 75000, which leaves just the one at angle 0.
  const Case cases[] = {{0, 5}, {1, 6}, {2, 6}, {3, 8}, {7, 66}, {8, 66}, {100, 66}, {-30, 1}};
  for (const Case& k : cases) {
    emits.clear(), calls.clear();
    memory::Store32(self + 20, uint32_t(k.level));
    Op(0xEC0E1, self, P, {1.0f, 0.0f, 0.0f});
    ASSERT_EQ(Count(0x451588), k.particles) << k.level;
    EXPECT_EQ(Logged("sphere"), k.particles);
    // Each ring particle at angle a: sine first, velocity (cos, sin, 0) * K, pre-aged.
    const std::vector<std::string> angles = Calls({"sin", "cos"});
    EXPECT_EQ(angles[0], "sin 0");
    EXPECT_EQ(angles[1], "cos 0");
    const int32_t step = 15000 - 2000 * std::min(k.level, 7);
    // A ring of one particle logs a single sine and cosine, so there is no third entry to read.
    if (k.particles > 1) EXPECT_EQ(angles[2], "sin " + std::to_string(step));
    // The ten streak particles come first, so index 10 is the ring's first.
    const auto& first = emits[10];
    EXPECT_EQ(first.def, 0x451588u);
    ExpectVec(first.v, {Kv(0x1B58B0), 0.0f, 0.0f});
    EXPECT_EQ(first.age, Kv(0x1B4A20));
    ExpectVec(first.p, Plus(P, Times({0.5f, -0.25f, 0.125f}, Kv(0x1B4B34))), 1e-4f);
  }
  // The message is logged once per process, so it names 8, the first level above 7 in the table;
  // moving 100 ahead of it would change the text.
  EXPECT_TRUE(LogContains("streak level 8 above 7"));
}

TEST_F(CappedStreakBurstTest, OwnerSeededBurstThrowsAgainstTheDirection) {
  const Vec3f d = {0.0f, 0.0f, 5.0f};
  // The first point shifts particle 0 by half the scale along x; the second, added to the reversed
  // direction (0, 0, -1), gives the velocity (0, 0.25, -1) before scaling.
  own = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}};
  Op(0xEC439, self, P, d);
  ASSERT_EQ(normalised.size(), 1u);
  ExpectVec(normalised[0], {-0.0f, -0.0f, -5.0f});
  // Two draws for each of 200 particles; the last thirty take none from the owner.
  EXPECT_EQ(Logged("own"), 400u);
  ASSERT_EQ(emits.size(), 230u);
  EXPECT_EQ(Count(0x451530), 100u);
  EXPECT_EQ(Count(0x4514D8), 100u);
  EXPECT_EQ(Count(0x451588), 30u);
  ExpectVec(emits[0].p, {float(P.x + 0.5 * Kv(0x1B4994)), P.y, P.z});
  ExpectVec(emits[0].v, Times({0.0f, 0.25f, -1.0f}, Kv(0x1B4A68)));
  EXPECT_EQ(emits[100].def, 0x4514D8u);
  ExpectVec(emits[100].v, Times({0.25f, 0.5f, -1.5f}, Kv(0x1B4FF8)));  // the default point plus m
  // The last thirty: p = P + sphere(1), v = (p - P) * K(0x1B4948), pre-aged.
  const auto& last = emits[229];
  ExpectVec(last.p, Plus(P, {0.5f, -0.25f, 0.125f}));
  ExpectVec(last.v, Times({0.5f, -0.25f, 0.125f}, Kv(0x1B4948)));
  EXPECT_EQ(last.age, Kv(0x1B9CA0));
}

// The operation has no zero check of its own, so the fake returns a recognisable vector and the
// test expects it in the velocity. The queued zero points remove the random part.
TEST_F(CappedStreakBurstTest, AZeroDirectionUsesWhatTheNormaliserGives) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t result) {
    normalised.push_back(memory::Ref<Vec3f>(v));
    memory::Ref<Vec3f>(v) = {0.125f, 0.25f, 0.375f};
    memory::Ref<Vec3f>(result) = memory::Ref<Vec3f>(v);
    return result;
  });
  own = {{}, {0.0f, 0.0f, 0.0f}};
  Op(0xEC439, self, P, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(normalised.size(), 1u);
  ExpectVec(emits[0].v, Times({0.125f, 0.25f, 0.375f}, Kv(0x1B4A68)));
}

}  // namespace
}  // namespace effects
