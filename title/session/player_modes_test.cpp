/*
 * Calls the guest routines that enter play, begin a mode, step the per-frame countdowns and update
 * the view, each by its guest address, and checks the memory words and calls that result. The
 * routines they call in turn are replaced by fakes, many of which append a line to one shared log,
 * so a test can compare the order of calls as well as their arguments. State passes only through
 * guest memory: a test stores the input words, makes the call and loads the output words.
 */
#include "title/session/player_modes.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The fakes answer from the members overlay and roster, so a test steers a routine by setting them
// before the call.
class PlayerModesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The fake at 0x6CCBA expects this value at 0x1DF480, so it must have been copied before the
    // music is refreshed, not merely by the end of the routine.
    memory::StoreF32(0x314D20, 0.25f);
    // The frame-callback table's registration: a handler already listed is ignored.
    InstallRaw(0x3A8CE, [this](X86Context& cc) {
      // A raw handler reads its arguments off the guest stack itself: the return address is at esp
      // and the four arguments follow at +4, +8, +12 and +16.
      const uint32_t handler = memory::Load32(cc.esp + 4);
      // Logged before the duplicate check, so a repeated registration shows in calls but not in
      // registered.
      Log("register " + std::to_string(handler) + " " + std::to_string(int32_t(memory::Load32(cc.esp + 8))) + " " +
          std::to_string(memory::Load32(cc.esp + 12)) + " " + std::to_string(memory::Load32(cc.esp + 16)));
      bool listed = false;
      for (uint32_t h : registered) listed |= h == handler;
      if (!listed) registered.push_back(handler);
      // A recognisable result, which the mode test expects to come back as the return value of
      // 0x48C1B.
      cc.eax = 0x77;
      // Pops the return address only; under cdecl the caller removes the arguments.
      cc.esp += 4;
    });
    Fake<Cdecl, void(float)>(0x46FD9, [this](float v) { Log("music volume " + std::to_string(v)); });
    Fake<Cdecl, void()>(0x6CCBA, [this] {
      EXPECT_EQ(memory::LoadF32(0x1DF480), 0.25f);
      Log("refresh music");
    });
    Fake<Cdecl, void()>(0x48B5C, [this] { Log("reset session"); });
    Fake<Cdecl, void(uint32_t)>(0x78B1C, [this](uint32_t v) { Log("scene word " + std::to_string(v)); });
    Fake<Cdecl, void()>(0x8446B, [this] { Log("reset slots"); });
    Fake<Cdecl, void(int32_t)>(0x54AF7, [this](int32_t v) { Log("word 315038 " + std::to_string(v)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x13FCC7, [this](uint32_t code) {
      // The byte must already be 1 when the notification goes out, so the order matters and not
      // just the final value.
      EXPECT_EQ(memory::Load8(0x2C2F40), 1);
      Log("notify " + std::to_string(code));
      return 0u;
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x4B1A9, [this](uint32_t on) {
      Log("overlay bit " + std::to_string(on));
      return 0;
    });
    // This fake and the roster one below log nothing, so a step that merely polls them still
    // leaves calls empty.
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    Fake<Cdecl, uint32_t()>(0x3AB1C, [this] { return roster; });
    Fake<Cdecl, uint32_t()>(0x46591, [this] {
      Log("clear mode state");
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x1AF77, [this](uint32_t v) { Log("update view " + std::to_string(v)); });
  }
  void Log(const std::string& s) { calls.push_back(s); }
  void Step() { Call<Cdecl, void()>(0x48D98); }
  // The countdown's conditions: hero packs loaded, no living player, two players.
  void Armed() {
    memory::Store32(0x2C2F70, 1);
    memory::Store32(0x2C2F94, 0);
    memory::Store32(0x1E0010, 2);
  }

  uint32_t overlay = 0, roster = 0;
  std::vector<uint32_t> registered;
  std::vector<std::string> calls;
};

TEST_F(PlayerModesTest, EnteringPlayRegistersTheCallbacksAndResetsTheSession) {
  memory::StoreF32(0x314D24, 0.5f);
  memory::Store32(0x2C2FD8, 0x4242);
  // Nonzero beforehand, so the last check proves that entering play clears the byte.
  memory::Store8(0x2C301D, 0x5A);
  Call<Cdecl, void()>(0x48C49);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "register " + std::to_string(0x455EA) + " 11 " + std::to_string(0x1B8DF0) + " 0",
                       "register " + std::to_string(0x47D9B) + " 19 " + std::to_string(0x1B8DE0) + " 1",
                       "register " + std::to_string(0x47D8C) + " 22 " + std::to_string(0x1B8DA4) + " 1",
                       "music volume 0.500000", "refresh music", "reset session",
                       "scene word " + std::to_string(0x4242), "reset slots", "word 315038 -1", "notify 2"}));
  EXPECT_EQ(memory::Load8(0x2C301D), 0);
}

TEST_F(PlayerModesTest, EachPlayersMappingIsSpreadOverTheBindingTable) {
  // A player's mapping is nine words, 36 bytes. Player 1's word 2 holds 0x202 and must arrive at
  // 0x2C43E8 + 4 = 0x2C43EC.
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t w = 0; w < 9; ++w) memory::Store32(0x314D50 + 36 * p + 4 * w, 0x100 * (p + 1) + w);
  Call<Cdecl, void()>(0x48C49);
  // Indexed by mapping word. The order is not a plain descent: words 5, 6 and 7 go to 0x2C43C8,
  // 0x2C43C0 and 0x2C43D0. Each target is a pair of words, player 0 first.
  const uint32_t targets[9] = {0x2C43F8, 0x2C43F0, 0x2C43E8, 0x2C43E0, 0x2C43D8, 0x2C43C8, 0x2C43C0, 0x2C43D0, 0x2C43B8};
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t w = 0; w < 9; ++w) EXPECT_EQ(memory::Load32(targets[w] + 4 * p), 0x100 * (p + 1) + w) << p << w;
}

TEST_F(PlayerModesTest, TheSavedOptionsGoToTheirLiveGlobals) {
  // Live address first, saved address second. The values run from 0xA1 to 0xA8, so two options
  // that changed places would be noticed.
  const uint32_t pairs[][2] = {{0x1DF484, 0x314D2C}, {0x2AFD4C, 0x314D40}, {0x1DEFD0, 0x314D30}, {0x2AE2D4, 0x314D38},
                               {0x2AE2E0, 0x314D3C}, {0x2C2EEC, 0x314D4C}, {0x1DE284, 0x314D1C}, {0x2C2EF0, 0x314D48}};
  uint32_t v = 0xA1;
  for (const auto& p : pairs) memory::Store32(p[1], v++);
  Call<Cdecl, void()>(0x48C49);
  v = 0xA1;
  for (const auto& p : pairs) EXPECT_EQ(memory::Load32(p[0]), v++) << std::hex << p[0];
}

TEST_F(PlayerModesTest, BeginningAModeTwiceRegistersTheRestartOnceButResetsItsStateAgain) {
  memory::Store8(0x2C2F42, 2);
  // Cleared so that 0x77 can only come from the registration fake.
  c.eax = 0;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint8_t)>(0x48C1B, 3)), 0x77u);
  EXPECT_EQ(memory::Load8(0x2C2F41), 3);
  EXPECT_EQ(memory::Load8(0x2C2F42), 0);
  // Set again because the first call cleared it; without this the second reset could not be seen.
  memory::Store8(0x2C2F42, 2);
  Call<Cdecl, uint32_t(uint8_t)>(0x48C1B, 4);
  EXPECT_EQ(memory::Load8(0x2C2F41), 4);
  EXPECT_EQ(memory::Load8(0x2C2F42), 0);
  EXPECT_EQ(registered, std::vector<uint32_t>{0x45E98});
  EXPECT_EQ(calls[0], "overlay bit 0");
  EXPECT_EQ(calls[1], "register " + std::to_string(0x45E98) + " 20 " + std::to_string(0x1B4E9C) + " 0");
}

TEST_F(PlayerModesTest, TheModeCountdownRunsDownOnlyWhileNoHeroLives) {
  struct Case {
    uint32_t packs, living, players, overlayState;
    uint8_t levelMode;
    uint32_t roster;
    int16_t before, after;
  };
  // The first row meets every condition and goes from 5 to 4; the next five each break one. With
  // levelMode set, only the low byte of roster counts: 0x100 holds the countdown and 1 lets it
  // run. The counter is signed and stays put at 0 and at -3.
  const Case cases[] = {
      {1, 0, 2, 0, 0, 0, 5, 4},   {0, 0, 2, 0, 0, 0, 5, 5},   {1, 1, 2, 0, 0, 0, 5, 5},
      {1, 0, 0, 0, 0, 0, 5, 5},   {1, 0, 2, 1, 0, 0, 5, 5},   {1, 0, 2, 0, 1, 0, 5, 5},
      {1, 0, 2, 0, 1, 0x100, 5, 5}, {1, 0, 2, 0, 1, 1, 5, 4}, {1, 0, 2, 0, 0, 0, 0, 0},
      {1, 0, 2, 0, 0, 0, -3, -3},
  };
  for (const Case& k : cases) {
    memory::Store32(0x2C2F70, k.packs);
    memory::Store32(0x2C2F94, k.living);
    memory::Store32(0x1E0010, k.players);
    overlay = k.overlayState;
    memory::Store8(0x2C301C, k.levelMode);
    roster = k.roster;
    memory::Store16(0x1DE560, uint16_t(k.before));
    memory::Store32(0x2C44F4, 7);
    memory::Store32(0x2C44EC, 1);  // keeps the player counters still
    Step();
    EXPECT_EQ(int16_t(memory::Load16(0x1DE560)), k.after) << k.packs << k.living << k.players << k.overlayState
                                                          << int(k.levelMode) << k.roster << k.before;
    // The countdown value is left out on purpose: in the rows at 0 and -3 the word still becomes
    // 60, although the counter no longer moves.
    const bool ran = k.packs && !k.living && k.players && !k.overlayState && (!k.levelMode || (k.roster & 0xFF));
    EXPECT_EQ(memory::Load32(0x2C44F4), ran ? 60u : 7u);
  }
  // No row goes from 1 to 0, so the end of the mode is never reached here.
  EXPECT_TRUE(registered.empty());
}

TEST_F(PlayerModesTest, TheModeEndsOnceWhenItsCountdownReachesZero) {
  Armed();
  memory::Store16(0x1DE560, 2);
  // Nonzero, so the later check for 0 shows that the ending began mode 0.
  memory::Store8(0x2C2F41, 9);
  Step();
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_EQ(memory::Load16(0x1DE560), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear mode state", "overlay bit 0",
                                             "register " + std::to_string(0x45E98) + " 20 " +
                                                 std::to_string(0x1B4E9C) + " 0"}));
  EXPECT_EQ(memory::Load8(0x2C2F41), 0);
  calls.clear();
  // The counter now rests at 0, and a further step must not end the mode again.
  Step();
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerModesTest, PlayerCountersRunDownForPlayersWithoutHealth) {
  // Zero here keeps the mode countdown out of this test, while one living player of two lets the
  // player counters run.
  memory::Store32(0x2C2F70, 0);
  memory::Store32(0x1E0010, 2);
  memory::Store32(0x2C2F94, 1);
  memory::StoreF32(0x44A820 + 0x0C, 0.0f);
  memory::StoreF32(0x44A820 + 184 + 0x0C, 5.0f);
  // Two 16-bit counters in one little-endian word: player 0 has the low half, 2, and player 1 the
  // high half, 5. Health of exactly 0 counts as none, so only the low half moves at first.
  memory::Store32(0x2C2EE8, 0x00050002);
  Step();
  EXPECT_EQ(memory::Load32(0x2C2EE8), 0x00050001u);
  Step();
  Step();
  EXPECT_EQ(memory::Load32(0x2C2EE8), 0x00050000u);  // stops at 0
  memory::StoreF32(0x44A820 + 184 + 0x0C, -1.0f);
  Step();
  EXPECT_EQ(memory::Load32(0x2C2EE8), 0x00040000u);
  // Not while every player lives (the counts agree), nor under the overlay word.
  memory::Store32(0x2C2F94, 2);
  Step();
  memory::Store32(0x2C2F94, 1);
  // The living count is back at 1, so only this word can be what holds the counters.
  memory::Store32(0x2C44EC, 1);
  Step();
  EXPECT_EQ(memory::Load32(0x2C2EE8), 0x00040000u);
}

TEST_F(PlayerModesTest, TheViewCallbackUpdatesTheViewWhenThereIsOne) {
  memory::Store32(0x2C2FA4, 0);
  Call<Cdecl, void()>(0x455EA);
  memory::Store32(0x2C2FA4, 0x5E00);
  // There is a view now, but this byte alone must stop the update.
  memory::Store8(0x316AC2, 1);
  Call<Cdecl, void()>(0x455EA);
  EXPECT_TRUE(calls.empty());
  memory::Store8(0x316AC2, 0);
  Call<Cdecl, void()>(0x455EA);
  EXPECT_EQ(calls, std::vector<std::string>{"update view " + std::to_string(0x5E00)});
}

}  // namespace
}  // namespace session
