/*
 * Runs the overlay and pause routines through their guest addresses against planted memory words,
 * with fakes standing in for the title routines they call. A base fixture plants the overlay words
 * and a fake text database, and the derived fixtures add players, view modes or the message sink.
 * The fakes record their calls in order, so the tests check which questions were asked and where a
 * routine stopped, as well as what it left in memory. Expected values depend on the planted
 * starting values, which differ from what the routines write.
 */
#include "title/session/overlay_state.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives the fake database methods addresses of their own, so that a call through the vtable can be
// dispatched to them.
constexpr uint32_t OverlayTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xD40 + k); }
// Raw addresses are used here instead of the header's globals, so a global bound to the wrong
// address makes a test fail.
constexpr uint32_t kOverlayTestWord = 0x2C44EC;
constexpr uint32_t kOverlayTestByte = 0x3D5A88;
constexpr uint32_t kOverlayTestPauseByte = 0x2C2F3E;
constexpr uint32_t kOverlayTestFrontEnd = 0x2C4AA0;
constexpr uint32_t kOverlayTestLock = 0x2ADB54;
constexpr uint32_t kOverlayTestStartup = 0x316AC2;
constexpr uint32_t kOverlayTestLoading = 0x2AE0D4;
constexpr uint32_t kOverlayTestHudHold = 0x2C4B4F;
constexpr uint32_t kOverlayTestRequest = 0x2C44D0;
// Nine bytes after the request, so a name that overran the request would show up here first.
constexpr uint32_t kOverlayTestCurrentLevel = 0x2C44D9;
constexpr uint32_t kOverlayTestPlayerCount = 0x1E0010;
// The word at 0x6C within each player slot; zero means the player has no hero.
constexpr uint32_t kOverlayTestHeroes = 0x44A88C;  // + 184 per player
constexpr uint32_t kOverlayTestView = 0x2C2FA4;

// The base values are nonzero and different from each other, so an untouched word can be told from
// one set to 1 and from its neighbours.
class OverlayStateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    db = Alloc(16);
    // The code loads the vtable from the object's first word and then the method at 4 * slot, so
    // slots 19 and 23 lie at bytes 76 and 92. The other slots stay zero.
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, OverlayTestEntry(19), 0,
                                    0, 0, OverlayTestEntry(23)}));
    // The recorded 0x5150 appears as 20816 in the later call texts, which proves that the same
    // record reaches the count and text methods.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      calls.push_back("lookup " + std::to_string(key));
      memory::Store32(record, 0x5150);
      memory::Store8(record + 4, 1);
      return record;
    });
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(OverlayTestEntry(19), [this](uint32_t self, uint32_t record) {
      EXPECT_EQ(self, db);
      calls.push_back("count " + std::to_string(memory::Load32(record)));
      return levelCount;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(OverlayTestEntry(23), [this](uint32_t self, uint32_t record,
                                                                                     int32_t index) {
      EXPECT_EQ(self, db);
      calls.push_back("text " + std::to_string(memory::Load32(record)) + " " + std::to_string(index));
      return AllocString(levelName);
    });
    // Every overlay word starts set, so that a store of 0 shows.
    PlantU32(kOverlayTestWord, 0x31);
    PlantU8(kOverlayTestByte, 0x32);
    PlantU8(kOverlayTestPauseByte, 0x33);
    PlantU8(kOverlayTestFrontEnd, 0x34);
    PlantString(kOverlayTestRequest, "old");
    PlantString(kOverlayTestCurrentLevel, "cur");
  }

  // The front-end byte is left out because ending the overlay does not write it; tests that care
  // check it themselves.
  void ExpectFlags(uint32_t word, uint8_t byte, uint8_t pause) {
    EXPECT_EQ(memory::Load32(kOverlayTestWord), word);
    EXPECT_EQ(memory::Load8(kOverlayTestByte), byte);
    EXPECT_EQ(memory::Load8(kOverlayTestPauseByte), pause);
  }
  void End(int32_t index) {
    Call<Cdecl, void(int32_t)>(0x45550, index);
    // The routine builds its lookup record on the guest stack, so the stack pointer must be back
    // at the top on every path, early returns included.
    EXPECT_EQ(c.esp, kStackTop);
  }

  uint32_t db = 0;
  int32_t levelCount = 5;
  std::string levelName = "L05_b";
  std::vector<std::string> calls;
};

TEST_F(OverlayStateTest, TheQueryAnswersFromTheThreeHoldsOrTheWordAlone) {
  struct Case {
    uint8_t startup;
    uint32_t overlay, loading;
    uint8_t hud;
    int32_t expected;
  };
  // Outside the start-up mode a word of 7 gives 1, as does any other hold. In the start-up mode
  // the same 7 comes back unchanged, and loading 9 with HUD hold 0x40 still gives 0 because the
  // word alone counts.
  for (const Case& k : {Case{0, 0, 0, 0, 0}, Case{0, 7, 0, 0, 1}, Case{0, 0, 9, 0, 1}, Case{0, 0, 0, 0x40, 1},
                        Case{0, 7, 9, 0x40, 1}, Case{1, 7, 0, 0, 7}, Case{1, 0, 9, 0x40, 0}}) {
    PlantU8(kOverlayTestStartup, k.startup);
    PlantU32(kOverlayTestWord, k.overlay);
    PlantU32(kOverlayTestLoading, k.loading);
    PlantU8(kOverlayTestHudHold, k.hud);
    EXPECT_EQ((Call<Cdecl, int32_t()>(0x4617F)), k.expected) << int(k.startup) << " " << k.overlay << " " << k.loading;
  }
}

TEST_F(OverlayStateTest, BeginningRaisesTheOverlayAndSetsTheFrontEndByteForFlagZero) {
  PlantU32(kOverlayTestWord, 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x4552A, 0)), 1u);
  ExpectFlags(1, 1, 1);
  EXPECT_EQ(memory::Load8(kOverlayTestFrontEnd), 1);
  // The second call starts with the front-end byte at 1, so it proves that a nonzero flag clears
  // the byte and does not merely leave it alone.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x4552A, 1)), 0u);
  EXPECT_EQ(memory::Load8(kOverlayTestFrontEnd), 0);
  ExpectFlags(1, 1, 1);
}

TEST_F(OverlayStateTest, EndingUnderTheLockChangesNothing) {
  // The lock is tested before the flags are lowered, so even the valid index 2 leaves them at
  // their planted values.
  PlantU8(kOverlayTestLock, 1);
  End(2);
  ExpectFlags(0x31, 0x32, 0x33);
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestRequest, 16), "old");
  EXPECT_TRUE(calls.empty());
}

TEST_F(OverlayStateTest, EndingWithoutALevelOnlyLowersTheFlags) {
  // A negative index returns after the flags are lowered but before the database is touched, hence
  // the empty call list.
  End(-1);
  ExpectFlags(0, 0, 0);
  EXPECT_EQ(memory::Load8(kOverlayTestFrontEnd), 0x34);
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestRequest, 16), "old");
  EXPECT_TRUE(calls.empty());
}

TEST_F(OverlayStateTest, AnIndexAtTheTableSizeRequestsNothing) {
  // With five levels the valid indexes are 0 to 4. Index 5 gets as far as the count and must never
  // ask for a text.
  End(5);
  ExpectFlags(0, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"lookup " + std::to_string(0x1B8A48), "count 20816"}));
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestRequest, 16), "old");
}

TEST_F(OverlayStateTest, TheLastIndexRequestsItsLevel) {
  // Eight characters and the terminator fill exactly nine bytes, 0x2C44D0 to 0x2C44D8, so the
  // current level's name at 0x2C44D9 must survive.
  levelName = "L05_long";  // eight characters: the request's whole room
  End(4);
  ExpectFlags(0, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"lookup " + std::to_string(0x1B8A48), "count 20816", "text 20816 4"}));
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestRequest, 16), "L05_long");
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestCurrentLevel, 16), "cur");
}

TEST_F(OverlayStateTest, ALevelNameTooLongForTheRequestIsRefused) {
  // The refusal comes after the flags are lowered, so the overlay still ends although the old
  // request stays in place.
  levelName = "L05_longer";
  End(0);
  ExpectFlags(0, 0, 0);
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestRequest, 16), "old");
  EXPECT_EQ(memory::ReadGuestCString(kOverlayTestCurrentLevel, 16), "cur");
  EXPECT_TRUE(LogContains("longer than 8 characters"));
}

class OverlayShowTest : public OverlayStateTest {
 protected:
  void SetUp() override {
    OverlayStateTest::SetUp();
    // Zeroed again because these tests must see the flags being raised, or not raised at all.
    PlantU32(kOverlayTestWord, 0);
    PlantU8(kOverlayTestByte, 0);
    PlantU8(kOverlayTestPauseByte, 0);
    PlantU32(kOverlayTestPlayerCount, 3);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kOverlayTestHeroes + 184 * i, 0x7000 + i);
    Fake<Cdecl, uint32_t(int32_t)>(0x140460, [this](int32_t i) {
      asked.push_back("returns-one " + std::to_string(i));
      return i == refused ? 0u : 1u;
    });
    // A nonzero answer makes the routine pass the player over; the default of -1 matches no
    // player.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t i) {
      asked.push_back("active " + std::to_string(i));
      return i == active ? 1u : 0u;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED93, [](int32_t i) { return uint32_t(10 + i); });
    // Checks the order of the stores from inside the call: the overlay word and byte are already
    // up when the screen is shown, and the pause byte follows only afterwards.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x148E2D, [this](uint32_t port, uint32_t option) {
      EXPECT_EQ(memory::Load32(kOverlayTestWord), 1u);
      EXPECT_EQ(memory::Load8(kOverlayTestByte), 1);
      EXPECT_EQ(memory::Load8(kOverlayTestPauseByte), 0);
      shown.push_back({port, option});
    });
  }
  int32_t refused = -1, active = -1;
  std::vector<std::string> asked;
  std::vector<std::vector<uint32_t>> shown;
};

TEST_F(OverlayShowTest, TheFirstPadPlayerWithAHeroGetsTheScreen) {
  active = 0;  // player 0's slot holds a session object
  Call<Cdecl, void(uint32_t)>(0x45576, 0x66u);
  // Ports are 10 plus the player index, so 11 means player 1. Player 2 is never asked, since the
  // routine returns after the first screen.
  EXPECT_EQ(shown, (std::vector<std::vector<uint32_t>>{{11, 0x66}}));
  EXPECT_EQ(asked, (std::vector<std::string>{"returns-one 0", "active 0", "returns-one 1", "active 1"}));
  ExpectFlags(1, 1, 1);
}

TEST_F(OverlayShowTest, PlayersWithoutAHeroOrRefusedArePassedOver) {
  refused = 0;
  // Player 1 loses its hero. That test comes before the slot question, so "active 1" must not be
  // recorded.
  PlantU32(kOverlayTestHeroes + 184, 0);
  Call<Cdecl, void(uint32_t)>(0x45576, 3u);
  EXPECT_EQ(shown, (std::vector<std::vector<uint32_t>>{{12, 3}}));
  EXPECT_EQ(asked, (std::vector<std::string>{"returns-one 0", "returns-one 1", "returns-one 2", "active 2"}));
}

TEST_F(OverlayShowTest, NoScreenInTheStartupModeOrWithoutAPadPlayer) {
  // In the start-up mode each player is skipped, so the loop runs out without raising a flag. The
  // second call has a single player, whom the slot question rules out.
  PlantU8(kOverlayTestStartup, 1);
  Call<Cdecl, void(uint32_t)>(0x45576, 3u);
  PlantU8(kOverlayTestStartup, 0);
  PlantU32(kOverlayTestPlayerCount, 1);
  active = 0;
  Call<Cdecl, void(uint32_t)>(0x45576, 3u);
  EXPECT_TRUE(shown.empty());
  ExpectFlags(0, 0, 0);
}

class PauseBlockedTest : public OverlayStateTest {
 protected:
  void SetUp() override {
    OverlayStateTest::SetUp();
    // The base fixture leaves this byte at 0x33, which would block the pause in every case here.
    PlantU8(kOverlayTestPauseByte, 0);
    PlantU32(kOverlayTestView, 0x6100);
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, uint32_t()>(0x1B3F6, [this] { return byte2ADDBA; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [this](uint32_t self) {
      EXPECT_EQ(self, 0x6100u);
      // The count shows whether an earlier hold ended the test before the view mode was looked at.
      ++modeAsks;
      return viewMode;
    });
  }
  uint32_t Blocked() { return Call<Cdecl, uint32_t()>(0x4547A); }
  uint8_t inGame = 0;
  uint32_t byte2ADDBA = 0, viewMode = 3;
  int modeAsks = 0;
};

TEST_F(PauseBlockedTest, EachHoldBlocksThePause) {
  EXPECT_EQ(Blocked(), 0u);
  // Mode 3 matches none of the three blocking modes, and the mode is fetched anew for each
  // comparison.
  EXPECT_EQ(modeAsks, 3);
  for (uint32_t mode : {4u, 5u, 6u}) {
    viewMode = mode;
    EXPECT_EQ(Blocked(), 1u) << mode;
  }
  viewMode = 7;
  EXPECT_EQ(Blocked(), 0u);
  byte2ADDBA = 1;
  EXPECT_EQ(Blocked(), 1u);
  byte2ADDBA = 0;
  inGame = 1;
  EXPECT_EQ(Blocked(), 1u);
  inGame = 0;
  PlantU8(0x2C2EFC, 1);
  // Reset so that the zero below proves the hero view byte returns before the mode is asked.
  modeAsks = 0;
  EXPECT_EQ(Blocked(), 1u);
  EXPECT_EQ(modeAsks, 0);
  PlantU8(0x2C2EFC, 0);
  PlantU8(kOverlayTestPauseByte, 1);
  EXPECT_EQ(Blocked(), 1u);
  EXPECT_EQ(modeAsks, 0);
}

class SessionMessageTest : public OverlayStateTest {
 protected:
  void SetUp() override {
    OverlayStateTest::SetUp();
    PlantU32(0x2C4668, 0xABCD);
    // The message lives in the sender's stack frame, so its four bytes are copied here while the
    // call is still running.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xE1B16, [this](uint32_t handle, uint32_t message,
                                                                    uint32_t length) {
      messages.push_back({handle, memory::Load32(message), length});
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x54B3E, [this](int32_t a, int32_t b) { cursor.push_back({a, b}); });
    PlantU32(0x31502C, 0x11);
    PlantU32(0x315028, 0x22);
    memory::FillGuest(0x315030, 0x33, 8);
  }
  std::vector<std::vector<uint32_t>> messages;
  std::vector<std::vector<int32_t>> cursor;
};

TEST_F(SessionMessageTest, MessagesGoOutOnlyInTheStartupMode) {
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x4B15C, 5u, 6u, 7u);
  EXPECT_TRUE(messages.empty());
  PlantU8(kOverlayTestStartup, 1);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x4B15C, 5u, 6u, 7u);
  EXPECT_EQ(c.esp, kStackTop);
  // Guest words are little-endian: the bytes 2, 5, 6, 7 read back as 0x07060502, with the fixed 2
  // in the lowest byte.
  EXPECT_EQ(messages, (std::vector<std::vector<uint32_t>>{{0xABCD, 0x07060502u, 4}}));
}

TEST_F(SessionMessageTest, ClearingTheModeStateRunsOnlyInTheStartupMode) {
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x46591, 0)), 0u);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(memory::Load32(0x31502C), 0x11u);
  PlantU8(kOverlayTestStartup, 1);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x46591, 0)), 0u);
  // Three zero arguments leave only the leading 2 in the message word.
  EXPECT_EQ(messages, (std::vector<std::vector<uint32_t>>{{0xABCD, 2u, 4}}));
  EXPECT_EQ(memory::Load32(0x31502C), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(0x315028), 0u);
  EXPECT_EQ(memory::Load64(0x315030), 0u);
  EXPECT_EQ(cursor, (std::vector<std::vector<int32_t>>{{-1, 0}}));
}

TEST_F(SessionMessageTest, TheCursorHoldKeepsTheCursorWords) {
  PlantU8(kOverlayTestStartup, 1);
  PlantU8(0x314FD4, 1);
  Call<Cdecl, uint32_t(uint32_t)>(0x46591, 0);
  // The message is sent before the hold byte is tested, so the hold saves the cursor words but
  // does not silence the message.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(memory::Load32(0x31502C), 0x11u);
  EXPECT_EQ(memory::Load32(0x315028), 0x22u);
  EXPECT_TRUE(cursor.empty());
}

}  // namespace
}  // namespace session
