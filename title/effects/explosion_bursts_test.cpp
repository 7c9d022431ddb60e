#include "title/effects/explosion_bursts.h"

#include <vector>

#include "title/effects/test_effect_fakes.h"

namespace effects {
namespace {

using effect_testing::EffectFakes;
using guest::Cdecl;
using math::Vec3f;

constexpr uint32_t kSmallName = 0x1B0010, kMediumName = 0x1B0020, kLargeName = 0x1B0030;

class ExplosionBurstsTest : public EffectFakes {
 protected:
  void SetUp() override {
    EffectFakes::SetUp();
    FakeSounds();
    PlantF32(0x1B5894, 1.0f / 32768);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4FD4, 8.0f);    // largest size
    PlantF32(0x1B4944, 2.0f);    // small bound (also the object sampler's scale)
    PlantF32(0x1B8070, 4.0f);    // medium bound
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4B28, 1.0f);    // trail points per size
    PlantF32(0x1B83EC, 2.0f);    // shell radius per size
    PlantF32(0x1B83E8, 3.0f);    // shell speed per size
    PlantF32(0x1B83E4, 1.0f / 1024);  // shell parameter per draw
    PlantF32(0x1B821C, 0.25f);   // puff count factor
    PlantF32(0x1B83E0, 0.0625f); // trail parameter step
    PlantU32(kSmallSoundWordAt, kSmallName);
    PlantU32(kMediumSoundWordAt, kMediumName);
    PlantU32(kLargeSoundWordAt, kLargeName);
    // Every sample of the shared generator is (0, 0.5, 0), every object sample (0, 0, -0.5).
    defaultVector = {0.0f, 0.5f, 0.0f};
  }
  static constexpr uint32_t kSmallSoundWordAt = kBurstSmallSoundWord;
  static constexpr uint32_t kMediumSoundWordAt = kBurstMediumSoundWord;
  static constexpr uint32_t kLargeSoundWordAt = kBurstLargeSoundWord;

  // Scripted draws after any the test set: shared samples that are never rejected, and object
  // draws of 0.5 (a component of 0).
  void Fill() {
    script16.clear();
    for (int i = 0; i < 20000; ++i) script16.insert(script16.end(), {32768u, 49152u, 32768u});
    objectFloats.insert(objectFloats.end(), 2000, 0.5);
  }
  struct Slots {
    float size;
    uint32_t smoke, trail, shell;
  };
  Slots Burst(float size, uint32_t smoke, uint32_t trail, uint32_t shell, uint32_t quiet) {
    Fill();
    const uint32_t esp = c.esp;
    Call<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x40A70, 1.0f, 2.0f, 3.0f, size, smoke, trail, shell, quiet);
    const uint32_t a = esp - 32;
    return {memory::LoadF32(a + 12), memory::Load32(a + 16), memory::Load32(a + 20), memory::Load32(a + 24)};
  }
};

TEST_F(ExplosionBurstsTest, DefaultTemplatesAreWrittenBackAndUsed) {
  const Slots s = Burst(3.0f, 0, 0, 0, 0);
  EXPECT_EQ(s.smoke, 0x2C1EA0u);
  EXPECT_EQ(s.trail, 0x2C1DF0u);
  EXPECT_EQ(s.shell, 0x2C1D98u);
  EXPECT_EQ(s.size, 3.0f);
  EXPECT_EQ(Count(0x2C1D98), 44u);
  EXPECT_EQ(Count(0x2C1DF0), 2u * 40);  // 3 * 0.5 = 1.5 rounds to 2 points
  // Puffs: 2 - trunc(3 * 0.25) = 2 fire and 2 smoke.
  EXPECT_EQ(Count(0x2C1E48), 2u);
  EXPECT_EQ(Count(0x2C1EA0), 2u);
  const Slots given = Burst(3.0f, 0x450001, 0x450002, 0x450003, 0);
  EXPECT_EQ(given.smoke, 0x450001u);
  EXPECT_EQ(Count(0x450003), 44u);
  EXPECT_EQ(Count(0x450002), 80u);
  EXPECT_EQ(Count(0x450001), 2u);
}

TEST_F(ExplosionBurstsTest, AtMost120TrailPointsAreThrown) {
  PlantF32(0x1B4B28, 40.0f);  // 8 * 0.5 * 40 = 160 points asked for
  Burst(8.0f, 0, 0, 0, 0);
  EXPECT_EQ(Count(0x2C1DF0), 120u * 40);
  EXPECT_EQ(Count(0x2C1D98), 44u);
}

TEST_F(ExplosionBurstsTest, ShellParticleFromItsSampleAndDraw) {
  Burst(3.0f, 0, 0, 0, 0);
  const effect_testing::Emission& e = emissions.front();
  EXPECT_EQ(e.def, 0x2C1D98u);
  // v = (0, 0.5, 0) * 3 * 2 = (0, 3, 0); the velocity is v's direction times 3 * 3.
  EXPECT_EQ(e.at.x, 1.0f);
  EXPECT_EQ(e.at.y, 5.0f);
  EXPECT_EQ(e.at.z, 3.0f);
  EXPECT_EQ(e.velocity.y, 9.0f);
  EXPECT_EQ(e.velocity.x, 0.0f);
  // The parameter draw follows the sample (the scripted triple's first value, 32768).
  EXPECT_EQ(e.preAge, 32.0f);
  // The first trail step: parameter 0, the last 39/16.
  EXPECT_EQ(emissions[44].preAge, 0.0f);
  EXPECT_EQ(emissions[44 + 79].preAge, 39 * 0.0625f);
}

TEST_F(ExplosionBurstsTest, SizeChoosesTheSoundAndIsClampedFirst) {
  struct Case {
    float size;
    uint32_t name;
    float slot;
  } cases[] = {
      {1.5f, kSmallName, 1.5f},  {2.0f, kMediumName, 2.0f},  // the small bound itself is medium
      {3.9f, kMediumName, 3.9f}, {4.0f, kLargeName, 4.0f},
      {20.0f, kLargeName, 8.0f},  // clamped to 8, still large
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    sounds.clear();
    lookups.clear();
    EXPECT_EQ(Burst(k.size, 0, 0, 0, 0).size, k.slot);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].first, kEffectSoundPack);
    EXPECT_EQ(lookups[0].second, k.name);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].item, k.name ^ 0x5000000u);
    EXPECT_EQ(sounds[0].at.y, 2.0f);
    EXPECT_EQ(sounds[0].volume, 1.0f);
  }
}

TEST_F(ExplosionBurstsTest, QuietBurstPlaysNothing) {
  Burst(3.0f, 0, 0, 0, 1);
  EXPECT_TRUE(sounds.empty());
  Burst(3.0f, 0, 0, 0, 0x100);  // only the low byte counts
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(ExplosionBurstsTest, PuffCountFollowsTheFactor) {
  struct Case {
    float factor;
    size_t puffs;
  } cases[] = {{1.0f, 0}, {0.5f, 1}, {0.0f, 2}, {-1.0f, 5}};  // size 3: 2 - trunc(3 * factor)
  for (const Case& k : cases) {
    SCOPED_TRACE(k.factor);
    PlantF32(0x1B821C, k.factor);
    emissions.clear();
    objectDraws = 0;
    objectFloats.clear();
    Burst(3.0f, 0, 0, 0, 0);
    EXPECT_EQ(Count(0x2C1E48), k.puffs);
    EXPECT_EQ(Count(0x2C1EA0), k.puffs);
    EXPECT_EQ(objectDraws, int(k.puffs) * (1 + 3 + 1 + 3) + int(k.puffs) * (3 + 1 + 3));
  }
}

TEST_F(ExplosionBurstsTest, FirePuffsRiseFromTheObjectSeed) {
  PlantF32(0x1B4788, 0.5f);   // puff spread factor and speed per size
  PlantF32(0x1B4994, 0.25f);  // puff spread base
  PlantF32(0x1B3E48, 2.0f);   // rise factor
  PlantF32(0x1B7F50, 1.0f);   // rise base
  PlantF32(0x1B821C, 0.5f);   // one puff
  // r, v (three draws), r2, w (three draws): v = (0.5, 0, 0), w = (0, 0, -0.5).
  objectFloats = {0.5, 0.75, 0.5, 0.5, 0.25, 0.5, 0.5, 0.25};
  Burst(2.0f, 0, 0, 0, 0);
  ASSERT_EQ(Count(0x2C1E48), 1u);
  for (const effect_testing::Emission& e : emissions) {
    if (e.def != 0x2C1E48) continue;
    // s = (0.5 * 0.5 + 0.25) * 2 = 1; position = origin + v; z + 0.25 * 2 + 1.
    EXPECT_EQ(e.at.x, 1.5f);
    EXPECT_EQ(e.at.z, 4.5f);
    EXPECT_EQ(e.velocity.z, 0.5f);  // w * 2 * 0.5, made upward
  }
}

TEST_F(ExplosionBurstsTest, SprayPushesTheShellAlongTheDirectionWithoutTrails) {
  PlantF32(0x1B49FC, 2.0f);  // spray shell speed
  PlantF32(0x1B8220, 0.0f);
  PlantF32(0x1B58C0, 0.0f);  // two smoke puffs
  const uint32_t direction = At({10.0f, 0.0f, 0.0f});
  Fill();
  Call<Cdecl, void(float, float, float, float, uint32_t, uint32_t, int32_t)>(0x3F247, 1.0f, 2.0f, 3.0f, 1.0f,
                                                                            direction, 0, 5);
  EXPECT_EQ(Count(0x2C1D98), 5u);
  EXPECT_EQ(Count(0x2C1DF0), 0u);
  EXPECT_EQ(Count(0x2C1EA0), 2u);
  EXPECT_EQ(emissions.front().velocity.x, 10.0f);
  EXPECT_EQ(emissions.front().velocity.y, 2.0f);  // (0, 1, 0) * 1 * 2 + the direction
  EXPECT_EQ(sounds.size(), 1u);
  emissions.clear();
  Call<Cdecl, void(float, float, float, float, uint32_t, uint32_t, int32_t)>(0x3F247, 1.0f, 2.0f, 3.0f, 1.0f,
                                                                            direction, 1, 0);
  EXPECT_EQ(Count(0x2C1D98), 0u);
  EXPECT_EQ(sounds.size(), 1u);
}

}  // namespace
}  // namespace effects
