/*
 * Exercises the player slot routines through Call, which enters them at their registered guest
 * addresses, so argument passing and return values are tested along with the logic. Each test
 * plants guest memory or slot fields, makes the call, then checks the return value, the memory or
 * the recorded calls. Routines outside the slot code are replaced by Fake handlers that log or
 * check their arguments. One fixture supplies an AI controller object for the slot, port and power
 * tests, and a second supplies the text lookups and tables that choosing the heroes needs.
 */
#include "title/hero/player_slots.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest addresses at which the fixture installs its fakes. The kAi ones also fill the controller's
// vtable, so an indirect call through a slot lands in the matching fake.
constexpr uint32_t kAiInitAt = 0x9170B;
constexpr uint32_t kAiUpdateAt = 0x92384;
constexpr uint32_t kAiReleaseAt = 0x8F7EA;
constexpr uint32_t kAiGetFollowModeAt = 0x90716;
constexpr uint32_t kAiSetFollowModeAt = 0x8F76E;
constexpr uint32_t kSlotsTestDoNothingAt = 0xE1B16;
constexpr uint32_t kSlotsTestRumbleStateAt = 0x5DE0B;
constexpr uint32_t kSlotsTestDescriptorAt = 0x6A089;
constexpr uint32_t kSlotsTestGameTick = 0x2AFD58;
constexpr uint32_t kSlotsTestSessionPlayers = 0x2C2F90;
constexpr uint32_t kSlotsTestLivingPlayers = 0x2C2F94;

// Holds one fake controller and a log of the calls that reach it. A test decides which slot owns
// the controller by writing aiController. Tests that leave it unset depend on slots starting out
// zeroed.
class PlayerSlotsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    controller = Alloc(500);
    // Position in this list is the vtable slot number: update sits in slot 1, release in 2, get in
    // 4 and set in 5. The 0 keeps slot 3 occupied, and without it get and set would move down one
    // place and the slot 4 and slot 5 wrappers would reach the wrong fakes.
    memory::Store32(controller, MakeVtable({kAiInitAt, kAiUpdateAt, kAiReleaseAt, 0, kAiGetFollowModeAt,
                                            kAiSetFollowModeAt}));
    Fake<Thiscall, void(uint32_t)>(kAiReleaseAt, [this](uint32_t self) {
      calls.push_back("release");
      EXPECT_EQ(self, controller);
    });
    // Logs under its own name so that a test can check this call comes after the controller's
    // release and receives the same object.
    Fake<Cdecl, void(uint32_t)>(kSlotsTestDoNothingAt, [this](uint32_t object) {
      calls.push_back("nothing");
      EXPECT_EQ(object, controller);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kAiUpdateAt, [this](uint32_t self) {
      calls.push_back("update");
      EXPECT_EQ(self, controller);
      // A distinctive value, so the slot 1 wrapper's test can tell that the result is handed back
      // unchanged.
      return 0x5A5Au;
    });
    Fake<Thiscall, int32_t(uint32_t)>(kAiGetFollowModeAt, [this](uint32_t self) {
      calls.push_back("get");
      EXPECT_EQ(self, controller);
      return 3;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kAiSetFollowModeAt, [this](uint32_t self, int32_t mode) {
      calls.push_back("set " + std::to_string(mode));
      EXPECT_EQ(self, controller);
    });
  }
  void SetPorts(int8_t p0, int8_t p1) {
    PlantU8(kPlayerPorts, uint8_t(p0));
    PlantU8(kPlayerPorts + 1, uint8_t(p1));
  }
  // Ports are single signed bytes. The int8_t cast restores the sign, so a stored 0xFE reads as -2
  // and not 254.
  std::pair<int, int> Ports() {
    return {int8_t(memory::Load8(kPlayerPorts)), int8_t(memory::Load8(kPlayerPorts + 1))};
  }
  uint32_t controller = 0;
  // Call log in order of arrival. Comparing the whole vector checks order and number of calls as
  // well as their presence.
  std::vector<std::string> calls;
};

TEST_F(PlayerSlotsTest, AiDrivenAnswersInTheLowByteOnly) {
  // The seed has nonzero upper bits and a zero low byte. If the answer were read from the whole
  // register, leftover upper bits would turn a false into a true.
  c.eax = 0xABCDEF00;
  EXPECT_FALSE((Call<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, 1)));
  PlayerSlotOf(1).aiController = controller;
  EXPECT_TRUE((Call<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, 1)));
  EXPECT_FALSE((Call<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, 0)));
}

TEST_F(PlayerSlotsTest, ReleaseRunsTheControllersReleaseThenForgetsIt) {
  // A slot with no controller must be left alone: neither the release nor the call after it may
  // happen.
  Call<Cdecl, void(int32_t)>(kReleasePlayerSlotObjectAt, 0);
  EXPECT_TRUE(calls.empty());
  PlayerSlotOf(1).aiController = controller;
  Call<Cdecl, void(int32_t)>(kReleasePlayerSlotObjectAt, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"release", "nothing"}));
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0u);
}

TEST_F(PlayerSlotsTest, ControllerSlotWrappers) {
  // With no controller, reading the mode answers -1, and set and update reach nothing, which the
  // empty log confirms.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCallPlayerSlotObjectSlot4At, 0)), -1);
  Call<Cdecl, void(int32_t, int32_t)>(kCallPlayerSlotObjectSlot5At, 0, 7);
  Call<Cdecl, uint32_t(int32_t)>(kCallPlayerSlotObjectSlot1At, 0);
  EXPECT_TRUE(calls.empty());
  PlayerSlotOf(0).aiController = controller;
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kCallPlayerSlotObjectSlot1At, 0)), 0x5A5Au);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCallPlayerSlotObjectSlot4At, 0)), 3);
  Call<Cdecl, void(int32_t, int32_t)>(kCallPlayerSlotObjectSlot5At, 0, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "get", "set 7"}));
}

TEST_F(PlayerSlotsTest, PortsAndPads) {
  // The negative port shows that the getter sign-extends the byte.
  SetPorts(3, -2);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetPlayerPortAt, 0)), 3);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetPlayerPortAt, 1)), -2);
  std::vector<int32_t> asked;
  // Answers with a different address for each port, 56 bytes apart, and records what it was asked.
  // Player 0 is on port 3, so the lookup must receive 3, the port, and not 0, the player index.
  Fake<Cdecl, uint32_t(int32_t)>(kSlotsTestRumbleStateAt, [&](int32_t port) {
    asked.push_back(port);
    return 0x334DC8u + 56u * uint32_t(port);
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, 0)), 0x334DC8u + 3 * 56);
  EXPECT_EQ(asked, (std::vector<int32_t>{3}));

  // A nonzero tick is planted first so that the reset's clearing of it can be seen.
  PlantU32(LastPortSwapTick.kAddress, 77);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kResetPlayerPortsAt)), 2);
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
  EXPECT_EQ(LastPortSwapTick.Get(), 0u);
}

TEST_F(PlayerSlotsTest, SwapExchangesThePortsBothWays) {
  SetPorts(0, 1);
  // The return value matches player 0's port after the swap: 1 here, then 0 when the second call
  // restores the order.
  EXPECT_EQ((Call<Cdecl, int32_t()>(kSwapPlayerPortsAt)), 1);
  EXPECT_EQ(Ports(), std::make_pair(1, 0));
  EXPECT_EQ((Call<Cdecl, int32_t()>(kSwapPlayerPortsAt)), 0);
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
  // A plain exchange would leave equal ports at (0, 0). The expected (0, 1) shows that the routine
  // gives the two players different ports even then.
  SetPorts(0, 0);
  Call<Cdecl, int32_t()>(kSwapPlayerPortsAt);
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
}

TEST_F(PlayerSlotsTest, SwapOncePerTick) {
  SetPorts(0, 1);
  PlantU32(kSlotsTestGameTick, 40);
  // The last swap is one tick old, so the first call swaps and stores 40. The second call finds 40
  // already stored and only returns it, leaving the ports at (1, 0).
  PlantU32(LastPortSwapTick.kAddress, 39);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kSwapPlayerPortsOncePerTickAt)), 40u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kSwapPlayerPortsOncePerTickAt)), 40u);
  EXPECT_EQ(Ports(), std::make_pair(1, 0));
  EXPECT_EQ(LastPortSwapTick.Get(), 40u);
  PlantU32(kSlotsTestGameTick, 41);
  Call<Cdecl, uint32_t()>(kSwapPlayerPortsOncePerTickAt);
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
}

TEST_F(PlayerSlotsTest, DefaultPowersOfEveryHero) {
  // Rows are hero indices and columns are power entries. Rows 10 to 14 end in 0, an empty fifth
  // entry, yet its level is still expected to be 1.
  const int32_t expected[15][5] = {
      {5, 7, 6, 4, 11},     {24, 40, 39, 41, 27}, {14, 12, 10, 15, 54}, {28, 26, 17, 25, 9},
      {50, 44, 43, 42, 47}, {1, 29, 18, 33, 21},  {45, 48, 49, 51, 46}, {2, 30, 19, 34, 22},
      {3, 31, 20, 35, 23},  {55, 56, 58, 59, 57}, {63, 60, 62, 61, 0},  {67, 66, 65, 64, 0},
      {69, 68, 70, 71, 0},  {76, 77, 78, 79, 0},  {72, 73, 74, 75, 0},
  };
  for (int32_t h = 0; h < 15; ++h) {
    // Junk ids and a level of 9 go in before each hero, so an entry the routine fails to write
    // cannot pass on the values left by the previous hero.
    for (int e = 0; e < 5; ++e) PlayerSlotOf(1).powers[e] = {90 + e, 9};
    Call<Cdecl, void(int32_t, int32_t)>(kInitDefaultPowersAt, 1, h);
    for (int e = 0; e < 5; ++e) {
      EXPECT_EQ(PlayerSlotOf(1).powers[e].id, expected[h][e]) << h << " " << e;
      EXPECT_EQ(PlayerSlotOf(1).powers[e].level, 1) << h << " " << e;
    }
    EXPECT_EQ(PlayerSlotOf(0).powers[0].id, 0);
  }
  // Just outside 0 to 14 on either side. The ids stay as planted, 90 to 94, but the levels are
  // still set to 1.
  for (int32_t h : {15, -1}) {
    for (int e = 0; e < 5; ++e) PlayerSlotOf(0).powers[e] = {90 + e, 9};
    Call<Cdecl, void(int32_t, int32_t)>(kInitDefaultPowersAt, 0, h);
    for (int e = 0; e < 5; ++e) {
      EXPECT_EQ(PlayerSlotOf(0).powers[e].id, 90 + e);
      EXPECT_EQ(PlayerSlotOf(0).powers[e].level, 1);
    }
  }
}

TEST_F(PlayerSlotsTest, EquippedPowerQueries) {
  // Only positive ids count as equipped, so 5 and 7 count while 0 and -1 do not, giving 2.
  const int32_t ids[5] = {5, 0, -1, 7, 0};
  for (int e = 0; e < 5; ++e) PlayerSlotOf(1).powers[e] = {ids[e], 11 + e};
  // This one takes the address of a slot, while kCountEquippedPowersAt takes a player index. Both
  // must agree on the same slot.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kCountPlayerSlotPowersAt, PlayerSlotAddress(1))), 2);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCountEquippedPowersAt, 1)), 2);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCountEquippedPowersAt, 0)), 0);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetEquippedPowerLevelAt, 1, 0)), 11);
  // Entry 4 has id 0, yet its level 11 + 4 = 15 is returned: the level query does not look at the
  // id.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetEquippedPowerLevelAt, 1, 4)), 15);
  std::vector<int32_t> asked;
  Fake<Cdecl, uint32_t(int32_t)>(kSlotsTestDescriptorAt, [&](int32_t id) {
    asked.push_back(id);
    return 0x1000u + uint32_t(id);
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(kGetEquippedPowerDescriptorAt, 1, 3)), 0x1007u);
  EXPECT_EQ(asked, (std::vector<int32_t>{7}));
  // Entries outside the five answer nothing rather than the neighbouring record's words.
  for (int32_t e : {-1, 5}) {
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(kGetEquippedPowerDescriptorAt, 1, e)), 0u);
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetEquippedPowerLevelAt, 1, e)), 0);
  }
  // Still the single lookup made for entry 3, so the out-of-range entries were turned away before
  // the descriptor routine was called.
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PlayerSlotsTest, PowerButtonsOfEachPlayerAndEntry) {
  // Gives each of the ten words its own value, so a result names the word it came from. Entries
  // run backwards in pairs, one word per player: entry 0 of player 1 is word 8 - 0 + 1 = 9, at
  // 0x2C43D8 + 36 = 0x2C43FC.
  for (uint32_t k = 0; k < 10; ++k) PlantU32(0x2C43D8 + 4 * k, 0x100 + k);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetPowerButtonAt, 1, 0)), int32_t(memory::Load32(0x2C43FC)));
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t e = 0; e < 5; ++e) {
      EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetPowerButtonAt, i, e)),
                int32_t(0x100 + (8 - 2 * e) + i));
    }
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetPowerButtonAt, i, 5)), -1);
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kGetPowerButtonAt, i, -1)), -1);
  }
}

TEST_F(PlayerSlotsTest, PortRecordFlagsFollowThePlayerCounts) {
  struct Case {
    int32_t session, living;
    bool ai0, ai1;
    int8_t port0, port1;
    std::vector<uint8_t> record;
  };
  // Each record is two flags followed by the two ports. With session 1 and living 2 the flags
  // repeat which slots have a controller. With session 2 both are clear despite two controllers.
  // With living 1 the two flags differ although both slots are in the same state.
  const Case cases[] = {
      {2, 2, true, true, 1, 0, {0, 0, 1, 0}},
      {1, 2, false, true, 2, 3, {0, 1, 2, 3}},
      {1, 2, true, false, 0, 1, {1, 0, 0, 1}},
      {1, 1, true, true, 0, 1, {0, 1, 0, 1}},
      {1, 1, false, false, 1, 0, {1, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    PlantU32(kSlotsTestSessionPlayers, uint32_t(k.session));
    PlantU32(kSlotsTestLivingPlayers, uint32_t(k.living));
    PlayerSlotOf(0).aiController = k.ai0 ? controller : 0;
    PlayerSlotOf(1).aiController = k.ai1 ? controller : 0;
    SetPorts(k.port0, k.port1);
    const uint32_t buffer = Alloc(8);
    // The fill makes a write past the fourth byte visible in the check on buffer + 4.
    memory::FillGuest(buffer, 0xEE, 8);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kWritePlayerPortRecordAt, buffer)), 4u);
    std::vector<uint8_t> got(4);
    for (uint32_t b = 0; b < 4; ++b) got[b] = memory::Load8(buffer + b);
    EXPECT_EQ(got, k.record) << k.session << " " << k.living;
    EXPECT_EQ(memory::Load8(buffer + 4), 0xEE);
  }
}

TEST_F(PlayerSlotsTest, FloorFlag) {
  Call<Cdecl, void(int32_t, uint8_t)>(kSetPlayerFloorFlagAt, 1, 0x5C);
  // Slot records are 184 bytes apart with the flag at 0xB4. Spelling out the address checks the
  // layout independently of the getter, and slot 0's byte must stay 0.
  EXPECT_EQ(memory::Load8(0x44A820 + 184 + 0xB4), 0x5C);
  EXPECT_EQ(memory::Load8(0x44A820 + 0xB4), 0);
  EXPECT_EQ((Call<Cdecl, uint8_t(int32_t)>(kGetPlayerFloorFlagAt, 1)), 0x5C);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Sets up what kChooseHeroIndicesAt reads: a keyed text lookup, a row number, a name comparison,
// fifteen hero names and a table of hero indices. Tests steer it through texts and row.
class ChooseHeroesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      EXPECT_EQ(k2, 0x2C44D9u);
      EXPECT_EQ(k3, 0x1B8A48u);
      auto it = texts.find(k1);
      // A key absent from texts gives 0, which the chooser takes as no setting. Tests therefore
      // switch a source on by adding its key and off by erasing it.
      return it == texts.end() ? 0u : it->second;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t k1, uint32_t, uint32_t) {
      EXPECT_EQ(k1, 0x1BD030u);
      return row;
    });
    // Ignores case and returns 0 on a match, as strcmp does, so the planted name h14 also answers
    // to H14.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      std::string x = memory::ReadGuestCString(a, 32), y = memory::ReadGuestCString(b, 32);
      for (auto& ch : x) ch = char(std::tolower(ch));
      for (auto& ch : y) ch = char(std::tolower(ch));
      return x == y ? 0 : 1;
    });
    const uint32_t names[15] = {0x1BC684, 0x1BC678, 0x1BC670, 0x1BC668, 0x1BC660, 0x1BC654, 0x1BC64C, 0x1BD05C,
                                0x1BD050, 0x1BD048, 0x1BC628, 0x1BC61C, 0x1BC610, 0x1BC604, 0x1BC5FC};
    // The array is in hero order, so the number in each planted name is the index expected back.
    for (int h = 0; h < 15; ++h) PlantString(names[h], "h" + std::to_string(h));
    // Three rows of eight words, 32 bytes a row. A value of 10 * row + word identifies its cell:
    // 24 is row 2, word 4.
    for (int32_t r = 0; r < 3; ++r)
      for (uint32_t w = 0; w < 8; ++w) PlantU32(0x2ADD58 + 32 * r + 4 * w, uint32_t(10 * r + w));
  }
  std::map<uint32_t, uint32_t> texts;
  int32_t row = 0;
};

TEST_F(ChooseHeroesTest, FromTheRowTable) {
  // The value only has to be nonzero to select the row table. The row itself comes from the
  // integer fake.
  texts[0x1BD030] = 1;
  row = 2;
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(0).heroIndex, 20);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 24);  // 16 bytes on
  EXPECT_EQ(PlayerSlotOf(0).floorFlag, 1);
  EXPECT_EQ(PlayerSlotOf(1).floorFlag, 1);
  // The word 4 bytes on is used with this byte set and the count at 0x2C2F90 equal to 1. Raising
  // the count to 2 brings back the word 16 bytes on, although the byte is still set.
  PlantU8(0x2C301C, 1);
  PlantU32(0x2C2F90, 1);
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 21);  // 4 bytes on
  PlantU32(0x2C2F90, 2);
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 24);
  // The fixed row wins; a repeat of player 0's hero becomes hero 2.
  texts[0x1B8B7C] = 1;
  // Row 0, word 4 is player 1's cell. Setting it to 0 makes it equal to player 0's cell, word 0,
  // and so forces the duplicate.
  PlantU32(0x2ADD58 + 16, 0);
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(0).heroIndex, 0);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 2);
}

TEST_F(ChooseHeroesTest, ByNameOrPlayerIndex) {
  // No row key is present here, so the names decide. H14 matches hero 14, while a name that
  // matches no hero falls back to the player's own index, 1 for player 1.
  texts[0x1BD040] = AllocString("H14");
  texts[0x1BD038] = AllocString("nobody");
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(0).heroIndex, 14);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 1);
  // With the name missing altogether, player 0 falls back to its index, 0, in the same way.
  texts.erase(0x1BD040);
  texts[0x1BD038] = AllocString("h7");
  Call<Cdecl, void()>(kChooseHeroIndicesAt);
  EXPECT_EQ(PlayerSlotOf(0).heroIndex, 0);
  EXPECT_EQ(PlayerSlotOf(1).heroIndex, 7);
}

}  // namespace
}  // namespace hero
