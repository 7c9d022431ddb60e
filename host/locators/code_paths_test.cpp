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

// A walk of random code (branches, jumps, loops, calls and returns, mostly forward, sometimes back)
// of 3 to 16 instructions, and 2 to 1 + `mostPoints` random points of it.
x86::Walk RandomWalk(std::mt19937& random, uint32_t mostPoints, std::vector<size_t>& points) {
  const size_t n = 3 + random() % 14;
  std::vector<Step> code(n);
  for (size_t k = 0; k + 1 < n; ++k) {
    const uint32_t kind = random() % 10;
    code[k].flow = kind < 4 ? x86::Flow::kNext : kind < 6 ? x86::Flow::kCall : kind < 8 ? x86::Flow::kConditional
                                                 : kind < 9 ? x86::Flow::kJump : x86::Flow::kReturn;
    code[k].to = random() % 4 ? k + 1 + random() % (n - k - 1) : random() % (k + 1);
  }
  code[n - 1].flow = x86::Flow::kReturn;
  points.resize(2 + random() % mostPoints);
  for (size_t& p : points) p = random() % n;
  return WalkOf(code);
}

// Over random code (branches, jumps, loops, calls and returns) and random points, the order found in
// one pass over the runs is the one asking each pair gives.
TEST(InTheOrderTheyRun, IsTheOrderEachPairGives) {
  std::mt19937 random(0x5EED0C0D);
  size_t ordered = 0, unordered = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<size_t> points;
    const x86::Walk walk = RandomWalk(random, 4, points);
    const std::optional<std::vector<size_t>> expected = ByPairs(walk, points);
    ASSERT_EQ(guest::locators::InTheOrderTheyRun(walk, x86::StraightRuns(walk), points), expected) << "round " << round;
    (expected ? ordered : unordered) += 1;
  }
  // Both outcomes came up often enough to be tested.
  EXPECT_GT(ordered, 400u);
  EXPECT_GT(unordered, 400u);
}

// ---- A point's place where every way to it passes the same others first ----

// The place by asking each pair: every way to code[to] passes code[first] before it when the two lie
// in one run in that order, or when the entry's run reaches to's run only through first's; then for
// each point, those of the others passed first on every way to it and those it passes first, each of
// the others having to be one or the other.
std::optional<size_t> NthByPairs(const x86::Walk& walk, const std::vector<uint32_t>& runs,
                                 const std::vector<size_t>& points, uint32_t nth, bool fromLast) {
  const size_t n = points.size();
  if (nth == 0 || nth > n) return std::nullopt;
  auto passesFirst = [&](size_t first, size_t to) {
    if (runs[first] == runs[to]) return first < to;
    if (runs[first] == 0) return true;
    std::vector<bool> seen(runs.back() + 1, false);
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
      const uint32_t r = pending.back();
      pending.pop_back();
      if (r == runs[first] || seen[r]) continue;
      seen[r] = true;
      for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i] == r && (i + 1 == runs.size() || runs[i + 1] != r))
          for (const std::optional<size_t>& w : guest::locators::WaysOn(walk, i))
            if (w) pending.push_back(runs[*w]);
    }
    return !seen[runs[to]];
  };
  std::optional<size_t> found;
  for (size_t k = 0; k < n; ++k) {
    size_t first = 0, after = 0;
    for (size_t o = 0; o < n; ++o) {
      if (o == k) continue;
      if (passesFirst(points[o], points[k])) ++first;
      else if (passesFirst(points[k], points[o])) ++after;
    }
    if (first + after + 1 != n || (fromLast ? after : first) != nth - 1) continue;
    if (found) return std::nullopt;
    found = k;
  }
  return found;
}

// The steps of a loop from its start and a call after it, a chain of tests each leaving for a match of
// its own (the first test has its place before them all, a match none), a branch's two ways (neither
// has a place, the branch before them the first), and a point given twice.
TEST(NthEveryWayPassesInOrder, APointHasItsPlaceWhereEveryWayToItPassesTheSameOthersFirst) {
  using F = x86::Flow;
  const struct {
    const char* what;
    std::vector<Step> code;
    std::vector<size_t> points;
    uint32_t nth;
    bool fromLast;
    std::optional<size_t> place;
  } cases[] = {
      // 0: call; 1: call; 2: jnz 0; 3: call; 4: ret
      {"a loop's second step", {{F::kCall}, {F::kCall}, {F::kConditional, 0}, {F::kCall}, {F::kReturn}}, {3, 1, 0}, 2, false, 1},
      {"after the loop, from the last", {{F::kCall}, {F::kCall}, {F::kConditional, 0}, {F::kCall}, {F::kReturn}}, {3, 1, 0}, 1, true, 0},
      // 0: jz 4; 1: jz 6; 2: call; 3: ret; 4: call; 5: ret; 6: call; 7: ret
      {"a chain's first test, before every match",
       {{F::kConditional, 4}, {F::kConditional, 6}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}},
       {6, 0, 1, 4},
       1,
       false,
       1},
      {"the match of a chain's second test, the first match on another way",
       {{F::kConditional, 4}, {F::kConditional, 6}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}},
       {6, 0, 1, 4},
       3,
       false,
       std::nullopt},
      // 0: jz 3; 1: call; 2: ret; 3: call; 4: ret
      {"two ways", {{F::kConditional, 3}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}}, {1, 3}, 1, false, std::nullopt},
      {"the branch before two ways", {{F::kConditional, 3}, {F::kCall}, {F::kReturn}, {F::kCall}, {F::kReturn}}, {1, 3, 0}, 1, false, 2},
      {"a point twice", {{F::kCall}, {F::kCall}, {F::kReturn}}, {1, 0, 1}, 2, false, std::nullopt},
      {"the one before a point twice", {{F::kCall}, {F::kCall}, {F::kReturn}}, {1, 0, 1}, 1, false, 1},
      {"past the last place", {{F::kCall}, {F::kCall}, {F::kReturn}}, {1, 0}, 3, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const x86::Walk walk = WalkOf(c.code);
    const std::vector<uint32_t> runs = x86::StraightRuns(walk);
    const guest::locators::WayOrder order(walk, runs);
    EXPECT_EQ(guest::locators::NthEveryWayPassesInOrder(order, runs, c.points, c.nth, c.fromLast), c.place) << c.what;
    EXPECT_EQ(NthByPairs(walk, runs, c.points, c.nth, c.fromLast), c.place) << c.what;
  }
}

// Over random code and random points (some given twice, some no way reaches), every place found in
// one pass over the points is the one asking each pair gives, counted from the first and the last.
TEST(NthEveryWayPassesInOrder, IsThePlaceEachPairGives) {
  std::mt19937 random(0x0DD5EED5);
  size_t placed = 0, unplaced = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<size_t> points;
    const x86::Walk walk = RandomWalk(random, 5, points);
    const std::vector<uint32_t> runs = x86::StraightRuns(walk);
    const guest::locators::WayOrder order(walk, runs);
    for (uint32_t nth = 1; nth <= points.size(); ++nth)
      for (bool fromLast : {false, true}) {
        const std::optional<size_t> expected = NthByPairs(walk, runs, points, nth, fromLast);
        ASSERT_EQ(guest::locators::NthEveryWayPassesInOrder(order, runs, points, nth, fromLast), expected)
            << "round " << round << " nth " << nth << (fromLast ? " from the last" : "");
        (expected ? placed : unplaced) += 1;
      }
  }
  EXPECT_GT(placed, 2000u);
  EXPECT_GT(unplaced, 2000u);
}

}  // namespace code_paths_test
