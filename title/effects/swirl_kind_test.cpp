/*
 * Runs the swirl's update and destroy routines by address on a view built in guest memory, and
 * compares what the fixture's fakes recorded. Record i starts with radius 2 + i, height i / 2 and
 * angle 1000 * i + 7, so an emission can be traced back to its record. One derived fixture uses
 * the real random generator to confirm the number of draws.
 */
#include "title/effects/swirl_kind.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using testing_fx::KindFxTest;

class SwirlKindTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    self = Kind(sizeof(SwirlKindView));
    SwirlKindView& k = View();
    k.groupHandle = 0x4D03;
    for (int i = 0; i < 20; ++i) k.rings[i] = {2.0f + float(i), 0.5f * float(i), uint16_t(1000 * i + 7), 0};
    k.loopSound = 0x55;
    k.soundDone = 0;
  }
  SwirlKindView& View() { return memory::Ref<SwirlKindView>(self); }
  void Update() { Op(0xEDA3D, self, P, M); }
  const Vec3f P = {40.0f, 50.0f, 60.0f}, M = {1.5f, -2.5f, 9.0f};
  uint32_t self = 0;
};

TEST_F(SwirlKindTest, OneUpdateGroups40AndEmits20InTheWorld) {
  // The draws are 1000, 2000 and so on up to 40000, so a value tells its place: record 3 takes
  // 4000 in the first pass and 24000 in the second.
  for (int i = 0; i < 40; ++i) randoms.push_back(uint32_t(1000 * (i + 1)));
  Update();
  EXPECT_EQ(draws, 40);
  ASSERT_EQ(pushes.size(), 1u);
  ExpectVec(pushes[0], {M.x, M.y, 0.0f});  // the horizontal part of the motion
  ASSERT_EQ(groupTransforms.size(), 1u);
  EXPECT_EQ(groupTransforms[0].group, self + 28);
  ExpectVec(groupTransforms[0].p, P);
  ExpectVec(groupTransforms[0].d, {0.0f, 1.0f, 0.0f});
  // Twenty records emit two particles each in the group and one each in the world. Record 3
  // therefore owns entries 6 and 7, and 43.
  ASSERT_EQ(emits.size(), 60u);
  EXPECT_EQ(Logged("groupend 19715"), 1u);  // 0x4D03
  // The group's 40 come before its end, the world's 20 after.
  size_t beforeEnd = 0;
  for (const std::string& s : calls) {
    if (s.rfind("groupend", 0) == 0) break;
    beforeEnd += s == "emit";
  }
  EXPECT_EQ(beforeEnd, 40u);
  const double scale = Kv(0x1B5894);
  // Record 3: radius 5, height 1.5, angle 3007; its steps are the 4th draw of each pass.
  const float r1 = float(5.0 + float(float(4000.0 * scale) - 1.0));
  const double a1 = Radians(3007);
  const auto& inner = emits[6];
  EXPECT_EQ(inner.def, 0x451D18u);
  ExpectVec(inner.p, {float(r1 * std::cos(a1)), float(-(r1 * std::sin(a1))), 1.5f}, 1e-4f);
  EXPECT_EQ(inner.velocityAt, 0x2AFA3Cu);
  EXPECT_EQ(emits[7].def, 0x451CC0u);
  ExpectVec(emits[7].p, inner.p);
  // The second step starts from r1, not from the original radius of 5, and the angle is already
  // 3007 + 3000.
  const float r2 = float(r1 + float(float(24000.0 * scale) - 1.0));
  const double a2 = Radians(6007);
  const auto& world = emits[43];
  EXPECT_EQ(world.def, 0x451D70u);
  ExpectVec(world.p, {float(P.x + r2 * std::cos(a2)), float(P.y - r2 * std::sin(a2)), float(P.z + 1.5f)}, 1e-3f);
  EXPECT_EQ(View().rings[3].angle, 6007);
  EXPECT_NEAR(View().rings[3].radius, r2, 1e-4f);
  // Cos before sin, for each record.
  const std::vector<std::string> angles = Calls({"cos", "sin"});
  EXPECT_EQ(angles[0], "cos 7");
  EXPECT_EQ(angles[1], "sin 7");
}

TEST_F(SwirlKindTest, ARecordTurns464PastItsStartIn22Updates) {
  // 22 * 3000 is 66000, which passes 65536 by 464.
  for (int i = 0; i < 22; ++i) Update();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(View().rings[i].angle, uint16_t(1000 * i + 7 + 464)) << i;
}

TEST_F(SwirlKindTest, AZeroRadiusPutsTheEmissionsOnTheAxis) {
  // A draw of 32768 steps the radius by 32768 * scale - 1, planted as 0.
  PlantF32(0x1B5894, 1.0f / 32768.0f);
  for (int i = 0; i < 20; ++i) View().rings[i].radius = 0.0f;
  randoms.assign(40, 32768);
  Update();
  ExpectVec(emits[0].p, {0.0f, -0.0f, 0.0f});
  ExpectVec(emits[40].p, {P.x, P.y, P.z});
}

TEST_F(SwirlKindTest, DestructionPlaysTheClosingSoundUnlessTakenOver) {
  PlantString(0x1B72C0, "kinds");
  // The planted word is the address of the name, so the routine has to load it before the lookup.
  PlantU32(0x1E5914, AllocString("swirlend"));
  // Frees go into the same list as other logged calls, so back() shows that the free came last.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { calls.push_back("free " + std::to_string(block)); });
  Call<Thiscall, void(uint32_t)>(0xED9D1, self);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(found, (std::vector<std::string>{"kinds/swirlend"}));
  ASSERT_EQ(sounds.size(), 1u);
  ExpectVec(sounds[0].p, ownerPosition);
  EXPECT_EQ(sounds[0].volume, 1.0f);
  EXPECT_EQ(stopped, (std::vector<int32_t>{0x55}));
  EXPECT_EQ(View().vtable, 0x1C4EE8u);
  EXPECT_EQ(calls.back(), "free " + std::to_string(record));
  // Taken over: no sound and no stop, the base's part all the same.
  calls.clear(), sounds.clear(), stopped.clear();
  // A different value is planted first, so the base's table found afterwards must have been
  // written by this second run.
  View().vtable = 0x1C5000;
  View().soundDone = 1;
  Call<Thiscall, void(uint32_t)>(0xED9D1, self);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(View().vtable, 0x1C4EE8u);
  EXPECT_EQ(calls, (std::vector<std::string>{"free " + std::to_string(record)}));
}

class SwirlDrawsTest : public SwirlKindTest {
 protected:
  // Set in the constructor because gtest runs SetUp after construction, so the choice is already
  // made when the fixture installs its fakes.
  SwirlDrawsTest() { realRandom = true; }
};

TEST_F(SwirlDrawsTest, OneUpdateTakes40Draws) {
  memory::Store32(0x2AFA28, 0x2468ACE0);
  Update();
  uint32_t state = 0x2468ACE0;
  // The recurrence is stepped 40 times from the planted seed; one draw more or fewer would leave
  // another state in memory.
  for (int i = 0; i < 40; ++i) state = state * 1664525u + 1013904223u;
  EXPECT_EQ(memory::Load32(0x2AFA28), state);
}

}  // namespace
}  // namespace effects
