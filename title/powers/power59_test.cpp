/*
 * Checks the fan power through its guest entry points, from construction to launch and
 * destruction. Create makes an instance at tick 2000, and later ticks move it on: 2039 starts the
 * hold, the next two show the alternating effects, and inputUp brings on the release. Results are
 * read from the fixture's recorders and from guest memory.
 */
#include "title/powers/power59.h"

#include "title/powers/test_fan_powers.h"

namespace powers {
namespace {

using guest::Thiscall;
using power_testing::FanPowerFixture;

constexpr float kP59TestSpeed = 11.0f;

class Power59Test : public FanPowerFixture {
 protected:
  // The row scale and the other constants are planted with values that differ from each other, so
  // a read from the wrong address shows.
  void SetUp() override {
    FanPowerFixture::SetUp();
    PlantF32(0x1B5910, 0.5f);
    PlantF32(0x1C0818, 0.875f);
    PlantF32(0x1C081C, kP59TestSpeed);
    PlantInstanceTable(kPower59InstanceVtable, kPower59InstanceDeletingDestructorAt);
    // This stat is the segment count, 7 unless a test sets another.
    SetStat(0x93364, 7.0f);
    SetStat(0x93454, 0.5f);
    SetStat(0x714D1, 1.75f);
  }
  uint32_t Create() {
    state::GameTick = 2000;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower59CreateInstanceAt,
                                                                                    descriptor, 2, hero, 1, 2);
  }
  void Update(uint32_t self, int32_t tick) { UpdateAt(kPower59InstanceUpdateAt, self, tick); }
  Power59Instance& P(uint32_t self) { return memory::Ref<Power59Instance>(self); }
  static uint32_t Name(uint32_t word) { return word + 0x10000; }
  // Expected sound and channel items lie 0x110000 above their words, apart from the names at
  // 0x10000, so mixing up the two kinds of lookup fails.
  static uint32_t Item(uint32_t word) { return word + 0x110000; }
};

// Runs counts 1 and 7 to cover both words of the start pair. The recorders are cleared each time
// because the checks look at index 0.
TEST_F(Power59Test, ConstructionSetsTheBeamFlagAndTheNamesOfItsCount) {
  for (const auto& [count, start] : std::vector<std::pair<float, uint32_t>>{{1.0f, 0x1E4B8C}, {7.0f, 0x1E4B98}}) {
    fans.clear();
    animations.clear();
    sounds.clear();
    SetStat(0x93364, count);
    const uint32_t p = Create();
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0], (std::vector<uint32_t>{p + 64, hero, 0x9ACC, Name(0x1E4BA8), Name(0x1E4BAC), 1,
                                              uint32_t(count), 5461}));
    EXPECT_EQ(F(p).base.vtable, kPower59InstanceVtable);
    EXPECT_EQ(animations[0].name, Name(start));
    // Exactly 2, so the beam bit is set and no other.
    EXPECT_EQ(memory::Load32(p + kFanPowerFlags), 2u);
    EXPECT_EQ(F(p).fan.scale, 0.5f);
    EXPECT_EQ(sounds, std::vector<uint32_t>{Item(0x1E4BB0)});
    EXPECT_EQ(F(p).base.kind, 1);
  }
  EXPECT_EQ(markers.back()[1], std::bit_cast<uint32_t>(0.875f));
}

// Follows one instance through its whole life. Particles and beams stop at five segments, while
// the release still launches all seven.
TEST_F(Power59Test, SevenSegmentsDrawBeamsForFiveAndLaunchSevenObjects) {
  const uint32_t p = Create();
  Update(p, 2039);
  EXPECT_EQ(animations[1].name, Name(0x1E4B9C));
  EXPECT_EQ(pushed[0][1], Item(0x1E4BA4));
  // The held sound is this instance's second, after the start sound, hence 0x702; the log prints
  // it as 1794.
  EXPECT_EQ(P(p).heldSound, 0x702);
  EXPECT_EQ(held, std::vector<int32_t>{0x702});
  Update(p, 2040);  // even: particles only
  ASSERT_EQ(emits.size(), 5u);
  EXPECT_TRUE(segments.empty());
  EXPECT_TRUE(emittedAlong.empty());
  for (int32_t i = 0; i < 5; ++i) {
    const auto& g = groupFrames[size_t(i)];
    // Groups lie 56 bytes apart from offset 92, so segment 1 has its group at p + 148.
    EXPECT_EQ(g.group, p + 64 + 28 + 56 * uint32_t(i));
    EXPECT_EQ(g.origin.x, TipAt(i).x);
    EXPECT_EQ(g.origin.y, TipAt(i).y);
    EXPECT_EQ(g.direction.y, 1.0f);
    EXPECT_EQ(emits[size_t(i)].def, 0x44C3F8u);
    EXPECT_EQ(groupEnds[size_t(i)], 0x6600u + uint32_t(i));
  }
  // The last segment's four steps, in the order they must come: the group's frame is set before it
  // begins, and the group ends after the emission.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"frame", "begin", "emit", "end group"}));
  Update(p, 2041);  // odd: a segment effect from each of the five segments to its tip
  ASSERT_EQ(segments.size(), 5u);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(segments[size_t(i)].a.x, SegmentAt(i).x);
    EXPECT_EQ(segments[size_t(i)].b.x, TipAt(i).x);
    EXPECT_EQ(segments[size_t(i)].lifetime, uint32_t(kFanPowerBeamLifetime()));
    EXPECT_EQ(segments[size_t(i)].width, uint32_t(kFanPowerBeamWidth()));
    EXPECT_EQ(segments[size_t(i)].paramA, kFanPowerBeamParamA());
    EXPECT_EQ(segments[size_t(i)].paramB, kFanPowerBeamParamB());
    EXPECT_EQ(segments[size_t(i)].target, 0u);
    EXPECT_EQ(segments[size_t(i)].blue, 255u);
    EXPECT_EQ(segments[size_t(i)].green, 100u);
    EXPECT_EQ(segments[size_t(i)].red, 120u);
  }
  // Armed by hand, as the ticks alone don't play the animation up to its marker.
  F(p).armed = 1;
  inputUp = true;
  log.clear();
  Update(p, 2050);
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(Name(0x1E4BA0)), "reset",
                                           "sound " + std::to_string(Item(0x1E4BB4)), "stop 1794"}));
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(F(p).phase, 2);
  // Only the first segment's group gets the pattern, yet the checks below expect it in all seven
  // objects.
  for (uint32_t k = 0; k < 56; ++k) memory::Store8(p + 92 + k, uint8_t(0x80 + k));
  // Queues seven random floats, one for each object launched.
  instanceFloats = std::deque<float>(7, 0.75f);
  Update(p, 2051);
  ASSERT_EQ(launches.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(launches[i].kind, 48);
    EXPECT_EQ(launches[i].name, 0x1C05A4u);
    EXPECT_EQ(launches[i].position.x, SegmentAt(int32_t(i)).x);
    EXPECT_EQ(memory::LoadF32(memory::Load32(Kind(i) + 8)), kP59TestSpeed);
    EXPECT_EQ(memory::LoadF32(Kind(i) + 20), 1.75f);
    EXPECT_EQ(memory::LoadF32(Kind(i) + 24), 6.5f);
    EXPECT_EQ(memory::Load8(Kind(i) + 28), 0x80);
    // The last byte of the copied group: 28 + 55 = 83, holding 0x80 + 55. The byte after it must
    // keep the fill value 0xEE.
    EXPECT_EQ(memory::Load8(Kind(i) + 83), 0x80 + 55);
    EXPECT_EQ(memory::Load8(Kind(i) + 84), 0xEE);
  }
}

TEST_F(Power59Test, DestructorResetsTheChannelAndKeepsItsTable) {
  const uint32_t p = Create();
  // Puts a wrong table address in place, so the check below passes only if the destructor writes
  // its own.
  F(p).base.vtable = 0x1234;
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower59InstanceDeletingDestructorAt, p, 1);
  EXPECT_EQ(F(p).base.vtable, kPower59InstanceVtable);
  EXPECT_EQ(log.back(), "reset");
  EXPECT_EQ(released, std::vector<uint32_t>{p + 372});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
