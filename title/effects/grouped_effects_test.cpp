/*
 * Calls effect routines by their guest address and checks what they emit. A test plants the
 * object's fields in guest memory, runs the routine through Op, then reads the transforms, call
 * names and emissions that the base fixture recorded. Particles logged between a group's begin and
 * end are expected in the group's own frame, the later ones in world space around P or the beam's
 * tip. The last test sets realRandom and compares the generator's state word instead of particle
 * values.
 */
#include "title/effects/grouped_effects.h"

#include <string>
#include <vector>

#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using math::Vec3f;
using testing_fx::KindFxTest;

class GroupedEffectsTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    self = Kind(160);
  }
  // The calls between the group's begin and its end.
  std::vector<std::string> Grouped() const {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& s : calls) {
      if (s == "groupbegin") in = true;
      // The end entry carries the group's handle, as in "groupend 6663", so it is matched by its
      // prefix. The flag drops before the push below, which keeps the end entry itself out of the
      // list.
      if (s.rfind("groupend", 0) == 0) in = false;
      if (in && s != "groupbegin") out.push_back(s);
    }
    return out;
  }
  const Vec3f P = {5.0f, 6.0f, 7.0f};
  uint32_t self = 0;
};

TEST_F(GroupedEffectsTest, LevelPuffGroupsSixThenTrailsByLevel) {
  struct Case {
    int32_t level;
    size_t after;
    double radius;
  };
  // The radius is (level + 1) * K and a positive level is also the number of trailing particles:
  // level 3 gives 4K and three, level 0 gives K and none, level -1 a radius of zero and none.
  const Case cases[] = {{0, 0, Kv(0x1B4FD4)}, {-1, 0, 0.0}, {3, 3, 4.0 * Kv(0x1B4FD4)}};
  for (const Case& k : cases) {
    // One fixture serves the three cases, so the records are emptied first; the exact sizes
    // checked below would otherwise add up.
    calls.clear(), emits.clear(), groupTransforms.clear(), groupBegins.clear();
    memory::Store32(self + 24, uint32_t(k.level));
    memory::Store32(self + 32, 0x1A07);  // the group handle
    Op(0xEC6A0, self, P, {0.0f, 0.0f, -3.0f});
    ASSERT_EQ(groupTransforms.size(), 1u);
    // The transform gets the address of the group, while the end entry shows the handle stored one
    // word further on, at self + 32.
    EXPECT_EQ(groupTransforms[0].group, self + 28);
    ExpectVec(groupTransforms[0].p, P);
    ExpectVec(groupTransforms[0].d, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(groupBegins, (std::vector<uint32_t>{self + 28}));
    EXPECT_EQ(Logged("groupend 6663"), 1u);  // 0x1A07
    size_t grouped = 0;
    for (const std::string& s : Grouped()) grouped += s == "emit";
    EXPECT_EQ(grouped, 6u);
    ASSERT_EQ(emits.size(), 6u + k.after) << k.level;
    // In the group's frame: sphere((level + 1) * K).
    EXPECT_EQ(emits[0].def, 0x4515E0u);
    // Level 3 makes this (2K, -K, 0.5K), with no P added because the group's transform already
    // holds it.
    ExpectVec(emits[0].p, {float(0.5 * k.radius), float(-0.25 * k.radius), float(0.125 * k.radius)}, 1e-5f);
    EXPECT_EQ(emits[0].velocityAt, 0x2AFA3Cu);
    for (size_t i = 6; i < emits.size(); ++i) {
      EXPECT_EQ(emits[i].def, 0x451638u);
      ExpectVec(emits[i].p, P);
      // The direction passed in has length 3, yet the expected speed is K alone: only the heading
      // counts.
      ExpectVec(emits[i].v, {0.0f, 0.0f, -Kv(0x1B4FD0)});
    }
  }
}

TEST_F(GroupedEffectsTest, BeamTipGroupSitsAtTheTip) {
  // The tip lies length units along the heading, whatever the length of the vector passed in: (2,
  // 0, 0) with length 5 puts it at x = 10, and length 0 leaves it at P.
  for (int32_t length : {0, 5}) {
    calls.clear(), emits.clear(), groupTransforms.clear();
    memory::Store32(self + 80, uint32_t(length));
    memory::Store32(self + 28, 0x2B01);
    vectors = {{0.5f, 1.0f, -1.0f}, {3.0f, 4.0f, 5.0f}};  // g, then the first s
    Op(0xED05A, self, P, {2.0f, 0.0f, 0.0f});
    const Vec3f tip = {P.x + float(length), P.y, P.z};
    ASSERT_EQ(groupTransforms.size(), 1u);
    EXPECT_EQ(groupTransforms[0].group, self + 24);
    ExpectVec(groupTransforms[0].p, tip);
    ExpectVec(groupTransforms[0].d, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Logged("groupend 11009"), 1u);  // 0x2B01
    EXPECT_EQ(Grouped(), (std::vector<std::string>{"dir", "emit"}));
    ASSERT_EQ(emits.size(), 7u);
    const Vec3f g = {float(0.5 * Kv(0x1B4944)), float(1.0 * Kv(0x1B4944)), float(-1.0 * Kv(0x1B4944))};
    EXPECT_EQ(emits[0].def, 0x4518F8u);
    ExpectVec(emits[0].p, g);
    ExpectVec(emits[0].v, {0.0f, 0.0f, Kv(0x1B4A68)});
    EXPECT_EQ(emits[1].def, 0x451950u);
    // The same g serves twice: bare inside the group, and added to the tip for the first particle
    // outside it.
    ExpectVec(emits[1].p, {tip.x + g.x, tip.y + g.y, tip.z + g.z});
    ExpectVec(emits[1].v, {0.0f, 0.0f, Kv(0x1B4A6C)});
    ExpectVec(emits[2].p, tip);
    const double s = Kv(0x1B49F4);
    // Only x and y come from the drawn vector (3, 4, 5); z is a constant in place of 5 * s.
    ExpectVec(emits[2].v, {float(3.0 * s), float(4.0 * s), Kv(0x1B4A68)});
  }
}

TEST_F(GroupedEffectsTest, SprayGroupsTwentyFiveThenPairsThenTheFan) {
  memory::Store32(self + 24, 0x3C02);
  // 25 draws in the group and 80 for the pairs; then the first fan particle's four.
  for (int i = 0; i < 105; ++i) randoms.push_back(uint32_t(100 + i));
  randoms.insert(randoms.end(), {1000, 2000, 3000, 4000});
  Op(0xED44D, self, P, {0.0f, 3.0f, 0.0f});
  ASSERT_EQ(emits.size(), 25u + 40u + 30u);
  EXPECT_EQ(Count(0x451BB8), 25u);
  EXPECT_EQ(groupTransforms[0].group, self + 20);
  ExpectVec(groupTransforms[0].d, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(Logged("groupend 15362"), 1u);  // 0x3C02
  size_t grouped = 0;
  for (const std::string& s : Grouped()) grouped += s == "emit";
  EXPECT_EQ(grouped, 25u);
  // The first grouped particle: dir(t), t = r16 * K(0x1B4954) * K(0x1B49F4) + K(0x1B4FD4).
  const double t = float(float(float(100.0 * Kv(0x1B4954)) * Kv(0x1B49F4)) + Kv(0x1B4FD4));
  ExpectVec(emits[0].p, {float(0.5 * t), float(-0.25 * t), float(0.125 * t)}, 1e-4f);
  // The pairs: speed, its direction, distance, its direction.
  EXPECT_EQ(emits[25].def, 0x451AB0u);
  EXPECT_EQ(emits[26].def, 0x451B60u);
  const double speed = float(125.0 * Kv(0x1C4FA8));
  ExpectVec(emits[25].v, {float(0.5 * speed), float(-0.25 * speed), float(0.125 * speed)}, 1e-3f);
  // The fan: n = (0, 1, 0), m = (1, 0, 0).
  const double unit = Kv(0x1B4954);
  const double across = float(float(float(1000.0 * unit) * Kv(0x1B4FF8)) - Kv(0x1B4FE8));
  const double lift = float(2000.0 * Kv(0x1C4FA4));
  const double ahead = float(float(float(3000.0 * unit) + 1.0) * Kv(0x1B49F4));
  const double k = float(float(float(4000.0 * unit) * Kv(0x1B4B2C)) - Kv(0x1B4B34));
  // The fan starts after the 25 grouped particles and the 40 of the pairs.
  const auto& fan = emits[65];
  EXPECT_EQ(fan.def, 0x451B08u);
  ExpectVec(fan.v, {float(across), float(ahead), float(lift)}, 1e-3f);
  ExpectVec(fan.p, {float(P.x + k), P.y, float(P.z - Kv(0x1B4FD4))}, 1e-3f);
}

class GroupedSprayDrawsTest : public GroupedEffectsTest {
 protected:
  // Set in the constructor because googletest runs SetUp only after it.
  GroupedSprayDrawsTest() { realRandom = true; }
};

TEST_F(GroupedSprayDrawsTest, TheSprayTakesExactly540Draws) {
  const uint32_t start = 0x13579BDF;
  memory::Store32(0x2AFA28, start);
  Op(0xED44D, self, P, {1.0f, 2.0f, 0.5f});
  uint32_t state = start;
  // The unsigned arithmetic wraps at 2^32. With these constants the generator has its full period,
  // so one draw too many or too few ends in a different state.
  for (int i = 0; i < 540; ++i) state = state * 1664525u + 1013904223u;
  EXPECT_EQ(memory::Load32(0x2AFA28), state);
  EXPECT_EQ(emits.size(), 95u);
}

}  // namespace
}  // namespace effects
