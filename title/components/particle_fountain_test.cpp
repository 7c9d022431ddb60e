/*
 * Runs the fountain's attach, per-frame step and deletion through their image addresses, with
 * fakes at the routines it calls for sound, random numbers, particles and ground marks. The fakes
 * answer with fixed values and record their arguments, so the tests can work out exact heights,
 * sizes and counts. Each test attaches a fountain to an owner, moves the game tick or sets the
 * elapsed time directly, steps, and compares the recorded calls with the component's fields. The
 * fixture sets the tick and the owner's position before attaching, because the component takes its
 * first tick from there.
 */
#include "title/components/particle_fountain.h"

#include <cmath>
#include <vector>

#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/state/frame.h"
#include "title/math/vector.h"
#include "title/state/frame.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The arguments of one ground mark call, in call order; the call's eighth argument is not kept.
struct FountainMarkCall {
  float x, y, z;
  uint32_t angle;
  float size;
  uint32_t a, b;
};

class ParticleFountainTest : public ComponentFixture {
 protected:
  // The base set-up must run first, since the planting and faking below work on the memory and
  // image it prepares.
  void SetUp() override {
    ComponentFixture::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kParticleFountainComponentVtable,
                                                  kParticleFountainComponentType);
    PlantF32(kPackTickToTime.kAddress, 1.0f / 60.0f);  // the image's tick-to-time factor
    PlantF32(0x1B4990, 0.4f);            // the image's fade-in factor
    PlantF32(0x1B4954, 1.0f / 65536.0f);  // and random unit
    // The owner's position. The sound is expected exactly here, while particles and marks use this
    // point plus the attach offset.
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    // Must be set before Attach, which copies it into lastTick.
    state::GameTick = 500;
    soundItem = Alloc(4);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, kFountainSoundPack);
      EXPECT_EQ(item, kFountainSound);
      EXPECT_EQ(load, 1u);
      return soundItem;
    });
    // Answers nextHandle, so a test can play a failed start by setting it to -1.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t sound, float x, float y, float z, float volume) {
          EXPECT_EQ(sound, soundItem);
          EXPECT_EQ(x, 10.0f);
          EXPECT_EQ(y, 20.0f);
          EXPECT_EQ(z, 30.0f);
          EXPECT_EQ(volume, 1.0f);
          ++starts;
          return nextHandle;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    // Every draw is 49152: u = 0.75 with the unit factor of 1/65536.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() {
      ++draws;
      return 49152u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, -0.5f};
      return out;
    });
    // Only the height of each particle is kept. Any definition other than stream A's is counted as
    // stream B.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t, float) {
      (def == kFountainStreamA ? streamA : streamB).push_back(memory::Ref<Vec3f>(at).z);
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3C4EE, [this](float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b, uint32_t) {
          marks.push_back({x, y, z, angle, size, a, b});
        });
  }
  // With the offset (1, 2, 3) the fountain's centre is (11, 22, 33). Taking the owner's first
  // component assumes that the owner had none before.
  uint32_t Attach() {
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
        kAttachParticleFountainComponentAt, owner, 7u, 8u, 9u, 1.0f, 2.0f, 3.0f)));
    return Attached(owner).at(0);
  }
  bool Step(uint32_t comp) {
    // Cleared on each step so that the sizes count one frame's particles; marks, draws and sound
    // calls keep adding up over the whole test.
    streamA.clear();
    streamB.clear();
    // The stack pointer must come back to where it was, so a routine that pops the wrong number of
    // argument bytes fails here.
    const uint32_t sp = c.esp;
    const bool alive = Call<Thiscall, bool(uint32_t, uint32_t)>(kParticleFountainUpdateAt, comp, 0u);
    EXPECT_EQ(c.esp, sp);
    return alive;
  }

  uint32_t soundItem = 0;
  int32_t nextHandle = 7;
  int starts = 0, draws = 0;
  std::vector<int32_t> held, stopped;
  std::vector<float> streamA, streamB;
  std::vector<FountainMarkCall> marks;
};

TEST_F(ParticleFountainTest, HeldSoundStartsOnceAndStopsWithTheComponent) {
  const uint32_t comp = Attach();
  EXPECT_EQ(allocated, std::vector<uint32_t>{56});
  const ParticleFountainComponent& f = memory::Ref<ParticleFountainComponent>(comp);
  EXPECT_EQ(f.lifetime, kFountainLifetime());
  EXPECT_EQ(f.lastTick, 500);
  EXPECT_EQ(f.elapsed, 0.0f);
  // 7 + 8 + 9, the three extras that Attach passes.
  EXPECT_EQ(f.extraA + f.extraB + f.extraC, 24u);
  EXPECT_EQ(f.sound, -1);

  // No voice the first time: tried again on the next frame.
  nextHandle = -1;
  EXPECT_TRUE(Step(comp));
  nextHandle = 7;
  EXPECT_TRUE(Step(comp));
  EXPECT_TRUE(Step(comp));
  // Three steps give two starts: the first gets -1, the second gets 7, and the third finds a
  // stored handle and starts nothing. The hold call follows each start, even the failed one, which
  // is why -1 is in its list.
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(held, (std::vector<int32_t>{-1, 7}));
  EXPECT_EQ(f.sound, 7);

  // A second fountain is not built and starts nothing: the first is found by the image's
  // type record of the class.
  EXPECT_EQ(component_testing::TypeRecordOf(comp), 0x1DD9D4u);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
      kAttachParticleFountainComponentAt, owner, 0u, 0u, 0u, 0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(allocated.size(), 1u);

  // Deletion, not a step, has to stop the voice, and with the handle that was stored.
  DeleteComponent(c, comp);
  EXPECT_EQ(stopped, std::vector<int32_t>{7});
}

TEST_F(ParticleFountainTest, TwoStreamsOfSixtyWithSevenAndFiveDrawsEach) {
  const uint32_t comp = Attach();
  EXPECT_TRUE(Step(comp));  // elapsed 0: no mark yet
  EXPECT_EQ(streamA.size(), 60u);
  EXPECT_EQ(streamB.size(), 60u);
  EXPECT_TRUE(marks.empty());
  // 420 + 300 = 720 draws. The random vector routine is faked too, so draws of its own would not
  // be in this total.
  EXPECT_EQ(draws, 60 * 7 + 60 * 5);
}

TEST_F(ParticleFountainTest, ScaleFadesInWobblesAndFadesOut) {
  // The particles rise from the centre (33 high) by the whole lift s x StreamLift, since
  // u1 + u2 = 1.5 is capped at 1.
  const float fadeIn = kFountainFadeIn(), rate = kFountainFadeRate(), life = kFountainLifetime();
  struct Case {
    float t, s;
  };
  // Past the fade-in (0.4) and before the fade-out, which starts at lifetime - rate = 10 - 2 = 8.
  // The three cases give s = 0.5, about 0.9 and 1 - 1.5 x 0.4 = 0.4, so heights of 34.5, about
  // 35.7 and 34.2.
  const float mid = 2.0f;
  const Case cases[] = {
      {0.25f, rate * 0.25f},
      {mid, float(1.0 + kFountainWobble() * std::sin(kFountainWobbleFreq() * (mid - fadeIn)))},
      {life - 0.5f, 1.0f - (life - 0.5f - (life - rate)) * fadeIn},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    // Each case needs a new owner, because a second fountain on the same owner is refused.
    owner = MakeOwner();
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    const uint32_t comp = Attach();
    // The tick has not moved since Attach, so the step adds no time and the scale is that of
    // exactly this t.
    memory::Ref<ParticleFountainComponent>(comp).elapsed = k.t;
    // With ten marks already counted, no spread mark is due in any of the cases.
    memory::Ref<ParticleFountainComponent>(comp).marksDropped = 10;
    Step(comp);
    ASSERT_EQ(streamA.size(), 60u);
    EXPECT_NEAR(streamA[0], 33.0f + k.s * kStreamLift(), 1e-4f);
    EXPECT_NEAR(streamB[0], 33.0f + k.s * kStreamLift(), 1e-4f);
  }
}

TEST_F(ParticleFountainTest, OneMarkPerCrossingTenAtMostThenAFinalOneAtTheCentre) {
  const uint32_t comp = Attach();
  // 23 ticks a frame keeps every frame's elapsed time clear of the mark thresholds.
  const float threshold = kFountainLifetime() * kFountainWobble();
  int frames = 0;
  bool ended = false;
  // At 23/60 s a frame the lifetime of 10 takes about 27 frames; the cap only keeps a fountain
  // that never ends from hanging the test.
  while (!ended && frames < 1000) {
    const ParticleFountainComponent& f = memory::Ref<ParticleFountainComponent>(comp);
    // Elapsed time and mark count are copied before the step, since the last step deletes the
    // component and the mark test uses the time from before the frame's advance.
    const float t = f.elapsed;
    const size_t before = marks.size();
    const int32_t dropped = f.marksDropped;
    state::GameTick = state::GameTick + 23;
    EXPECT_TRUE(Step(comp));
    ++frames;
    // The step answers true on its last frame too, so the end shows only in the owner's empty
    // component list.
    ended = Attached(owner).empty();
    // The threshold is 10 x 0.1 = 1. At t = 0 nothing drops, as 0 > 0 is false; at 0.383 the first
    // mark falls; the second waits for t > 1, reached at 1.15. The ending frame adds the final
    // mark.
    const size_t expected = (dropped <= 9 && t > float(dropped) * threshold ? 1u : 0u) + (ended ? 1u : 0u);
    ASSERT_EQ(marks.size() - before, expected) << "frame " << frames;
    EXPECT_EQ(streamA.size(), 60u);  // the streams run on the last frame too
  }
  ASSERT_TRUE(ended);
  ASSERT_EQ(marks.size(), 11u);
  for (const FountainMarkCall& m : marks) {
    EXPECT_EQ(m.a, 1u);
    EXPECT_EQ(m.b, 0u);
    EXPECT_EQ(m.angle, 49152u);
  }
  // The final mark lies at the centre, its size from the mark spread.
  const FountainMarkCall& last = marks.back();
  EXPECT_EQ(last.x, 11.0f);
  EXPECT_EQ(last.y, 22.0f);
  EXPECT_EQ(last.z, 33.0f);
  // (49152 / 32768 + 2) x 4 = 14.
  EXPECT_FLOAT_EQ(last.size, (49152.0f * kMarkRandomScale() + kFountainFadeRate()) * kFountainRise());
  // Earlier marks lie on the centre's level, spread around it.
  EXPECT_EQ(marks[0].z, 33.0f);
  // (49152 / 65536 + 0.4) x 4 = 4.6, so the two kinds of mark differ in size under the same draw.
  EXPECT_FLOAT_EQ(marks[0].size, (49152.0f * kMarkSizeRandom() + kFountainFadeIn()) * kFountainRise());
  EXPECT_EQ(stopped, std::vector<int32_t>{7});
}

}  // namespace
}  // namespace components
