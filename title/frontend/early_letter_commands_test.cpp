/*
 * Runs the early-letter commands by name through their guest entry point and checks what they
 * write and call. The fixture's fakes append a line of text to one shared log, so a comparison
 * covers both the content and the order of the effects. Tests set the globals and the fakes'
 * return values, run a command by its table index, then take the log, which also empties it for
 * the next step. Commands that only change globals are checked by reading those globals.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/hud/hud_callbacks.h"
#include "title/main/hero_table.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The early-letter commands with the game's services faked; variables, fields and service
// calls are logged in one list.
class EarlyLetterCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The timeline and the last argument are the same for every command, so they are checked here
    // and left out of the log.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      EXPECT_EQ(u, 0);
      L(memory::ReadGuestCString(n, 64) + "=" + memory::ReadGuestCString(v, 64));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldTextAt, [this](uint32_t self, uint32_t n, uint32_t t) {
      EXPECT_EQ(self, kTimeline);
      L("field " + memory::ReadGuestCString(n, 64) + "=" + memory::ReadGuestCString(t, 64));
    });
    // Stands in for the list parser. atoi skips the blank after a comma, so \"5, 1\" gives 5 and
    // 1. When the text runs out, the position stays past its end and the last number is repeated
    // for the remaining outputs.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, [](uint32_t out, int32_t n, uint32_t text) {
      const std::string s = memory::ReadGuestCString(text, 64);
      size_t at = 0;
      int32_t v = 0;
      for (int32_t i = 0; i < n; ++i) {
        if (at <= s.size()) {
          v = std::atoi(s.c_str() + at);
          const size_t comma = s.find(',', at);
          at = comma == std::string::npos ? s.size() + 1 : comma + 1;
        }
        memory::Store32(out + 4 * uint32_t(i), uint32_t(v));
      }
    });
    pads = Alloc(4 * kFrontEndPadRecordSize);
    // Two different guest routines hand out pad records. Both fakes point into the same block, so
    // setting a pad through Pad() is visible to the notice and the join command alike.
    Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t p) { return pads + kFrontEndPadRecordSize * uint32_t(p); });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t p) { return pads + kFrontEndPadRecordSize * uint32_t(p); });
    Fake<Cdecl, void(int32_t, int32_t)>(0x5DE32, [this](int32_t a, int32_t b) { L("swap " + N(a) + " " + N(b)); });
    Fake<Cdecl, void()>(0x45AF8, [this] { L("capture"); });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, uint32_t)>(kHeroSetPendingChangeAt,
                                                           [this](int32_t h, int32_t s, int32_t p, uint32_t codes) {
      // The two code bytes are read during the call, since the command keeps them in its own stack
      // frame.
      L("pending " + N(h) + " " + N(s) + " " + N(p) + " " + N(memory::Load8(codes)) + " " + N(memory::Load8(codes + 1)));
    });
    Fake<Cdecl, void(uint32_t)>(mainloop::kTextEntryListInsertSortedAt, [this](uint32_t k) {
      L("insert " + memory::ReadGuestCString(k, 64));
    });
    Fake<Cdecl, uint8_t(uint32_t)>(kTextEntryListAddAt, [this](uint32_t k) {
      L("add " + memory::ReadGuestCString(k, 64));
      return uint8_t(1);
    });
    Fake<Cdecl, void(int32_t, int32_t)>(kHeroSetVariantAt, [this](int32_t h, int32_t v) { L("variant " + N(h) + " " + N(v)); });
    Fake<Cdecl, int32_t()>(0x1B473, [this] { return partySize; });
    // Side 0 reports 0x102, whose low byte is 2. The pick is accepted only if the command compares
    // low bytes, as the full value 258 is far above half of the party.
    Fake<Cdecl, int32_t(int32_t)>(0x1B479, [](int32_t side) { return side == 0 ? 0x102 : 1; });
    Fake<Cdecl, void(int32_t, int32_t)>(0x1B4BC, [this](int32_t s, int32_t h) { L("pick " + N(s) + " " + N(h)); });
    // Side 0 has nothing to remove and side 1 gives up 9, which covers both branches of the
    // removal.
    Fake<Cdecl, int32_t(int32_t)>(0x1B577, [](int32_t s) { return s == 0 ? -1 : 9; });
    Fake<Cdecl, void(int32_t, int32_t)>(0x1B810, [this](int32_t s, int32_t h) { L("model " + N(s) + " " + N(h)); });
    Fake<Cdecl, void(int32_t)>(platform::kSetSaveSlotAt, [this](int32_t s) { L("select " + N(s)); });
    // Only the results of requests 20 and 23 are controlled by a test; the others return 1.
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      L("request " + N(code) + " " + N(a) + " " + N(b));
      return code == 20 ? queued : code == 23 ? deviceError : 1;
    });
    Fake<Cdecl, uint8_t()>(kSaveGetResultByteAt, [this] { return saved; });
    Fake<Cdecl, uint8_t(int32_t)>(platform::kIsPadConnectedAt, [](int32_t p) { return uint8_t(p == 1); });
    Fake<Cdecl, int32_t()>(kGameFirstClearMarkerBitAt, [] { return 17; });
    Fake<Cdecl, void(int32_t)>(platform::kStartDeleteAt, [this](int32_t s) { L("second operation " + N(s)); });
    Fake<Cdecl, void(int32_t)>(kRequestFrontEndScreenAt, [this](int32_t s) { L("screen " + N(s)); });
  }
  static std::string N(int64_t v) { return std::to_string(v); }
  void L(const std::string& s) { log.push_back(s); }
  FrontEndPad& Pad(int32_t p) { return memory::Ref<FrontEndPad>(pads + kFrontEndPadRecordSize * uint32_t(p)); }
  // The index counts from 0 while the command's case numbers count from 1, so Run(30) reaches case
  // 31. A null argument is passed on as guest address 0.
  void Run(uint32_t index, const char* argument, int32_t n = 0) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunEarlyLetterCommandAt, kTimeline,
                                                            kEarlyLetterCommandNames + 24 * index,
                                                            argument ? AllocString(argument) : 0u, n);
  }
  // Swapping empties the log, so a later check for an empty log covers only what ran since the
  // last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }

  // The commands only pass this value along, and the fakes compare it without reading memory
  // there.
  static constexpr uint32_t kTimeline = 0x7A60;
  uint32_t pads = 0;
  int32_t partySize = 8, queued = 0, deviceError = 0;
  uint8_t saved = 0;  // non-zero when the save worker's last operation succeeded
  std::vector<std::string> log;
};

TEST_F(EarlyLetterCommandsTest, ControllerNotice) {
  Run(0, nullptr);
  EXPECT_TRUE(log.empty());  // no controller missing
  GamePadMissing = 1;
  hud::MissingPadPlayer = 1;
  memory::WriteGuestCString(kGamePadMessage, "Reconnect", 64);
  memory::WriteGuestCString(kGamePadMessage + 64, "the controller", 64);
  Run(0, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"player=2", "notice=1", "field message1=Reconnect",
                                              "field message2=the controller"}));
  Run(0, nullptr);
  EXPECT_TRUE(log.empty());  // shown, still disconnected
  // Any non-zero value counts as connected. The notice is already shown, so this run logs only the
  // reconnect answer.
  Pad(1).connected = 15;
  Run(0, nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"reconnect=1"});
  Run(30, nullptr);
  EXPECT_EQ(GamePadMissing, 0);
  EXPECT_EQ(FrontEndPadNoticeShown, 0);

  // The second form picks the field pair by the player count and the argument.
  GamePadMissing = 1;
  hud::MissingPadPlayer = 0;
  state::PlayerCount = 2;
  // With two players the number 0 plays no part: missing player 0 alone leads to pair A.
  Run(1, nullptr, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"notice=1", "player=1", "field pairA1=Reconnect",
                                              "field pairA2=the controller", "reconnect="}));
  // Cleared by hand so that the next run writes the notice texts again instead of merely polling
  // the pad.
  FrontEndPadNoticeShown = 0;
  state::PlayerCount = 1;
  Run(1, nullptr, 1);
  // Entry 2 is the first field text, after the notice and player variables.
  EXPECT_EQ(Take()[2], "field pairB1=Reconnect");
  FrontEndPadNoticeShown = 0;
  Run(1, nullptr, 2);
  EXPECT_EQ(Take()[2], "field pairA1=Reconnect");
}

TEST_F(EarlyLetterCommandsTest, SlotStateByScreenOption) {
  struct Case {
    int32_t option, slot;
    std::string value;
  };
  // Slot -1 silences options 1 and 3 but not 2. Slot 0 is a real slot, so option 1 still answers
  // there.
  for (const Case& k : std::vector<Case>{{3, -1, ""}, {3, 2, "3"}, {2, -1, "2"}, {1, -1, ""}, {1, 0, "1"}, {0, 1, ""},
                                         {4, 1, ""}}) {
    FrontEndScreenOption = k.option;
    FrontEndSaveSlot = k.slot;
    Run(3, nullptr);
    EXPECT_EQ(Take(), std::vector<std::string>{"slotState=" + k.value}) << k.option << " " << k.slot;
  }
}

TEST_F(EarlyLetterCommandsTest, HeroesPartyAndEntries) {
  // Hero 3 passes unchanged, 2 and 4 drop by one to 1 and 3, and 27 splits into 27 / 10 + 1 = 3
  // and 27 % 10 = 7.
  Run(4, "3, 2, 4, 27");
  // Counts of 0 and -2 insert nothing, so the two inserts in the log both come from the run with
  // 2.
  Run(5, nullptr, 0);
  Run(5, nullptr, -2);
  Run(5, nullptr, 2);
  Run(6, "5, 1");
  EXPECT_EQ(Take(), (std::vector<std::string>{"pending 3 1 3 3 7", "insert ITEM_FIXED", "insert ITEM_FIXED",
                                              "variant 5 1"}));
  // A pick is added while the side holds fewer than half of the party (low bytes compared).
  Run(7, "0, 6");
  Run(7, "1, 6");
  // Half of a party of 2 is 1, and side 1 already holds 1, so this third pick is refused and
  // leaves no log line.
  partySize = 2;
  Run(7, "1, 6");
  Run(9, "1, 12");
  EXPECT_EQ(Take(), (std::vector<std::string>{"pick 0 6", "pick 1 6", "model 1 12"}));
  // Removing the last pick: none for a side without one; the count picks the variable.
  Run(8, nullptr, 0);
  EXPECT_TRUE(log.empty());
  state::PlayerCount = 1;
  Run(8, nullptr, 1);
  state::PlayerCount = 2;
  Run(8, nullptr, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"pick=9", "pick1=9"}));
  // 7 has tens 0 and 35 has tens 3, giving A7 and D5. 120 lies outside the tens table and keeps
  // its digit 0, while -4 / 10 is 0 and so still takes the A.
  Run(21, "7, 35, 120, -4");
  EXPECT_EQ(Take(), (std::vector<std::string>{"insert ITEM_A7", "insert ITEM_D5", "insert ITEM_0", "add ITEM_A-4"}));
}

TEST_F(EarlyLetterCommandsTest, SlotsRequestsAndCounts) {
  // 6 is just above the highest slot and turns into -1; 5 is the highest one accepted.
  Run(10, nullptr, 6);
  EXPECT_EQ(FrontEndSaveSlot, -1);
  Run(10, nullptr, 5);
  EXPECT_EQ(FrontEndSaveSlot, 5);
  // Plain requests are grouped here, away from 18 and 19, because those two pass the address of a
  // global instead of zeros.
  for (uint32_t i : {12u, 14u, 17u, 23u, 24u, 25u}) Run(i, nullptr);
  Run(18, nullptr);
  Run(19, nullptr);
  FrontEndSaveInfoA = 44;
  Run(16, nullptr);
  Run(26, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "select -1", "select 5", "request 1 0 0", "request 17 0 0", "request 2 0 0", "request 3 0 0",
                        "request 4 0 0", "request 5 0 0", "request 7 " + N(int32_t(FrontEndSaveInfoA.kAddress)) + " 0",
                        "request 8 " + N(int32_t(FrontEndSaveInfoB.kAddress)) + " 0", "infoA=44", "markers=17"}));
  Run(22, nullptr, 1);
  Run(22, nullptr, 0);
  Run(29, nullptr);
  // Request 20 now returns non-zero, so the same command answers with the empty text.
  queued = 5;
  Run(29, nullptr);
  // The negative slot in the next run must be dropped, which leaves a single second operation in
  // the log.
  Run(28, nullptr, 3);
  Run(28, nullptr, -1);
  Run(27, nullptr, 1);
  EXPECT_EQ(GamePartyOption, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"pad2=1", "pad1=", "request 20 0 0", "queueEmpty=1", "request 20 0 0",
                                              "queueEmpty=", "second operation 3"}));
  // Device count: flagged records, and the others holding the title's save.
  platform::SaveSlotAt(0).reservedFlag = 1;
  memory::WriteGuestCString(platform::kSaveSlots + 52 * 2, "HALVERN", 16);
  memory::WriteGuestCString(platform::kSaveSlots + 52 * 3, "Other", 16);
  memory::WriteGuestCString(platform::kSaveSlots + 52 * 5, "halvern", 16);
  platform::SaveSlotAt(5).reservedFlag = 1;
  Run(20, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"flaggedCount=2", "savedCount=1"}));
  // Leaving.
  Run(31, nullptr);
  Run(33, nullptr);
  Run(32, nullptr);
  Run(34, nullptr, 4);
  Run(2, nullptr);
  EXPECT_EQ(FrontEndPendingReset, 1);
  EXPECT_EQ(state::PlayerCount, 1);
  EXPECT_EQ(FrontEndSaveSlotChoice, 4);
  EXPECT_EQ(Take(), (std::vector<std::string>{"screen -1", "screen -1", "screen -1", "capture"}));
}

TEST_F(EarlyLetterCommandsTest, SecondPlayerJoinsFromAnotherConnectedPad) {
  FrontEndCommandFlag = 1;
  FrontEndActivePort = 2;
  // 0x1000 puts 0x10 in the second byte of held, the bit that the join command looks for. Pad 0
  // fails on the connection and pad 2 because it is the active port.
  Pad(0).held = 0x1000;  // not connected
  Pad(2).connected = 15;
  Pad(2).held = 0x1000;  // the driving pad
  Run(11, nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"joined="});
  EXPECT_EQ(FrontEndCommandFlag, 1);
  Pad(3).connected = 15;
  // Port 3 is the first to meet all conditions, so it is swapped with port 1. Only now is the
  // command flag cleared.
  Pad(3).held = 0x1000;
  Run(11, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"joined=", "swap 1 3", "joined=1"}));
  EXPECT_EQ(FrontEndCommandFlag, 0);
}

TEST_F(EarlyLetterCommandsTest, SaveStatusAndWorkerState) {
  // Any non-zero result of request 20 ends the command early, so request 23 is missing from the
  // log.
  queued = 0x200;
  Run(15, "save");
  EXPECT_EQ(Take(), (std::vector<std::string>{"request 20 0 0", "idle=", "error="}));
  queued = 0;
  Run(15, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"request 20 0 0", "request 23 0 0", "idle=1", "error="}));
  // The notice's error wins over the device's and is used once.
  FrontEndSaveNoticeResult = 14;
  deviceError = 2;
  Run(15, nullptr);
  EXPECT_EQ(FrontEndSaveNoticeResult, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"request 20 0 0", "request 23 0 0", "code=14", "idle=", "error=1",
                                              "option1=...", "option2=...", "message=ERROR"}));
  struct Case {
    int32_t error;
    const char* argument;
    uint8_t mode;
    int32_t option;
    std::vector<std::string> tail;
  };
  // The rows cover the six text cases and both sides of their conditions. Error 2 needs the
  // argument and mode 0 together to use the options, error 7 adds no text, and 13 ends in the same
  // case as 6.
  const std::vector<Case> cases = {
      {1, nullptr, 1, 0, {"message=MSG_A"}},
      {2, "save", 0, 0, {"option1=MSG_B", "option2=MSG_B2"}},
      {2, "save", 1, 0, {"message=MSG_B"}},
      {3, nullptr, 1, 0, {"message=MSG_C"}},
      {4, nullptr, 1, 0, {"message=MSG_D"}},
      {5, "load", 1, 0, {"message=MSG_E"}},
      {5, "save", 1, 1, {"option1=OPT_E1", "option2=OPT_E2"}},
      {5, nullptr, 1, 0, {"option1=OPT_E3", "option2=OPT_E4"}},
      {6, nullptr, 1, 0, {"option1=MSG_F"}},
      {7, nullptr, 1, 0, {}},
      {13, nullptr, 1, 0, {"option1=MSG_F"}},
  };
  for (const Case& k : cases) {
    deviceError = k.error;
    FrontEndMode = k.mode;
    FrontEndScreenOption = k.option;
    Run(15, k.argument);
    std::vector<std::string> got = Take();
    // Drops the seven lines that every error logs first: two requests, the code, idle, error and
    // the two neutral options. A change to that shared start must change this count as well.
    got.erase(got.begin(), got.begin() + 7);
    EXPECT_EQ(got, k.tail) << k.error;
  }

  // The worker's state, only while the worker runs.
  Run(13, "save");
  EXPECT_TRUE(log.empty());
  SaveWorkerActive = 1;
  // A value other than 1 shows that any non-zero byte is taken as success. Success writes the
  // worker variable alone and ignores the argument.
  saved = 0x5A;  // the last operation succeeded
  Run(13, "save");
  saved = 0;
  Run(13, "save");
  Run(13, "load");
  EXPECT_EQ(Take(), (std::vector<std::string>{"worker=1", "worker=", "message=...", "option1=WORKER_1",
                                              "option2=WORKER_2", "worker=", "message=WORKER_3"}));
}

}  // namespace
}  // namespace frontend
