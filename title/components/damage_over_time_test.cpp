/*
 * Runs the damage-over-time component's four routines through their image addresses, against an
 * owner whose model, render part and damage call are faked. The set-up plants the two float
 * constants and a component with known fields. Each fake then records what it was given or hands
 * back a marker value, so a test can follow one answer into the next call. The tests choose the
 * game tick, whose distance from the reference tick or the last update decides what happens. The
 * lists of damage calls, deletions and colours come from the base fixture, and table-driven tests
 * clear the ones they check before each case.
 */
#include "title/components/damage_over_time.h"

#include <vector>

#include "title/components/test_hit_objects.h"

namespace components {
namespace {

using hit_testing::HitObjectsTest;
using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kOverTimeTestUpdateAt = 0x22F8D;
constexpr uint32_t kOverTimeTestDrawAt = 0x22F44;
constexpr uint32_t kOverTimeTestAcceptAt = 0x23156;
constexpr uint32_t kOverTimeTestMergeAt = 0x23165;
constexpr uint32_t kOverTimeTestGameTick = 0x2AFD58;
constexpr uint32_t kOverTimeTestStep = 0x1B5744;
constexpr uint32_t kOverTimeTestSmallest = 0x1B3D48;

class DamageOverTimeTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    FakeApplyDamage();
    // With the starting accumulator of 4.0 one update gives 6.5. These values are exact in a
    // float, so the tests can compare with plain equality.
    PlantF32(kOverTimeTestStep, 2.5f);
    PlantF32(kOverTimeTestSmallest, 0.75f);
    owner = MakeObject({10.0f, 20.0f, 30.0f});
    attacker = MakeObject({1.0f, 2.0f, 3.0f});
    self = MakeComponent(sizeof(DamageOverTimeComponent), owner);
    d().accumulator = 4.0f;
    d().count = 5;
    // Tick 100 is 60 past this and so on the rhythm; tick 101 is 61 past it, leaves a remainder of
    // 1 and delivers nothing.
    d().referenceTick = 40;
    d().lastTick = 7;
    d().attacker = attacker;
    // The owner's model object hands out a node-matrix set; the render part makes the drawing
    // record from the set's answer.
    const uint32_t model = MakeMember(hit_testing::kAIKind);
    memory::Store32(owner + TestObjectFields::kAI, model);
    nodes = Alloc(16);
    // The eleventh entry is slot 10, the one the component calls on the node-matrix set. The set's
    // first word has to hold the table's address for that call to find it.
    memory::Store32(nodes, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, hit_testing::HitTestEntry(0x200)}));
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(hit_testing::kAIKind, 7), [this, model](uint32_t m) {
      EXPECT_EQ(m, model);
      return nodes;
    });
    const uint32_t part = Member(owner, TestObjectFields::kRender);
    // The component splits this answer into a low word of 0xFFFF0003 and a high word of 15, in
    // that order.
    memory::Store64(part + TestMemberFields::kMaskLow, 0x0000000F'FFFF0003ull);
    Fake<guest::ThisCdecl, uint32_t(uint32_t, float, float, float, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        hit_testing::HitTestEntry(0x200),
        [this](uint32_t, float x, float y, float z, int32_t angle, float scale, uint32_t m, uint32_t lo, uint32_t hi) {
          // The angle and both mask words become floats so that one vector can hold every number
          // of the call.
          nodeArgs = {x, y, z, float(angle), scale, float(lo), float(hi)};
          nodeMatrix = m;
          return 0x5150u;
        });
    Fake<guest::ThisCdecl,
         uint32_t(uint32_t, uint32_t, float, float, float, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        MemberSlotAt(hit_testing::kRenderKind, 1),
        [this](uint32_t, uint32_t r1, float, float, float, int32_t, float, uint32_t m, uint32_t, uint32_t) {
          // Keeps the node query's answer. The effect's fake later compares its pose argument with
          // it, which ties the three calls together.
          recordFrom = r1;
          EXPECT_EQ(m, nodeMatrix);
          return 0x6160u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, owner);
      // Only the address is kept and no matrix is written, because the tests check that the same
      // block is passed on and not what it holds.
      worldMatrix = m;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3F8AA, [this](uint32_t r, uint32_t pose, float, float, float, int32_t heading, float scale, uint32_t m,
                        uint32_t, uint32_t) {
          effects.push_back(r);
          EXPECT_EQ(pose, recordFrom);
          EXPECT_EQ(heading, -0x4000);
          EXPECT_EQ(scale, 1.0f);
          EXPECT_EQ(m, worldMatrix);
        });
  }
  DamageOverTimeComponent& d() { return memory::Ref<DamageOverTimeComponent>(self); }
  // The second argument is an arbitrary word, as the component's update does not use it.
  bool Update() { return Call<Thiscall, bool(uint32_t, uint32_t)>(kOverTimeTestUpdateAt, self, 0x1234u); }
  void Draw() { Call<Thiscall, void(uint32_t)>(kOverTimeTestDrawAt, self); }

  uint32_t owner = 0, attacker = 0, self = 0, nodes = 0, nodeMatrix = 0, worldMatrix = 0, recordFrom = 0;
  std::vector<float> nodeArgs;
  std::vector<uint32_t> effects;
};

TEST_F(DamageOverTimeTest, AnUpdateOnTheRhythmDeliversTheSumAndEmitsOverTheModel) {
  PlantU32(kOverTimeTestGameTick, 100);  // 60 ticks after the reference
  EXPECT_TRUE(Update());
  ASSERT_EQ(damageCalls.size(), 1u);
  const hit_testing::DamageCall& k = damageCalls[0];
  EXPECT_EQ(k.target, owner);
  EXPECT_EQ(k.attacker, attacker);
  // 4.0 plus the step of 2.5. The minimum and maximum agree because the component passes one
  // amount for both.
  EXPECT_EQ(k.minimum, 6.5f);
  EXPECT_EQ(k.maximum, 6.5f);
  EXPECT_EQ(k.flags, 0x10u);
  // The OR is zero only if each of the four words is zero.
  EXPECT_EQ(k.unused | k.amountOut | k.resultOut | k.impulse, 0u);
  EXPECT_EQ(d().accumulator, 0.0f);
  EXPECT_EQ(d().count, 4);
  EXPECT_EQ(d().lastTick, 100);
  // The count went from 5 to 4, so the component still has updates left.
  EXPECT_TRUE(deleted.empty());
  // The node query gets the owner's position, a quarter turn back, the unit scale, the world
  // matrix and the render part's two words; the part's record goes to the effect.
  EXPECT_EQ(nodeArgs, (std::vector<float>{10.0f, 20.0f, 30.0f, -16384.0f, 1.0f, float(0xFFFF0003u), 15.0f}));
  EXPECT_EQ(nodeMatrix, worldMatrix);
  EXPECT_EQ(recordFrom, 0x5150u);
  EXPECT_EQ(effects, std::vector<uint32_t>{0x6160});
}

TEST_F(DamageOverTimeTest, OffTheRhythmTheAmountOnlyAccumulates) {
  PlantU32(kOverTimeTestGameTick, 101);
  EXPECT_TRUE(Update());
  EXPECT_TRUE(damageCalls.empty());
  EXPECT_EQ(d().accumulator, 6.5f);
  // The rhythm counts from the reference tick, in either direction.
  PlantU32(kOverTimeTestGameTick, 160);
  // 160 is 120 ticks after the reference, and 120 divides by 60. For tick -20 below, the signed
  // difference is -60, whose remainder is also 0. The three updates bring the count from 5 to 2,
  // so no delivery here comes from expiry.
  Update();
  EXPECT_EQ(damageCalls.size(), 1u);
  PlantU32(kOverTimeTestGameTick, uint32_t(-20));
  Update();
  EXPECT_EQ(damageCalls.size(), 2u);
}

TEST_F(DamageOverTimeTest, TheLastUpdateDeliversTheRestOnceWhenItIsWorthItAndDeletes) {
  struct Case {
    uint32_t tick;
    float step;
    int32_t count;
    size_t damages;
    float delivered;
  };
  // Each row starts from an accumulator of 4.0. In the second row the delivery on the rhythm
  // empties it to 0, which is not above 0.75, so expiry adds no second call.
  const Case cases[] = {
      {101, 2.5f, 1, 1, 6.5f},   // the rest, at expiry
      {100, 2.5f, 1, 1, 6.5f},   // on the rhythm: nothing is left at expiry
      {101, -3.5f, 1, 0, 0.0f},  // 0.5 is not above the smallest worth delivering
      {101, 2.5f, 0, 1, 6.5f},   // a count already spent ends too
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tick);
    damageCalls.clear();
    deleted.clear();
    PlantU32(kOverTimeTestGameTick, k.tick);
    PlantF32(kOverTimeTestStep, k.step);
    d().accumulator = 4.0f;
    d().count = k.count;
    EXPECT_TRUE(Update());  // 1 even on the update that deletes
    ASSERT_EQ(damageCalls.size(), k.damages);
    // The first call may be looked at only when one was expected; the assertion above has already
    // stopped the test if the number differs.
    if (k.damages) EXPECT_EQ(damageCalls[0].minimum, k.delivered);
    EXPECT_EQ(deleted, std::vector<uint32_t>{self});
    // The flags are not cleared between cases, so the newest entry is the one that belongs to this
    // case.
    EXPECT_EQ(deleteFlags.back(), 1u);
  }
}

TEST_F(DamageOverTimeTest, ADeadOwnerLosesTheComponentWithoutDamage) {
  PlantU32(kOverTimeTestGameTick, 100);
  // Sets the state bit the component reads as a dead owner. Tick 100 is on the rhythm, so a living
  // owner would have been hurt here.
  SetMask(owner, 0x800000, 0);
  EXPECT_TRUE(Update());
  EXPECT_TRUE(damageCalls.empty());
  EXPECT_EQ(d().accumulator, 0.0f);
  // The dead branch sets the count to 0 and the shared countdown then takes one more off. That
  // makes -1, which ends the component in the same update.
  EXPECT_EQ(d().count, -1);
  EXPECT_EQ(deleted, std::vector<uint32_t>{self});
  EXPECT_EQ(d().lastTick, 100);
}

TEST_F(DamageOverTimeTest, DrawTintsAndCountsDownOnlyWhenUpdatesHaveStopped) {
  struct Case {
    int32_t lastTick;
    int32_t count;
    int32_t countAfter;
    bool deletes;
  };
  // At tick 100 the gaps are 2, 2, 3, 3, 3 and 10. A gap of 3 is the first that counts as stopped,
  // whichever side of the current tick the last update lies on. The last row shows that a count
  // already below zero still falls and deletes.
  const Case cases[] = {{98, 3, 3, false}, {102, 3, 3, false}, {97, 3, 2, false},
                        {103, 3, 2, false}, {97, 1, 0, true},  {90, -4, -5, true}};
  PlantU32(kOverTimeTestGameTick, 100);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lastTick);
    colours.clear();
    deleted.clear();
    d().lastTick = k.lastTick;
    d().count = k.count;
    Draw();
    // The tint is applied on every draw, including those that return before the countdown.
    EXPECT_EQ(colours, std::vector<uint32_t>{60});
    EXPECT_EQ(d().count, k.countAfter);
    EXPECT_EQ(!deleted.empty(), k.deletes);
  }
}

TEST_F(DamageOverTimeTest, MergeTakesTheOthersAccumulatorAndAddsItsCount) {
  const uint32_t other = MakeComponent(sizeof(DamageOverTimeComponent), owner);
  memory::Ref<DamageOverTimeComponent>(other).accumulator = 7.0f;
  memory::Ref<DamageOverTimeComponent>(other).count = 6;
  d().accumulator = 1.5f;
  // Filling the register first proves that the routine itself clears the low byte for its false
  // answer, instead of finding a zero already there.
  c.eax = 0xFFFFFFFF;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, uint32_t)>(kOverTimeTestMergeAt, self, other)));
  EXPECT_EQ(c.eax & 0xFF, 0u);
  // The other's 7.0 replaces the 1.5 and is not added to it, while the counts do add up: 5 + 6 =
  // 11.
  EXPECT_EQ(d().accumulator, 7.0f);
  EXPECT_EQ(d().count, 11);
}

TEST_F(DamageOverTimeTest, AcceptAsksTheObjectsSlotNineteenAboutThisComponent) {
  const uint32_t visitor = Alloc(16);
  // Nineteen empty entries put the fake at slot 19. The marker it returns must come back from the
  // accept call unchanged.
  memory::Store32(visitor, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       hit_testing::HitTestEntry(0x201)}));
  uint32_t seen = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(hit_testing::HitTestEntry(0x201), [&](uint32_t v, uint32_t k) {
    EXPECT_EQ(v, visitor);
    seen = k;
    return 0xA5A5u;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kOverTimeTestAcceptAt, self, visitor)), 0xA5A5u);
  EXPECT_EQ(seen, self);
}

}  // namespace
}  // namespace components
