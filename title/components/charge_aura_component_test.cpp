/*
 * Runs the aura's update on a hand-built component and checks the calls, particles and stored
 * fields it leaves behind. The fixture plants simple constants and fakes the particle group
 * routines, so that expected numbers can be worked out on paper. The tests follow the aura's life:
 * gains, an empty spiral, a growing one, sparks, the sinking top, the tint and the final fill.
 */
#include "title/components/charge_aura_component.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

// Where the tests expect the energy fields of a hero owner whose word at +0x368 is 1.
constexpr uint32_t kAuraTestPlayer1 = 0x44A820 + 184;

struct AuraPlacement {
  uint32_t group, position;
  int32_t angle;
};

// Adds to the shared owner fixture a log of group calls. Their names go into the common call list,
// which lets a test check their order among the owner's calls, while the arguments are kept in
// separate vectors.
class ChargeAuraComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // With the scale of 1.5 that Aura sets, these give a growth of 1.5 per update and a radius
    // step of 2 * (1.5 * 0.5) = 1.5 per particle.
    PlantFloats({{0x1B4FF8, 2.0f}, {0x1B4F38, 4.0f}, {0x1B49F4, 1.0f}, {0x1B4A04, 0.5f}, {0x1B4788, 2.0f},
                 {0x1B5918, 2.0f}, {0x1B5914, 0.5f}, {0x1B5910, 2.0f}, {0x1B58B4, 0.25f}, {0x1B5904, 128.0f},
                 {0x1B3D70, 1.0f}});
    memory::Ref<Vec3f>(0x2AFA3C) = {1.0f, 2.0f, 3.0f};
    // The game tick, which turns the spiral by 2 * 250 * 1.5 = 750.
    PlantU32(0x2AFD58, 2);
    Obj(owner).heading = 0x4321;
    Obj(Obj(owner).value).current = 30.0;
    Obj(Obj(owner).value).maximum = 90.0;
    // The comma records the call and then yields the handle that the end call must receive.
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this]() { return calls.push_back("create"), 0x0305u; });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { calls.push_back("end"), ended.push_back(g); });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x22E1C, [this](uint32_t g, uint32_t p, int32_t a) {
      calls.push_back("place");
      placements.push_back({g, p, a});
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) { calls.push_back("begin"), begun.push_back(g); });
  }
  // Builds an aura with no group yet and a count of 3, far from its duration, so that an update
  // does not finish it unless a test raises the count.
  uint32_t Aura(float level, float maximum, uint8_t full) {
    const uint32_t a = NewComponent(kChargeAuraComponentVtable, sizeof(ChargeAuraComponent));
    ChargeAuraComponent& r = memory::Ref<ChargeAuraComponent>(a);
    r.valueGain = 0.5f, r.energyGain = 2.5f, r.duration = 140, r.elapsed = 3, r.maximum = maximum, r.level = level;
    r.tintCounter = 0, r.full = full, r.done = 0, r.notify = 0, r.scale = 1.5f, r.listed = 0;
    r.groupCreated = 0, r.group = 0;
    return a;
  }
  std::vector<AuraPlacement> placements;
  std::vector<uint32_t> begun, ended;
};

TEST_F(ChargeAuraComponentTest, EachUpdateAddsItsShareToTheValueAndToAHerosEnergy) {
  struct Case {
    uint64_t mask;
    float energy;
  };
  // The first mask has all of the low 32 bits except the hero bit, the second has that bit alone.
  // The rest of the setup is the same, so the bit by itself decides whether energy rises from 10
  // to 12.5.
  for (const Case& k : {Case{0xFFEFFFFF, 10.0f}, Case{0x100000, 12.5f}}) {
    args.clear();
    Obj(owner).mask = k.mask;
    memory::Store32(owner + 0x368, 1);
    memory::StoreF32(kAuraTestPlayer1 + 0x44, 10.0f);
    Obj(Obj(owner).value).current = 30.0;
    const uint32_t a = Aura(0, 20, 0);
    EXPECT_TRUE(Update(0x26A0A, a));
    EXPECT_EQ(Floats("value.10"), std::vector<float>{30.5f});
    EXPECT_EQ(memory::LoadF32(kAuraTestPlayer1 + 0x44), k.energy);
  }
}

TEST_F(ChargeAuraComponentTest, ALevelOfZeroEmitsNothingButRunsTheGroupAndTheTint) {
  const uint32_t a = Aura(0, 20, 0);
  EXPECT_TRUE(Update(0x26A0A, a));
  // Fixes the order: the value is raised before any drawing, heading is read before position, the
  // group is placed before it begins, and the tint follows the end.
  EXPECT_EQ(Calls({"owner.", "value.", "create", "place", "begin", "end", "render", "emit"}),
            (std::vector<std::string>{"owner.40", "value.9", "value.10", "create", "owner.3", "owner.1", "place",
                                      "begin", "end", "owner.38", "render.12"}));
  EXPECT_TRUE(emissions.empty());
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].group, a + 0x34);
  EXPECT_EQ(placements[0].position, owner + 0x100);
  // Compared as 16 bits, so a sign-extended heading would pass as well.
  EXPECT_EQ(uint16_t(placements[0].angle), 0x4321);
  // Begin takes the address of the reference inside the component, while end takes the created
  // handle.
  EXPECT_EQ(begun, std::vector<uint32_t>{a + 0x34});
  EXPECT_EQ(ended, std::vector<uint32_t>{0x0305});
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(a).groupCreated, 1);
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(a).level, 1.5f);  // grown by 1.5 * 1.0
  // A second update keeps the group.
  calls.clear();
  EXPECT_TRUE(Update(0x26A0A, a));
  EXPECT_TRUE(Calls({"create"}).empty());
}

TEST_F(ChargeAuraComponentTest, TheSpiralClimbsByThreesBelowTheLevelWithItsRadiusShrinking) {
  const uint32_t a = Aura(7, 20, 0);
  EXPECT_TRUE(Update(0x26A0A, a));
  // i = 0, 3, 6; angle 1500 i / 3 * 1.5 + 2 * 250 * 1.5; radius 4, 2.5, 1; velocity inward
  // times 2 * 1.5; age (3 - 2).
  ASSERT_EQ(emissions.size(), 3u);
  const int32_t angle[] = {750, 3000, 5250};
  const double radius[] = {4.0, 2.5, 1.0};
  for (int i = 0; i < 3; ++i) {
    const double t = Radians(angle[i]), r = radius[i];
    const FxEmission& e = emissions[i];
    EXPECT_EQ(e.def, kChargeAuraSpiralTemplate);
    // Heights run down from the top: 23, 20 and 17.
    ExpectVec(e.at, {float(1 + r * std::cos(t)), float(2 + r * std::sin(t)), 3.0f + 20.0f - 3.0f * float(i)}, 1e-5f);
    ExpectVec(e.velocity, {float(-r * std::cos(t) * 3), float(-r * std::sin(t) * 3), 0.0f}, 1e-5f);
    EXPECT_EQ(e.age, 1.0f);
  }
  // Each angle shows up twice, once for the sine and once for the cosine.
  EXPECT_EQ(angles, (std::vector<uint16_t>{750, 750, 3000, 3000, 5250, 5250}));
  EXPECT_EQ(percents, (std::vector<int32_t>{8, 8, 8}));
  // The level grows after the drawing, 7 + 1.5, so this update's particles still used 7.
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(a).level, 8.5f);
}

TEST_F(ChargeAuraComponentTest, ASparkFollowsASpiralParticleFasterOnItsChance) {
  chance = true;
  // A level of 3 allows one spiral particle only, since i = 3 is no longer below it; the second
  // emission must be the spark.
  const uint32_t a = Aura(3, 20, 0);
  EXPECT_TRUE(Update(0x26A0A, a));
  ASSERT_EQ(emissions.size(), 2u);
  EXPECT_EQ(Defs(), (std::vector<uint32_t>{kChargeAuraSpiralTemplate, kChargeAuraSparkTemplate}));
  ExpectVec(emissions[1].at, emissions[0].at);
  // The spark speed of 2 times the scale of 1.5 makes it three times as fast.
  ExpectVec(emissions[1].velocity,
            {emissions[0].velocity.x * 3.0f, emissions[0].velocity.y * 3.0f, 0.0f}, 1e-5f);
  EXPECT_EQ(emissions[1].age, 1.0f);
}

TEST_F(ChargeAuraComponentTest, OnceFullTheTopSinksAndTheParticlesHeadForTheOrigin) {
  const uint32_t a = Aura(2, 21, 1);
  EXPECT_TRUE(Update(0x26A0A, a));
  // The top sinks before the drawing, 21 - 1.5, so the particle below is placed from 19.5.
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(a).maximum, 19.5f);
  ASSERT_EQ(emissions.size(), 1u);
  const FxEmission& e = emissions[0];
  // Home speed 0.5 times scale 1.5 gives 0.75 of the way to the origin, on all three axes.
  ExpectVec(e.velocity, {(1.0f - e.at.x) * 0.75f, (2.0f - e.at.y) * 0.75f, (3.0f - e.at.z) * 0.75f}, 1e-5f);
  EXPECT_EQ(e.at.z, 3.0f + 19.5f);
  // The level is still under the maximum, so it goes on growing even with full set.
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(a).level, 3.5f);

  // A top that reaches 0 exactly still draws.
  const uint32_t edge = Aura(2, 1.5f, 1);
  calls.clear(), emissions.clear();
  EXPECT_TRUE(Update(0x26A0A, edge));
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(edge).done, 0);
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(edge).maximum, 0.0f);
  EXPECT_EQ(emissions.size(), 1u);
  EXPECT_EQ(Calls({"render.12"}).size(), 1u);

  // The top passing below 0 ends the particles and the tint for good.
  const uint32_t b = Aura(2, 1, 1);
  calls.clear(), emissions.clear(), args.clear();
  EXPECT_TRUE(Update(0x26A0A, b));
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(b).done, 1);
  EXPECT_EQ(memory::Ref<ChargeAuraComponent>(b).maximum, 0.0f);
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(Calls({"create", "begin", "end", "render"}).empty());
  EXPECT_TRUE(Update(0x26A0A, b));
  EXPECT_TRUE(Calls({"create", "begin", "end", "render"}).empty());
  // Both updates still raised the owner's value: done stops the drawing, not the gains.
  EXPECT_EQ(Floats("value.10").size(), 2u);
}

TEST_F(ChargeAuraComponentTest, TheTintFadesInUntilItsAlphaReachesItsLimit) {
  // A maximum of 100 keeps the aura from filling up during the four updates.
  const uint32_t a = Aura(0, 100, 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Update(0x26A0A, a));
  // 1.5 * 0.25 per update: 0.375, 0.75, then 1.0; alpha of 128.
  EXPECT_EQ(Words("render.12"), (std::vector<uint32_t>{48u << 24 | 0x141E28, 96u << 24 | 0x141E28,
                                                        128u << 24 | 0x141E28, 128u << 24 | 0x141E28}));
}

TEST_F(ChargeAuraComponentTest, AtTheEndTheListedObjectsRunAtFullRateAndValueAndEnergyAreFilled) {
  struct Case {
    uint8_t notify;
    uint64_t mask;
  };
  // Notify and the hero bit change together: one case expects all the closing effects, the other
  // only the filled value.
  for (const Case& k : {Case{1, 0x100000}, Case{0, 0}}) {
    calls.clear(), args.clear(), deleted.clear();
    Obj(owner).mask = k.mask;
    memory::Store32(owner + 0x368, 1);
    memory::Store8(owner + 0x3D4, 1);
    memory::StoreF32(kAuraTestPlayer1 + 0x44, 10.0f);
    memory::StoreF32(kAuraTestPlayer1 + 0x48, 75.0f);
    const uint32_t first = MakeObject("first"), second = MakeObject("second");
    const uint32_t n3 = Alloc(16), n2 = Alloc(16), n1 = Alloc(16);
    memory::Store32(n1, n2), memory::Store32(n1 + 12, first);
    // The middle node has no object; the walk must pass over it and still reach the second object.
    memory::Store32(n2, n3), memory::Store32(n2 + 12, 0);
    memory::Store32(n3, 0), memory::Store32(n3 + 12, second);
    const uint32_t a = Aura(0, 100, 0);
    memory::Ref<ChargeAuraComponent>(a).notify = k.notify;
    memory::Ref<ChargeAuraComponent>(a).listed = n1;
    memory::Ref<ChargeAuraComponent>(a).elapsed = 139;
    EXPECT_TRUE(Update(0x26A0A, a));
    // The first update brings the count to 140, which does not exceed the duration; the second
    // brings it to 141 and ends the aura.
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(Update(0x26A0A, a));
    EXPECT_EQ(deleted, std::vector<uint32_t>{a});
    const std::vector<std::string> listed =
        k.notify ? std::vector<std::string>{"first.41", "first:list.12", "second.41", "second:list.12"}
                 : std::vector<std::string>{};
    EXPECT_EQ(Calls({"first", "second"}), listed);
    if (k.notify) EXPECT_EQ(Floats("first:list.12"), std::vector<float>{1.0f});
    // The last write is the maximum and replaces the small gain written earlier in the same
    // update.
    EXPECT_EQ(Floats("value.10").back(), 90.0f);
    const bool hero = k.mask != 0;
    EXPECT_EQ(memory::Load8(owner + 0x3D4), hero ? 0 : 1);
    // A hero's energy jumps to the stored maximum of 75 whatever the gains added; another owner
    // keeps 10, and its byte at +0x3D4 stays set.
    EXPECT_EQ(memory::LoadF32(kAuraTestPlayer1 + 0x44), hero ? 75.0f : 10.0f);
    EXPECT_EQ(calls.back(), "delete");
  }
}

}  // namespace
}  // namespace components
