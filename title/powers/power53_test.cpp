/*
 * Drives power 53 through its guest entry addresses while fakes stand in for the engine calls it
 * makes and record their arguments. SetUp plants the constants the power reads and installs the
 * fakes; the tests then create an instance, step it with Update and compare the recorded vectors.
 * Three shared fields steer a run: clip decides whether an animation is found, due names the
 * marker handle that reads as reached, and targets is what a sweep finds. A test has to set due
 * before the Update that should hit.
 */
#include "title/powers/power53.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

class Power53Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    const float times[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    // The seven times are scattered in the guest image, so the order of this address list, not the
    // addresses themselves, fixes which hit gets which time.
    const uint32_t at[7] = {0x1B83D0, 0x1B4A38, 0x1B59A0, 0x1C0110, 0x1C010C, 0x1C0108, 0x1C0104};
    for (int k = 0; k < 7; ++k) PlantF32(at[k], times[k]);
    // The values differ from one another so that each can be recognised where it comes out: 0.375
    // as the animation blend, 0.25 as the trail width, 50 in the search, 0.75 in the sweep.
    for (const auto& [a, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4990, 2.0f}, {0x1B4A20, 0.375f}, {0x1B49C0, 0.25f}, {0x1B5904, 50.0f}, {0x1B478C, 0.75f},
             {0x1B4A58, 3.0f}})
      PlantF32(a, v);
    PlantU32(0x1E4814, 0x5A0);
    PlantU32(0x1E4818, 0x5B0);
    PlantU32(kPower53InstanceVtable + 4, PowerTestEntry(50));
    // Both values come back in the first sweep: radius 4 as a reach of 8, and the heading
    // unchanged.
    memory::StoreF32(hero + power_testing::kObjRadius, 4.0f);
    memory::Store32(hero + power_testing::kObjHeading, 0x1234);
    // A zero clip plays the part of a missing animation: the result is then -1 instead of 5
    // frames.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          played.push_back({alt, name, uint32_t(mode), flags});
          EXPECT_EQ(blend, 0.375f);
          memory::Store32(out, clip);
          return clip ? 5 : -1;
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t) { return 5.0f; });
    // Handles are numbered by call, 0x10001 first and 0x20001 next, so a test can tell which
    // marker it is looking at.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t, float t, int32_t) {
      markerTimes.push_back(t);
      return 0x10000u * uint32_t(markerTimes.size()) + 1;
    });
    // 0 means the marker is reached and 2 that it is not. Since due rests at 0, a handle of 0
    // would also read as reached.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t, uint32_t, uint32_t handle, uint32_t consume) {
          if (handle != due) return 2u;
          if (consume) due = 0;  // a consumed marker never reads 0 again
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1541D, [this](uint32_t a, uint32_t handle) {
      cleared.push_back({a, handle});
      return 0u;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t o, uint32_t life, uint32_t a, uint32_t b, uint32_t word,
                                                    float width, uint32_t r, uint32_t g, uint32_t bl, uint32_t al,
                                                    float f1, float f2) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(width, 0.25f);
      EXPECT_EQ(f1, 1.0f);
      EXPECT_EQ(f2, 1.0f);
      trails.push_back({life, a, b, word, r, g, bl, al});
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t o, float a, float b, float range, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          searches.push_back({float(o == hero), a, b, range, float(d), float(turn), float(e), float(f), float(g)});
          return 0u;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      sounds.push_back(item);
      return 1;
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      masks.push_back({memory::Load32(mask), memory::Load32(mask + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    // The sweep hands back targets in their stored order, which fixes the order of the damage
    // records.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float, float, uint32_t heading, float radius, float wedge,
                                                uint32_t lo, uint32_t hi, uint32_t list, uint32_t filter, float corridor,
                                                uint32_t front) {
      sweeps.push_back({x, float(heading), radius, wedge, float(lo), float(hi), float(filter), corridor, float(front)});
      FillHits(list, targets);
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          nodes.push_back(node);
          memory::Ref<Vec3f>(out) = {float(node), 0.0f, 0.0f};
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t v, float) {
      EXPECT_EQ(def, 0x44E138u);
      EXPECT_EQ(memory::LoadF32(v), 3.0f);
      ++emits;
    });
  }
  // The last two arguments are the position and heading words. The first sweep still shows 0x1234,
  // the heading planted on the hero, and not the 0x2222 passed here.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBA294, descriptor, 2, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBA2DF, p, 1, 2, 3, 4); }
  Power53Instance& P(uint32_t at) { return memory::Ref<Power53Instance>(at); }

  uint32_t clip = 0x7A10, due = 0;
  int emits = 0;
  std::vector<uint32_t> targets, sounds;
  std::vector<int32_t> nodes;
  std::vector<float> markerTimes;
  std::vector<std::vector<uint32_t>> played, cleared, trails, masks;
  std::vector<std::vector<float>> searches, sweeps;
};

TEST_F(Power53Test, SevenHitsAtTheTableTimesOnlyTheLastWithItsOwnKind) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB9E42, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 53u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower53Vtable);

  const uint32_t a = MakeObject(), b = MakeObject();
  targets = {a, b};
  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 96u);
  EXPECT_EQ(P(p).base.kind, 4);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A0, 0, 0x802}}));
  EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{5, 4, 6, 1000, 64, 15, 15, 96},
                                                        {5, 5, 7, 1000, 64, 15, 15, 96},
                                                        {5, 6, 2, 250, 102, 102, 0, 96},
                                                        {5, 7, 3, 250, 102, 102, 0, 96}}));
  // The faked animation has 5 frames, too few for seven updates, so the count is raised by hand.
  P(p).frames = 100;  // room for the seven hits
  for (int hit = 0; hit < 7; ++hit) {
    // The marker is read afresh in each pass because a hit replaces it with one for the next time.
    due = P(p).marker;
    Update(p);
  }
  EXPECT_EQ(markerTimes, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f}));
  // The seventh hit has no following marker time, so the index stays at 6, the last valid entry of
  // times.
  EXPECT_EQ(P(p).hits, 6);
  EXPECT_EQ(sounds, std::vector<uint32_t>{0x5B0 + 0x100000});
  ASSERT_EQ(damage.size(), 14u);
  for (size_t k = 0; k < damage.size(); ++k) {
    // Two targets per hit put the seventh hit at records 12 and 13, the pair with its own kind
    // bits.
    EXPECT_EQ(damage[k].kind, k >= 12 ? 0x20000020u : 0x08000020u) << k;
    EXPECT_EQ(damage[k].target, k % 2 ? b : a);
    EXPECT_EQ(damage[k].minimum, 8.0f);
    EXPECT_EQ(damage[k].maximum, 8.0f);
  }
  // One node lookup per struck target: in pairs, the hits use nodes 0, 1, 1, 0, 1, 0, 1.
  EXPECT_EQ(nodes, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
  // 7 hits on 2 targets give 14 strikes of 50 particles each.
  EXPECT_EQ(emits, 14 * 50);
  EXPECT_EQ(procs.size(), 14u);
  EXPECT_EQ(procs[0], (std::vector<uint32_t>{a, hero, descriptor + 260}));
  ASSERT_EQ(sweeps.size(), 7u);
  EXPECT_EQ(sweeps[0], (std::vector<float>{10.0f, float(0x1234), 8.0f, 0.75f, 0.0f, 30.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(masks[0], (std::vector<uint32_t>{0x40900200, 0x28}));
  EXPECT_EQ(searches[0], (std::vector<float>{1.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f, 0.0f, 16.0f, 0.0f}));

  // The consumed marker of the seventh hit fires no more.
  Update(p);
  EXPECT_EQ(sweeps.size(), 7u);
}

TEST_F(Power53Test, ItEndsAfterTheFrameCountAndClearsAPendingMarker) {
  const uint32_t p = Create();
  // With 5 frames the fifth update still belongs to the animation; the sixth is the first one past
  // the count.
  for (int k = 0; k < 5; ++k) Update(p);
  EXPECT_TRUE(endCalls.empty());
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  // The search runs on every update, the ending one included.
  EXPECT_EQ(searches.size(), 6u);
  // Flag bit 0 asks for the memory to be freed as well, hence the entry in freed.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xBA2C3, p, 1);
  // due was never set, so the first marker, 0x10001, is still pending and has to be taken off the
  // clip.
  EXPECT_EQ(cleared, (std::vector<std::vector<uint32_t>>{{clip, 0x10001}}));
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power53Test, AnEmptySweepStillCountsAsAHitAndNoAnimationMeansNoTrails) {
  const uint32_t p = Create();
  due = P(p).marker;
  Update(p);
  EXPECT_EQ(P(p).hits, 1);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(emits, 0);

  clip = 0;
  // The first instance has already recorded its four trails, which would hide what the second one
  // does.
  trails.clear();
  const uint32_t q = Create();
  EXPECT_TRUE(trails.empty());
  EXPECT_EQ(P(q).marker, 0u);
  // With a frame count of -1 the very first update is past the end.
  Update(q);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{q});
}

}  // namespace
}  // namespace powers
