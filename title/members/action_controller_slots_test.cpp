// The action controller's table as the image lays it out: the flag query answers the flag word
// +52 the state setter writes; the flag clear is the controller's own, which ends an exclusive
// state by going back to state 0x1 and asks for action 1 when a flag it clears calls for it; the
// free-to-act test answers from the current action's mode and flag 0x8, the aiming test 0 (it
// logs its first run). The two plays the script commands ask of it hand the item to its animated
// part's play (slot 2) with nothing as the extra word and the value with bit 1 added, the first
// also with 0x40 while the current action's mode is 1.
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
    testing_guest::PlantDeclaredEntries(kControllerTable);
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
}

TEST_F(ActionControllerSlotsTest, TheFlagQueryAnswersTheFlagWord) {
  for (uint32_t word : {0x00400502u, 0x00000001u}) {
    memory::Store32(controller + 52, word);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(8), controller)), word);
  }
}

TEST_F(ActionControllerSlotsTest, TheFlagClearIsTheControllersOwn) {
  const uint32_t owner = Alloc(88);
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
    return uint64_t(memory::Load32(o + 80)) | uint64_t(memory::Load32(o + 84)) << 32;
  });
  std::vector<std::string> done;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t low, uint32_t high) {
    memory::Store32(o + 80, low), memory::Store32(o + 84, high);
    done.push_back("mask " + members_testing::Hex(low));
  });
  const uint32_t request = members_testing::MembersTestEntry(0x41);
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(request, [&](uint32_t, uint32_t o, uint32_t code) {
    done.push_back("request " + members_testing::Hex(o) + " " + std::to_string(code));
    return uint8_t(0);
  });
  memory::Store32(kControllerTable + 4 * 5, request);
  memory::Store32(controller + 16, 0x7FFFFFFF);  // no current action to clear
  memory::Store32(controller + 36, 0x7FFFFFFF);  // none queued: the current one is the active one
  struct Case {
    uint32_t before, request;
    uint8_t mode;
    uint32_t after;
    std::vector<std::string> done;
  } const cases[] = {
      {0x00000502u, 0x00000100u, 0, 0x00000402u, {}},  // the carrying flag goes, the state 0x2 stays
      {0x00000084u, 0x00000004u, 0, 0x00000081u, {"mask 1C00"}},  // state 0x4 ends in 0x1, the owner's 0x200 goes
      {0x00000009u, 0x00000008u, 0, 0x00000001u, {"request " + members_testing::Hex(owner) + " 1"}},
      {0x00400010u, 0x00000010u, 11, 0x00400000u, {}},  // mode 11 asks for nothing
  };
  for (const Case& k : cases) {
    done.clear();
    memory::Store32(owner + 80, 0x1E00), memory::Store32(owner + 84, 0x5);
    memory::Store32(controller + 52, k.before);
    memory::Store8(controller + 24, k.mode);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(7), controller, owner, k.request);
    EXPECT_EQ(Flags(), k.after) << std::hex << k.before << " " << k.request;
    EXPECT_EQ(done, k.done) << std::hex << k.before << " " << k.request;
  }
}

TEST_F(ActionControllerSlotsTest, TheFreeToActTestReadsTheModeAndFlagEight) {
  memory::Store32(controller + 36, 0x7FFFFFFF);
  struct Case {
    uint8_t mode;
    uint32_t flags;
    uint8_t free;
  } const cases[] = {{0, 1, 1}, {8, 1, 1}, {9, 1, 0}, {19, 1, 1}, {20, 0x401, 1}, {21, 1, 0}, {3, 0x9, 0}};
  for (const Case& k : cases) {
    memory::Store8(controller + 24, k.mode);
    memory::Store32(controller + 52, k.flags);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(10), controller) & 0xFF), k.free)
        << int(k.mode) << " " << k.flags;
  }
}

TEST_F(ActionControllerSlotsTest, TheAimingTestAnswersNothingDone) {
  memory::Store32(controller + 52, 0x00000001u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(11), controller)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(11), controller)), 0u);
  EXPECT_EQ(StandInLines("ActionControllerAimsStandIn"), 1u);
  EXPECT_EQ(Flags(), 1u);
}

}  // namespace
}  // namespace members
