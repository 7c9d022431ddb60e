#include "host/locators/known_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace known_flow_test {

using x86::Seed;
using x86::Walk;

constexpr uint32_t kAt = 0x04000000;
// Two floats (or texts) a routine chooses between, and variables of its data.
constexpr uint32_t kSide0 = 0x04103A5C, kSide1 = 0x04107C38;
constexpr uint32_t kVariable = 0x042051E4, kOtherVariable = 0x04206B18, kReadOnly = 0x04207D2C;

std::vector<uint8_t> Word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> Code(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& p : chunks) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<uint8_t> Op(std::initializer_list<uint8_t> bytes, std::initializer_list<uint32_t> words = {}) {
  std::vector<uint8_t> out(bytes);
  for (uint32_t w : words) {
    const std::vector<uint8_t> b = Word(w);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

class KnownFlowTest : public testing_guest::GuestTest {
 protected:
  const Walk& Walked(const std::vector<uint8_t>& bytes) {
    PlantBytes(kAt, bytes);
    x86::WalkLimits limits;
    limits.codeBegin = kAt;
    limits.codeEnd = kAt + 0x1000;
    limits.read = memory::CopyFromGuest;
    walk_ = x86::WalkRoutine(kAt, limits);
    EXPECT_TRUE(walk_.complete);
    return walk_;
  }
  size_t At(uint32_t offset) const {
    for (size_t i = 0; i < walk_.instructions.size(); ++i)
      if (walk_.instructions[i].address == kAt + offset) return i;
    ADD_FAILURE() << "no instruction at +" << offset;
    return 0;
  }
  // The floats the routine's reached loads of an absolute address read, in code order, leaving out
  // the loads a decided conditional move leaves aside.
  std::vector<uint32_t> LoadsReached(const x86::KnownFlow& f) const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < walk_.instructions.size(); ++i) {
      const x86::Instruction& in = walk_.instructions[i];
      const x86::Operand* m = in.Memory();
      if (!in.x87 || !m || !f.Reached(i) || f.unchosen[i]) continue;
      if (const std::optional<uint32_t> a = f.AddressBefore(i, *m)) out.push_back(*a);
    }
    return out;
  }
  static Seed Argument(int32_t at, uint32_t value, uint32_t bytes = 4) {
    Seed s;
    s.OnStack(at, value, bytes);
    return s;
  }
  Walk walk_;
};

// A flag among the arguments (argument word 1, at [esp+8]; a byte of a record handed by value) or a
// variable decides which of two floats the routine loads, written as a compiler may write the
// choice: a branch either way round, a conditional move of the addresses either way round, one side
// loaded first and dropped on the other way, an x87 conditional move between two loaded floats. With the flag set the routine reads side 1 only, with
// it clear side 0 only; with nothing known, both.
TEST_F(KnownFlowTest, TheFlagsValueDecidesWhichFloatTheRoutineLoads) {
  struct Case {
    std::string name;
    std::vector<uint8_t> code;
    bool variable;      // the selector is the variable's byte, not argument word 1
    int32_t field = 8;  // the argument area's byte the flag is in
    uint32_t bytes = 4;
  };
  const std::vector<Case> cases = {
      {"a branch to side 0 when clear",
       Code({Op({0x83, 0x7C, 0x24, 0x08, 0x00}),  // cmp dword [esp+8], 0
             Op({0x74, 0x08}),                    // je +8
             Op({0xD9, 0x05}, {kSide1}),          // fld dword [side1]
             Op({0xEB, 0x06}),                    // jmp +6
             Op({0xD9, 0x05}, {kSide0}),          // fld dword [side0]
             Op({0xC3})}),
       false},
      {"a branch to side 1 when set, the flag a byte of a record",
       Code({Op({0x0F, 0xB6, 0x44, 0x24, 0x10}),  // movzx eax, byte [esp+0x10]
             Op({0x84, 0xC0}),                    // test al, al
             Op({0x75, 0x08}),                    // jne +8
             Op({0xD9, 0x05}, {kSide0}),          // fld dword [side0]
             Op({0xEB, 0x06}),                    // jmp +6
             Op({0xD9, 0x05}, {kSide1}),          // fld dword [side1]
             Op({0xC3})}),
       false, 0x10, 1},
      {"the addresses moved, side 1 taken when set",
       Code({Op({0xB8}, {kSide0}),                 // mov eax, side0
             Op({0xB9}, {kSide1}),                 // mov ecx, side1
             Op({0x83, 0x7C, 0x24, 0x08, 0x00}),   // cmp dword [esp+8], 0
             Op({0x0F, 0x45, 0xC1}),               // cmovne eax, ecx
             Op({0xD9, 0x00}),                     // fld dword [eax]
             Op({0xC3})}),
       false},
      {"the addresses moved, side 0 taken when clear",
       Code({Op({0xBA}, {kSide1}),                 // mov edx, side1
             Op({0xB9}, {kSide0}),                 // mov ecx, side0
             Op({0x8B, 0x44, 0x24, 0x08}),         // mov eax, [esp+8]
             Op({0x85, 0xC0}),                     // test eax, eax
             Op({0x0F, 0x44, 0xD1}),               // cmove edx, ecx
             Op({0xD9, 0x02}),                     // fld dword [edx]
             Op({0xC3})}),
       false},
      {"the addresses moved, side 0 taken on the carry of a compare with 1",
       Code({Op({0xB8}, {kSide1}),                 // mov eax, side1
             Op({0xB9}, {kSide0}),                 // mov ecx, side0
             Op({0x83, 0x7C, 0x24, 0x08, 0x01}),   // cmp dword [esp+8], 1
             Op({0x0F, 0x42, 0xC1}),               // cmovb eax, ecx
             Op({0xD9, 0x00}),                     // fld dword [eax]
             Op({0xC3})}),
       false},
      {"side 0 loaded first and popped unused when set",
       Code({Op({0x83, 0x7C, 0x24, 0x08, 0x00}),  // cmp dword [esp+8], 0
             Op({0xD9, 0x05}, {kSide0}),          // fld dword [side0]
             Op({0x74, 0x08}),                    // je +8
             Op({0xDD, 0xD8}),                    // fstp st(0)
             Op({0xD9, 0x05}, {kSide1}),          // fld dword [side1]
             Op({0xC3})}),
       false},
      {"both loaded, the x87 unit's move keeps one",
       Code({Op({0xD9, 0x05}, {kSide0}),           // fld dword [side0]
             Op({0xD9, 0x05}, {kSide1}),           // fld dword [side1]
             Op({0x80, 0x3D}, {kVariable}), Op({0x00}),  // cmp byte [variable], 0
             Op({0xDA, 0xC9}),                     // fcmove st0, st1
             Op({0xDD, 0xD9}),                     // fstp st1
             Op({0xC3})}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk& walk = Walked(c.code);
    auto seeded = [&](uint32_t value) {
      Seed s = c.variable ? Seed{} : Argument(c.field, value, c.bytes);
      if (c.variable) s.InMemory(kVariable, value, 1);
      return x86::FollowKnown(walk, s, nullptr);
    };
    const x86::KnownFlow set = seeded(1), clear = seeded(0);
    EXPECT_TRUE(set.settled);
    EXPECT_THAT(LoadsReached(set), ::testing::ElementsAre(kSide1));
    EXPECT_THAT(LoadsReached(clear), ::testing::ElementsAre(kSide0));
    // The float on the stack at the return is the one chosen.
    const size_t ret = walk.instructions.size() - 1;
    ASSERT_TRUE(set.Reached(ret));
    EXPECT_EQ(set.before[ret]->st[0].from, kSide1);
    EXPECT_EQ(clear.before[ret]->st[0].from, kSide0);
    // Nothing known: every load the code makes through a register is unknown, every absolute one reached.
    const x86::KnownFlow unknown = x86::FollowKnown(walk, Seed{}, nullptr);
    const std::vector<uint32_t> both = LoadsReached(unknown);
    for (uint32_t a : both) EXPECT_TRUE(a == kSide0 || a == kSide1);
    EXPECT_FALSE(unknown.before[ret]->st[0].from.has_value());
  }
}

// A select computed from the two addresses, neither written as it is: sbb of the flag's compare
// masked by their difference and added to one; setne of the flag negated, masked and added. The
// address the call is handed is the flag's side's.
TEST_F(KnownFlowTest, ASelectComputedFromTheAddressesGivesTheFlagsSide) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"sbb", Code({Op({0x83, 0x7C, 0x24, 0x08, 0x01}),        // cmp dword [esp+8], 1: carry when clear
                    Op({0x19, 0xC0}),                          // sbb eax, eax
                    Op({0x25}, {kSide0 - kSide1}),             // and eax, side0 - side1
                    Op({0x05}, {kSide1}),                      // add eax, side1
                    Op({0x50}),                                // push eax
                    Op({0xE8}, {0}),                           // call
                    Op({0x83, 0xC4, 0x04}), Op({0xC3})})},
      {"setne", Code({Op({0x8B, 0x4C, 0x24, 0x08}),            // mov ecx, [esp+8]
                      Op({0x31, 0xC0}),                        // xor eax, eax
                      Op({0x85, 0xC9}),                        // test ecx, ecx
                      Op({0x0F, 0x95, 0xC0}),                  // setne al
                      Op({0xF7, 0xD8}),                        // neg eax
                      Op({0x25}, {kSide1 - kSide0}),           // and eax, side1 - side0
                      Op({0x8D, 0x80}, {kSide0}),              // lea eax, [eax + side0]
                      Op({0x50}),                              // push eax
                      Op({0xE8}, {0}),                         // call
                      Op({0x83, 0xC4, 0x04}), Op({0xC3})})},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    const Walk& walk = Walked(code);
    const size_t push = walk.instructions.size() - 4;
    ASSERT_EQ(walk.instructions[push].opcode, 0x50u);
    EXPECT_EQ(x86::FollowKnown(walk, Argument(8, 1), nullptr).RegisterBefore(push, x86::kEax), kSide1);
    EXPECT_EQ(x86::FollowKnown(walk, Argument(8, 0), nullptr).RegisterBefore(push, x86::kEax), kSide0);
    // A flag of another value set: still side 1 (any value not 0 is set), computed, not guessed.
    EXPECT_EQ(x86::FollowKnown(walk, Argument(8, 0x5A3), nullptr).RegisterBefore(push, x86::kEax), kSide1);
    EXPECT_FALSE(x86::FollowKnown(walk, Seed{}, nullptr).RegisterBefore(push, x86::kEax).has_value());
  }
}

// A call leaves the flag among the arguments and the registers a callee keeps, though the code took
// the address of a local and handed it on; it takes eax, ecx and edx and the flags, so a test of
// the flag after it is decided only by reading the flag again.
TEST_F(KnownFlowTest, ACallKeepsTheArgumentsAndTheKeptRegistersAndTakesTheRest) {
  const Walk& walk = Walked(Code({
      Op({0x83, 0xEC, 0x20}),              // +0  sub esp, 0x20
      Op({0xBE}, {kSide1}),                // +3  mov esi, side1
      Op({0xB8}, {kSide0}),                // +8  mov eax, side0
      Op({0x83, 0x7C, 0x24, 0x28, 0x00}),  // +D  cmp dword [esp+0x28], 0 (argument word 1)
      Op({0x8D, 0x0C, 0x24}),              // +12 lea ecx, [esp]
      Op({0x51}),                          // +15 push ecx
      Op({0xE8}, {0}),                     // +16 call
      Op({0x75, 0x02}),                    // +1B jne +2: flags the call left
      Op({0x31, 0xC9}),                    // +1D xor ecx, ecx
      Op({0x83, 0x7C, 0x24, 0x2C, 0x00}),  // +1F cmp dword [esp+0x2C], 0: the flag read again
      Op({0x74, 0x01}),                    // +24 je +1
      Op({0x90}),                          // +26 nop
      Op({0x83, 0xC4, 0x24}),              // +27 add esp, 0x24
      Op({0xC3}),                          // +2A ret
  }));
  const x86::KnownFlow f = x86::FollowKnown(walk, Argument(8, 1), nullptr);
  const size_t after = At(0x1B);
  EXPECT_EQ(f.RegisterBefore(after, x86::kEsi), kSide1);
  EXPECT_FALSE(f.RegisterBefore(after, x86::kEax).has_value());
  EXPECT_FALSE(f.before[after]->zf.has_value());
  EXPECT_TRUE(f.Reached(At(0x1D)));  // both ways of the test of the call's flags
  EXPECT_TRUE(f.Reached(At(0x1F)));
  EXPECT_TRUE(f.Reached(At(0x26)));  // flag set: je not taken
  const x86::KnownFlow clear = x86::FollowKnown(walk, Argument(8, 0), nullptr);
  EXPECT_FALSE(clear.Reached(At(0x26)));
  EXPECT_TRUE(clear.Reached(At(0x27)));
}

// The variables a routine tests: compared, or read into a register a flag-setting step takes; a
// variable only copied is not tested, nor one of the read-only data.
TEST_F(KnownFlowTest, TheVariablesARoutineTestsAreTheOnesItComparesOrTestsAfterReading) {
  const Walk& walk = Walked(Code({
      Op({0x80, 0x3D}, {kVariable}), Op({0x00}),  // cmp byte [variable], 0
      Op({0x8B, 0x15}, {kOtherVariable}),         // mov edx, [other]
      Op({0x90}),                                 // nop
      Op({0x85, 0xD2}),                           // test edx, edx
      Op({0xA1}, {kReadOnly}),                    // mov eax, [read-only]
      Op({0x85, 0xC0}),                           // test eax, eax
      Op({0x8B, 0x0D}, {kReadOnly + 0x40}),       // mov ecx, [variable copied]
      Op({0x89, 0x0D}, {kReadOnly + 0x80}),       // mov [elsewhere], ecx
      Op({0xC3}),
  }));
  auto inData = [](uint32_t a) { return a != kReadOnly; };
  const std::vector<x86::TestedVariable> tested = x86::TestedVariables(walk, inData);
  ASSERT_EQ(tested.size(), 2u);
  EXPECT_EQ(tested[0].address, kVariable);
  EXPECT_EQ(tested[0].bytes, 1u);
  EXPECT_EQ(tested[1].address, kOtherVariable);
  EXPECT_EQ(tested[1].bytes, 4u);
}

// A pop takes the word the code pushed (four bytes, not the byte above it too): the last pushed
// first, then the one before it, even with the word above them (the return address) unknown.
TEST_F(KnownFlowTest, APopTakesTheWordLastPushed) {
  const Walk& walk = Walked(Code({
      Op({0x68}, {kSide0}),  // +0  push side0
      Op({0x68}, {kSide1}),  // +5  push side1
      Op({0x59}),            // +A  pop ecx
      Op({0x5A}),            // +B  pop edx
      Op({0xC3}),            // +C  ret
  }));
  const x86::KnownFlow f = x86::FollowKnown(walk, Seed{}, nullptr);
  ASSERT_TRUE(f.settled);
  EXPECT_EQ(f.RegisterBefore(At(0xB), x86::kEcx), kSide1);
  EXPECT_EQ(f.RegisterBefore(At(0xC), x86::kEdx), kSide0);
  EXPECT_EQ(f.before[At(0xC)]->esp, 0);
}

// A logical step clears the carry and the overflow whatever its result: after a test or an or of
// words the evaluation does not know, jb and jo are never taken and jae and jno always are, so the
// code on their other way is not reached.
TEST_F(KnownFlowTest, ALogicalStepClearsTheCarryAndTheOverflowWhateverItsResult) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"test, jb", Code({Op({0x85, 0xC9}), Op({0x72, 0x07})})},        // test ecx, ecx; jb +7
      {"or, jo", Code({Op({0x0B, 0x15}, {kVariable}), Op({0x70, 0x07})})},  // or edx, [variable]; jo +7
      {"and, jae", Code({Op({0x21, 0xD1}), Op({0x73, 0x02}), Op({0xEB, 0x07})})},  // and ecx, edx; jae +2; jmp +7
      {"xor, jno", Code({Op({0x31, 0xD1}), Op({0x71, 0x02}), Op({0xEB, 0x07})})},  // xor ecx, edx; jno +2; jmp +7
  };
  for (const auto& [name, test] : cases) {
    SCOPED_TRACE(name);
    // The test, then the way the flags decide: fld side0; ret; and the other way: fld side1; ret.
    const Walk& walk = Walked(Code({test, Op({0xD9, 0x05}, {kSide0}), Op({0xC3}), Op({0xD9, 0x05}, {kSide1}), Op({0xC3})}));
    const x86::KnownFlow f = x86::FollowKnown(walk, Seed{}, nullptr);
    ASSERT_TRUE(f.settled);
    EXPECT_THAT(LoadsReached(f), ::testing::ElementsAre(kSide0));
  }
}

// An evaluation whose paths keep changing what they hold past its budget is given up: a loop that
// moves a chain of a hundred known words one place a round and changes the last, so that each round
// loses one more, runs out of its budget, and nothing in the routine counts as reached.
TEST_F(KnownFlowTest, AnEvaluationThatDoesNotSettleWithinItsBudgetReachesNothing) {
  constexpr uint32_t kWords = 100;
  std::vector<uint8_t> code = Op({0xB9}, {7});  // mov ecx, 7
  const size_t loop = code.size();
  for (uint32_t k = 0; k < kWords; ++k) {
    const std::vector<uint8_t> read = Op({0xA1}, {kVariable + 4 * (k + 1)}), write = Op({0xA3}, {kVariable + 4 * k});
    code.insert(code.end(), read.begin(), read.end());    // mov eax, [word k + 1]
    code.insert(code.end(), write.begin(), write.end());  // mov [word k], eax
  }
  const std::vector<uint8_t> step = Op({0xFF, 0x05}, {kVariable + 4 * kWords});  // inc dword [word 100]
  code.insert(code.end(), step.begin(), step.end());
  code.push_back(0x49);  // dec ecx
  const int32_t back = int32_t(loop) - int32_t(code.size() + 6);
  const std::vector<uint8_t> jump = Op({0x0F, 0x85}, {uint32_t(back)});  // jnz loop
  code.insert(code.end(), jump.begin(), jump.end());
  const std::vector<uint8_t> tail = Op({0xD9, 0x05}, {kSide0});  // fld dword [side0]
  code.insert(code.end(), tail.begin(), tail.end());
  code.push_back(0xC3);
  const Walk& walk = Walked(code);
  // The words all hold one number: a round changes only the last, and the loss moves down the chain
  // one word a round.
  Seed seed;
  for (uint32_t k = 0; k <= kWords; ++k) seed.InMemory(kVariable + 4 * k, 0x5A3, 4);
  const x86::KnownFlow f = x86::FollowKnown(walk, seed, nullptr);
  EXPECT_FALSE(f.settled);
  for (size_t i = 0; i < walk.instructions.size(); ++i) EXPECT_FALSE(f.Reached(i)) << i;
  // With none of the words known there is nothing to lose, and the loop settles at once.
  const x86::KnownFlow unknown = x86::FollowKnown(walk, Seed{}, nullptr);
  EXPECT_TRUE(unknown.settled);
  EXPECT_TRUE(unknown.Reached(walk.instructions.size() - 1));
}

}  // namespace known_flow_test
