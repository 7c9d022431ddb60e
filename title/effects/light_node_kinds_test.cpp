/*
 * Runs the two light kinds through their title addresses, with the node refresh, the grid calls
 * and the random range replaced by fakes. The fakes append to shared logs, so the tests can check
 * the order of calls as well as their arguments. Expected positions are rebuilt from the same
 * title constants the code reads.
 */
#include "title/effects/light_node_kinds.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using testing_fx::KindFxTest;

// One logged refresh call, its fields in argument order so that the fake can fill it from a plain
// list.
struct Refresh {
  uint32_t node;
  float x, y, z, radius, value;
  int32_t red, green, blue;
  uint32_t unread, type;
};

class LightNodeKindsTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    // The object has to cover the node, which begins at byte 24 and is 60 bytes long, so it ends
    // at 84.
    self = Kind(96);
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, int32_t, int32_t, int32_t, uint32_t, uint32_t)>(
        0x75087, [this](uint32_t node, float x, float y, float z, float r, float v, int32_t red, int32_t green,
                        int32_t blue, uint32_t unread, uint32_t type) {
          refreshes.push_back({node, x, y, z, r, v, red, green, blue, unread, type});
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t node) {
      calls.push_back("unlink " + std::to_string(node));
      return node;
    });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) {
      calls.push_back("move " + std::to_string(node));
      // Node plus 48 is the centre, at byte 72 of the kind object. Checking it inside the fake
      // proves it was stored before the move.
      ExpectVec(memory::Ref<Vec3f>(node + 48), P);  // refiled under its new centre
    });
    Fake<Cdecl, double(float, float)>(0x22E59, [this](float lo, float hi) {
      calls.push_back("range");
      ranges.push_back({lo, hi});
      double r = 0.0;
      // Once the queued answers run out the fake returns 0, so later particles lie exactly on the
      // axis.
      if (!rangeAnswers.empty()) r = rangeAnswers.front(), rangeAnswers.pop_front();
      return r;
    });
  }
  const Vec3f P = {12.0f, 13.0f, 14.0f};
  uint32_t self = 0;
  std::vector<Refresh> refreshes;
  std::vector<std::pair<float, float>> ranges;
  std::deque<double> rangeAnswers;
};

TEST_F(LightNodeKindsTest, StartsLightTheirNodes) {
  // The direction handed to both starts should leave no trace in the logged refreshes.
  Start(0xEA557, self, P, {1, 2, 3});
  Start(0xEDDF3, self, P, {1, 2, 3});
  ASSERT_EQ(refreshes.size(), 2u);
  const Refresh& a = refreshes[0];
  EXPECT_EQ(a.node, self + 24);
  EXPECT_EQ(a.x, P.x);
  EXPECT_EQ(a.y, P.y);
  EXPECT_EQ(a.z, P.z);
  EXPECT_EQ(a.radius, Kv(0x1B7AD0));
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(a.red, 140);
  EXPECT_EQ(a.green, 140);
  EXPECT_EQ(a.blue, 200);
  EXPECT_EQ(a.unread, 35u);
  EXPECT_EQ(a.type, 0u);
  const Refresh& b = refreshes[1];
  EXPECT_EQ(b.node, self + 24);
  EXPECT_EQ(b.radius, Kv(0x1B49C8));
  EXPECT_EQ(b.red, 0);
  EXPECT_EQ(b.green, 212);
  EXPECT_EQ(b.blue, 0);
  EXPECT_EQ(b.unread, 128u);
}

TEST_F(LightNodeKindsTest, FinishLeavesAWideningColumnThenUnlinks) {
  rangeAnswers = {0.25, -0.5, 0.75};  // a, b, c of the first particle
  // A direction of length 6 is used so that a missing normalisation would show in the speed and
  // the distances.
  Op(0xEA592, self, P, {0.0f, 0.0f, 6.0f});
  ASSERT_EQ(emits.size(), 200u);
  // Three draws for each of the 200 particles.
  ASSERT_EQ(ranges.size(), 600u);
  for (int ring = 0; ring < 10; ++ring) {
    double s = 1.0;
    // Rounding to float after each addition mirrors the stepwise rounding in the code; a single
    // multiplication could differ in the last bit.
    for (int k = 0; k < ring; ++k) s = float(s + Kv(0x1B4FD4));
    // Each ring uses 60 draws, so these two lines look at its first and its last.
    EXPECT_EQ(ranges[60 * ring].first, float(-s)) << ring;
    EXPECT_EQ(ranges[60 * ring + 59].second, float(s));
  }
  // p = P + D^ * e + (b, c, a); every particle has u = D^ * K(0x1B58B0).
  ExpectVec(emits[0].p, {float(P.x - 0.5), float(P.y + 0.75), float(P.z + 0.25)});
  ExpectVec(emits[199].v, {0.0f, 0.0f, Kv(0x1B58B0)});
  double e = 0.0;
  // Particle 180 opens the tenth ring, which lies nine steps along the direction.
  for (int k = 0; k < 9; ++k) e = float(e + Kv(0x1B4788));
  ExpectVec(emits[180].p, {P.x, P.y, float(P.z + e)}, 1e-4f);
  EXPECT_EQ(emits[180].def, 0x450AE0u);
  // The node may leave the grid only after the last particle.
  EXPECT_EQ(calls.back(), "unlink " + std::to_string(self + 24));
}

TEST_F(LightNodeKindsTest, CirclingSparksFromLevelFourAtQuarterTurns) {
  struct Case {
    int32_t level;
    size_t circling;
  };
  // Levels 3 and 4 sit on either side of the threshold, and -5 checks that the level is read as
  // signed. The five tip sparks are expected at every level.
  for (const Case k : {Case{3, 0}, Case{-5, 0}, Case{4, 4}, Case{9, 4}}) {
    // Emissions and calls are cleared for each case, so the checks after the loop see level 9
    // only; fromDirection is not cleared and collects one entry from each circling case.
    emits.clear(), calls.clear();
    memory::Store32(self + 20, uint32_t(k.level));
    memory::Store32(0x2AFD58, 0);
    Op(0xEDE2D, self, P, {0.0f, 2.0f, 0.0f});
    ASSERT_EQ(emits.size(), k.circling + 5u) << k.level;
    EXPECT_EQ(Count(0x451E78), k.circling);
    EXPECT_EQ(Count(0x451E20), 5u);
    EXPECT_EQ(calls.back(), "move " + std::to_string(self + 24));
  }
  // At tick 0 the sparks sit at 0, 0x3FFF, 0x7FFE and 0xBFFD, the sine first.
  EXPECT_EQ(Calls({"sin", "cos"}), (std::vector<std::string>{"sin 0", "cos 0", "sin 16383", "cos 16383", "sin 32766",
                                                             "cos 32766", "sin 49149", "cos 49149"}));
  ASSERT_EQ(fromDirection.size(), 2u);  // levels 4 and 9 only
  EXPECT_EQ(fromDirection.back(), (std::vector<float>{12, 13, 14, 0, 1, 0, 1.0f}));
  // l = (cos, 0, sin) * K in the frame; the spark at P + l moving by -l.
  const double r = Kv(0x1B4994);
  // At angle 0 the cosine is 1 and the sine 0, which puts the first spark at distance r along x.
  ExpectVec(emits[0].p, {float(P.x + r), P.y, P.z});
  ExpectVec(emits[0].v, {-float(r), -0.0f, -0.0f});
  // The tip: c + dir(K(0x1B49FC)), c = P + D^ * K(0x1B4FD4).
  const double tip = Kv(0x1B4FD4), j = Kv(0x1B49FC);
  // Index 4 is the first tip spark, after the four circling ones.
  ExpectVec(emits[4].p, {float(P.x + 0.5 * j), float(float(P.y + tip) - 0.25 * j), float(P.z + 0.125 * j)}, 1e-4f);
  // The address is compared, not just the value: a still spark must pass the shared zero velocity
  // itself.
  EXPECT_EQ(emits[4].velocityAt, 0x2AFA3Cu);
  // The turn grows by 800 a tick.
  calls.clear();
  memory::Store32(0x2AFD58, 3);
  // The level is still 9 from the last case, so the circling branch runs again, now turned by 3
  // times 800.
  Op(0xEDE2D, self, P, {0.0f, 2.0f, 0.0f});
  EXPECT_EQ(Calls({"sin"})[0], "sin 2400");
  // The fourth angle is 49149 plus 2400, or 51549; the turn is added to each base alike.
  EXPECT_EQ(Calls({"sin"})[3], "sin " + std::to_string(0xBFFD + 2400));
}

}  // namespace
}  // namespace effects
