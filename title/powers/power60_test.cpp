/*
 * Drives power 60 through its guest entry points against the fixture's fakes for search, cast,
 * damage, sound and particles, and checks what those recorded. A test builds an instance with
 * Create, lists the reached markers in `due` and the random draws in `instanceFloats`, then runs
 * Update and reads the instance back through P. Draws are consumed in the order the power asks for
 * them, so the queue has to be filled as strike chances, gathering, burst. The planted image
 * floats are exact in binary, which lets positions and velocities be compared without a tolerance.
 */
#include "title/powers/power60.h"
#include "title/powers/test_power60_63.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::EmitCall;
using power_testing::Floats;
using power_testing::Hero10PowersFixture;

// Four distinct words, so a swapped animation, start, strike or hit name shows up in the recorded
// calls. The sound checks expect the word plus 0x100000: 0x3B20 becomes 0x103B20.
constexpr uint32_t kP60TestAnimationWord = 0x3B10, kP60TestStartWord = 0x3B20, kP60TestStrikeWord = 0x3B30,
                   kP60TestHitWord = 0x3B40;
// Particle definitions by which the emits are told apart. kP60TestGatherSecond comes from the
// gathering and from the burst alike, so the order check between the two uses kP60TestGather and
// kP60TestBurst.
constexpr uint32_t kP60TestRing = 0x44E570, kP60TestGather = 0x44E410, kP60TestGatherSecond = 0x44E468,
                   kP60TestBurst = 0x44E4C0, kP60TestSpark = 0x44E518;

class Power60Test : public Hero10PowersFixture {
 protected:
  void SetUp() override {
    Hero10PowersFixture::SetUp();
    // The marker times 0.5, 0.25 and 0.75 differ, so markerTimes reveals which constant a marker
    // was made from.
    for (const auto& [a, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1C08F8, 0.5f},   {0x1C08F4, 0.25f},  {0x1C08FC, 0.75f},  // strike, burst, release
             {0x1B83D4, 7.0f},   {0x1B49E8, 9.0f},                       // searches
             {0x1B4994, 0.5f},   {0x1B47FC, 11.0f},                      // size factor, cast value
             {0x1B4990, 0.5f},   {0x1B4948, 3.0f},                       // ring height, ring speed
             {0x1B4E60, 6.0f},   {0x1B4960, 1.0f},                       // gathering distance
             {0x1B3E48, 2.0f},   {0x1B4A58, 4.0f},                       // burst radius, rise
             {0x1B49E0, 6.0f},   {0x1B4788, 1.0f}})                      // burst sparks
      PlantF32(a, v);
    PlantU32(0x1E4BFC, kP60TestAnimationWord);
    PlantU32(0x1E4C00, kP60TestStartWord);
    PlantU32(0x1E4C04, kP60TestStrikeWord);
    PlantU32(0x1E4C08, kP60TestHitWord);
    PlantU32(kPower60InstanceVtable + 4, power_testing::PowerTestEntry(50));
    // Start values of the two mask words. The strike test expects them with one more bit set:
    // 0x1000 as 0x1200 and 0x4 as 0x24.
    PlantU32(0x3189B0, 0x1000);
    PlantU32(0x3189B4, 0x4);
    // With the ring height factor of 0.5 this lifts the ring by 8 x 0.5 = 4, from the hero's 30 to
    // 34.
    memory::StoreF32(hero + power_testing::kObjHeight, 8.0f);
    referenceHeight = 4.0f;
    // A spread of 0.5 puts the maximum damage at 1.5 times the minimum: 8 gives 12, 6 gives 9.
    SetStat(0x9338C, 0.5f);   // spread
    // A draw below 0.3 selects the second kind, seen as bit 0x800 in the damage kind; draws of 0.5
    // and 0.9 leave that bit clear.
    SetStat(0x93454, 0.3f);   // chance of the second kind
    SetStat(0x932EC, 4.0f);   // size
    // Ring angles show in the velocities: cos gives the angle, sin its negative.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return double(a);
    });
    // The sine does not record, so `angles` gains one entry per ring particle and not two.
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return -double(a); });
  }
  uint32_t Create() {
    // Position 0x1111 and heading 0x2222 appear in no expectation, so code that used them in place
    // of the hero's own pose would fail the checks.
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower60CreateInstanceAt,
                                                                                     descriptor, 3, hero, 0x1111, 0x2222);
  }
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower60InstanceUpdateAt, p, 1, 2, 3, 4);
  }
  Power60Instance& P(uint32_t at) { return memory::Ref<Power60Instance>(at); }
  // The instance floats of one burst: per round the height share and the rise, and on odd
  // rounds the spark distance.
  void BurstFloats() {
    // 250 draws in all: 100 rounds of two, plus one more in 50 odd rounds. A draw too many or too
    // few would shift the values that follow it.
    for (int k = 0; k < 100; ++k) {
      instanceFloats.push_back(0.5f);
      instanceFloats.push_back(0.25f);
      if (k & 1) instanceFloats.push_back(0.5f);
    }
  }
  size_t IndexOf(uint32_t def) const {
    // A definition that was not emitted yields emits.size(), which is greater than the index of
    // anything that was.
    for (size_t i = 0; i < emits.size(); ++i)
      if (emits[i].def == def) return i;
    return emits.size();
  }

  std::vector<int32_t> angles;
};

TEST_F(Power60Test, TheDescriptorIsPower60OfHero10) {
  ExpectHero10Descriptor(kPower60ConstructAt, 60, kPower60Vtable, 0x1C093C, 0x1C0944, 0x1C0950);
}

TEST_F(Power60Test, RandomDirectionSpreadsThreeGlobalDrawsAndNormalisesThemInPlace) {
  for (uint32_t at : {kPower60RandomDirectionAt, kPower62RandomDirectionAt}) {
    // Both records still hold the first copy's results, so they are reset before the second copy
    // runs.
    normalized.clear();
    globalDraws = 0;
    const uint32_t out = Alloc(12);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(at, out)), out);
    EXPECT_EQ(globalDraws, 3u);
    ASSERT_EQ(normalized.size(), 1u);
    // x, y, z in draw order: r x 2 - 1.
    EXPECT_EQ(Floats(normalized[0]), (std::vector<float>{0.5f, 0.0f, -0.5f}));
    // The faked normalise records its input and leaves the length at about 0.71. Draws of 0.75,
    // 0.5 and 0.25 give 0.5, 0 and -0.5.
    EXPECT_EQ(Floats(memory::Ref<Vec3f>(out)), (std::vector<float>{0.5f, 0.0f, -0.5f}));
  }
}

TEST_F(Power60Test, GatheringGrowsByFiveEachChargingUpdate) {
  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 76u);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{kP60TestAnimationWord, kP60TestAnimationWord, 1, 0x802}}));
  EXPECT_EQ(blends, std::vector<float>{0.375f});
  EXPECT_EQ(P(p).endTick, 2030);
  EXPECT_EQ(markerTimes, (std::vector<float>{0.5f, 0.25f}));  // strike, then burst
  // Handles count up in the order the markers are made: strike 0x10001, burst 0x20001 and, after
  // the strike, release 0x30001.
  EXPECT_EQ(P(p).marker, 0x10001u);
  EXPECT_EQ(P(p).burstMarker, 0x20001u);
  EXPECT_EQ(P(p).base.kind, 0);
  EXPECT_EQ(sounds, std::vector<uint32_t>{kP60TestStartWord + 0x100000});

  for (int32_t n : {40, 45, 50}) {
    EXPECT_EQ(P(p).gathering, n);
    emits.clear();
    // One distance draw per particle and two particles per pair, so a count of 40 takes 80 draws.
    InstanceFloats(size_t(2 * n), 0.5f);
    Update(p);
    ASSERT_EQ(emits.size(), size_t(2 * n));
    // O = (0.5, 0, -0.5) x (6 x 0.5 - 1); the first set sits half a unit higher.
    EXPECT_EQ(emits[0].def, kP60TestGather);
    // The distance is 6 x 0.5 - 1 = 2, so O is (1, 0, -1). The start is the hero's (10, 20, 30)
    // minus O, plus the half unit of height; the velocity is O itself and carries the particle
    // back towards the hero.
    EXPECT_EQ(Floats(emits[0].position), (std::vector<float>{9.0f, 20.0f, 31.5f}));
    EXPECT_EQ(Floats(emits[0].velocity), (std::vector<float>{1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(emits[1].def, kP60TestGatherSecond);
    EXPECT_EQ(Floats(emits[1].position), (std::vector<float>{9.0f, 20.0f, 31.0f}));
    EXPECT_EQ(Floats(emits[1].velocity), (std::vector<float>{1.0f, 0.0f, -1.0f}));
  }
  EXPECT_EQ(P(p).gathering, 55);
  EXPECT_EQ(P(p).phase, 0);
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(endCalls.empty());

  // With its markers the charge outlasts the animation's time until the strike comes.
  for (int32_t tick : {2030, 2031, 9000}) {
    state::GameTick = tick;
    InstanceFloats(size_t(2 * P(p).gathering), 0.5f);
    Update(p);
  }
  EXPECT_EQ(P(p).phase, 0);
  // Three more updates take 55 to 70: a charge that still waits for its marker keeps growing at
  // and after the end time.
  EXPECT_EQ(P(p).gathering, 70);
  EXPECT_TRUE(endCalls.empty());
}

// Both markers are reached on one update, which pins down the order of the work. The target also
// stands among the swept objects, to prove that the sweep does not hit it a second time.
TEST_F(Power60Test, TheStrikeHitsTheTargetOnceSweepsTheRestRingsAndTheBurstFollowsOnTheSameUpdate) {
  const uint32_t p = Create();
  const uint32_t t = MakeObject(), a = MakeObject(), b = MakeObject();
  found[2] = t;  // only the second search finds it
  met = {a, t, b};
  P(p).base.random = 0x1BF1E9;  // the first ring step gives 0xFFFE1234
  due = {P(p).marker, P(p).burstMarker};
  instanceFloats = {0.2f, 0.5f, 0.1f};  // chance draws: target, then a, then b
  InstanceFloats(80, 0.5f);
  BurstFloats();
  Update(p);

  EXPECT_EQ(markerTimes, (std::vector<float>{0.5f, 0.25f, 0.75f}));
  EXPECT_EQ(P(p).marker, 0x30001u);  // now the release marker
  // This is 3 from the strike until the release marker; it is 0 during the charge and returns to 0
  // with recovery.
  EXPECT_EQ(P(p).base.kind, 3);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(P(p).bursting, 1);
  EXPECT_EQ(P(p).burstMarker, 0u);
  EXPECT_EQ(sounds, (std::vector<uint32_t>{kP60TestStartWord + 0x100000, kP60TestStrikeWord + 0x100000}));

  // The two searches are alike but for f, 16 first and then 2; the first comes back empty and the
  // second supplies t.
  ASSERT_EQ(searches.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(searches[k].owner, hero);
    EXPECT_EQ((std::vector<float>{searches[k].a, searches[k].b, searches[k].range}),
              (std::vector<float>{0.0f, 7.0f, 9.0f}));
    EXPECT_EQ((std::vector<uint32_t>{searches[k].d, searches[k].turn, searches[k].e, searches[k].f, searches[k].g}),
              (std::vector<uint32_t>{0, 1, 0, k ? 2u : 16u, 0}));
  }
  EXPECT_EQ(pushedMasks, (std::vector<std::vector<uint32_t>>{{0x1200, 0x24}}));
  // The pushed masks have to be in force during the cast and taken off after it, so the order of
  // the calls is checked and not just their number.
  EXPECT_EQ(calls, (std::vector<std::string>{"push", "cast", "pop"}));
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, kP60TestHitWord + 0x100000);
  EXPECT_EQ((std::vector<float>{soundsAt[0].x, soundsAt[0].y, soundsAt[0].z, soundsAt[0].volume}),
            (std::vector<float>{3.0f, 5.0f, 7.0f, 1.0f}));

  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(Floats(casts[0].from), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(casts[0].heading, 0x2345u);
  EXPECT_EQ(casts[0].radius, 2.0f);  // size 4 x 0.5
  EXPECT_EQ(casts[0].value, 11.0f);
  EXPECT_EQ((std::vector<uint32_t>{casts[0].a, casts[0].category, casts[0].filter, casts[0].d, casts[0].e,
                                   casts[0].f}),
            (std::vector<uint32_t>{0, 18, 0, 0, 0, 0}));
  EXPECT_EQ(casts[0].corridor, 0.0f);
  // The list the cast returned must be given back once, or it would stay held after the strike.
  EXPECT_EQ(released, std::vector<uint32_t>{castLists[0]});

  // The target once with the first amount (8, x 1.5), the others with the second (6, x 1.5).
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_EQ(damage[0].target, t);
  EXPECT_EQ((std::vector<float>{damage[0].minimum, damage[0].maximum}), (std::vector<float>{8.0f, 12.0f}));
  EXPECT_EQ(damage[0].kind, 0x20000801u);
  EXPECT_EQ(damage[1].target, a);
  EXPECT_EQ((std::vector<float>{damage[1].minimum, damage[1].maximum}), (std::vector<float>{6.0f, 9.0f}));
  EXPECT_EQ(damage[1].kind, 0x8020080u);
  EXPECT_EQ(damage[2].target, b);
  EXPECT_EQ(damage[2].kind, 0x8020880u);
  for (const auto& d : damage) EXPECT_EQ(d.attacker, hero);
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{t, hero, descriptor + 260},
                                                       {a, hero, descriptor + 260},
                                                       {b, hero, descriptor + 260}}));

  // The ring: 500 particles from the hero raised by half its height, angles from the
  // instance's generator modulo 0xFFFE.
  const std::vector<EmitCall> ring = EmitsOf(kP60TestRing);
  ASSERT_EQ(ring.size(), 500u);
  ASSERT_EQ(angles.size(), 500u);
  // A high half of 0xFFFE wraps to 0 under modulo 0xFFFE; modulo 0xFFFF or a plain 16-bit mask
  // would leave it at 0xFFFE.
  EXPECT_EQ(angles[0], 0);
  uint32_t state = 0x1BF1E9;
  for (size_t k = 0; k < 500; ++k) {
    state = state * 1664525u + 1013904223u;
    EXPECT_EQ(angles[k], int32_t((state >> 16) % 0xFFFE)) << k;
    EXPECT_EQ(Floats(ring[k].position), (std::vector<float>{10.0f, 20.0f, 34.0f}));
    EXPECT_EQ(Floats(ring[k].velocity), (std::vector<float>{float(angles[k]) * 3.0f, -float(angles[k]) * 3.0f, 0.0f}));
  }
  // The state has moved by exactly 500 steps: the ring advances it, while the faked float draws
  // leave it alone.
  EXPECT_EQ(P(p).base.random, state);

  // Strike first, then the gathering, then the burst on this same update.
  EXPECT_EQ(IndexOf(kP60TestRing), 0u);
  // IndexOf would rank a missing burst last as well, so the count of 100 that follows is what
  // proves it was emitted.
  EXPECT_LT(IndexOf(kP60TestGather), IndexOf(kP60TestBurst));
  EXPECT_EQ(EmitsOf(kP60TestBurst).size(), 100u);
  EXPECT_EQ(EmitsOf(kP60TestSpark).size(), 50u);
  EXPECT_EQ(P(p).gathering, 45);
  // All 333 draws are used: 3 chances, 80 for the gathering and 250 for the burst.
  EXPECT_TRUE(instanceFloats.empty());
}

// Finding no target drops the hit sound and the larger damage amount, yet the sweep and the change
// to phase 1 go ahead.
TEST_F(Power60Test, WithoutATargetTheSweepStillDamagesEveryObjectItMeets) {
  const uint32_t p = Create();
  const uint32_t a = MakeObject(), b = MakeObject();
  met = {a, b};
  due = {P(p).marker};
  instanceFloats = {0.9f, 0.9f};
  InstanceFloats(80, 0.5f);
  Update(p);
  EXPECT_EQ(searches.size(), 2u);
  EXPECT_TRUE(soundsAt.empty());
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, a);
  EXPECT_EQ(damage[1].target, b);
  EXPECT_EQ(damage[0].kind, 0x8020080u);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(P(p).bursting, 0);
}

TEST_F(Power60Test, TheBurstRisesAroundTheHeroAndTheReleaseMarkerLeadsToTheEnd) {
  const uint32_t p = Create();
  // Phase 1 is set by hand and `bursting` stays 0, yet 250 particles follow: the released phase
  // emits the burst whatever the flag says.
  P(p).phase = 1;
  P(p).base.kind = 3;
  BurstFloats();
  Update(p);
  ASSERT_EQ(emits.size(), 250u);
  // V = (0.5, 0, -0.5) x 2; height 4 + (7 - 4) x 0.5; rise 4 x 0.25.
  EXPECT_EQ(emits[0].def, kP60TestBurst);
  EXPECT_EQ(Floats(emits[0].position), (std::vector<float>{11.0f, 20.0f, 5.5f}));
  EXPECT_EQ(Floats(emits[0].velocity), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(emits[1].def, kP60TestGatherSecond);
  EXPECT_EQ(Floats(emits[1].position), (std::vector<float>{11.0f, 20.0f, 5.5f}));
  EXPECT_EQ(Floats(emits[1].velocity), (std::vector<float>{0.0f, 0.0f, -1.0f}));
  // Odd rounds add a spark from node 0: D = (0.5, 0, -0.5) x (6 x 0.5 - 1).
  EXPECT_EQ(emits[2].def, kP60TestBurst);
  // Round 0 emits two particles and round 1 three, filling indices 0 to 4, so the first spark sits
  // at 4.
  EXPECT_EQ(emits[4].def, kP60TestSpark);
  EXPECT_EQ(Floats(emits[4].position), (std::vector<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(Floats(emits[4].velocity), (std::vector<float>{1.0f, 0.0f, -1.0f}));
  EXPECT_EQ(P(p).phase, 1);

  // As the strike was skipped, the field still holds the handle from Create; the released phase
  // tests whichever handle it finds there.
  due = {P(p).marker};
  BurstFloats();
  Update(p);
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(P(p).base.kind, 0);
  EXPECT_EQ(emits.size(), 500u);  // the burst still runs on the release update

  state::GameTick = 2029;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  // The end time is inclusive: 2029 still waits and 2030 ends. Recovery emits nothing, so the
  // count stays at 500.
  state::GameTick = 2030;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(emits.size(), 500u);
}

TEST_F(Power60Test, WithoutAnimationNoMarkersAndTheChargeEndsAtOnce) {
  clip = 0;
  const uint32_t p = Create();
  EXPECT_TRUE(markerTimes.empty());
  // With no marker to wait for, time decides: the end tick is already due on the first update,
  // whereas a charge with markers outlasts it.
  EXPECT_EQ(P(p).endTick, 1999);
  InstanceFloats(80, 0.5f);
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_TRUE(damage.empty());
}

TEST_F(Power60Test, AnUnknownPhaseEndsAndTheDestructorFreesOnlyWhenAsked) {
  const uint32_t p = Create();
  P(p).phase = 7;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
    freed.clear();
    baseDestroyed.clear();
    // Spoiling the vtable first shows that the destructor writes its own address back.
    P(p).base.vtable = 0x5A5A5A5A;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower60InstanceDeletingDestructorAt, p, flags)), p);
    EXPECT_EQ(P(p).base.vtable, kPower60InstanceVtable);
    EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
    // Bit 0 of the flags decides whether the storage is freed; the address is returned either way.
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace powers
