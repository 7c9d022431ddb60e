/*
 * Drives a burst from attach to deletion against faked trail, node, line and heading routines, and
 * compares what the fakes recorded. Node n is faked at x = n and the hero stands at x = 100 with a
 * fixed cosine and sine, so expected coordinates can be worked out by hand. Trail numbers are
 * handed out from 1, which makes the first A, B, C and D 1 to 4. A test has to set burst to the
 * attached component before calling Update, since the helper calls through it and the interruption
 * fake checks it.
 */
#include "title/components/hero_trail_burst.h"

#include <vector>

#include "title/components/hero_state_components.h"
#include "title/components/model_sample_components.h"
#include "title/components/test_component_owner.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kBurstTestPlayerSlots = 0x44A820;
constexpr uint32_t kBurstTestCreateAt = 0x5EA1D;
constexpr uint32_t kBurstTestAddPointAt = 0x610A2;
constexpr uint32_t kBurstTestReleaseAt = 0x5EC39;
constexpr uint32_t kBurstTestNodePointAt = 0x5A379;
constexpr uint32_t kBurstTestEmitLineAt = 0x28FDC;
constexpr uint32_t kBurstTestCosAt = 0x3748B;
constexpr uint32_t kBurstTestSinAt = 0x37520;
constexpr uint32_t BurstTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xCC8 + 20 + k); }

class HeroTrailBurstTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    // 2048 bytes reach past the current state at offset 1872, the furthest hero field stored here.
    hero = Alloc(2048);
    memory::Store32(hero, ownerVtable);
    // Player 0 makes the guard read the first slot, which the next line sets to hero 4.
    memory::Store32(hero + 872, 0);
    memory::Store32(kBurstTestPlayerSlots, 4);
    memory::Store32(hero + 1872, 0);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        kBurstTestCreateAt, [this](uint32_t kind, uint32_t len, float w, uint32_t cc, int32_t r, int32_t g, int32_t b,
                                   int32_t a) {
          EXPECT_EQ(kind, 3u);
          EXPECT_EQ(cc, 2u);
          EXPECT_EQ(a, 255);
          created.push_back({len, uint32_t(r), uint32_t(g), uint32_t(b)});
          widths.push_back(w);
          return nextTrail++;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        kBurstTestAddPointAt, [this](uint32_t t, float ax, float, float, float bx, float, float, float w) {
          EXPECT_EQ(w, 1.0f);
          // Only the x of each end is kept, which is enough to tell which node an unpushed point
          // came from.
          added.push_back({t, ax, bx});
        });
    Fake<Cdecl, void(uint32_t)>(kBurstTestReleaseAt, [this](uint32_t t) { releasedTrails.push_back(t); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kBurstTestNodePointAt, [this](uint32_t out, uint32_t o, int32_t n) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(out) = {float(n), 0, 0};  // node n sits at x = n
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kBurstTestEmitLineAt, [this](uint32_t def, uint32_t o,
                                                                                           uint32_t from, uint32_t to) {
      EXPECT_EQ(def, kBurstLineTemplate);
      EXPECT_EQ(o, hero);
      const math::Vec3f a = memory::Ref<math::Vec3f>(from), b = memory::Ref<math::Vec3f>(to);
      lines.push_back({a.x, a.y, b.x, b.y});
    });
    // The hero faces 0x1C00, whose cosine and sine stand at 0.5 and 0.75.
    Fake<Thiscall, uint16_t(uint32_t)>(OwnerSlotAt(3), [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return uint16_t(0x1C00);
    });
    Fake<Cdecl, double(int32_t)>(kBurstTestCosAt, [](int32_t a) {
      EXPECT_EQ(a, 0x1C00);
      return 0.5;
    });
    Fake<Cdecl, double(int32_t)>(kBurstTestSinAt, [](int32_t a) {
      EXPECT_EQ(a, 0x1C00);
      return 0.75;
    });
    Fake<Thiscall, bool(uint32_t)>(kHeroTrailBurstIsInterruptedAt, [this](uint32_t self) {
      EXPECT_EQ(self, burst);
      return interrupted;
    });
    // Slot 8 of the render part's table, at four bytes a slot, is the switch the burst calls with
    // a mode.
    memory::Store32(renderVtable + 4 * 8, BurstTestEntry(0));
    Fake<Thiscall, void(uint32_t, int32_t)>(BurstTestEntry(0), [this](uint32_t part, int32_t m) {
      EXPECT_EQ(part, render);
      switches.push_back(m);
    });
    ownerPosition = {100, 0, 0};
  }
  bool Attach() { return Call<Cdecl, bool(uint32_t)>(kAttachHeroTrailBurstComponentAt, hero); }
  bool Update() { return Call<Thiscall, bool(uint32_t, uint32_t)>(Slot(burst, 1), burst, 0u); }
  uint8_t Running() { return memory::Load8(HeroSideByteAt(hero, HeroSideByte::kBurstRunning)); }

  struct Added {
    uint32_t trail;
    float ax, bx;
  };
  uint32_t hero = 0, burst = 0, nextTrail = 1;
  bool interrupted = false;
  std::vector<std::vector<uint32_t>> created;
  std::vector<float> widths;
  std::vector<Added> added;
  std::vector<uint32_t> releasedTrails;
  std::vector<std::vector<float>> lines;
  std::vector<int32_t> switches;
};

TEST_F(HeroTrailBurstTest, OnlyHeroFourInStateZeroGetsOne) {
  // One condition fails at a time: first hero 3 in state 0, then hero 4 in state 15.
  memory::Store32(kBurstTestPlayerSlots, 3);
  EXPECT_FALSE(Attach());
  memory::Store32(kBurstTestPlayerSlots, 4);
  memory::Store32(hero + 1872, 15);
  EXPECT_FALSE(Attach());
  memory::Store32(hero + 1872, 0);
  ASSERT_TRUE(Attach());
  // The second call finds the first component and adds none, which is why it reports false.
  EXPECT_FALSE(Attach());
  EXPECT_EQ(attached.size(), 1u);
  // Four trails from the node chains 4-6-2 and 5-7-3, ten pairs each, filled A, C, B, D.
  EXPECT_EQ(created, (std::vector<std::vector<uint32_t>>{
                         {2500, 64, 15, 15}, {2500, 64, 15, 15}, {1500, 102, 102, 0}, {1500, 102, 102, 0}}));
  EXPECT_EQ(widths, std::vector<float>(4, kParamW1()));
  ASSERT_EQ(added.size(), 40u);
  // Each row is trail, first x, second x. Trail 3 is C, filled second, and joins node 6 to node 2.
  const std::vector<std::vector<float>> firstRound = {{1, 4, 6}, {3, 6, 2}, {2, 5, 7}, {4, 7, 3}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ((std::vector<float>{float(added[i].trail), added[i].ax, added[i].bx}), firstRound[i]);
  const HeroTrailBurstComponent& b = memory::Ref<HeroTrailBurstComponent>(attached[0]);
  EXPECT_EQ(b.flags, 0x1F);
  EXPECT_EQ(b.startPosition.x, 100.0f);
}

TEST_F(HeroTrailBurstTest, FifteenStepsWithLinesOnTheFirstAndLastAndOneRebuildAtEight) {
  ASSERT_TRUE(Attach());
  burst = attached[0];
  // Drops the 40 pairs added by the attach, so that the counts below cover the steps only.
  added.clear();
  std::vector<uint8_t> running;
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(Update());
    running.push_back(Running());
  }
  EXPECT_EQ(running.front(), 1);
  // Index 13 is the fourteenth update, which starts with two steps left; the byte drops on the
  // fifteenth.
  EXPECT_EQ(running[13], 1);
  EXPECT_EQ(running.back(), 0);  // cleared on the last step
  // Each line runs from a point ahead along the hero's facing (cos, sin) back to the hero.
  const double far = kBurstPushFar(), near = kBurstPushNear();
  // With a far push of 2 the first line starts at (100 + 2 * 0.5, 2 * 0.75) = (101, 1.5); with a
  // near push of 1 the last starts at (100.5, 0.75).
  EXPECT_EQ(lines, (std::vector<std::vector<float>>{{float(100 + double(float(far * 0.5))), float(far * 0.75), 100, 0},
                                                    {float(100 + near * 0.5), float(near * 0.75), 100, 0}}));
  EXPECT_EQ(created.size(), 8u);  // rebuilt once
  EXPECT_EQ(std::vector<float>(widths.begin() + 4, widths.end()), std::vector<float>(4, kBurstTrailWidthRebuilt()));
  // The old trails are released in the fill order A, C, B, D, so their numbers do not ascend.
  EXPECT_EQ(releasedTrails, (std::vector<uint32_t>{1, 3, 2, 4}));
  // One pair per trail per step, ten more at the rebuild.
  EXPECT_EQ(added.size(), size_t(4 * 15 + 40));
  EXPECT_EQ(added[0].ax, float(4 + double(float(far * 0.5))));  // the first step pushes by K2
  // Trail D is filled last and starts at node 7, so its unpushed pair has x = 7.
  EXPECT_EQ(added.back().ax, 7.0f);         // the last adds the stored points as they are
  EXPECT_EQ(switches, std::vector<int32_t>{1});
  const HeroTrailBurstComponent& b = memory::Ref<HeroTrailBurstComponent>(burst);
  EXPECT_EQ(b.finished & 1, 1);
  EXPECT_EQ((b.flags >> 1) & 0xF, 0);
  // Finished: it waits, then ends on the interruption with the render part back at 0.
  EXPECT_TRUE(Update());
  // No steps are left, yet the burst stays attached until this turns true.
  interrupted = true;
  EXPECT_FALSE(Update());
  EXPECT_EQ(switches, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(deleted, std::vector<uint32_t>{burst});
  // Four were released at the rebuild and four more when the burst was destroyed.
  EXPECT_EQ(releasedTrails.size(), 8u);
  for (uint32_t slot : {1u, 38u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{hero}) << slot;
}

TEST_F(HeroTrailBurstTest, AnInterruptionOrAClearedActiveBitEndsARunningBurst) {
  ASSERT_TRUE(Attach());
  burst = attached[0];
  EXPECT_TRUE(Update());
  EXPECT_EQ(Running(), 1);
  // Raised after a single step, when the render part has not been switched yet, so no mode is
  // recorded, not even 0.
  interrupted = true;
  EXPECT_FALSE(Update());
  EXPECT_EQ(Running(), 0);
  EXPECT_TRUE(switches.empty());
  // Inactive: lingers seven updates, then ends.
  attached.clear();
  // Left true, this would end the new burst on its first update, before the linger count is
  // reached.
  interrupted = false;
  ASSERT_TRUE(Attach());
  burst = attached[0];
  memory::Ref<HeroTrailBurstComponent>(burst).flags &= uint8_t(~1);
  // One update sets the linger count to 7, six lower it to 1 and the eighth returns false, which
  // leaves seven counted.
  int updates = 0;
  while (Update()) ++updates;
  EXPECT_EQ(updates, 7);
  EXPECT_EQ(deleted.back(), burst);
}

}  // namespace
}  // namespace components
