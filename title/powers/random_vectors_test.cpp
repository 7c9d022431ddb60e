/*
 * Drives the random vector, particle group, cue target, timer, fill and slot routines through
 * their image entries, so the bindings are tested along with the results. The fixture plants the
 * three image constants the vector code reads and replaces both generators with queues and the
 * normaliser with a recorder. A test loads a queue, calls an entry, then checks the vector written
 * and how many draws are left, which shows how many tries the routine made. The later tests fill
 * records with a marker byte first, so a write outside the expected fields shows up.
 */
#include <deque>

#include "title/powers/power_cues.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;

class RandomVectorsTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // With a span of 2 and an offset of 1, a queued float f becomes 2f - 1: 0.75 gives 0.5 and
    // 0.25 gives -0.5.
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B3D70, 1.0f);
    // The 16-bit path works out as r / 32768 - 1, so 49152 gives 0.5, 32768 gives 0 and 16384
    // gives -0.5.
    PlantF32(0x1B5894, 1.0f / 32768.0f);
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      EXPECT_FALSE(floats.empty());
      const float f = floats.front();
      floats.pop_front();
      return f;
    });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      EXPECT_FALSE(shorts.empty());
      const uint32_t r = shorts.front();
      shorts.pop_front();
      // Repeats the 16-bit value in the upper half, so a component comes out right only if the
      // routine masks the draw to its low 16 bits.
      return r * 0x10001u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t self, uint32_t out) {
      normalized.push_back(memory::Ref<Vec3f>(self));
      // A fixed answer unrelated to the input: finding it in the out vector proves the normaliser
      // wrote there.
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, 0.125f};
      return out;
    });
  }
  std::deque<float> floats;
  std::deque<uint32_t> shorts;
  std::vector<Vec3f> normalized;
};

TEST_F(RandomVectorsTest, SphereDrawsThreeValuesPerTryUntilInsideAtBothEntries) {
  for (uint32_t at : {0x9B536u, 0xA39D0u}) {
    // (1, 0.5, 0.25) is outside; (0.5, -0.5, 0.5) lies inside; the last try is on the edge.
    floats = {1.0f, 0.75f, 0.625f, 0.75f, 0.25f, 0.75f, 0.5f, 0.5f, 1.0f};
    const uint32_t out = Alloc(12);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(at, out)), out);
    const Vec3f v = memory::Ref<Vec3f>(out);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, -0.5f);
    EXPECT_EQ(v.z, 0.5f);
    // Six of the nine values are used: the first try has squared length 1.3125 and is rejected,
    // the second has 0.75 and ends the loop.
    EXPECT_EQ(floats.size(), 3u);
    floats = {0.5f, 0.5f, 1.0f};  // (0, 0, 1): on the unit sphere counts as inside
    Call<Cdecl, uint32_t(uint32_t)>(at, out);
    EXPECT_TRUE(floats.empty());
    EXPECT_EQ(memory::Ref<Vec3f>(out).z, 1.0f);
  }
}

TEST_F(RandomVectorsTest, DirectionDrawsOnceAndNormalisesIntoTheOutVector) {
  // These give (1, 0.5, 0.25), which lies outside the unit sphere; the fourth value must stay
  // queued, since this routine takes its first draw whatever its length.
  floats = {1.0f, 0.75f, 0.625f, 0.5f};
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x9B5BC, out)), out);
  ASSERT_EQ(normalized.size(), 1u);
  EXPECT_EQ(normalized[0].x, 1.0f);
  EXPECT_EQ(normalized[0].y, 0.5f);
  EXPECT_EQ(normalized[0].z, 0.25f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.25f);
  EXPECT_EQ(floats.size(), 1u);
}

TEST_F(RandomVectorsTest, GlobalGeneratorVariantsUseTheShortValue) {
  // 65535 / 32768 - 1 is nearly 1: (1, 1, 0) lies outside, (0.5, 0, -0.5) inside.
  shorts = {65535, 65535, 32768, 49152, 32768, 16384};
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x9364D, out)), out);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 0.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, -0.5f);
  EXPECT_TRUE(shorts.empty());
  shorts = {49152, 16384, 32768};
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x936E2, out)), out);
  // One entry after both calls: the sphere variant stores its draw as it is, and only the
  // direction variant normalises.
  ASSERT_EQ(normalized.size(), 1u);
  EXPECT_EQ(normalized[0].x, 0.5f);
  EXPECT_EQ(normalized[0].y, -0.5f);
  EXPECT_EQ(normalized[0].z, 0.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 0.5f);
}

TEST_F(RandomVectorsTest, ParticleGroupReleaseDestroysAndClearsTheRecord) {
  std::vector<uint32_t> destroyed;
  Fake<Cdecl, void(uint32_t)>(0x5E595, [&](uint32_t h) { destroyed.push_back(h); });
  const uint32_t r = Alloc(56);
  memory::FillGuest(r, 0x5A, 56);
  Call<Thiscall, void(uint32_t)>(0x9B618, r);
  EXPECT_EQ(memory::Load8(r), 0);
  EXPECT_EQ(memory::Load32(r + 4), 0u);
  EXPECT_EQ(memory::Load8(r + 1), 0x5A);
  EXPECT_EQ(memory::Load32(r + 8), 0x5A5A5A5Au);
  // A second release still calls the destroy routine, now with group 0, so that routine gets
  // handles of 0 too.
  Call<Thiscall, void(uint32_t)>(0x9B618, r);
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{0x5A5A5A5A, 0}));
}

TEST_F(RandomVectorsTest, TargetOrNullReadsAnEmptyHandleAsZero) {
  const uint32_t cue = Alloc(48);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x9B62D, cue)), 0u);
  const uint32_t target = MakeObject();
  // The cue's target handle sits 4 bytes into the record.
  memory::Store32(cue + 4, target);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x9B62D, cue)), target);
}

TEST_F(RandomVectorsTest, TimerRemainingCountsDownToZeroAndStaysThere) {
  const uint32_t rec = Alloc(24);
  memory::Store32(rec + 16, 500);
  memory::Store32(rec + 20, 40);
  const struct {
    int32_t tick;
    // The end is 500 + 40 = 540: tick 539 leaves 1, 540 leaves 0, and 541 would give -1, which is
    // raised to 0.
    uint32_t left;
  } cases[] = {{500, 40}, {539, 1}, {540, 0}, {541, 0}, {100000, 0}};
  for (const auto& k : cases) {
    state::GameTick = k.tick;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x93753, rec)), k.left) << k.tick;
  }
}

TEST_F(RandomVectorsTest, FillRangeAndTheSlotInitialiser) {
  const uint32_t b = Alloc(16);
  memory::FillGuest(b, 0x11, 16);
  // Only the low byte of the value is used, so 0x1C3 fills with 0xC3, and the end address itself
  // is not written.
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x93633, b + 2, b + 7, 0x1C3);
  EXPECT_EQ(memory::Load8(b + 1), 0x11);
  for (uint32_t k = 2; k < 7; ++k) EXPECT_EQ(memory::Load8(b + k), 0xC3) << k;
  EXPECT_EQ(memory::Load8(b + 7), 0x11);
  // The end lies one byte before the start; taken as an unsigned length that would be 0xFFFFFFFF,
  // so the routine has to compare the two first.
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x93633, b + 9, b + 8, 0);
  EXPECT_EQ(memory::Load8(b + 8), 0x11);
  EXPECT_EQ(memory::Load8(b + 9), 0x11);
  const uint32_t s = Alloc(20);
  memory::FillGuest(s, 0x22, 20);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x9377F, s)), s);
  EXPECT_EQ(memory::Load32(s), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(s + 4) | memory::Load32(s + 8) | memory::Load32(s + 12), 0u);
  // The fifth word keeps its marker: the initialiser writes 16 bytes and no more.
  EXPECT_EQ(memory::Load32(s + 16), 0x22222222u);
}

}  // namespace
}  // namespace powers
