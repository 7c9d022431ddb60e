/*
 * Checks the progress routines through their guest addresses instead of calling the C++ functions
 * directly. The fixture puts fakes in place of outside routines and runs InitProgressState once,
 * so each test starts from state -1. Some fakes record what they were asked, and the tests compare
 * those records and the guest globals with what they expect. Several tests change one condition at
 * a time and call again, so their later lines depend on the state the earlier ones left.
 */
#include "title/core/progress.h"

#include "host/testing/guest_test.h"
#include "title/core/model_drawing.h"
#include "title/core/packs.h"
#include "title/core/test_missing_items.h"
#include "title/core/test_routines.h"

namespace core {
namespace {

// These have to equal the addresses given to GUEST_ROUTINE in progress.cpp, since Call reaches a
// routine by this number.
constexpr uint32_t kProgressGetStateAt = 0x54AC8;
constexpr uint32_t kArmAt = 0x54ACE;
constexpr uint32_t kSetAuxAt = 0x54AF7;
constexpr uint32_t kHistoryAt = 0x54B01;
constexpr uint32_t kSetStateAt = 0x54B3E;
constexpr uint32_t kResetClockAt = 0x54B82;
constexpr uint32_t kReportAt = 0x54B9B;
constexpr uint32_t kState5At = 0x54C58;
constexpr uint32_t kClockAt = 0x54CB7;
constexpr uint32_t kSetValueAt = 0x54D4C;
constexpr uint32_t kGetValueAt = 0x54E11;
constexpr uint32_t kProgressInitAt = 0x54EB5;
constexpr uint32_t kLoadLevelAt = 0x54F98;
constexpr uint32_t kIdentityAt = 0x57F81;

class ProgressTest : public testing_guest::GuestTest {
 protected:
  // The fakes go in before the start-up call, since InitProgressState resets the options and
  // registers two callbacks. The calls record is then cleared, while the callbacks record is not.
  void SetUp() override {
    GuestTest::SetUp();
    Fake<guest::Cdecl, void(int32_t)>(0x459D5, [this](int32_t m) { calls.push_back("reset " + std::to_string(m)); });
    Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x3A8CE, [this](uint32_t h, uint32_t order, uint32_t name, uint32_t mask) {
          callbacks.push_back({h, order, name, mask});
        });
    Fake<guest::Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t object) {
      viewsAsked.push_back(object);
      return viewBusy;
    });
    // The state mask is read from offset 80 of the hero object, where a test can write it; its
    // eight bytes are why AddLivingPlayer allocates 88.
    Fake<guest::Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<guest::Cdecl, uint32_t()>(0x140460, []() { return 1u; });
    // Records the session message, so a test can see that a refused outcome sent none.
    Fake<guest::Cdecl, void(int32_t, uint32_t, uint32_t)>(0x4B15C, [this](int32_t v, uint32_t a, uint32_t b) {
      calls.push_back("hook " + std::to_string(v) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    Call<guest::Cdecl, void(int32_t)>(kProgressInitAt, 0);
    calls.clear();
  }
  void SetValue(const std::string& name, int32_t v, int32_t notify) {
    Call<guest::Cdecl, void(uint32_t, int32_t, int32_t)>(kSetValueAt, AllocString(name), v, notify);
  }
  int32_t GetValue(const std::string& name) {
    return Call<guest::Cdecl, int32_t(uint32_t)>(kGetValueAt, AllocString(name));
  }
  // The faked registration only records the callbacks and never runs them, so the tests step the
  // clock by hand.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Call<guest::Cdecl, void()>(kClockAt);
  }
  // A living hero in player slot 0.
  void AddLivingPlayer(float health = 10.0f) {
    PlayerCount = 1;
    uint32_t hero = Alloc(88);
    memory::Store32(kPlayerSlots + 0x6C, hero);
    memory::StoreF32(kPlayerSlots + 0x0C, health);
    heroObject = hero;
  }
  std::vector<std::string> calls;
  std::vector<std::array<uint32_t, 4>> callbacks;
  bool viewBusy = false;
  std::vector<uint32_t> viewsAsked;
  uint32_t heroObject = 0;
};

TEST_F(ProgressTest, StartUpState) {
  // These differ from the expected values, so the checks below show that start-up wrote them. The
  // byte at 0x3161B9 goes back to 0 because the fixture's own start-up has already set it.
  memory::Store8(0x314FE6, 0);
  memory::Store8(0x2C301E, 1);
  memory::Store8(0x3161B9, 0);
  ProgressStepCounter = 55;
  callbacks.clear();
  Call<guest::Cdecl, void(int32_t)>(kProgressInitAt, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"reset -1"}));
  EXPECT_EQ(ProgressState.Get(), -1);
  EXPECT_EQ(PreviousProgressState.Get(), -1);
  EXPECT_EQ(ProgressAux.Get(), -1);
  EXPECT_EQ(int32_t(memory::Load32(0x31501C)), -1);
  EXPECT_EQ(memory::Load8(0x314FE6), 0xFF);
  EXPECT_EQ(memory::Load64(0x315008), 0x8000000000ull);
  EXPECT_EQ(ProgressStepCounter.Get(), 0);
  EXPECT_EQ(int32_t(memory::Load32(0x315040)), -1);
  EXPECT_EQ(PlayClock.Get(), 0);
  ASSERT_EQ(callbacks.size(), 2u);
  EXPECT_EQ(callbacks[0], (std::array<uint32_t, 4>{0x54CB7, 20, kClockCallbackName, 0}));
  EXPECT_EQ(callbacks[1], (std::array<uint32_t, 4>{0xE1B16, 20, kFrameCallbackName, 1}));
  // The session byte blocks outcomes on the first start-up only.
  EXPECT_EQ(ProgressBlock.Get(), 1);
  EXPECT_EQ(memory::Load8(0x3161B9), 1);
  // 0x2C301E is still 1 here; the byte at 0x3161B9 alone makes the difference, so the argument 0
  // stands.
  Call<guest::Cdecl, void(int32_t)>(kProgressInitAt, 0);
  EXPECT_EQ(ProgressBlock.Get(), 0);
}

TEST_F(ProgressTest, ValuesAreCaseInsensitiveAndClamped) {
  SetValue("Door_Open", 5, 1);
  EXPECT_EQ(GetValue("DOOR_OPEN"), 5);
  EXPECT_EQ(memory::ReadGuestCString(kProgressValues, 32), "door_open");
  EXPECT_EQ(ProgressState.Get(), 5);  // a new value with notify
  // Set back by hand, because a state of 5 would hide whether the next call notified.
  ProgressState = -1;
  SetValue("door_open", 5, 1);  // the same value: no notification
  EXPECT_EQ(ProgressState.Get(), -1);
  SetValue("big", 300, 0);
  EXPECT_EQ(GetValue("big"), 127);
  SetValue("small", -300, 0);
  EXPECT_EQ(GetValue("small"), -128);
  EXPECT_EQ(GetValue("missing"), 0);  // added with 0
  // Walks the list as FindValue does: the names have 9, 3, 5 and 7 characters, so the entries
  // start at bytes 0, 11, 16 and 23.
  uint32_t entry = kProgressValues;
  std::vector<std::string> names;
  while (memory::Load8(entry)) {
    names.push_back(memory::ReadGuestCString(entry, 64));
    entry += uint32_t(names.back().size()) + 2;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"door_open", "big", "small", "missing"}));
}

TEST_F(ProgressTest, NewValuesNotifyOnlyWhenAskedAndUnblocked) {
  ProgressState = 2;
  SetValue("a", 1, 0);
  EXPECT_EQ(ProgressState.Get(), 2);
  SetValue("b", 1, 1);
  EXPECT_EQ(ProgressState.Get(), 5);
  EXPECT_EQ(PreviousProgressState.Get(), 2);
  EXPECT_EQ(ProgressOutcome.Get(), 0);
  ProgressState = 2;
  ProgressBlock = 1;
  // The block stops only the notification; the new value is still stored.
  SetValue("b", 2, 1);
  EXPECT_EQ(ProgressState.Get(), 2);
  EXPECT_EQ(GetValue("b"), 2);
}

TEST_F(ProgressTest, TheValueListAndItsNamesHaveBounds) {
  // Names are at most 127 characters: a name of 127 is stored, read and notified; a longer one
  // is neither stored nor read.
  for (const auto& [length, stored] : std::vector<std::pair<size_t, bool>>{{127, true}, {128, false}, {200, false}}) {
    SCOPED_TRACE(length);
    memory::Store8(kProgressValues, 0);
    ProgressState = -1;
    SetValue(std::string(length, 'Q'), 3, 1);
    EXPECT_EQ(ProgressState.Get(), stored ? 5 : -1);
    EXPECT_EQ(GetValue(std::string(length, 'q')), stored ? 3 : 0);
    EXPECT_EQ(memory::ReadGuestCString(kProgressValues, 256), stored ? std::string(length, 'q') : "");
  }
  memory::Store8(kProgressValues, 0);
  std::string name(20, 'x');
  int added = 0;
  for (int i = 0; i < 40; ++i) {
    name[0] = char('a' + i % 26);
    // The second letter changes after 26 names, so all 40 are distinct: number 0 begins with "aa",
    // number 26 with "ab".
    name[1] = char('a' + i / 26);
    SetValue(name, 1, 0);
  }
  // Each entry takes 22 bytes; 23 fit with the terminating zero inside the 512 bytes.
  for (uint32_t e = kProgressValues; memory::Load8(e); e += 22) ++added;
  EXPECT_EQ(added, 23);
  // The byte behind the list is the low byte of ProgressStepCounter at 0x314FD0, still 0 because
  // no step has run.
  EXPECT_EQ(memory::Load8(kProgressValues + kProgressValuesSize), 0);
  EXPECT_EQ(GetValue(std::string(128, 'q')), 0);
  // Notify is set, yet the state keeps the -1 from the last round of the first loop, since the
  // name is refused before the list is searched.
  SetValue(std::string(200, 'q'), 3, 1);
  EXPECT_EQ(ProgressState.Get(), -1);
}

TEST_F(ProgressTest, StateChangesKeepOrMoveThePreviousState) {
  Call<guest::Cdecl, void(int32_t, int32_t)>(kSetStateAt, 3, 0);
  // With keep set, the 3 from the line before is not saved; the previous state stays the -1 of
  // start-up.
  Call<guest::Cdecl, void(int32_t, int32_t)>(kSetStateAt, 4, 1);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kProgressGetStateAt)), 4);
  EXPECT_EQ(PreviousProgressState.Get(), -1);
  Call<guest::Cdecl, void(int32_t)>(kSetAuxAt, 77);
  EXPECT_EQ(ProgressAux.Get(), 77);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kIdentityAt, 9u)), 9u);
}

TEST_F(ProgressTest, ThePlayClockTicksEvery61CountedSteps) {
  Step(60);
  EXPECT_EQ(PlayClock.Get(), 0);
  Step(1);
  EXPECT_EQ(PlayClock.Get(), 1);
  Step(61);
  EXPECT_EQ(PlayClock.Get(), 2);
  EXPECT_EQ(ProgressStepCounter.Get(), 122);
  SessionMode = 3;  // not counted
  Step(61);
  EXPECT_EQ(PlayClock.Get(), 2);
  EXPECT_EQ(ProgressStepCounter.Get(), 183);
  // Overrides the mode, which is still 3. The part count stood at 0 through the uncounted steps,
  // so 61 more make exactly one tick.
  memory::Store32(0x2C4500, 1);  // counted again
  Step(61);
  EXPECT_EQ(PlayClock.Get(), 3);
  Call<guest::Cdecl, void()>(kResetClockAt);
  EXPECT_EQ(PlayClock.Get(), 0);
}

TEST_F(ProgressTest, TheCountdownRunsOnlyUnderItsConditions) {
  CurrentViewObject = 0x3C5A10;
  ProgressCountdown = 3;
  Step(2);
  EXPECT_EQ(ProgressCountdown.Get(), 1);
  EXPECT_EQ(viewsAsked, (std::vector<uint32_t>{0x3C5A10, 0x3C5A10}));  // the view object's state is asked
  viewBusy = true;  // the view object's state blocks it
  Step();
  EXPECT_EQ(ProgressCountdown.Get(), 1);
  viewBusy = false;
  Step();
  EXPECT_EQ(ProgressCountdown.Get(), 0);
  // A count of 99 goes to 0 in a single step, but only once the other conditions hold.
  ProgressCountdown = 99;
  memory::Store32(0x2AE0E8, 1);
  Step();
  EXPECT_EQ(ProgressCountdown.Get(), 99);
  memory::Store32(0x2AE0E8, 0);
  Step();
  EXPECT_EQ(ProgressCountdown.Get(), 0);

  bool found = false;
  Fake<guest::Cdecl, bool(uint32_t)>(0x3A144, [&](uint32_t name) {
    EXPECT_EQ(name, kCountdownCallbackName);
    return found;
  });
  // The callback is reported as not found here, so only the state can be what keeps the countdown
  // at 0.
  for (int32_t state : {4, 8}) {
    ProgressState = state;
    Call<guest::Cdecl, void()>(kArmAt);
    EXPECT_EQ(ProgressCountdown.Get(), 0);
  }
  ProgressState = -1;
  found = true;
  Call<guest::Cdecl, void()>(kArmAt);
  EXPECT_EQ(ProgressCountdown.Get(), 0);
  found = false;
  Call<guest::Cdecl, void()>(kArmAt);
  EXPECT_EQ(ProgressCountdown.Get(), 1);
}

TEST_F(ProgressTest, AnOutcomeNeedsALivingPlayerAndAFreeState) {
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), -1);  // no player
  AddLivingPlayer(0.0f);
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), -1);  // health not above the threshold
  // From here on the health passes, so each following refusal comes from the one condition set
  // just before it.
  memory::StoreF32(kPlayerSlots + 0x0C, 5.0f);
  memory::Store32(heroObject + 80, 0x800000);
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), -1);  // a dead hero
  memory::Store32(heroObject + 80, 0);
  memory::Store32(0x315044, 1);
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), -1);
  memory::Store32(0x315044, 0);
  ProgressBlock = 1;
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), -1);
  ProgressBlock = 0;
  // A mode wider than one byte shows that the history keeps only the low one: 0x205 leaves 5.
  SessionMode = 0x205;
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 7);
  EXPECT_EQ(ProgressState.Get(), 3);
  EXPECT_EQ(ProgressOutcome.Get(), 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook 7 1 0"}));
  EXPECT_EQ(memory::Load8(kProgressHistory), 5);  // the mode word's low byte
  EXPECT_EQ(HistoryLength.Get(), 1);
  // The state is 3 now, not -1, so outcome 8 is dropped and 7 remains.
  Call<guest::Cdecl, void(int32_t)>(kReportAt, 8);  // a state is already set
  EXPECT_EQ(ProgressOutcome.Get(), 7);
}

TEST_F(ProgressTest, TheHistoryKeepsSixEvents) {
  for (int i = 0; i < 8; ++i) {
    SessionMode = 10 + i;
    // A nonzero word keeps the routine from setting the mode to 1, so the eight calls see modes 10
    // to 17 and the first six are kept, 15 last.
    memory::Store32(0x2C4504, 1);
    Call<guest::Cdecl, void()>(kHistoryAt);
  }
  EXPECT_EQ(HistoryLength.Get(), 6);
  EXPECT_EQ(memory::Load8(kProgressHistory + 5), 15);
  EXPECT_EQ(memory::Load8(0x314FE6), 0xFF);  // the byte behind the history is intact
  // With a full history the call still sets the mode and the byte at 0x3D5A88; only the recording
  // is skipped.
  memory::Store32(0x2C4504, 0);
  Call<guest::Cdecl, void()>(kHistoryAt);
  EXPECT_EQ(SessionMode.Get(), 1);
  EXPECT_EQ(memory::Load8(0x3D5A88), 1);
  PauseByte = 1;
  SessionMode = 40;
  Call<guest::Cdecl, void()>(kHistoryAt);
  EXPECT_EQ(SessionMode.Get(), 40);
  // A pause stops the history but not the change to state 5.
  Call<guest::Cdecl, void()>(kState5At);
  EXPECT_EQ(ProgressState.Get(), 5);
}

TEST_F(ProgressTest, LoadingALevelRunsItsScriptsAndObjectTable) {
  uint32_t pack = Alloc(64);
  // Shared by the fakes below, so one list shows the order across pack, script, entries and
  // objects.
  std::vector<std::string> order;
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x53940, [&](uint32_t name) {
    order.push_back("pack " + memory::ReadGuestCString(name, 80));
    return pack;
  });
  Fake<guest::Cdecl, uint32_t()>(0x698E2, []() { return 0x4400u; });
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x697A1, [&](uint32_t m, uint32_t name, uint32_t p) {
    EXPECT_EQ(m, 0x4400u);
    EXPECT_EQ(name, kLevelScriptName);
    order.push_back("script from " + memory::ReadGuestCString(p, 80));
    return 1u;
  });
  // RunSharedScriptEntry follows three words: slot to object, object to table, table to routine.
  uint32_t slotWord = Alloc(4);
  Fake<guest::Cdecl, uint32_t()>(0x50AAD, [&]() { return slotWord; });
  uint32_t script = Alloc(16);
  memory::Store32(slotWord, script);
  // The script runs the entry by name through its slot 4.
  std::vector<uint32_t> table(8, 0);
  table[4] = testing_core::TestRoutine(0x10);
  uint32_t vt = Alloc(4 * 8);
  for (int i = 0; i < 8; ++i) memory::Store32(vt + 4 * i, table[i]);
  memory::Store32(script, vt);
  Fake<guest::Thiscall, void(uint32_t, uint32_t)>(testing_core::TestRoutine(0x10), [&](uint32_t self, uint32_t name) {
    EXPECT_EQ(self, script);
    order.push_back(name == kLevelEntryName1 ? "entry1" : "entry2");
  });
  uint32_t entry = Alloc(12);
  // The word at offset 4 is the block handed on to the restore; 0x7700 shows up as 30464 in the
  // order list.
  memory::Store32(entry + 4, 0x7700);
  uint32_t found = entry;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [&](uint32_t d, uint32_t name, uint32_t) {
    EXPECT_EQ(d, pack);
    EXPECT_EQ(name, kObjectTableName);
    return found;
  });
  Fake<guest::Cdecl, int32_t(uint32_t, uint32_t)>(0x5BB9F, [&](uint32_t block, uint32_t useFilter) {
    EXPECT_EQ(useFilter, 1u);
    order.push_back("objects " + std::to_string(block));
    return 0;
  });
  LevelStartFlag = 1;
  Call<guest::Cdecl, void(uint32_t)>(kLoadLevelAt, AllocString("town"));
  EXPECT_EQ(order, (std::vector<std::string>{"pack lv_town", "script from lv_town", "entry1", "objects 30464", "entry2"}));
  EXPECT_EQ(memory::Load8(0x2C3010), 3);
  EXPECT_EQ(LevelStartFlag.Get(), 0);

  order.clear();
  found = 0;  // no object table: skipped, and named with the loaded pack
  // Ties the pack's address to a name, which the log line about the missing table has to quote.
  memory::WriteGuestCString(kPackTable, "lv_town", 16);
  PackTableEntry(0).data = pack;
  PackCount = 1;
  // Keeps both script entries from running, so only the pack and script loads remain in the order.
  memory::Store8(0x3161B8, 1);
  Call<guest::Cdecl, void(uint32_t)>(kLoadLevelAt, AllocString("town"));
  EXPECT_EQ(order, (std::vector<std::string>{"pack lv_town", "script from lv_town"}));
  // The flag was used up by the first load, so the second stores 0 instead of 3.
  EXPECT_EQ(memory::Load8(0x2C3010), 0);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: level: the pack lv_town holds no object table " +
                                     memory::ReadGuestCString(kObjectTableName, 64) + "\n"});
}

}  // namespace
}  // namespace core
