/*
 * Drives power 63 through its guest entry points and checks what it asks of the rest of the game.
 * The fixture's fakes record searches, sounds, particles, bolts and releases in lists, while
 * planted constants make the expected numbers easy to work out by hand. Each test creates an
 * instance, sets the clock, the due markers and the queued random draws, then calls the update and
 * compares the lists. Draws are used up in order, so a test must queue as many as the updates it
 * makes will take.
 */
#include "title/powers/power63.h"
#include "title/powers/test_power60_63.h"

namespace powers {
namespace {

using guest::Thiscall;
using math::Vec3f;
using power_testing::Floats;
using power_testing::Hero10PowersFixture;
using power_testing::PowerTestEntry;

constexpr uint32_t kP63TestAnimationWord = 0x3C10, kP63TestSoundWord = 0x3C20;

// Adds to the shared hero 10 fixture the constants, stats and target this power reads, and records
// where the hero is told to face.
class Power63Test : public Hero10PowersFixture {
 protected:
  void SetUp() override {
    Hero10PowersFixture::SetUp();
    PlantF32(0x1C0A20, 0.625f);  // launch marker time
    PlantF32(0x1B80A4, 7.0f);    // search arguments
    PlantF32(0x1B4A58, 9.0f);
    PlantF32(0x1B4FD4, 2.0f);    // particle distance
    PlantF32(0x1B4990, 0.5f);    // share of the target's height aimed at
    PlantU32(0x1E4C88, kP63TestAnimationWord);
    PlantU32(0x1E4C8C, kP63TestSoundWord);
    PlantU32(kPower63InstanceVtable + 4, PowerTestEntry(50));
    // These two words are the exclude mask in force before the power starts. They share no bits
    // with the power's own 0x20200 and 0x20, so the pushed mask shows whether both sources were
    // kept.
    PlantU32(0x3189B0, 0x1000);
    PlantU32(0x3189B4, 0x4);
    memory::Store8(hero + 978, 1);
    SetStat(0x932C4, 12.0f);  // speed
    SetStat(0x93454, 0.3f);   // chance of the flag
    // Slot 47 of the object table is the facing call the charging update makes on the hero.
    // Entries are 4 bytes wide, hence the factor.
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(65));
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        PowerTestEntry(65), [this](uint32_t o, uint32_t word, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(word, 0u);
          pointedAt.push_back({x, y, z});
        });
    target = MakeObject(11.0f, 13.0f, 17.0f);
    // With the planted share of 0.5 this height lifts the aim by 3, from z 17 to 20.
    memory::StoreF32(target + power_testing::kObjHeight, 6.0f);
  }
  // The last two values are the position and heading, which the constructor ignores; they only
  // have to be passed in the right places.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower63CreateInstanceAt,
                                                                                     descriptor, 4, hero, 0x1111, 0x2222);
  }
  // The numbers 1 to 4 are fillers for arguments the update does not use.
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower63InstanceUpdateAt, p, 1, 2, 3, 4);
  }
  Power63Instance& P(uint32_t at) { return memory::Ref<Power63Instance>(at); }

  uint32_t target = 0;
  std::vector<std::vector<float>> pointedAt;
};

TEST_F(Power63Test, TheDescriptorIsPower63OfHero10) {
  ExpectHero10Descriptor(kPower63ConstructAt, 63, kPower63Vtable, 0x1BB31C, 0x1C0A70, 0x1C0A7C);
}

TEST_F(Power63Test, TheTargetIsChosenOnceAtTheStart) {
  // Results are keyed by the search argument that differs between the two calls, 16 and then 2.
  found[2] = target;  // only the second search finds it
  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 124u);
  EXPECT_EQ(P(p).base.vtable, kPower63InstanceVtable);
  EXPECT_EQ(groupRefs, std::vector<uint32_t>{p + 64});
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{kP63TestAnimationWord, kP63TestAnimationWord, 1, 0x802}}));
  EXPECT_EQ(blends, std::vector<float>{0.375f});
  EXPECT_EQ(P(p).endTick, 2030);
  EXPECT_EQ(markerTimes, std::vector<float>{0.625f});
  EXPECT_EQ(P(p).marker, 0x10001u);
  // The planted 0x1000 and 0x4 combined with the power's 0x20200 and 0x20.
  EXPECT_EQ(pushedMasks, (std::vector<std::vector<uint32_t>>{{0x21200, 0x24}}));
  ASSERT_EQ(searches.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(searches[k].owner, hero);
    EXPECT_EQ((std::vector<float>{searches[k].a, searches[k].b, searches[k].range}),
              (std::vector<float>{0.0f, 7.0f, 9.0f}));
    EXPECT_EQ((std::vector<uint32_t>{searches[k].d, searches[k].turn, searches[k].e, searches[k].f, searches[k].g}),
              (std::vector<uint32_t>{1, 1, 0, k ? 2u : 16u, 0}));
  }
  // One push and one pop around both searches, so the mask is not left in force.
  EXPECT_EQ(calls, (std::vector<std::string>{"push", "pop"}));
  EXPECT_EQ(P(p).target, target);
  EXPECT_EQ(sounds, std::vector<uint32_t>{kP63TestSoundWord + 0x100000});

  // A target that comes into reach later is not considered.
  found[16] = MakeObject();
  // One draw for the distance of each of the ten particles in a single charging update.
  InstanceFloats(10, 0.5f);
  Update(p);
  EXPECT_EQ(searches.size(), 2u);
  EXPECT_EQ(P(p).target, target);
}

TEST_F(Power63Test, ChargingConvergesParticlesAndPointsTheHeroUntilTheMarkerLaunchesAtTheTarget) {
  found[16] = target;
  const uint32_t p = Create();
  // Two updates at ten draws each.
  InstanceFloats(20, 0.5f);
  Update(p);
  Update(p);
  ASSERT_EQ(emits.size(), 20u);
  // (0.5, 0, -0.5) x 2 x (1 + 0.5), converging on the hand.
  for (const auto& e : emits) {
    EXPECT_EQ(e.def, 0x44E678u);
    EXPECT_EQ(Floats(e.position), (std::vector<float>{1.5f, 0.0f, -1.5f}));
    EXPECT_EQ(Floats(e.velocity), (std::vector<float>{-1.5f, 0.0f, 1.5f}));
  }
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0], (std::vector<float>{float(p + 64), 3.0f, 5.0f, 7.0f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(ended, (std::vector<uint32_t>{0x305, 0x305}));
  // The hero is pointed at the target's plain position, z 17, and not at the raised aim point the
  // bolt uses.
  EXPECT_EQ(pointedAt, (std::vector<std::vector<float>>{{11.0f, 13.0f, 17.0f}, {11.0f, 13.0f, 17.0f}}));

  // The marker: particles once more, no pointing, and the bolt at the target's middle.
  due = {P(p).marker};
  // The launching update takes eleven draws: ten for the particles and then one for the bolt's
  // flag, queued separately as 0.2 against a chance of 0.3.
  InstanceFloats(10, 0.5f);
  instanceFloats.push_back(0.2f);  // below the chance
  // Emptied so that the count below covers this update alone: ten particle directions and one aim,
  // with the aim last.
  normalized.clear();
  Update(p);
  EXPECT_EQ(emits.size(), 30u);
  EXPECT_EQ(pointedAt.size(), 2u);
  EXPECT_EQ(P(p).marker, 0u);
  ASSERT_EQ(bolts.size(), 1u);
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_EQ(bolts[0].creator, hero);
  EXPECT_EQ(Floats(bolts[0].position), (std::vector<float>{3.0f, 5.0f, 7.0f}));
  // G - P = (11, 13, 17 + 0.5 x 6) - (3, 5, 7), normalised (the fake leaves it).
  ASSERT_EQ(normalized.size(), 11u);
  EXPECT_EQ(Floats(normalized.back()), (std::vector<float>{8.0f, 8.0f, 13.0f}));
  EXPECT_EQ(Floats(bolts[0].direction), (std::vector<float>{8.0f, 8.0f, 13.0f}));
  EXPECT_EQ(bolts[0].kind, 51);
  EXPECT_EQ(bolts[0].name, 0x1C0AA4u);
  const uint32_t e = bolts[0].block, kind = memory::Load32(e + 88), record = memory::Load32(kind + 8);
  EXPECT_EQ(memory::LoadF32(record + 8), 8.0f);
  EXPECT_EQ(memory::LoadF32(record), 12.0f);
  ASSERT_EQ(velocities.size(), 1u);
  EXPECT_EQ(velocities[0].first, e);
  // The speed stat 12 times the motion's vector (1, 0.5, 0.25), which shows that the stat was
  // stored before it was used as the factor.
  EXPECT_EQ(Floats(velocities[0].second), (std::vector<float>{12.0f, 6.0f, 3.0f}));
  EXPECT_EQ(memory::Load8(kind + 13), 1u);
  // The side bits of the high word: 0x1E cleared, 8 set.
  EXPECT_EQ(stateMasks, (std::vector<std::vector<uint32_t>>{{e, 0x11, 0xE9}}));
  // Launching clears the marker but does not change the phase; only the clock does that.
  EXPECT_EQ(P(p).phase, 0);

  // Launched: nothing more until two ticks before the end.
  emits.clear();
  Update(p);
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(pointedAt.size(), 2u);
  // Two ticks before the end tick of 2030. This update only changes the phase, and the end call
  // follows on the next one.
  state::GameTick = 2028;
  Update(p);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_TRUE(endCalls.empty());
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power63Test, WithoutATargetTheBoltFliesAlongTheFacing) {
  // No search result is planted, so both searches fail and the handle holds 0.
  const uint32_t p = Create();
  EXPECT_EQ(P(p).target, 0u);
  due = {P(p).marker};
  InstanceFloats(10, 0.5f);
  // Equal to the planted chance, which tests that the comparison is strict: the flag must stay
  // off.
  instanceFloats.push_back(0.3f);  // not below the chance
  Update(p);
  EXPECT_TRUE(pointedAt.empty());
  ASSERT_EQ(bolts.size(), 1u);
  // The facing reaches the bolt as it was computed, without the height share or a subtraction of
  // the hand.
  EXPECT_EQ(Floats(bolts[0].direction), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(normalized.size(), 10u);  // only the particles' directions
  EXPECT_EQ(memory::Load8(memory::Load32(bolts[0].block + 88) + 13), 0u);
}

TEST_F(Power63Test, ARefusedBoltIsSkippedAndTheParticlesStop) {
  found[16] = target;
  const uint32_t p = Create();
  due = {P(p).marker};
  InstanceFloats(10, 0.5f);
  // Switched on only after the instance exists, since that needs an allocation of its own. Ten
  // draws suffice because the launch returns before the flag's draw.
  failAllocations = true;
  Update(p);
  EXPECT_TRUE(bolts.empty());
  EXPECT_TRUE(stateMasks.empty());
  // The marker is used up even though no bolt was made, so the next update neither retries nor
  // emits.
  EXPECT_EQ(P(p).marker, 0u);
  emits.clear();
  Update(p);
  EXPECT_TRUE(emits.empty());
}

TEST_F(Power63Test, ThePowerEndsTwoTicksBeforeTheAnimationLaunchedOrNot) {
  struct Case {
    uint32_t clip;
    int32_t tick;
    int32_t phase;  // after the update
  };
  // The first two cases stand on either side of 2030 - 2 = 2028. The third has no clip, so the
  // first update at the starting tick already changes the phase.
  for (const Case& k : {Case{power_testing::kHero10Clip, 2027, 0}, Case{power_testing::kHero10Clip, 2028, 1},
                        Case{0, 2000, 1}}) {
    clip = k.clip;
    markerTimes.clear();
    endCalls.clear();
    emits.clear();
    // Updates that end the power take no draws, so leftovers from an earlier case have to be
    // removed.
    instanceFloats.clear();
    state::GameTick = 2000;
    const uint32_t p = Create();
    EXPECT_EQ(markerTimes.size(), k.clip ? 1u : 0u);  // nothing to mark without the animation
    InstanceFloats(10, 0.5f);
    state::GameTick = k.tick;
    Update(p);
    EXPECT_EQ(P(p).phase, k.phase) << k.clip << " " << k.tick;
    EXPECT_EQ(emits.size(), k.phase == 0 ? 10u : 0u);
    EXPECT_TRUE(endCalls.empty());
    // Needed only by the case at tick 2027, which charges a second time; the other two make their
    // end call here.
    InstanceFloats(10, 0.5f);
    Update(p);
    EXPECT_EQ(endCalls.size(), k.phase == 1 ? 1u : 0u);
  }
}

TEST_F(Power63Test, TheDestructorLetsGoOfTheTargetAndGivesBackTheParticleGroup) {
  found[16] = target;
  for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
    freed.clear();
    baseDestroyed.clear();
    groupReleases.clear();
    released.clear();
    const uint32_t p = Create();
    // The table field is spoiled on purpose. The destructor is entered by its address and stores
    // its own table before anything else, so the old value must not matter.
    P(p).base.vtable = 0x5A5A5A5A;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower63InstanceDeletingDestructorAt, p, flags)), p);
    EXPECT_EQ(released, std::vector<uint32_t>{p + 60});
    EXPECT_EQ(P(p).target, 0u);
    EXPECT_EQ(groupReleases, std::vector<uint32_t>{p + 64});
    EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
    // Everything above is released for both flag values; only bit 0 adds the freeing of the
    // instance.
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace powers
