/*
 * Drives the option commands and three late-letter commands through their guest entry addresses.
 * The helpers Option and Late pick a name from each command table by index, and the tests then
 * compare the game's option words, a text field record and the ordered log. The fakes answer from
 * fixture fields such as inGame and outOfPlayHero, which a test sets before the call to choose the
 * path taken.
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
#include "title/frontend/swf_records.h"
#include "title/platform/entries.h"
#include "title/session/option_settings.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The option and late-letter commands with the game's services faked; every fake logs its
// call with its arguments.
class OptionCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, void()>(0x6CCBA, [this] { L("refresh channel 2"); });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, uint32_t()>(0x13FDAA, [this] { return full; });
    Fake<Cdecl, void(float)>(0x13FDB4, [this](float v) { L("sound volume " + std::to_string(v)); });
    Fake<Cdecl, void(float)>(0x46FD9, [this](float v) { L("music volume " + std::to_string(v)); });
    Fake<Cdecl, void(int32_t)>(0x7ED27, [this](int32_t p) { L("release " + std::to_string(p)); });
    Fake<Cdecl, void(int32_t)>(0x83301, [this](int32_t p) { L("create " + std::to_string(p)); });
    Fake<Cdecl, void()>(0x7ED81, [this] { L("swap players"); });
    // Player 0 sits at port 2 and any other player at port 3, so player and port numbers cannot be
    // mixed up unnoticed.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player == 0 ? 2 : 3; });
    // A hero in play gets every bit below 0x800000 set, so a test of the wrong bit would take it
    // for one out of play.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t hero) { return hero == outOfPlayHero ? 0x800000u : 0x7FFFFFu; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindTextFieldAt, [this](uint32_t self, uint32_t n, int32_t id) {
      EXPECT_EQ(self, kTimeline);
      EXPECT_EQ(id, 0);
      return memory::ReadGuestCString(n, 64) == "score" ? field : 0u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldColorAt, [this](uint32_t self, uint32_t n, uint32_t col) {
      EXPECT_EQ(self, kTimeline);
      L("colour " + memory::ReadGuestCString(n, 64) + " " + std::to_string(col));
    });
    Fake<Cdecl, void(int32_t, float)>(0x5DF36, [this](int32_t port, float s) {
      // The option word is logged as it stands during the call, because its value afterwards can
      // differ.
      L("rumble " + std::to_string(port) + " " + std::to_string(s) + " " + std::to_string(platform::VibrationOption));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      L("variable " + memory::ReadGuestCString(n, 64) + "=" + memory::ReadGuestCString(v, 64) + " " +
        std::to_string(u));
    });
    Fake<Cdecl, void(int32_t)>(kRequestFrontEndScreenAt, [this](int32_t s) { L("screen " + std::to_string(s)); });
    field = Alloc(sizeof(SwfEditText));
    memory::Ref<SwfEditText>(field).lineHeight = 9.0f;
    for (uint32_t p = 0; p < 4; ++p) {
      // Each slot gets its own hero address, 0x6100 plus the slot number, so outOfPlayHero can
      // single out one port.
      memory::Store32(state::kPlayerSlotBase + state::kPlayerSlotSize * p + 0x6C, 0x6100 + p);
    }
  }
  void L(const std::string& s) { log.push_back(s); }
  // The index counts from zero, one less than the case number: Option(7) sets the player count.
  // The number is passed apart from the text, and a null argument becomes address 0.
  void Option(uint32_t index, const char* argument, int32_t n) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunOptionCommandAt, kTimeline,
                                                            kOptionCommandNames + 24 * index,
                                                            argument ? AllocString(argument) : 0u, n);
  }
  void Late(uint32_t index, int32_t n) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunLateLetterCommandAt, kTimeline,
                                                            kLateLetterCommandNames + 24 * index, 0u, n);
  }

  static constexpr uint32_t kTimeline = 0x7A20;
  uint32_t field = 0, outOfPlayHero = 0;
  uint8_t inGame = 0;
  uint32_t full = 0;
  std::vector<std::string> log;
};

TEST_F(OptionCommandsTest, WordsAndPercentSettings) {
  Option(0, "50", 50);
  EXPECT_FLOAT_EQ(platform::BrightnessSetting, 0.5f);
  // The percent comes from the number alone, so a missing argument still sets the brightness.
  Option(0, nullptr, 0);
  EXPECT_EQ(platform::BrightnessSetting, 0.0f);
  Option(1, "7", 7);
  EXPECT_EQ(session::DamageNumbersOptionWord, 7u);
  // The setting is one byte wide, and 0x1FF must lose its upper bit.
  Option(2, "511", 0x1FF);
  EXPECT_EQ(FrontEndSavedByte, 0xFF);
  Option(3, "30", 30);
  EXPECT_FLOAT_EQ(session::GameplayScaleOption, 0.3f);
  Option(6, "0", 0);
  EXPECT_EQ(platform::VibrationOption, 0u);
  Option(9, "3", 3);
  EXPECT_EQ(session::OptionWord, 3u);
  Option(8, "80", 80);
  // Of the commands run here only the music volume calls a logged service; the others just store
  // their words.
  EXPECT_EQ(log, std::vector<std::string>{"music volume " + std::to_string(0.8f)});
}

TEST_F(OptionCommandsTest, SoundVolumeReachesTheSoundLevelOnlyInPlayWithTheQueueFull) {
  Option(5, "40", 40);
  EXPECT_FLOAT_EQ(audio::MusicVolumeSetting, 0.4f);
  EXPECT_EQ(log, std::vector<std::string>{"refresh channel 2"});
  inGame = 1;
  Option(5, "40", 40);
  // The second entry is another refresh: being in the game is not enough for the level to be
  // passed on while full is 0.
  EXPECT_EQ(log.size(), 2u);
  full = 1;
  Option(5, "60", 60);
  EXPECT_EQ(log.back(), "sound volume " + std::to_string(0.6f));
}

TEST_F(OptionCommandsTest, FieldLineHeightAndColour) {
  Option(4, "score", 0);  // no value: nothing
  EXPECT_EQ(memory::Ref<SwfEditText>(field).lineHeight, 9.0f);
  // Both blanks after the comma are skipped, so the height is read from "1.5".
  Option(4, "score,  1.5", 0);
  EXPECT_EQ(memory::Ref<SwfEditText>(field).lineHeight, 1.5f);
  Option(4, "other,2", 0);  // no such field
  Option(4, nullptr, 0);
  EXPECT_EQ(memory::Ref<SwfEditText>(field).lineHeight, 1.5f);
  // With no comma the colour is the number, here 0. In the next call the 255 in the text wins over
  // the number 0.
  Option(10, "score", 0);
  Option(10, "score, 255", 0);
  Option(10, "title", 77);
  // Without a field name nothing is coloured, even though a number is given.
  Option(10, nullptr, 77);
  EXPECT_EQ(log, (std::vector<std::string>{"colour score 0", "colour score 255", "colour title 77"}));
}

TEST_F(OptionCommandsTest, PlayerCountSetsUpTheSlots) {
  Option(7, "2", 2);
  EXPECT_EQ(state::PlayerCount, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"release 0", "release 1"}));

  // The second player drives: its port gets a slot object; the other port's hero is out of
  // play, so it gives way and the ports swap. The second player becomes the first.
  log.clear();
  FrontEndActivePort = 1;
  // The hero in slot 2, the partner of port 3 where the second player sits.
  outOfPlayHero = 0x6100 + 2;
  Option(7, "1", 1);
  EXPECT_EQ(log, (std::vector<std::string>{"create 3", "release 3", "swap players"}));
  EXPECT_EQ(FrontEndActivePort, 0);
  log.clear();
  FrontEndActivePort = 1;
  // No slot holds address 0, so each hero counts as in play. The created object stays and there is
  // no swap, but the active port still becomes 0.
  outOfPlayHero = 0;
  Option(7, "1", 1);
  EXPECT_EQ(log, (std::vector<std::string>{"create 3"}));
  EXPECT_EQ(FrontEndActivePort, 0);

  // The first player drives: the other port gets the slot object.
  log.clear();
  FrontEndActivePort = 0;
  // Player 0 has port 2, so the object goes to 2 ^ 1 = 3 and the hero of port 2 is tested. The log
  // equals that of the second player's case, though it is reached by the other branch.
  outOfPlayHero = 0x6100 + 2;
  Option(7, "1", 1);
  EXPECT_EQ(log, (std::vector<std::string>{"create 3", "release 3", "swap players"}));
  EXPECT_EQ(FrontEndActivePort, 0);

  log.clear();
  // The number 2 would release both slot objects if the name were taken for the player count; the
  // log must stay empty.
  const uint32_t unknown = AllocString("Nothing");
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunOptionCommandAt, kTimeline, unknown, 0u, 2);
  EXPECT_TRUE(log.empty());
}

TEST_F(OptionCommandsTest, LateLetterCommands) {
  // Port 2 must turn up in the rumble entry, which shows that the active port is used.
  FrontEndActivePort = 2;
  platform::VibrationOption = 0;
  Late(0, 0);
  // The expected log has the option word at 1 during the rumble call, while here it is 0 again:
  // the command turns rumble on for the call and then puts the old setting back.
  EXPECT_EQ(platform::VibrationOption, 0u);
  Late(1, 0);
  EXPECT_EQ(FrontEndCommandFlag, 1);
  Late(2, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"rumble 2 " + std::to_string(0.5f) + " 1", "variable screenChanged=1 0",
                                           "screen 0"}));
}

}  // namespace
}  // namespace frontend
