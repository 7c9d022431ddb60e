/*
 * Checks the percentage test and the state switch by calling both through their title addresses,
 * as guest code would. The chance tests set the global random state by hand, so every draw is
 * known in advance and the state left behind can be compared exactly. The switch tests build a
 * small machine in guest memory whose stub handlers write to the fixture's call log, then compare
 * that log and the machine's raw bytes after one call.
 */
#include "title/characters/npc_state_machine.h"

#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/math/random.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPercentChanceAt = 0x131CB8;

class NpcStateMachineTest : public CharactersTest {
 protected:
  // A machine of three states whose Enter and Exit log "enter n" / "exit n".
  uint32_t MakeMachine(uint8_t current, uint8_t requested, uint8_t previous) {
    // Three entries of four bytes, so only states 0 to 2 may be used as a current state or as a
    // real request.
    const uint32_t table = Alloc(12);
    for (uint32_t n = 0; n < 3; ++n) {
      const uint32_t state = Alloc(8);
      const uint32_t enter = Stub<Thiscall, void(uint32_t)>([this, n, state](uint32_t s) {
        EXPECT_EQ(s, state);
        Log("enter " + std::to_string(n));
      });
      const uint32_t exit = Stub<Thiscall, void(uint32_t)>([this, n, state](uint32_t s) {
        EXPECT_EQ(s, state);
        Log("exit " + std::to_string(n));
      });
      // The stubs' order fixes their slots: Enter is 0 and Exit is 1. The table ends there, so the
      // switch may call no other slot.
      memory::Store32(state, MakeVtable({enter, exit}));
      memory::Store32(table + 4 * n, state);
    }
    const uint32_t m = Alloc(8);
    memory::Store8(m, current);
    memory::Store8(m + 1, requested);
    memory::Store8(m + 2, previous);
    memory::Store32(m + 4, table);
    return m;
  }
  void Apply(uint32_t m) {
    Call<Thiscall, void(uint32_t)>(kNpcStateMachineApplyRequestAt, m);
    // The stack pointer must be back at its start, which catches a wrong calling convention or
    // argument count.
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t Chance(int32_t p) {
    const uint32_t r = Call<Cdecl, uint32_t(int32_t)>(kPercentChanceAt, p);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
};

TEST_F(NpcStateMachineTest, FromStateZeroTheFirstDrawIsSeventy) {
  struct Case {
    int32_t p;
    uint32_t answer;
  };
  // A pair on either side of the draw of 70 shows that the comparison is strict.
  for (const Case& k : {Case{70, 0}, Case{71, 1}}) {
    math::RandomState = 0;
    EXPECT_EQ(Chance(k.p), k.answer) << k.p;
    EXPECT_EQ(math::RandomState.Get(), 0x3C6EF35Fu);
  }
}

TEST_F(NpcStateMachineTest, ChanceOutsideZeroToHundredStillStepsTheSequence) {
  struct Case {
    int32_t p;
    uint32_t answer;
  };
  // Negative and oversized chances take no early way out, so the sequence moves one step for each
  // of them.
  for (const Case& k : {Case{0, 0}, Case{-5, 0}, Case{100, 1}, Case{250, 1}}) {
    math::RandomState = 0x12345678;
    EXPECT_EQ(Chance(k.p), k.answer) << k.p;
    EXPECT_EQ(math::RandomState.Get(), 0x12345678u * 1664525u + 1013904223u) << k.p;
  }
  // The high word 0xFFFF is 65535, 35 mod 100: 35 fails, 36 succeeds.
  const uint32_t before = (0xFFFF0000u - 1013904223u) * 0xFEE058C5u;  // 1664525's inverse mod 2^32
  ASSERT_EQ(before * 1664525u + 1013904223u, 0xFFFF0000u);
  math::RandomState = before;
  EXPECT_EQ(Chance(35), 0u);
  math::RandomState = before;
  EXPECT_EQ(Chance(36), 1u);
}

TEST_F(NpcStateMachineTest, ARequestExitsTheCurrentStateAndEntersTheNewOne) {
  const uint32_t m = MakeMachine(1, 2, 0);
  Apply(m);
  // The order matters as much as the calls: the old state is left before the new one is entered.
  EXPECT_EQ(calls, (std::vector<std::string>{"exit 1", "enter 2"}));
  EXPECT_EQ(memory::Load8(m), 2);
  EXPECT_EQ(memory::Load8(m + 1), 0xFF);
  EXPECT_EQ(memory::Load8(m + 2), 1);
}

TEST_F(NpcStateMachineTest, ARequestForTheCurrentStateIsDroppedAndNoRequestDoesNothing) {
  const uint32_t m = MakeMachine(0, 0, 0);
  Apply(m);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(m), 0);
  EXPECT_EQ(memory::Load8(m + 1), 0xFF);
  EXPECT_EQ(memory::Load8(m + 2), 0);
  // Previous is 1 here, so a switch that wrongly ran would show in that byte as well as in the
  // log.
  const uint32_t idle = MakeMachine(2, 0xFF, 1);
  Apply(idle);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(idle), 2);
  EXPECT_EQ(memory::Load8(idle + 1), 0xFF);
  EXPECT_EQ(memory::Load8(idle + 2), 1);
}

}  // namespace
}  // namespace characters
