/*
 * Drives the power through its bound guest addresses and compares what the fixture recorded:
 * animations, sounds, emissions, launches and frees. Create builds an instance at tick 2000, and
 * Holding takes it on to the start of the hold at tick 2039. From there the tests raise inputUp to
 * release, and the update after that launches if armed is set. The recorders are shared members,
 * so a test that runs several instances clears them in between.
 */
#include "title/powers/power58.h"

#include "title/powers/test_fan_powers.h"

namespace powers {
namespace {

using guest::Thiscall;
using power_testing::FanPowerFixture;

constexpr float kP58TestSpeed = 14.0f, kP58TestRowScale = 0.75f;

class Power58Test : public FanPowerFixture {
 protected:
  // Plants the constants and stats that the power reads from guest memory. The instance table must
  // be there too, with its deleting destructor.
  void SetUp() override {
    FanPowerFixture::SetUp();
    PlantF32(0x1B5910, kP58TestRowScale);
    PlantF32(0x1C0660, 0.625f);
    PlantF32(0x1C0664, kP58TestSpeed);
    PlantInstanceTable(kPower58InstanceVtable, kPower58InstanceDeletingDestructorAt);
    SetStat(0x93364, 4.0f);  // not read: the fan has one segment
    SetStat(0x93454, 0.5f);
    SetStat(0x934CC, 3.25f);
  }
  // Resets the clock to 2000 so that the ticks used by the tests keep their meaning for each new
  // instance. The trailing 1 and 2 are the position and heading arguments.
  uint32_t Create(int32_t level = 2) {
    state::GameTick = 2000;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower58CreateInstanceAt,
                                                                                    descriptor, level, hero, 1, 2);
  }
  void Update(uint32_t self, int32_t tick) { UpdateAt(kPower58InstanceUpdateAt, self, tick); }
  Power58Instance& P(uint32_t self) { return memory::Ref<Power58Instance>(self); }
  // Clears only the log; the sounds and other recorders keep what construction and the hold's
  // start added.
  uint32_t Holding(int32_t level = 2) {
    const uint32_t p = Create(level);
    Update(p, 2039);
    log.clear();
    return p;
  }
  // Gives the value expected from a name word: 0x1E4AB0 becomes 0x1F4AB0. A raw word address in a
  // result would therefore show up as a mismatch.
  static uint32_t Name(uint32_t word) { return word + 0x10000; }
  static uint32_t Item(uint32_t word) { return word + 0x110000; }
};

// Uses level 5 to show that the level doesn't widen the fan: the seventh value of the fan record,
// its count, stays 1.
TEST_F(Power58Test, ConstructionBuildsOneSegmentThatEmitsParticles) {
  const uint32_t p = Create(5);
  EXPECT_EQ(allocated, std::vector<uint32_t>{392});
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0], (std::vector<uint32_t>{p + 64, hero, 0x9ACC, Name(0x1E4ACC), Name(0x1E4AD0), 1, 1, 5461}));
  EXPECT_TRUE(statLevels.empty());  // the segment count is no stat
  EXPECT_EQ(F(p).base.vtable, kPower58InstanceVtable);
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(animations[0].name, Name(0x1E4AB0));
  EXPECT_EQ(animations[0].flags, 0x802u);
  EXPECT_EQ(markers[0][1], std::bit_cast<uint32_t>(0.625f));
  // Flag value 1 goes with particles and no beams; power 59 expects 2 here.
  EXPECT_EQ(memory::Load32(p + kFanPowerFlags), 1u);
  EXPECT_EQ(F(p).fan.scale, kP58TestRowScale);
  EXPECT_EQ(sounds, std::vector<uint32_t>{Item(0x1E4AD4)});
  EXPECT_EQ(F(p).base.kind, 1);
}

TEST_F(Power58Test, HoldingStartsTheHeldSoundAndEmitsAtTheTipUntilTheRelease) {
  const uint32_t p = Create();
  Update(p, 2039);
  EXPECT_EQ(animations[1].name, Name(0x1E4AB4));
  EXPECT_EQ(pushed[0][1], Item(0x1E4AC8));
  EXPECT_EQ(sounds, (std::vector<uint32_t>{Item(0x1E4AD4), Item(0x1E4ADC), Item(0x1E4AE0)}));
  // Handles count up with the sounds played, so the third sound of this instance has 0x703, which
  // the log prints as 1795.
  EXPECT_EQ(P(p).heldSound, 0x703);
  EXPECT_EQ(held, std::vector<int32_t>{0x703});
  EXPECT_TRUE(emittedAlong.empty());  // the hold starts without emitting
  Update(p, 2040);
  Update(p, 2041);
  // One entry for each of the two updates, on an even and an odd tick alike.
  EXPECT_EQ(emittedAlong, (std::vector<uint32_t>{p + 64, p + 64}));
  EXPECT_TRUE(emits.empty());  // no beams
  EXPECT_TRUE(segments.empty());
  log.clear();
  inputUp = true;
  Update(p, 2042);
  // Still two, so the update that sees the release emits nothing more.
  EXPECT_EQ(emittedAlong.size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(Name(0x1E4AB8)), "reset",
                                           "sound " + std::to_string(Item(0x1E4AD8)), "stop 1795"}));
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(F(p).base.kind, 3);
  EXPECT_EQ(F(p).phase, 2);
}

TEST_F(Power58Test, AnArmedReleaseLaunchesExactlyOneObjectWithTheSegmentsParticleGroup) {
  for (int32_t level : {1, 5}) {
    launches.clear();
    effects.clear();
    // Sets the stat that gives power 59 its segment count to 4 and then 8, so a launch loop that
    // used it would fail here.
    SetStat(0x93364, float(level) + 3.0f);
    const uint32_t p = Holding(level);
    // Fills the 56 bytes of the first segment's particle group, at 64 + 28 = 92, with 0x10 to 0x47
    // so that a shifted or short copy is seen.
    for (uint32_t k = 0; k < 56; ++k) memory::Store8(p + 92 + k, uint8_t(0x10 + k));
    // Sets the armed state directly instead of playing the animation up to its marker.
    F(p).armed = 1;
    memory::StoreF32(p + kFanPowerAimSlope, -0.5f);
    inputUp = true;
    // This update only enters the releasing phase; the launch comes with the next one at 2051.
    Update(p, 2050);
    instanceFloats = {0.25f};
    Update(p, 2051);
    ASSERT_EQ(launches.size(), 1u) << level;
    EXPECT_EQ(launches[0].kind, 47);
    EXPECT_EQ(launches[0].name, 0x1C06F8u);
    EXPECT_EQ(launches[0].position.x, SegmentAt(0).x);
    EXPECT_EQ(launches[0].direction.z, -0.5f);
    EXPECT_EQ(memory::LoadF32(memory::Load32(Kind(0) + 8)), kP58TestSpeed);
    EXPECT_EQ(memory::Load8(Kind(0) + 13), 0x41);
    EXPECT_EQ(memory::LoadF32(Kind(0) + 20), 3.25f);
    for (uint32_t k = 0; k < 56; ++k) EXPECT_EQ(memory::Load8(Kind(0) + 24 + k), 0x10 + k) << k;
    EXPECT_EQ(memory::Load8(Kind(0) + 80), 0xEE);  // nothing past the record
    // Lowers the input again, or the next level's instance would see a release as soon as it
    // holds.
    inputUp = false;
  }
}

TEST_F(Power58Test, AReleaseWithoutTheArmingMarkerLaunchesNothing) {
  const uint32_t p = Holding();
  inputUp = true;
  Update(p, 2050);
  Update(p, 2051);
  Update(p, 2100);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(F(p).phase, 3);
}

// A refused allocation leaves no launch, yet armed still drops to 0.
TEST_F(Power58Test, AFailedAllocationSkipsTheLaunch) {
  const uint32_t p = Holding();
  F(p).armed = 1;
  inputUp = true;
  Update(p, 2050);
  refused = {1};
  Update(p, 2051);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(F(p).armed, 0);
}

TEST_F(Power58Test, EndingWhileHeldStopsTheHeldSound) {
  const uint32_t p = Holding();
  ASSERT_EQ(P(p).heldSound, 0x703);
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower58InstanceDeletingDestructorAt, p, 1);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x703});
  // The release at p + 372 and the base destructor must both come before the memory is given back.
  EXPECT_EQ(released, std::vector<uint32_t>{p + 372});
  EXPECT_EQ(baseDestroyed.back(), p);
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
  // Once the release has stopped it, nothing is stopped again.
  const uint32_t q = Holding();
  inputUp = true;
  Update(q, 2050);
  stopped.clear();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower58InstanceDeletingDestructorAt, q, 0);
  EXPECT_TRUE(stopped.empty());
}

}  // namespace
}  // namespace powers
