// The image's instance tables of the hero powers: every class keeps the running power base's End
// (slot 1) and its answer to a state change (slot 2), and the base's draw (slot 4) where it draws
// nothing of its own; powers 45, 48, 54 and 57, which call slot 5 on themselves, keep the base's
// operation there; powers 8 and 4 hold their own fan and hit steps. The base's operations reached
// through a class's table are its stand-ins: the answer lets every state through, the draw and
// the self-notice change nothing of the instance, and each logs once.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kBaseEndAt = 0x69FD4;
constexpr uint32_t kInstanceBytes = 128;

struct InstanceTable {
  std::string name;
  uint32_t address = 0;
  std::map<uint32_t, uint32_t> entries;  // slot, entry (0: bound without one)
};

std::vector<InstanceTable> PowerInstanceTables() {
  std::vector<InstanceTable> tables;
  const std::regex power_instance("Power[0-9]+Instance");
  for (const contracts::ImageVtable& t : contracts::ImageVtables())
    if (std::regex_match(t.name, power_instance)) tables.push_back({t.name, t.address, {}});
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    for (InstanceTable& t : tables)
      if (t.address == s.vtable) t.entries[s.slot] = s.entry;
  return tables;
}

bool CallsSelf(const std::string& name) {
  return name == "Power45Instance" || name == "Power48Instance" || name == "Power54Instance" ||
         name == "Power57Instance";
}

class PowerInstanceTablesTest : public testing_guest::StandInTest {};

TEST_F(PowerInstanceTablesTest, EveryClassKeepsTheBasesEndAnswerAndDraw) {
  const std::vector<InstanceTable> tables = PowerInstanceTables();
  ASSERT_FALSE(tables.empty());
  bool saw[4] = {};
  for (const InstanceTable& t : tables) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(t.entries.count(1));
    EXPECT_EQ(t.entries.at(1), kBaseEndAt);
    ASSERT_TRUE(t.entries.count(2));
    EXPECT_EQ(t.entries.at(2), 0u);
    EXPECT_TRUE(t.entries.count(4));
    EXPECT_EQ(t.entries.count(5), CallsSelf(t.name) ? 1u : 0u);
    if (t.name == "Power45Instance") saw[0] = true;
    if (t.name == "Power48Instance") saw[1] = true;
    if (t.name == "Power57Instance") saw[2] = true;
    if (t.name == "Power54Instance") saw[3] = true;
  }
  EXPECT_TRUE(saw[0] && saw[1] && saw[2] && saw[3]);
}

// Power 8's update hands its fan to slot 6 and each object in it to slot 7, power 4's each object
// in reach to slot 6: those are the classes' own fan and hit steps; no other class names either slot.
TEST_F(PowerInstanceTablesTest, TheFanAndHitStepsAreTheClassesOwn) {
  const std::map<std::string, std::map<uint32_t, uint32_t>> own = {
      {"Power08Instance", {{6, 0x9E1F3}, {7, 0x9E006}}}, {"Power04Instance", {{6, 0x9F4F4}}}};
  size_t seen = 0;
  for (const InstanceTable& t : PowerInstanceTables()) {
    SCOPED_TRACE(t.name);
    std::map<uint32_t, uint32_t> steps;
    for (uint32_t slot : {6u, 7u})
      if (t.entries.count(slot)) steps[slot] = t.entries.at(slot);
    const auto it = own.find(t.name);
    const std::map<uint32_t, uint32_t> expected = it == own.end() ? std::map<uint32_t, uint32_t>() : it->second;
    EXPECT_EQ(steps, expected);
    if (it != own.end()) ++seen;
  }
  EXPECT_EQ(seen, own.size());
}

TEST_F(PowerInstanceTablesTest, TheBasesOperationsAllowEveryStateChangeNothingAndLogOnce) {
  const uint32_t instance = Alloc(kInstanceBytes);
  for (const InstanceTable& t : PowerInstanceTables()) {
    SCOPED_TRACE(t.name);
    dispatch::PlantVirtuals(t.address);
    memory::Store32(instance, t.address);
    for (uint32_t i = 4; i < kInstanceBytes; ++i) memory::Store8(instance + i, uint8_t(0x41 + i));
    guest::ForgetStandInsReached();
    const size_t allows = StandInLines("PowerInstanceAllowsStandIn"), draws = StandInLines("PowerInstanceDrawStandIn"),
                 notices = StandInLines("PowerInstanceSelfNoticeStandIn");
    const uint32_t esp = c.esp;
    const bool base_draw = t.entries.count(4) && t.entries.at(4) == 0;
    for (int round = 0; round < 2; ++round) {
      for (const int32_t state : {0, 1, 6, 12, 17, 18})
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(memory::Load32(t.address + 8), instance, state) & 0xFF),
                  1u)
            << state;
      if (base_draw) Call<Thiscall, void(uint32_t)>(memory::Load32(t.address + 16), instance);
      if (CallsSelf(t.name)) Call<Thiscall, void(uint32_t)>(memory::Load32(t.address + 20), instance);
      EXPECT_EQ(c.esp, esp);
    }
    EXPECT_EQ(StandInLines("PowerInstanceAllowsStandIn"), allows + 1);
    EXPECT_EQ(StandInLines("PowerInstanceDrawStandIn"), draws + (base_draw ? 1 : 0));
    EXPECT_EQ(StandInLines("PowerInstanceSelfNoticeStandIn"), notices + (CallsSelf(t.name) ? 1 : 0));
    EXPECT_EQ(memory::Load32(instance), t.address);
    for (uint32_t i = 4; i < kInstanceBytes; ++i) ASSERT_EQ(memory::Load8(instance + i), uint8_t(0x41 + i)) << i;
  }
}

}  // namespace
}  // namespace powers
