/*
 * Runs entries of the game-state command table one by one and checks the names and values they
 * write. The fixture puts fakes in place of guest routines, and the variable-setting fake turns
 * each write into a line of one shared log. A test sets globals or fixture fields, calls Run and
 * then inspects the lines that Take hands back, in the order they were written.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/audio/music_requests.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/platform/entries.h"
#include "title/session/option_settings.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class GameStateCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      // An empty value leaves nothing after the equals sign, so "slot5=" means that an empty text
      // was written, not that the write was skipped.
      log.push_back(memory::ReadGuestCString(n, 64) + "=" + memory::ReadGuestCString(v, 64) + (u ? " shown" : ""));
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x507BB, [this](uint32_t to) {
      // An entry takes four bytes, a 16-bit key and then a 16-bit count; the key picks the text in
      // descriptions.
      for (size_t i = 0; i < entries.size(); ++i) {
        memory::Store16(to + 4 * uint32_t(i), uint16_t(entries[i].first));
        memory::Store16(to + 4 * uint32_t(i) + 2, uint16_t(entries[i].second));
      }
      return int32_t(entries.size());
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x507DB, [this](int32_t key) { return AllocString(descriptions.at(size_t(key))); });
    for (uint32_t at : {0x1C42Bu, 0x1C432u, 0x1C418u, 0x1C445u}) {
      // The address is captured by value because the fake outlives its loop pass. The two
      // addresses that answer 1 account for flag2=1 and flag8=1.
      Fake<Thiscall, uint32_t(uint32_t)>(at, [at](uint32_t self) {
        EXPECT_EQ(self, 0x2ADF14u);
        return uint32_t(at == 0x1C432u || at == 0x1C445u);
      });
    }
    Fake<Cdecl, float()>(0x46FD2, [] { return 0.25f; });
    Fake<Cdecl, uint8_t()>(0x67CC3, [this] { return flagged; });
  }
  void Run(uint32_t index) {
    // Table entries are 24 bytes apart and index counts from 0, so Run(2) starts the third one.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunGameStateCommandAt, kTimeline,
                                                            kGameStateCommandNames + 24 * index, 0u, 0);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }
  static constexpr uint32_t kTimeline = 0x7A80;
  std::vector<std::pair<int, int>> entries;
  std::vector<std::string> descriptions = {"b_med_silv3", "coin", "b_med_gold7", "b_med_xxxx2"};
  uint8_t flagged = 0;
  std::vector<std::string> log;
};

TEST_F(GameStateCommandsTest, CollectedEntriesFillTheSlotsAndTheTotal) {
  Run(2);
  std::vector<std::string> got = Take();
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got.front(), "slot1=");
  EXPECT_EQ(got[30], "slot31=");
  EXPECT_EQ(got.back(), "total=0");

  // A filled slot reads (class - 1) * 10 plus the digit ending the description: gold7 in class 5
  // gives 40 + 7 = 47. Entry 0 has count 2 and fills two slots; the coin entry fills none.
  entries = {{0, 2}, {1, 5}, {2, 1}, {3, 1}};
  Run(2);
  got = Take();
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got[0], "slot1=63");
  EXPECT_EQ(got[1], "slot2=63");
  EXPECT_EQ(got[2], "slot3=47");  // the first prefix: class 5
  EXPECT_EQ(got[3], "slot4=2");   // no prefix: class 1
  EXPECT_EQ(got[4], "slot5=");
  EXPECT_EQ(got.back(), "total=5");
}

TEST_F(GameStateCommandsTest, FlagsOptionsAndSimpleValues) {
  memory::WriteGuestCString(kGameNumberText, "12", 16);
  Run(0);
  Run(5);
  FrontEndSaveSlot = 4;
  Run(8);
  memory::WriteGuestCString(kGameCurrentRecordName, "Docks", 32);
  Run(13);
  FrontEndMode = 3;
  Run(14);
  platform::BrightnessSetting = 0.5f;
  audio::MusicVolumeSetting = 0.8f;
  session::GameplayScaleOption = 0.3f;
  session::DamageNumbersOptionWord = 2;
  platform::VibrationOption = 1;
  Run(16);
  Run(17);
  FrontEndWideScreen = 1;
  Run(18);
  state::PlayerCount = 2;
  Run(19);
  // While flagged was 0, the same command wrote no anySave line at all, not an empty one.
  flagged = 1;
  Run(19);
  memory::Store32(kGameCounters + 8, 41);
  Run(25);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "numberValue=12", "flag1=", "flag2=1", "flag4=", "flag8=1", "saveSlot=4",
                        "recordName=Record Docks shown", "mode=3", "brightness=50", "sound=80", "music=25",
                        "share=30", "optionA=2", "rumble=1", "display=1", "wide=16:9", "players=2", "players=2",
                        "anySave=1", "counter=41"}));
}

TEST_F(GameStateCommandsTest, HeroesAvailableAndUnlocked) {
  // Hero 7 gets the answer 2 here, yet heroOpen7 is expected to read 1 while the number text is
  // 11.
  Fake<Cdecl, int32_t(int32_t)>(kHeroUnlockChecksPassedAt, [](int32_t hero) { return hero % 5; });
  Fake<Cdecl, int32_t()>(kCountFlaggedPadRecordsAt, [] { return 3; });
  // Entries hold hero numbers and 0 is a valid one, so -1 marks an entry that names no hero.
  for (int32_t i = 0; i < 4; ++i) memory::Store32(kGameAvailableHeroes + 4 * uint32_t(i), uint32_t(-1));
  memory::Store8(state::HeroTableRecords + 120 * 1, 1);
  memory::Store8(state::HeroTableRecords + 120 * 2, 2);  // not 1: not available by its record
  memory::Store32(kGameAvailableHeroes + 8, 9);
  memory::WriteGuestCString(kGameNumberText, "11", 16);
  Run(4);
  std::vector<std::string> got = Take();
  // Fifteen heroes write two lines each: hero h is at index 2h and its heroOpen line at 2h + 1.
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(got[0], "hero0=");
  EXPECT_EQ(got[1], "heroOpen0=0");
  EXPECT_EQ(got[2], "hero1=1");
  EXPECT_EQ(got[3], "heroOpen1=1");
  EXPECT_EQ(got[4], "hero2=");
  EXPECT_EQ(got[7], "heroOpen3=1");  // blocked while the number text reads 11
  EXPECT_EQ(got[9], "heroOpen4=4");
  EXPECT_EQ(got[13], "heroOpen6=1");
  EXPECT_EQ(got[15], "heroOpen7=1");
  EXPECT_EQ(got[18], "hero9=1");
  memory::WriteGuestCString(kGameNumberText, "10", 16);
  Run(4);
  EXPECT_EQ(Take()[7], "heroOpen3=3");
  Run(6);
  EXPECT_EQ(Take(), std::vector<std::string>{"padRecords=3"});
}

}  // namespace
}  // namespace frontend
