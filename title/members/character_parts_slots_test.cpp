// The characters' parts answer their animated part at +4 (the shared accessor of a member at +4)
// and their route member at +344 (which logs its first run) from the slots their callers reach
// them through.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kPartsTable = 0x1C7B10;
constexpr uint32_t kPartsBytes = 724;

class CharacterPartsSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    testing_guest::PlantDeclaredEntries(kPartsTable);
    dispatch::PlantVirtuals(kPartsTable);
    parts = Alloc(kPartsBytes);
    memory::Store32(parts + 0, kPartsTable);
    for (uint32_t i = 4; i < kPartsBytes; ++i) memory::Store8(parts + i, uint8_t(i * 7 + 1));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kPartsTable + 4 * n); }

  uint32_t parts = 0;
};

TEST_F(CharacterPartsSlotsTest, TheMembersAreAnsweredAtTheirPlaces) {
  struct Case {
    uint32_t slot, offset;
  } const cases[] = {{7, 4}, {11, 344}};
  for (const Case& k : cases) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.slot), parts)), parts + k.offset) << k.slot;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.slot), parts)), parts + k.offset) << k.slot;
  }
  EXPECT_EQ(StandInLines("CharacterPartsRouteStandIn"), 1u);
  for (uint32_t i = 4; i < kPartsBytes; ++i) ASSERT_EQ(memory::Load8(parts + i), uint8_t(i * 7 + 1)) << i;
}

}  // namespace
}  // namespace members
