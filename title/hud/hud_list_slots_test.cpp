// The tables of the list's entry array and of a plain hook set: each holds its own deleting
// destructor at slot 0; the hook set's hook operation runs nothing and ends a due hook.
#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace hud {
namespace {

class HudListSlotsTest : public testing_guest::StandInTest {};

TEST_F(HudListSlotsTest, TheEntryArrayAndTheHookSetHoldTheirDestructors) {
  const std::map<uint32_t, std::map<uint32_t, uint32_t>> expected = {
      {0x1B97E0, {{0, 0x4DC60}}},
      {0x1B9978, {{0, 0x50A91}, {1, 0}}},
  };
  for (const auto& [table, slots] : expected) {
    std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(table);
    EXPECT_EQ(declared, slots) << std::hex << table;
  }
}

TEST_F(HudListSlotsTest, APlainHookSetsHookOperationEndsTheHookAndRunsNothing) {
  dispatch::PlantVirtuals(0x1B9978);
  const uint32_t record = Alloc(20);
  for (uint32_t i = 0; i < 20; ++i) memory::Store8(record + i, uint8_t(0x31 + i));
  const uint32_t at = memory::Load32(0x1B9978 + 4), esp = c.esp;
  for (uint8_t run : {uint8_t(0), uint8_t(1)}) {
    EXPECT_EQ((Call<guest::Stdcall, int32_t(uint32_t, uint8_t)>(at, record, run)), -1) << int(run);
    EXPECT_EQ(c.esp, esp);
  }
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(memory::Load8(record + i), uint8_t(0x31 + i)) << i;
  EXPECT_EQ(StandInLines("ScriptHookSetHookStandIn"), 1u);
}

}  // namespace
}  // namespace hud
