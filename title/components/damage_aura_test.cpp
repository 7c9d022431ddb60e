/*
 * Drives the aura's update through its guest address and checks what it leaves behind: headings
 * set, particles emitted, damage dealt, the proc offered and the component deleted. The fixture
 * plants the image constants the update reads, builds an owner, an attacker and an active aura,
 * and replaces the group and proc routines with fakes. Those fakes write into a shared call log,
 * so a test can check order as well as content. Each test then plants a game tick, since the tick
 * decides between ending, hurting and merely emitting.
 */
#include "title/components/damage_aura.h"

#include <string>
#include <vector>

#include "title/components/test_hit_objects.h"

namespace components {
namespace {

using hit_testing::HitObjectsTest;
using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kAuraTestUpdateAt = 0x29EB5;
constexpr uint32_t kAuraTestGameTick = 0x2AFD58;
constexpr uint32_t kAuraTestLevelMode = 0x2C301C;
constexpr uint32_t kAuraTestStill = 0x2AFA3C;
// Three distinct values, so that an emission's def tells which of the aura's three fields it came
// from.
constexpr uint32_t kAuraTestDefs[3] = {0x3A0000, 0x3A0100, 0x3A0200};

class DamageAuraTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    FakeApplyDamage();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4954, 1.0f / 512.0f);  // a draw of 128 walks the radius by 0.25 - 0.5
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4994, 9.0f);
    PlantF32(0x1B59B8, 0.5f);
    PlantF32(0x1B4FE8, 2.0f);
    // Unequal non-zero parts let a test see that the vector was read through its address and not
    // replaced by zeros.
    memory::Ref<math::Vec3f>(kAuraTestStill) = {0.125f, 0.25f, 0.375f};
    owner = MakeObject({10.0f, 20.0f, 30.0f});
    // Smaller than the spin of 3000, so the heading the update sets comes out negative.
    SetHeading(owner, 1000);
    attacker = MakeObject({1.0f, 2.0f, 3.0f});
    self = MakeComponent(sizeof(DamageAuraComponent), owner);
    DamageAuraComponent& a = aura();
    a.flags = 1;
    a.defA = kAuraTestDefs[0];
    a.defB = kAuraTestDefs[1];
    a.defC = kAuraTestDefs[2];
    // Radius and height differ from element to element, so an emission can be traced back to its
    // ring by position; angle 0 puts the offset wholly on x.
    for (uint32_t k = 0; k < kDamageAuraRingCount; ++k) a.rings[k] = {2.0f + float(k), 0.5f * float(k), 0, 0};
    a.rings[0].angle = 0x4000 - 2500;  // its world particle, a step later, is straight along +y
    a.particles.group = 0x0409;
    a.attacker = attacker;
    a.endTick = 500;
    a.damageBase = 3.0f;
    randoms = {128};
    // The vectors are copied out during the call because the update keeps them in its own stack
    // frame, which is gone once it returns.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t p, uint32_t d) {
      calls.push_back("group-transform");
      EXPECT_EQ(g, self + offsetof(DamageAuraComponent, particles));
      groupOrigin = memory::Ref<math::Vec3f>(p);
      groupDirection = memory::Ref<math::Vec3f>(d);
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) {
      EXPECT_EQ(g, self + offsetof(DamageAuraComponent, particles));
      calls.push_back("group-begin");
    });
    // The group ends with its handle, after the emissions made so far.
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) {
      // Logging the emission count fixes where the group closes among the emissions; the handle
      // 0x0409 planted above prints as 1033.
      calls.push_back("group-end " + std::to_string(g) + " after " + std::to_string(emitted.size()));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t o, uint32_t a, uint32_t name) {
      calls.push_back("proc");
      procs.push_back({o, a, name});
    });
  }
  DamageAuraComponent& aura() { return memory::Ref<DamageAuraComponent>(self); }
  // The second argument is arbitrary, as the update ignores it.
  bool Update() { return Call<Thiscall, bool(uint32_t, uint32_t)>(kAuraTestUpdateAt, self, 0x99u); }

  struct Proc {
    uint32_t owner, attacker, name;
  };
  uint32_t owner = 0, attacker = 0, self = 0;
  math::Vec3f groupOrigin{}, groupDirection{};
  std::vector<Proc> procs;
};

// Tick equal to endTick is the first one that ends the aura, so this pins the comparison at its
// boundary.
TEST_F(DamageAuraTest, AtTheEndTickTheAuraOffersTheProcAndDeletesItself) {
  PlantU32(kAuraTestGameTick, 500);
  EXPECT_FALSE(Update());
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_EQ(procs[0].owner, owner);
  EXPECT_EQ(procs[0].attacker, attacker);
  EXPECT_EQ(procs[0].name, 0x1B59BCu);
  EXPECT_EQ(calls, (std::vector<std::string>{"proc", "delete"}));
  EXPECT_TRUE(emitted.empty());
  EXPECT_TRUE(damageCalls.empty());
  EXPECT_EQ(deleteFlags, std::vector<uint32_t>{1});
}

TEST_F(DamageAuraTest, AnInactiveAuraOrADeadOwnerEndsWithoutTheProc) {
  PlantU32(kAuraTestGameTick, 30);
  // Every bit but bit 0 is set, which shows that the other flag bits do not keep the aura alive.
  aura().flags = 0xFE;
  EXPECT_FALSE(Update());
  aura().flags = 1;
  SetMask(owner, 0x800000, 0);
  // The same component can be updated again because the deletion is recorded here while its memory
  // stays readable; hence self appears twice in the list below.
  EXPECT_FALSE(Update());
  EXPECT_EQ(deleted, (std::vector<uint32_t>{self, self}));
  EXPECT_TRUE(procs.empty());
  EXPECT_TRUE(emitted.empty());
}

// An empty handle and a dead attacker each end the aura; once the attacker's mask is cleared, the
// same tick, a multiple of 15, deals its damage.
TEST_F(DamageAuraTest, UnderTheLevelModeTheAuraNeedsALiveAttacker) {
  PlantU32(kAuraTestGameTick, 30);
  PlantU8(kAuraTestLevelMode, 1);
  aura().attacker = 0;
  EXPECT_FALSE(Update());
  aura().attacker = attacker;
  SetMask(attacker, 0x800000, 0);
  EXPECT_FALSE(Update());
  EXPECT_EQ(deleted.size(), 2u);
  EXPECT_TRUE(damageCalls.empty());
  SetMask(attacker, 0, 0);
  EXPECT_TRUE(Update());
  EXPECT_EQ(damageCalls.size(), 1u);
}

TEST_F(DamageAuraTest, WithoutTheLevelModeAnEmptyAttackerHurtsAsTheNullObject) {
  PlantU32(kAuraTestGameTick, 45);
  aura().attacker = 0;
  EXPECT_TRUE(Update());
  ASSERT_EQ(damageCalls.size(), 1u);
  EXPECT_EQ(damageCalls[0].attacker, hit_testing::kNullObject);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(DamageAuraTest, ALiveUpdateSpinsEmitsTheRingsAndWalksTheRadii) {
  PlantU32(kAuraTestGameTick, 31);
  // Each draw answers the next of distinct values: 128, 132, 136 ...
  randoms.clear();
  // Element k takes draw k in the group loop and draws 60 + 2k and 61 + 2k in the world loop, so
  // element 0 gets 128, then 368 and 372.
  for (uint32_t i = 0; i < 180; ++i) randoms.push_back(128 + 4 * i);
  EXPECT_TRUE(Update());
  EXPECT_EQ(headingsSet, std::vector<uint32_t>{uint32_t(1000 - 3000)});
  EXPECT_EQ(groupOrigin.x, 10.0f);
  EXPECT_EQ(groupOrigin.z, 30.0f);
  EXPECT_EQ(groupDirection.y, 1.0f);
  EXPECT_EQ(groupDirection.x, 0.0f);
  // 180 emissions in the group, the group closed, then 60 in the world; one draw per ring
  // element and two per world particle.
  ASSERT_EQ(emitted.size(), 240u);
  EXPECT_EQ(draws, 180u);
  EXPECT_EQ(calls, (std::vector<std::string>{"group-transform", "group-begin", "group-end 1033 after 180"}));
  // Element 1 (angle 0, radius 3 walked by its draw 132 to 2.7578125, height 0.5): A and B at the
  // ring, C raised.
  const hit_testing::Emission& a1 = emitted[3];
  // Each element emits three particles in the group, so element k starts at index 3k, and the
  // world particles start at 180.
  EXPECT_EQ(a1.def, kAuraTestDefs[0]);
  EXPECT_EQ(a1.at.x, 2.7578125f);
  EXPECT_EQ(a1.at.y, 0.0f);
  EXPECT_EQ(a1.at.z, 0.5f);
  EXPECT_EQ(a1.velocity.y, 0.25f);  // the still vector, by its address
  EXPECT_EQ(emitted[4].def, kAuraTestDefs[1]);
  EXPECT_EQ(emitted[5].def, kAuraTestDefs[2]);
  EXPECT_EQ(emitted[5].at.x, 2.7578125f);
  EXPECT_EQ(emitted[5].at.z, 9.0f);
  // Element 0's world particle: its angle has stepped to a quarter turn, its radius walked by
  // draws 128 and 368 to 1.96875; the second draw of its pair, 372, lifts its velocity.
  const hit_testing::Emission& w0 = emitted[180];
  EXPECT_EQ(w0.def, kAuraTestDefs[2]);
  EXPECT_EQ(w0.at.x, 10.0f);
  EXPECT_EQ(w0.at.y, 20.0f - 1.96875f);
  EXPECT_EQ(w0.at.z, 30.0f);
  EXPECT_EQ(w0.velocity.x, 0.0f);
  EXPECT_EQ(w0.velocity.y, -1.96875f * 0.5f);
  EXPECT_EQ(w0.velocity.z, 372 * 0.5f);
  EXPECT_EQ(aura().rings[0].radius, 1.96875f);
  EXPECT_EQ(aura().rings[0].angle, 0x4000u);
  // One step from 0, not two: the world loop reads the angle but does not advance it.
  EXPECT_EQ(aura().rings[59].angle, 2500u);
  EXPECT_TRUE(damageCalls.empty());  // 31 is not a multiple of 15
}

TEST_F(DamageAuraTest, DamageFallsOnMultiplesOfFifteenWithTheOwnersFlags) {
  struct Case {
    uint32_t tick, ownerLow;
    size_t damages;
    uint32_t flags;
  };
  // The cases cover a multiple of 15, a tick between multiples, tick 0 with the owner bit that
  // switches the flags, and a negative multiple.
  const Case cases[] = {{30, 0, 1, 0x4000080}, {44, 0, 0, 0}, {0, 0x1000, 1, 128}, {uint32_t(-15), 0, 1, 0x4000080}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tick);
    damageCalls.clear();
    // Ten ticks ahead of each case keeps the aura from ending, for the negative tick too: -5 is
    // still later than -15.
    aura().endTick = int32_t(k.tick) + 10;
    PlantU32(kAuraTestGameTick, k.tick);
    SetMask(owner, k.ownerLow, 0);
    EXPECT_TRUE(Update());
    ASSERT_EQ(damageCalls.size(), k.damages);
    if (!k.damages) continue;
    const hit_testing::DamageCall& d = damageCalls[0];
    EXPECT_EQ(d.target, owner);
    EXPECT_EQ(d.attacker, attacker);
    // The planted scale 2 times the damage base 3.
    EXPECT_EQ(d.minimum, 6.0f);
    EXPECT_EQ(d.maximum, 6.0f);
    EXPECT_EQ(d.flags, k.flags);
    EXPECT_EQ(d.impulse, kAuraTestStill);
  }
}

TEST_F(DamageAuraTest, AMovementFlagStopsTheSpin) {
  PlantU32(kAuraTestGameTick, 31);
  // The flag sits on the owner's movement object, not on the owner; tick 31 keeps damage out of
  // the picture.
  memory::Store32(Member(owner, TestObjectFields::kMovement) + TestMemberFields::kMotionFlags, 0x8);
  EXPECT_TRUE(Update());
  EXPECT_TRUE(headingsSet.empty());
}

}  // namespace
}  // namespace components
