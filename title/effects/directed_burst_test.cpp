/*
 * Calls the directed burst at its guest address with planted constants and checks the emitted
 * particles in order: body, drift, last two. The constants are small round numbers, so expected
 * values can be worked out by hand. Samples come from a queue and then from a fixed default, which
 * lets a test shape the first particles and still predict the rest.
 */
#include "title/effects/directed_burst.h"

#include <vector>

#include "title/effects/test_effect_fakes.h"

namespace effects {
namespace {

using effect_testing::EffectFakes;
using guest::Cdecl;
using math::Vec3f;

// Constants are planted at the addresses the routine reads them from, so changing one here changes
// the expected numbers in the tests.
class DirectedBurstTest : public EffectFakes {
 protected:
  void SetUp() override {
    EffectFakes::SetUp();
    PlantF32(0x1B8258, 100.0f);  // squared near distance
    PlantF32(0x1B4788, 1.0f);    // body count per size
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4944, 2.0f);    // back-off
    PlantF32(0x1B8070, 3.0f);    // random speed
    PlantF32(0x1B49DC, 4.0f);    // body direction factor
    PlantF32(0x1B49F4, 0.5f);    // drift count per size
    view = Alloc(128);
    PlantU32(kSequenceViewStateWord, view);
    PlantF32(kSequenceViewX, 100.0f);
    PlantF32(kSequenceViewY, 200.0f);
    Fake<Cdecl, uint32_t(uint32_t)>(0x45FFB, [this](uint32_t p) {
      asked.push_back(memory::Ref<Vec3f>(p).x);
      return nearViewPoint;
    });
    // Counts each sample and hands out queued vectors first, then (0.5, 0, 0). The default has
    // only an x part, so it never disturbs a check on y or z.
    Fake<Cdecl, uint32_t(uint32_t)>(0x3EBBC, [this](uint32_t out) {
      ++samples;
      memory::Ref<Vec3f>(out) = sampleQueue.empty() ? Vec3f{0.5f, 0.0f, 0.0f} : sampleQueue.front();
      if (!sampleQueue.empty()) sampleQueue.pop_front();
      return out;
    });
  }
  // The direction is always +y, so its share of a velocity or a shift shows up in y alone.
  void Run(const Vec3f& p, float spread, float size, uint32_t back, uint32_t marked, uint32_t strong) {
    Call<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
        0x3FDEC, At(p), At({0.0f, 1.0f, 0.0f}), spread, size, back, marked, strong);
  }

  uint32_t view = 0, nearViewPoint = 1;
  int samples = 0;
  std::deque<Vec3f> sampleQueue;
  std::vector<float> asked;
};

TEST_F(DirectedBurstTest, NothingHappensAwayFromTheViewPoint) {
  nearViewPoint = 0;
  Run({1.0f, 2.0f, 3.0f}, 1.0f, 4.0f, 0, 0, 0);
  EXPECT_EQ(asked, std::vector<float>{1.0f});
  EXPECT_TRUE(emissions.empty());
  // No samples taken means the view check ran before any random work.
  EXPECT_EQ(samples, 0);
}

TEST_F(DirectedBurstTest, PhasesEmitAlongTheDirection) {
  // Body: U then U' for each particle; drift: U; last: U then U'.
  sampleQueue = {{1, 0, 0}, {0, 0, 1}};
  Run({105.0f, 205.0f, 0.0f}, 2.0f, 2.4f, 0, 0, 0);  // 2.4 rounds to 2 body particles, 1.2 to 1 drifting
  ASSERT_EQ(emissions.size(), 2u + 1u + 2u);
  const effect_testing::Emission& body = emissions[0];
  EXPECT_EQ(body.def, kSequenceNearTemplate);  // 50 from the view position squared is below 100
  EXPECT_EQ(body.velocity.x, 3.0f);            // U * 3 + D * 4
  EXPECT_EQ(body.velocity.y, 4.0f);
  EXPECT_EQ(body.at.z, 2.0f);                  // P + U' * spread
  EXPECT_EQ(body.at.x, 105.0f);
  EXPECT_EQ(emissions[2].def, kSequencePlainTemplate);
  EXPECT_EQ(emissions[2].velocity.y, 0.5f);  // D * 0.5
  EXPECT_EQ(emissions[2].at.x, 106.0f);      // P + U * spread
  EXPECT_EQ(emissions[3].def, kSequenceLastTemplate);
  EXPECT_EQ(emissions[3].at.x, 107.0f);      // P + U' * (spread + 2)
  EXPECT_EQ(emissions[3].velocity.x, 1.5f);
  EXPECT_EQ(emissions[3].velocity.y, 0.5f);
  EXPECT_EQ(samples, 2 * 2 + 1 + 2 * 2);
}

TEST_F(DirectedBurstTest, BackOffMovesOnlyTheBody) {
  sampleQueue = {{0, 0, 0}, {0, 0, 0}};
  // Size 1 gives one body particle, and its 0.5 drift rounds away from zero to one. The two zero
  // samples cover the body, so its y is 205 - 2 = 203.
  Run({105.0f, 205.0f, 0.0f}, 1.0f, 1.0f, 1, 0, 0);
  EXPECT_EQ(emissions[0].at.y, 203.0f);  // P - D * 2
  for (size_t i = 1; i < emissions.size(); ++i) EXPECT_GT(emissions[i].at.y, 204.0f);
}

TEST_F(DirectedBurstTest, NearnessNeedsTheViewStateWordClear) {
  struct Case {
    Vec3f p;
    uint32_t word;
    uint32_t def;
  } cases[] = {
      {{105, 205, 0}, 0, kSequenceNearTemplate},
      {{105, 205, 0}, 1, kSequenceFarTemplate},
      {{110, 200, 0}, 0, kSequenceFarTemplate},  // exactly the near distance is not near
      {{109, 200, 0}, 0, kSequenceNearTemplate},
  };
  for (const Case& k : cases) {
    emissions.clear();
    memory::Store32(view + 80, k.word);
    Run(k.p, 1.0f, 1.0f, 0, 0, 0);
    ASSERT_FALSE(emissions.empty());
    EXPECT_EQ(emissions[0].def, k.def);
  }
}

TEST_F(DirectedBurstTest, SelectorsChooseTheDriftTemplate) {
  struct Case {
    uint32_t marked, strong, def;
  } cases[] = {{0, 0, kSequencePlainTemplate},
               {1, 0, kSequenceMarkedTemplate},
               {0, 1, kSequenceStrongTemplate},
               {1, 1, kSequenceStrongTemplate},
               {0x100, 0, kSequencePlainTemplate}};  // a byte argument: 0x100 is 0
  for (const Case& k : cases) {
    emissions.clear();
    Run({105, 205, 0}, 1.0f, 2.0f, 0, k.marked, k.strong);  // 2 body, 1 drift
    ASSERT_EQ(emissions.size(), 5u);
    // Two body particles come first, so index 2 is the drift.
    EXPECT_EQ(emissions[2].def, k.def);
  }
}

TEST_F(DirectedBurstTest, NoSizeLeavesOnlyTheLastTwo) {
  // Size -3 gives counts of -3 and -2, and neither loop runs. The last pair does not depend on
  // size.
  for (float size : {0.0f, -3.0f}) {
    emissions.clear();
    Run({105, 205, 0}, 1.0f, size, 0, 0, 0);
    EXPECT_EQ(Defs(), (std::vector<uint32_t>{kSequenceLastTemplate, kSequenceLastTemplate}));
  }
}

}  // namespace
}  // namespace effects
