/*
 * Runs menu commands by their index in the command name table and checks what each one does to the
 * game. The fixture replaces the routines the commands call with fakes that append one line to a
 * shared log, so a test sees which calls were made, with which values and in which order. Commands
 * that only write a global or a record are checked by reading that memory after the run. Take()
 * empties the log, so each comparison covers just the runs since the previous one.
 */
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"
#include "title/main/hero_table.h"
#include "title/script/keyed_lookup.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Wide texts are kept narrow here: the fakes of the UTF-16 routines copy bytes, so the joined
// labels read back as plain text.
class GameActionCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The last byte becomes the suffix " shown", so an expected line tells a plain assignment from
    // one made with that flag set: "record=Record Docks shown" against "count1=3".
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      L(S(n) + "=" + S(v) + (u ? " shown" : ""));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldWideTextAt, [this](uint32_t self, uint32_t n, uint32_t t) {
      EXPECT_EQ(self, kTimeline);
      L("field " + S(n) + "=" + S(t));
    });
    // Only "list" resolves to the planted field. Every other name gives 0, which is how the tests
    // reach the path where no such field exists.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindTextFieldAt, [this](uint32_t, uint32_t n, int32_t) {
      return S(n) == "list" ? field : 0u;
    });
    // The two child addresses are plain markers with no memory planted behind them. They exist so
    // that the label fake below can tell the arrows apart.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [](uint32_t, uint32_t n, int32_t) {
      return S(n) == "arrowUp" ? 0x8100u : S(n) == "arrowDown" ? 0x8200u : 0u;
    });
    // Anything other than 0x8100 is logged as the down arrow, so a wrong child would also read as
    // "down".
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfGotoLabelAt, [this](uint32_t self, uint32_t label, uint32_t) {
      L((self == 0x8100 ? "up " : "down ") + S(label));
    });
    // The list's text field is asked and scrolled.
    Fake<Thiscall, uint8_t(uint32_t)>(kSwfEditTextIsScrollableAt, [this](uint32_t t) {
      EXPECT_EQ(t, field);
      return scrollable;
    });
    // The comma expression logs first and then yields the byte the caller expects as the result.
    // The same form is used in the other fakes that both log and return.
    Fake<Thiscall, uint8_t(uint32_t)>(kSwfEditTextScrollUpAt, [this](uint32_t t) {
      EXPECT_EQ(t, field);
      return L("scroll up"), uint8_t(1);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(kSwfEditTextScrollDownAt, [this](uint32_t t) {
      EXPECT_EQ(t, field);
      return L("scroll down"), uint8_t(1);
    });
    // Shared body of both list parsers. It always writes n items: "3, 2" with n = 2 stores 3 and
    // 2, and leading spaces are dropped from each item. With numbers set the items go out as
    // 32-bit words, otherwise as texts placed stride bytes apart.
    auto parse = [](uint32_t out, int32_t n, uint32_t text, uint32_t stride, bool numbers) {
      const std::string s = memory::ReadGuestCString(text, 128);
      size_t at = 0;
      for (int32_t i = 0; i < n; ++i) {
        size_t comma = s.find(',', at);
        std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        while (!item.empty() && item[0] == ' ') item.erase(0, 1);
        if (numbers) {
          memory::Store32(out + 4 * uint32_t(i), uint32_t(std::atoi(item.c_str())));
        } else {
          memory::WriteGuestCString(out + stride * uint32_t(i), item, stride);
        }
        // After the last item the position rests at the end of the text, where substr is still
        // legal and gives an empty string. Items the text does not supply therefore become 0 or an
        // empty name.
        at = comma == std::string::npos ? s.size() : comma + 1;
      }
    };
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, [parse](uint32_t o, int32_t n, uint32_t t) {
      parse(o, n, t, 4, true);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseNameListAt, [parse](uint32_t o, int32_t n, uint32_t t) {
      parse(o, n, t, 32, false);
    });
    // Looks up a sound by name in the directory whose address SetUp plants below. An unknown name
    // gives 0, and the tests expect no sound line for it.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t n, uint32_t w) {
      EXPECT_EQ(dir, 0x5D00u);
      EXPECT_EQ(w, 1u);
      return S(n) == "click" ? soundEntry : 0u;
    });
    // The first number logged comes from the word planted at offset 4 of the sound entry: 0x6603
    // prints as 26115 in the expected line.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      L("sound " + N(s) + " " + N(e) + " " + std::to_string(v));
      return 1;
    });
    Fake<Cdecl, void(uint32_t)>(kPlayVideoAt, [this](uint32_t n) { L("video " + S(n)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(kGameSetStartRequestAt, [this](uint32_t n, int32_t e) { L("start " + S(n) + " " + N(e)); });
    Fake<Cdecl, void()>(kGameStepBackRecordAt, [this] { L("step back"); });
    // Logs both launch words as they stand at the moment of the call. The "00" at the end of the
    // expected lines thus proves that they were cleared before the launch, not after it.
    Fake<Cdecl, void(uint32_t, int32_t)>(kLaunchTitleAt, [this](uint32_t w, int32_t n) {
      L("launch " + N(w) + " " + N(n) + " " + N(FrontEndLaunchWordA) + N(FrontEndLaunchWordB));
    });
    Fake<Cdecl, void()>(0x48ABC, [this] { L("restore settings"); });
    Fake<Cdecl, void(int32_t)>(kRequestFrontEndScreenAt, [this](int32_t s) { L("screen " + N(s)); });
    Fake<Cdecl, void(int32_t, int32_t)>(kHeroSetVariantAt, [this](int32_t h, int32_t v) { L("variant " + N(h) + " " + N(v)); });
    Fake<Cdecl, void(int32_t, int32_t)>(kGameSwitchSetAt, [this](int32_t k, int32_t v) { L("switch " + N(k) + " " + N(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kLoadingDisplayShowAt, [this](uint32_t self, uint32_t r) {
      L("loading " + N(self) + " " + N(r == kActionLoadingRecord));
    });
    // Reads the member on each call, so a test can change the answer between two runs without
    // installing a new fake.
    Fake<Cdecl, uint8_t()>(kGetSessionPresetByteAt, [this] { return preset; });
    Fake<Cdecl, void(uint8_t)>(mainloop::kHeroInitAt, [this](uint8_t k) { L("init hero " + N(k)); });
    // The odd result 0x4455 makes it recognisable when the test later finds it in
    // FrontEndStorageWord.
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t, int32_t) {
      return L("request " + N(code)), 0x4455;
    });
    // Turns the slot's address back into its index, so expected lines do not depend on where the
    // slot table lies.
    Fake<Cdecl, void(uint32_t, int32_t)>(kPlayerSlotEquipPowerAt, [this](uint32_t slot, int32_t e) {
      L("equip " + N((slot - state::kPlayerSlotBase) / state::kPlayerSlotSize) + " " + N(e));
    });
    // A minimal object: its first word points to a table of routines whose third entry is the text
    // lookup. That lookup takes the key before the table but answers "table:key", so a label such
    // as "LABELS1:KEY_A" shows both what was asked for and where.
    lookup = Alloc(8);
    PlantU32(lookup, MakeVtable({0, 0, swf_testing::SwfTestEntry(3)}));
    Fake<Cdecl, uint32_t()>(script::kKeyedLookupInstanceAt, [this] { return lookup; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(swf_testing::SwfTestEntry(3), [this](uint32_t, uint32_t k, uint32_t t) {
      return AllocString(S(t) + ":" + S(k));
    });
    auto copy = [](uint32_t to, uint32_t from) { memory::WriteGuestCString(to, memory::ReadGuestCString(from, 128), 256); };
    // Reads the target back and rewrites it whole, so the target must already hold a terminated
    // text, normally from one of the copy routines.
    auto append = [](uint32_t to, uint32_t from) {
      memory::WriteGuestCString(to, memory::ReadGuestCString(to, 256) + memory::ReadGuestCString(from, 128), 256);
    };
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, copy);
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, copy);
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A24C, append);
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A275, append);
    SoundPackDirectory = 0x5D00;
    soundEntry = Alloc(12);
    PlantU32(soundEntry + 4, 0x6603);
    // The two colours differ on purpose: only then can the test see that a command copied
    // textColor over currentColor.
    field = Alloc(sizeof(SwfEditText));
    memory::Ref<SwfEditText>(field).textColor = 0xFF102030;
    memory::Ref<SwfEditText>(field).currentColor = 0x11111111;
  }
  static std::string N(int64_t v) { return std::to_string(v); }
  // A null address reads as "<null>" in the log instead of being followed.
  static std::string S(uint32_t at) { return at ? memory::ReadGuestCString(at, 128) : std::string("<null>"); }
  void L(const std::string& s) { log.push_back(s); }
  // Index counts from 0 in a table of names 24 bytes apart. The text argument and the number are
  // passed separately, so a test that needs both must give both; a null argument is passed as
  // address 0.
  void Run(uint32_t index, const char* argument, int32_t n = 0) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunGameActionCommandAt, kTimeline,
                                                            kGameActionCommandNames + 24 * index,
                                                            argument ? AllocString(argument) : 0u, n);
  }
  // Hands over the lines gathered so far and leaves the log empty.
  std::vector<std::string> Take() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }

  static constexpr uint32_t kTimeline = 0x7A70;
  uint32_t lookup = 0, soundEntry = 0, field = 0;
  uint8_t scrollable = 0, preset = 0;
  std::vector<std::string> log;
};

TEST_F(GameActionCommandsTest, FlagsSoundsVideosAndRequests) {
  Run(0, nullptr);
  EXPECT_EQ(GameMenuFlagByte, 1);
  Run(7, nullptr);
  EXPECT_EQ(GameMenuFlagByte, 0);
  Run(1, "click");
  Run(1, "missing");
  Run(2, "intro");
  // Each of these names holds a slash, a backslash, a colon or "..". None may reach the video
  // routine, so the expected log has the single line "video intro".
  for (const char* escaping : {"..\\..\\x", "C:x", "media/x", "a\\b", ".."}) Run(2, escaping);
  // The name begins with a digit but must arrive whole: the expected line is "start 5level 5",
  // with the 5 at the end coming from the number argument.
  Run(3, "5level", 5);
  Run(8, nullptr);
  // Starts from a real port so that the -1 read afterwards can only come from the command.
  FrontEndActivePort = 2;
  Run(9, nullptr);
  EXPECT_EQ(FrontEndActivePort, -1);
  Run(10, nullptr);
  EXPECT_EQ(FrontEndLoadGameRequested, 1);
  Run(32, nullptr);
  Run(5, nullptr);  // does nothing
  Run(20, nullptr, 77);
  EXPECT_EQ(FrontEndMenuWord, 77);
  Run(27, nullptr);
  EXPECT_EQ(FrontEndStorageWord, 0x4455);
  EXPECT_EQ(Take(), (std::vector<std::string>{"sound 26115 0 " + std::to_string(1.0f), "video intro", "start 5level 5",
                                              "restore settings", "screen -1", "screen -1", "request 9"}));
}

// Three states in turn: neither word set gives 0, only B set gives 0x22 = 34, and both set gives
// A, 0x11 = 17. B has to be planted again for the third run because the second one cleared it.
TEST_F(GameActionCommandsTest, LaunchTakesTheFirstSetWordAndClearsBoth) {
  Run(6, nullptr, 4);
  FrontEndLaunchWordB = 0x22;
  Run(6, nullptr, 5);
  FrontEndLaunchWordA = 0x11;
  FrontEndLaunchWordB = 0x22;
  Run(6, nullptr, 6);
  EXPECT_EQ(Take(), (std::vector<std::string>{"launch 0 4 00", "launch 34 5 00", "launch 17 6 00"}));
}

TEST_F(GameActionCommandsTest, RecordVariantsAndSwitches) {
  // The name and the two counters come back as three variables, but only after the "step back"
  // line: the record is stepped back first and its values are shown afterwards.
  memory::WriteGuestCString(kGameCurrentRecordName, "Docks", 32);
  memory::Store32(kGameCounters, 3);
  memory::Store32(kGameCounters + 4, 8);
  Run(4, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"step back", "record=Record Docks shown", "count1=3", "count2=8"}));
  for (int h = 0; h < 7; ++h) {
    auto& r = memory::Ref<state::HeroRecord>(state::HeroTableRecords + 120 * uint32_t(h));
    // byteB gets values from 0xA0 up that appear nowhere in the expected lines, which shows that
    // the variant is not read from it. A byteC of 255 means no variant is chosen and the hero's
    // own index is shown, so hero 3 gives 3, while hero 2 shows its stored 5.
    r.byteB = uint8_t(0xA0 + h);
    r.byteC = h == 2 ? 5 : 255;
  }
  Run(14, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"variant0=0", "variant1=1", "variant2=5", "variant3=3", "variant4=4",
                                              "variant5=5", "variant6=6"}));
  // While the number text is "11", a variant for hero 3 is refused and leaves no line, but hero 4
  // goes through. With "10" the same request for hero 3 is accepted. StateHeroes makes the same
  // exception for hero 3.
  memory::WriteGuestCString(kGameNumberText, "11", 16);
  Run(15, "3, 2");
  Run(15, "4, 255");
  memory::WriteGuestCString(kGameNumberText, "10", 16);
  Run(15, "3, 2");
  Run(16, "23, 1");
  EXPECT_EQ(Take(), (std::vector<std::string>{"variant 4 255", "variant 3 2", "switch 23 1"}));
}

TEST_F(GameActionCommandsTest, LoadingDisplayPlayersAndPowers) {
  Run(18, nullptr, 1);
  EXPECT_EQ(FrontEndLoadingDisplay, 1);
  Run(18, nullptr, 0);
  EXPECT_EQ(FrontEndLoadingDisplay, 0);
  // Command 19 gets no number here; the display follows the preset byte, 1 switching it on and 0
  // switching it off.
  preset = 1;
  Run(19, nullptr);
  EXPECT_EQ(FrontEndLoadingDisplay, 1);
  preset = 0;
  Run(19, nullptr);
  EXPECT_EQ(FrontEndLoadingDisplay, 0);
  Run(21, "1, 2");
  EXPECT_EQ(state::PlayerCount, 2);
  EXPECT_EQ(GameSetupOption, 3);
  // Players are numbered from 1 in the command and from 0 in memory, so 2 is stored as 1, in both
  // menu player words.
  Run(22, nullptr, 2);
  EXPECT_EQ(GameMenuPlayer, 1);
  EXPECT_EQ(GameSecondMenuPlayer, 1);
  // Both numbers count from 1 here as well: "2, 3" reaches the equip routine as slot 1 and power
  // 2.
  Run(33, "2, 3");
  EXPECT_EQ(Take(), (std::vector<std::string>{"loading 1955104 1", "busy=1", "busy=", "init hero 0", "screen -1",
                                              "equip 1 2"}));
}

TEST_F(GameActionCommandsTest, FieldsLabelsAndScrollArrows) {
  // The 7 has to come from the text, since the number argument is 0 in this run.
  Run(23, "list, 7");
  EXPECT_EQ(memory::Ref<SwfEditText>(field).changed, 7);
  // There is no field of this name, so the run must end without a log line.
  Run(23, "other, 9");
  // Commands 17 and 28 differ in the table they search, LABELS1 against LABELS2. Command 29 puts
  // its second item and a space before the label, and its fourth item does not show in the result.
  Run(17, "title, KEY_A");
  Run(28, "title, KEY_B");
  Run(29, "score, Points, KEY_C, x");
  Run(30, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"field title=LABELS1:KEY_A", "field title=LABELS2:KEY_B",
                                              "field score=Points LABELS1:KEY_C",
                                              "field summary=LABELS1:SUMMARY_A0LABELS1:SUMMARY_B0"}));
  Run(24, "list");  // cannot scroll: both arrows hide
  // From here the field reports that it can scroll. The expected lines place the scroll before the
  // arrow change, and the run with "nothing" adds no line at all.
  scrollable = 1;
  Run(25, "list");
  Run(26, "list");
  Run(26, "nothing");
  EXPECT_EQ(Take(), (std::vector<std::string>{"up hide", "down hide", "scroll up", "up show", "scroll down",
                                              "up show"}));
  Run(31, "list");
  EXPECT_EQ(memory::Ref<SwfEditText>(field).currentColor, 0xFF102030u);
  // Run() can only name entries of the table, so a name outside it is passed by a direct call. It
  // must leave the log empty.
  const uint32_t unknown = AllocString("Nothing");
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunGameActionCommandAt, kTimeline, unknown, 0u, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(GameActionCommandsTest, UpgradeSetsTheNamedStepAndRebuildsStatsAndTexts) {
  // The fakes below capture these by reference, so assigning to them later in the test changes the
  // counts that the next run sees.
  int32_t equipped = 2, inSlot = 3;
  // Swaps the two players, so that code using a player number where a slot number is needed would
  // read the wrong record.
  Fake<Cdecl, int32_t(int32_t)>(hero::kGetPlayerPortAt, [](int32_t p) { return 1 - p; });
  Fake<Cdecl, int32_t(int32_t)>(hero::kCountEquippedPowersAt, [&](int32_t p) { return L("count " + N(p)), equipped; });
  Fake<Cdecl, int32_t(uint32_t)>(hero::kCountPlayerSlotPowersAt, [&](uint32_t slot) {
    return L("slot count " + N((slot - hero::PlayerSlotAddress(0)) / sizeof(hero::PlayerSlot))), inSlot;
  });
  Fake<Cdecl, int32_t(int32_t)>(hero::kRecomputePlayerStatsAt, [this](int32_t p) { return L("stats " + N(p)), 0; });
  Fake<guest::Stdcall, void(int32_t, int32_t)>(state::kHeroSetLevelAt, [this](int32_t h, int32_t l) {
    L("level " + N(h) + " " + N(l));
  });
  Fake<Cdecl, uint32_t(int32_t, int32_t)>(kHeroStatTextNextAt, [this](int32_t h, int32_t s) {
    return AllocString("next" + N(h) + "/" + N(s));
  });
  // Stat 7 has no second text. A result of 0 must make the command leave out the statAfterNext
  // variable.
  Fake<Cdecl, uint32_t(int32_t, int32_t)>(kHeroStatTextAfterNextAt, [this](int32_t h, int32_t s) {
    return s == 7 ? 0u : AllocString("after" + N(h) + "/" + N(s));
  });
  state::HeroRecord& record =
      memory::Ref<state::HeroRecord>(state::HeroTableRecords + sizeof(state::HeroRecord) * 6);
  record.level = 9;
  GameMenuPlayer = 1;
  // The five numbers are hero, sub-record, pair, element and value: this writes 5 to
  // subRecords[2].pairs[4][1]. The other element of the pair is checked to be still 0. The
  // expected "level 6 9" shows the hero's present level being set again.
  Run(11, "6, 2, 4, 1, 5");
  EXPECT_EQ(record.subRecords[2].pairs[4][1], 5);
  EXPECT_EQ(record.subRecords[2].pairs[4][0], 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"count 1", "slot count 1", "stats 1", "level 6 9", "statNext=next6/2",
                                              "statAfterNext=after6/2"}));
  // Sub-record 8 is the highest one accepted; the list further down shows 9 being refused.
  Run(11, "6, 8, 0, 0, 3");
  EXPECT_EQ(record.subRecords[8].pairs[0][0], 3);
  Take();
  equipped = 0;  // no powers: the player's stats are left
  Run(11, "6, 7, 0, 0, 2");
  // No text after next for stat 7.
  EXPECT_EQ(Take(), (std::vector<std::string>{"count 1", "slot count 1", "level 6 9", "statNext=next6/7"}));
  // Each line breaks exactly one limit: hero 15, hero -1, sub-record 9, pair 5 and element 2. A
  // refused line must cause no call at all, hence the empty log.
  for (const char* bad : {"15, 0, 0, 0, 1", "-1, 0, 0, 0, 1", "6, 9, 0, 0, 1", "6, 0, 5, 0, 1", "6, 0, 0, 2, 1"}) {
    Run(11, bad);
    EXPECT_TRUE(Take().empty()) << bad;
  }

  // The upgrade view's count and value, with the texts of the chosen stat for the menu
  // player's hero (player 1 plays on slot 0 here).
  memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(0)).heroIndex = 6;
  // This word is the chosen stat: it is shown as the count and also picks the texts, so 3 leads to
  // "next6/3" for hero 6.
  FrontEndMenuWord = 3;
  Run(12, nullptr);
  Run(13, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"upgradeCount=3", "statNext=next6/3", "statValue=9",
                                              "statAfterNext=after6/3"}));
  // With no hero in the slot there is no stat to describe, so just the count is set.
  memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(0)).heroIndex = -1;
  Run(12, nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"upgradeCount=3"});
}

}  // namespace
}  // namespace frontend
