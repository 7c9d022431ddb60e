/*
 * Checks the game-state commands that depend on players, hero records, text tables, save slots and
 * child clips. SetUp installs fakes that answer from fixture fields such as ports, powers,
 * children and tableKeys, while hero and slot records are written straight into guest memory. A
 * test arranges these, calls Run with a command number and an optional argument, and compares the
 * log. Take empties that log, so lines not taken would carry over into the next comparison.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_testing.h"
#include "title/hero/hero_variants.h"
#include "title/hero/player_slots.h"
#include "title/main/hero_table.h"
#include "title/platform/save_device.h"
#include "title/script/keyed_lookup.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The player, list and view commands of the game-state export routine. Every fake logs what
// it is asked, so a test reads the commands' effects in order. Wide texts are kept narrow:
// the fakes of the UTF-16 routines copy bytes.
class GameStateViewsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt,
                                                               [this](uint32_t self, uint32_t n, uint32_t v, uint8_t u) {
      EXPECT_EQ(self, kTimeline);
      L(S(n) + "=" + S(v) + (u ? " shown" : ""));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldTextAt, [this](uint32_t self, uint32_t n, uint32_t t) {
      L(Who(self) + "field " + S(n) + "=" + S(t));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldWideTextAt, [this](uint32_t self, uint32_t n, uint32_t t) {
      L(Who(self) + "wide " + S(n) + "=" + S(t));
    });
    // A child's address encodes its position in children, not the number in its name. With
    // {"row1", "row0"}, row0 is found at kChildBase + 0x100 and Who logs it as child1. A name that
    // is not listed gives 0, the missing child.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [this](uint32_t self, uint32_t n, int32_t id) {
      EXPECT_EQ(self, kTimeline);
      EXPECT_EQ(id, 0);
      const std::string name = S(n);
      for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == name) return kChildBase + 0x100 * uint32_t(i);
      }
      return 0u;
    });
    Fake<Cdecl, int32_t(int32_t)>(hero::kGetPlayerPortAt, [this](int32_t p) { return ports[size_t(p & 1)]; });
    // Any address other than the two player slots answers -99, so a count taken from the wrong
    // slot shows up in the log.
    Fake<Cdecl, int32_t(uint32_t)>(hero::kCountPlayerSlotPowersAt, [this](uint32_t slot) {
      return slot == hero::PlayerSlotAddress(0) ? powers[0] : slot == hero::PlayerSlotAddress(1) ? powers[1] : -99;
    });
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(hero::kGetEquippedPowerDescriptorAt, [this](int32_t player, int32_t e) {
      const uint32_t d = Alloc(600);
      // The name sits 260 bytes into the descriptor, where the command must read it; the two
      // numbers in it are the arguments of the call, so pow11 means player argument 1, entry 1.
      memory::WriteGuestCString(d + 260, "pow" + N(player) + N(e), 32);
      return d;
    });
    Fake<Cdecl, bool(int32_t)>(hero::kIsPlayerSlotAiDrivenAt, [this](int32_t p) { return aiDriven[size_t(p & 1)]; });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t object) {
      // An object that is neither character gets a mask with every bit set, including the 0x800000
      // that holds a hero out of play.
      return object == kCharacterA ? maskA : object == kCharacterB ? maskB : ~0ull;
    });
    // The comma expression logs the call first and then returns 17, so the log also proves that
    // the lookup came before the write of its result.
    Fake<Cdecl, int32_t(uint32_t)>(kFindTextListIndexAt, [this](uint32_t n) { return L("list index " + S(n)), 17; });
    // The text database: entry count (slot 19) and entry keys (slot 23) of the table whose key
    // record it is given; the keyed lookup's record holds the table name's length.
    const uint32_t db = Alloc(8);
    // The other table slots stay 0; only the entry count and the entry key can be called through
    // this object.
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(0),
                             0, 0, 0, swf_testing::SwfTestEntry(1)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t name) {
      // Storing the name itself in the record lets the later count and key fakes tell which table
      // is meant. The field is 8 bytes, enough for MOVIES or HEROES with the closing zero.
      memory::WriteGuestCString(record, S(name), 8);
      return record;
    });
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(0), [this, db](uint32_t self, uint32_t key) {
      EXPECT_EQ(self, db);
      return L("count " + S(key)), int32_t(tableKeys.size());
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(swf_testing::SwfTestEntry(1), [this](uint32_t, uint32_t key, int32_t i) {
      // The at() call rejects an index outside tableKeys, so a command that reads past the
      // reported count does not pass unnoticed.
      return AllocString(S(key) + "." + tableKeys.at(size_t(i)));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this](uint32_t t, uint32_t r, uint32_t k) {
      // The result spells out its three arguments, so a swapped table, row or column changes the
      // text. The square or angle brackets around it in the expected lines are not added here.
      return AllocString("(" + S(t) + " " + S(r) + " " + S(k) + ")");
    });
    lookup = Alloc(8);
    PlantU32(lookup, MakeVtable({0, 0, swf_testing::SwfTestEntry(3)}));
    Fake<Cdecl, uint32_t()>(script::kKeyedLookupInstanceAt, [this] { return lookup; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(swf_testing::SwfTestEntry(3), [this](uint32_t self, uint32_t k, uint32_t t) {
      EXPECT_EQ(self, lookup);
      // HERO_0 has no text, which lets a test cover a save slot without a second hero; other keys
      // come back as table and key, such as SAVES:HERO_3.
      return S(k) == "HERO_0" ? 0u : AllocString(S(t) + ":" + S(k));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, [](uint32_t to, uint32_t from) {
      memory::WriteGuestCString(to, memory::ReadGuestCString(from, 128), 256);
    });
    Fake<Cdecl, int32_t()>(kGameFirstClearMarkerBitAt, [this] { return markers; });
    Fake<Cdecl, int32_t(int32_t)>(hero::kGetHeroVariantAt, [this](int32_t h) { return L("variant of " + N(h)), 6; });
    Fake<Cdecl, uint8_t()>(kFindSaveOnDevicesAt, [this] { return L("find save"), found; });
    Fake<Cdecl, void()>(kGameResetSaveMarkerAt, [this] { L("reset marker"); });
    // Changes the hero record in guest memory, as the command reads the next level and points from
    // there: level 6 with 40 points becomes 7 and 140.
    Fake<Cdecl, void(int32_t)>(kHeroApplyLevelStepAt, [this](int32_t h) {
      L("level step " + N(h));
      Hero(h).level = uint8_t(Hero(h).level + 1);
      Hero(h).points += 100;
    });
  }
  static std::string N(int64_t v) { return std::to_string(v); }
  // A zero address is logged as "<null>" instead of being read, so a null text differs from an
  // empty one.
  static std::string S(uint32_t at) { return at ? memory::ReadGuestCString(at, 128) : std::string("<null>"); }
  std::string Who(uint32_t self) const {
    return self == kTimeline ? "" : "child" + N((self - kChildBase) / 0x100) + " ";
  }
  void L(const std::string& s) { log.push_back(s); }
  void Run(uint32_t command, int32_t n = 0) {
    // Commands count from 1 here, unlike in GameStateCommandsTest: Run(2) starts the second table
    // entry, which is index 1 there. The argument n is the entry or slot number for the commands
    // that use one.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunGameStateCommandAt, kTimeline,
                                                            kGameStateCommandNames + 24 * (command - 1), 0u, n);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }
  static state::HeroRecord& Hero(int32_t h) {
    // The reference points into guest memory, so a write through it is what the command sees. The
    // size of HeroRecord must match the spacing of the guest table, or every hero after the first
    // is misplaced.
    return memory::Ref<state::HeroRecord>(state::HeroTableRecords + sizeof(state::HeroRecord) * uint32_t(h));
  }
  static hero::PlayerSlot& Slot(int32_t i) { return memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(i)); }

  static constexpr uint32_t kTimeline = 0x7A90;
  static constexpr uint32_t kChildBase = 0x9100;
  static constexpr uint32_t kCharacterA = 0xC100, kCharacterB = 0xC200;
  // Indexed by player, giving the slot that player uses; powers is indexed by slot instead. With
  // ports {1, 0}, the first player gets powers[1].
  std::vector<int32_t> ports = {0, 1};
  std::vector<int32_t> powers = {0, 0};
  std::vector<bool> aiDriven = {false, false};
  uint64_t maskA = 0, maskB = 0;
  std::vector<std::string> children;
  // One key list serves every table, since the key fake puts the table's name in front.
  std::vector<std::string> tableKeys;
  int32_t markers = 0;
  uint8_t found = 0;
  uint32_t lookup = 0;
  std::vector<std::string> log;
};

TEST_F(GameStateViewsTest, PlayersHeroesPowersAndUpgradeSteps) {
  state::PlayerCount = 2;
  GameSetupOption = 3;
  GamePartyOption = 1;
  GameMenuFlagByte = 0;
  ports = {1, 0};  // the first player plays on the second slot
  Slot(1).heroIndex = 4;
  Slot(1).hero = kCharacterA;
  Slot(0).heroIndex = 7;
  Slot(0).hero = kCharacterB;
  powers = {0, 2};
  Hero(4).points = 1234;
  Hero(7).points = 55;
  // A step reads (first - 1) * 10 + second, but 0 if first is 1 or second is 0. So {3, 2} gives 22
  // and {7, 7} gives 67, while {1, 5} and {2, 0} both give 0.
  Hero(4).subRecords[0] = {1, {{3, 2}, {1, 5}, {2, 0}, {7, 7}, {2, 1}}};
  Hero(4).subRecords[1] = {0, {{3, 2}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}};  // not present: all 0
  Run(2);
  EXPECT_EQ(GameMenuFlagByte, 1);
  // The code values 4 + 80 = 84 and 7 + 80 = 87 are written as the characters T and W. The powers
  // lines show the count plus 4, so 2 powers read 6 and none read 4.
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "players=2", "setup=3", "party=23", "list index START", "listIndex=17",
                        // first player: hero 4 on slot 1, code 4 + 80
                        "player1=4", "player1Code=T", "heroWord1=1234", "powers1=6 shown", "power1_0=pow10",
                        "step1_0_0=22", "step1_0_1=0", "step1_0_2=0", "step1_0_3=67", "step1_0_4=11",
                        "power1_1=pow11", "step1_1_0=0", "step1_1_1=0", "step1_1_2=0", "step1_1_3=0", "step1_1_4=0",
                        // second player: hero 7 on slot 0, no powers
                        "player2=7", "player2Code=W", "heroWord2=55", "powers2=4 shown", "lastPlayer=2"}));

  // The game's party value 2 leaves the flag byte alone.
  GameMenuFlagByte = 0;
  GamePartyOption = 2;
  Run(2);
  EXPECT_EQ(GameMenuFlagByte, 0);
}

TEST_F(GameStateViewsTest, LastPlayerIsTheLastWhoseHeroIsInPlayAndPadDriven) {
  ports = {0, 1};
  Slot(0).heroIndex = 1;
  Slot(1).heroIndex = 2;
  struct Case {
    uint32_t heroA, heroB;
    uint64_t maskA, maskB;
    bool aiA, aiB;
    const char* expected;
  };
  // Only bit 0x800000 takes a hero out of play; the row with its neighbour 0x400000 shows that
  // other bits do not count. When no player qualifies, the answer falls back to 1.
  const Case cases[] = {
      {kCharacterA, kCharacterB, 0, 0, false, false, "lastPlayer=2"},
      {kCharacterA, 0, 0, 0, false, false, "lastPlayer=1"},  // one player taking part
      {0, kCharacterB, 0, 0, false, false, "lastPlayer=2"},
      {kCharacterA, kCharacterB, 0, 0x800000, false, false, "lastPlayer=1"},  // held out of play
      {kCharacterA, kCharacterB, 0, 0x400000, false, false, "lastPlayer=2"},
      {kCharacterA, kCharacterB, 0, 0, false, true, "lastPlayer=1"},  // driven by the partner
      {0, 0, 0, 0, false, false, "lastPlayer=1"},                       // none
      {kCharacterA, kCharacterB, 0x800000, 0x800000, false, false, "lastPlayer=1"},
  };
  for (const Case& k : cases) {
    Slot(0).hero = k.heroA;
    Slot(1).hero = k.heroB;
    maskA = k.maskA;
    maskB = k.maskB;
    aiDriven = {k.aiA, k.aiB};
    Run(2);
    // lastPlayer is the command's final line, so back() finds it whatever the players wrote
    // before, and Take clears the log for the next case.
    EXPECT_EQ(Take().back(), k.expected) << k.heroA << " " << k.heroB << " " << k.maskB << " " << k.aiB;
  }
}

TEST_F(GameStateViewsTest, TextDatabaseListsCountsRowsAndVariant) {
  tableKeys = {"a", "b", "c"};
  Run(4);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "count MOVIES", "listCount=3", "listKey0=MOVIES.a", "listText0=[(MOVIES MOVIES.a name)]",
                        "listKey1=MOVIES.b", "listText1=[(MOVIES MOVIES.b name)]", "listKey2=MOVIES.c",
                        "listText2=[(MOVIES MOVIES.c name)]"}));

  // Rows from entry 1: row 0 shows entry b, row 1 entry c; a row without its child is skipped.
  children = {"row1", "row0"};
  // The argument is the first entry to show, and rows are filled from row0 upwards. Since row0 is
  // second in children, entry b is logged under child1.
  Run(13, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"count ROWS", "child1 field label=<(ROWS ROWS.b text)>",
                                              "child0 field label=<(ROWS ROWS.c text)>"}));
  children = {"row0"};
  Run(13, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"count ROWS", "child0 field label=<(ROWS ROWS.b text)>"}));
  Run(13, 3);  // past the last entry
  EXPECT_EQ(Take(), std::vector<std::string>{"count ROWS"});
  // Twelve entries and eleven children leave both lists longer than a page, so only the limit of
  // ten rows can stop the output.
  tableKeys.assign(12, "k");
  children.clear();
  for (int i = 0; i < 11; ++i) children.push_back("row" + N(i));
  Run(13, 0);
  EXPECT_EQ(Take().size(), 11u);  // the count, then ten rows at most

  // The hero count table, and the variant of the hero named by the fixed key (hero 3).
  tableKeys = {"x", "y"};
  Run(12);
  EXPECT_EQ(Take(), (std::vector<std::string>{"count HEROES", "heroCount=2", "variant of 3", "variant=6"}));
}

TEST_F(GameStateViewsTest, ListPageShowsUpToEightStartNamesFromTheGivenEntry) {
  for (int i = 0; i < kGameStartNameCount; ++i) {
    memory::WriteGuestCString(kGameStartNames + kGameStartNameBytes * uint32_t(i), "lvl" + N(i), kGameStartNameBytes);
  }
  // With the marker value at 5 the page stops after entry 4, so a start at 2 shows entries 2, 3
  // and 4 although more names are stored.
  markers = 5;
  children = {"item0", "item2", "item1"};
  Run(10, 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"child0 wide label=LEVELS:lvl2", "child2 wide label=LEVELS:lvl3",
                                              "child1 wide label=LEVELS:lvl4"}));
  markers = 48;
  children.clear();
  for (int i = 0; i < 9; ++i) children.push_back("item" + N(i));
  // From entry 30 there are 18 names left and nine children to hold them, so the eight lines come
  // from the page limit. From 45 only entries 45, 46 and 47 remain.
  Run(10, 30);
  EXPECT_EQ(Take().size(), 8u);
  Run(10, 45);  // the list ends at its 48th entry
  EXPECT_EQ(Take().size(), 3u);
  Run(10, -1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(GameStateViewsTest, SaveSlotViewsFindAndLevelUp) {
  platform::SaveSlot& slot = platform::SaveSlotAt(2);
  memory::WriteGuestCString(platform::SaveSlotAddress(2), "Halvern2", 16);
  slot.playerOneHero = 3;
  slot.playerTwoHero = 0;  // no label: that field is left
  FrontEndSaveSlot = 2;
  Run(22, 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"wide slotState=SAVES:SLOT_USED", "wide slotName=Halvern2",
                                              "wide slotPart1=SAVES:HERO_3", "wide slotSpace=SAVES:FREE_SPACE",
                                              "saveSlot=2"}));
  // A stored name alone does not make a slot count as used: this one has a name and still reads as
  // free.
  memory::WriteGuestCString(platform::SaveSlotAddress(4), "Other", 16);
  Run(22, 4);
  EXPECT_EQ(Take().front(), "wide slotState=SAVES:SLOT_FREE");
  // Slot numbers outside the valid range write nothing, not even empty fields; 6 is already too
  // high.
  for (int n : {-1, 6, 400}) {
    Run(22, n);
    EXPECT_TRUE(Take().empty()) << n;
  }
  Run(23);
  EXPECT_EQ(Take(), (std::vector<std::string>{"field slotState=", "field slotName=", "field slotPart1=",
                                              "field slotPart2=", "field slotSpace="}));

  // The slot number is shown counting from 1, so slot 2 reads SLOT 3. The marker is reset whether
  // or not a save is found.
  found = 1;
  Run(24);
  EXPECT_EQ(Take(), (std::vector<std::string>{"saveSlot=2", "slotText=SLOT 3", "slotNamed=1", "find save",
                                              "saveFound=1", "reset marker"}));
  FrontEndSaveSlot = 4;
  found = 0;
  Run(24);
  EXPECT_EQ(Take(), (std::vector<std::string>{"saveSlot=4", "slotText=SLOT 5", "slotNamed=", "find save",
                                              "saveFound=", "reset marker"}));

  // The level-up view of the menu player's hero, then the chosen slot's view.
  GameMenuPlayer = 1;
  ports = {0, 1};
  Slot(1).heroIndex = 9;
  Hero(9).level = 6;
  Hero(9).points = 40;
  FrontEndSaveSlot = 2;
  Run(25);
  const std::vector<std::string> got = Take();
  // Five lines describe the level step and five are the view of slot 2, the same number that
  // command 22 wrote for it.
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
            (std::vector<std::string>{"levelNow=6 shown", "pointsNow=40 shown", "level step 9", "levelNext=7",
                                      "pointsNext=140"}));
  EXPECT_EQ(got[5], "wide slotState=SAVES:SLOT_USED");
  // Without a chosen slot the command ends by clearing the slot fields, as command 23 does, so the
  // last line is an empty slotSpace.
  FrontEndSaveSlot = -1;
  Run(25);
  EXPECT_EQ(Take().back(), "field slotSpace=");
}

TEST_F(GameStateViewsTest, ScreenHeroStateByteCounterAndPorts) {
  ports = {1, 0};
  Slot(0).heroIndex = 5;
  Slot(1).heroIndex = 11;
  Hero(5).level = 8;
  Hero(11).level = 13;
  FrontEndRequestedScreen = 1;  // the second player, who plays on slot 0
  Run(8);
  // The value 4 names neither player, and the expected 13 is the level of hero 11 on slot 1, the
  // first player's slot.
  FrontEndRequestedScreen = 4;
  Run(8);
  GameStateByte = 9;
  Run(11);
  memory::Store32(kGameCounters, 31);
  GameStateCondition = 1;
  Run(16);
  GameStateCondition = 0;
  Run(16);
  Run(21);
  EXPECT_EQ(Take(), (std::vector<std::string>{"screenSet=1", "heroByte=8", "screenSet=1", "heroByte=13",
                                              "stateByte=9", "counter1=31", "condition=YES", "counter1=31",
                                              "condition=NO", "port1=1", "port2=0", "field portsA=P1",
                                              "field portsB=P2"}));
}

}  // namespace
}  // namespace frontend
