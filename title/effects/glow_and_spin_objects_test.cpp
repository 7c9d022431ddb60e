/*
 * Checks both effect objects by calling their routines through guest addresses, as guest code
 * would, and inspecting what reaches the faked engine calls. Each fixture plants the float
 * constants the code reads and installs fakes that record their arguments in vectors. A test then
 * builds an object with Make, sets its count or the game tick directly where it needs a certain
 * moment, and compares the records. Records pile up across calls, so tests that repeat a call
 * clear them or expect the running total.
 */
#include "title/effects/glow_and_spin_objects.h"

#include <vector>

#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One recorded model draw, joined with the translation, angle and scales given to the matrix steps
// that came before it.
struct ModelDraw {
  uint32_t model, second;
  Vec3f at;
  uint32_t mode, matrix, pose, low, high;
  Vec3f translation;
  int32_t angle;
  Vec3f scales;
};

class GlowSpriteTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeSpawners();
    PlantF32(0x1B8164, 3.0f);   // base size
    PlantF32(0x1B589C, 0.5f);   // pulse
    PlantF32(0x1B4FD4, 1.25f);  // depth bias
    PlantF32(0x1B4944, 2.0f);   // spread
    PlantF32(0x1B58FC, 0.75f);  // drift
    PlantU32(kGlowSpriteTextureWord, 0x7E7E00);
    // Stands in for the random point routine. Queued points are handed out in order, and an empty
    // queue gives a fixed point, so tests that do not care about the particle need no setup.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A0A8, [this](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = pointQueue.empty() ? Vec3f{0.5f, 0.25f, -0.5f} : pointQueue.front();
      if (!pointQueue.empty()) pointQueue.erase(pointQueue.begin());
    });
  }
  uint32_t Make() {
    const uint32_t self = AllocFilled(sizeof(GlowSpriteObject));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float)>(0x3ECD7, self, 4.0f, 5.0f, 6.0f)), self);
    return self;
  }
  std::vector<Vec3f> pointQueue;
};

TEST_F(GlowSpriteTest, ConstructorStartsACountdownOf100) {
  const uint32_t self = Make();
  const GlowSpriteObject& g = memory::Ref<GlowSpriteObject>(self);
  EXPECT_EQ(g.base.vtable, kGlowSpriteVtable);
  EXPECT_EQ(g.countdown, 100);
  EXPECT_EQ(g.base.drawRadius, 240);
  // The 0x10000 bit is not among those the constructor adds, so this also shows that it adds to
  // the mask instead of replacing it.
  EXPECT_EQ(g.base.stateMaskLow, 0x10000u | 0x4000200u);
  EXPECT_EQ(g.base.position.x, 4.0f);
  EXPECT_EQ(g.base.position.y, 5.0f);
  EXPECT_EQ(g.base.position.z, 6.0f);
  EXPECT_EQ(entered, std::vector<uint32_t>{self});
}

TEST_F(GlowSpriteTest, AlphaRisesHoldsAndFalls) {
  const uint32_t self = Make();
  // The pairs 81 and 80, and 20 and 19, sit on either side of the two places where the formula
  // changes.
  struct Case {
    int16_t countdown;
    int32_t alpha;
  } cases[] = {{100, 0}, {81, 57}, {80, 60}, {20, 60}, {19, 57}, {1, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.countdown);
    // Setting the count directly reuses one object for all cases. Only the last case reaches 0,
    // which is why a single retirement is expected after the loop.
    memory::Ref<GlowSpriteObject>(self).countdown = k.countdown;
    sprites.clear();
    Call<Thiscall, void(uint32_t)>(0x3ED25, self);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].alpha, k.alpha);
    EXPECT_EQ(memory::Ref<GlowSpriteObject>(self).countdown, k.countdown - 1);
  }
  EXPECT_EQ(retired, std::vector<uint32_t>{self});  // the update that takes it to 0
}

TEST_F(GlowSpriteTest, SpritePulsesAndAParticleRises) {
  const uint32_t self = Make();
  PlantU32(effect_testing::kGameTickAt, 16);  // 16 << 10 is a quarter turn: sine 1
  // The first point becomes the velocity and the second the start offset. Doubled by the spread
  // they are (1, 0.5, -1) and (2, -1, -0.5); drift then raises the velocity's z to -0.25, and the
  // offset's z is flipped to 0.5.
  pointQueue = {{0.5f, 0.25f, -0.5f}, {1.0f, -0.5f, -0.25f}};
  Call<Thiscall, void(uint32_t)>(0x3ED25, self);
  ASSERT_EQ(sprites.size(), 1u);
  const effect_testing::SpriteCall& s = sprites[0];
  EXPECT_EQ(s.at.z, 6.0f);
  EXPECT_EQ(s.bias, 1.25f);
  // Base 3 plus pulse 0.5 times a sine of 1.
  EXPECT_FLOAT_EQ(s.size, 3.5f);
  EXPECT_EQ(s.red, 255);
  EXPECT_EQ(s.green, 150);
  EXPECT_EQ(s.blue, 0);
  EXPECT_EQ(s.texture, 0x7E7E00u);
  EXPECT_EQ(s.rotation, 0);
  EXPECT_EQ(s.flags, 0);
  EXPECT_EQ(angles, std::vector<int32_t>{16 << 10});
  ASSERT_EQ(emissions.size(), 1u);
  EXPECT_EQ(emissions[0].def, kGlowParticleTemplate);
  EXPECT_EQ(emissions[0].velocity.x, 1.0f);
  EXPECT_EQ(emissions[0].velocity.z, -1.0f + 0.75f);
  EXPECT_EQ(emissions[0].at.x, 6.0f);   // 4 + 2 * 1
  EXPECT_EQ(emissions[0].at.y, 4.0f);   // 5 - 2 * 0.5
  EXPECT_EQ(emissions[0].at.z, 6.5f);   // the offset's z made non-negative
  EXPECT_EQ(emissions[0].velocity.y, 0.5f);
  // An offset already above keeps its z.
  pointQueue = {{-0.5f, 0.75f, 0.25f}, {0.25f, 1.0f, 0.375f}};
  Call<Thiscall, void(uint32_t)>(0x3ED25, self);
  ASSERT_EQ(emissions.size(), 2u);
  EXPECT_EQ(emissions[1].velocity.x, -1.0f);
  EXPECT_EQ(emissions[1].velocity.y, 1.5f);
  EXPECT_EQ(emissions[1].velocity.z, 0.5f + 0.75f);
  EXPECT_EQ(emissions[1].at.x, 4.5f);
  EXPECT_EQ(emissions[1].at.y, 7.0f);
  EXPECT_EQ(emissions[1].at.z, 6.75f);
}

class SpinningModelTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeSounds();
    // The planted values are all exact binary fractions, so most results below can be compared for
    // strict equality. They also differ from one another, so a constant read from the wrong
    // address shows up.
    PlantF32(0x1B58B4, 1.0f / 32);  // fade per update
    PlantF32(0x1B840C, 0.5f);
    PlantF32(0x1B8408, 4.0f);
    PlantF32(0x1B8400, 1.5f);
    PlantF32(0x1B8404, 2.5f);
    PlantF32(0x1B83F8, 3.5f);
    PlantF32(0x1B83FC, 4.5f);
    PlantF32(0x1B49C0, 0.25f);
    PlantF32(0x1B83F0, 5.5f);
    PlantF32(0x1B83F4, 6.5f);
    PlantF32(0x1B83D0, 0.125f);
    Fake<Cdecl, void(uint32_t)>(0x50C0B, [this](uint32_t v) {
      tint = {memory::Load16(v), memory::Load16(v + 2), memory::Load16(v + 4), memory::Load16(v + 6)};
    });
    // The state calls share one list: the draw level is logged as itself and the others as -1 to
    // -4, so a single comparison checks both presence and order.
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { calls.push_back(level); });
    Fake<Cdecl, void()>(0x55EE5, [this] { calls.push_back(-1); });
    Fake<Cdecl, void()>(0x55EED, [this] { calls.push_back(-2); });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      calls.push_back(-3);
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { calls.push_back(-4); });
    // The matrix fakes do not write to the matrix. They gather their arguments in current, which
    // the draw fake below pushes as one finished record. The zero check here shows that the buffer
    // was cleared before the first step.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x3769C, [this](uint32_t m, float x, float y, float z) {
      EXPECT_EQ(memory::LoadF32(m), 0.0f);
      current.translation = {x, y, z};
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      EXPECT_EQ(axis, 2);
      current.angle = angle;
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x37103, [this](uint32_t m, float x, float y, float z) {
      current.scales = {x, y, z};
      return m;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                        uint32_t pose, uint32_t low, uint32_t high) {
          // Checked at the moment of drawing, because the byte is back to its old value by the
          // time the test can look.
          EXPECT_EQ(memory::Load8(kSpinDrawByte), 1);
          current.model = model;
          current.second = second;
          current.at = {x, y, z};
          current.mode = mode;
          current.matrix = m;
          current.pose = pose;
          current.low = low;
          current.high = high;
          models.push_back(current);
        });
  }
  uint32_t Make(int32_t duration, uint32_t secondItem) {
    const uint32_t self = Alloc(sizeof(SpinningModelObject));
    // Filling with a non-zero pattern first means a field the constructor leaves unset cannot pass
    // as a zero.
    memory::FillGuest(self, 0x3C, sizeof(SpinningModelObject));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                        uint32_t, uint32_t, uint32_t, uint32_t)>(
                  0x4021B, self, 1.0f, 2.0f, 3.0f, duration, 200, 100, 64, 0x1FF, 0xA10, 0xA20, 0xB10, secondItem)),
              self);
    return self;
  }
  SpinningModelObject& S(uint32_t self) { return memory::Ref<SpinningModelObject>(self); }

  std::vector<uint16_t> tint;
  std::vector<int32_t> calls;
  ModelDraw current{};
  std::vector<ModelDraw> models;
};

TEST_F(SpinningModelTest, ConstructorFindsBothItems) {
  const uint32_t self = Make(60, 0xB20);
  const SpinningModelObject& s = S(self);
  EXPECT_EQ(s.base.vtable, kSpinningModelVtable);
  EXPECT_EQ(s.left, 60);
  EXPECT_EQ(s.total, 60);
  EXPECT_EQ(s.red, 200);
  EXPECT_EQ(s.green, 100);
  EXPECT_EQ(s.blue, 64);
  EXPECT_EQ(s.base.position.x, 1.0f);
  EXPECT_EQ(s.base.position.y, 2.0f);
  EXPECT_EQ(s.base.position.z, 3.0f);
  EXPECT_EQ(s.extra, 0xFF);
  EXPECT_EQ(s.base.stateMaskLow, 0x10000u | 0x24800200u);
  EXPECT_EQ(s.base.drawRadius, 48);
  EXPECT_EQ(lookups, (std::vector<std::pair<uint32_t, uint32_t>>{{0xA10, 0xA20}, {0xB10, 0xB20}}));
  // The faked lookup returns the item with some bits flipped, so a stored lookup result can be
  // told from the raw argument.
  EXPECT_EQ(s.model, 0xA20u ^ 0x5000000u);
  EXPECT_EQ(s.secondItem, 0xB20u ^ 0x5000000u);
  lookups.clear();
  Make(60, 0);  // no second item name: the model's
  EXPECT_EQ(lookups[1], (std::pair<uint32_t, uint32_t>{0xB10, 0xA20}));
}

TEST_F(SpinningModelTest, UpdateRetiresWhenTheDurationIsOver) {
  const uint32_t self = Make(2, 0xB20);
  Call<Thiscall, void(uint32_t)>(0x402BC, self);
  EXPECT_TRUE(retired.empty());
  Call<Thiscall, void(uint32_t)>(0x402BC, self);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
  // A duration of 0 goes to -1 on the first update and must still retire; the test is for zero or
  // less, not for equality.
  const uint32_t none = Make(0, 0xB20);
  Call<Thiscall, void(uint32_t)>(0x402BC, none);
  EXPECT_EQ(retired.size(), 2u);
}

TEST_F(SpinningModelTest, TintRampsInHoldsAndRampsOut) {
  // Expected reds are 200 times the fade, truncated: 200 / 32 is 6.25 and gives 6, 29 / 32 gives
  // 181.25 and so 181, and 10 / 32 gives 62.5 and so 62.
  struct Case {
    int32_t total, left;
    uint16_t red;  // of 200
  } cases[] = {
      {60, 59, 6},    // 1 / 32 in
      {60, 31, 181},  // 29 / 32
      {60, 30, 200},  // full only with exactly 30 left
      {60, 29, 181},  // 29 / 32 out
      {40, 11, 181},  // still ramping in (29 updates done)
      {40, 10, 62},   // then the ramp-out value 10 / 32
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.left);
    const uint32_t self = Make(k.total, 0xB20);
    S(self).left = k.left;
    Call<Thiscall, void(uint32_t)>(0x41038, self);
    ASSERT_EQ(tint.size(), 4u);
    EXPECT_EQ(tint[0], k.red);
    EXPECT_EQ(tint[3], 0);
  }
}

TEST_F(SpinningModelTest, DrawPlacesThreeSpinningCopies) {
  const uint32_t self = Make(60, 0xB20);
  S(self).left = 30;  // t = 1: s = -1.5, lift 2.5
  PlantU32(effect_testing::kGameTickAt, 100);
  PlantU8(kSpinDrawByte, 0x42);
  Call<Thiscall, void(uint32_t)>(0x41038, self);
  EXPECT_EQ(calls, (std::vector<int32_t>{99, -1, -2, -3, -4}));
  EXPECT_EQ(memory::Load8(kSpinDrawByte), 0x42);
  ASSERT_EQ(models.size(), 3u);
  const int32_t angles[3] = {(100 * 512) >> 2, (100 * -580) >> 2, 100 * 630 / 4};
  // The z scales start from s = -1.5 and add 0, 0.25 and 0.125 for the three copies.
  const Vec3f scales[3] = {{1.5f, 2.5f, -1.5f}, {3.5f, 4.5f, -1.25f}, {5.5f, 6.5f, -1.375f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ModelDraw& d = models[size_t(i)];
    EXPECT_EQ(d.model, 0xA20u ^ 0x5000000u);
    EXPECT_EQ(d.second, 0xB20u ^ 0x5000000u);
    EXPECT_EQ(d.at.z, 3.0f);  // not lifted
    // The object's z of 3 plus the lift of 2.5.
    EXPECT_EQ(d.translation.z, 5.5f);
    EXPECT_EQ(d.translation.x, 1.0f);
    EXPECT_EQ(d.mode, 3u);
    EXPECT_EQ(d.pose, 0u);
    EXPECT_EQ(d.low, 0xFFFFFFFFu);
    EXPECT_EQ(d.angle, angles[i]);
    EXPECT_EQ(d.scales.x, scales[i].x);
    EXPECT_EQ(d.scales.y, scales[i].y);
    EXPECT_EQ(d.scales.z, scales[i].z);
  }
  // A negative tick tells the two kinds of division apart: -4410 / 4 is -1102, while shifting
  // would round down to -1103.
  PlantU32(effect_testing::kGameTickAt, uint32_t(-7));
  models.clear();
  Call<Thiscall, void(uint32_t)>(0x41038, self);
  EXPECT_EQ(models[1].angle, (-7 * -580) >> 2);
  EXPECT_EQ(models[2].angle, -7 * 630 / 4);  // truncated toward zero
  EXPECT_EQ(models[0].angle, (-7 * 512) >> 2);
}

}  // namespace
}  // namespace effects
