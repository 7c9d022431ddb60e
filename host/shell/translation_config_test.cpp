/*
 * Checks how configuration text becomes a translation::Config and how a listed address ends up in
 * a guest trap's message. Most tests give ParseConfig a short TOML text and look at the result or
 * the error. Two kinds of mistake are kept apart: a malformed text, [image] or [functions] entry
 * refuses the whole file, while an unreadable [game_data] value is kept as a bad entry beside the
 * good ones. The last test uses the embedded configuration through the dispatcher.
 */
#include "host/shell/translation_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"

namespace {

using TranslationConfigTest = testing_guest::GuestTest;

// The digits of an address may be in either case: 0x1b3b2c is found below as 0x1B3B2C. A hex
// number is also right for entry, though the same form is refused as a plain value in [game_data].
TEST_F(TranslationConfigTest, ParsesImageAndFunctions) {
  // Hides the fixture's c, the guest context, which this test does not need.
  translation::Config c;
  std::string error;
  ASSERT_TRUE(translation::ParseConfig(
      "[image]\nsha1 = \"A9993E364706816ABA3E25717850C26C9CD0D89D\"\nentry = 0x11000\n"
      "[functions]\n0x1234A = \"First\"\n0x1b3b2c = \"Last\"\n",
      "config/test.toml", c, &error))
      << error;
  EXPECT_EQ(c.releaseSha1, "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(c.entryPoint, 0x11000u);
  ASSERT_EQ(c.functions.size(), 2u);
  EXPECT_EQ(c.functions[0x1234A].name, "First");
  EXPECT_EQ(c.functions[0x1234A].file, "config/test.toml");
  EXPECT_EQ(c.functions[0x1B3B2C].name, "Last");
}

// Each address key fails differently: TitleMain has no 0x, 0x12G45 stops being hex at the G, and
// 0x123456789 has nine digits where a guest address has at most eight. The sha1 "abc" is made of
// hex digits but is not 40 long.
TEST_F(TranslationConfigTest, RefusesMalformedEntries) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[functions]\nTitleMain = \"x\"\n", "is not a hexadecimal guest address"},
      {"[functions]\n0x12G45 = \"x\"\n", "is not a hexadecimal guest address"},
      {"[functions]\n0x123456789 = \"x\"\n", "is not a hexadecimal guest address"},
      {"[functions]\n0x12345 = 5\n", "needs a name"},
      {"[image]\nsha1 = \"abc\"\n", "40 hexadecimal digits"},
      {"[image]\nentry = -1\n", "must be a guest address"},
      {"[functions\n", "t.toml line 1: "},
  };
  for (const Case& k : cases) {
    translation::Config c;
    std::string error;
    EXPECT_FALSE(translation::ParseConfig(k.text, "t.toml", c, &error)) << k.text;
    // Only part of the message is compared, since the file's name goes before the reason.
    EXPECT_THAT(error, testing::HasSubstr(k.reason)) << k.text;
  }
}

TEST_F(TranslationConfigTest, GameDataEntriesAreReadWithTheirFormsAndBadOnesKeptToBeNamed) {
  translation::Config c;
  std::string error;
  // The parse succeeds although seven of the entries are bad: a bad value is recorded in its own
  // entry and does not stop the ones after it.
  ASSERT_TRUE(translation::ParseConfig("[game_data]\n"
                                       "\"kPackName\" = { address = 0x1B4B10 }\n"
                                       "\"kItems[2]\" = \"menu.swf\"\n"
                                       "kScale = 2.5\n"
                                       "\"kWholeScale\" = 2\n"
                                       "kCount = { value = 12 }\n"
                                       "kHalf = { value = 0.5 }\n"
                                       "kNegative = -4\n"
                                       "kLarge = 9007199254740993\n"
                                       "kOldAddress = 0x1B4B10\n"
                                       "kList = [1, 2]\n"
                                       "kOther = { where = 5 }\n"
                                       "kNoAddress = { address = -3 }\n"
                                       "kFlag = true\n"
                                       "kQuoted = { address = \"0x1B4B10\" }\n"
                                       "kNamed = { address = \"start\" }\n",
                                       "config/test.toml", c, &error))
      << error;
  using Form = guest::GameDataEntry::Form;
  // Eight readable entries and seven bad ones. The count is taken before the map is used, where
  // looking up a missing name would quietly make an empty entry.
  ASSERT_EQ(c.gameData.size(), 15u);
  // Looked up by name because toml++ hands out a table's keys in sorted order, not in the order of
  // the file.
  std::map<std::string, guest::GameDataEntry> e;
  for (const guest::GameDataEntry& entry : c.gameData) e[entry.key] = entry;
  EXPECT_EQ(e["kPackName"].form, Form::kAddress);
  EXPECT_EQ(e["kPackName"].address, 0x1B4B10u);
  EXPECT_EQ(e["kPackName"].file, "config/test.toml");
  // Each entry knows the line that names it, for the lines that say what is wrong with it.
  EXPECT_EQ(e["kPackName"].line, 2);
  EXPECT_EQ(e["kScale"].line, 4);
  EXPECT_EQ(e["kNamed"].line, 16);
  EXPECT_EQ(e["kItems[2]"].form, Form::kText);
  EXPECT_EQ(e["kItems[2]"].text, "menu.swf");
  EXPECT_EQ(e["kScale"].form, Form::kNumber);
  EXPECT_EQ(e["kScale"].number, 2.5);
  // Only a TOML integer sets whole; 2.5 is a float and has just its number.
  EXPECT_FALSE(e["kScale"].whole);
  // A whole number is a number, whatever the value's type; it is kept exactly.
  for (const auto& [key, value] : std::vector<std::pair<std::string, int64_t>>{
           {"kWholeScale", 2}, {"kCount", 12}, {"kNegative", -4}, {"kLarge", 9007199254740993}}) {
    EXPECT_EQ(e[key].form, Form::kNumber) << key;
    EXPECT_TRUE(e[key].whole) << key;
    // kLarge is 2^53 + 1, which a double cannot hold: number rounds to 9007199254740992, and only
    // integer still has the last digit. The check on number below rounds its expected value in the
    // same way.
    EXPECT_EQ(e[key].integer, value) << key;
    EXPECT_EQ(e[key].number, double(value)) << key;
  }
  EXPECT_EQ(e["kHalf"].number, 0.5);
  // Bad for different reasons: a plain number in hex, an array, a table with an unknown key, a
  // negative address, a boolean, and two addresses given as text.
  for (const char* bad : {"kOldAddress", "kList", "kOther", "kNoAddress", "kFlag", "kQuoted", "kNamed"})
    EXPECT_EQ(e[bad].form, Form::kBad) << bad;
  // The address form of before says how it is written now.
  EXPECT_EQ(e["kOldAddress"].problem,
            "is a number in hex (1788688); an image address is written { address = 0x1B4B10 }, a number in decimal");
  EXPECT_THAT(e["kList"].problem, testing::HasSubstr("is not a text, a number or { address = 0x<hex> }"));
  EXPECT_THAT(e["kOther"].problem, testing::HasSubstr("other than { address = 0x<hex> } or { value = number }"));
  EXPECT_THAT(e["kNoAddress"].problem, testing::HasSubstr("not a guest address"));
  EXPECT_THAT(e["kFlag"].problem, testing::HasSubstr("is not a text, a number"));
  // An address in quotes is said to be written without them.
  EXPECT_EQ(e["kQuoted"].problem, "has its address in quotes; an address is written without them: { address = 0x1B4B10 }");
  // "start" does not read as 0x and up to eight hex digits, so the message shows the general form
  // instead of repeating the text as an address, as it does for kQuoted.
  EXPECT_EQ(e["kNamed"].problem, "has a text for its address; an address is written as a number: { address = 0x<hex> }");
}

// A file with a syntax error or a name written twice is refused whole: the error names the
// file and the line, and how to write what was meant; nothing of it reaches the configuration.
TEST_F(TranslationConfigTest, ASyntaxErrorOrARepeatedNameNamesItsLineAndNothingOfTheFileIsTaken) {
  // What toml++ says comes between the line and the hint; a name or heading written twice is
  // said in the program's words alone (whole: `exact`).
  struct Case {
    // In the third and fourth cases the repeated line directly or nearly follows the first, and
    // the line named as first must still be the earlier one. A repeated heading has no '=', so it
    // is matched by the text between its brackets.
    const char* text;
    std::string where, hint;
    bool exact = false;
  } cases[] = {
      {"[game_data]\n\"kScale\" = 2.5\nkItems[1] = \"menu.swf\"\n", "tables/t.toml line 3: ",
       " (a name with an index is written in quotes: \"kItems[1]\" = ...)"},
      {"[game_data]\n\"kScale\" = 2.5\n\"kPack\" = \"a\"\n\"kScale\" = 3\n", "tables/t.toml line 4: ",
       "kScale is written twice (first at line 2); a name takes one value", true},
      {"[game_data]\n\"kSkShadowTextureItemName\" = \"a\"\n\"kSkShadowTextureItemName\" = \"b\"\n",
       "tables/t.toml line 3: ", "kSkShadowTextureItemName is written twice (first at line 2); a name takes one value",
       true},
      {"[game_data]\n\"kA\" = 1\n[game_data]\n\"kB\" = 2\n", "tables/t.toml line 3: ",
       "[game_data] is written twice (first at line 1); its entries go under one heading", true},
      {"[game_data]\n\"kPack\" = \"a\n", "tables/t.toml line 2: ", ""},
  };
  for (const Case& k : cases) {
    translation::Config c;
    // A mark to show that a refused file leaves the configuration as it was. It need not be a
    // valid hash, as ParseConfig checks only the sha1 in the text it is given.
    c.releaseSha1 = "kept";
    std::string error;
    EXPECT_FALSE(translation::ParseConfig(k.text, "tables/t.toml", c, &error)) << k.text;
    if (k.exact) {
      EXPECT_EQ(error, k.where + k.hint) << k.text;
    } else {
      EXPECT_THAT(error, testing::StartsWith(k.where)) << k.text;
      // The unclosed string has an empty hint, which any message ends with, so for that case only
      // the file and line are checked.
      EXPECT_THAT(error, testing::EndsWith(k.hint)) << k.text;
    }
    EXPECT_TRUE(c.gameData.empty());
    EXPECT_EQ(c.releaseSha1, "kept");
  }
}

TEST_F(TranslationConfigTest, TrapAtAListedTargetNamesItsEntry) {
  ASSERT_GE(translation::kEmbeddedFileCount, 1u);
  // Rests on the embedded config/halvern.toml listing this address under that name; a change to
  // the entry there has to be made here too.
  EXPECT_EQ(translation::NameMissingFunction(0x2148C),
            "config/halvern.toml [functions] 0x2148C = \"TitleMain\"");
  EXPECT_EQ(translation::NameMissingFunction(0x11001), "");
  // The namer is set for the whole program, so it is taken out again at the end; otherwise later
  // traps would carry names as well.
  dispatch::SetMissingFunctionNamer(&translation::NameMissingFunction);
  EXPECT_GUEST_TRAP(dispatch::CallIndirect(c, 0x2148C),
                    "(config/halvern.toml [functions] 0x2148C = \"TitleMain\")");
  try {
    // Caught by hand to compare the whole message: for an unlisted address the namer returns an
    // empty string, and nothing may follow the target, not even empty brackets.
    dispatch::CallIndirect(c, 0x11001);
    ADD_FAILURE() << "expected a guest trap";
  } catch (const runtime::GuestTrapped& trapped) {
    EXPECT_EQ(trapped.info.message, "no translated function for indirect-call target 00011001");
  }
  dispatch::SetMissingFunctionNamer(nullptr);
}

}  // namespace
