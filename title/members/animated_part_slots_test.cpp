// The animated part's table as a disc lays it out: its play mode (slot 5), the test of play flags
// (6) and the result of its last update (9) are the part's own accessors, its animation player
// (10) the player at +4, and the pose weight slots its own track weight routines.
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

TEST_F(AnimatedPartSlotsTest, ThePlayModeTheFlagTestTheResultAndThePlayerAreThePartsOwn) {
  testing_guest::PlantDeclaredEntries(kPartTable);
  const uint32_t part = Alloc(kPartBytes);
  memory::Store32(part, kPartTable);
  for (uint32_t i = 4; i < kPartBytes; ++i) memory::Store8(part + i, uint8_t(i * 5 + 1));
  memory::Store32(part + 280, 0xFFFF8003u);
  const auto slot = [](uint32_t n) { return memory::Load32(kPartTable + 4 * n); };
  struct Case {
    uint16_t flags;
    uint32_t mode;
  } const modes[] = {{0x0000, 8}, {0x0008, 16}, {0x0018, 32}, {0x0038, 0x8000}, {0x8038, 8}};
  for (const Case& k : modes) {
    memory::Store16(part + 10, k.flags);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(5), part)), k.mode) << k.flags;
  }
  memory::Store16(part + 10, 0x0018);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(6), part, 0x10)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(6), part, 0x8020)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(9), part)), 0xFFFF8003u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(10), part)), part + 4);
  for (uint32_t i = 12; i < 280; ++i) ASSERT_EQ(memory::Load8(part + i), uint8_t(i * 5 + 1)) << i;
}

TEST(AnimatedPartTableTest, ThePoseWeightSlotsAreTheTrackWeightRoutines) {
  std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(kPartTable);
  ASSERT_TRUE(entries.count(3) && entries.count(4));
  EXPECT_EQ(entries.at(3), 0x106AE9u);
  EXPECT_EQ(entries.at(4), 0x106B33u);
}

}  // namespace
}  // namespace members
