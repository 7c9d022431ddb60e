/*
 * Runs the label commands against a faked keyed lookup and faked timeline calls, and compares the
 * texts written, in order, with what is expected. The fakes share the fixture's maps and log: a
 * found child is remembered by its address, so that a later write can be logged under the child's
 * name. Tests steer the outcome through the missing children, the flag and the settings in global
 * state.
 */
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_testing.h"
#include "title/platform/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/session/option_settings.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The keyed lookup answers a key with a text naming it; children are found by name unless
// listed as missing; every label written is logged as child.field=text.
class LabelCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    lookup = Alloc(8);
    // Only the third slot of the virtual table is filled, as this is the one the label code is
    // expected to call.
    PlantU32(lookup, MakeVtable({0, 0, swf_testing::SwfTestEntry(2)}));
    Fake<Cdecl, uint32_t()>(script::kKeyedLookupInstanceAt, [this] { return lookup; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(swf_testing::SwfTestEntry(2),
                                                           [this](uint32_t self, uint32_t key, uint32_t table) {
      EXPECT_EQ(self, lookup);
      EXPECT_EQ(memory::ReadGuestCString(table, 32), "MENU");
      // Angle brackets mark a text that went through the lookup, so a key written directly would
      // show up in the log.
      return AllocString("<" + memory::ReadGuestCString(key, 32) + ">");
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [this](uint32_t self, uint32_t n, int32_t id) {
      EXPECT_EQ(self, kTimeline);
      EXPECT_EQ(id, 0);
      const std::string name = memory::ReadGuestCString(n, 32);
      if (missing.count(name)) return 0u;
      // The address of the name's copy doubles as the child's handle.
      const uint32_t at = AllocString(name);
      names[at] = name;
      return at;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldWideTextAt, [this](uint32_t self, uint32_t f, uint32_t t) {
      // Writes on the timeline itself are logged under T, the others under the name stored when
      // the child was found.
      const std::string owner = self == kTimeline ? "T" : names[self];
      log.push_back(owner + "." + memory::ReadGuestCString(f, 32) + "=" + memory::ReadGuestCString(t, 32));
    });
    // This answer decides between seven and nine labels on the fixed page.
    Fake<Cdecl, uint8_t()>(0x67CC3, [this] { return flagged; });
  }
  void Run(uint32_t index) {
    // The index counts from 0, so Run(0) reaches case 1 of the command.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunLabelCommandAt, kTimeline,
                                                            kLabelCommandNames + 24 * index, 0u, 0);
  }
  static constexpr uint32_t kTimeline = 0x7A50;
  uint32_t lookup = 0;
  uint8_t flagged = 0;
  std::map<std::string, int> missing;
  std::map<uint32_t, std::string> names;
  std::vector<std::string> log;
};

TEST_F(LabelCommandsTest, RowListAndPromptFields) {
  missing["row2"] = 1;
  Run(0);
  Run(3);
  // The missing row2 leaves a gap, and the rows after it are still written.
  EXPECT_EQ(log, (std::vector<std::string>{"row0.label=<NEW_GAME>", "row1.label=<LOAD_GAME>", "row3.label=<EXTRAS>",
                                           "row4.label=<CREDITS>", "row5.label=<QUIT>", "T.prompt0=<YES>",
                                           "T.prompt1=<NO>", "T.prompt2=<BACK>"}));
}

TEST_F(LabelCommandsTest, OptionRowsWithTheirSettings) {
  // A missing option row loses its label without ending the loop.
  missing["option1"] = 1;
  session::OptionWord = 1;
  platform::VibrationOption = 0;
  Run(1);
  EXPECT_EQ(log, (std::vector<std::string>{"option0.label=<OPTION_1>", "option2.label=<OPTION_3>",
                                           "option3.label=<OPTION_4>", "option4.label=<OPTION_5>",
                                           "option4.value=<ON>", "option5.label=<OPTION_6>", "option5.value=<OFF>"}));
  log.clear();
  session::OptionWord = 0;
  platform::VibrationOption = 1;
  Run(1);
  // With option1 missing, four labels come before the first value, so the values sit at 4 and 6 in
  // the log.
  EXPECT_EQ(log[4], "option4.value=<OFF>");
  EXPECT_EQ(log[6], "option5.value=<ON>");
}

TEST_F(LabelCommandsTest, FixedPageHasNineLabelsWithASaveDevice) {
  state::PlayerCount = 2;
  Run(2);
  // With the flag at 0 the page stops after seven labels, and two players keep the pair's own key.
  EXPECT_EQ(log, (std::vector<std::string>{"resume.label=<RESUME>", "options.label=<OPTIONS>",
                                           "controls.label=<CONTROLS>", "players.label=<TWO_PLAYERS>",
                                           "help.label=<HELP>", "quit.label=<QUIT>", "title.label=<PAUSED>"}));
  log.clear();
  state::PlayerCount = 1;
  flagged = 1;
  Run(2);
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[3], "players.label=<ONE_PLAYER>");
  EXPECT_EQ(log[7], "save.label=<SAVE>");
  EXPECT_EQ(log[8], "load.label=<LOAD>");
  log.clear();
  // A name outside the table must write nothing.
  const uint32_t unknown = AllocString("Nothing");
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunLabelCommandAt, kTimeline, unknown, 0u, 0);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace frontend
