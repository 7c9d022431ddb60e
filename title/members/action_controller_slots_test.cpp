// The action controller's flag query answers the flag word +52 the state setter writes; its
// flag clear takes the named flags out of that word and leaves the exclusive state; its
// free-to-move and aiming tests answer 0. Each logs its first run. The two plays the script
// commands ask of it hand the item to its animated part's play (slot 2) with nothing as the
// extra word and the value with bit 1 added, the first also with 0x40 while the current action's
// mode is 1.
#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kControllerTable = 0x1C792C;
constexpr uint32_t kControllerBytes = 56;

class ActionControllerSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kControllerTable);
    controller = Alloc(kControllerBytes);
    memory::Store32(controller + 0, kControllerTable);
    for (uint32_t i = 4; i < 52; ++i) memory::Store8(controller + i, uint8_t(i + 1));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kControllerTable + 4 * n); }
  uint32_t Flags() const { return memory::Load32(controller + 52); }

  uint32_t controller = 0;
};

TEST_F(ActionControllerSlotsTest, ThePlaysHandTheItemToThePartsPlay) {
  const uint32_t part = Alloc(8), at = members_testing::MembersTestEntry(0x40);
  std::vector<std::string> played;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      at, [&](uint32_t p, uint32_t extra, uint32_t item, uint32_t value) {
        played.push_back(members_testing::Hex(p) + " " + members_testing::Hex(extra) + " " +
                         members_testing::Hex(item) + " " + members_testing::Hex(value));
        return 0x5Au;
      });
  memory::Store32(part, MakeVtable({0, 0, at}));
  memory::Store32(controller + 4, part);
  struct Case {
    uint32_t slot;
    uint8_t mode;
    uint32_t value;
    std::string expected;
  } const cases[] = {
      {12, 1, 0x0104, members_testing::Hex(part) + " 0 3C1 146"},
      {12, 3, 0x0104, members_testing::Hex(part) + " 0 3C1 106"},
      {13, 1, 0x0104, members_testing::Hex(part) + " 0 3C1 106"},
  };
  const uint32_t esp = c.esp;
  for (const Case& k : cases) {
    played.clear();
    memory::Store8(controller + 24, k.mode);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(SlotAt(k.slot), controller, 0x3C1, k.value)),
              0x5Au);
    EXPECT_EQ(played, std::vector<std::string>{k.expected}) << "slot " << k.slot << " mode " << int(k.mode);
  }
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(StandInLines("ActionControllerPlayWithModeStandIn"), 1u);
  EXPECT_EQ(StandInLines("ActionControllerPlayStandIn"), 1u);
}

TEST_F(ActionControllerSlotsTest, TheFlagQueryAnswersTheFlagWord) {
  for (uint32_t word : {0x00400502u, 0x00000001u}) {
    memory::Store32(controller + 52, word);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(8), controller)), word);
  }
  EXPECT_EQ(StandInLines("ActionControllerFlagsStandIn"), 1u);
}

TEST_F(ActionControllerSlotsTest, TheFlagClearTakesOutTheNamedFlagsAndKeepsTheState) {
  const uint32_t owner = Alloc(64);
  struct Case {
    uint32_t before, request, after;
  } const cases[] = {
      {0x00000502u, 0x00000100u, 0x00000402u},  // the carrying flag goes, the state 0x2 stays
      {0x00000402u, 0x00000100u, 0x00000402u},  // already clear
      {0x00400141u, 0x00400147u, 0x00000041u},  // state bits in the request are not touched
  };
  for (const Case& k : cases) {
    memory::Store32(controller + 52, k.before);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(7), controller, owner, k.request);
    EXPECT_EQ(Flags(), k.after) << std::hex << k.before << " " << k.request;
  }
  for (uint32_t i = 4; i < 52; ++i) ASSERT_EQ(memory::Load8(controller + i), uint8_t(i + 1)) << i;
  EXPECT_EQ(StandInLines("ActionControllerClearFlagsStandIn"), 1u);
}

TEST_F(ActionControllerSlotsTest, TheStepsTestsAnswerNothingDone) {
  memory::Store32(controller + 52, 0x00000001u);
  struct Case {
    uint32_t slot;
    const char* name;
  } const cases[] = {{10, "ActionControllerFreeStandIn"}, {11, "ActionControllerAimsStandIn"}};
  for (const Case& k : cases) {
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(k.slot), controller)), 0u) << k.slot;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(k.slot), controller)), 0u) << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.slot;
  }
  EXPECT_EQ(Flags(), 1u);
}

}  // namespace
}  // namespace members
