/*
 * Runs the front end's update, input and draw routines at their guest addresses, with the services
 * they call replaced by fakes. Most fakes append a short string to one shared log, so a test
 * checks both which calls were made and their order. The base fixture lays out two linked levels
 * and four pad records in guest memory; a test then sets globals and pad bits, runs a step and
 * reads the log. The draw fixture adds device and drawing fakes over the same levels. Pad bits,
 * globals and sequence progress carry over between calls, so the order of steps inside a test
 * matters.
 */
#include "title/frontend/front_end_update.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_sprite.h"
#include "title/script/entries.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// A level list of two movies whose timelines log their events and ticks, four controller
// records, and the game-state services faked.
class FrontEndUpdateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    records = Alloc(4 * kFrontEndPadRecordSize);
    // The record address is plain arithmetic with no range check, so just ports 0 to 3 have memory
    // behind them.
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) {
      return records + kFrontEndPadRecordSize * uint32_t(port);
    });
    // The lambda reads the member when it is called, so a test can change busy between two updates
    // without installing the fake again. The saved, queued and key members work the same way.
    Fake<Cdecl, uint8_t()>(kGetSessionBusyByteAt, [this] { return busy; });
    Fake<Cdecl, void(int32_t, int32_t)>(0x5DE32, [this](int32_t a, int32_t b) { L("swap " + N(a) + " " + N(b)); });
    Fake<Cdecl, uint32_t()>(0x13FDD2, [] { return 0x5555u; });
    // The offset of 2 makes a mapped number differ from its input: 1 comes back as 3, so the log
    // shows whether this lookup was used.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 2; });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) { L("voice " + N(p) + " " + N(code)); });
    Fake<Cdecl, void()>(kGameSkipMediaAt, [this] { L("skip"); });
    Fake<Cdecl, void(uint32_t)>(kGameRequestMediaAt, [this](uint32_t name) {
      L("media " + memory::ReadGuestCString(name, 32));
    });
    Fake<Cdecl, void(bool)>(script::kEnsureTextTablesAt, [this](bool now) { L("tables " + N(now)); });
    Fake<Cdecl, void(int32_t)>(kFrontEndStartGameAt, [this](int32_t s) { L("start game " + N(s)); });
    Fake<Cdecl, void(int32_t)>(kFrontEndReturnAt, [this](int32_t s) { L("return " + N(s)); });
    Fake<Cdecl, void()>(kFrontEndCancelScreenAt, [this] { L("cancel"); });
    // Code 20 answers with the test's queued value and any other code with -6, which lets the save
    // notice test recognise the result that was stored.
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      L("request " + N(code) + " " + N(a) + " " + N(b));
      return code == 20 ? queued : -6;
    });
    Fake<Cdecl, uint8_t()>(kSaveGetResultByteAt, [this] { return saved; });
    Fake<Thiscall, void(uint32_t)>(kLoadingDisplayUpdateAt, [this](uint32_t self) { L("loading update " + N(self)); });
    Fake<Thiscall, void(uint32_t)>(kLoadingDisplayDrawAt, [this](uint32_t self) { L("loading draw " + N(self)); });
    // The comma operator logs the poll first and then returns the key. The default 0x7000 appears
    // in the event strings as decimal 28672.
    Fake<Cdecl, int32_t()>(kPollFrontEndKeyAt, [this] { return L("poll"), key; });
    // Besides logging, this checks at the moment of the event that the root of the same level
    // already has goto state 0, so a clear that came after the event would fail here.
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(kSwfTimelineHandleEventAt, [this](uint32_t t, int32_t e) {
      EXPECT_EQ(memory::Ref<SwfSpriteInstance>(roots[t == timelines[0] ? 0 : 1]).gotoState, 0);
      L("event " + Name(t) + " " + N(e));
      return uint8_t(1);
    });
    // Keeps the clock as the timeline sees it, which a check after the update could not tell apart
    // from a clock set later.
    Fake<Thiscall, void(uint32_t)>(kSwfTimelineTickAt, [this](uint32_t t) {
      tickTime = SwfCurrentTime;
      L("tick " + Name(t));
    });
    // The list is a four-byte cell that holds the address of the first level; the second level
    // hangs on the next field of the first.
    list = Alloc(4);
    uint32_t prev = 0;
    for (int i = 0; i < 2; ++i) {
      const uint32_t level = Alloc(sizeof(SwfLevel));
      const uint32_t movie = Alloc(sizeof(SwfMovie));
      timelines[i] = Alloc(sizeof(SwfSpriteInstance));
      roots[i] = Alloc(sizeof(SwfSpriteInstance));
      memory::Ref<SwfLevel>(level).movie = movie;
      memory::Ref<SwfMovie>(movie).currentTimeline = timelines[i];
      memory::Ref<SwfMovie>(movie).rootTimeline = roots[i];
      // The current timeline, the root and the named child start with the different non-zero
      // states 1, 2 and 3, so a cleared state can be told from one left alone.
      memory::Ref<SwfSpriteInstance>(timelines[i]).gotoState = 1;
      memory::Ref<SwfSpriteInstance>(roots[i]).gotoState = 2;
      if (prev == 0) {
        PlantU32(list, level);
      } else {
        memory::Ref<SwfLevel>(prev).next = level;
      }
      prev = level;
    }
    // The first root has a named child, whose goto state is cleared too.
    child = Alloc(sizeof(SwfSpriteInstance));
    memory::Ref<SwfSpriteInstance>(child).gotoState = 3;
    const uint32_t node = Alloc(sizeof(SwfNamedChild));
    memory::Ref<SwfNamedChild>(node).child = child;
    memory::Ref<SwfSpriteInstance>(roots[0]).namedChildren = node;
    // The global gets the address of the cell, not of the first level, which is why tests reach
    // that level through Load32(list).
    FrontEndLevelList = list;
    state::PlayerCount = 1;
  }
  void L(const std::string& s) { log.push_back(s); }
  static std::string N(int64_t v) { return std::to_string(v); }
  std::string Name(uint32_t t) {
    return t == timelines[0] ? "A" : t == timelines[1] ? "B" : t == roots[0] ? "rootA" : "?";
  }
  FrontEndPad& PadOf(int32_t port) { return memory::Ref<FrontEndPad>(records + kFrontEndPadRecordSize * uint32_t(port)); }
  void Update() { Call<Cdecl, void()>(kFrontEndUpdateAt); }
  // Enters the input routine directly with the list as its argument, whereas Update takes no
  // argument and relies on FrontEndLevelList.
  void Input() { Call<Cdecl, void(uint32_t)>(kFrontEndHandleInputAt, list); }

  uint32_t records = 0, list = 0, child = 0;
  uint32_t timelines[2] = {}, roots[2] = {};
  uint8_t busy = 0, saved = 0;  // non-zero when the save worker's last operation succeeded
  int32_t queued = 0, key = 0x7000;
  uint32_t tickTime = 0;
  std::vector<std::string> log;
};

TEST_F(FrontEndUpdateTest, EventsReachEveryLevelBeforeAnyTicks) {
  FrontEndMode = 1;
  FrontEndActivePort = 0;
  Update();
  // Both events come before the first tick, so no timeline moves until each level has had the key.
  EXPECT_EQ(log, (std::vector<std::string>{"poll", "event A 28672", "event B 28672", "tick A", "tick B"}));
  EXPECT_EQ(tickTime, 0x5555u);  // the clock is read before the timelines move
  EXPECT_EQ(FrontEndKeyCondition, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(roots[0]).gotoState, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(roots[1]).gotoState, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(child).gotoState, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(timelines[0]).gotoState, 1);  // only roots and named children

  // Nothing without a list; a level whose movie has no current timeline is passed over.
  log.clear();
  // With no list not even the key is polled.
  FrontEndLevelList = 0;
  Update();
  EXPECT_TRUE(log.empty());
  FrontEndLevelList = list;
  // Level A drops out of both passes while B still gets its event and tick, so the walk must go on
  // past a level without a timeline instead of ending there.
  memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(memory::Load32(list)).movie).currentTimeline = 0;
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"poll", "event B 28672", "tick B"}));
}

TEST_F(FrontEndUpdateTest, MediaPlayOnlyListensForTheSkipButton) {
  busy = 1;
  FrontEndActivePort = 2;
  // Sets every bit below 0x1000, to show that none of them skips the media.
  PadOf(2).pressed = 0x0FFF;
  Update();
  EXPECT_TRUE(log.empty());
  PadOf(2).pressed = 0x1000;
  Update();
  EXPECT_EQ(log, std::vector<std::string>{"skip"});
  // With no driving pad there is nothing to read.
  FrontEndActivePort = -1;
  // Pad 0 holds the skip bit while the active port is -1, so falling back to port 0 would add a
  // second skip to the log.
  PadOf(0).pressed = 0x1000;
  Update();
  EXPECT_EQ(log.size(), 1u);
  // The faked clock would give 0x5555, so 0 shows that the update returned before reading it.
  EXPECT_EQ(SwfCurrentTime, 0u);
  // Nor is anything drawn.
  Call<Cdecl, void()>(kFrontEndDrawCallbackAt);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(FrontEndUpdateTest, PendingRequestsAreCarriedOutByMode) {
  for (uint8_t mode : {uint8_t(2), uint8_t(0), uint8_t(1)}) {
    log.clear();
    FrontEndMode = mode;
    FrontEndScreenRequestPending = 1;
    FrontEndRequestedScreen = 9;
    Update();
    // The log holds just this one entry: once the request is carried out, the update ends without
    // polling or ticking.
    EXPECT_EQ(log, std::vector<std::string>{(mode == 2 ? "start game 9" : "return 9")});
    EXPECT_EQ(FrontEndRequestedScreen, -1);
  }
  // An entered menu drops the request and goes on.
  log.clear();
  FrontEndMode = 3;
  FrontEndActivePort = 0;
  FrontEndScreenRequestPending = 1;
  FrontEndRequestedScreen = 9;
  Update();
  EXPECT_EQ(FrontEndScreenRequestPending, 0);
  // The screen number stays at 9 in this mode, so it is the pending flag, not the number, that
  // says whether a request is waiting.
  EXPECT_EQ(FrontEndRequestedScreen, 9);
  EXPECT_EQ(log, (std::vector<std::string>{"tables 0", "poll", "event A 28672", "event B 28672", "tick A",
                                           "tick B"}));
}

TEST_F(FrontEndUpdateTest, TheOpenedFrontEndWaitsForAPlayerToJoin) {
  FrontEndMode = 0;
  FrontEndActivePort = -1;
  // Bit 0x0004 on pad 0 does not join, while 0x0008 on pad 2 does. The joining pad is swapped to
  // port 0, which becomes the active port.
  PadOf(0).pressed = 0x0004;
  PadOf(2).pressed = 0x0008;
  Update();
  EXPECT_EQ(FrontEndActivePort, 0);
  EXPECT_EQ(log.front(), "swap 2 0");
  log.clear();
  FrontEndActivePort = -1;
  // The faked swap logs without moving any record, so pad 2 still has its join bit and must be
  // cleared before pad 3 can be the one that joins.
  PadOf(2).pressed = 0;
  PadOf(3).pressed = 0x1000;
  Update();
  EXPECT_EQ(log.front(), "swap 3 0");
}

TEST_F(FrontEndUpdateTest, ASecondModifierOnAnyPadBlocksTheShownScreensKeys) {
  FrontEndMode = 2;
  FrontEndActivePort = 0;
  PadOf(3).held = 0x0400;  // not connected: no effect
  Input();
  EXPECT_EQ(log.front(), "poll");
  log.clear();
  // The modifier held on pad 3 since the first half of the test now counts, although port 0 is the
  // active one.
  PadOf(3).connected = 15;
  // A stale condition is planted: with the poll blocked, the levels must get event 0 and not
  // 0x1234.
  FrontEndKeyCondition = 0x1234;
  Input();
  EXPECT_EQ(log, (std::vector<std::string>{"event A 0", "event B 0", "tick A", "tick B"}));
}

// Each Input call delivers one press, so the progress through the sequence has to survive from
// call to call while 0x8000 stays held.
TEST_F(FrontEndUpdateTest, EnteredMenuSequencePlaysTheVoiceLine) {
  FrontEndMode = 3;
  state::PlayerCount = 2;
  PadOf(1).held = 0x8000;
  for (uint32_t b : {0x0002u, 0x0001u, 0x0008u, 0x4000u}) {
    PadOf(1).pressed = b;
    Input();
  }
  // The 3 is pad 1 put through the faked lookup, 1 + 2.
  EXPECT_EQ(std::count(log.begin(), log.end(), "voice 3 2"), 1);  // player 1 on port 3
  EXPECT_EQ(std::count(log.begin(), log.end(), "poll"), 0);      // the modifier blocks the keys
  EXPECT_EQ(std::count(log.begin(), log.end(), "event A 0"), 4);

  // A step out of order starts again; releasing the modifier too.
  log.clear();
  // The repeated 0x0001 breaks the match, so the 0x0008 and 0x4000 that follow no longer complete
  // anything.
  for (uint32_t b : {0x0002u, 0x0001u, 0x0001u, 0x0008u, 0x4000u}) {
    PadOf(1).pressed = b;
    Input();
  }
  for (uint32_t b : {0x0002u, 0x0001u, 0x0008u}) {
    PadOf(1).pressed = b;
    Input();
  }
  // Three correct steps are thrown away by one call without the modifier; the final 0x4000 on its
  // own then plays nothing.
  PadOf(1).held = 0;
  PadOf(1).pressed = 0;
  Input();
  PadOf(1).held = 0x8000;
  PadOf(1).pressed = 0x4000;
  Input();
  EXPECT_EQ(std::count(log.begin(), log.end(), "voice 3 2"), 0);
  // One player: the menu player's voice.
  state::PlayerCount = 1;
  // The expected voice is 1, the menu player's number as it stands; the faked lookup would have
  // turned it into 3.
  GameMenuPlayer = 1;
  PadOf(0).held = 0x8000;
  for (uint32_t b : {0x0002u, 0x0001u, 0x0008u, 0x4000u}) {
    PadOf(0).pressed = b;
    Input();
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "voice 1 2"), 1);
}

TEST_F(FrontEndUpdateTest, OpenedFrontEndSequenceAsksForTheMedia) {
  FrontEndMode = 0;
  FrontEndActivePort = 1;
  PadOf(1).held = 0x8000;
  // Bit 0x0010 is sent twice, yet the media is asked for just once.
  for (uint32_t b : {0x0002u, 0x0001u, 0x0008u, 0x0010u, 0x0010u}) {
    PadOf(1).pressed = b;
    Input();
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "media credits"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "poll"), 0);
  PadOf(1).held = 0;
  log.clear();
  Input();
  EXPECT_EQ(log.front(), "poll");
}

TEST_F(FrontEndUpdateTest, SaveNoticeWaitsForTheWorkerThenCancelsOrKeepsTheError) {
  FrontEndMode = 4;
  FrontEndSaveNoticePending = 1;
  // A result of 0x3000 from request 20 keeps the notice pending, and the update tries again next
  // time.
  queued = 0x3000;
  Update();
  EXPECT_EQ(FrontEndSaveNoticePending, 1);
  EXPECT_EQ(log.front(), "request 20 0 0");
  log.clear();
  queued = 0;
  // 0x5A instead of 1 shows that success is tested as non-zero. The 5 planted in the result below
  // proves that the 0 is really written.
  saved = 0x5A;
  FrontEndSaveNoticeResult = 5;
  Update();
  EXPECT_EQ(FrontEndSaveNoticePending, 0);
  EXPECT_EQ(FrontEndSaveNoticeDone, 1);
  EXPECT_EQ(FrontEndSaveNoticeResult, 0);
  EXPECT_EQ(log[1], "cancel");
  log.clear();
  FrontEndSaveNoticePending = 1;
  // On failure request 23 is made and its -6 is kept as the result, and the done flag left at 1 by
  // the success above goes back to 0.
  saved = 0;
  Update();
  EXPECT_EQ(FrontEndSaveNoticeDone, 0);
  EXPECT_EQ(FrontEndSaveNoticeResult, -6);
  EXPECT_EQ(log[1], "request 23 0 0");
}

TEST_F(FrontEndUpdateTest, TheLoadingDisplayRunsWithTheFrontEnd) {
  FrontEndMode = 4;
  FrontEndLoadingDisplay = 1;
  Update();
  // 1955104 is 0x1DD520, the display's guest address in decimal. It is the last entry, so the
  // display is updated after the levels.
  EXPECT_EQ(log.back(), "loading update 1955104");
}

// Reuses the two levels and the log of the update fixture and adds fakes for the device states and
// drawing calls, so a whole frame reads as one ordered list.
class FrontEndDrawTest : public FrontEndUpdateTest {
 protected:
  void SetUp() override {
    FrontEndUpdateTest::SetUp();
    // This routine takes its two arguments in ECX and EDX, so the fake needs an explicit register
    // convention instead of a stack one.
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        d3d::kWriteRegisterImageAt, [this](uint32_t m, uint32_t v) { L(Hex("reg", m, v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState139At, [this](uint32_t v) { L(Hex("rs139", v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState142At, [this](uint32_t v) { L(Hex("rs142", v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState147At, [this](uint32_t v) { L(Hex("rs147", v)); });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E540, [this](uint32_t s, uint32_t t) { L(Hex("texture", s, t)); });
    Fake<Cdecl, uint32_t()>(0x14017C, [] { return 0xD3D0u; });
    Fake<Cdecl, void()>(kSelectPlainVertexProgramAt, [this] { L("plain"); });
    Fake<Cdecl, void(int32_t)>(0x14082E, [this](int32_t m) { L("shader " + N(m)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                      [this](uint32_t t, uint32_t col, uint8_t f) {
      L("cxform " + N(t) + " " + N(col) + " " + N(f));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(kSwfMatrixSetIdentityAt, [](uint32_t m) {
      memory::Ref<SwfMatrix>(m) = SwfMatrix{1, 0, 0, 1, 0, 0};
    });
    // Sets the one field that the context reset fake checks; the rest of the transform keeps what
    // it held.
    Fake<Thiscall, void(uint32_t)>(kSwfColorTransformSetIdentityAt, [](uint32_t t) {
      memory::Ref<SwfColorTransform>(t).mulRed = 1.0f;
    });
    // Checks that the matrix and the colour transform were made identity before the context was
    // reset with them.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSwfDrawContextResetAt, [this](uint32_t l, uint32_t m, uint32_t t) {
      EXPECT_EQ(memory::Ref<SwfMatrix>(m).a, 1.0f);
      EXPECT_EQ(memory::Ref<SwfMatrix>(m).d, 1.0f);
      EXPECT_EQ(memory::Ref<SwfColorTransform>(t).mulRed, 1.0f);
      L("context " + Name(l));
    });
    Fake<Thiscall, void(uint32_t)>(kSwfInstanceDrawAt, [this](uint32_t t) { L("draw " + Name(t)); });
    Fake<Cdecl, void()>(kGameDrawEnteredOverlayAt, [this] { L("entered overlay"); });
    Fake<Cdecl, void()>(kGameDrawOpenedOverlayAt, [this] { L("opened overlay"); });
  }
  // The second number defaults to 0, so a call with one argument still prints two: 0x1B02 gives
  // "rs139 1B02 0".
  static std::string Hex(const char* what, uint32_t a, uint32_t b = 0) {
    char s[64];
    std::snprintf(s, sizeof s, "%s %X %X", what, a, b);
    return s;
  }
};

TEST_F(FrontEndDrawTest, FixedStateThenEveryLevelThenTheOverlay) {
  // Mask state left over from an earlier frame, which must be back at 0 after the draw.
  SwfMaskCount = 3;
  SwfBuildingMask = 1;
  FrontEndMode = 3;
  // Fills the table with a marker, so that an entry the draw does not write can be seen.
  for (uint32_t s = 0; s < 100; ++s) memory::Store32(d3d::kRenderStateTable + 4 * s, 0xEEEEEEEE);
  Call<Cdecl, void()>(kFrontEndDrawCallbackAt);
  EXPECT_EQ(SwfMaskCount, 0);
  EXPECT_EQ(SwfBuildingMask, 0);
  EXPECT_EQ(FrontEndRenderDevice, 0xD3D0u);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "rs139 1B02 0", "reg 4035C 0", "reg 40344 1", "reg 40348 0", "reg 40354 203", "rs142 2 0",
                     "texture 0 0", "texture 1 0", "texture 2 0", "texture 3 0", "rs147 0 0", "reg 40304 1",
                     "reg 40344 302", "reg 40348 303", "reg 40300 1", "reg 4033C 206", "reg 40340 1",
                     "reg 4037C 1D01", "reg 40358 1010101", "plain", "shader 11", "cxform 0 0 0", "context A",
                     "draw A", "context B", "draw B", "shader 1", "entered overlay"}));
  // The library's copies of the states it keeps.
  const std::vector<std::pair<uint32_t, uint32_t>> kept = {{59, 1}, {60, 1}, {62, 0x302}, {63, 0x303},
                                                           {67, 0x01010101}};
  for (const auto& [state, value] : kept) EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * state), value) << state;
  // State 61 lies between two states that are kept, and its marker must survive.
  EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * 61), 0xEEEEEEEEu);

  log.clear();
  // In mode 0 the loading display is drawn before everything else and the opened overlay after
  // everything else.
  FrontEndMode = 0;
  FrontEndLoadingDisplay = 1;
  Call<Cdecl, void()>(kFrontEndDrawCallbackAt);
  EXPECT_EQ(log.front(), "loading draw 1955104");
  EXPECT_EQ(log.back(), "opened overlay");
  log.clear();
  // Mode 2 has no overlay, so the frame ends with the shader change.
  FrontEndMode = 2;
  FrontEndLoadingDisplay = 0;
  Call<Cdecl, void()>(kFrontEndDrawCallbackAt);
  EXPECT_EQ(log.back(), "shader 1");
  log.clear();
  // Without a list the fixed render states are not set either.
  FrontEndLevelList = 0;
  Call<Cdecl, void()>(kFrontEndDrawCallbackAt);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace frontend
