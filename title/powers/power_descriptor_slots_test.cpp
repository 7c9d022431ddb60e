// The descriptors' base table: the power's target for a hero answers no object and the
// partner's extra condition is not met, whatever the hero; the start of a use starts nothing
// (no running power); none changes the descriptor, and each logs its first run.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kDescriptorBaseTable = 0x1BA914;
constexpr uint32_t kDescriptorBytes = 872;

class PowerDescriptorSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kDescriptorBaseTable);
    descriptor = Alloc(kDescriptorBytes);
    memory::Store32(descriptor, kDescriptorBaseTable);
    for (uint32_t i = 4; i < kDescriptorBytes; ++i) memory::Store8(descriptor + i, uint8_t(0x11 + i));
    hero = Alloc(64);
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kDescriptorBaseTable + 4 * n); }
  void ExpectDescriptorKept() const {
    for (uint32_t i = 4; i < kDescriptorBytes; ++i) ASSERT_EQ(memory::Load8(descriptor + i), uint8_t(0x11 + i)) << i;
  }

  uint32_t descriptor = 0, hero = 0;
};

TEST_F(PowerDescriptorSlotsTest, TheTargetIsNoneAndTheConditionIsNotMet) {
  const uint32_t esp = c.esp;
  for (uint32_t who : {hero, 0u}) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(6), descriptor, who)), 0u);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotAt(8), descriptor, who)), 0u);
    EXPECT_EQ(c.esp, esp);
  }
  ExpectDescriptorKept();
  EXPECT_EQ(StandInLines("PowerDescriptorTargetStandIn"), 1u);
  EXPECT_EQ(StandInLines("PowerDescriptorConditionStandIn"), 1u);
}

TEST_F(PowerDescriptorSlotsTest, TheBaseStartsNoRunningPower) {
  const uint32_t esp = c.esp, position = Alloc(12);
  for (int32_t level : {1, 4}) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(SlotAt(4), descriptor, level,
                                                                                         hero, position, 0x3A7C)),
              0u);
    EXPECT_EQ(c.esp, esp);
  }
  ExpectDescriptorKept();
  EXPECT_EQ(StandInLines("PowerDescriptorStartStandIn"), 1u);
}

}  // namespace
}  // namespace powers
