// The instance tables the sixteen powers of heroes 11 to 14 keep for themselves, slot by slot as
// the power-class pattern lays them out: 0 the class's deleting destructor, 1 End and 2
// AllowsOwnerStateChange the running power base's, 3 the class's Update, 4 Draw (the class's for
// powers 67, 70 and 76, the base's for the others), and for power 78 its strike after the base's
// five. A base slot runs what the base's table in the image holds there.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "host/testing/stand_in_testing.h"
#include "title/powers/power64.h"
#include "title/powers/power65.h"
#include "title/powers/power66.h"
#include "title/powers/power67.h"
#include "title/powers/power68.h"
#include "title/powers/power69.h"
#include "title/powers/power70.h"
#include "title/powers/power71.h"
#include "title/powers/power72.h"
#include "title/powers/power73.h"
#include "title/powers/power74.h"
#include "title/powers/power75.h"
#include "title/powers/power76.h"
#include "title/powers/power77.h"
#include "title/powers/power78.h"
#include "title/powers/power79.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kRunningPowerBaseTable = 0x1BA950;
constexpr uint32_t kRunningPowerEndAt = 0x69FD4;
constexpr uint32_t kNoOwnSlot = 0;

struct PowerOwnedTable {
  const char* name;
  uint32_t deletingDestructor;  // slot 0
  uint32_t update;              // slot 3
  uint32_t draw;                // slot 4 when the class draws, else kNoOwnSlot
  uint32_t extra;               // slot 5 when the class has a further operation, else kNoOwnSlot
};

const PowerOwnedTable kPowerOwnedTables[] = {
    {"Power64Instance", kPower64InstanceDeletingDestructorAt, kPower64InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power65Instance", kPower65InstanceDeletingDestructorAt, kPower65InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power66Instance", kPower66InstanceDeletingDestructorAt, kPower66InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power67Instance", kPower67InstanceDeletingDestructorAt, kPower67InstanceUpdateAt, kPower67InstanceDrawAt,
     kNoOwnSlot},
    {"Power68Instance", kPower68InstanceDeletingDestructorAt, kPower68InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power69Instance", kPower69InstanceDeletingDestructorAt, kPower69InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power70Instance", kPower70InstanceDeletingDestructorAt, kPower70InstanceUpdateAt, kPower70InstanceDrawAt,
     kNoOwnSlot},
    {"Power71Instance", kPower71InstanceDeletingDestructorAt, kPower71InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power72Instance", kPower72InstanceDeletingDestructorAt, kPower72InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power73Instance", kPower73InstanceDeletingDestructorAt, kPower73InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power74Instance", kPower74InstanceDeletingDestructorAt, kPower74InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power75Instance", kPower75InstanceDeletingDestructorAt, kPower75InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power76Instance", kPower76InstanceDeletingDestructorAt, kPower76InstanceUpdateAt, kPower76InstanceDrawAt,
     kNoOwnSlot},
    {"Power77Instance", kPower77InstanceDeletingDestructorAt, kPower77InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
    {"Power78Instance", kPower78InstanceDeletingDestructorAt, kPower78InstanceUpdateAt, kNoOwnSlot,
     kPower78StrikeObjectAt},
    {"Power79Instance", kPower79InstanceDeletingDestructorAt, kPower79InstanceUpdateAt, kNoOwnSlot, kNoOwnSlot},
};

class PowerOwnedTablesTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    // The base's table as the image holds it: End at slot 1, the base's answer, update and draw
    // at 2 to 4.
    dispatch::PlantVirtuals(kRunningPowerBaseTable);
    memory::Store32(kRunningPowerBaseTable + 4, kRunningPowerEndAt);
  }
};

TEST_F(PowerOwnedTablesTest, EachSlotHoldsTheClassesOrTheBasesOperation) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  for (const PowerOwnedTable& k : kPowerOwnedTables) {
    SCOPED_TRACE(k.name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, k.name);
    if (t == nullptr) continue;
    ASSERT_EQ(t->slots.size(), k.extra != kNoOwnSlot ? 6u : 5u);
    EXPECT_TRUE(SlotReaches(t->slots[0], k.deletingDestructor)) << "slot 0";
    EXPECT_TRUE(SlotReaches(t->slots[1], kRunningPowerEndAt)) << "slot 1";
    EXPECT_TRUE(SlotReaches(t->slots[3], k.update)) << "slot 3";
    if (k.draw != kNoOwnSlot) EXPECT_TRUE(SlotReaches(t->slots[4], k.draw)) << "slot 4";
    if (k.extra != kNoOwnSlot) EXPECT_TRUE(SlotReaches(t->slots[5], k.extra)) << "slot 5";
    // The class's own operations sit in their own slots only.
    const std::set<HostFunction> own = {dispatch::FindFunction(k.deletingDestructor), dispatch::FindFunction(k.update),
                                        k.draw ? dispatch::FindFunction(k.draw) : nullptr,
                                        k.extra ? dispatch::FindFunction(k.extra) : nullptr};
    EXPECT_EQ(own.count(t->slots[1]), 0u) << "slot 1";
    EXPECT_EQ(own.count(t->slots[2]), 0u) << "slot 2";
    if (k.draw == kNoOwnSlot) EXPECT_EQ(own.count(t->slots[4]), 0u) << "slot 4";
  }
}

// Slot 2, and slot 4 of a class that does not draw, run the base's operations the image's table
// holds: here its stand-ins, the answer that lets every state through and the draw that does
// nothing, each seen in its log line.
TEST_F(PowerOwnedTablesTest, TheBaseSlotsRunWhatTheBasesTableHolds) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  for (const PowerOwnedTable& k : kPowerOwnedTables) {
    SCOPED_TRACE(k.name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, k.name);
    if (t == nullptr) continue;
    const uint32_t instance = Alloc(64);
    memory::Store32(instance, t->address);
    guest::ForgetStandInsReached();
    const size_t allows = StandInLines("PowerInstanceAllowsStandIn"), draws = StandInLines("PowerInstanceDrawStandIn");
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(memory::Load32(t->address + 8), instance, 6)), 1u);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(StandInLines("PowerInstanceAllowsStandIn"), allows + 1);
    if (k.draw != kNoOwnSlot) continue;
    Call<Thiscall, void(uint32_t)>(memory::Load32(t->address + 16), instance);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(StandInLines("PowerInstanceDrawStandIn"), draws + 1);
  }
}


// The base's update takes the anchor and the heading and removes them, changing nothing of the
// instance; the base's answer lets each state through, the refused ones of the power-use state
// included, since that state refuses them before it asks.
TEST_F(PowerOwnedTablesTest, TheBasesUpdateChangesNothingAndItsAnswerAllows) {
  const uint32_t instance = Alloc(64);
  memory::Store32(instance, kRunningPowerBaseTable);
  for (uint32_t i = 4; i < 64; ++i) memory::Store8(instance + i, uint8_t(0x30 + i));
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, float, float, float, int32_t)>(memory::Load32(kRunningPowerBaseTable + 12), instance,
                                                               1.5f, -2.5f, 3.25f, 0x4000);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 64; ++i) ASSERT_EQ(memory::Load8(instance + i), uint8_t(0x30 + i)) << i;
  EXPECT_EQ(StandInLines("PowerInstanceUpdateStandIn"), 1u);
  for (int32_t state : {0, 2, 6, 17})
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(memory::Load32(kRunningPowerBaseTable + 8), instance, state)),
              1u)
        << state;
}

}  // namespace
}  // namespace powers
