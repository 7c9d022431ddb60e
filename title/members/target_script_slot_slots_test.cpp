// The target slot answers its target member at +4 (the shared accessor of a member at +4) and its
// mode word +84 (what its mode setter keeps, through its own getter) from the slots the
// characters' step reaches them through. As the target tracker, its hook, kept-record,
// mode-setter and reset slots are its own routines.
#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kSlotTable = 0x1C7ADC;
constexpr uint32_t kSlotBytes = 92;

class TargetScriptSlotSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    testing_guest::PlantDeclaredEntries(kSlotTable);

    slot = Alloc(kSlotBytes);
    memory::Store32(slot + 0, kSlotTable);
    for (uint32_t i = 4; i < kSlotBytes; ++i) memory::Store8(slot + i, uint8_t(i * 5 + 3));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kSlotTable + 4 * n); }

  uint32_t slot = 0;
};

TEST_F(TargetScriptSlotSlotsTest, TheTargetMemberAndTheModeWordAreAnswered) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(5), slot)), slot + 4);
  for (uint16_t mode : {uint16_t(0x0022), uint16_t(0x8014)}) {
    memory::Store16(slot + 84, mode);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(6), slot)), uint32_t(mode));
  }
  for (uint32_t i = 4; i < kSlotBytes; ++i)
    if (i != 84 && i != 85) ASSERT_EQ(memory::Load8(slot + i), uint8_t(i * 5 + 3)) << i;
}

TEST(TargetScriptSlotTableTest, TheTrackerSlotsAreTheSlotsOwnRoutines) {
  std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(kSlotTable);
  const std::map<uint32_t, uint32_t> expected = {{1, 0x10752F}, {3, 0x1076C3}, {4, 0x107717}, {5, 0x104686},
                                                 {6, 0x104EB0},        {7, 0x104E35}, {8, 0x104EB5}, {10, 0x104DCE}};
  EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace members
