// The ways through a routine's code: a jump table's cases are ways like a branch's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "host/locators/locator_testing.h"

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

}  // namespace code_paths_test
