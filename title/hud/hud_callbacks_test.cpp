/*
 * Runs the HUD callbacks and the pad check through their guest entry addresses, with the routines
 * they call replaced by fakes. Most fakes append a line to one shared log, so a test can compare
 * what was called, with which arguments and in which order. The others answer from fixture members
 * or from planted guest memory, which a test changes between calls to choose a path. Results that
 * are not calls, such as the hold byte and the countdowns, are read back from their guest
 * addresses.
 */
#include "title/hud/hud_callbacks.h"

#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives made-up entry addresses for the prompt's table slots, which have no fixed routine of their
// own; k keeps the two apart.
constexpr uint32_t CallbacksTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE80 + k); }
// Start of the controller records, 56 bytes each. The word at offset 4 tells whether a controller
// is there, so port 2 has it at 56 * 2 + 4 = 116.
constexpr uint32_t kCallbacksTestPads = 0x334DCC;

class HudCallbacksTest : public testing_guest::GuestTest {
 protected:
  // Sets up a state in which the pad check reaches its search and finds every controller: view
  // mode 1, no blocking byte set, all four ports present. Each test then changes just what it is
  // about.
  void SetUp() override {
    GuestTest::SetUp();
    memory::Store32(0x2C4B78, kList);
    // The view object's address; the fake that returns the view mode expects to be handed this
    // value.
    memory::Store32(0x2C2FA4, 0x5E00);
    memory::Store32(0x1E0010, 2);
    // Planted formats keep the number visible, so the log shows which port number went into each
    // key.
    PlantString(0x1B8EC0, "pad_title_%d");
    PlantString(0x1B8EAC, "pad_option_%d");
    for (uint32_t port = 0; port < 4; ++port) memory::Store32(kCallbacksTestPads + 56 * port + 4, 1);
    Fake<Cdecl, uint32_t(uint32_t)>(0x105137, [this](uint32_t v) {
      Log("return zero " + std::to_string(v));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, [this](uint32_t h, int32_t o, uint32_t n,
                                                                           uint32_t m) {
      Log("register " + std::to_string(h) + " " + std::to_string(o) + " " + std::to_string(n) + " " + std::to_string(m));
    });
    Fake<Cdecl, void(uint32_t)>(0x3A95E, [this](uint32_t h) { Log("unregister " + std::to_string(h)); });
    Fake<Thiscall, void(uint32_t)>(0x4F02C, [this](uint32_t l) {
      EXPECT_EQ(l, kList);
      Log("list update");
    });
    Fake<Thiscall, void(uint32_t)>(0x4F12E, [this](uint32_t l) {
      EXPECT_EQ(l, kList);
      Log("list draw");
    });
    // Any nonzero result means the prompt is still listed; clearing promptListed plays its
    // removal.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t l, int32_t key) {
      EXPECT_EQ(l, kList);
      Log("find " + std::to_string(key));
      return promptListed ? 0x9000u : 0u;
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, uint32_t()>(0x4B54F, [this] { return hitDisplay; });
    Fake<Thiscall, void(uint32_t)>(0x4C091, [this](uint32_t r) { Log("hit display " + std::to_string(r)); });
    Fake<Cdecl, void()>(0x4C573, [this] { Log("status panels"); });
    Fake<Cdecl, void(int32_t)>(0x4C59E, [this](int32_t v) {
      // Logs the marker byte as it stands during the draw, which shows that the flag is written
      // before the players' status is drawn.
      Log("player status " + std::to_string(v) + " marker " + std::to_string(memory::Load8(0x2C4888)));
    });
    Fake<Cdecl, void()>(0x4C1FC, [this] { Log("message box"); });
    Fake<Cdecl, void()>(0x4B26E, [this] { Log("save indicator"); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [this](uint32_t v) {
      EXPECT_EQ(v, 0x5E00u);
      return viewMode;
    });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, uint32_t()>(0x1B3F6, [this] { return sessionByte2ADDBA; });
    Fake<Cdecl, uint8_t()>(0x3E685, [this] { return sessionByte; });
    // Looks up by port, while the next fake looks up by player and adds 1. Player 0 thus has port
    // 1 and player 1 has port 2, so port 0 belongs to neither and a mix-up of port and player
    // shows.
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return kCallbacksTestPads + 56 * uint32_t(port); });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [](int32_t p) { return kCallbacksTestPads + 56 * uint32_t(p + 1); });
    Fake<Cdecl, bool(int32_t)>(0x7F54E, [this](int32_t p) {
      // Records who was asked about, including the player who is then passed over.
      inPlayAsked.push_back(p);
      return p != notInPlay;
    });
    Fake<Cdecl, void()>(0x5E193, [this] {
      Log("update rumble");
      // Plugs port 2 back in during the update itself, so that the first look fails and the second
      // succeeds.
      if (reconnect) memory::Store32(kCallbacksTestPads + 56 * 2 + 4, 1);
    });
    Fake<Cdecl, uint32_t()>(0x4547A, [this] { return pauseBlocked; });
    // A mapping that differs from the port: port 2 gives 3, and the prompt then shows 4. Using the
    // port unmapped would show 3.
    Fake<Cdecl, int32_t(int32_t)>(0x5DE18, [](int32_t i) { return 5 - i; });
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t p) { return p + 1; });
    prompt = Alloc(0x600);
    // Room for slots 0 to 19; just the two slots that the prompt code calls are filled in.
    const uint32_t table = Alloc(4 * 20);
    memory::Store32(table + 4 * 18, CallbacksTestEntry(0));
    memory::Store32(table + 4 * 14, CallbacksTestEntry(1));
    memory::Store32(prompt, table);
    memory::Store32(prompt + 0x530, 0x4321);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, [this](uint32_t title, uint32_t text, int32_t style) {
      // Reads both keys at the moment of the call, so they must have been formatted before the
      // element is created.
      Log("create " + memory::ReadGuestCString(title, 64) + " " + memory::ReadGuestCString(text, 64) + " " +
          std::to_string(style));
      // A failed creation still leaves its line in the log, so a test can tell a failed attempt
      // from none.
      return createFails ? 0u : prompt;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(CallbacksTestEntry(0), [this](uint32_t e, uint32_t a, uint32_t b) {
      EXPECT_EQ(e, prompt);
      Log("slot 18 " + std::to_string(a) + " " + std::to_string(b));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(CallbacksTestEntry(1), [this](uint32_t e, uint32_t a) {
      EXPECT_EQ(e, prompt);
      Log("slot 14 " + std::to_string(a));
    });
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(0x4D349, [this](uint32_t, int32_t m) {
      Log("selection " + std::to_string(m));
      return 1;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0x4D5B6, [this](uint32_t, uint32_t b, int32_t i) {
      Log("button " + std::to_string(b) + " " + std::to_string(i));
      return 1;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x4D5FE, [this](uint32_t, uint32_t k, int32_t i) {
      Log("text key " + std::to_string(k) + " " + std::to_string(i));
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4CFA5, [this](uint32_t, uint8_t s) { Log("enabled " + std::to_string(s)); });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0x4D4EE, [this](uint32_t, uint32_t a, int32_t i) {
      Log("action " + std::to_string(a) + " " + std::to_string(i));
      return 1;
    });
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // Two players are checked, which are ports 1 and 2 here.
  void Check() { Call<Cdecl, void(int32_t, uint32_t)>(0x4AB19, 2, 1); }
  // Takes a port, not a player: Unplug(1) takes away the controller of player 0.
  void Unplug(int32_t port) { memory::Store32(kCallbacksTestPads + 56 * uint32_t(port) + 4, 0); }
  uint8_t Hold() const { return memory::Load8(0x2C4B4F); }

  static constexpr uint32_t kList = 0x7B00;
  uint32_t prompt = 0, hitDisplay = 0x4B00, viewMode = 1, pauseBlocked = 0;
  uint8_t statusFlag = 0, inGame = 0, sessionByte = 0;
  uint32_t sessionByte2ADDBA = 0;
  int32_t notInPlay = -1;
  std::vector<int32_t> inPlayAsked;
  bool promptListed = true, reconnect = false, createFails = false;
  std::vector<std::string> calls;
};

TEST_F(HudCallbacksTest, TheHandlesStartEmptyAndTheCallbacksComeAndGoInPairs) {
  // Filled with a nonzero pattern first, so that the zeros found afterwards must have been written
  // by the call.
  memory::Store32(0x2C4668, 0x5A5A5A5A);
  memory::Store32(0x2C488C, 0x5A5A5A5A);
  Call<Cdecl, void()>(0x4CD71);
  EXPECT_EQ(memory::Load32(0x2C4668), 0u);
  EXPECT_EQ(memory::Load32(0x2C488C), 0u);
  Call<Cdecl, void()>(0x4CD93);
  Call<Cdecl, void()>(0x4CDBD);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "return zero " + std::to_string(0xE1B16), "return zero " + std::to_string(0xE1B16),
                       "register " + std::to_string(0x4CC93) + " 50 " + std::to_string(0x1B958C) + " 0",
                       "register " + std::to_string(0x4CCE6) + " 51 " + std::to_string(0x1B9580) + " 1",
                       "unregister " + std::to_string(0x4CC93), "unregister " + std::to_string(0x4CCE6)}));
}

TEST_F(HudCallbacksTest, TheStepUpdatesTheListAndCountsDownWithoutGoingBelowZero) {
  memory::Store16(0x2C4B4C, 2);
  memory::Store8(0x2C4B4A, 1);
  // Three steps against counts of 2 and 1: the word goes 2, 1, 0, 0 and the byte 1, 0, 0, so both
  // are also stepped while at zero.
  for (int k = 0; k < 3; ++k) Call<Cdecl, void()>(0x4CC93);
  EXPECT_EQ(memory::Load16(0x2C4B4C), 0);
  EXPECT_EQ(memory::Load8(0x2C4B4A), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"list update", "hit display " + std::to_string(0x4B00), "list update",
                                             "hit display " + std::to_string(0x4B00), "list update",
                                             "hit display " + std::to_string(0x4B00)}));
  // The message countdown stands under the front end, the status flag or the loading display.
  struct Case {
    uint8_t frontEnd, status;
    uint32_t loading;
  };
  // One condition at a time, so each is shown to stop the message countdown by itself.
  for (const Case& k : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}}) {
    memory::Store16(0x2C4B4C, 5);
    memory::Store8(0x2C4B4A, 5);
    memory::Store8(0x2C4AA0, k.frontEnd);
    statusFlag = k.status;
    memory::Store32(0x2AE0D4, k.loading);
    Call<Cdecl, void()>(0x4CC93);
    EXPECT_EQ(memory::Load16(0x2C4B4C), 5);
    // The byte countdown goes from 5 to 4 in the same step, as none of the three conditions halts
    // it.
    EXPECT_EQ(memory::Load8(0x2C4B4A), 4);
  }
  // Without a hit display record its step is left out.
  hitDisplay = 0;
  calls.clear();
  Call<Cdecl, void()>(0x4CC93);
  EXPECT_EQ(calls, std::vector<std::string>{"list update"});
}

TEST_F(HudCallbacksTest, TheFrameDrawsTheHudInItsOrderThenChecksThePads) {
  // Player mode 1 sets the marker. The faked status draw does not clear it, so both players log 1.
  memory::Store32(0x2C2F90, 1);
  Call<Cdecl, void()>(0x4CCE6);
  EXPECT_EQ(calls, (std::vector<std::string>{"status panels", "player status 0 marker 1", "player status 1 marker 1",
                                             "message box", "list draw", "save indicator"}));
  memory::Store32(0x2C2F90, 2);
  memory::Store8(0x2C4AA0, 1);
  // The loading word keeps the pad check from running: port 1 is unplugged below, yet no
  // controller update is logged. The front-end byte takes out the list draw.
  memory::Store32(0x2AE0D4, 1);
  calls.clear();
  Unplug(1);
  Call<Cdecl, void()>(0x4CCE6);
  EXPECT_EQ(calls, (std::vector<std::string>{"status panels", "player status 0 marker 0", "player status 1 marker 0",
                                             "message box", "save indicator"}));
}

TEST_F(HudCallbacksTest, TheFrameStandsStillForTheLevelStartAGammaEffectOrTheStatusFlag) {
  // Each cause is set alone and taken back before the next, so one of them cannot hide that
  // another has no effect.
  memory::Store32(0x2AE0D8, 1);
  Call<Cdecl, void()>(0x4CCE6);
  memory::Store32(0x2AE0D8, 0);
  memory::Store32(0x1DE27C, 8);
  Call<Cdecl, void()>(0x4CCE6);
  memory::Store32(0x1DE27C, 0);
  statusFlag = 1;
  Call<Cdecl, void()>(0x4CCE6);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HudCallbacksTest, AMissingControllerRaisesTheModalPrompt) {
  Unplug(2);  // player 1's pad
  // Nonzero filler in the key buffer, so reading back exactly pad_title_4 shows that the formatter
  // wrote the closing zero.
  memory::FillGuest(0x2C45E8, 0x5A, 128);
  Check();
  // Player 1 is on port 2, hence selection 2. Button 4096 is 0x1000, and the final call to slot 14
  // comes after the option is complete.
  EXPECT_EQ(calls, (std::vector<std::string>{"update rumble", "create pad_title_4 pad_option_4 4", "slot 18 1 0",
                                             "selection 2", "button 4096 0", "text key 0 0", "enabled 1",
                                             "action " + std::to_string(0x4AAEC) + " 0", "slot 14 1"}));
  EXPECT_EQ(memory::ReadGuestCString(0x2C45E8, 128), "pad_title_4");
  EXPECT_EQ(Hold(), 1);
  EXPECT_EQ(int32_t(memory::Load32(0x2C3020)), -1);
  EXPECT_EQ(memory::Load32(0x1DE790), 0x4321u);
  EXPECT_EQ(memory::Load32(0x46BC68), 1u);
}

TEST_F(HudCallbacksTest, EveryPadThereOrBackAfterTheUpdateRaisesNothing) {
  Check();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Hold(), 0);
  Unplug(2);
  reconnect = true;
  Check();
  // The update alone is logged: the second look found the controller, so no element was created.
  EXPECT_EQ(calls, std::vector<std::string>{"update rumble"});
  EXPECT_EQ(Hold(), 0);
}

TEST_F(HudCallbacksTest, OnlyAPlayerInPlayOrPortZeroInStartUpModeIsLookedFor) {
  // A missing pad of a player not in play is passed over; the others are asked in order.
  Unplug(2);
  notInPlay = 1;
  Check();
  EXPECT_TRUE(calls.empty());
  // Player 1 is asked about and refused before the record is looked at, so no controller update
  // follows either.
  EXPECT_EQ(inPlayAsked, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Hold(), 0);
  // In start-up mode only port 0 counts: present, nothing is raised whoever else is missing.
  notInPlay = -1;
  // Port 2 is still unplugged here, and player 1 is in play again, so the start-up byte is what
  // keeps the prompt away.
  memory::Store8(0x316AC2, 1);
  inPlayAsked.clear();
  Check();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(inPlayAsked.empty());
  EXPECT_EQ(Hold(), 0);
}

TEST_F(HudCallbacksTest, WhileThePromptIsShownNoSecondIsMadeAndItsRemovalClearsTheHold) {
  // Needed for this test: outside start-up mode a held game ends the search at once, and the
  // lookup of the prompt would not be reached.
  memory::Store8(0x316AC2, 1);  // the start-up mode looks at port 0 only
  Unplug(0);
  Check();
  EXPECT_EQ(Hold(), 1);
  calls.clear();
  Check();
  // The start-up path asks for no controller update, so the lookup by the stored id is the one
  // call.
  EXPECT_EQ(calls, std::vector<std::string>{"find " + std::to_string(0x4321)});
  EXPECT_EQ(Hold(), 1);
  promptListed = false;
  Check();
  EXPECT_EQ(Hold(), 0);
}

TEST_F(HudCallbacksTest, APauseBlockingStateHoldsTheGameWithoutAPrompt) {
  Unplug(1);
  pauseBlocked = 1;
  Check();
  EXPECT_EQ(Hold(), 1);
  // The search ran and found player 0 missing, but nothing was created.
  EXPECT_EQ(calls, std::vector<std::string>{"update rumble"});
  // In play with the session byte set the hold is lifted (a held game skips the search);
  // in play alone, or the session byte alone, it is held.
  for (const auto& [game, session, hold] : {std::tuple{1, 1, 0}, std::tuple{1, 0, 1}, std::tuple{0, 1, 1}}) {
    // The hold left by the round before would end the search, so it is cleared each time.
    memory::Store8(0x2C4B4F, 0);
    inGame = uint8_t(game);
    sessionByte = uint8_t(session);
    Check();
    EXPECT_EQ(Hold(), hold) << game << session;
  }
  // With the hold set and nothing to find, the pause hold-off is cleared.
  memory::Store8(0x2C4B4F, 1);
  // Port 1 is still unplugged; the hold byte is what makes the search find nothing. The 7 makes
  // both a clear and a value left alone visible.
  memory::Store32(0x2C3020, 7);
  Check();
  EXPECT_EQ(memory::Load32(0x2C3020), 0u);
  // Not without the pause-blocking state.
  pauseBlocked = 0;
  memory::Store32(0x2C3020, 7);
  Check();
  EXPECT_EQ(memory::Load32(0x2C3020), 7u);
}

TEST_F(HudCallbacksTest, ThePromptWaitsOutBlockingBytesScreensAndTheFrontEnd) {
  Unplug(1);
  memory::Store8(0x2C4B4F, 1);
  memory::Store8(0x2AE108, 1);
  Check();
  // The scene hold byte drops the hold set above, although a controller is missing.
  EXPECT_EQ(Hold(), 0);
  memory::Store8(0x2AE108, 0);
  // Each blocking byte is tried alone; the empty log below covers these rounds as well as the view
  // modes.
  for (uint32_t byte : {0x2AE0C0u, 0x2C2F04u}) {
    memory::Store8(byte, 1);
    Check();
    memory::Store8(byte, 0);
  }
  // Mode 4 stops the check here because the four states tried further down are all zero at this
  // point.
  for (uint32_t mode : {4u, 5u, 6u}) {
    viewMode = mode;
    Check();
  }
  EXPECT_TRUE(calls.empty());
  // The front-end mode holds only outside play, the pause, the text-table rebuild and the
  // session byte.
  viewMode = 4;
  // Exactly one of the four states is set in each round, so each is shown to let the front-end
  // mode through by itself.
  for (int k = 0; k < 4; ++k) {
    inGame = k == 0;
    memory::Store8(0x2C2F3E, k == 1);
    memory::Store8(0x2C2EFC, k == 2);
    sessionByte2ADDBA = k == 3;
    memory::Store8(0x2C4B4F, 0);
    calls.clear();
    Check();
    EXPECT_EQ(Hold(), 1) << k;
    ASSERT_FALSE(calls.empty()) << k;
    // Slot 14 is the prompt's last call, so finding it at the end means the whole set-up ran.
    EXPECT_EQ(calls.back(), "slot 14 1") << k;
  }
  // The last round leaves the hero select state set, so mode 4 still lets the check reach the
  // creation.
  createFails = true;
  memory::Store8(0x2C4B4F, 0);
  calls.clear();
  Check();
  EXPECT_EQ(Hold(), 0);
  // Player 0 is on port 1, which maps to 4 and shows as 5. Nothing follows the failed creation,
  // and no hold is set.
  EXPECT_EQ(calls.back(), "create pad_title_5 pad_option_5 4");
}

}  // namespace
}  // namespace hud
