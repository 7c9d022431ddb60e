/*
 * Runs the start, update, spark and finish routines of both kinds through their guest addresses
 * and compares what they emit, push and play with values worked out here. The numbers each routine
 * will draw are queued in randoms and vectors beforehand, so a wrong order or count of draws shows
 * up as a wrong result. Expected vectors are built from the same image constants the tests read
 * with Kv, not from copied literals. The recorded lists grow across calls, which is why tests that
 * run an operation more than once clear them in between.
 */
#include "title/effects/tracker_pull_kinds.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using guest::Thiscall;
using math::Vec3f;
using testing_fx::KindFxTest;

class TrackerPullKindsTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    self = Kind(64, 3.0f);
    // The length covers just the two floats at v and v + 4, so z plays no part in it. Returning it
    // negative makes a caller that kept the sign differ from the expected results.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [this](uint32_t v) {
      calls.push_back("norm2");
      return -std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));  // the sign is dropped
    });
  }
  TrackerKind& Tracker() { return memory::Ref<TrackerKind>(self); }
  PullKind& Pull() { return memory::Ref<PullKind>(self); }
  static Vec3f Times(const Vec3f& v, double k) { return {float(v.x * k), float(v.y * k), float(v.z * k)}; }
  static Vec3f Plus(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

  const Vec3f P = {7.0f, 8.0f, 9.0f};
  uint32_t self = 0;
};

// The direction has length 4, yet the velocity and the drift are each expected as one bare
// constant along z, which shows that the direction is normalised before it is scaled.
TEST_F(TrackerPullKindsTest, TrackerStartKeepsTheStartAndTheDrift) {
  Start(0xEC9AC, self, P, {0.0f, 0.0f, 4.0f});
  ASSERT_EQ(points.size(), 1u);
  ExpectVec(points[0].p, P);
  EXPECT_EQ(points[0].size, Kv(0x1B4FD4));
  EXPECT_EQ(points[0].count, 15);
  EXPECT_EQ(points[0].steps, 15);
  EXPECT_EQ(points[0].def, 0x451798u);
  ExpectVec(points[0].v, {0.0f, 0.0f, Kv(0x1B49F4)});
  ExpectVec(Tracker().origin, P);
  ExpectVec(Tracker().drift, {0.0f, 0.0f, Kv(0x1B4A68)});
}

TEST_F(TrackerPullKindsTest, SparksOnlyDuringTheFirstNineteenUpdates) {
  struct Case {
    // The count held before the call; the update is expected to leave it one higher in each case.
    int32_t before;
    std::vector<uint32_t> draws;
    bool spark;
    int expectedDraws;
  };
  // Draws: the chance (while below 20), the spark's two, then the trail's speed.
  const Case cases[] = {
      {0, {64, 5, 7, 9}, true, 4},   // chance 64 <= 64: a spark
      {0, {65, 9}, false, 2},        // 65: none, but the chance was drawn
      {18, {164, 5, 7, 9}, true, 4}, // the 19th call still sparks
      {19, {9}, false, 1},           // from the 20th call on, no chance draw
      {40, {9}, false, 1},
  };
  for (const Case& k : cases) {
    emits.clear();
    draws = 0;
    Tracker().updates = k.before;
    // The direction handed to the update differs from this drift only in length, so the case
    // varies in its draws and count alone.
    Tracker().drift = {1.0f, 0.0f, 0.0f};
    randoms.assign(k.draws.begin(), k.draws.end());
    Op(0xECA85, self, P, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(Tracker().updates, k.before + 1);
    EXPECT_EQ(draws, k.expectedDraws) << k.before;
    // Three emissions belong to the trail and a fourth to the spark. The draw of 164 in the third
    // case sparks although 65 does not, so the chance is not a plain comparison with the raw
    // number.
    EXPECT_EQ(emits.size(), k.spark ? 4u : 3u) << k.before;
  }
}

TEST_F(TrackerPullKindsTest, TrackerUpdateTrailsThreeAlongARandomWalkAndGreysTheOwner) {
  // A count of 30 is past the sparking range, so the single queued number goes to the trail's
  // speed.
  Tracker().updates = 30;
  randoms = {1234};
  vectors = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  Op(0xECA85, self, P, {0.0f, -5.0f, 0.0f});
  ASSERT_EQ(emits.size(), 3u);
  const double k = Kv(0x1B4DF0);
  const Vec3f v = {0.0f, -float(1234.0 * Kv(0x1C4F98)), 0.0f};
  // Each point starts from the one before, not from P: the three unit vectors move x, then y, then
  // z, and q3 carries all three steps.
  const Vec3f q1 = {float(P.x + k), P.y, P.z};
  const Vec3f q2 = {q1.x, float(q1.y + k), q1.z};
  const Vec3f q3 = {q2.x, q2.y, float(q2.z + k)};
  const Vec3f want[3] = {q1, q2, q3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(emits[i].def, kTrackerSparkTemplates[i]);
    ExpectVec(emits[i].p, want[i], 1e-4f);
    ExpectVec(emits[i].v, v, 1e-3f);
  }
  // The grey is spelled out instead of taken from kTrackerGrey, so a changed constant is noticed.
  EXPECT_EQ(colours, (std::vector<std::pair<uint32_t, uint32_t>>{{10, 0x005A5A5A}}));
}

TEST_F(TrackerPullKindsTest, SparkAroundThePointInNumbers) {
  Tracker().updates = 6;
  Tracker().drift = {2.0f, 0.0f, 1.0f};
  const uint32_t around = At({100.0f, 200.0f, 300.0f});
  vectors = {{0.75f, -1.0f, 0.5f}, {1.0f, 2.0f, -2.0f}};
  randoms = {500, 7};
  // The last argument is the one the routine leaves unread; 99 would spoil the numbers if it were
  // used.
  Call<Thiscall, void(uint32_t, uint32_t, float)>(0xEC82A, self, around, 99.0f);
  // A callee with this calling convention removes its own stack arguments, so the stack pointer
  // must be back at the top.
  EXPECT_EQ(c.esp, kStackTop);
  // a = drift + sphere * K; w = a - drift; rho = |norm(w)|.
  const double kb = Kv(0x1B4B2C);
  const Vec3f a = {float(2.0 + 0.75 * kb), float(-1.0 * kb), float(1.0 + 0.5 * kb)};
  // The drift is subtracted again in floats instead of reusing the sphere offset, because the
  // rounding of a is part of the expected length.
  const Vec3f w = {float(a.x - 2.0), a.y, float(a.z - 1.0)};
  const double rho = std::hypot(double(w.x), double(w.y));
  const double u = float(6.0 * Kv(0x1B4A20));
  const double s = float(500.0 * Kv(0x1C4F9C));
  // The second sphere vector (1, 2, -2) is scaled by rho, so the spark's distance from the point
  // depends on the first vector.
  const Vec3f b = {float(100.0 + rho), float(200.0 + 2.0 * rho), float(300.0 - 2.0 * rho)};
  const double us = float(u * s);
  ASSERT_EQ(emits.size(), 1u);
  EXPECT_EQ(emits[0].def, kTrackerSparkTemplates[7 % 3]);
  // The offset is the drift (2, 0, 1) times the product of the update count's factor and the drawn
  // factor; its zero y leaves b.y alone.
  ExpectVec(emits[0].p, {float(b.x + 2.0 * us), b.y, float(b.z + 1.0 * us)}, 1e-2f);
  ExpectVec(emits[0].v, a, 1e-5f);
  EXPECT_EQ(Calls({"sphere", "random"}), (std::vector<std::string>{"sphere", "sphere", "random", "random"}));
}

TEST_F(TrackerPullKindsTest, PullGivesItsMotionOnceWhenTheOwnerIsLowEnough) {
  Pull().target = {17.0f, 8.0f, 9.0f};
  Pull().spread = 0.5f;
  Pull().sparkle = 0;
  Pull().pulled = 0;
  // b = 240 - trunc(r16 * K(0x1C4FA0)).
  const int32_t bar = 240 - fpu::Truncate(float(100.0 * Kv(0x1C4FA0)));
  struct Case {
    int16_t value;
    bool pulls;
  };
  for (const Case k : {Case{int16_t(bar), false}, Case{int16_t(bar - 1), true}}) {
    pushes.clear();
    draws = 0;
    Pull().pulled = 0;
    memory::Store16(owner + 180, uint16_t(k.value));
    randoms = {100, 200};
    // A zero sphere vector takes the spread of 0.5 out of the result, so the push can be compared
    // exactly.
    vectors = {{0.0f, 0.0f, 0.0f}};
    Op(0xECE1C, self, P, {9.0f, 9.0f, 9.0f});
    EXPECT_EQ(pushes.size(), k.pulls ? 1u : 0u) << k.value;
    EXPECT_EQ(Pull().pulled, k.pulls ? 1 : 0);
    // The bar costs one draw on each update; the second draw is made only when the pull happens.
    EXPECT_EQ(draws, k.pulls ? 2 : 1);
  }
  // Q - P = (10, 0, 0) normalised, times the record's strength 3.0.
  ExpectVec(pushes[0], {3.0f, 0.0f, 0.0f});
  // Already pulled: one draw, never again, even with the owner far under the bar (240).
  draws = 0;
  memory::Store16(owner + 180, uint16_t(-1000));
  randoms = {0, 300};
  Op(0xECE1C, self, P, {});
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(TrackerPullKindsTest, PullSparklesOnEveryUpdateAndEndsWithItsSounds) {
  PlantString(0x1BC428, "effects");
  PlantU32(0x1E58F0, AllocString("pullend"));
  PlantU32(0x1E58F4, AllocString("sparkend"));
  Pull().sparkle = 1;
  // Marking the pull as done leaves the sparkle as the only source of output.
  Pull().pulled = 1;
  Op(0xECE1C, self, P, {});
  ASSERT_EQ(emits.size(), 5u);
  for (const auto& e : emits) {
    EXPECT_EQ(e.def, 0x451848u);
    ExpectVec(e.p, P);
    ExpectVec(e.v, Times({0.5f, -0.25f, 0.125f}, Kv(0x1B49F4)));
  }
  Pull().loopSound = 0x66;
  Op(0xECFC6, self, P, {});
  ASSERT_EQ(bursts.size(), 1u);
  ExpectVec(bursts[0].p, P);
  EXPECT_EQ(bursts[0].size, Kv(0x1B49FC));
  // The order matters here: the sparkle's sound is looked up before the pull's own.
  EXPECT_EQ(found, (std::vector<std::string>{"effects/sparkend", "effects/pullend"}));
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{0x66}));
  EXPECT_EQ(Pull().loopSound, -1);
  // Without the sparkle: one sound and the stop.
  found.clear(), bursts.clear();
  Pull().sparkle = 0;
  Op(0xECFC6, self, P, {});
  EXPECT_TRUE(bursts.empty());
  EXPECT_EQ(found, (std::vector<std::string>{"effects/pullend"}));
  // The second finish still asks for a stop, now with the -1 left by the first one.
  EXPECT_EQ(stopped, (std::vector<int32_t>{0x66, -1}));
}

}  // namespace
}  // namespace effects
