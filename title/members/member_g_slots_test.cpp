// The hit-point member's maximum query answers the maximum its own setter keeps, not the
// current value, and logs its first run.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

// SlotAt reads the routine addresses from this table in guest memory, so SetUp plants the table
// first.
constexpr uint32_t kMemberGTable = 0x1C2CC4;
constexpr uint32_t kSetMaximumAt = 0xD74D0, kSetCurrentAt = 0xD74F6;

class MemberGSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kMemberGTable);
    member = Alloc(32);
    memory::Store32(member + 0, kMemberGTable);
    // A marker that equals neither maximum used below, so a query that read +24 would fail the
    // comparison.
    memory::StoreF32(member + 24, 37.5f);
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kMemberGTable + 4 * n); }

  uint32_t member = 0;
};

TEST_F(MemberGSlotsTest, TheMaximumQueryAnswersWhatTheSetterKeeps) {
  // Two different values rule out a fixed answer; both are exact in float, so widening to double
  // compares equal.
  for (float maximum : {120.25f, 9.0f}) {
    Call<Thiscall, void(uint32_t, float)>(kSetMaximumAt, member, maximum);
    EXPECT_EQ(memory::LoadF32(member + 4), maximum);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(7), member)), double(maximum));
  }
  Call<Thiscall, void(uint32_t, float)>(kSetCurrentAt, member, 4.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(7), member)), 9.0) << "the current value is its own";
  // The query ran three times, twice in the loop and once after it, yet one line is logged.
  EXPECT_EQ(StandInLines("MemberGMaximumStandIn"), 1u);
}

}  // namespace
}  // namespace members
