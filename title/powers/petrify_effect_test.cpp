/*
 * Drives the petrify effect through its guest entry points, with the clock set by hand and the
 * game calls around it faked. The fixture plants the image constants as simple numbers and makes
 * the random direction constant, so particle positions can be worked out exactly. The fakes count
 * particles and record masks, retired objects, sounds and values; each test attaches an effect,
 * moves state::GameTick and compares those records.
 */
#include "title/powers/petrify_effect.h"

#include <map>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

class PetrifyTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = 400;
    PlantF32(0x1B4948, 30.0f);
    PlantF32(0x1B4A24, 0.5f);
    PlantF32(0x1B49C0, 0.25f);
    PlantF32(0x1B7B18, 3.0f);
    PlantF32(0x1B49E0, 2.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BDA60, 4.0f);
    PlantU32(0x1E39C0, 0x1E3A70);
    // Entry 20 leads to DeletingDestructor, so a delete through the table runs the real routine.
    PlantU32(kPetrifyVtable + 4 * 20, 0x99FCF);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, target);
      nodes.push_back(node);
      // The x of a node point is its number, so the last particle's position tells which node it
      // came from.
      memory::Ref<Vec3f>(out) = {float(node), 0.0f, 0.0f};
      return out;
    });
    // A constant unit vector along y in place of a random one: offsets and speeds then show up in
    // y alone.
    Fake<Cdecl, uint32_t(uint32_t)>(0x936E2, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float) {
      ++byTemplate[def];
      // Both vectors live in the caller's stack frame, so they are copied here and not kept as
      // addresses.
      last = {memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)};
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      masks.push_back({o, lo, hi});
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t hero) { return 0x7000u + uint32_t(hero); });
    // Gives a sample only for hero 6's pack and the name held in the planted image word; another
    // pair yields 0, and the sound check would fail.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x7006 && item == 0x1E3A70 ? 0x50DDu : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float) {
      sounds.push_back({item, o});
      return 1;
    });
    target = MakeObject(1.0f, 2.0f, 3.0f);
    memory::StoreF32(target + power_testing::kObjHeight, 4.0f);
    // Both halves of the mask start nonzero, so a lost old bit or a dropped high word would be
    // noticed.
    memory::Store32(target + power_testing::kObjStateLow, 0x41);
    memory::Store32(target + power_testing::kObjStateHigh, 0x7);
    memory::Store32(objectTable + 4 * 14, PowerTestEntry(95));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(95), [this](uint32_t, float v) { values.push_back(v); });
    memory::Store32(partTable + 4 * 10, PowerTestEntry(96));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(96), [this](uint32_t p, uint32_t colour) {
      tints.push_back({p, colour});
    });
  }
  uint8_t Attach(float seconds, float value = 0.375f) {
    return Call<Cdecl, uint8_t(uint32_t, float, float)>(0x96E27, target, seconds, value);
  }
  // The last argument is a junk pattern because Update takes it without reading it.
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x96B19, at, 0xCCCCCCCC); }

  uint32_t target = 0;
  std::vector<int32_t> nodes;
  std::map<uint32_t, int> byTemplate;
  std::pair<Vec3f, Vec3f> last;
  std::vector<std::vector<uint32_t>> masks, sounds;
  std::vector<uint32_t> retired;
  std::vector<float> values;
};

TEST_F(PetrifyTest, RunsUntilItsEndTickWithThirtyParticlesAStep) {
  ASSERT_EQ(Attach(0.1f), 1);  // 3 ticks
  const uint32_t at = Attached(target).back();
  EXPECT_EQ(memory::Ref<PetrifyEffect>(at).endTick, 403);
  EXPECT_EQ(memory::Ref<PetrifyEffect>(at).value, 0.375f);
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(nodes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Ten nodes with two dust particles and one chip each. The last y is 0 + 1 x 2, the direction
  // times the planted spread.
  EXPECT_EQ(byTemplate[0x44C128], 20);
  EXPECT_EQ(byTemplate[0x44C078], 10);
  EXPECT_EQ(last.first.x, 9.0f);
  EXPECT_EQ(last.first.y, 2.0f);
  EXPECT_EQ(last.second.z, 3.0f);
  // One tick before the end the effect still runs; the next tick is the end itself, and there it
  // must stop.
  state::GameTick = 402;
  EXPECT_EQ(Step(at), 1);
  EXPECT_TRUE(retired.empty());
  state::GameTick = 403;
  byTemplate.clear();
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(retired, std::vector<uint32_t>{target});
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
}

TEST_F(PetrifyTest, ZeroSecondsBurstsAtTheFirstUpdate) {
  // The end tick equals the current tick 400, so the first Update goes straight to the burst.
  ASSERT_EQ(Attach(0.0f), 1);
  const uint32_t at = Attached(target).back();
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(byTemplate[0x44C0D0], 10);
  EXPECT_EQ(byTemplate[0x44C020], 690);
  EXPECT_EQ(byTemplate[0x44C078], 300);
  // Centre (1, 2, 3 + 4 x 0.5) plus the direction x 4; the velocity is that direction.
  EXPECT_EQ(last.first.y, 6.0f);
  EXPECT_EQ(last.first.z, 5.0f);
  EXPECT_EQ(last.second.y, 4.0f);
  // 0x41 with 0x800000 added gives 0x800041, while the high word 7 comes back as it was.
  EXPECT_EQ(masks, (std::vector<std::vector<uint32_t>>{{target, 0x800041, 0x7}}));
  EXPECT_EQ(retired, std::vector<uint32_t>{target});
  EXPECT_EQ(sounds, (std::vector<std::vector<uint32_t>>{{0x50DD, target}}));
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
}

TEST_F(PetrifyTest, SeveralOnOneTargetAndARefusedOneIsDeleted) {
  ASSERT_EQ(Attach(1.0f), 1);
  ASSERT_EQ(Attach(2.0f), 1);
  EXPECT_EQ(Attached(target).size(), 2u);
  // From here the list turns components away, so Attach has to give back what it allocated; the
  // address offered last must be the one freed.
  refuseAdds = true;
  EXPECT_EQ(Attach(1.0f), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{addAttempts.back()});
}

TEST_F(PetrifyTest, TintIsGreyAndTheLastTenTicksGrowTheValue) {
  ASSERT_EQ(Attach(1.0f), 1);  // ends at 430
  const uint32_t at = Attached(target).back();
  // Tick 420 is ten before the end and only tints, hence four tints but three values. At 421 n is
  // 1 and the value 1 + 0.5 x 0.25 = 1.125; at 430 n is 10, giving 2.25.
  for (int32_t tick : {420, 421, 422, 430}) {
    state::GameTick = tick;
    Call<Thiscall, void(uint32_t)>(0x96AAA, at);
  }
  ASSERT_EQ(tints.size(), 4u);
  EXPECT_EQ(tints[0].colour, 0xC84B4B4Bu);
  EXPECT_EQ(values, (std::vector<float>{1.125f, 1.25f, 2.25f}));  // k = 0.125
}

TEST_F(PetrifyTest, TheValueReplacesTheAmount) {
  ASSERT_EQ(Attach(1.0f, 7.5f), 1);
  const uint32_t record = Alloc(12);
  // An amount unlike the effect's 7.5, so an untouched record would be seen.
  memory::StoreF32(record + 8, 100.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x96E1A, Attached(target).back(), record)), record);
  EXPECT_EQ(memory::LoadF32(record + 8), 7.5f);
}

}  // namespace
}  // namespace powers
