/*
 * Drives power 56 through its guest addresses and compares what the fixture recorded with the
 * expected names, numbers and order of calls. SetUp plants the image constants and stats, Create
 * builds an instance at tick 2000, and Update steps it at a chosen tick. A volley takes three
 * updates in order: one ends the aiming, one with inputUp set starts the release, and one launches
 * the objects.
 */
#include "title/powers/power56.h"

#include "title/powers/test_fan_powers.h"

namespace powers {
namespace {

using guest::Thiscall;
using power_testing::FanPowerFixture;

constexpr float kP56TestSpeed = 9.0f, kP56TestSizeFactor = 4.0f, kP56TestRowScale = 0.625f;

class Power56Test : public FanPowerFixture {
 protected:
  void SetUp() override {
    FanPowerFixture::SetUp();
    // These literal addresses repeat those of the ImageConstant entries in the header, so both
    // places must change together.
    PlantF32(0x1C065C, kP56TestRowScale);
    PlantF32(0x1C05B8, 0.125f);
    PlantF32(0x1C05BC, kP56TestSpeed);
    PlantF32(0x1B4994, kP56TestSizeFactor);
    PlantInstanceTable(kPower56InstanceVtable, kPower56InstanceDeletingDestructorAt);
    // The first stat gives a fan of two segments, the second is the chance and velocity share of
    // 0.5, and the third is multiplied by the planted factor of 4.
    SetStat(0x93364, 2.0f);
    SetStat(0x93454, 0.5f);
    SetStat(0x932EC, 2.5f);  // size 10
  }
  uint32_t Create() {
    state::GameTick = 2000;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower56CreateInstanceAt,
                                                                                    descriptor, 3, hero, 1, 2);
  }
  void Update(uint32_t self, int32_t tick) { UpdateAt(kPower56InstanceUpdateAt, self, tick); }
  // Name and Item add different offsets to a word, so an expectation shows which of the two was
  // passed on.
  static uint32_t Name(uint32_t word) { return word + 0x10000; }
  static uint32_t Item(uint32_t word) { return word + 0x110000; }
};

TEST_F(Power56Test, ConstructionUsesItsOwnNamesAndMarkerTime) {
  const uint32_t p = Create();
  EXPECT_EQ(allocated, std::vector<uint32_t>{388});
  ASSERT_EQ(fans.size(), 1u);
  // The fan lies 64 bytes into the instance, and the 2 near the end is the truncated segment stat.
  EXPECT_EQ(fans[0], (std::vector<uint32_t>{p + 64, hero, 0x9ACC, Name(0x1E4A60), Name(0x1E4A64), 1, 2, 5461}));
  EXPECT_EQ(F(p).base.vtable, kPower56InstanceVtable);
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].name, Name(0x1E4A44));
  EXPECT_EQ(markers[0][1], std::bit_cast<uint32_t>(0.125f));
  EXPECT_EQ(F(p).fan.scale, kP56TestRowScale);
  EXPECT_EQ(F(p).base.kind, 1);
  EXPECT_EQ(sounds, std::vector<uint32_t>{Item(0x1E4A58)});
}

TEST_F(Power56Test, OneSegmentTakesTheOneSegmentNames) {
  // Set before Create because the count is fixed during construction; 1.5 is cut to 1.
  SetStat(0x93364, 1.5f);
  const uint32_t p = Create();
  Update(p, 2039);
  inputUp = true;
  Update(p, 2040);
  ASSERT_EQ(animations.size(), 3u);
  EXPECT_EQ(animations[0].name, Name(0x1E4A38));
  EXPECT_EQ(animations[1].name, Name(0x1E4A3C));
  EXPECT_EQ(animations[2].name, Name(0x1E4A40));
  EXPECT_EQ(pushed[0][1], Item(0x1E4A50));
}

TEST_F(Power56Test, ReleaseStartsTheAnimationBeforeTheChannelIsReset) {
  const uint32_t p = Create();
  Update(p, 2039);
  EXPECT_EQ(pushed[0][1], Item(0x1E4A54));
  // Emptied here so that the comparison below covers the release step alone.
  log.clear();
  inputUp = true;
  frames = 31;
  Update(p, 2050);
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(Name(0x1E4A4C)), "reset",
                                           "sound " + std::to_string(Item(0x1E4A5C))}));
  // The 15 equals 31 / 2 in whole numbers, from the frames set above.
  EXPECT_EQ(F(p).phaseTick, 2050 + 15);
  EXPECT_EQ(F(p).base.kind, 3);
  EXPECT_EQ(F(p).phase, 2);
}

TEST_F(Power56Test, EveryVolleyObjectGetsTheSameSizeAndItsOwnChance) {
  SetStat(0x93364, 3.0f);
  const uint32_t p = Create();
  Update(p, 2039);
  F(p).armed = 1;
  inputUp = true;
  Update(p, 2050);
  // Against a chance of 0.5 the rolls 0.1 and 0.9 and 0.2 give hit, miss, hit, which is why the
  // flag bytes below read 0x41, 0x40, 0x41.
  instanceFloats = {0.1f, 0.9f, 0.2f};
  statOrder.clear();
  Update(p, 2051);
  ASSERT_EQ(launches.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(launches[i].kind, 45);
    EXPECT_EQ(launches[i].name, 0x1C0648u);
    EXPECT_EQ(memory::LoadF32(memory::Load32(Kind(i) + 8)), kP56TestSpeed);
    // Half of the planted speed of 9, so 4.5.
    EXPECT_EQ(velocities[i].second.x, 0.5f * kP56TestSpeed);
    EXPECT_EQ(memory::LoadF32(Kind(i) + 20), 10.0f);
  }
  EXPECT_EQ(memory::Load8(Kind(0) + 13), 0x41);
  EXPECT_EQ(memory::Load8(Kind(1) + 13), 0x40);
  EXPECT_EQ(memory::Load8(Kind(2) + 13), 0x41);
  // The size follows the chance test of each object.
  EXPECT_EQ(statOrder, (std::vector<uint32_t>{0x9D3DE, 0x93454, 0x932EC, 0x9D3DE, 0x93454, 0x932EC, 0x9D3DE, 0x93454,
                                              0x932EC}));
}

TEST_F(Power56Test, AFailedAllocationSkipsTheSegmentAndItsSize) {
  const uint32_t p = Create();
  Update(p, 2039);
  F(p).armed = 1;
  inputUp = true;
  Update(p, 2050);
  // The first segment gets no object, so the single recorded launch stands at the position of
  // segment 1 and still has its size of 10.
  refused = {1};
  instanceFloats = {0.9f};
  Update(p, 2051);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].position.x, SegmentAt(1).x);
  EXPECT_EQ(memory::LoadF32(Kind(0) + 20), 10.0f);
}

TEST_F(Power56Test, DestructorKeepsItsOwnTable) {
  const uint32_t p = Create();
  // The table is overwritten on purpose, so that the expectation below proves the destructor puts
  // it back.
  F(p).base.vtable = 0x1234;
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower56InstanceDeletingDestructorAt, p, 1);
  EXPECT_EQ(F(p).base.vtable, kPower56InstanceVtable);
  EXPECT_EQ(log.back(), "reset");
  EXPECT_EQ(released, std::vector<uint32_t>{p + 372});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
