#include <cmath>

#include "title/core/game_object.h"
#include "title/state/frame.h"
#include "title/world/hero_character_base.h"
#include "title/world/object_handles.h"
#include "title/world/test_hero_character.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::HeroTest;
using world_testing::Hex;
using world_testing::Num;

class HeroTargetingTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          Log("query " + Num(x0) + " " + Num(y0) + " " + Num(z0) + " " + Num(x1) + " " + Num(y1) + " " + Num(z1) + " " +
              std::to_string(capacity) + " mask " + Hex(memory::Load32(0x3189B0)) + ":" +
              Hex(memory::Load32(0x3189B4)));
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return out;
        });
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(double(y), double(x)) * 65536.0 / 6.283185307179586));
    });
    memory::Store32(0x3189B0, 0x1234);
    memory::Store32(0x3189B4, 0x5678);
  }
  uint32_t Hero(float radius = 100.0f) {
    const uint32_t o = MakeHero();
    memory::StoreF32(o + 600, radius);
    Game(o).word8 = 2.0f;
    return o;
  }
  void Link(uint32_t handle, uint32_t target) {
    Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, handle, target + 32, target);
  }
  void Select(uint32_t self, uint8_t force) {
    Call<Thiscall, void(uint32_t, uint32_t)>(0xDFCEA, self, 0xCCCCCC00u | force);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void SelectArea(uint32_t self) {
    Call<Thiscall, void(uint32_t)>(0xE00BC, self);
    EXPECT_EQ(c.esp, kStackTop);
  }
  std::vector<uint32_t> found;
};

// Within 480 steps of the last hit the object chases anything its filter takes; from the
// 480th step on, a candidate farther from home than the radius (and than the object) is taken
// only at contact distance (collision radius 2 + its radius 1 + margin 0.5).
TEST_F(HeroTargetingTest, TheLeashLapses480StepsAfterTheLastHit) {
  PlantF32(0x1B4948, 0.5f);
  struct Case {
    int32_t sinceHit;
    float selfX, candidateX;
    bool taken;
  } cases[] = {
      {479, 0, 120, true},    {480, 0, 120, false},  {5000, 0, 120, false}, {480, 0, 99, true},
      {480, 200, 203.5, true}, {480, 200, 203.6f, false}, {480, 130, 120, true},  // nearer home than the object
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.sinceHit) + " " + Num(k.candidateX));
    const uint32_t self = Hero();
    Place(self, k.selfX, 0, 0);
    memory::Store32(self + 528, 1000);
    state::GameTick = 1000 + k.sinceHit;
    const uint32_t o = MakeCandidate(k.candidateX, 0, 0);
    scores[o] = 1;
    found = {o};
    Select(self, 1);
    EXPECT_EQ(HandleTarget(self + 432), k.taken ? o : 0u);
  }
}

TEST_F(HeroTargetingTest, SearchWeighsScoresThenDistanceInsideTheQueryMask) {
  state::GameTick = 0x40;
  const uint32_t self = Hero();
  Place(self, 10, 20, 30);
  memory::Store8(self + 512, 0x40);  // searches on this step
  const uint32_t far = MakeCandidate(60, 20, 30), near = MakeCandidate(13, 24, 30), tie = MakeCandidate(10, 15, 30),
                 refused = MakeCandidate(10, 21, 30);
  scores = {{far, 5}, {near, 4}, {tie, 4}};
  found = {near, refused, tie, far};
  Select(self, 0);
  EXPECT_EQ(HandleTarget(self + 432), far);  // the higher score wins over the nearer
  EXPECT_EQ(calls, (std::vector<std::string>{"query -90 -80 -70 110 120 130 192 mask 800000:0"}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x1234u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x5678u);

  // Equal scores: the nearer in x and y; of equally near ones the first stays.
  scores = {{far, 1}, {near, 1}, {tie, 1}};
  memory::Store32(self + 516, 0);
  Call<Cdecl, uint32_t(uint32_t)>(0x528A8, self + 432);
  memory::Store32(self + 432, 0);
  found = {far, tie, near};
  Select(self, 0);
  EXPECT_EQ(HandleTarget(self + 432), tie);
  // The last attacker earns one point...
  Link(self + 516, far);
  found = {near, far};
  scores = {{far, 2}, {near, 2}};
  Select(self, 0);
  EXPECT_EQ(HandleTarget(self + 432), far);
  // ...and so does the current target, whose handle keeps its node.
  Call<Cdecl, uint32_t(uint32_t)>(0x528A8, self + 516);
  const uint32_t node = memory::Load32(self + 432);
  Select(self, 0);
  EXPECT_EQ(memory::Load32(self + 432), node);
  EXPECT_EQ(HandleTarget(self + 432), far);
  // Nothing the filter takes: the handle is emptied.
  scores.clear();
  Select(self, 0);
  EXPECT_EQ(memory::Load32(self + 432), 0u);
}

// Forced, the last other candidate the filter takes replaces the current target; unforced
// searches run only on the object's staggered step, keeping a usable target in between.
TEST_F(HeroTargetingTest, ForceStaggerPassiveAndGoneTargets) {
  state::GameTick = 0x1235;
  const uint32_t self = Hero();
  memory::Store8(self + 512, 0x35);  // (0x35 ^ 0x1235) & 0x1F = 0x00 only on steps ...35, ...55, ...
  const uint32_t t = MakeCandidate(1, 0, 0), a = MakeCandidate(50, 0, 0), b = MakeCandidate(90, 0, 0);
  scores = {{t, 9}, {a, 1}, {b, 1}};
  Link(self + 432, t);
  found = {a, b, t};
  Select(self, 1);
  EXPECT_EQ(HandleTarget(self + 432), b);
  Call<Cdecl, uint32_t(uint32_t)>(0x528A8, self + 432);
  Link(self + 432, t);
  found = {a, t, b};
  Select(self, 1);
  EXPECT_EQ(HandleTarget(self + 432), b);

  // Off its step: no query; the held target stays while the filter takes it, else it goes.
  state::GameTick = 0x1236;
  calls.clear();
  Select(self, 0);
  EXPECT_EQ(Count("query"), 0);
  EXPECT_EQ(HandleTarget(self + 432), b);
  scores.erase(b);
  Select(self, 0);
  EXPECT_EQ(memory::Load32(self + 432), 0u);
  state::GameTick = 0x1215;
  Select(self, 0);
  EXPECT_EQ(Count("query"), 1);
  EXPECT_EQ(HandleTarget(self + 432), t);

  // A target gone into state 0x800000 asks for mode 0 and stays held, except in the dead mode.
  Game(t).stateMaskLow = 0x810010;
  calls.clear();
  Select(self, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode " + Hex(self) + " 0"}));
  EXPECT_EQ(HandleTarget(self + 432), t);
  memory::Store16(self + 428, 20);
  calls.clear();
  Select(self, 1);
  EXPECT_EQ(Count("mode"), 0);
  EXPECT_EQ(Count("query"), 1);

  // Passive: nothing at all.
  memory::Store8(self + 513, 0xF1);
  calls.clear();
  const uint32_t node = memory::Load32(self + 432);
  Select(self, 1);
  SelectArea(self);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load32(self + 432), node);
}

TEST_F(HeroTargetingTest, AreaSearchAroundHome) {
  PlantF32(0x1C3990, 1.5f);
  PlantF32(0x1B4A58, 0.5f);
  state::GameTick = 0x21;
  const uint32_t self = Hero(40.0f);
  Place(self, 5, 6, 7);
  memory::Ref<math::Vec3f>(self + 588) = {100, 200, 10};
  memory::Store8(self + 512, 0x21);
  const uint32_t near = MakeCandidate(5, 6, 10), far = MakeCandidate(5, 30, 7), other = MakeCandidate(8, 6, 7);
  areaScores = {{near, 1}, {far, 2}, {other, 1}};
  found = {far, near, other};
  SelectArea(self);
  // Box home +- 60 with the caller's mask; far (2, not nearer than 40^2... 576 < 1600: +1 = 3) wins.
  EXPECT_EQ(calls, (std::vector<std::string>{"query 40 140 -50 160 260 70 128 mask 1234:5678"}));
  EXPECT_EQ(HandleTarget(self + 436), far);
  // Equal scores: the nearer in 3D; the held target earns a point.
  areaScores = {{near, 2}, {far, 1}, {other, 2}};
  found = {near, other, far};
  SelectArea(self);
  // near 2 + 1 (9 < 1600); other 2 (9 is not nearer than 9); far 1 + 1 (held).
  EXPECT_EQ(HandleTarget(self + 436), near);
  // A candidate nearer than the best so far earns a point, even past the radius.
  const uint32_t beyond = MakeCandidate(5, 50, 7);
  areaScores = {{beyond, 2}, {other, 1}};
  found = {beyond, other};
  SelectArea(self);
  EXPECT_EQ(HandleTarget(self + 436), other);
  areaScores = {{near, 2}, {far, 1}, {other, 2}};
  found = {near, other, far};
  SelectArea(self);
  EXPECT_EQ(HandleTarget(self + 436), near);
  // A held target that the filter takes keeps the object from searching off its step...
  state::GameTick = 0x22;
  calls.clear();
  SelectArea(self);
  EXPECT_EQ(Count("query"), 0);
  EXPECT_EQ(HandleTarget(self + 436), near);
  // ...also when it is beyond the radius and farther from home than the object but in contact
  // (2 + 1 + 0.5)...
  Place(self, 100, 250, 10);
  Place(near, 100, 253.4f, 10);
  SelectArea(self);
  EXPECT_EQ(Count("query"), 0);
  // ...but one that strayed out of contact is dropped and the search runs at once.
  Place(near, 100, 253.6f, 10);
  found = {};
  SelectArea(self);
  EXPECT_EQ(Count("query"), 1);
  EXPECT_EQ(memory::Load32(self + 436), 0u);
}

TEST_F(HeroTargetingTest, TurnTowardsPointIsDampedAndLimited) {
  PlantF32(0x1C1BC8, 100.0f);
  PlantF32(0x1BD260, 0.01f);
  PlantF64(0x1C3988, 0.25f);
  struct Case {
    float rate;
    int32_t mode;
    float x, y;
    int16_t speed0;
    uint16_t heading0;
    int32_t error;
    int16_t speed;
    uint16_t heading;
  } cases[] = {
      {2.0f, 0, 10, 30, 0, 0x0000, 0x4000, 82, 41},                // 163 - 81
      {2.0f, 1, 10, 30, 0, 0x0000, -0x4000, -82, 0xFFD7},           // face away
      {1.0f, 0, 0, 20, 0, 0x0000, -0x8000, -100, 0xFFCE},           // behind: -164 held to -100
      {1.0f, 0, 20, 20, 300, 0xFFF0, 0x10, 100, 0x0022},            // 300 + 0 - 150 = 150 -> 100
      {2.0f, 0, 20, 20, 0, 0x4000, -0x4000, -82, 0x3FD7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.error);
    const uint32_t self = Hero();
    Place(self, 10, 20, 0);
    memory::StoreF32(self + 116, k.rate);
    memory::Store16(self + 160, uint16_t(k.speed0));
    memory::Store16(self + 4, k.heading0);
    Mem(Obj(self).components).componentFloat = 0.5f;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t, float, float)>(0xDFBFC, self, k.mode, k.x, k.y)), k.error);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(int16_t(memory::Load16(self + 160)), k.speed);
    EXPECT_EQ(memory::Load16(self + 4), k.heading);
  }
}

TEST_F(HeroTargetingTest, PointAheadAimAndBroadcast) {
  const uint32_t self = Hero();
  Place(self, 10, 20, 30);
  memory::StoreF32(self + 96, 7.0f);
  memory::Store16(self + 4, 0x2000);
  const uint32_t out = Alloc(12);
  memory::FillGuest(out, 0xEE, 12);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDFB22, self, out);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 10.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, 20.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).z, 7.0f);
  reach[self] = 4.0f;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDFB22, self, out);
  EXPECT_FLOAT_EQ(memory::Ref<math::Vec3f>(out).x, 10.0f + 4.0f * 0.70710678f);
  EXPECT_FLOAT_EQ(memory::Ref<math::Vec3f>(out).y, 20.0f + 4.0f * 0.70710678f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).z, 7.0f);
  EXPECT_EQ(c.esp, kStackTop);

  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDFBC9, self)), 0u);
  EXPECT_TRUE(calls.empty());
  const uint32_t t = MakeCandidate(-1, -2, -3);
  Link(self + 432, t);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDFBC9, self)), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"aim " + Hex(self) + " 0 -1 -2 -3"}));
  EXPECT_EQ(c.esp, kStackTop);

  const uint32_t a = MakeCandidate(1, 1, 1), b = MakeCandidate(2, 2, 2);
  found = {a, b};
  calls.clear();
  Call<Cdecl, void(uint32_t, float, float, float, float, uint32_t)>(0xDF616, 0xA1u, 25.0f, 100.0f, -50.0f, 8.0f, 0xB2u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(calls, (std::vector<std::string>{"query 75 -75 -17 125 -25 33 128 mask 1234:5678",
                                             "notify " + Hex(a) + " A1 25 100 -50 8 B2",
                                             "notify " + Hex(b) + " A1 25 100 -50 8 B2"}));
}

}  // namespace
}  // namespace world
