// The effect object's table holds its own deleting destructor, update, draw, contact handler and
// render part accessor, each at its own known entry.
#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace effects {
namespace {

class EffectObjectMotionSlotTest : public testing_guest::StandInTest {};

TEST(EffectObjectSlotsTest, TheTableHoldsTheObjectsOwnRoutines) {
  std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(0x1C4D74);
  const std::map<uint32_t, uint32_t> expected = {
      {20, 0xE761B}, {22, 0xE73DD}, {23, 0xE7244}, {25, 0xE7637}, {38, 0xE63C4}};
  EXPECT_EQ(declared, expected);
}

// The motion member's accessor stands in with the member at +96 (between the creator's handle
// and the render part) and logs its first run.
TEST_F(EffectObjectMotionSlotTest, TheMotionMemberIsTheOneAtPlus96) {
  dispatch::PlantVirtuals(0x1C4D74);
  const uint32_t object = Alloc(208), other = Alloc(208);
  memory::Store32(object, 0x1C4D74);
  memory::Store32(other, 0x1C4D74);
  const uint32_t slot34 = memory::Load32(0x1C4D74 + 4 * 34);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(slot34, object)), object + 96);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(slot34, other)), other + 96);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(StandInLines("EffectMotionMemberStandIn"), 1u);
}

}  // namespace
}  // namespace effects
