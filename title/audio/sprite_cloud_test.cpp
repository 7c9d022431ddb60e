/*
 * Drives the sprite cloud through its guest constructor and its Update and Draw methods, with the
 * base object, random generator, trigonometry, player distance and sprite queue faked. Tests
 * script the generator through the two queues, randoms and fractions, and fall back on defaults
 * once these are empty. The fakes record who drew, which angles were asked for and what was
 * queued. Most tests build a cloud with Make, which already runs the whole pre-warm, then
 * overwrite the ring and counters to set up one exact case before a single Update or Draw.
 */
#include "title/audio/sprite_cloud.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/audio/samples.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kCloudPositionAt = dispatch::TitleEntry(13, 0x9E8);

class SpriteCloudTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The cloud finds its position through a virtual call, so the slot at offset 4 has to lead to
    // the fake registered next.
    PlantU32(kSpriteCloudVtable + 4, kCloudPositionAt);
    // Offset 56 is where the constructor fake below stores x, y and z, so Draw reads back the
    // coordinates given to Make.
    Fake<Thiscall, uint32_t(uint32_t)>(kCloudPositionAt, [](uint32_t self) { return self + 56; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
          EXPECT_EQ(name, 0u);
          EXPECT_EQ(properties, 0u);
          memory::StoreF32(self + 56, x);
          memory::StoreF32(self + 60, y);
          memory::StoreF32(self + 64, z);
          constructed = true;
          return self;
        });
    // The object's generator: each draw records the object it was asked of.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t self) {
      drawers.push_back(self);
      if (randoms.empty()) return defaultRandom;
      int32_t r = randoms.front();
      randoms.pop_front();
      return r;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t self) {
      drawers.push_back(self);
      // With a centre of 0.5 and a drift scale of 2 these defaults give at most 0.375, which
      // truncates to 0, so sprites born on default draws start without drift.
      if (fractions.empty()) return fraction + 0.0625 * double(defaultDraws++ % 4);  // distinct, in turn
      const double f = fractions.front();
      fractions.pop_front();
      return f;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t self, uint32_t out) {
      drawers.push_back(self);
      ++points;
      // The two axes differ in size and sign, so a swap of x and y would be noticed. At a spread
      // of 1.0 and a scale of 400 they become offsets of 200 and -100.
      memory::StoreF32(out, 0.5f);
      memory::StoreF32(out + 4, -0.25f);
      memory::StoreF32(out + 8, 0.0f);
      return out;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t self) {
      maskRead = self;
      // Both halves are non-zero, so the test can tell that the old low bits survive the merge and
      // that the high word passes through unchanged.
      return uint64_t(0x22) << 32 | 0x11;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t self, uint32_t low, uint32_t high) {
      maskWritten = self;
      mask = {low, high};
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t object) { listed = object; });
    // This fake answers 1.0 and the next 0.5, so the x and y pushes of a nudge can be told apart.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return 1.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return 0.5;
    });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x45EFD, [this](uint32_t position, float radius) {
      EXPECT_EQ(radius, kCloudRadius());
      nearQueries.push_back(position);
      return near;
    });
    using QueueSig = void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                          int32_t);
    Fake<Cdecl, QueueSig>(0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g,
                                          int32_t b, int32_t a, uint32_t sprite, int32_t angle, int32_t mode) {
      EXPECT_EQ(depth, kCloudSpriteDepth());
      EXPECT_EQ(mode, 5);
      drawn.push_back({x, y, z, size, r, g, b, a, sprite, angle});
    });
  }
  uint32_t Make() {
    uint32_t self = AllocFilled(1176);
    Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t)>(kConstructSpriteCloudAt, self, 1.0f,
                                                                              2.0f, 3.0f, 0u, 0u);
    return self;
  }
  SpriteCloud& Cloud(uint32_t self) { return memory::Ref<SpriteCloud>(self); }
  // Adding 100 before the subtraction keeps the unsigned result right after a wrap: tail 2 and
  // head 98 give 4 live sprites.
  uint32_t Live(uint32_t self) { return (Cloud(self).tail + 100u - Cloud(self).head) % 100u; }
  struct Drawn {
    float x, y, z, size;
    int32_t r, g, b, a;
    uint32_t sprite;
    int32_t angle;
  };
  std::deque<int32_t> randoms;
  std::deque<double> fractions;
  int32_t defaultRandom = 1;  // 1 mod 12: no birth
  double fraction = 0.5;  // the first of the default fractions 0.5, 0.5625, 0.625, 0.6875
  int defaultDraws = 0;
  uint32_t near = 1;
  int points = 0;
  bool constructed = false;
  uint32_t listed = 0, maskRead = 0, maskWritten = 0;
  std::vector<uint32_t> drawers, nearQueries;
  std::vector<int32_t> angles;
  std::pair<uint32_t, uint32_t> mask;
  std::vector<Drawn> drawn;
};

TEST_F(SpriteCloudTest, ConstructionSetsTheDefaultsPreWarmsAndListsTheObject) {
  // The image must be set before Make, since the constructor copies it into the object.
  SpriteCloudImage = 0xABC;
  uint32_t self = Make();
  const SpriteCloud& k = Cloud(self);
  EXPECT_TRUE(constructed);
  EXPECT_EQ(k.base.vtable, kSpriteCloudVtable);
  EXPECT_EQ(k.sprite, 0xABCu);
  const int32_t start[4] = {10, 10, 10, 196}, end[4] = {10, 10, 10, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(k.startColour[i], start[i]) << i;
    EXPECT_EQ(k.endColour[i], end[i]) << i;
  }
  EXPECT_EQ(k.startSize, 1230);
  EXPECT_EQ(k.endSize, 19260);
  EXPECT_EQ(k.ageStep, 10);
  EXPECT_EQ(k.driftScale, 2);
  EXPECT_EQ(k.nudgeStrength, 2);
  EXPECT_EQ(k.birthInterval, 12);
  EXPECT_EQ(k.spinRate, 133);
  EXPECT_EQ(k.nudgePeriod, 31);
  EXPECT_EQ(k.lifetime, kCloudLifetime());
  EXPECT_EQ(k.spread, kCloudSpread());
  EXPECT_EQ(k.zOffset, kCloudZOffset());
  EXPECT_EQ(k.base.position.x, 1.0f);
  EXPECT_EQ(k.base.position.y, 2.0f);
  EXPECT_EQ(k.base.position.z, 3.0f);
  // One pre-warm tick per frame of a lifetime.
  EXPECT_EQ(k.tickCounter, int32_t(kCloudLifetime() * kAudioFrameRate()));
  // The default draw of 1 never divides evenly by 12, so the pre-warm runs its ticks without a
  // birth.
  EXPECT_EQ(Live(self), 0u);
  EXPECT_EQ(mask, (std::pair<uint32_t, uint32_t>{0x11 | 0x04040200, 0x22}));
  EXPECT_EQ(maskRead, self);
  EXPECT_EQ(maskWritten, self);
  EXPECT_EQ(listed, self);
  // Every pre-warm tick (and nudge) drew from the object's own generator.
  EXPECT_GE(drawers.size(), size_t(k.tickCounter));
  EXPECT_EQ(size_t(std::count(drawers.begin(), drawers.end(), self)), drawers.size());
}

TEST_F(SpriteCloudTest, APreWarmedCloudIsFullAndAFullRingTakesNoBirth) {
  defaultRandom = 0;  // a birth every tick
  uint32_t self = Make();
  // A sprite lives 60 x lifetime ticks, as many as the pre-warm runs: births fill the 99
  // records, and the first-born dies on the last pre-warm tick.
  ASSERT_GT(Cloud(self).tickCounter, 99);
  // The first sprite is aged in the tick that bears it, so at a lifetime of 4.0 its age reaches
  // 2400 on tick 240. Births beyond the 99th were refused until then, which leaves 99 less 1.
  EXPECT_EQ(Live(self), 98u);
  SpriteCloud& k = Cloud(self);
  // Records 0 to 98 are live here; the one after 99 wraps to 0, which is the head, so the ring
  // counts as full.
  k.head = 0;
  k.tail = 99;
  int before = points;
  SpriteCloud::Update(c, self);
  EXPECT_EQ(points, before + 1);  // the point is drawn, the birth refused
  EXPECT_EQ(k.tail, 99u);
}

TEST_F(SpriteCloudTest, ABirthPlacesTheSpriteOnTheDiscWithARandomDrift) {
  uint32_t self = Make();
  SpriteCloud& k = Cloud(self);
  int32_t ticks = k.tickCounter;
  k.head = k.tail = 7;
  // A nudge in this tick would take draws of its own and upset the scripted queues and the count
  // of four below.
  k.nextNudge = 1 << 30;
  randoms = {24};  // 24 mod 12 = 0
  fractions = {0.0, 1.0};  // the x drift's draw, then the y drift's
  // The pre-warm has already drawn many times; clearing leaves just the draws of the Update under
  // test.
  drawers.clear();
  nearQueries.clear();
  SpriteCloud::Update(c, self);
  EXPECT_EQ(nearQueries, std::vector<uint32_t>{self + 56});
  EXPECT_EQ(drawers, std::vector<uint32_t>(4, self));  // birth's draw, the point, two drifts
  ASSERT_EQ(Live(self), 1u);
  const CloudSprite& s = k.sprites[7];
  // With a centre of 0.5 the draws 0.0 and 1.0 give drifts of -1 and 1, which also proves that x
  // is drawn before y.
  int16_t driftX = int16_t(fpu::Truncate((0.0 - double(kCloudRandomCentre())) * 2.0));
  int16_t driftY = int16_t(fpu::Truncate((1.0 - double(kCloudRandomCentre())) * 2.0));
  ASSERT_NE(driftX, driftY);
  int16_t x = int16_t(fpu::Truncate(0.5 * double(kCloudSpread()) * double(kCloudOffsetScale())));
  int16_t y = int16_t(fpu::Truncate(-0.25 * double(kCloudSpread()) * double(kCloudOffsetScale())));
  EXPECT_EQ(s.driftX, driftX);
  EXPECT_EQ(s.driftY, driftY);
  // The tick that bore it moved and aged it once.
  EXPECT_EQ(s.x, x + driftX);
  EXPECT_EQ(s.y, y + driftY);
  EXPECT_EQ(s.age, 10);
  EXPECT_EQ(k.tickCounter, ticks + 1);
}

TEST_F(SpriteCloudTest, ANudgePushesOneGroupOfSprites) {
  uint32_t self = Make();
  SpriteCloud& k = Cloud(self);
  // Records 1 and 2 are live and fall into groups 1 and 2, so a push on group 1 must leave record
  // 2 alone.
  k.head = 1;
  k.tail = 3;
  k.sprites[1] = {0, 0, 0, 1, 1};
  k.sprites[2] = {0, 0, 0, 1, 1};
  // A nudge is due as soon as the counter equals its time, so this sets it off in the very next
  // tick.
  k.nextNudge = k.tickCounter;
  // Saved beforehand, because the tick plans the next nudge from the old counter and then raises
  // it.
  int32_t tick = k.tickCounter;
  randoms = {1, 0x1234, 5};  // no birth, the angle, group 5 & 3 = 1
  fractions = {0.8125};      // the next nudge's spread
  angles.clear();
  SpriteCloud::Update(c, self);
  EXPECT_EQ(angles, (std::vector<int32_t>{0x1234, 0x1234}));
  // cos 1.0 and sin 0.5 times the strength 2.
  EXPECT_EQ(k.sprites[1].driftX, 3);
  EXPECT_EQ(k.sprites[1].driftY, 2);
  EXPECT_EQ(k.sprites[2].driftX, 1);
  // The sprite moves by 3, not by its old drift of 1, because the nudge comes before the move
  // within a tick.
  EXPECT_EQ(k.sprites[1].x, 3);
  EXPECT_EQ(k.nextNudge, tick + 31 + fpu::Truncate((0.8125 - double(kCloudRandomCentre())) * 31.0));
}

TEST_F(SpriteCloudTest, DrawingFadesGrowsAndSpinsOnlyNearAPlayer) {
  uint32_t self = Make();
  SpriteCloud& k = Cloud(self);
  // At a lifetime of 4.0 the whole life is 2400 age units, so half is 1200 and the blend factor in
  // Draw is exactly 0.5.
  const int16_t half = int16_t(10 * 60 * kCloudLifetime() / 2);
  // One even and one odd record are live, which covers both directions of spin.
  k.head = 4;
  k.tail = 6;
  k.sprites[4] = {100, -50, half, 0, 0};
  k.sprites[5] = {0, 0, half, 0, 0};
  k.tickCounter = 1000;
  SpriteCloud::Draw(c, self);
  ASSERT_EQ(drawn.size(), 2u);
  // Half its life: colour 10 stays, alpha 196 halves, size halfway from 1,230 to 19,260.
  EXPECT_EQ(drawn[0].r, 10);
  EXPECT_EQ(drawn[0].b, 10);
  EXPECT_EQ(drawn[0].a, 98);
  // The full growth is 18,030, and half of it added to 1,230 gives 10,245.
  EXPECT_EQ(drawn[0].size, 10245.0f);
  // 133 x 1000 = 133,000, remainder 65,536 = 1,928; odd records turn the other way.
  EXPECT_EQ(drawn[0].angle, 1928);
  EXPECT_EQ(drawn[1].angle, -1928);
  // With a unit of 0.01 the offsets 100 and -50 become 1.0 and -0.5, added to the object's 1.0 and
  // 2.0.
  EXPECT_FLOAT_EQ(drawn[0].x, float(100 * double(kCloudUnit()) + 1.0));
  EXPECT_FLOAT_EQ(drawn[0].y, float(-50 * double(kCloudUnit()) + 2.0));
  EXPECT_FLOAT_EQ(drawn[0].z, float(half * double(kCloudUnit()) + 3.0 + double(kCloudZOffset())));
  EXPECT_EQ(drawn[0].sprite, k.sprite);
  // Far from every player: no sprites and no ticks.
  near = 0;
  drawn.clear();
  SpriteCloud::Draw(c, self);
  SpriteCloud::Update(c, self);
  EXPECT_TRUE(drawn.empty());
  // The counter and the age below hold their values, showing that Update skipped the tick and did
  // not merely hide the sprites.
  EXPECT_EQ(k.tickCounter, 1000);
  EXPECT_EQ(k.sprites[4].age, half);
}

}  // namespace
}  // namespace audio
