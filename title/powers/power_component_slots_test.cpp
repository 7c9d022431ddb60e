// The power components' tables: the list's draw, third and contact walks change nothing of the
// component and the sibling test accepts; each table's stand-ins log on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/powers/power_components.h"
#include "title/powers/shield_component.h"

namespace powers {
namespace {

using guest::Thiscall;

using PowerComponentSlotsTest = testing_guest::StandInTest;

// The offsets read from each table, 0, 8, 12 and 20, are slots 0, 2, 3 and 5 of four-byte entries.
// Slot 1 is left out because it holds the class's own update, which the second test covers.
TEST_F(PowerComponentSlotsTest, TheWalksDoNothingAndTheSiblingTestAccepts) {
  for (uint32_t table : {kGroundRingVtable, kShieldVtable}) {
    SCOPED_TRACE(table);
    dispatch::PlantVirtuals(table);
    const uint32_t component = Alloc(96), other = Alloc(96);
    memory::Store32(component, table);
    // Starts at 4 so the table address in the first word survives. The bytes run from 0x44 to 0x9F
    // without repeating, so a moved byte shows up as well as an overwritten one.
    for (uint32_t i = 4; i < 96; ++i) memory::Store8(component + i, uint8_t(0x40 + i));
    std::vector<uint8_t> before(96);
    for (uint32_t i = 0; i < 96; ++i) before[i] = memory::Load8(component + i);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(memory::Load32(table), component);
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(table + 8), component, 0x00ABCD00);
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(table + 12), component, 0x00ABCD04);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(table + 20), component, other)), 1u);
    EXPECT_EQ(c.esp, esp);
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(memory::Load8(component + i), before[i]) << i;
  }
  for (const char* name : {"PowerComponentDrawWalkStandIn", "PowerComponentThirdWalkStandIn",
                           "PowerComponentContactWalkStandIn", "PowerComponentAcceptsStandIn"}) {
    size_t lines = 0;
    for (const std::string& l : LogLines())
      if (l.find(std::string("title: ") + name + "<") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 2u) << name;
  }
}

// The list's step walk reaches each power component whose update takes the walk's argument
// through slot 1: that update.
TEST(PowerComponentTablesTest, TheStepSlotIsTheClassesOwnUpdate) {
  const std::pair<uint32_t, uint32_t> steps[] = {
      {kGroundRingVtable, 0x97266}, {kShieldVtable, 0x984A8}, {0x1BD7D4, 0x975B4}, {0x1BD82C, 0x93B89},
      {0x1BD884, 0x9A2E9},          {0x1BD914, 0x94915},      {0x1BDA0C, 0x96B19}, {0x1BDA6C, 0x96ED0},
      {0x1BDAC4, 0x970EE},          {0x1BDBDC, 0x999D3}};
  for (const auto& [table, update] : steps) {
    const std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(table);
    // This must be an assertion that stops the test, because at(1) on the next line would throw
    // for a table without that slot.
    ASSERT_TRUE(declared.count(1)) << std::hex << table;
    EXPECT_EQ(declared.at(1), update) << std::hex << table;
  }
}

}  // namespace
}  // namespace powers
