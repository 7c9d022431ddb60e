/*
 * Runs the routines of power61.h by their entry addresses and checks what reaches the fixture's
 * recorders. SetUp plants the constants, name words and stats the routines read, so each expected
 * number can be worked out by hand. A test creates an instance, sets the game tick and the due
 * markers, then calls Update and inspects fields and recorded calls. Random draws are queued
 * before an update, and their number has to match the particles it will emit.
 */
#include "title/powers/power61.h"
#include "title/powers/test_power60_63.h"

namespace powers {
namespace {

using guest::Thiscall;
using math::Vec3f;
using power_testing::Floats;
using power_testing::Hero10PowersFixture;

constexpr uint32_t kP61TestAnimationWord = 0x3A10, kP61TestSoundWord = 0x3A20;

class Power61Test : public Hero10PowersFixture {
 protected:
  void SetUp() override {
    Hero10PowersFixture::SetUp();
    PlantF32(0x1C0AB0, 0.625f);   // launch marker time
    PlantF32(0x1B83D4, 8.0f);     // particle reach
    PlantF32(0x1B3E48, 2.0f);     // less this
    PlantF32(0x1B4FE4, 2.5f);     // rise over the render part's height
    PlantF32(0x1B4948, 10.0f);    // kind value scale
    PlantU32(0x1E4CD0, kP61TestAnimationWord);
    PlantU32(0x1E4CD4, kP61TestSoundWord);
    // Slot 1 of the table that the constructor installs in the instance. The tests see the power
    // end through this entry, so without it a due end would have nowhere to go.
    PlantU32(kPower61InstanceVtable + 4, power_testing::PowerTestEntry(50));
    SetStat(0x932C4, 12.0f);   // speed
    SetStat(0x934CC, 3.75f);   // first kind value
    SetStat(0x714D1, 2.25f);   // second kind value
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower61CreateInstanceAt,
                                                                                     descriptor, 2, hero, 0x1111, 0x2222);
  }
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower61InstanceUpdateAt, p, 1, 2, 3, 4);
  }
  Power61Instance& P(uint32_t at) { return memory::Ref<Power61Instance>(at); }
};

TEST_F(Power61Test, TheDescriptorIsPower61OfHero10) {
  ExpectHero10Descriptor(kPower61ConstructAt, 61, kPower61Vtable, 0x1B59BC, 0x1C0B00, 0x1C0B0C);
}

// Follows one charge from creation to its end. The particle count starts at 10 and grows by 6 an
// update: 10, 16, 22, leaving 28 for an update that never comes because the bolt is launched
// first.
TEST_F(Power61Test, ParticlesGrowEachChargingUpdateAndTheMarkerLaunchesTheBoltFromTheHand) {
  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated.back(), 124u);
  EXPECT_EQ(groupRefs, std::vector<uint32_t>{p + 60});
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{kP61TestAnimationWord, kP61TestAnimationWord, 1, 0x802}}));
  EXPECT_EQ(blends, std::vector<float>{0.375f});
  EXPECT_EQ(P(p).animation, power_testing::kHero10Clip);
  EXPECT_EQ(P(p).endTick, 2030);
  EXPECT_EQ(markerTimes, std::vector<float>{0.625f});
  EXPECT_EQ(P(p).marker, 0x10001u);
  EXPECT_EQ(P(p).particles, 10);
  EXPECT_EQ(sounds, std::vector<uint32_t>{kP61TestSoundWord + 0x100000});
  EXPECT_EQ(P(p).base.vtable, kPower61InstanceVtable);

  // Each particle: three global draws spread to 2r - 1 (0.5, 0, -0.5), times 8 x 0.5 - 2.
  InstanceFloats(10 + 16 + 22, 0.5f);
  const std::vector<size_t> counts{10, 16, 22};
  for (int k = 0; k < 3; ++k) {
    // The marker falls due in the third update, which still emits its full 22 particles; the
    // launch does not cut that update short.
    if (k == 2) due = {P(p).marker};
    emits.clear();
    Update(p);
    ASSERT_EQ(emits.size(), counts[size_t(k)]) << k;
    for (const auto& e : emits) {
      EXPECT_EQ(e.def, 0x44E6D0u);
      EXPECT_EQ(Floats(e.position), (std::vector<float>{1.0f, 0.0f, -1.0f}));
      // The velocity is the position negated, so a particle starts off the group's origin and
      // heads back to it. That makes the stream converge.
      EXPECT_EQ(Floats(e.velocity), (std::vector<float>{-1.0f, 0.0f, 1.0f}));
    }
  }
  EXPECT_EQ(normalized.size(), 48u);
  EXPECT_EQ(Floats(normalized[0]), (std::vector<float>{0.5f, 0.0f, -0.5f}));
  EXPECT_EQ(P(p).particles, 28);
  ASSERT_EQ(transforms.size(), 3u);
  // The group is moved to node 0 at (3, 5, 7) and turned along the facing (0, 1, 0) again in each
  // update, so it follows the hand.
  for (const auto& t : transforms)
    EXPECT_EQ(t, (std::vector<float>{float(p + 60), 3.0f, 5.0f, 7.0f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(begun, (std::vector<uint32_t>{p + 60, p + 60, p + 60}));
  EXPECT_EQ(ended, (std::vector<uint32_t>{0x305, 0x305, 0x305}));

  // The bolt: x and y of node 0, the height from the render part; along the facing.
  ASSERT_EQ(bolts.size(), 1u);
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_EQ(bolts[0].creator, hero);
  // Only x and y come from the node. The height is 42.5, the planted rise of 2.5 over a render
  // part at 40, not the node's 7.
  EXPECT_EQ(Floats(bolts[0].position), (std::vector<float>{3.0f, 5.0f, 42.5f}));
  EXPECT_EQ(Floats(bolts[0].direction), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(bolts[0].kind, 52);
  EXPECT_EQ(bolts[0].name, 0x1C0B34u);
  const uint32_t e = bolts[0].block;
  const uint32_t kind = memory::Load32(e + 88), record = memory::Load32(kind + 8);
  EXPECT_EQ(memory::LoadF32(record + 8), 8.0f);
  EXPECT_EQ(memory::LoadF32(record), 12.0f);
  ASSERT_EQ(velocities.size(), 1u);
  EXPECT_EQ(velocities[0].first, e);
  EXPECT_EQ(Floats(velocities[0].second), (std::vector<float>{12.0f, 6.0f, 3.0f}));
  EXPECT_EQ(memory::Load32(kind + 24), 37u);  // 3.75 x 10, truncated
  EXPECT_EQ(memory::Load32(kind + 20), 22u);  // 2.25 x 10, truncated
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(statLevels, (std::vector<int32_t>{2, 2, 2}));

  // Launched: one update to phase 2, then waiting for the end time, without particles.
  emits.clear();
  // The update after the launch just steps the phase from 1 to 2. The end time is compared from
  // the next update on, where 2029 is still early and 2030, equal to endTick, ends the power.
  Update(p);
  EXPECT_EQ(P(p).phase, 2);
  state::GameTick = 2029;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2030;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(bolts.size(), 1u);
}

TEST_F(Power61Test, ARefusedBoltIsSkippedButTheLaunchStillEndsTheCharge) {
  const uint32_t p = Create();
  InstanceFloats(10, 0.5f);
  // Set after Create, since the instance needs an allocation too; from here it is the bolt's block
  // that is refused.
  failAllocations = true;
  due = {P(p).marker};
  Update(p);
  EXPECT_TRUE(bolts.empty());
  EXPECT_TRUE(velocities.empty());
  EXPECT_EQ(P(p).phase, 1);
  // Phase and marker change although no bolt exists, so the power cannot try the launch again and
  // goes on to its normal end.
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(emits.size(), 10u);
}

TEST_F(Power61Test, AChargeWithoutItsMarkerEndsAtTheAnimationsEnd) {
  struct Case {
    uint32_t clip;
    int32_t tick;  // of the update
    bool ends;
  };
  // Without a clip endTick is 1999, one before the creation tick, so the first update already ends
  // the power. With one, 2029 and 2030 lie on either side of the end.
  for (const Case& k : {Case{0, 2000, true}, Case{power_testing::kHero10Clip, 2029, false},
                        Case{power_testing::kHero10Clip, 2030, true}}) {
    clip = k.clip;
    markerTimes.clear();
    endCalls.clear();
    emits.clear();
    state::GameTick = 2000;
    const uint32_t p = Create();
    EXPECT_EQ(P(p).endTick, k.clip ? 2030 : 1999);
    EXPECT_EQ(markerTimes.size(), k.clip ? 1u : 0u);  // nothing to mark without the animation
    InstanceFloats(10, 0.5f);
    state::GameTick = k.tick;
    Update(p);
    EXPECT_EQ(endCalls, k.ends ? std::vector<uint32_t>{p} : std::vector<uint32_t>{}) << k.clip << " " << k.tick;
    // The phase stays 0 even when the power ends: a charge that misses its marker stops directly,
    // without passing through phases 1 and 2.
    EXPECT_EQ(P(p).phase, 0);
    EXPECT_EQ(emits.size(), k.clip ? 10u : 0u);
    // The case without a clip emits nothing and leaves its ten draws queued; they would otherwise
    // reach the next case.
    instanceFloats.clear();
  }
}

TEST_F(Power61Test, EndPowerWhenDueEndsOnceTheEndTimeIsReached) {
  struct Case {
    int32_t end;
    bool ends;
    int32_t result;  // when not ended
  };
  for (const Case& k : {Case{1990, true, 0}, Case{2000, true, 0}, Case{2007, false, -7}}) {
    endCalls.clear();
    const uint32_t p = Alloc(124);
    // A bare instance with just a table and an end time is enough, as those are the fields this
    // routine needs.
    memory::Store32(p, instanceTable);
    P(p).endTick = k.end;
    const int32_t r = Call<Thiscall, int32_t(uint32_t)>(kEndPowerWhenDueAt, p);
    EXPECT_EQ(endCalls, k.ends ? std::vector<uint32_t>{p} : std::vector<uint32_t>{}) << k.end;
    // The result is the current tick minus the end time, 2000 - 2007 = -7. After an end it has no
    // defined meaning here, so it is not compared.
    if (!k.ends) EXPECT_EQ(r, k.result);
  }
}

TEST_F(Power61Test, TheDestructorGivesBackTheParticleGroup) {
  // Bit 0 of the flags decides whether the memory is freed. The group release and the base
  // destructor must happen in both cases, once each.
  for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
    freed.clear();
    baseDestroyed.clear();
    groupReleases.clear();
    const uint32_t p = Create();
    P(p).base.vtable = 0x5A5A5A5A;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower61InstanceDeletingDestructorAt, p, flags)), p);
    EXPECT_EQ(groupReleases, std::vector<uint32_t>{p + 60});
    EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

TEST_F(Power61Test, AnUnknownPhaseEndsThePower) {
  const uint32_t p = Create();
  P(p).phase = 3;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
