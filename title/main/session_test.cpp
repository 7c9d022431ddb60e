/*
 * Runs the session loop, title start-up and the fallback-texture routine through their guest
 * addresses, with the routines they call replaced by quiet ones or by fakes that record their
 * arguments. A session runs until an end request appears, so the tests that run one set
 * SessionEndRequest from a fake: in the first modal screen, in a frame callback or at the end of a
 * frame. Inputs and results pass through the title's shared globals and guest memory, and the
 * order of the recorded values shows the order of the loop's steps.
 */
#include "title/main/session.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/main/frame.h"
#include "title/main/modal_screens.h"

namespace mainloop {
namespace {

constexpr uint32_t kTitleMainAt = 0x2148C;
constexpr uint32_t kSessionLoopAt = 0x20B47;
// An entry inside the level-factor choice, callable by itself, so one case can be tested without
// running a session.
constexpr uint32_t kModeFourFirstCaseAt = 0x21077;

// The routine entries from here to kGetLanguageIndexAt are also in kSessionQuietRoutines, so a
// test that does not fake one of them gets 0 from it.
constexpr uint32_t kUpdateStepCountAt = 0x3A11F;
constexpr uint32_t kSessionBeginFrameAt = 0x3A790;
constexpr uint32_t kSessionEndFrameAt = 0x3A7B9;
constexpr uint32_t kModalPendingAt = 0x22025;
constexpr uint32_t kRunModalAt = 0x222F7;
constexpr uint32_t kGetRumbleStateAt = 0x5DE0B;
constexpr uint32_t kPlayHeroVoiceLineAt = 0x7DADC;
constexpr uint32_t kSessionEnterLevelAt = 0x1FE19;
constexpr uint32_t kStopLoadingThreadAt = 0x1FA72;
constexpr uint32_t kWaitForPackReadAt = 0x5343D;
constexpr uint32_t kSetLevelFactorAt = 0x47025;
constexpr uint32_t kGetDisplayWidthAt = 0x13FCF9;
constexpr uint32_t kGetDisplayHeightAt = 0x13FD02;
constexpr uint32_t kDrawRectEntryAt = 0x72FB8;
constexpr uint32_t kSessionFindPackItemAt = 0x53968;
constexpr uint32_t kGetArenaAt = 0x13FE96;
constexpr uint32_t kGetArenaAlignmentAt = 0x13FCBD;
constexpr uint32_t kInitHeapAt = 0x55682;
constexpr uint32_t kGetLanguageIndexAt = 0x13FE74;
// The rumble-state fake hands out addresses from here, one record of 56 bytes for each port, so
// port 1 is at 0x334DC8 + 56. Tests write controller words straight into port 0's record.
constexpr uint32_t kPortRecords = 0x334DC8;

// The routines the session calls, as ones that return 0 unless a test fakes them.
constexpr uint32_t kSessionQuietRoutines[] = {
    0x3A11F, 0x3A790, 0x3A7B9, 0x3A0E5, 0x3A02A, 0x3A041, 0x3A06C, 0x22025, 0x222F7, 0x52D28, 0x52D30, 0x53940,
    0x53968, 0x52CC1, 0x52B70, 0x53225, 0x53580, 0x52AFB, 0x5343D, 0x53358, 0x55682, 0x5506D, 0x527FE, 0x516ED,
    0x5192B, 0x56420, 0x54EB5, 0x5DB38, 0x13FE7D, 0x141D5D, 0x13FCC7, 0x13FE74, 0x13FE96, 0x13FCBD, 0x140056,
    0x140046, 0x140066, 0x13FCF9, 0x13FD02, 0x140F72, 0x14055C, 0x5E193, 0x5E396, 0x5DE0B, 0x5DE7E, 0x45BAD,
    0x4CD71, 0xE58C7, 0x105137, 0x9B64C, 0x48C49, 0x47DC9, 0x4CDBD, 0x46DF1, 0x4617F, 0x45DD9, 0x48D98, 0x47D9B,
    0x47025, 0x47034, 0x50B38, 0x1FD49, 0x3E9D4, 0x3E619, 0x1B1B1, 0x7DADC, 0x69464, 0x44A96, 0x6E952, 0x6D929,
    0x6DBB8, 0x6AEBA, 0x151D7, 0x39096, 0x1AF77, 0x72F3F, 0x77ECC, 0x61DEC, 0x5FEB3, 0x7415E, 0x735AD, 0x73684,
    0x73EE3, 0x72FB8, 0x7B78B, 0x3C278, 0x1FCEB, 0x1FE19, 0x1FA72, 0x1F0DC,
    // The session's own frame callbacks that belong to other subsystems.
    0x7AB88, 0x77EBB, 0x45850, 0x47138, 0x1496D5, 0x14959E, 0x64565};

class SessionTest : public testing_guest::GuestTest {
 protected:
  // The quiet routines go in first because the fakes and counters set below them use addresses
  // from the same list and must take their place.
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t at : kSessionQuietRoutines)
      InstallRaw(at, [](X86Context& c) {
        c.eax = 0;
        // A raw handler does its own return: adding 4 to esp drops the return address, and pushed
        // arguments stay for the caller to remove, as in cdecl. Without it the esp checks in the
        // tests would fail.
        c.esp += 4;
      });
    PlantF32(0x1B3D70, 1.0f);
    Fake<guest::Cdecl, uint32_t(int32_t)>(kGetRumbleStateAt, [](int32_t port) { return kPortRecords + 56 * uint32_t(port); });
    beginFrames = CountCalls(kSessionBeginFrameAt);
    endFrames = CountCalls(kSessionEndFrameAt);
  }
  void Session() { Call<guest::Cdecl, void()>(kSessionLoopAt); }
  // The first modal screen ends the session with this request.
  void EndAtFirstModal(int32_t request) {
    // A modal screen is pending only while modalRuns is 0, and running it raises the count, so one
    // session sees one screen. Setting modalRuns back to 0 arms it for another session; setting it
    // to 1 gives a session with none.
    Fake<guest::Cdecl, uint32_t()>(kModalPendingAt, [this] { return modalRuns == 0 ? 1u : 0u; });
    Fake<guest::Cdecl, void()>(kRunModalAt, [this, request] {
      ++modalRuns;
      SessionEndRequest = request;
    });
  }
  // Reads the live callback table in its stored order: entries are 16 bytes and the handler's
  // address is the first word of each.
  std::vector<uint32_t> Handlers() {
    std::vector<uint32_t> h;
    for (int32_t i = 0; i < FrameCallbackCount; ++i) h.push_back(memory::Load32(kFrameCallbackTable + 16 * i));
    return h;
  }
  int* beginFrames = nullptr;
  int* endFrames = nullptr;
  int modalRuns = 0;
};

TEST_F(SessionTest, ARestartRequestFromTheFirstModalScreenEndsBeforeAnyFrame) {
  EndAtFirstModal(101);
  Session();
  EXPECT_EQ(*beginFrames, 0);
  EXPECT_EQ(RestartByte.Get(), 1);
  EXPECT_EQ(FrameCountdown.Get(), 0);  // no countdown after a restart
  EXPECT_EQ(SessionStartSwitch.Get(), 1);
  // The session's callbacks in key order; a second session lists each once.
  const std::vector<uint32_t> expected = {0x77EBB, 0x45850, 0x47138, 0x7AB88, 0x1496D5, 0x14959E, 0x1FC59, 0x64565};
  EXPECT_EQ(Handlers(), expected);
  // The screen is armed again so the second session also ends at once; the list must come out the
  // same length, with no callbacks added to those of the first session.
  modalRuns = 0;
  Session();
  EXPECT_EQ(Handlers(), expected);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SessionTest, AnyOtherEndRequestStartsTheTenFrameCountdown) {
  EndAtFirstModal(5);
  // A frame number other than zero shows that the countdown's start is taken from FrameCounter and
  // not just cleared.
  FrameCounter = 77;
  Session();
  EXPECT_EQ(RestartByte.Get(), 0);
  EXPECT_EQ(FrameCountdown.Get(), 10);
  EXPECT_EQ(FrameCountdownStart.Get(), 77);
  EXPECT_EQ(CountdownOverlay.Get(), 1u);
}

// Two sessions are needed: the first leaves a countdown of 10 behind, and the second draws it.
// Twelve frames are run so that the last two show what happens once the countdown has reached
// zero.
TEST_F(SessionTest, TheCountdownDrawsTheOverlayForTenQuietFramesOnADarkBackground) {
  EndAtFirstModal(5);
  Session();
  ASSERT_EQ(FrameCountdown.Get(), 10);
  // The next session: no modal screens; it ends after its twelfth frame.
  modalRuns = 1;
  // The first session left its request of 5 here, so it is cleared before the second one starts.
  SessionEndRequest = 0;
  PlayClearColour = 0x00102030;
  std::vector<uint32_t> colours;
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kSessionBeginFrameAt, [&](uint32_t colour, uint32_t) { colours.push_back(colour); });
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kSessionEndFrameAt, [&](uint32_t, uint32_t) {
    // A colour is recorded at the start of a frame and the count is checked at its end, so the
    // request is set while the twelfth frame is finishing and no thirteenth begins.
    if (colours.size() == 12) SessionEndRequest = kRestartRequest;
  });
  int* overlays = CountCalls(0x1F0DC);
  Session();
  EXPECT_EQ(*overlays, 10);
  EXPECT_EQ(FrameCountdown.Get(), 0);
  EXPECT_EQ(CountdownOverlay.Get(), 0u);
  EXPECT_EQ(DisplaySwitchA.Get(), 1);  // set again outside a game session
  EXPECT_EQ(DisplaySwitchB.Get(), 1);
  ASSERT_EQ(colours.size(), 12u);
  // Frames 0 to 9 are cleared with the dark colour and frames 10 and 11 with PlayClearColour, so
  // the change falls exactly where the countdown ends.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(colours[i], i < 10 ? 0x80000000u : 0x00102030u) << i;
}

// A press must act once even when a frame holds two update steps. The first step sees 0x10 | 0x20
// = 0x30, the second sees 0, and the frame callback that follows sees 0x30 again because the words
// are put back after the steps.
TEST_F(SessionTest, TwoStepsInAFrameAndTheirControllerEvents) {
  Fake<guest::Cdecl, int32_t()>(kUpdateStepCountAt, [] { return 2; });
  PlantU32(kPortRecords + 16, 0x10);  // pressed this frame on port 0
  PlantU32(0x3169F0, 0x20);           // its companion word
  std::vector<uint32_t> seenBySteps, seenByFrame;
  // A step callback and a frame callback of the title (their guest entries).
  Fake<guest::Cdecl, void()>(0x5B72C, [&] {
    seenBySteps.push_back(memory::Load32(kPortRecords + 16) | memory::Load32(0x3169F0));
  });
  Fake<guest::Cdecl, void()>(0x5B1BD, [&] {
    seenByFrame.push_back(memory::Load32(kPortRecords + 16) | memory::Load32(0x3169F0));
    // The request comes from the once-per-frame callback, so the session ends after a single frame
    // and the counts below can be exact.
    SessionEndRequest = 3;
  });
  // Both callbacks are registered before the session starts and must outlive its own set-up. The
  // first runs once per step, hence two values in seenBySteps; the second runs once in the frame.
  Call<guest::Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, 0x5B72C, 10, 0, 0);
  Call<guest::Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, 0x5B1BD, 21, 0, 1);
  // The voice countdown passes 2 -> 1 in this frame: one draw of the generator.
  VoiceCountdown = 2;
  PlayerSlotCount = 2;
  std::vector<std::pair<int32_t, int32_t>> voices;
  Fake<guest::Cdecl, void(int32_t, int32_t)>(kPlayHeroVoiceLineAt, [&](int32_t p, int32_t e) { voices.push_back({p, e}); });
  // A start value other than zero proves that the session resets the generator; otherwise the
  // state expected below could not come out.
  SessionRandomState = 1234;

  Session();
  EXPECT_EQ(seenBySteps, (std::vector<uint32_t>{0x30, 0}));
  EXPECT_EQ(seenByFrame, (std::vector<uint32_t>{0x30}));
  EXPECT_EQ(memory::Load32(kPortRecords + 16), 0x10u);  // restored after the steps
  EXPECT_EQ(GameTick.Get(), 2);
  EXPECT_EQ(*beginFrames, 1);
  EXPECT_EQ(*endFrames, 1);
  EXPECT_EQ(SessionRandomState.Get(), 0x3C6EF35Fu);  // zeroed at the start, then one step
  // The speaker is taken from the high half of the new state, modulo the player count: 0x3C6EF35F
  // >> 16 is 0x3C6E, which is even, so with two players the line goes to player 0.
  EXPECT_EQ(voices, (std::vector<std::pair<int32_t, int32_t>>{{int32_t((0x3C6EF35Fu >> 16) % 2), 0}}));
}

// Follows one level change from the requested name to the factor. The requested name starts the
// change, the fake for entering the level supplies the current name, and the loading thread may be
// stopped only after the streaming wait has done its passes.
TEST_F(SessionTest, ALevelChangeWaitsForStreamingAndSetsTheLevelFactor) {
  PlantString(kRequestedLevelName, "lvl02");
  const char* prefixes[] = {"aaa", "bbb", "ccc", "ddd", "eee", "fff", "ggg", "hhh", "iii", "jjj", "kkk"};
  const uint32_t prefixAt[] = {0x1B5024, 0x1B5020, 0x1B501C, 0x1B5018, 0x1B5014, 0x1B5010,
                               0x1B500C, 0x1B5008, 0x1B5004, 0x1B5000, 0x1B4FFC};
  // The prefixes are planted as distinct strings, and the current name set later, zzz99, begins
  // with none of them, so the case reached is the one for a name without a match.
  for (int i = 0; i < 11; ++i) PlantString(prefixAt[i], prefixes[i]);
  // Mode 5's case table: its eleventh entry is the case that loads the float at 0x1B4FE4.
  for (uint32_t i = 0; i < 11; ++i) PlantU32(0x21434 + 4 * i, 0x20FEF);
  PlantU32(0x21434 + 4 * 10, 0x21057);
  PlantF32(0x1B4B28, 9.0f);
  PlantF32(0x1B4FE4, 0.25f);
  GameMode = 5;
  // Storing a zero in the first byte empties the requested name, and the current name is then
  // filled in.
  Fake<guest::Cdecl, void()>(kSessionEnterLevelAt, [] {
    memory::Store8(kRequestedLevelName, 0);
    memory::WriteGuestCString(kCurrentLevelName, "zzz99", 9);
  });
  int passes = 0, passesWhenStopped = -1;
  Fake<guest::Cdecl, void(uint32_t)>(kWaitForPackReadAt, [&](uint32_t w) {
    EXPECT_EQ(w, 0u);
    ++passes;
  });
  // Copies the pass count at the moment the thread is stopped. The start value of -1 would remain
  // if the stop never came, so the check for 10 covers both the call and its place in the order.
  Fake<guest::Cdecl, void()>(kStopLoadingThreadAt, [&] { passesWhenStopped = passes; });
  std::vector<float> factors;
  Fake<guest::Cdecl, void(float)>(kSetLevelFactorAt, [&](float s) { factors.push_back(s); });
  // Ending at the first frame's end keeps it to one level change and one factor.
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kSessionEndFrameAt, [](uint32_t, uint32_t) { SessionEndRequest = 2; });

  Session();
  EXPECT_EQ(passesWhenStopped, 10);  // streaming never busy: ten passes
  EXPECT_EQ(factors, (std::vector<float>{0.25f}));
  EXPECT_EQ(StreamingWaitCount.Get(), 0);

  // Group 1 in mode 4 through the case's own entry.
  PlantF32(0x1B4B2C, 0.5f);
  // The factor from the session is dropped first, so the list holds only what the direct call
  // adds.
  factors.clear();
  Call<guest::Cdecl, void()>(kModeFourFirstCaseAt);
  EXPECT_EQ(factors, (std::vector<float>{0.5f}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SessionTest, TitleMainStartsUpAndLeavesOnTheStartupExitSwitch) {
  // With this switch set, TitleMain returns 0 after start-up instead of going on to sessions,
  // which is why the callback list below holds only the ring drawing.
  StartupExitSwitch = 1;
  // The override must win over the platform's answer: the language fake returns 9 and the index
  // expected is 3.
  LanguageOverride = 3;
  PlantString(0x1B4A98, "front");
  const uint32_t picture = Alloc(8);
  // Width and height are odd so that the halving shows: 101 / 2 gives 50 and 51 / 2 gives 25,
  // which centres the picture at x = 320 - 50 = 270 and y = 240 - 25 = 215 on a 640 by 480
  // display.
  PlantU16(picture, 101);
  PlantU16(picture + 2, 51);
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kSessionFindPackItemAt,
                                                             [picture](uint32_t, uint32_t, uint32_t) { return picture; });
  Fake<guest::Cdecl, int32_t()>(kGetDisplayWidthAt, [] { return 640; });
  Fake<guest::Cdecl, int32_t()>(kGetDisplayHeightAt, [] { return 480; });
  Fake<guest::Cdecl, int32_t()>(kGetLanguageIndexAt, [] { return 9; });
  std::vector<int32_t> drawn;
  Fake<guest::Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, uint32_t)>(
      kDrawRectEntryAt, [&](uint32_t item, int32_t x, int32_t y, uint32_t mode, uint32_t colour) {
        drawn = {x, y, int32_t(mode), int32_t(colour)};
      });
  // The arena call has two results: the address comes back as the return value and the size is
  // stored through the pointer it is given. Both must reach the heap set-up along with the
  // alignment.
  Fake<guest::Cdecl, uint32_t(uint32_t)>(kGetArenaAt, [](uint32_t size) {
    memory::Store32(size, 0x1700000);
    return 0x2000000u;
  });
  Fake<guest::Cdecl, uint32_t()>(kGetArenaAlignmentAt, [] { return 16u; });
  std::vector<uint32_t> heap;
  Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kInitHeapAt, [&](uint32_t a, uint32_t s, uint32_t al) {
    heap = {a, s, al};
  });
  SessionRandomState = 99;

  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kTitleMainAt, 0, 0, 0)), 0u);
  EXPECT_EQ(StartupExitByte.Get(), 1);
  EXPECT_EQ(heap, (std::vector<uint32_t>{0x2000000, 0x1700000, 16}));
  EXPECT_EQ(SessionRandomState.Get(), 0u);
  EXPECT_EQ(LanguageIndex.Get(), 3);
  EXPECT_EQ(drawn, (std::vector<int32_t>{320 - 50, 240 - 25, 5, int32_t(0x80808080)}));
  EXPECT_EQ(GammaLevel.Get(), 5);
  EXPECT_EQ(memory::Load8(kRequestedLevelName), 'f');
  EXPECT_EQ(DefaultFont.Get(), picture);
  EXPECT_EQ(Handlers(), (std::vector<uint32_t>{0x3C5D2}));  // the ring drawing
  EXPECT_EQ(c.esp, kStackTop);
}

// Start-up's fonts and pictures that their packs do not hold: the title goes on with none, as it
// has it, and each is named once, with its pack (the default font is looked up twice).
TEST_F(SessionTest, StartupFontsAndPicturesThePacksDoNotHoldAreNamedOnce) {
  StartupExitSwitch = 1;
  const std::pair<uint32_t, const char*> names[] = {{0x1B5204, "fonts"},      {0x1B51E0, "font_main"},
                                                    {0x1B51F0, "font_small"}, {0x1B51BC, "boot"},
                                                    {0x1B51AC, "logo.tex"},   {0x1B47DC, "hud"},
                                                    {0x1B50B0, "hud_last"},   {0x1B7DFC, "system"},
                                                    {0x1B7E08, "pad_font"},   {0x1B7DE4, "fallback.tex"}};
  for (const auto& [at, text] : names) PlantString(at, text);
  // One item is missing from each of four packs, while other items in those packs are found, so
  // the log has to pair each missing item with its own pack.
  const std::set<uint32_t> missing = {0x1B51E0, 0x1B51AC, 0x1B50B0, 0x1B7E08};
  const uint32_t picture = Alloc(8);
  std::vector<uint32_t> fallbacks;
  Fake<guest::Cdecl, void(uint32_t)>(0x140066, [&](uint32_t item) { fallbacks.push_back(item); });
  std::vector<uint32_t> looked;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kSessionFindPackItemAt,
                                                             [&](uint32_t, uint32_t item, uint32_t) {
                                                               // The lookup is recorded before the answer is
                                                               // chosen, so missing items are counted too; that is
                                                               // how the two lookups of font_main are seen below.
                                                               looked.push_back(item);
                                                               return missing.count(item) ? 0u : picture;
                                                             });
  Fake<guest::Cdecl, uint32_t(uint32_t)>(kGetArenaAt, [](uint32_t size) {
    memory::Store32(size, 0x1700000);
    return 0x2000000u;
  });
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kTitleMainAt, 0, 0, 0)), 0u);
  EXPECT_EQ(std::count(looked.begin(), looked.end(), 0x1B51E0u), 2);
  EXPECT_EQ(DefaultFont.Get(), 0u);
  // The fallback picture is found, so it must reach the platform once, even though other start-up
  // items are missing.
  EXPECT_EQ(fallbacks, std::vector<uint32_t>{picture});
  std::vector<std::string> named;
  // The text before the error tag is cut off so that only the message is compared. A line that
  // matches must contain that tag, since substr throws when find returns npos.
  for (const std::string& line : LogLines())
    if (line.find(" holds no ") != std::string::npos) named.push_back(line.substr(line.find("error: ")));
  EXPECT_EQ(named, (std::vector<std::string>{"error: start-up: the pack fonts holds no font font_main\n",
                                             "error: start-up: the pack system holds no font pad_font\n",
                                             "error: start-up: the pack boot holds no picture logo.tex\n",
                                             "error: start-up: the pack hud holds no picture hud_last\n"}));
}

// The item passes through unchanged and exactly once; the value is only a number here and is never
// read as an address.
TEST_F(SessionTest, TheFallbackTextureIsHandedToThePlatform) {
  std::vector<uint32_t> handed;
  Fake<guest::Cdecl, void(uint32_t)>(0x140066, [&](uint32_t item) { handed.push_back(item); });
  Call<guest::Cdecl, void(uint32_t)>(0x3A13F, 0x7A10u);
  EXPECT_EQ(handed, std::vector<uint32_t>{0x7A10});
}

}  // namespace
}  // namespace mainloop
