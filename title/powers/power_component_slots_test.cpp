// The power components' tables: the list's draw and third walks change nothing of the
// component and the sibling test accepts; each table's stand-ins log on their own.
#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(PowerComponentSlotsTest, TheWalksDoNothingAndTheSiblingTestAccepts) {
  for (uint32_t table : {kGroundRingVtable, kShieldVtable}) {
    SCOPED_TRACE(table);
    dispatch::PlantVirtuals(table);
    const uint32_t component = Alloc(96), other = Alloc(96);
    memory::Store32(component, table);
    for (uint32_t i = 4; i < 96; ++i) memory::Store8(component + i, uint8_t(0x40 + i));
    std::vector<uint8_t> before(96);
    for (uint32_t i = 0; i < 96; ++i) before[i] = memory::Load8(component + i);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(memory::Load32(table), component);
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(table + 8), component, 0x00ABCD00);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(table + 20), component, other)), 1u);
    EXPECT_EQ(c.esp, esp);
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(memory::Load8(component + i), before[i]) << i;
  }
  for (const char* name : {"PowerComponentDrawWalkStandIn", "PowerComponentThirdWalkStandIn",
                           "PowerComponentAcceptsStandIn"}) {
    size_t lines = 0;
    for (const std::string& l : LogLines())
      if (l.find(std::string("title: ") + name + "<") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 2u) << name;
  }
}

}  // namespace
}  // namespace powers
