/*
 * Runs the base instance's routines through their image addresses against a fake owner, and checks
 * both the fields they leave and the order of the outside calls they make. The fixture replaces
 * those outside routines with fakes that append a line to a shared call log, in which Name turns
 * addresses into words. Make builds an instance and then swaps in a table whose end and delete are
 * fakes, so an ended instance stays readable. Tests set the tick, the energy and the button by
 * hand, and clear the log before the part they look at. The last test covers the global random
 * routine and the registers it leaves.
 */
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Address of the tick the routines read; planting a value here moves time.
constexpr uint32_t kInstancesTestTick = 0x2AFD58;
// This and the five addresses after it are places for fakes, reached through the tables the
// fixture builds.
constexpr uint32_t kInstancesTestEnd = 0x0F4000;
constexpr uint32_t kInstancesTestDelete = 0x0F4010;
constexpr uint32_t kInstancesTestList = 0x0F4020;
constexpr uint32_t kInstancesTestFind = 0x0F4030;
constexpr uint32_t kInstancesTestGet = 0x0F4040;
constexpr uint32_t kInstancesTestSet = 0x0F4050;

class PowerInstancesTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kInstancesTestTick, 1000);
    // The energy-cost routine sits in slot 3 and the other slots hold zero, so charges go through
    // that routine and the stat set below.
    descriptor = MakeDescriptor(4, "storm", {0, 0, 0, kDescriptorEnergyCostAt});
    // Level 2 matches Make's default level.
    SetStat("storm", kEnergyCostStat, 2, 6.0f);
    // At level 1 the level growth adds nothing, which keeps the expected costs at plain multiples
    // of 6.
    Slot().level = 1;
    // The constructor saves this as the state to go back to, which is why the releases below
    // expect a request for 8.
    Hero().previousState = 8;
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x7E6EC, [this](uint32_t h, uint32_t object) {
      calls.push_back("add " + Name(h) + " " + Name(object));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x883AA, [this](uint32_t state, uint32_t object) {
      calls.push_back("current " + Name(state) + " " + Name(object));
      // The fake has to keep the current power as well as log it, because ReleaseOwner reads it
      // back through the getter faked below and stops if it is not the instance.
      memory::Store32(state + 28, object);
    });
    Fake<Thiscall, void(uint32_t)>(0x882E6, [this](uint32_t state) { calls.push_back("tracks " + Name(state)); });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      calls.push_back("released? " + Name(state));
      return uint8_t(released ? 1 : 0);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [](uint32_t self) { return memory::Load32(self + 28); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      calls.push_back("request " + Name(h) + " " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { calls.push_back("links " + Name(head)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { calls.push_back("delete " + Name(block)); });
    // The owner's component list finds the tuning component when there is one.
    list = Alloc(8);
    // The find routine goes in slot 2, the slot ReleaseOwner calls on the list.
    memory::Store32(list, Table({0, 0, kInstancesTestFind}));
    SetSlot(hero, 41, kInstancesTestList);
    Fake<Thiscall, uint32_t(uint32_t)>(kInstancesTestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kInstancesTestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1DDC3Cu);
      return tuning;
    });
    // Slot 33 is the highest one used, so the table needs 34 entries.
    std::vector<uint32_t> tuningSlots(34, 0);
    tuningSlots[30] = kInstancesTestGet;
    tuningSlots[33] = kInstancesTestSet;
    tuningTable = Table(tuningSlots);
    Fake<Thiscall, uint16_t(uint32_t)>(kInstancesTestGet, [this](uint32_t t) {
      EXPECT_EQ(t, tuning);
      return uint16_t(0x2345);
    });
    Fake<Thiscall, void(uint32_t, uint16_t)>(kInstancesTestSet, [this](uint32_t self, uint16_t v) {
      calls.push_back("tuning " + Name(self) + " " + std::to_string(v));
    });
  }
  // Names are worked out when a call is logged, so the members must already hold their addresses
  // by then.
  std::string Name(uint32_t a) {
    if (a == hero) return "hero";
    if (a == hero + 1732) return "use";
    if (a == instance) return "instance";
    if (a == instance + 4) return "link";
    // tuning is 0 when there is no component; without the second test a cleared current power
    // would be logged as "component" and not as "0".
    if (a == tuning && a != 0) return "component";
    return std::to_string(a);
  }
  // An instance built on the base constructor, with a table whose end and delete are fakes.
  uint32_t Make(uint8_t start, int32_t level = 2) {
    // Stored in the member before the constructor runs, so the calls it makes are logged under the
    // name "instance".
    instance = Alloc(64);
    // The fill makes a field the constructor does not write stand out as 0xAB bytes.
    memory::FillGuest(instance, 0xAB, 64);
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(kInstanceConstructAt, instance, level,
                                                                            hero, descriptor, start);
    // Must follow the construction, which writes the base's own table. Delete is slot 0 and end is
    // slot 1.
    Instance(instance).vtable = MakeVtable({kInstancesTestDelete, kInstancesTestEnd});
    Fake<Thiscall, void(uint32_t)>(kInstancesTestEnd, [this](uint32_t self) { calls.push_back("end " + Name(self)); });
    Fake<Thiscall, uint32_t(uint32_t, uint8_t)>(kInstancesTestDelete, [this](uint32_t self, uint8_t flags) {
      calls.push_back("deleting " + Name(self) + " " + std::to_string(flags));
      return self;
    });
    return instance;
  }
  uint8_t Sustain(int32_t minimum) {
    return Call<Thiscall, uint8_t(uint32_t, int32_t)>(kInstanceUpdateSustainedAt, instance, minimum);
  }
  void Tick(int32_t t) { PlantU32(kInstancesTestTick, uint32_t(t)); }

  // The fakes read these when they are called, so a test can add a tuning component after Make.
  uint32_t descriptor = 0, instance = 0, list = 0, tuning = 0, tuningTable = 0;
  bool released = false;
  std::vector<std::string> calls;
};

TEST_F(PowerInstancesTest, StartedInstanceJoinsItsOwnerAndTakesTheOpeningCharge) {
  // A value other than 1 shows each place where the constant enters the result.
  PlantF32(kOneAt, 1.25f);
  // With the shared seed at 0 the next state is just the generator's increment, 0x3C6EF35F.
  PlantU32(0x2AFA2C, 0);
  // A marker, so that the 0 read later proves the lock was written.
  memory::Store16(hero + 540, 0x7777);
  Make(1);
  const PowerInstance& p = Instance(instance);
  EXPECT_EQ(PowerSeedState, 0x3C6EF35Fu);
  EXPECT_EQ(p.random, 0x3C6Eu);
  EXPECT_EQ(p.link, 0u);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(p.descriptor, descriptor);
  EXPECT_EQ(p.owner, hero);
  EXPECT_EQ(p.one, 1.25f);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.startTick, 1000);
  EXPECT_EQ(p.word36, 0u);
  EXPECT_EQ(p.savedState, 8);
  EXPECT_EQ(p.lastChargeTick, 1000);
  EXPECT_EQ(memory::Load16(hero + 540), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"add hero instance", "current use instance"}));
  // The cost per second takes the same constant as its base factor: 6 x 1.25, charged x 1.25.
  EXPECT_EQ(Slot().energy, 50.0f - 1.25f * (6.0f * 1.25f));
  // A second instance gets the generator's next state.
  const uint32_t first = instance;
  Make(1);
  EXPECT_EQ(Instance(instance).random, (0x3C6EF35Fu * 1664525u + 1013904223u) >> 16);
  EXPECT_NE(Instance(first).random, Instance(instance).random);
}

TEST_F(PowerInstancesTest, UnstartedInstanceTouchesNeitherOwnerNorEnergy) {
  Make(0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Slot().energy, 50.0f);
  // The fill is still there: no opening charge ran to set the tick.
  EXPECT_EQ(Instance(instance).lastChargeTick, int32_t(0xABABABAB));
}

TEST_F(PowerInstancesTest, HeldPowerRunsToItsMinimumThenEndsOnRelease) {
  Make(1);
  const float afterOpening = Slot().energy;
  // Released from the first step on, so the minimum time is all that keeps the power running.
  released = true;
  int32_t endedAt = 0;
  // The upper bound stops the loop if the power fails to end; endedAt would then stay 0.
  for (int32_t t = 1001; t <= 1040 && endedAt == 0; ++t) {
    Tick(t);
    calls.clear();
    if (Sustain(30)) endedAt = t;
    if (t < 1030) EXPECT_EQ(calls, std::vector<std::string>{}) << "the button is not read before the minimum";
  }
  // Start tick 1000 plus a minimum of 30: the button counts from tick 1030 itself.
  EXPECT_EQ(endedAt, 1030);
  EXPECT_EQ(calls, (std::vector<std::string>{"released? use", "end instance"}));
  // 29 steps held at 6 a second, and nothing charged on the step the release ended it.
  EXPECT_NEAR(Slot().energy, afterOpening - 29 * 6.0f / 60.0f, 1e-4);
  // The ending step returns before the charge, so the last charge is that of the step before.
  EXPECT_EQ(Instance(instance).lastChargeTick, 1029);
}

TEST_F(PowerInstancesTest, RunningOutClampsToZeroAndEnds) {
  Make(1);
  Tick(1006);  // 6 steps: 0.6 of energy
  Slot().energy = 0.5f;
  // With a minimum of 100 the button is not reached, so the end can come from the energy alone:
  // 0.5 - 0.6 is below zero.
  EXPECT_EQ(Sustain(100), 1);
  EXPECT_EQ(Slot().energy, 0.0f);
  EXPECT_EQ(calls.back(), "end instance");

  // Exactly nothing left still passes.
  PlantF32(kStepSecondsAt, 0.125f);
  // Counted from 1006, the tick of the failed charge, which had moved the last charge tick all the
  // same. The step of 0.125 is exact in binary, so the remainder is exactly zero.
  Tick(1010);  // 4 steps of 0.125 s at 6 a second: 3.0
  Slot().energy = 3.0f;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kInstanceDrainEnergyAt, instance, 0)), 1);
  EXPECT_EQ(Slot().energy, 0.0f);
}

TEST_F(PowerInstancesTest, FreeEnergyNeverCharges) {
  // Set before Make, because the opening charge tests the flag too.
  freeEnergy = true;
  Make(1);
  Tick(1200);
  queries.clear();
  EXPECT_EQ(Sustain(100), 0);
  EXPECT_EQ(Slot().energy, 50.0f);
  // The tick moves on though nothing was charged; otherwise the 200 free ticks, worth 20 of
  // energy, would fall due once charging resumed.
  EXPECT_EQ(Instance(instance).lastChargeTick, 1200);
  EXPECT_TRUE(queries.empty());
}

TEST_F(PowerInstancesTest, RefundAddsOneSecondUpToTheMaximum) {
  // Not started, so no opening charge disturbs the energy.
  Make(0);
  Slot().energy = 70.0f;
  Call<Thiscall, void(uint32_t)>(kInstanceRefundEnergyAt, instance);
  EXPECT_EQ(Slot().energy, 76.0f);
  Call<Thiscall, void(uint32_t)>(kInstanceRefundEnergyAt, instance);
  // 76 + 6 would be 82; the slot's maximum of 80 holds it.
  EXPECT_EQ(Slot().energy, 80.0f);
}

TEST_F(PowerInstancesTest, ScaledValuesGrowWithTheHeroLevel) {
  // The instance has level 3 while the stats below are set at level 5, so the results show that
  // the lookup takes the effective level.
  Make(0, 3);
  PlantU32(0x4176D8, 5);
  Descriptor(descriptor).stats.valueGrowth = 0.5f;
  Slot().level = 4;  // factor 1 + 0.5 x 3
  SetStat("storm", kNamed16Stat, 5, 4.0f);
  SetStat("storm", kValueBStat, 5, 6.0f);
  Fake<Cdecl, uint8_t(uint8_t, uint32_t, uint32_t, uint32_t)>(0x70FEC, [](uint8_t, uint32_t, uint32_t, uint32_t) {
    return uint8_t(0);
  });
  // 4 x 2.5 here, and 6 x 2.5 for the second stat.
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, instance)), 10.0f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kInstanceScaledValueBAt, instance)), 15.0f);
}

TEST_F(PowerInstancesTest, ReleaseRestoresTheSavedStateUnlessAHitIsPending) {
  Make(1);
  tuning = Alloc(8);
  memory::Store32(tuning, tuningTable);
  memory::Store16(hero + 540, 0x7777);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kInstanceReleaseOwnerAt, instance);
  // The order matters: the current power is cleared before the tracks are reset and the old state
  // is requested, and the component comes last. 0x2345 is what the faked getter returned.
  EXPECT_EQ(calls, (std::vector<std::string>{"current use 0", "tracks use", "request hero 8",
                                             "tuning component " + std::to_string(0x2345)}));
  EXPECT_EQ(memory::Load16(hero + 540), 0);

  for (int32_t pending : {3, 4, 12}) {
    // The release before this cleared the current power, so it is put back; otherwise the call
    // would stop at its first test.
    memory::Store32(hero + 1732 + 28, instance);
    Hero().pendingState = pending;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kInstanceReleaseOwnerAt, instance);
    EXPECT_EQ(calls, (std::vector<std::string>{"current use 0", "tracks use",
                                               "tuning component " + std::to_string(0x2345)}))
        << pending;
  }
  // No longer the current instance: nothing changes.
  tuning = 0;
  // Any value other than the instance's address will do.
  memory::Store32(hero + 1732 + 28, 0x999);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kInstanceReleaseOwnerAt, instance);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PowerInstancesTest, DestructionReleasesUnlinksAndDeletes) {
  Make(1);
  // Stands for a derived class's table, so the check below shows that the destructor put the
  // base's table in its place.
  Instance(instance).vtable = 0x1234;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kInstanceDeletingDestructorAt, instance, 1)), instance);
  // Readable after the deletion because the faked delete frees nothing.
  EXPECT_EQ(Instance(instance).vtable, 0x1BA950u);
  EXPECT_EQ(calls, (std::vector<std::string>{"current use 0", "tracks use", "request hero 8", "links link",
                                             "delete instance"}));
  calls.clear();
  // The first pass cleared the current power, so the release does nothing; with flag bit 0 clear
  // there is no delete either, which leaves the links.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kInstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"links link"});

  // The destructor left the base's table in the object; the fake one is needed again for End's
  // delete to be logged.
  Instance(instance).vtable = MakeVtable({kInstancesTestDelete, kInstancesTestEnd});
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kInstanceEndAt, instance);
  // A null instance is ignored, so the log holds just the one deletion.
  Call<Thiscall, void(uint32_t)>(kInstanceEndAt, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"deleting instance 1"});
}

TEST_F(PowerInstancesTest, EachInstanceDrawsFromItsOwnGenerator) {
  Make(0);
  Instance(instance).random = 0;
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, instance)), 15470.0f / 65536.0f);
  // The state keeps its full 32 bits; the shift applies to the result alone.
  EXPECT_EQ(Instance(instance).random, 0x3C6EF35Fu);

  // Points land inside the unit ball, three draws to a try.
  for (uint32_t seed : {1u, 77u, 0x12345u}) {
    Instance(instance).random = seed;
    // A second copy of the generator, run beside the routine to predict its draws.
    uint32_t s = seed;
    const uint32_t out = Alloc(12);
    Call<Thiscall, void(uint32_t, uint32_t)>(kInstanceRandomInUnitSphereAt, instance, out);
    double x, y, z;
    int tries = 0;
    do {
      double v[3];
      for (double& e : v) {
        s = s * 1664525u + 1013904223u;
        e = 2.0 * double(s >> 16) / 65536.0 - 1.0;
      }
      x = v[0], y = v[1], z = v[2];
      ++tries;
    } while (x * x + y * y + z * z > 1.0);
    // Equal states mean the same number of draws, rejected tries included.
    EXPECT_EQ(Instance(instance).random, s) << tries;
    EXPECT_EQ(memory::LoadF32(out), float(x));
    EXPECT_EQ(memory::LoadF32(out + 4), float(y));
    EXPECT_EQ(memory::LoadF32(out + 8), float(z));
  }
}

TEST_F(PowerInstancesTest, GlobalRandomFloatLeavesItsDrawInEaxAndItsFloatInXmm0) {
  PlantU32(0x2AFA28, 0);
  // The register values set here are markers: the routine may change eax and the low lane of xmm0,
  // but must leave the upper lane and the floating-point stack as they were.
  c.xmm0.f[1] = 7.0f;
  c.FpuPush(3.5);
  const uint32_t top = c.fpuTop;
  c.eax = 0xDEADBEEF;
  EXPECT_EQ((Call<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt)), 0.236053466796875f);
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x3C6EF35Fu);
  // The upper half of the new state, before scaling: 15470 / 65536 gives the float expected above.
  EXPECT_EQ(c.eax, 15470u);
  EXPECT_EQ(c.xmm0.f[0], 0.236053466796875f);
  EXPECT_EQ(c.xmm0.f[1], 7.0f);
  EXPECT_EQ(c.fpuTop, top);
  EXPECT_EQ(c.St(0), 3.5);
}

}  // namespace
}  // namespace powers
