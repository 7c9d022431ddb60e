/*
 * Drives the session supervisor one frame at a time through its guest address and watches it
 * through three records: the list of named calls, the drawn lines and their colours. The fixture
 * replaces the pads, the front end, the drawing and the save calls with fakes, whose answers the
 * tests steer through members. State is planted at raw guest addresses, so these tests also pin
 * where the supervisor looks for it. A typical test sets presses and words, runs one or more
 * frames, and compares the call list in order.
 */
#include "title/session/session_supervisor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t SupervisorTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE70 + k); }
// Start of the fake pad records, which lie 56 bytes apart by port number; port 0 is the first.
constexpr uint32_t kSupervisorTestPads = 0x334DCC;

class SessionSupervisorTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Two players in two-player mode is the default. Tests of joining and takeover set the mode
    // word at 0x2C2F90 to 1 themselves.
    memory::Store32(0x1E0010, 2);
    memory::Store32(0x2C2F90, 2);
    for (uint32_t p = 0; p < 2; ++p) {
      // A hero here has its table at +0, its position at +56 and its state mask at +80. The rest
      // is not read by the fakes.
      heroes[p] = Alloc(0x100);
      memory::Store32(heroes[p], objectTable);
      memory::Ref<math::Vec3f>(heroes[p] + 56) = {12.5f, -3.5f, 1.0f};
      // Puts the hero into the player's slot: slots are 184 bytes apart and hold the hero at
      // +0x6C.
      memory::Store32(0x44A820 + 184 * p + 0x6C, heroes[p]);
    }
    memory::Store32(objectTable + 4, SupervisorTestEntry(0));
    // Stands for slot 1 of the hero and gives the address of the position planted above.
    Fake<Thiscall, uint32_t(uint32_t)>(SupervisorTestEntry(0), [](uint32_t self) { return self + 56; });
    // Records each number it is asked about, so a test can also check which ports were looked at,
    // and refuses the single one held in `unpaired`.
    Fake<Cdecl, uint32_t(int32_t)>(0x140460, [this](int32_t k) {
      asked.push_back(k);
      return unpaired == k ? 0u : 1u;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return kSupervisorTestPads + 56 * uint32_t(port); });
    // Player i's pad is port i + 1's record.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [](int32_t player) { return kSupervisorTestPads + 56 * uint32_t(player + 1); });
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 1; });
    // From here on a fake that stands for an action logs a line, while one that answers a question
    // stays silent, so an empty list means that nothing was set off.
    Fake<Cdecl, void(int32_t)>(0x148EEC, [this](int32_t p) { Log("start game " + std::to_string(p)); });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x148E2D, [this](int32_t port, uint32_t option) {
      Log("pause screen " + std::to_string(port) + " " + std::to_string(option));
    });
    Fake<Thiscall, void(uint32_t)>(0x1C83C, [this](uint32_t options) {
      EXPECT_EQ(options, 0x2ADF14u);
      Log("input sequence");
    });
    Fake<Cdecl, uint8_t()>(0x67CC3, [this] { return developer; });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t font, int32_t layer, uint32_t colour,
                                                                          int32_t flag) {
      EXPECT_EQ(font, 0x3300u);
      EXPECT_EQ(layer, 7);
      EXPECT_EQ(flag, -1);
      colours.push_back(colour);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x3D59B, [](uint32_t, uint32_t, uint32_t) {});
    // The two axes get different factors, so a mix-up of x and y would show: x unit 320 becomes
    // 640, and y units 20, 35, 430 and 445 become 60, 105, 1290 and 1335.
    Fake<Cdecl, int32_t(int32_t)>(0x68C55, [](int32_t u) { return 2 * u; });
    Fake<Cdecl, int32_t(int32_t)>(0x68C68, [](int32_t u) { return 3 * u; });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D9A4, [this](int32_t x, int32_t y, uint32_t t,
                                                                          int32_t n) {
      EXPECT_EQ(x, 640);
      const std::string text = memory::ReadGuestCString(t, 200);
      // The length passed for drawing must match the text in the buffer, without its end byte.
      EXPECT_EQ(n, int32_t(text.size()));
      lines.push_back(std::to_string(y) + ":" + text);
    });
    // The value 777 comes back for flag 0 alone, so the drawn line also proves the argument.
    Fake<Cdecl, int32_t(uint32_t)>(0x467A4, [](uint32_t flag) { return flag == 0 ? 777 : 0; });
    // 20480 bytes are 20 KB, the first number of the expected heap line.
    Fake<Cdecl, uint32_t()>(0x552F1, [] { return 20480u; });
    Fake<Cdecl, uint32_t()>(0x13FCC1, [] { return 0u; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x105137, [](uint32_t) { return 0u; });
    Fake<Cdecl, int32_t()>(0x6AF0E, [this] { return soundMemory; });
    Fake<Cdecl, void()>(0x140307, [this] { Log("queue state"); });
    Fake<Cdecl, uint8_t()>(0x6E3A4, [this] { return uint8_t(heroViewOpen); });
    Fake<Cdecl, uint32_t()>(0x4547A, [this] { return pauseBlocked; });
    Fake<Cdecl, bool(uint32_t)>(0x3A144, [this](uint32_t name) {
      EXPECT_EQ(name, 0x1B4E9Cu);
      return blockingCallback;
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x5DE32, [this](int32_t a, int32_t b) {
      Log("swap ports " + std::to_string(a) + " " + std::to_string(b));
    });
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return slotActive[p]; });
    Fake<Cdecl, void(int32_t)>(0x7ED27, [this](int32_t p) { Log("release " + std::to_string(p)); });
    // The mask is 64 bits wide in the hero at +80; tests plant its low word, where the dead bit
    // 0x800000 lies.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<Cdecl, uint32_t()>(0x6DC8C, [this] {
      Log("hero view request");
      return heroViewGranted;
    });
    Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(0x220FC, [this](uint32_t name, uint8_t skip,
                                                                           uint32_t second, uint32_t buttons) {
      Log("modal " + memory::ReadGuestCString(name, 16) + " " + std::to_string(skip) + " " +
          (second ? memory::ReadGuestCString(second, 16) : "(none)") + " " + std::to_string(buttons));
    });
    Fake<Cdecl, void(uint32_t)>(0x68ABA, [this](uint32_t f) { Log("autosave " + std::to_string(f)); });
    Fake<Cdecl, void()>(0x3AD6C, [this] { Log("level mode"); });
    // These two read the option byte in guest memory, but the setters below just log. The byte
    // therefore stays as a test planted it, even after both flags were set.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C445, [](uint32_t o) { return (memory::Load8(o) & 0x08) ? 1u : 0u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C466, [](uint32_t o) { return (memory::Load8(o) & 0x20) ? 1u : 0u; });
    Fake<Thiscall, void(uint32_t)>(0x1C2D7, [this](uint32_t o) {
      EXPECT_EQ(o, 0x2ADF14u);
      Log("set flag 8");
    });
    Fake<Thiscall, void(uint32_t)>(0x1C31C, [this](uint32_t o) {
      EXPECT_EQ(o, 0x2ADF14u);
      Log("set flag 20");
    });
    memory::Store32(0x2C300C, 0x3300);
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // Replaces the whole press byte. Nothing clears it between frames, so a press is seen again in
  // each later run until the test writes 0.
  void Press(int32_t port, uint8_t bits) { memory::Store8(kSupervisorTestPads + 56 * uint32_t(port) + 0x11, bits); }
  void Run() { Call<Cdecl, void()>(0x47138); }
  // Reads the pause byte itself, the word by which the supervisor picks its paused or unpaused
  // step.
  bool Paused() const { return memory::Load8(0x2C2F3E) != 0; }

  uint32_t objectTable = Alloc(16);
  uint32_t heroes[2] = {};
  uint8_t developer = 0;
  int32_t soundMemory = 4096;
  uint32_t heroViewOpen = 1, pauseBlocked = 0, heroViewGranted = 1;
  uint32_t slotActive[2] = {0, 0};
  int32_t unpaired = -1;  // the one port or player index ReturnsOne says no for
  bool blockingCallback = false;
  std::vector<int32_t> asked;
  std::vector<uint32_t> colours;
  std::vector<std::string> calls, lines;
};

TEST_F(SessionSupervisorTest, OnlyTheFirstPlayersStartOpensThePauseAndOnlyTheFrontEndPortResumes) {
  // Port 1 belongs to player 0 and port 2 to player 1. Both press, but opening the pause ends the
  // player loop, so a single pause screen for port 1 is expected.
  Press(1, 0x10);
  Press(2, 0x10);
  Run();
  EXPECT_TRUE(Paused());
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"pause screen 1 0"});
  // The front end drives port 1. While paused, START on port 0 does nothing; on port 1 resumes.
  memory::Store32(0x1E8FE0, 1);
  calls.clear();
  Press(1, 0);
  Press(2, 0);
  Press(0, 0x10);
  Run();
  EXPECT_TRUE(Paused());
  Press(0, 0);
  Press(1, 0x10);
  memory::Store8(0x2C4B4F, 1);  // the HUD hold byte stops the resume check
  Run();
  EXPECT_TRUE(Paused());
  memory::Store8(0x2C4B4F, 0);
  Run();
  EXPECT_FALSE(Paused());
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 0);
  // Three paused frames: the wrong port, the held frame and the resume. The game start comes
  // before the last input sequence because the resume check runs ahead of the code entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"input sequence", "input sequence", "start game -1", "input sequence"}));
}

TEST_F(SessionSupervisorTest, NoPressCountsWhileTheHoldOffRunsOrPausingIsBlocked) {
  Press(1, 0x10);
  // With 2 the first run leaves 1 and still blocks; the second reaches 0 and lets the press
  // through.
  memory::Store32(0x2C3020, 2);
  Run();
  EXPECT_EQ(memory::Load32(0x2C3020), 1u);
  EXPECT_FALSE(Paused());
  // The countdown steps first, so the press counts in the call that brings it to 0.
  Run();
  EXPECT_EQ(memory::Load32(0x2C3020), 0u);
  EXPECT_TRUE(Paused());
  // The pause is closed by hand so that the next blocks are tried from the unpaused state, with
  // START still set on port 1.
  memory::Store8(0x2C2F3E, 0);
  pauseBlocked = 1;
  Run();
  EXPECT_FALSE(Paused());
  pauseBlocked = 0;
  // The supervisor reads this countdown but does not step it, so the test has to clear it again
  // itself.
  memory::Store32(0x2AE0D8, 3);
  Run();
  memory::Store32(0x2AE0D8, 0);
  memory::Store8(0x2C4889, 1);
  Run();
  EXPECT_FALSE(Paused());
  memory::Store8(0x2C4889, 0);
  Run();
  EXPECT_TRUE(Paused());
}

TEST_F(SessionSupervisorTest, UnderAGammaEffectStartIsIgnoredAndBackIsTestedInstead) {
  // Any non-zero gamma level will do. The press byte 0x30 holds START and BACK together, so the
  // hero view request shows that START was passed over and not merely that the frame was skipped.
  memory::Store32(0x1DE27C, 8);
  Press(1, 0x30);
  Run();
  EXPECT_FALSE(Paused());
  EXPECT_EQ(calls, std::vector<std::string>{"hero view request"});
  EXPECT_EQ(memory::Load8(0x2C2EFC), 1);
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);
}

TEST_F(SessionSupervisorTest, InSinglePlayerModeAnotherPortsStartJoinsOrTakesOver) {
  memory::Store32(0x2C2F90, 1);
  // Port 3 belongs to neither player, and the fake swap moves no pads, so the player loop finds no
  // press and the swap is the sole call.
  Press(3, 0x10);
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"swap ports 1 3"});
  // A START by a player the game runs makes both pad players.
  calls.clear();
  Press(3, 0);
  // Player 0 is now run by the game, and the START comes from port 1, the pad of that player.
  slotActive[0] = 1;
  Press(1, 0x10);
  Run();
  EXPECT_EQ(memory::Load32(0x2C2F90), 2u);
  // Port 1 is the first port searched, so its START gives a swap of 1 with 1. The player loop then
  // sees the same press and releases both slots instead of opening the pause.
  EXPECT_EQ(calls, (std::vector<std::string>{"swap ports 1 1", "release 0", "release 1"}));
  EXPECT_FALSE(Paused());
}

TEST_F(SessionSupervisorTest, BackOpensTheHeroViewForALivingPadPlayerOnly) {
  Press(2, 0x20);
  // Three refusals follow, one condition at a time: a dead hero, a slot with a session object and
  // a player mode of 0. None of them may reach the request.
  memory::Store32(heroes[1] + 80, 0x800000);
  Run();
  memory::Store32(heroes[1] + 80, 0);
  memory::Store32(0x44A820 + 184 + 0x70, 0x7000);
  Run();
  memory::Store32(0x44A820 + 184 + 0x70, 0);
  memory::Store32(0x2C2F90, 0);
  Run();
  EXPECT_TRUE(calls.empty());
  memory::Store32(0x2C2F90, 2);
  // The request is now made but refused, so the overlay raised for it has to be down again
  // afterwards.
  heroViewGranted = 0;
  memory::Store8(0x2C2F3E, 0);
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"hero view request"});
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x2C2EFC), 0);
  heroViewGranted = 1;
  Run();
  EXPECT_EQ(memory::Load8(0x2C2EFC), 1);
  EXPECT_EQ(memory::Load32(0x2C44EC), 1u);
  // The open screen is stepped until it closes.
  calls.clear();
  Run();
  EXPECT_EQ(memory::Load8(0x2C2EFC), 1);
  heroViewOpen = 0;
  Run();
  EXPECT_EQ(memory::Load8(0x2C2EFC), 0);
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 0);
  // BACK is still set on port 2 in both of these frames, yet no new request was made: the step of
  // the open view leaves before presses are read, also in the frame that closes it.
  EXPECT_TRUE(calls.empty());
}

TEST_F(SessionSupervisorTest, TheAutosaveFiresExactlyWhenItsCountdownStepsFromOneToZero) {
  memory::Store8(0x2C2F40, 1);
  // From 2 the first run gives 1 without a save, and the second gives 0 and saves.
  memory::Store8(0x2C2F3F, 2);
  Run();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(0x2C2F3F), 1);
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"autosave 1"});
  EXPECT_EQ(memory::Load8(0x2C2F40), 0);
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
  calls.clear();
  Run();
  // As a signed byte 0xFB is -5. It is not above 0, so the countdown neither moves nor fires.
  memory::Store8(0x2C2F3F, 0xFB);  // -5
  Run();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0xFB);
}

TEST_F(SessionSupervisorTest, APendingModalScreenFiresOnceTheClockRuns) {
  memory::WriteGuestCString(0x2C2F1C, "tips", 16);
  // At tick 0 the name must wait, and with the tick at 5 it must still wait while the loading word
  // is set.
  memory::Store32(0x2AFD58, 0);
  Run();
  memory::Store32(0x2AFD58, 5);
  memory::Store32(0x2AE0D4, 1);
  Run();
  EXPECT_TRUE(calls.empty());
  memory::Store32(0x2AE0D4, 0);
  Run();
  // The earlier name was used up, so a new one is written, this time with a second name beside it.
  memory::WriteGuestCString(0x2C2F1C, "map", 16);
  memory::WriteGuestCString(0x2C2F0C, "legend", 16);
  Run();
  // No second name is passed on as 0, which the fake shows as (none). The button word 0x1000 is
  // printed as 4096.
  EXPECT_EQ(calls, (std::vector<std::string>{"modal tips 1 (none) 4096", "modal map 1 legend 4096"}));
  EXPECT_EQ(memory::Load8(0x2C2F1C), 0);
}

TEST_F(SessionSupervisorTest, TheLevelModeAndTheOneTimeOptionFlag) {
  memory::Store8(0x2C301C, 1);
  memory::Store8(0x44A7FB, 1);
  // 0x28 is 0x08 and 0x20 together: both options are on already, so the flag is neither applied
  // nor cleared.
  memory::Store8(0x2ADF14, 0x28);
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"level mode"});
  EXPECT_EQ(memory::Load8(0x44A7FB), 1);
  calls.clear();
  memory::Store8(0x2C301C, 0);
  // With 0x20 missing both setters are called, also the one for the option that is already on.
  memory::Store8(0x2ADF14, 0x08);
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"set flag 8", "set flag 20"}));
  EXPECT_EQ(memory::Load8(0x44A7FB), 0);
}

TEST_F(SessionSupervisorTest, WhilePausedTheDeveloperLinesAreDrawnOrTheTailIsSkipped) {
  memory::Store8(0x2C2F3E, 1);
  // A countdown of 1 serves as a marker here: "autosave 1" in the list means that the tail ran,
  // and a countdown still at 1 means that it was skipped.
  memory::Store8(0x2C2F3F, 1);
  memory::Store32(0x2C2FA0, 0);
  PlantString(0x1B8C08, "free %d");
  // The two text slots of this format receive the addresses of the strings planted below, which
  // come out as "ab".
  PlantString(0x1B8BD4, "%d %d %s%s");
  PlantString(0x1B8BF0, "a");
  PlantString(0x1B8BFC, "b");
  PlantString(0x1B8BB0, "heap %d %d");
  PlantString(0x1B8B98, "sound %d");
  Run();  // no device flagged: straight to the tail
  EXPECT_EQ(calls, (std::vector<std::string>{"input sequence", "autosave 1"}));
  developer = 1;
  memory::Store8(0x2C2F3F, 1);
  calls.clear();
  // Negative on purpose: -2048 >> 10 is -2, and the sign brings in the second colour for the last
  // line.
  soundMemory = -2048;
  Run();
  // The position 12.5, -3.5 is drawn as 13 and -4, with halves going away from zero. The y values
  // are the line units times 3.
  EXPECT_EQ(lines, (std::vector<std::string>{"60:free 777", "105:13 -4 ab", "1290:heap 20 0", "1335:sound -2"}));
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x80404040, 0x80000080}));
  EXPECT_EQ(calls, (std::vector<std::string>{"input sequence", "queue state", "autosave 1"}));
  // Without a first player's hero, or with port 1's button, the frame ends there.
  calls.clear();
  memory::Store8(0x2C2F3F, 1);
  // Player 2 is out of range with two players, so the frame ends without lines and without its
  // tail.
  memory::Store32(0x2C2FA0, 2);
  Run();
  memory::Store32(0x2C2FA0, 0);
  // Now the first player is valid again and bit 0x20 at +0x0C of port 1's record alone stops the
  // frame.
  memory::Store8(kSupervisorTestPads + 56 + 0x0C, 0x20);
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"input sequence", "input sequence"}));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 1);
}

TEST_F(SessionSupervisorTest, TheResumeCheckNeedsAFreeFrontEndAPairedPortAndNoStartUpMode) {
  // Port 1 drives the front end and presses START, so a resume would follow if nothing else stood
  // in the way; each case then changes one condition.
  memory::Store32(0x1E8FE0, 1);
  Press(1, 0x10);
  struct Case {
    const char* why;
    uint32_t option;
    uint8_t frontEndByte, startup;
    int32_t unpaired;
  };
  const Case cases[] = {{"the front end's option word", 0x40, 0, 0, -1},
                        {"the front end's byte", 0, 1, 0, -1},
                        {"the start-up mode", 0, 0, 1, -1},
                        {"the port is not paired", 0, 0, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // The pause and all four conditions are written anew in each round, so no case inherits from
    // the one before.
    memory::Store8(0x2C2F3E, 1);
    memory::Store32(0x46A3A8, k.option);
    memory::Store8(0x46BC50, k.frontEndByte);
    memory::Store8(0x316AC2, k.startup);
    unpaired = k.unpaired;
    calls.clear();
    Run();
    EXPECT_TRUE(Paused());
    EXPECT_EQ(calls, std::vector<std::string>{"input sequence"});
  }
  // All clear: port 1 resumes, and every port up to the player count was asked.
  memory::Store32(0x46A3A8, 0);
  memory::Store8(0x46BC50, 0);
  memory::Store8(0x316AC2, 0);
  unpaired = -1;
  asked.clear();
  calls.clear();
  Run();
  EXPECT_FALSE(Paused());
  // With two players the ports 0 and 1 are asked, and port 1 is asked although it comes last.
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"start game -1", "input sequence"}));
}

TEST_F(SessionSupervisorTest, TheDeveloperLinesNeedAFirstPlayerWithAHeroAndNoOverlayLock) {
  memory::Store8(0x2C2F3E, 1);
  developer = 1;
  PlantString(0x1B8C08, "free %d");
  PlantString(0x1B8BD4, "%d %d %s%s");
  PlantString(0x1B8BF0, "a");
  PlantString(0x1B8BFC, "b");
  PlantString(0x1B8BB0, "heap %d %d");
  PlantString(0x1B8B98, "sound %d");
  // The overlay lock sends the frame to its tail without lines.
  memory::Store8(0x2ADB54, 1);
  memory::Store8(0x2C2F3F, 1);
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"input sequence", "autosave 1"}));
  memory::Store8(0x2ADB54, 0);
  // No connected player, or a first player without a hero: the frame ends, tail and all.
  for (const bool noHero : {false, true}) {
    calls.clear();
    memory::Store8(0x2C2F3F, 1);
    // 0xFFFFFFFF is -1, nobody connected. In the other round player 1 is named, and that slot's
    // hero is cleared on the next line.
    memory::Store32(0x2C2FA0, noHero ? 1u : 0xFFFFFFFFu);
    if (noHero) memory::Store32(0x44A820 + 184 + 0x6C, 0);
    Run();
    EXPECT_EQ(calls, std::vector<std::string>{"input sequence"});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(memory::Load8(0x2C2F3F), 1);
  }
  // Sound memory left over keeps the lines' own colour.
  memory::Store32(0x2C2FA0, 0);
  // 6144 >> 10 is 6. The amount is not negative, so the text style is set once and a single colour
  // is recorded.
  soundMemory = 6144;
  Run();
  EXPECT_EQ(lines, (std::vector<std::string>{"60:free 777", "105:13 -4 ab", "1290:heap 20 0", "1335:sound 6"}));
  EXPECT_EQ(colours, std::vector<uint32_t>{0x80404040});
}

TEST_F(SessionSupervisorTest, ABlockingFrameCallbackStopsEveryPress) {
  blockingCallback = true;
  // START is tried first and BACK second, since the block has to hold for both kinds of press.
  Press(1, 0x10);
  Run();
  Press(1, 0x20);
  Run();
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(calls.empty());
  // The same START opens the pause once the callback is gone, so the callback was what held it
  // back.
  blockingCallback = false;
  Press(1, 0x10);
  Run();
  EXPECT_TRUE(Paused());
}

TEST_F(SessionSupervisorTest, TheJoinSwapNeedsSinglePlayerModeNoGammaNoStartUpModeAndAPairedPort) {
  Press(2, 0x10);
  struct Case {
    const char* why;
    uint32_t mode, gamma;
    uint8_t startup;
    int32_t unpaired;
  };
  // Each case spoils one condition of the swap while the other three would allow it.
  const Case cases[] = {{"two players", 2, 0, 0, -1},
                        {"a gamma effect", 1, 8, 0, -1},
                        {"the start-up mode", 1, 0, 1, -1},
                        {"an unpaired port", 1, 0, 0, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    memory::Store32(0x2C2F90, k.mode);
    memory::Store32(0x1DE27C, k.gamma);
    memory::Store8(0x316AC2, k.startup);
    unpaired = k.unpaired;
    memory::Store8(0x2C2F3E, 0);
    calls.clear();
    Run();
    // Port 2 is also the pad of player 1, so some cases rightly open the pause. The test therefore
    // looks for swap calls and does not ask for an empty list.
    for (const std::string& call : calls) EXPECT_EQ(call.rfind("swap ports", 0), std::string::npos) << call;
  }
  // The swap takes the first pressing port of 1..3 only.
  memory::Store32(0x2C2F90, 1);
  memory::Store32(0x1DE27C, 0);
  memory::Store8(0x316AC2, 0);
  unpaired = -1;
  memory::Store8(0x2C2F3E, 0);
  // Port 2 still presses from the start of the test. With port 3 added, the lower port must win
  // and the search must stop there.
  Press(3, 0x10);
  calls.clear();
  Run();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "swap ports 1 2");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "swap ports 1 3"), 0);
}

TEST_F(SessionSupervisorTest, StartInSinglePlayerModeFromAPadPlayerOpensThePause) {
  memory::Store32(0x2C2F90, 1);
  slotActive[0] = 0;
  Press(1, 0x10);
  Run();
  EXPECT_TRUE(Paused());
  EXPECT_EQ(memory::Load32(0x2C2F90), 1u);
  // The swap of port 1 with itself comes first, then the player loop opens the pause, because this
  // player is not run by the game and the mode can stay at 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"swap ports 1 1", "pause screen 1 0"}));
}

TEST_F(SessionSupervisorTest, InStartUpModeStartIsSkippedAndBackLeavesTheOverlayWords) {
  // START is skipped by both loops in start-up mode, so the first run must leave no call at all.
  memory::Store8(0x316AC2, 1);
  Press(1, 0x10);
  Run();
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(calls.empty());
  // BACK still opens the hero view, without raising the overlay.
  Press(1, 0x20);
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"hero view request"});
  EXPECT_EQ(memory::Load8(0x2C2EFC), 1);
  // The view is open but the overlay words were not raised for it, which sets this case apart from
  // BACK in normal play.
  EXPECT_EQ(memory::Load32(0x2C44EC), 0u);
  EXPECT_EQ(memory::Load8(0x3D5A88), 0);
  // A player without a hero has no hero view to ask for.
  memory::Store8(0x2C2EFC, 0);
  calls.clear();
  memory::Store8(0x316AC2, 0);
  memory::Store32(0x44A820 + 0x6C, 0);
  Run();
  EXPECT_TRUE(calls.empty());
  // An unpaired player's presses are not read.
  memory::Store32(0x44A820 + 0x6C, heroes[0]);
  // Here the number is a player index: BACK is still set on port 1 and the hero is back, so being
  // unpaired is the one thing that stops player 0.
  unpaired = 0;
  Run();
  EXPECT_TRUE(calls.empty());
}

TEST_F(SessionSupervisorTest, TheOneTimeOptionFlagAlsoAppliesWithoutBitEight) {
  memory::Store8(0x44A7FB, 1);
  // The mirror of the case above with 0x08: now that option is the missing one, and again both
  // setters are called.
  memory::Store8(0x2ADF14, 0x20);
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"set flag 8", "set flag 20"}));
  EXPECT_EQ(memory::Load8(0x44A7FB), 0);
}

}  // namespace
}  // namespace session
