#include "title/frontend/front_end_keys.h"

#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/hud/hud_callbacks.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;

// Four controller records of distinct addresses, and players mapped to ports by a table.
class FrontEndKeysTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    records = Alloc(4 * kFrontEndPadRecordSize);
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) {
      asked.push_back(port);
      return records + kFrontEndPadRecordSize * uint32_t(port);
    });
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [this](int32_t player) { return playerPorts[player]; });
    state::PlayerCount = 1;
    FrontEndActivePort = 0;
  }
  FrontEndPad& PadOf(int32_t port) { return memory::Ref<FrontEndPad>(records + kFrontEndPadRecordSize * uint32_t(port)); }
  void Trigger(int32_t port, bool held) {
    memory::Store8(records + kFrontEndPadRecordSize * uint32_t(port) + kFrontEndPadTriggerByte, held ? 0x10 : 0xEF);
  }
  int32_t Map(int32_t port) { return Call<Cdecl, int32_t(int32_t)>(kMapPadToKeyConditionAt, port); }
  int32_t Poll() { return Call<Cdecl, int32_t()>(kPollFrontEndKeyAt); }

  uint32_t records = 0;
  int32_t playerPorts[2] = {0, 1};
  std::vector<int32_t> asked;
};

TEST_F(FrontEndKeysTest, EveryRowInBothStyles) {
  struct Row {
    bool direction;
    uint32_t bits;
    int32_t lower, upper;
  };
  const std::vector<Row> rows = {
      {true, 0x100000, 7168, 0x7000},  {true, 0x000100, 7168, 0x7000},  {true, 0x200000, 7680, 25600},
      {true, 0x000200, 7680, 25600},   {true, 0x400000, 512, 0x6800},   {true, 0x000040, 512, 0x6800},
      {true, 0x800000, 1024, 0x6C00},  {true, 0x000080, 1024, 0x6C00},  {false, 0x1000, 58880, 0xA600},
      {false, 0x2000, 0xCA00, 0x8A00}, {false, 0x0001, 61440, 0xB000}, {false, 0x0008, 0xC200, 33280},
      {false, 0x0004, 0xF200, 0xB200}, {false, 0x0002, 0xC400, 0x8400}, {false, 0x0010, 0, 0},
  };
  for (const Row& r : rows) {
    for (int32_t player : {0, 1}) {
      GameMenuPlayer = player;
      PadOf(2) = FrontEndPad{0, 1, 0, 0xFFFF0000u, r.direction ? 0 : r.bits, r.direction ? r.bits : 0};
      EXPECT_EQ(Map(2), player == 1 ? r.upper : r.lower) << std::hex << r.bits << " player " << player;
    }
  }
  EXPECT_EQ(asked.back(), 2);
}

TEST_F(FrontEndKeysTest, EarlierRowsWinAndTheTriggerFiresOnChangeOnly) {
  PadOf(0) = FrontEndPad{0, 1, 0, 0, 0x1000, 0x100};  // up and start: only up
  EXPECT_EQ(Map(0), 7168);
  PadOf(0) = FrontEndPad{0, 1, 0, 0, 0, 0};
  Trigger(0, true);
  EXPECT_EQ(Map(0), 0xE400);
  EXPECT_EQ(Map(0), 0);  // still held
  PadOf(0).pressed = 0x0002;
  Trigger(0, false);
  EXPECT_EQ(Map(0), 0xC400);  // a button hides the release, which comes on the next frame
  PadOf(0).pressed = 0;
  EXPECT_EQ(Map(0), 0xE800);
  EXPECT_EQ(Map(0), 0);
  // The upper-case style keeps a latch of its own.
  GameMenuPlayer = 1;
  Trigger(0, true);
  EXPECT_EQ(Map(0), 0xA400);
  GameMenuPlayer = 0;
  EXPECT_EQ(Map(0), 0xE400);
  GameMenuPlayer = 1;
  Trigger(0, false);
  EXPECT_EQ(Map(0), 43008);
}

TEST_F(FrontEndKeysTest, PollByPlayerCountAndMode) {
  FrontEndActivePort = -1;
  PadOf(0).pressed = 0x0008;
  EXPECT_EQ(Poll(), 0);

  // One player: the active port only.
  FrontEndActivePort = 3;
  PadOf(3).pressed = 0x0001;
  EXPECT_EQ(Poll(), 61440);

  // Two players in modes 1 and 3: player 1's pad first, in the style of its port.
  state::PlayerCount = 2;
  PadOf(0).pressed = 0;
  PadOf(1).pressed = 0x0008;
  for (uint8_t mode : {uint8_t(1), uint8_t(3)}) {
    FrontEndMode = mode;
    EXPECT_EQ(Poll(), 33280);
    PadOf(0).pressed = 0x0004;
    EXPECT_EQ(Poll(), 0xF200);
    playerPorts[0] = 1;  // player 1 on a port that is not the first: upper case
    EXPECT_EQ(Poll(), 0xB200);
    playerPorts[0] = 0;
    PadOf(0).pressed = 0;
  }
  PadOf(1).pressed = 0;
  EXPECT_EQ(Poll(), 0);

  // Mode 2 answers only the missing controller's start button.
  FrontEndMode = 2;
  PadOf(1).pressed = 0x1000;
  EXPECT_EQ(Poll(), 0);  // no controller missing
  GamePadMissing = 1;
  hud::MissingPadPlayer = 1;
  EXPECT_EQ(Poll(), 0xA600);
  playerPorts[1] = 0;
  hud::MissingPadPlayer = 0;
  PadOf(0).pressed = 0x1000;
  EXPECT_EQ(Poll(), 58880);
  PadOf(0).pressed = 0x0008;
  EXPECT_EQ(Poll(), 0);

  // Other modes: the active port's pad.
  FrontEndMode = 255;
  PadOf(3).pressed = 0x0002;
  GameMenuPlayer = 1;
  EXPECT_EQ(Poll(), 0x8400);

  state::PlayerCount = 3;
  EXPECT_EQ(Poll(), 0);
}

}  // namespace
}  // namespace frontend
