/*
 * Drives the session routines through their guest entry points, with calls into other subsystems
 * replaced by fakes. The fakes log what they receive in fixture members and answer from others, so
 * a test steers the session by changing members such as moviePlaying between frames. Start sets a
 * session up, Frame runs the callback once, and the session's end is called directly. One test
 * instead plants hand-made machine code to check how the start destination is found in an image.
 */
#include "title/main/game_session.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/testing/guest_test.h"
#include "title/main/loading.h"
#include "title/main/session.h"
#include "title/platform/movie.h"
#include "title/platform/save_device.h"

namespace mainloop {
namespace {

using guest::Cdecl;

class GameSessionTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Four ports get a block although the callback polls two, so a test can press a button on a
    // port that must be ignored.
    for (uint32_t port = 0; port < 4; ++port) pads[port] = Alloc(56);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(
        0x3A8CE, [this](uint32_t handler, int32_t order, uint32_t, uint32_t mask) {
          EXPECT_EQ(handler, kSessionFrameCallbackAt);
          EXPECT_EQ(order, 900);
          EXPECT_EQ(mask, 1u);
          ++registrations;
        });
    Fake<Cdecl, void(uint32_t)>(0x3A95E, [this](uint32_t handler) {
      EXPECT_EQ(handler, kSessionFrameCallbackAt);
      ++unregistrations;
    });
    Fake<Cdecl, void(uint8_t)>(0x1F0DC, [this](uint8_t show) {
      EXPECT_EQ(show, 1);
      ++overlays;
    });
    Fake<Cdecl, void(int32_t)>(0x3A06C, [this](int32_t n) { gamma.push_back(n); });
    Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(
        0x220FC, [this](uint32_t name, uint8_t skippable, uint32_t level, uint32_t buttons) {
          EXPECT_EQ(skippable, 1);
          EXPECT_EQ(level, 0u);
          EXPECT_EQ(buttons, 4096u);
          screens.push_back({calls, memory::ReadGuestCString(name, 16)});
        });
    // The answer is read from the member at call time, so a value changed in mid-test counts from
    // the next frame.
    Fake<Cdecl, uint32_t()>(0x22025, [this] { return modalPending; });
    Fake<Cdecl, uint32_t()>(0x2202B, [this] { return modalResult; });
    Fake<Cdecl, void(float)>(0x22005, [](float) {});
    Fake<Cdecl, void()>(kHandleModalScreenResultAt, [this] { ++modalHandled; });
    Fake<Cdecl, void()>(0x52D28, [] {});
    Fake<Cdecl, void()>(0x52D30, [] {});
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      packs.push_back(memory::ReadGuestCString(name, 32));
      return 0u;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t, int32_t) {
      requests.push_back(code);
      // Each entry stands for one busy answer, whatever its value; once the list is empty the
      // device is idle and the setup moves on.
      if (code == 20) return pendingReplies.empty() ? 0 : (pendingReplies.erase(pendingReplies.begin()), 1);
      if (code == 23) return lastResult;
      return 1;
    });
    Fake<Cdecl, uint8_t()>(platform::kIsMarkedSaveAvailableAt, [this] { return marked; });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return saveBusy; });
    Fake<Cdecl, void(uint32_t)>(platform::kPlayMovieByNameAt, [this](uint32_t name) {
      movies.push_back(memory::ReadGuestCString(name, 32));
    });
    Fake<Cdecl, uint32_t()>(platform::kIsMoviePlayingAt, [this] { return moviePlaying; });
    Fake<Cdecl, void(uint8_t)>(platform::kUpdateMovieAt, [this](uint8_t loop) { updates.push_back(loop); });
    Fake<Cdecl, void(uint8_t)>(platform::kStopMovieAndSettleAt, [this](uint8_t keep) { stops.push_back(keep); });
    Fake<Cdecl, void()>(platform::kCloseSecondMovieAt, [this] { ++secondCloses; });
    Fake<Cdecl, void()>(platform::kUpdateSecondMovieAt, [this] { ++secondUpdates; });
    Fake<Cdecl, void(float)>(0x13FDB4, [this](float v) { volumes.push_back(v); });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) { return pads[port & 3]; });
    Fake<Cdecl, void(uint8_t)>(kFrontEndOpenAt, [](uint8_t flag) { EXPECT_EQ(flag, 0); });
    Fake<Cdecl, void(int32_t)>(kRequestFrontEndScreenAt, [this](int32_t screen) {
      EXPECT_EQ(screen, -1);
      timeouts.push_back(calls);
    });
    Fake<Cdecl, void(uint32_t)>(kApplySavedSettingsAt, [this](uint32_t settings) {
      // Only the first byte is kept, where a test marks each slot's settings to tell which slot
      // was applied.
      applied.push_back(memory::Load8(settings));
    });
    Fake<Cdecl, void()>(kCaptureSessionSettingsAt, [this] { ++captures; });
    Fake<Cdecl, void()>(kRestoreSessionSettingsAt, [this] { ++restores; });
    Fake<Cdecl, void(float)>(kSetMusicVolumeSettingsAt, [](float) {});
    Fake<Cdecl, void()>(kRefreshMusicChannel2VolumeAt, [] {});
    // The byte starts out as 1, which would put the restore stage ahead of the first frame's
    // setup.
    FirstStartByte = 0;
  }
  void Start(uint8_t kind, uint8_t sequence) { Call<Cdecl, void(uint8_t, uint8_t)>(kStartGameSessionAt, kind, sequence); }
  void Frame() {
    // Counted before the call, so the first frame is logged as 1. The count runs on across
    // sessions within a test.
    ++calls;
    Call<Cdecl, void()>(kSessionFrameCallbackAt);
  }
  std::string Destination() { return memory::ReadGuestCString(kRequestedLevelName, 9); }

  uint32_t pads[4];
  int calls = 0, registrations = 0, unregistrations = 0, overlays = 0, modalHandled = 0, secondCloses = 0,
      secondUpdates = 0, captures = 0, restores = 0;
  uint32_t modalPending = 0, modalResult = 0, moviePlaying = 1;
  uint8_t marked = 0, saveBusy = 0;
  int32_t lastResult = 0;
  std::vector<int> pendingReplies, timeouts;
  std::vector<int32_t> requests, gamma;
  std::vector<std::pair<int, std::string>> screens;
  std::vector<std::string> packs, movies;
  std::vector<uint8_t> updates, stops, applied;
  std::vector<float> volumes;
};

// With the player's image, the session starts towards the text the start hands strcpy after the
// movie's name, whether the movie's copy is one call with a source chosen by kind or a call on
// each of two branches.
TEST_F(GameSessionTest, TheStartDestinationIsTheTextCopiedAfterTheMoviesName) {
  constexpr uint32_t kData = 0x04100000;  // read-only data of a synthetic image
  constexpr uint32_t kMarked = kData, kDefault = kData + 0x20, kDestination = kData + 0x40;
  PlantString(kMarked, "movie_b");
  PlantString(kDefault, "movie_a");
  PlantString(kDestination, "levelx");
  guest::ImageLayout image;
  image.sections = {{0x11000, dispatch::kCodeEnd, false, true}, {kData, kData + 0x1000, false, false}};
  image.codeBegin = dispatch::kCodeBegin;
  image.codeEnd = dispatch::kCodeEnd;
  constexpr uint32_t kAt = 0x3E9D4, kStrcpy = 0x161EB0, kMovieBuffer = 0x2C4400;
  struct Code {
    std::vector<uint8_t> bytes;
    void Raw(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
    void Word(uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void Push(uint32_t v) { Raw({0x68}), Word(v); }
    void Strcpy() {
      Raw({0xE8});
      // A near call's displacement counts from the end of its four-byte operand, hence the 4. The
      // size is taken before Word appends anything, when it still gives the operand's offset.
      Word(kStrcpy - (kAt + uint32_t(bytes.size()) + 4));
      Raw({0x83, 0xC4, 0x08});
    }
  };
  Code chosen;  // mov al, [esp+4]; test al, al; mov ecx, marked; jnz; mov ecx, default; push ecx
  // The jump distance of 5 is the length of the load it skips: one opcode byte and a four-byte
  // address.
  chosen.Raw({0x8A, 0x44, 0x24, 0x04, 0x84, 0xC0, 0xB9}), chosen.Word(kMarked), chosen.Raw({0x75, 0x05, 0xB9});
  chosen.Word(kDefault), chosen.Raw({0x51}), chosen.Push(kMovieBuffer), chosen.Strcpy();
  Code branches;  // test al, al; jz; push marked ... jmp; push default ...
  // 0x14 skips 20 bytes: two 5-byte pushes, the 8-byte copy and the 2-byte jump. That jump's 0x12
  // skips the 18 bytes of the other branch.
  branches.Raw({0x8A, 0x44, 0x24, 0x04, 0x84, 0xC0, 0x74, 0x14});
  branches.Push(kMarked), branches.Push(kMovieBuffer), branches.Strcpy(), branches.Raw({0xEB, 0x12});
  branches.Push(kDefault), branches.Push(kMovieBuffer), branches.Strcpy();
  for (Code* code : {&chosen, &branches}) {
    // Cdecl pushes the last argument first, so the source goes before the buffer.
    code->Push(kDestination), code->Push(kRequestedLevelName), code->Strcpy();
    code->Raw({0xC3});
  }
  for (Code* code : {&chosen, &branches}) {
    SCOPED_TRACE(code == &chosen ? "one copy" : "a copy on each branch");
    guest::WriteUnlocatedData();
    // The second layout is the longer one, 65 bytes against 51, so it covers the first completely.
    PlantBytes(kAt, code->bytes);
    guest::ResolveGameData(image, {});
    EXPECT_EQ(memory::ReadGuestCString(kSessionStartDestination, 16), "levelx");
  }
  guest::WriteUnlocatedData();
}

TEST_F(GameSessionTest, TheIdleTimeoutFiresOnceAfter5400Frames) {
  Start(0, 0);
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsInGameAt)), 1);
  EXPECT_EQ(memory::Load8(0x2C1075), 1);  // the in-game byte that other subsystems read
  EXPECT_EQ(LoadingPlainScreen.Get(), 1);
  // Runs 599 frames past the timeout to show that it does not fire again. The movie plays from the
  // first frame, so counting starts there, and the count stands at 5400 when frame 5401 begins.
  for (int i = 0; i < 6000; ++i) Frame();
  EXPECT_EQ(timeouts, (std::vector<int>{5401}));
  EXPECT_EQ(SessionTimedOut.Get(), 1);
  EXPECT_EQ(updates.size(), 6000u);
  EXPECT_EQ(updates.back(), 1);  // the background movie loops
  // The session then ends towards the timeout's destination, even when asked to stay.
  LoadingPlainScreen = 0;
  Call<Cdecl, void()>(kSetSessionStayAt);
  Call<Cdecl, void()>(kEndGameSessionAt);
  EXPECT_EQ(Destination(), "attract");
  EXPECT_EQ(LoadingPlainScreen.Get(), 1);
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsInGameAt)), 0);
  EXPECT_EQ(gamma, (std::vector<int32_t>{4}));
  EXPECT_EQ(stops, (std::vector<uint8_t>{1}));
  EXPECT_EQ(unregistrations, 1);
}

TEST_F(GameSessionTest, OnlyAnAllowedButtonOnTheFirstTwoPortsStopsTheIdleCount) {
  // Kind 1 never arms the count, and port 2 is not polled. On a polled port 0x1000 counts
  // regardless, 0x0040 counts because the loop allows it, and 0x0002 is in neither mask, so the
  // session still times out.
  struct Case {
    uint8_t kind;
    int port;
    uint32_t pressed;
    bool timesOut;
  } cases[] = {{1, 0, 0, false},     {0, 2, 0x1000, true}, {0, 0, 0x1000, false},
               {0, 1, 0x0040, false}, {0, 1, 0x0002, true}};
  for (const Case& k : cases) {
    timeouts.clear();
    platform::AllowedButtonsB = 0x40;
    for (uint32_t pad : pads) memory::Store32(pad + 12, 0);
    memory::Store32(pads[k.port] + 12, k.pressed);
    Start(k.kind, 0);
    // One frame more than the 5401 that the timeout needs.
    for (int i = 0; i < 5402; ++i) Frame();
    EXPECT_EQ(timeouts.size(), k.timesOut ? 1u : 0u) << int(k.kind) << " " << k.port << " " << k.pressed;
  }
}

TEST_F(GameSessionTest, TheOpeningScreensComeTwoFramesApartOnceNothingIsPending) {
  Start(1, 1);
  // Frame 1 only takes the countdown to -1. Frame 2 shows a screen and leaves 1, then come 0 and
  // -1, so the next ones follow on frames 5 and 8. Frame 11 finds the index at 3, the length, and
  // closes the sequence; frame 12 loads the pack.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(screens, (std::vector<std::pair<int, std::string>>{{2, "legal"}, {5, "logo"}, {8, "intro"}}));
  // The first frame after the sequence is the session's first frame.
  EXPECT_EQ(packs, (std::vector<std::string>{"frontend"}));
}

TEST_F(GameSessionTest, APendingScreenHoldsTheNextAndAResultEndsTheSequence) {
  Start(1, 1);
  Frame();
  Frame();  // the first screen
  modalPending = 1;
  // The countdown keeps falling while the screen is pending, here from 1 to -4, so the next screen
  // comes on the first free frame.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(screens.size(), 1u);
  modalPending = 0;
  Frame();
  EXPECT_EQ(screens.size(), 2u);
  modalResult = 1;
  // The frame that handles the result returns straight away, so the pack waits for the next one.
  // modalResult stays 1, but it is not asked for again once the sequence is over.
  Frame();
  EXPECT_EQ(modalHandled, 1);
  EXPECT_TRUE(packs.empty());
  Frame();
  EXPECT_EQ(screens.size(), 2u);
  EXPECT_EQ(packs.size(), 1u);
}

TEST_F(GameSessionTest, WithoutASequenceTheFirstFrameLoadsThePackAndStartsTheMovie) {
  moviePlaying = 0;
  Start(1, 0);
  Frame();
  EXPECT_TRUE(screens.empty());
  EXPECT_EQ(packs, (std::vector<std::string>{"frontend"}));
  EXPECT_EQ(captures, 1);
  // Kind 1 takes the first movie text; nothing plays after the first frame, so it restarts.
  EXPECT_EQ(movies, (std::vector<std::string>{"attract2", "attract2"}));
  SettingsCapturedByte = 1;
  // Kind 0 alone would give attract1; the marked save overrides that name during the first frame's
  // setup.
  marked = 1;
  Start(0, 0);
  movies.clear();
  Frame();
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(SettingsCapturedByte.Get(), 0);
  EXPECT_EQ(movies.front(), "attract2");  // a marked save picks the first text
}

TEST_F(GameSessionTest, WhileTheSaveDeviceIsBusyTheMovieStandsStill) {
  Start(0, 0);
  saveBusy = 1;
  // The second movie is updated ahead of the busy check and everything else after it, so only its
  // count grows.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(secondUpdates, 10);
  EXPECT_EQ(TheSessionState->idleFrames, 0);
  // The busy check applies only while a movie plays, so a stopped movie is asked for again
  // although saveBusy is still 1.
  moviePlaying = 0;
  Frame();
  EXPECT_EQ(movies.size(), 2u);  // restarted only once nothing plays
}

TEST_F(GameSessionTest, StayKeepsTheDestinationUnlessTheSessionTimedOut) {
  Start(1, 0);
  memory::WriteGuestCString(kRequestedLevelName, "lvl_5", 9);
  Call<Cdecl, void()>(kSetSessionStayAt);
  Call<Cdecl, void()>(kEndGameSessionAt);
  EXPECT_EQ(Destination(), "lvl_5");
  // The new start clears the earlier request to stay, so this time the end writes its own
  // destination.
  Start(1, 0);
  EXPECT_EQ(Destination(), "frontend");
  Call<Cdecl, void()>(kEndGameSessionAt);
  EXPECT_EQ(Destination(), "title");
}

TEST_F(GameSessionTest, ASessionMovieStandsInUntilItEnds) {
  Start(0, 0);
  Frame();
  // The frame before has already asked for the background movie, so the log ends up as attract1,
  // boss, attract1.
  Call<Cdecl, void(uint32_t)>(kPlaySessionMovieAt, AllocString("boss"));
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsSessionMovieModeAt)), 1);
  Frame();
  EXPECT_EQ(updates.back(), 0);  // the stand-in does not loop
  moviePlaying = 0;
  Frame();
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsSessionMovieModeAt)), 0);
  EXPECT_EQ(movies.back(), "attract1");
  EXPECT_EQ(movies[movies.size() - 2], "boss");
}

TEST_F(GameSessionTest, TheFirstSessionRestoresTheNewestSavedSettings) {
  FirstStartByte = 1;
  platform::StorageDeviceCount = 1;
  for (int32_t k = 0; k < platform::kSaveSlotCount; ++k) {
    platform::SaveSlot& s = platform::SaveSlotAt(k);
    s.empty = 0;
    memory::WriteGuestCString(platform::SaveSlotAddress(k), "lvl", 16);
    // Slot k is marked with 10 + k, so the 11 expected below means slot 1.
    s.settings[0] = uint8_t(10 + k);
  }
  platform::SaveSlotAt(0).date = 5;
  platform::SaveSlotAt(1).date = 9;
  platform::SaveSlotAt(2).date = 9;  // equal: the first keeps it
  platform::SaveSlotAt(3).date = 12;
  memory::WriteGuestCString(platform::SaveSlotAddress(3), "Damaged", 16);
  platform::SaveSlotAt(4).date = 20;
  platform::SaveSlotAt(4).empty = 1;
  pendingReplies = {1};
  Start(0, 0);
  // Frame 1 finds the device busy. Frame 2 asks for the device list (1), frame 3 for the scan (2),
  // and frame 4 finds the setup done and reads the result (23). Each frame begins with the pending
  // query (20).
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(requests, (std::vector<int32_t>{20, 20, 1, 20, 2, 20, 23}));
  EXPECT_EQ(applied, (std::vector<uint8_t>{11}));
  EXPECT_EQ(overlays, 4);
  EXPECT_EQ(FirstStartByte.Get(), 0);
  // Later sessions skip the stage.
  requests.clear();
  Start(0, 0);
  Frame();
  EXPECT_TRUE(requests.empty());
}

TEST_F(GameSessionTest, TheSessionKindIsReadFromTheSessionState) {
  for (uint8_t kind : {uint8_t(3), uint8_t(0)}) {
    SessionState state = TheSessionState.Get();
    state.kind = kind;
    TheSessionState = state;
    // A one-byte result fills only the low byte of the return register, so the rest is masked off.
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetSessionKindAt)) & 0xFF, kind);
  }
}

}  // namespace
}  // namespace mainloop
