/*
 * Drives the power's guest entry points from creation to destruction on top of a fixture that
 * records the engine calls, so the tests can compare arguments, order and instance fields. An
 * instance moves from aiming through holding and releasing to ending, one Update call at a time,
 * with the game tick, the input state and the animation length set by each test. The tests share
 * the recorded lists, so a test clears a list before the step it wants to look at alone. The
 * descriptor test also covers the sibling fan powers 56, 58 and 59.
 */
#include "title/powers/power55.h"

#include <cstring>

#include "title/powers/power56.h"
#include "title/powers/power58.h"
#include "title/powers/power59.h"
#include "title/powers/test_fan_powers.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::FanPowerFixture;
using power_testing::PowerTestEntry;

// Each value is an exact binary fraction or whole number, so the exact float comparisons below do
// not depend on rounding when the values are planted and read back.
constexpr float kP55TestRowScale = 0.875f, kP55TestMarkerTime = 0.375f, kP55TestSpeed = 12.0f;

// Adds the power's own image floats, instance vtable and stats to the shared fan fixture. Tests
// start from Create() for the aiming phase or from Holding() for the phase after it.
class Power55Test : public FanPowerFixture {
 protected:
  void SetUp() override {
    FanPowerFixture::SetUp();
    PlantF32(0x1B49FC, kP55TestRowScale);
    PlantF32(0x1C0458, kP55TestMarkerTime);
    PlantF32(0x1C045C, kP55TestSpeed);
    PlantInstanceTable(kPower55InstanceVtable, kPower55InstanceDeletingDestructorAt);
    // The count is cut down to a whole number, not rounded: 3.9 gives 3 segments. Rounding would
    // give 4 and break the fan and volley expectations.
    SetStat(0x93364, 3.9f);  // three segments
    // This is the chance the volley test compares its random draws with, one draw per launched
    // object.
    SetStat(0x93454, 0.5f);
  }
  // Goes through CreateInstance, so allocation and construction are both exercised. The tick is
  // pinned at 2000 first because the phase ticks are computed from it; with the fixture's 40-frame
  // animation the start phase is stored as ending at 2040.
  uint32_t Create(int32_t level = 2) {
    state::GameTick = 2000;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kPower55CreateInstanceAt, descriptor, level, hero, 0x1111, 0x2222);
  }
  void Update(uint32_t self, int32_t tick) { UpdateAt(kPower55InstanceUpdateAt, self, tick); }
  // An instance in its holding phase.
  uint32_t Holding() {
    // Tick 2039 is the earliest that ends the aim, one before the stored 2040. That update starts
    // the hold without testing the marker, so the instance comes back unarmed and a test that
    // wants a volley must set armed itself.
    const uint32_t p = Create();
    Update(p, 2039);
    EXPECT_EQ(F(p).phase, 1);
    log.clear();
    return p;
  }
  // The fixture's convention for a name word: the string it yields is the word's own address plus
  // 0x10000, so an expectation shows which word was read.
  static uint32_t Name(uint32_t word) { return word + 0x10000; }
  // An item lies 0x100000 above its name, which is why the volley test can also write it as
  // Name(word) + 0x100000.
  static uint32_t Item(uint32_t word) { return word + 0x110000; }
};

// The four descriptor constructors differ only in the arguments passed to the base constructor and
// in the vtable stored afterwards; hero index 9 and the six flag bytes are the same for all.
TEST_F(Power55Test, DescriptorsOfTheFanPowersNameTheirPowerAndTables) {
  struct Row {
    uint32_t at, id, key, nameB, nameC, vtable;
  };
  const Row rows[] = {
      {kPower55ConstructAt, 55, 0x1BB390, 0x1C056C, 0x1C057C, 0x1C0548},
      {kPower56ConstructAt, 56, 0x1BB384, 0x1C0610, 0x1C0620, 0x1C05EC},
      {kPower58ConstructAt, 58, 0x1C06B4, 0x1C06C0, 0x1C06D0, 0x1C0690},
      {kPower59ConstructAt, 59, 0x1C0878, 0x1C0884, 0x1C0894, 0x1C0854},
  };
  std::vector<std::vector<uint32_t>> built;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      kDescriptorConstructAt, [&](uint32_t self, uint32_t id, int32_t heroIndex, uint32_t key, uint32_t b, uint32_t cc) {
        built.push_back({self, id, uint32_t(heroIndex), key, b, cc});
        // Fills the six flag bytes with a value that is neither 0 nor 1, so the zeros expected
        // below must have been written by the power's constructor after the base one returned.
        memory::FillGuest(self + 860, 0xAA, 6);
        return self;
      });
  for (const Row& r : rows) {
    const uint32_t d = Alloc(872);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(r.at, d)), d);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), (std::vector<uint32_t>{d, r.id, 9, r.key, r.nameB, r.nameC})) << r.id;
    EXPECT_EQ(memory::Load32(d), r.vtable) << r.id;
    uint8_t flags[6];
    memory::CopyFromGuest(flags, d + 860, 6);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 6), (std::vector<uint8_t>{0, 1, 1, 0, 0, 0})) << r.id;
  }
}

// Level 4 differs from the default 2, which shows that the level passed in reaches both the
// instance and the stat query.
TEST_F(Power55Test, ConstructionBuildsTheFanFromTheStatAndStartsTheAnimationWithItsMarker) {
  const uint32_t p = Create(4);
  EXPECT_EQ(allocated, std::vector<uint32_t>{388});
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0], (std::vector<uint32_t>{p + 64, hero, 0x9ACC, Name(0x1E49F8), Name(0x1E49FC), 1, 3, 5461}));
  EXPECT_EQ(statLevels, std::vector<int32_t>{4});
  EXPECT_EQ(F(p).base.vtable, kPower55InstanceVtable);
  EXPECT_EQ(F(p).base.level, 4);
  EXPECT_EQ(F(p).phase, 0);
  EXPECT_EQ(F(p).armed, 0);
  ASSERT_EQ(animations.size(), 1u);
  const power_testing::FanAnimationCall& a = animations[0];
  EXPECT_EQ(a.altName, Name(0x1E49DC));  // more than one segment
  EXPECT_EQ(a.name, Name(0x1E49DC));
  EXPECT_EQ(a.mode, 1);
  EXPECT_EQ(a.blend, power_testing::kFanTestBlend);
  EXPECT_EQ(a.flags, 0x802u);
  EXPECT_EQ(a.out, p + 384);
  EXPECT_EQ(F(p).animation, Name(0x1E49DC) + 0x200000);
  EXPECT_EQ(F(p).phaseTick, 2040);
  // The marker is registered with the handle the start animation returned, so the animation has to
  // be started first.
  EXPECT_EQ(markers, (std::vector<std::vector<uint32_t>>{
                         {F(p).animation, std::bit_cast<uint32_t>(kP55TestMarkerTime), 3}}));
  EXPECT_EQ(F(p).marker, 0x4Du);
  EXPECT_EQ(F(p).fan.scale, kP55TestRowScale);
  EXPECT_EQ(F(p).base.kind, 1);
  EXPECT_EQ(sounds, std::vector<uint32_t>{Item(0x1E49F0)});
}

// A length of -1 stands for an animation that did not start. The stored tick becomes 2000 - 1 =
// 1999, so the very next update is already past the aim and goes to holding without a cast.
TEST_F(Power55Test, WithoutAnAnimationNoMarkerIsRegisteredAndTheAimEndsOnTheNextUpdate) {
  frames = -1;
  const uint32_t p = Create();
  EXPECT_TRUE(markers.empty());
  EXPECT_EQ(F(p).marker, 0u);
  EXPECT_EQ(F(p).phaseTick, 1999);
  Update(p, 2000);
  EXPECT_EQ(F(p).phase, 1);
  EXPECT_TRUE(casts.empty());
}

// CreateInstance returns 0 and must not run the constructor on a null address, hence no fan and no
// animation.
TEST_F(Power55Test, FailedAllocationCreatesNothing) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t) { return 0u; });
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(fans.empty());
  EXPECT_TRUE(animations.empty());
}

// The choice is made on the truncated count: 1.99 still takes the one-segment names, and 2.0 is
// the first to take the others. The hold's channel item follows the same rule as the three
// animations.
TEST_F(Power55Test, SegmentCountPicksTheNamesOfAllFourAnimations) {
  struct Row {
    float count;
    uint32_t start, hold, channel, release;
  };
  for (const Row& r : {Row{1.0f, 0x1E49D0, 0x1E49D4, 0x1E49E8, 0x1E49D8}, Row{1.99f, 0x1E49D0, 0x1E49D4, 0x1E49E8, 0x1E49D8},
                       Row{2.0f, 0x1E49DC, 0x1E49E0, 0x1E49EC, 0x1E49E4}}) {
    // The recorded calls of the previous row are dropped so that indices 0 to 2 are this row's
    // start, hold and release.
    animations.clear();
    pushed.clear();
    SetStat(0x93364, r.count);
    const uint32_t p = Create();
    Update(p, 2039);
    inputUp = true;
    Update(p, 2040);
    ASSERT_EQ(animations.size(), 3u);
    EXPECT_EQ(animations[0].name, Name(r.start)) << r.count;
    EXPECT_EQ(animations[1].name, Name(r.hold)) << r.count;
    EXPECT_EQ(animations[2].name, Name(r.release)) << r.count;
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0][1], Item(r.channel)) << r.count;
    inputUp = false;
  }
}

// Two origins are involved. The heading comes from the hero at (10, 20): atan gets 204 - 20 = 184
// and 103 - 10 = 93. The slope comes from segment 0 and is the height over the full length: 12 /
// sqrt(9 + 16 + 144) = 12 / 13.
TEST_F(Power55Test, AimingTurnsTowardsTheTargetAndKeepsTheSlopeFromSegmentZero) {
  const uint32_t p = Create();
  target = MakeObject(103.0f, 204.0f, 56.0f);  // E = (3, 4, 12) from segment 0, raised by 6
  // A stale slope is planted so that the result must come from this update and not from an earlier
  // value.
  memory::StoreF32(p + kFanPowerAimSlope, 9.0f);
  Update(p, 2000);
  ASSERT_EQ(casts.size(), 1u);
  const power_testing::FanCastCall& k = casts[0];
  EXPECT_EQ(k.from.x, 10.0f);
  EXPECT_EQ(k.from.y, 20.0f);
  EXPECT_EQ(k.from.z, 30.0f);
  EXPECT_EQ(k.heading, 0x1234u);
  EXPECT_EQ(k.radius, power_testing::kFanTestRadius);
  EXPECT_EQ(k.wedge, power_testing::kFanTestWedge);
  EXPECT_EQ(k.maskLow, 0u);
  EXPECT_EQ(k.maskHigh, 16u);
  EXPECT_EQ(k.filter, 0u);
  EXPECT_EQ(k.corridor, 0.0f);
  EXPECT_EQ(k.frontOnly, 1u);
  EXPECT_EQ(k.excludeLow, 0x820200u);
  EXPECT_EQ(k.excludeHigh, 0x20u);
  EXPECT_EQ(pushes, 1u);
  EXPECT_EQ(pops, 1u);
  EXPECT_FLOAT_EQ(Slope(p), 12.0f / 13.0f);
  ASSERT_EQ(transforms.size(), 1u);
  EXPECT_EQ(transforms[0], (std::vector<uint32_t>{p + 64, 0, 1, 0}));  // segment 0, no direction
  EXPECT_EQ(atans, (std::vector<std::pair<float, float>>{{184.0f, 93.0f}}));
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].current, 0x1234);
  EXPECT_EQ(turns[0].target, 0x2345);
  EXPECT_EQ(turns[0].rate, power_testing::kFanTestTurnRate);
  EXPECT_EQ(turns[0].minStep, power_testing::kFanTestNoLimit);
  EXPECT_EQ(turns[0].maxStep, power_testing::kFanTestNoLimit);
  EXPECT_EQ(headings, std::vector<int32_t>{0x1500});
  EXPECT_EQ(released.size(), 1u);  // the hit list
  EXPECT_EQ(F(p).phase, 0);
}

// Only bit 0 of the answer counts: 0x301 acts like 1, and 2 acts like 0. Testing the whole word
// for nonzero would give 2 the wrong rate.
TEST_F(Power55Test, TheRiderPicksTheTurnRateByItsLowBit) {
  const uint32_t p = Create();
  target = MakeObject(103.0f, 204.0f, 56.0f);
  for (const auto& [answer, rate] : std::vector<std::pair<uint32_t, float>>{
           {1, power_testing::kFanTestChannelBlend}, {0x301, power_testing::kFanTestChannelBlend},
           {2, power_testing::kFanTestTurnRate}, {0, power_testing::kFanTestTurnRate}}) {
    turns.clear();
    riderAnswer = answer;
    Update(p, 2000);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].rate, rate) << answer;
  }
}

TEST_F(Power55Test, ANearTargetTurnsTheHeroButLeavesTheSlopeLevel) {
  const uint32_t p = Create();
  // The limit applies to the planar distance: sqrt(24 * 24 + 31 * 31) is about 39.2. The target is
  // also 50 higher than the hero, so a distance in three dimensions would be about 63 and would
  // wrongly pass the limit of 40.
  target = MakeObject(10.0f + 24.0f, 20.0f + 31.0f, 80.0f);  // planar distance 39.2, below 40
  memory::StoreF32(p + kFanPowerAimSlope, 9.0f);
  Update(p, 2000);
  // The slope is 0 and not the planted 9, so it is reset even when no new slope is computed.
  EXPECT_EQ(Slope(p), 0.0f);
  EXPECT_TRUE(transforms.empty());
  EXPECT_EQ(headings, std::vector<int32_t>{0x1500});
}

// The first category has priority, and the second cast is made only when the first finds nothing.
// With no target at all the heading is left alone, but the slope still returns to level.
TEST_F(Power55Test, WithoutATargetTheCastIsRepeatedWithTheSecondCategoryThenNothingTurns) {
  const uint32_t p = Create();
  memory::StoreF32(p + kFanPowerAimSlope, 9.0f);
  Update(p, 2000);
  ASSERT_EQ(casts.size(), 2u);
  EXPECT_EQ(casts[0].maskHigh, 16u);
  EXPECT_EQ(casts[1].maskHigh, 2u);
  EXPECT_EQ(casts[1].excludeLow, 0x820200u);
  EXPECT_EQ(Slope(p), 0.0f);
  EXPECT_TRUE(turns.empty());
  EXPECT_TRUE(headings.empty());
  // A target of the second category only.
  casts.clear();
  target = MakeObject(103.0f, 204.0f, 56.0f);
  // The target now answers only the second cast, and its slope is computed just as for a target of
  // the first category.
  targetCategory = 2;
  Update(p, 2000);
  EXPECT_EQ(casts.size(), 2u);
  EXPECT_FLOAT_EQ(Slope(p), 12.0f / 13.0f);
}

// The marker is used up when it is reached: armed becomes 1 and the marker word 0, so later aiming
// updates have nothing to test. Drawing depends on armed, so the fan stays invisible until then.
TEST_F(Power55Test, TheMarkerArmsTheVolleyOnceAndTheArmedFanIsDrawn) {
  const uint32_t p = Create();
  Call<Thiscall, void(uint32_t)>(kPower55InstanceDrawAt, p);
  EXPECT_TRUE(drawn.empty());
  Update(p, 2000);  // not reached yet
  EXPECT_EQ(markerTests, (std::vector<std::vector<uint32_t>>{{hero + 164, F(p).animation, 0x4D, 1}}));
  EXPECT_EQ(F(p).armed, 0);
  EXPECT_EQ(F(p).marker, 0x4Du);
  // An answer of 0 means the marker has been reached; the fixture's default answer means it is
  // still ahead.
  markerAnswer = 0;
  Update(p, 2001);
  EXPECT_EQ(F(p).armed, 1);
  EXPECT_EQ(F(p).marker, 0u);
  Update(p, 2002);
  EXPECT_EQ(markerTests.size(), 2u);  // no marker left to test
  Call<Thiscall, void(uint32_t)>(kPower55InstanceDrawAt, p);
  EXPECT_EQ(drawn, std::vector<uint32_t>{p + 64});
}

// With 2040 stored, 2038 still aims and 2039 starts the hold. The update that changes phase
// neither casts nor tests the marker.
TEST_F(Power55Test, HoldStartsOneTickBeforeTheStartAnimationEndsWithoutAiming) {
  const uint32_t p = Create();
  Update(p, 2038);
  EXPECT_EQ(F(p).phase, 0);
  casts.clear();
  animations.clear();
  frames = 33;
  Update(p, 2039);
  EXPECT_TRUE(casts.empty());
  EXPECT_TRUE(markerTests.size() == 1u);  // only the earlier update tested the marker
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].flags, 0x803u);
  // The hold passes no output address, so the instance's animation field keeps the handle of the
  // start animation.
  EXPECT_EQ(animations[0].out, 0u);
  EXPECT_EQ(animations[0].blend, power_testing::kFanTestBlend);
  EXPECT_EQ(F(p).phaseTick, 2039 + 33);
  EXPECT_EQ(pushed, (std::vector<std::vector<uint32_t>>{
                        {hero + 164, Item(0x1E49EC), std::bit_cast<uint32_t>(power_testing::kFanTestChannelBlend),
                         0x3801}}));
  EXPECT_EQ(channels, (std::vector<std::vector<uint32_t>>{
                          {hero, 5, std::bit_cast<uint32_t>(power_testing::kFanTestChannelBlend), 0}}));
  EXPECT_EQ(F(p).phase, 1);
}

// Input that is already up does not skip the hold: one update handles one phase, so the release
// comes with the following update at the earliest.
TEST_F(Power55Test, ReleaseResetsTheChannelFirstAndIsSeenOnlyOnTheUpdateAfterTheHoldStarts) {
  const uint32_t p = Create();
  inputUp = true;
  Update(p, 2039);  // holding starts; the release waits for the next update
  EXPECT_EQ(F(p).phase, 1);
  log.clear();
  frames = 41;
  Update(p, 2050);
  EXPECT_EQ(log, (std::vector<std::string>{"reset", "animation " + std::to_string(Name(0x1E49E4)),
                                           "sound " + std::to_string(Item(0x1E49F4))}));
  EXPECT_EQ(animations.back().flags, 0x802u);
  EXPECT_EQ(animations.back().out, p + 384);
  // The releasing phase lasts half its animation, in whole ticks: 41 / 2 = 20.
  EXPECT_EQ(F(p).phaseTick, 2050 + 20);
  EXPECT_EQ(F(p).base.kind, 3);
  EXPECT_EQ(F(p).phase, 2);
}

TEST_F(Power55Test, HoldingWaitsForTheInputAndHalvesTowardZero) {
  const uint32_t p = Holding();
  // The hold animation's stored tick, 2039 + 40 = 2079, has passed by now, yet the phase stays at
  // 1: only the input ends the hold.
  Update(p, 2100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(F(p).phase, 1);
  channel = 0;  // no channel component: nothing to reset
  frames = -1;
  inputUp = true;
  Update(p, 2101);
  // Division drops the fraction toward zero. An arithmetic shift would turn -1 into -1 and give
  // 2100.
  EXPECT_EQ(F(p).phaseTick, 2101);  // -1 / 2 is 0
  EXPECT_EQ(log.front(), "animation " + std::to_string(Name(0x1E49E4)));
}

// The volley leaves on the first releasing update when armed, without waiting for the phase's
// tick, here 2100 + 20 = 2120. Horizontal direction and position come from each segment, while the
// vertical part is the shared aim slope.
TEST_F(Power55Test, ArmedReleaseLaunchesOneObjectPerSegmentAlongTheSlope) {
  const uint32_t p = Holding();
  F(p).armed = 1;
  memory::StoreF32(p + kFanPowerAimSlope, 0.25f);
  inputUp = true;
  Update(p, 2100);
  instanceFloats = {0.25f, 0.75f, 0.5f};  // below, above and at the chance 0.5
  statOrder.clear();
  Update(p, 2101);
  ASSERT_EQ(launches.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    const power_testing::FanLaunchCall& l = launches[size_t(i)];
    EXPECT_EQ(l.creator, hero);
    EXPECT_EQ(l.position.x, SegmentAt(i).x);
    EXPECT_EQ(l.index, -1);
    EXPECT_EQ(l.direction.x, 0.6f);
    EXPECT_EQ(l.direction.y, 0.8f);
    EXPECT_EQ(l.direction.z, 0.25f);  // the slope, not the segment's own 0.5 + i
    EXPECT_EQ(l.a, Name(0x1E49F8) + 0x100000);
    EXPECT_EQ(l.b, Name(0x1E49FC) + 0x100000);
    EXPECT_EQ(l.kind, 44);
    EXPECT_EQ(l.name, 0x1C05A4u);
    EXPECT_EQ(velocities[size_t(i)].first, effects[size_t(i)]);
    EXPECT_EQ(velocities[size_t(i)].second.x, 0.5f * kP55TestSpeed);
    EXPECT_EQ(velocities[size_t(i)].second.y, -0.25f * kP55TestSpeed);
    EXPECT_EQ(velocities[size_t(i)].second.z, 2.0f * kP55TestSpeed);
    EXPECT_EQ(memory::LoadF32(memory::Load32(Kind(size_t(i)) + 8)), kP55TestSpeed);
    EXPECT_EQ(linked[size_t(i)], std::make_pair(effects[size_t(i)], 8.0f));
    EXPECT_EQ(stateMasks[size_t(i)], (std::vector<uint32_t>{effects[size_t(i)], 0x5, 0x38}));
  }
  EXPECT_EQ(motionAsks, 6u);  // the motion member is asked for twice per object
  // Bit 0 is set when the draw is strictly below the chance: 0.25 sets it, while 0.75 and the
  // equal 0.5 do not.
  EXPECT_EQ(memory::Load8(Kind(0) + 13), 0x41);
  EXPECT_EQ(memory::Load8(Kind(1) + 13), 0x40);
  EXPECT_EQ(memory::Load8(Kind(2) + 13), 0x40);
  // Each chance test draws first, then asks the stat anew.
  EXPECT_EQ(statOrder, (std::vector<uint32_t>{0x9D3DE, 0x93454, 0x9D3DE, 0x93454, 0x9D3DE, 0x93454}));
  EXPECT_EQ(F(p).armed, 0);
  EXPECT_EQ(F(p).phase, 2);  // half the release animation has not passed
  Update(p, 2120);
  EXPECT_EQ(launches.size(), 3u);  // the volley is spent
  EXPECT_EQ(F(p).phase, 3);
}

// The refused allocation is the second, so segment 1 is missing and the second recorded launch
// belongs to segment 2. The segment index must advance even when nothing was created.
TEST_F(Power55Test, AFailedVolleyAllocationSkipsThatSegmentAndTheVolleyGoesOn) {
  const uint32_t p = Holding();
  F(p).armed = 1;
  inputUp = true;
  Update(p, 2100);
  refused = {2};
  instanceFloats = {0.9f, 0.9f};
  Update(p, 2200);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].position.x, SegmentAt(0).x);
  EXPECT_EQ(launches[1].position.x, SegmentAt(2).x);
  EXPECT_EQ(F(p).phase, 3);  // due and launched on the same update
}

// The hold began without the marker being reached, so armed is still 0. The phase must reach its
// end all the same.
TEST_F(Power55Test, AnUnarmedReleaseLaunchesNothing) {
  const uint32_t p = Holding();
  inputUp = true;
  Update(p, 2100);
  Update(p, 2200);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(F(p).phase, 3);
}

TEST_F(Power55Test, EndingClearsTheMovementWordBeforeEndAndOtherPhasesDeleteTheInstance) {
  const uint32_t p = Create();
  F(p).phase = 3;
  F(p).base.kind = 3;
  int32_t kindAtEnd = -1;
  // The kind word is captured inside the call, because reading it after the update could not show
  // that it was cleared before the end routine ran.
  Fake<Thiscall, void(uint32_t)>(PowerTestEntry(50), [&](uint32_t self) {
    endCalls.push_back(self);
    kindAtEnd = FanPower(self).base.kind;
  });
  Update(p, 2100);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(kindAtEnd, 0);
  // Values on both sides of the valid range 0 to 3 take the default path, which destroys and frees
  // the instance instead of calling the end routine.
  for (int32_t phase : {4, -1}) {
    const uint32_t q = Create();
    F(q).phase = phase;
    freed.clear();
    Update(q, 2100);
    EXPECT_EQ(freed, std::vector<uint32_t>{q}) << phase;
    EXPECT_EQ(baseDestroyed.back(), q);
  }
  EXPECT_EQ(endCalls.size(), 1u);
}

// The channel is reset only if the hero has one, whereas the handle at +372, inside the fan that
// starts at +64, is released in both cases. Memory is freed only with flag 1, and the instance
// address is returned either way.
TEST_F(Power55Test, DestructorResetsTheChannelReleasesTheHeroHandleAndFreesOnlyWhenAsked) {
  for (const auto& [present, flags] : std::vector<std::pair<bool, uint8_t>>{{true, 1}, {false, 0}}) {
    const uint32_t p = Create();
    channel = present ? 0x5C00 : 0;
    log.clear();
    released.clear();
    freed.clear();
    // A foreign vtable is planted so the check below proves that the destructor stores its own
    // class's table again.
    F(p).base.vtable = 0x1234;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower55InstanceDeletingDestructorAt, p, flags)), p);
    EXPECT_EQ(log, present ? std::vector<std::string>{"reset"} : std::vector<std::string>{});
    EXPECT_EQ(released, std::vector<uint32_t>{p + 372});
    EXPECT_EQ(baseDestroyed.back(), p);
    EXPECT_EQ(F(p).base.vtable, kPower55InstanceVtable);
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace powers
