#include "title/frontend/front_end_commands.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Every command routine faked: each records which one ran, the timeline, the name and the
// argument it was given.
class FrontEndCommandsTest : public testing_guest::GuestTest {
 protected:
  struct Got {
    std::string routine;
    uint32_t timeline;
    std::string name;
    std::string argument;
    int32_t number;
  };
  void SetUp() override {
    GuestTest::SetUp();
    const std::vector<std::pair<uint32_t, const char*>> routines = {
        {kRunGameStateCommandAt, "game state"}, {kRunOptionCommandAt, "option"},
        {kRunGameFlagCommandAt, "game flag"},   {kRunLabelCommandAt, "label"},
        {kRunEarlyLetterCommandAt, "controller"}, {kRunMiddleLetterCommandAt, "save device"},
        {kRunGameActionCommandAt, "game action"}, {kRunLateLetterCommandAt, "screen request"}};
    for (const auto& [at, what] : routines) {
      Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(
          at, [this, w = std::string(what)](uint32_t t, uint32_t name, uint32_t arg, int32_t n) {
            got.push_back({w, t, memory::ReadGuestCString(name, 64),
                           arg ? memory::ReadGuestCString(arg, 64) : std::string("<null>"), n});
          });
    }
  }
  Got Run(const std::string& command) {
    got.clear();
    text = AllocString(command);
    Call<Thiscall, void(uint32_t, uint32_t)>(kRunFrontEndCommandAt, kTimeline, text);
    EXPECT_EQ(memory::ReadGuestCString(text, 128), command);  // the text is given back whole
    EXPECT_EQ(got.size(), 1u) << command;
    return got.empty() ? Got{} : got.front();
  }

  static constexpr uint32_t kTimeline = 0x7A10;
  uint32_t text = 0;
  std::vector<Got> got;
};

TEST_F(FrontEndCommandsTest, TheArgumentIsSplitOffAfterItsBlanks) {
  Got g = Run("Pick,   12");
  EXPECT_EQ(g.routine, "game action");
  EXPECT_EQ(g.timeline, kTimeline);
  EXPECT_EQ(g.name, "Pick");
  EXPECT_EQ(g.argument, "12");
  EXPECT_EQ(g.number, 12);
  g = Run("Pick");
  EXPECT_EQ(g.argument, "<null>");
  EXPECT_EQ(g.number, 0);
  g = Run("Pick,x7,3");  // only the first comma splits
  EXPECT_EQ(g.name, "Pick");
  EXPECT_EQ(g.argument, "x7,3");
  EXPECT_EQ(g.number, 0);
}

TEST_F(FrontEndCommandsTest, PrefixesThenFirstLettersRoute) {
  struct Case {
    std::string command, routine, name;
  };
  const std::vector<Case> cases = {
      {"GET_Players,1", "game state", "Players"},
      {"OPT_Sound", "option", "Sound"},
      {"FLAGS_Hero4", "game flag", "Hero4"},
      {"LABELTX_Main", "label", "Main"},
      {"get_x", "screen request", "get_x"},  // letter case counts
      {"Abc", "controller", "Abc"},
      {"Gxx", "controller", "Gxx"},
      {"\xE9t\xE9", "controller", "\xE9t\xE9"},
      {"Hxx", "save device", "Hxx"},
      {"Nxx", "save device", "Nxx"},
      {"Oxx", "game action", "Oxx"},
      {"Uxx", "game action", "Uxx"},
      {"Vxx", "screen request", "Vxx"},
      {"zzz", "screen request", "zzz"},
      {"GETXabc", "game state", "abc"},
      {"GET", "game state", ""},  // nothing behind the prefix: the empty name at its end
  };
  for (const Case& k : cases) {
    const Got g = Run(k.command);
    EXPECT_EQ(g.routine, k.routine) << k.command;
    EXPECT_EQ(g.name, k.name) << k.command;
  }
}

// The routines themselves, with names none of them has.
class FrontEndUnansweredCommandsTest : public testing_guest::GuestTest {
 protected:
  void Run(const std::string& command) {
    const uint32_t text = AllocString(command);
    Call<Thiscall, void(uint32_t, uint32_t)>(kRunFrontEndCommandAt, kTimeline, text);
    EXPECT_EQ(memory::ReadGuestCString(text, 128), command);
  }
  size_t LinesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  }
  static constexpr uint32_t kTimeline = 0x7A10;
};

// A command that the routine its prefix or first letter selects has no name for is named once, with
// its whole text; one that a routine answers is not.
TEST_F(FrontEndUnansweredCommandsTest, ACommandNoRoutineAnswersIsNamedOnce) {
  const struct {
    const char* command;
    const char* routine;
    const char* name;
  } cases[] = {
      {"GET_Nothing9,4", "the game-state commands", "Nothing9"},
      {"OPT_Zq", "the option commands", "Zq"},
      {"FLAGS_Zq, 2", "the game-flag commands", "Zq"},
      {"LABELTX_Zq", "the label commands", "Zq"},
      {"Azq", "the commands of first letters up to G", "Azq"},
      {"Mzq,1", "the commands of first letters H to N", "Mzq"},
      {"Szq", "the commands of first letters O to U", "Szq"},
      {"Yzq", "the commands of first letters above U", "Yzq"},
  };
  for (const auto& k : cases) Run(k.command);
  for (const auto& k : cases) Run(k.command);
  for (const auto& k : cases) {
    const std::string line = std::string("error: front end: nothing answers the menu command \"") + k.command + "\": " +
                             k.routine + " have no name \"" + k.name + "\", so it does nothing";
    EXPECT_EQ(LinesWith(line), 1u) << line << "\n" << ::testing::PrintToString(LogLines());
  }
  EXPECT_EQ(LinesWith("nothing answers"), 8u);
  // Answered: the late-letter routine's second name sets the command flag.
  FrontEndCommandFlag = 0;
  Run("WaitFlag,1");
  EXPECT_EQ(FrontEndCommandFlag.Get(), 1);
  EXPECT_EQ(LinesWith("nothing answers"), 8u);
  // A routine called without the dispatcher names what it was given.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunOptionCommandAt, kTimeline, AllocString("Alone"), 0, 0);
  EXPECT_EQ(LinesWith("nothing answers the menu command \"Alone\": the option commands have no name \"Alone\""), 1u);
  // A movie that sends made-up commands names the first few and then says once that there are more.
  for (int i = 0; i < 40; ++i) Run("Zz" + std::to_string(i));
  EXPECT_EQ(LinesWith("nothing answers the menu command"), 32u);
  EXPECT_EQ(LinesWith("error: front end: more menu commands that nothing answers are sent; they are not named"), 1u);
  // A new start names them again.
  swf_testing::StartWithTableTexts({});
  Run("Azq");
  EXPECT_EQ(LinesWith("nothing answers the menu command \"Azq\""), 2u);
}

// The dispatcher answers a command by the disc's names only where the routing prefix that routes it
// and the name of its routine that it equals first are both the disc's.
TEST_F(FrontEndUnansweredCommandsTest, TheDiscAnswersACommandOnlyByItsOwnNames) {
  EXPECT_FALSE(DiscAnswersCommand("GET_NumberText")) << "the stand-ins";
  EXPECT_FALSE(DiscAnswersCommand("WaitFlag"));
  swf_testing::StartWithTableTexts({{"kFrontEndCommandPrefixes[2]", "FLAGZ"}, {"kGameFlagCommandNames[3]", "Fill"},
                  {"kLateLetterCommandNames[1]", "Wait"}, {"kLateLetterCommandNames[2]", "VibrateTest"},
                  {"kGameStateCommandNames[4]", "Lives"}});
  const std::vector<std::pair<const char*, bool>> cases = {
      {"FLAGZ_Fill", true},
      {"FLAGZ_Fill,3", true},
      {"FLAGZ-Fill", true},        // any separator
      {"FLAGZ_FillUp", false},
      {"FLAGZ_UnlockAll", false},  // a stand-in's name
      {"GET_Lives", false},        // a stand-in's prefix
      {"Wait", true},
      {"Wait,1", true},
      {"WaitFlag", false},
      {"Fill", false},             // the first letter routes it to a routine without that name
      {"VibrateTest", false},      // a stand-in's name is compared first
      {"", false},
  };
  for (const auto& [command, answered] : cases) EXPECT_EQ(DiscAnswersCommand(command), answered) << command;
}

}  // namespace
}  // namespace frontend
