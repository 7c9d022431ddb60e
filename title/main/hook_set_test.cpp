/*
 * Checks the per-frame step of a hook set on a set laid out by hand in guest memory: a vtable, 22
 * countdowns from offset 8 and 22 references of 20 bytes from offset 96. The faked handler records
 * its calls and returns a chosen answer, and the faked assignment copies the reference bytes so
 * that moves can be followed.
 */
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Thiscall;

constexpr uint32_t kHookSetUpdateAt = 0x1FD49;
constexpr uint32_t kAssignAt = 0x1125C;

class HookSetTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    handler = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 5);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(handler, [this](uint32_t s, uint32_t entry, uint32_t phase) {
      // Turns the reference's address back into an entry index: set + 136 is (136 - 96) / 20 = 2.
      calls.push_back({(entry - s - 96) / 20, phase});
      return answer;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAssignAt, [](uint32_t d, uint32_t s) {
      for (uint32_t k = 0; k < 20; k += 4) memory::Store32(d + k, memory::Load32(s + k));
      return d;
    });
    set = Alloc(96 + 22 * 20);
    PlantU32(set, MakeVtable({0, handler}));
    for (uint32_t i = 0; i < 22; ++i) {
      // -1 marks a free entry, so a test has to arm those it wants. The words 100 + i tell the
      // references apart after a move.
      PlantU32(set + 8 + 4 * i, 0xFFFFFFFFu);
      PlantU32(set + 96 + 20 * i, 100 + i);
    }
  }
  void Countdowns(std::vector<int32_t> v) {
    for (uint32_t i = 0; i < v.size(); ++i) PlantU32(set + 8 + 4 * i, uint32_t(v[i]));
  }
  int32_t CountdownOf(uint32_t i) { return int32_t(memory::Load32(set + 8 + 4 * i)); }
  struct CallRecord {
    uint32_t entry, phase;
    bool operator==(const CallRecord&) const = default;
  };
  uint32_t handler = 0, set = 0;
  uint32_t answer = 0xFFFFFFFFu;
  std::vector<CallRecord> calls;
};

TEST_F(HookSetTest, WaitingEntriesTickAndDueOnesTakeTheAnswer) {
  Countdowns({3, 1, 0, -5});
  answer = 4;
  Call<Thiscall, void(uint32_t)>(kHookSetUpdateAt, set);
  // Countdown 3 is still waiting and gets phase 0; 1 and 0 are due and get phase 1. The -5 entry
  // is neither called nor changed.
  EXPECT_EQ(calls, (std::vector<CallRecord>{{0, 0}, {1, 1}, {2, 1}}));
  EXPECT_EQ(CountdownOf(0), 2);
  EXPECT_EQ(CountdownOf(1), 4);
  EXPECT_EQ(CountdownOf(2), 4);
  EXPECT_EQ(CountdownOf(3), -5);
  EXPECT_EQ(memory::Load8(set + 4), 0);
}

TEST_F(HookSetTest, FinishedEntriesLeaveGapsThatCloseUp) {
  // Entry 0 finishes; the live entries move into the most recent free slot before them.
  Countdowns({0, -1, 5, 7});
  // The first pass leaves -1, -1, 4, 6. Entry 2 then moves into 1 and frees 2, and entry 3 moves
  // into 2.
  Call<Thiscall, void(uint32_t)>(kHookSetUpdateAt, set);
  EXPECT_EQ(CountdownOf(0), -1);
  EXPECT_EQ(CountdownOf(1), 4);
  EXPECT_EQ(CountdownOf(2), 6);
  EXPECT_EQ(CountdownOf(3), -1);
  EXPECT_EQ(memory::Load32(set + 96 + 20), 102u);
  EXPECT_EQ(memory::Load32(set + 96 + 40), 103u);
}

}  // namespace
}  // namespace mainloop
