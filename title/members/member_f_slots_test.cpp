// The target member's target test answers 1 while a point is set and 0 with neither a point nor
// an object; its handle accessor answers the handle at +4. Each logs its first run.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kTargetTable = 0x1C7A8C;

class MemberFSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kTargetTable);
    member = Alloc(36);
    memory::Store32(member + 0, kTargetTable);
    memory::StoreF32(member + 8, 11.5f);
    memory::StoreF32(member + 12, -6.25f);
    memory::StoreF32(member + 16, 3.0f);
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kTargetTable + 4 * n); }

  uint32_t member = 0;
};

TEST_F(MemberFSlotsTest, TheTargetTestAndTheHandleAnswerFromTheRecord) {
  struct Case {
    uint8_t pointFlag, answer;
  } const cases[] = {{1, 1}, {0, 0}};
  for (const Case& k : cases) {
    memory::Store8(member + 20, k.pointFlag);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(3), member)), k.answer) << int(k.pointFlag);
  }
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(5), member)), member + 4);
  EXPECT_EQ(memory::LoadF32(member + 12), -6.25f);
  EXPECT_EQ(StandInLines("MemberFHasTargetStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberFHandleStandIn"), 1u);
}

}  // namespace
}  // namespace members
