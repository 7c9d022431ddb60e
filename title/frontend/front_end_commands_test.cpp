#include "title/frontend/front_end_commands.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"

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

}  // namespace
}  // namespace frontend
