// The animated part's tick and script value answer nothing done (0) whatever the part holds, and
// each logs its first run once. Its animation value answers the image's "no animation"
// sentinel, and the pose weight slots are the part's own track weight routines.
#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kPartTable = 0x1C7898;
constexpr uint32_t kPartBytes = 284;

class AnimatedPartSlotsTest : public testing_guest::StandInTest {};

TEST_F(AnimatedPartSlotsTest, TickAndScriptValueAnswerNothingDone) {
  dispatch::PlantVirtuals(kPartTable);
  const uint32_t part = Alloc(kPartBytes);
  memory::Store32(part, kPartTable);
  for (uint32_t i = 4; i < kPartBytes; ++i) memory::Store8(part + i, uint8_t(i * 5 + 1));
  struct Case {
    uint32_t slot;
    const char* name;
  } const cases[] = {{5, "AnimatedPartTickStandIn"}, {9, "AnimatedPartValueStandIn"}};
  for (const Case& k : cases) {
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(kPartTable + 4 * k.slot), part)), 0u) << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
  for (uint32_t i = 4; i < kPartBytes; ++i) ASSERT_EQ(memory::Load8(part + i), uint8_t(i * 5 + 1)) << i;
}

TEST_F(AnimatedPartSlotsTest, TheAnimationValueIsTheNoAnimationSentinel) {
  dispatch::PlantVirtuals(kPartTable);
  const uint32_t part = Alloc(kPartBytes);
  memory::Store32(part, kPartTable);
  for (uint32_t i = 4; i < kPartBytes; ++i) memory::Store8(part + i, uint8_t(i * 7 + 3));
  const uint32_t slot10 = memory::Load32(kPartTable + 4 * 10);
  for (int twice = 0; twice < 2; ++twice) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot10, part)), 0x2ADB2Cu);
  for (uint32_t i = 4; i < kPartBytes; ++i) ASSERT_EQ(memory::Load8(part + i), uint8_t(i * 7 + 3)) << i;
  EXPECT_EQ(StandInLines("AnimatedPartAnimationStandIn"), 1u);
}

TEST(AnimatedPartTableTest, ThePoseWeightSlotsAreTheTrackWeightRoutines) {
  std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(kPartTable);
  ASSERT_TRUE(entries.count(3) && entries.count(4) && entries.count(10));
  EXPECT_EQ(entries.at(3), 0x106AE9u);
  EXPECT_EQ(entries.at(4), 0x106B33u);
  EXPECT_EQ(entries.at(10), 0u);
}

}  // namespace
}  // namespace members
