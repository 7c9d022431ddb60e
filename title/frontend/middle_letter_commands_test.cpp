/*
 * Runs the middle-letter commands through their guest entry address and checks game words and one
 * ordered log. SetUp puts in fakes whose replies come mostly from the fixture's fields, so a test
 * sets a field, calls Run and compares. Because variables and service calls share the log, an
 * expected list also fixes their order, such as the stage commit coming before the stage text.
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
#include "title/frontend/swf_records.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The middle-letter commands with the game's services faked; variables and service calls are
// logged in one list.
class MiddleLetterCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindTextFieldAt, [this](uint32_t self, uint32_t n, int32_t id) {
      EXPECT_EQ(self, kTimeline);
      EXPECT_EQ(id, 0);  // any field of that name
      return memory::ReadGuestCString(n, 64) == "score" ? field : 0u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      // The last argument is nonzero for the stage text and zero for yes-or-no answers, so the
      // suffix tells the two kinds apart.
      L(memory::ReadGuestCString(n, 64) + "=" + memory::ReadGuestCString(v, 64) + (u ? " shown" : ""));
    });
    // Comma-separated numbers; a list shorter than asked repeats its last value.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, [](uint32_t out, int32_t n, uint32_t text) {
      const std::string s = memory::ReadGuestCString(text, 64);
      size_t at = 0;
      int32_t v = 0;
      for (int32_t i = 0; i < n; ++i) {
        // After the last number, at is the text's size plus one, so reading stops and v keeps its
        // value: "1" asked for two numbers gives 1 and 1.
        if (at <= s.size()) {
          v = std::atoi(s.c_str() + at);
          const size_t comma = s.find(',', at);
          at = comma == std::string::npos ? s.size() + 1 : comma + 1;
        }
        memory::Store32(out + 4 * uint32_t(i), uint32_t(v));
      }
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      L("request " + std::to_string(code) + " " + std::to_string(a) + " " + std::to_string(b));
      return queued;
    });
    Fake<Cdecl, uint8_t()>(kHasFixedTextPrefixAt, [this] { return prefix; });
    Fake<Cdecl, uint8_t(int32_t, int32_t)>(kHeroIsVariantUnlockedAt, [this](int32_t h, int32_t k) {
      L("unlocked? " + std::to_string(h) + " " + std::to_string(k));
      // Variant 0 is open for any hero and hero 4 has every variant open, so hero 5 with variant 2
      // is a closed case.
      return uint8_t(k == 0 || h == 4);
    });
    Fake<Cdecl, uint8_t()>(kFindSaveOnDevicesAt, [this] { return found; });
    Fake<Cdecl, void()>(kGameResetSaveMarkerAt, [this] { L("reset marker"); });
    Fake<Cdecl, void(int32_t, uint8_t)>(kSaveStartOperationAt, [this](int32_t slot, uint8_t mode) {
      L("operation " + std::to_string(slot) + " " + std::to_string(mode));
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return status; });
    Fake<Cdecl, void()>(0x1B408, [this] { L("archive"); });
    Fake<Cdecl, uint32_t()>(0x1B485, [this] { return stageName; });
    field = Alloc(sizeof(SwfEditText));
    // A start value different from the highlight colour, so that an unwanted write would show.
    memory::Ref<SwfEditText>(field).currentColor = 0x11223344;
    stageName = AllocString("");
  }
  void L(const std::string& s) { log.push_back(s); }
  // The index counts from zero while the command's cases count from one: Run(9) reaches case 10.
  // The number n is passed on its own and is not taken from the argument text, so a test must give
  // both where both matter. A null argument becomes address 0.
  void Run(uint32_t index, const char* argument, int32_t n = 0) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunMiddleLetterCommandAt, kTimeline,
                                                            kMiddleLetterCommandNames + 24 * index,
                                                            argument ? AllocString(argument) : 0u, n);
  }

  static constexpr uint32_t kTimeline = 0x7A30;
  uint32_t field = 0, stageName = 0;
  int32_t queued = 0;
  uint8_t prefix = 0, found = 0, status = 0;
  std::vector<std::string> log;
};

TEST_F(MiddleLetterCommandsTest, HighlightAndPlayerSetUp) {
  // Neither a field name that is not found nor a missing argument may change the colour.
  Run(0, "other");
  Run(0, nullptr);
  EXPECT_EQ(memory::Ref<SwfEditText>(field).currentColor, 0x11223344u);
  Run(0, "score");
  EXPECT_EQ(memory::Ref<SwfEditText>(field).currentColor, 0xFFD9B500u);
  Run(1, "0,1");
  EXPECT_EQ(state::PlayerCount, 1);
  EXPECT_EQ(GameSetupOption, 2);
  // Only one number is given for two values; the fake repeats the 1, and adding one makes both
  // words 2.
  Run(1, "1");
  EXPECT_EQ(state::PlayerCount, 2);
  EXPECT_EQ(GameSetupOption, 2);
  EXPECT_TRUE(log.empty());
}

TEST_F(MiddleLetterCommandsTest, YesAndNoAnswers) {
  // Any nonzero reply must come out as a plain yes: 0x4000 here, and 3 for the status further
  // down.
  queued = 0x4000;
  Run(2, nullptr);
  queued = 0;
  Run(2, nullptr);
  prefix = 1;
  Run(3, nullptr);
  Run(4, "0, 4, 2");
  Run(4, "1, 5, 2");
  Run(4, "1, 5, 0");
  Run(5, nullptr);
  Run(6, nullptr);
  FrontEndWideScreen = 1;
  Run(8, nullptr);
  status = 3;
  Run(11, nullptr);
  // The notice counts as open while Done is 0, so a 1 must produce the no answer.
  FrontEndSaveNoticeDone = 1;
  Run(12, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"request 20 0 0", "saving=1", "request 20 0 0", "saving=", "hasPrefix=1",
                                           "unlocked? 4 2", "variantOpen1=1", "unlocked? 5 2", "variantOpen2=",
                                           "unlocked? 5 0", "variantOpen2=1", "configured=", "answer=", "wide=1",
                                           "memoryStatus=1", "noticeOpen="}));
}

TEST_F(MiddleLetterCommandsTest, SaveFoundAndSaveOperations) {
  Run(7, nullptr);
  found = 1;
  Run(7, nullptr);
  // Leftovers of an earlier operation, which the next start has to clear.
  FrontEndSaveNoticeDone = 1;
  FrontEndSaveNoticeResult = 9;
  Run(9, "3", 3);
  EXPECT_EQ(FrontEndSaveNoticePending, 1);
  EXPECT_EQ(FrontEndSaveNoticeDone, 0);
  EXPECT_EQ(FrontEndSaveNoticeResult, 0);
  EXPECT_EQ(FrontEndSaveSlotChoice, 3);
  // Command 10 leaves the restore flag alone; command 11 below is the one that sets it.
  EXPECT_EQ(GameRestoreFlag, 0);
  Run(10, "4", 4);
  EXPECT_EQ(GameRestoreFlag, 1);
  EXPECT_EQ(FrontEndSaveSlotChoice, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"saveFound=", "saveFound=1", "reset marker", "operation 3 0",
                                           "operation 4 1"}));
}

TEST_F(MiddleLetterCommandsTest, NextStageNamesTheStageInBoundedText) {
  Run(13, nullptr);
  memory::WriteGuestCString(stageName, "Tower", 16);
  Run(13, nullptr);
  // Of these 26 letters the command reads 16, so the text ends at P. With the six characters of
  // "STAGE " it is 22 long, which means the limit on the name cuts it here and not the size of the
  // text buffer.
  memory::WriteGuestCString(stageName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 32);
  Run(13, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"archive", "stage=FINAL shown", "archive", "stage=STAGE Tower shown",
                                           "archive", "stage=STAGE ABCDEFGHIJKLMNOP shown"}));
  // A name outside the table must set no variable and call none of the logged services.
  const uint32_t unknown = AllocString("Nothing");
  log.clear();
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunMiddleLetterCommandAt, kTimeline, unknown, 0u, 1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace frontend
