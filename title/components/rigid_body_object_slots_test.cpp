// The preset rigid body's table: the motion member its slot 34 hands out is the pack model's
// member at +360, the one a body's set-up reads its velocity from and the hero's throw of a
// grabbed character sets; the stand-in keeps the body as it is and logs its first run once.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace components {
namespace {

constexpr uint32_t kTestPresetTable = 0x1C591C, kTestBodyBytes = 568;

class RigidBodyObjectSlotsTest : public testing_guest::StandInTest {};

TEST_F(RigidBodyObjectSlotsTest, TheMotionMemberIsThePackModelsMember) {
  std::string bound;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == kTestPresetTable && s.slot == 34) bound = s.name;
  EXPECT_EQ(bound, "BodyMotionMemberStandIn");
  dispatch::PlantVirtuals(kTestPresetTable);
  const uint32_t body = Alloc(kTestBodyBytes);
  memory::Store32(body, kTestPresetTable);
  for (uint32_t i = 4; i < kTestBodyBytes; ++i) memory::Store8(body + i, uint8_t(i * 9 + 1));
  const uint32_t at = memory::Load32(kTestPresetTable + 4 * 34);
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(at, body)), body + 360);
  for (uint32_t i = 4; i < kTestBodyBytes; ++i) ASSERT_EQ(memory::Load8(body + i), uint8_t(i * 9 + 1)) << i;
  EXPECT_EQ(StandInLines("BodyMotionMemberStandIn"), 1u);
}

}  // namespace
}  // namespace components
