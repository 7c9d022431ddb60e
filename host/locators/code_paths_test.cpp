// The ways through a routine's code: a jump table's cases are ways like a branch's; points of a
// routine put in the order they run.
#include "host/locators/code_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "host/locators/locator_testing.h"
#include "host/locators/register_flow.h"

namespace code_paths_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// A switch over a state the code keeps at or below 3 (cmp, ja, then a jump through a table of its
// cases): the case that hands on an entry of a table read by the state is reached through the jump
// table only, and the copy after the cases, where every case and the default go, runs on every way
// through the routine.
constexpr uint32_t kSwitched = kCode + 0xF00, kSwitchedCopy = kCode + 0x1000;
constexpr uint32_t kSwitchTable = kReadOnly + 0xC00, kCaseTable = kReadOnly + 0xC40, kCopyTable = kReadOnly + 0xC80;
constexpr uint32_t kCaseName = kReadOnly + 0xD00, kOtherCaseName = kReadOnly + 0xD10, kJoinName = kReadOnly + 0xD20;
GUEST_STAND_IN_VALUE(Table, kRlSwitchedBelow4, kBlock, 0x700, (Table{10, 10, 10, 10}));
GUEST_LOCATE(kRlSwitchedBelow4, 0, guest::TableAddress(kSwitched, 1).For(guest::kHanded).IndexedBelow(4).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlSwitchedBelow3, kBlock, 0x710, (Table{11, 11, 11, 11}));
GUEST_LOCATE(kRlSwitchedBelow3, 0, guest::TableAddress(kSwitched, 1).For(guest::kHanded).IndexedBelow(3));
GUEST_STAND_IN_TEXT(kRlSwitchedJoin, kBlock, 0x720, "join");
GUEST_LOCATE(kRlSwitchedJoin, 0, guest::CallArgument(kSwitchedCopy, kCopy, 1, 0).OnEveryPath());

class CodePathsTest : public locator_testing::LocatorTest {
 protected:
  void PlantSwitched() {
    PlantTable(kCaseTable, 0x51);
    // case 0: push dword [table + eax * 4]; call the write; ret. The others and the default: ret.
    PlantSwitch(kSwitched, kSwitchTable, [](Asm& a, size_t k) {
      if (k == 0) a.Raw({0xFF, 0x34, 0x85}).Word(kCaseTable).Call(kWrite);
      a.Raw({0xC3});
    });
    // Each case pushes a name of its own and calls the copy, then jumps to the join, as the default
    // does; the join hands the copy a name of its own.
    const uint32_t join = kSwitchedCopy + 0x80;
    PlantSwitch(kSwitchedCopy, kCopyTable, [&](Asm& a, size_t k) {
      const uint32_t names[] = {kCaseName, kOtherCaseName, kOtherCaseName};
      if (k < 3) a.Push(names[k]).Call(kCopy).Raw({0x83, 0xC4, 0x04});
      a.Jump(join);
    });
    Plant(Asm(join).Push(kJoinName).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3}));
    PlantString(kCaseName, "casename");
    PlantString(kOtherCaseName, "othercase");
    PlantString(kJoinName, "joinname");
  }
};

// The case of a switch that reads a table by the state is reached only through the jump table, and
// the bound the code puts on the state before the jump bounds the case's index too; the copy that
// every case and the default go on to is on every way through the routine.
TEST_F(CodePathsTest, AJumpTablesCasesAreWaysLikeBranches) {
  PlantSwitched();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Source(guest::AddressOf(kRlSwitchedBelow4)), ElementSource::kLocated);
  EXPECT_EQ(TableAt(guest::AddressOf(kRlSwitchedBelow4)), (Table{0x51, 0x152, 0x253, 0x354}));
  EXPECT_EQ(Source(guest::AddressOf(kRlSwitchedBelow3)), ElementSource::kStandIn);
  EXPECT_EQ(TableAt(guest::AddressOf(kRlSwitchedBelow3)), (Table{11, 11, 11, 11}));
  EXPECT_EQ(Text(kRlSwitchedJoin), "joinname");
  EXPECT_EQ(Source(kRlSwitchedJoin), ElementSource::kLocated);
}

// ---- Points in the order they run ----

// A walk of two-byte instructions at kAt + 2k: each goes on as its flow says, a branch or jump to
// instruction `to`.
struct Step {
  x86::Flow flow = x86::Flow::kNext;
  size_t to = 0;
};
constexpr uint32_t kAt = 0x06001000;
x86::Walk WalkOf(const std::vector<Step>& steps) {
  x86::Walk w;
  for (size_t k = 0; k < steps.size(); ++k) {
    x86::Instruction in;
    in.address = kAt + uint32_t(2 * k);
    in.length = 2;
    in.flow = steps[k].flow;
    in.target = kAt + uint32_t(2 * steps[k].to);
    w.instructions.push_back(in);
  }
  w.complete = true;
  return w;
}

// The order by reaching itself: each point's reach found by a walk from it, then each pair asked
// both ways; those that reach each other, or neither the other, run in no one order.
std::optional<std::vector<size_t>> ByPairs(const x86::Walk& walk, const std::vector<size_t>& points) {
  const size_t n = walk.instructions.size();
  auto reached = [&](size_t from) {
    std::vector<bool> seen(n, false);
    std::vector<size_t> pending{from};
    while (!pending.empty()) {
      const size_t i = pending.back();
      pending.pop_back();
      for (const std::optional<size_t>& w : guest::locators::WaysOn(walk, i))
        if (w && !seen[*w]) seen[*w] = true, pending.push_back(*w);
    }
    return seen;
  };
  std::vector<size_t> before(points.size(), 0);
  for (size_t a = 0; a < points.size(); ++a)
    for (size_t b = 0; b < points.size(); ++b) {
      if (a == b) continue;
      const bool ab = reached(points[a])[points[b]], ba = reached(points[b])[points[a]];
      if (ab == ba) return std::nullopt;
      before[b] += ab;
    }
  std::vector<size_t> order(points.size());
  for (size_t k = 0; k < points.size(); ++k) order[before[k]] = k;
  return order;
}

// Points in one straight run, blocks jumped round (a later block laid out first), two ways of a
// branch, a loop, a loop before a later point, and a point given twice.
TEST(InTheOrderTheyRun, EachReachesTheNextAndNoneReachesOneBeforeIt) {
  using F = x86::Flow;
  const struct {
    const char* what;
    std::vector<Step> code;
    std::vector<size_t> points;
    std::optional<std::vector<size_t>> order;
  } cases[] = {
      {"one run", {{F::kNext}, {F::kCall}, {F::kNext}, {F::kCall}, {F::kReturn}}, {3, 1}, std::vector<size_t>{1, 0}},
      // 0: jmp 4; 1: call; 2: call; 3: ret; 4: call; 5: jmp 1
      {"blocks jumped round",
       {{F::kJump, 4}, {F::kCall}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kJump, 1}},
       {2, 4, 1},
       std::vector<size_t>{1, 2, 0}},
      // 0: jz 3; 1: call; 2: ret; 3: call; 4: ret
      {"two ways", {{F::kConditional, 3}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}}, {1, 3}, std::nullopt},
      // 0: call; 1: call; 2: jnz 0; 3: ret
      {"a loop", {{F::kCall}, {F::kCall}, {F::kConditional, 0}, {F::kReturn}}, {0, 1}, std::nullopt},
      // 0: call; 1: jnz 0; 2: call; 3: ret
      {"a loop, then a later point", {{F::kCall}, {F::kConditional, 0}, {F::kCall}, {F::kReturn}}, {2, 0},
       std::vector<size_t>{1, 0}},
      {"a point twice", {{F::kCall}, {F::kCall}, {F::kReturn}}, {1, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const x86::Walk walk = WalkOf(c.code);
    EXPECT_EQ(guest::locators::InTheOrderTheyRun(walk, x86::StraightRuns(walk), c.points), c.order) << c.what;
  }
}

// Over random code (branches, jumps, loops, calls and returns) and random points, the order found in
// one pass over the runs is the one asking each pair gives.
TEST(InTheOrderTheyRun, IsTheOrderEachPairGives) {
  std::mt19937 random(0x5EED0C0D);
  size_t ordered = 0, unordered = 0;
  for (int round = 0; round < 4000; ++round) {
    const size_t n = 3 + random() % 14;
    std::vector<Step> code(n);
    for (size_t k = 0; k + 1 < n; ++k) {
      const uint32_t kind = random() % 10;
      code[k].flow = kind < 4 ? x86::Flow::kNext : kind < 6 ? x86::Flow::kCall : kind < 8 ? x86::Flow::kConditional
                                                   : kind < 9 ? x86::Flow::kJump : x86::Flow::kReturn;
      // Mostly forward, sometimes back (a loop).
      code[k].to = random() % 4 ? k + 1 + random() % (n - k - 1) : random() % (k + 1);
    }
    code[n - 1].flow = x86::Flow::kReturn;
    std::vector<size_t> points(2 + random() % 4);
    for (size_t& p : points) p = random() % n;
    const x86::Walk walk = WalkOf(code);
    const std::optional<std::vector<size_t>> expected = ByPairs(walk, points);
    ASSERT_EQ(guest::locators::InTheOrderTheyRun(walk, x86::StraightRuns(walk), points), expected) << "round " << round;
    (expected ? ordered : unordered) += 1;
  }
  // Both outcomes came up often enough to be tested.
  EXPECT_GT(ordered, 400u);
  EXPECT_GT(unordered, 400u);
}

}  // namespace code_paths_test
