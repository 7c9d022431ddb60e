#include "host/runtime/game_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "host/locators/locator_testing.h"
#include "host/runtime/contracts.h"
#include "host/runtime/trap.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace game_data_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using guest::GameDataEntry;
using locator_testing::Code;
using ::testing::HasSubstr;
using ::testing::Not;

// The routine whose code refers to one value of each kind, and where the values are.
constexpr uint32_t kReferring = kCode;
constexpr uint32_t kPackText = kReadOnly + 0x00, kItemText = kReadOnly + 0x10, kMovedText = kReadOnly + 0x20,
                   kStoredText = kReadOnly + 0x30, kFirstFloat = kReadOnly + 0x40, kSecondFloat = kReadOnly + 0x44,
                   kDoubleValue = kReadOnly + 0x48, kSseFloat = kReadOnly + 0x50, kTable = kReadOnly + 0x60,
                   kWord = kReadOnly + 0x70;
// A routine reached through slot 1 of a virtual table of the image.
constexpr uint32_t kVirtualTable = kReadOnly + 0x100, kVirtualRoutine = kCode + 0x800,
                   kVirtualText = kReadOnly + 0x110;
// The routine whose references lead to values that fail their checks (and routines that read one
// such value each).
constexpr uint32_t kFailing = kCode + 0x1000, kUnprintableReader = kCode + 0x1400, kLongReader = kCode + 0x1480,
                   kHugeReader = kCode + 0x1500, kNotANumberReader = kCode + 0x1580;
constexpr uint32_t kMovedOnly = kReadOnly + 0x200, kUnprintable = kReadOnly + 0x210, kWritableText = kWritable + 0x100,
                   kLongText = kReadOnly + 0x220, kHugeFloat = kReadOnly + 0x260, kNotANumber = kReadOnly + 0x264;
// Code the decoder does not know, and an address outside the code.
constexpr uint32_t kUnreadable = kCode + 0x2000, kOutsideCode = 0x05000000;

struct GameDataTable {
  uint16_t cells[4];
};

// The routine's call takes the pack as its second argument and the item as its fourth: the item is
// told by its place among the call's arguments, the pack as the other address pushed.
GUEST_STAND_IN_TEXTS(kGdItems, kBlock, 0x1010, 16, "item0", "item1");
GUEST_LOCATE(kGdItems, 0, guest::CallArgument(kReferring, guest::kAnyTitleRoutine, 1, 3).Of(1));
GUEST_STAND_IN_TEXT(kGdPack, kBlock, 0x1000, "standinpack____");
GUEST_LOCATE(kGdPack, 0, guest::PushedAddress(kReferring, 1).OtherThan(guest::AddressOf(kGdItems)).Of(1));
GUEST_STAND_IN_TEXT(kGdMoved, kBlock, 0x1030, "standinmoved___");
GUEST_LOCATE(kGdMoved, 0, guest::MovedAddress(kReferring, 1));
GUEST_STAND_IN_TEXT(kGdStored, kBlock, 0x1040, "standinstored__");
GUEST_LOCATE(kGdStored, 0, guest::StoredAddress(kReferring, 1));
// The two floats of one product: the factor the code turns round first, and the other.
GUEST_STAND_IN_VALUE(float, kGdScale, kBlock, 0x1050, 1.0f);
GUEST_LOCATE(kGdScale, 0, guest::FloatRead(kReferring, 1).For(guest::kMultiplied).NotTurned().Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdTurned, kBlock, 0x1710, 1.0f);
GUEST_LOCATE(kGdTurned, 0, guest::FloatRead(kReferring, 1).For(guest::kMultiplied).TurnedRound().Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(double, kGdDouble, kBlock, 0x1058, 1.0);
GUEST_LOCATE(kGdDouble, 0, guest::DoubleRead(kReferring, 1));
GUEST_STAND_IN_VALUE(float, kGdSse, kBlock, 0x1060, 1.0f);
// A float read by a step of the SSE units counts among the float reads: the one the routine adds.
GUEST_LOCATE(kGdSse, 0, guest::FloatRead(kReferring, 1).For(guest::kAdded).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(int32_t, kGdWord, kBlock, 0x1064, 5);
GUEST_LOCATE(kGdWord, 0, guest::WordRead(kReferring, 1).Within(-100.0, 100.0));
GUEST_STAND_IN_VALUE(GameDataTable, kGdTable, kBlock, 0x1068, (GameDataTable{{1, 2, 3, 4}}));
GUEST_LOCATE(kGdTable, 0, guest::TableAddress(kReferring, 1));
GUEST_STAND_IN_TEXT(kGdVirtual, kBlock, 0x1070, "standinvirtual");
GUEST_LOCATE(kGdVirtual, 0, guest::InVirtual(kVirtualTable, 1, guest::PushedAddress(0, 1)));

GUEST_STAND_IN_TEXT(kGdWrongKind, kBlock, 0x1100, "wrongkind");
GUEST_LOCATE(kGdWrongKind, 0, guest::StoredAddress(kFailing, 1));
GUEST_STAND_IN_TEXT(kGdMissing, kBlock, 0x1110, "missing");
GUEST_LOCATE(kGdMissing, 0, guest::PushedAddress(kFailing, 4));
GUEST_STAND_IN_TEXT(kGdUnprintable, kBlock, 0x1120, "unprintable");
GUEST_LOCATE(kGdUnprintable, 0, guest::PushedAddress(kUnprintableReader, 1));
GUEST_STAND_IN_TEXT(kGdTooLong, kBlock, 0x1140, "toolong________");
GUEST_LOCATE(kGdTooLong, 0, guest::PushedAddress(kLongReader, 1));
GUEST_STAND_IN_VALUE(float, kGdOutOfRange, kBlock, 0x1150, 50.0f);
GUEST_LOCATE(kGdOutOfRange, 0, guest::FloatRead(kHugeReader, 1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdNotFinite, kBlock, 0x1154, 60.0f);
GUEST_LOCATE(kGdNotFinite, 0, guest::FloatRead(kNotANumberReader, 1));
// Two floats and two texts of the image's read-only data that the failing routine reads alike: which
// one is meant would be told only by their order in its code.
GUEST_STAND_IN_VALUE(float, kGdByOrder, kBlock, 0x1158, 70.0f);
GUEST_LOCATE(kGdByOrder, 0, guest::FloatRead(kFailing, 2).Within(0.0, 1.0e9));
GUEST_STAND_IN_TEXT(kGdTextByOrder, kBlock, 0x11B0, "byorder");
GUEST_LOCATE(kGdTextByOrder, 0, guest::PushedAddress(kFailing, 1).FromLast());
GUEST_STAND_IN_TEXT(kGdUnreadable, kBlock, 0x1160, "unreadable");
GUEST_LOCATE(kGdUnreadable, 0, guest::PushedAddress(kUnreadable, 1));
GUEST_STAND_IN_TEXT(kGdCounted, kBlock, 0x11A0, "counted");
GUEST_LOCATE(kGdCounted, 0, guest::PushedAddress(kFailing, 1).Of(3));
GUEST_STAND_IN_TEXT(kGdNotCode, kBlock, 0x1170, "notcode");
GUEST_LOCATE(kGdNotCode, 0, guest::PushedAddress(kOutsideCode, 1));

// A routine that calls a finder twice with a pack and an item, the pack held in esi.
constexpr uint32_t kCalling = kCode + 0x3000;
constexpr uint32_t kCallPack = kReadOnly + 0x400, kCallItem1 = kReadOnly + 0x410, kCallItem2 = kReadOnly + 0x420,
                   kCallCount = kWritable + 0x400, kCallFloatWord = kReadOnly + 0x430;
GUEST_STAND_IN_TEXTS(kGdCallNames, kBlock, 0x1200, 16, "pack", "item1", "pack", "item2");
GUEST_LOCATE(kGdCallNames, 0, guest::CallArgument(kCalling, kFinder, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdCallNames, 1, guest::CallArgument(kCalling, kFinder, 1, 1).InTheOrderTheyRun());
GUEST_LOCATE(kGdCallNames, 2, guest::CallArgument(kCalling, kFinder, 2, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdCallNames, 3, guest::CallArgument(kCalling, kFinder, 2, 1).InTheOrderTheyRun());
GUEST_STAND_IN_TEXTS(kGdCallMisses, kBlock, 0x1240, 16, "third", "fourth", "unknown", "other");
GUEST_LOCATE(kGdCallMisses, 0, guest::CallArgument(kCalling, kFinder, 3, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdCallMisses, 1, guest::CallArgument(kCalling, kFinder, 1, 3).InTheOrderTheyRun());
GUEST_LOCATE(kGdCallMisses, 2, guest::CallArgument(kCalling, kOther, 1, 0));
GUEST_LOCATE(kGdCallMisses, 3, guest::CallArgument(kCalling, kOther, 1, guest::kTheDataArgument));
// The second of the finder's two calls, counted in code order: refused.
GUEST_STAND_IN_TEXT(kGdCallByOrder, kBlock, 0x12C0, "codeorder");
GUEST_LOCATE(kGdCallByOrder, 0, guest::CallArgument(kCalling, kFinder, 2, 1));
GUEST_STAND_IN_VALUE(uint32_t, kGdCallWord, kBlock, 0x12B0, 7u);
GUEST_LOCATE(kGdCallWord, 0, guest::CallArgumentWord(kCalling, kOther, 1, 2).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdCallFloat, kBlock, 0x12B4, 1.0f);
GUEST_LOCATE(kGdCallFloat, 0, guest::CallArgumentWord(kCalling, kOther, 1, 3));
GUEST_STAND_IN_TEXT(kGdCallAmbiguous, kBlock, 0x1280, "ambiguous");
GUEST_LOCATE(kGdCallAmbiguous, 0, guest::CallArgument(kCalling, kFinder, 1, guest::kTheDataArgument).InTheOrderTheyRun());
GUEST_STAND_IN_TEXT(kGdCountedCall, kBlock, 0x12A0, "countedcall");
GUEST_LOCATE(kGdCountedCall, 0, guest::CallArgument(kCalling, kFinder, 1, 1).Of(1));

// Values at the edges of their checks: both ends of a range, and the first and last
// printable characters.
constexpr uint32_t kEdges = kCode + 0x4000, kBottomEdge = kCode + 0x4100;
constexpr uint32_t kTopValue = kReadOnly + 0x500, kBottomValue = kReadOnly + 0x504, kEdgeText = kReadOnly + 0x510;
GUEST_STAND_IN_VALUE(float, kGdAtTop, kBlock, 0x1400, 1.0f);
GUEST_LOCATE(kGdAtTop, 0, guest::FloatRead(kEdges, 1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdAtBottom, kBlock, 0x1404, 1.0f);
GUEST_LOCATE(kGdAtBottom, 0, guest::FloatRead(kBottomEdge, 1).Within(-4.0, 10.0));
GUEST_STAND_IN_TEXT(kGdEdgeText, kBlock, 0x1410, "edgetext");
GUEST_LOCATE(kGdEdgeText, 0, guest::PushedAddress(kEdges, 1));

// Rules of the title's code: a name that fits a 9-byte record, prefixes compared over 3 and 5
// characters, names a dispatcher routes by a first letter from H to N. The last of those is read
// from kRuled's code.
constexpr uint32_t kRuled = kCode + 0x9000, kRuledText = kReadOnly + 0xA00;
GUEST_STAND_IN_TEXT(kGdLevelName, kBlock, 0x1A00, "level");
GUEST_VALUE_RULE(kGdLevelName, guest::LengthWithin(0, 8, "a level name fits its 9-byte record"));
GUEST_STAND_IN_TEXTS(kGdPrefixes, kBlock, 0x1A20, 16, "ABC", "DEFGH");
GUEST_ELEMENT_RULE(kGdPrefixes, 0, guest::LengthWithin(3, 3, "the first prefix is 3 characters"));
GUEST_ELEMENT_RULE(kGdPrefixes, 1, guest::LengthWithin(5, 5, "the second prefix is 5 characters"));
GUEST_STAND_IN_TEXTS(kGdRouted, kBlock, 0x1A40, 16, "Hx", "Nx", "Ix", "Ox");
GUEST_VALUE_RULE(kGdRouted, guest::FirstCharacterWithin('H', 'N', "a name of this routine begins with H to N"));
GUEST_LOCATE(kGdRouted, 2, guest::PushedAddress(kRuled, 1));

// Values whose locators find nothing in a routine with no reference at all, each on a page of
// its own (the test reads the first, and the third's page through a value beside it).
constexpr uint32_t kBare = kCode + 0xA000;
GUEST_STAND_IN_TEXT(kGdReadOnTheWay, kBlock, 0x3000, "readontheway");
GUEST_LOCATE(kGdReadOnTheWay, 0, guest::PushedAddress(kBare, 1));
GUEST_STAND_IN_TEXT(kGdNotRead, kBlock, 0x5000, "notread");
GUEST_LOCATE(kGdNotRead, 0, guest::PushedAddress(kBare, 2));
GUEST_STAND_IN_TEXT(kGdBesideARead, kBlock, 0x7000, "besidearead");
GUEST_LOCATE(kGdBesideARead, 0, guest::MovedAddress(kBare, 1));
GUEST_STAND_IN_VALUE(uint32_t, kGdReadNeighbour, kBlock, 0x7800, 77u);

GUEST_FIXED_TEXT(kGdFixed, kBlock, 0x1180, "fixed", "the test's own text");
GUEST_STAND_IN_TEXT(kGdShort, kBlock, 0x1300, "ab");
GUEST_STAND_IN_VALUE(uint32_t, kGdAfterShort, kBlock, 0x1310, 1u);
GUEST_STAND_IN_TEXT(kGdWithoutLocator, kBlock, 0x1190, "unmarked");

// Values that cannot serve as they stand: two only the table gives (one with what goes without
// it), a word and a list the start needs whose locators read kNeedy (which pushes one text and
// reads no word), and a text the title finds in the player's files, which the start needs too.
constexpr uint32_t kNeedy = kCode + 0xB000, kNeedyText = kReadOnly + 0xB00;
GUEST_STAND_IN_TEXT(kGdTableOnly, kBlock, 0x1B00, "tableonly");
GUEST_TABLE_ONLY(kGdTableOnly, 0, "no routine that reads it has an entry here", "the test's screen shows the stand-in");
GUEST_STAND_IN_TEXT(kGdTableOnlyBare, kBlock, 0x1B10, "bareonly");
GUEST_TABLE_ONLY(kGdTableOnlyBare, 0, "no routine reads it here");
GUEST_STAND_IN_VALUE(uint32_t, kGdNeededWord, kBlock, 0x1B20, 9u);
GUEST_LOCATE(kGdNeededWord, 0, guest::WordRead(kNeedy, 1));
GUEST_NEEDED(kGdNeededWord, 0, "the test's picture is black");
GUEST_STAND_IN_TEXTS(kGdNeededList, kBlock, 0x1B40, 16, "needa", "needb", "needc");
GUEST_LOCATE(kGdNeededList, 0, guest::CallArgument(kNeedy, kFinder, 1, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdNeededList, 1, guest::CallArgument(kNeedy, kFinder, 2, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdNeededList, 2, guest::CallArgument(kNeedy, kFinder, 3, 0).InTheOrderTheyRun());
GUEST_NEEDED(kGdNeededList, guest::kEveryElement, "the test's items are not told apart");
// A list whose first three texts are needed, the second for a reason of its own.
GUEST_STAND_IN_TEXTS(kGdNeededParts, kBlock, 0x1320, 16, "parta", "partb", "partc", "partd");
GUEST_NEEDED_ELEMENTS(kGdNeededParts, 0, 3, "the test's parts are lost");
GUEST_NEEDED(kGdNeededParts, 1, "the test's second part is lost");
GUEST_STAND_IN_TEXT(kGdInFiles, kBlock, 0x1F00, "XYZ");
GUEST_VALUE_RULE(kGdInFiles, guest::LengthWithin(3, 3, "the test compares 3 characters"));
GUEST_FOUND_IN_FILES(kGdInFiles, 0, "the test's movies");
GUEST_NEEDED(kGdInFiles, 0, "the test's commands are dropped");
// Two values no locator reaches, each with the routine that reads it and why: one the start needs.
GUEST_STAND_IN_TEXT(kGdUnreached, kBlock, 0x3400, "unreach");
GUEST_UNREACHED(kGdUnreached, 0, "the test's reader (04009000)", "its entry is known to no one");
GUEST_NEEDED(kGdUnreached, 0, "the test's menu is blank");
GUEST_STAND_IN_TEXTS(kGdUnreachedList, kBlock, 0x3410, 8, "una", "unb");
GUEST_UNREACHED(kGdUnreachedList, guest::kEveryElement, "the test's lister", "it computes the address");

class GameDataTest : public locator_testing::LocatorTest {
 protected:
  void PlantReferringRoutine() {
    Code code;
    // Neither the code address nor the variables (the writable data) count among the references.
    code.Raw({0x6A, 0x01}).Push(kItemText).Push(kVariable).Push(kPackText).Push(kCode + 0x100).Call();
    code.MoveEcx(kMovedText).StoreEsp4(kStoredText);
    code.LoadFloat(kVariable).LoadFloat(kFirstFloat).Raw({0xD9, 0xE0}).MultiplyFloat(kSecondFloat);  // fchs between
    code.LoadDouble(kDoubleValue);
    code.LoadSse(kSseFloat).SseXmm(0xF3, 0x58, 1, 0).LoadEax(kVariable).LoadEax(kWord).LoadTable(kTable).Ret();
    PlantBytes(kReferring, code.bytes);
    PlantString(kPackText, "gamepack");
    PlantString(kItemText, "menu_enter2.swf");  // fifteen characters: exactly fills its sixteen bytes
    PlantString(kMovedText, "gamemoved");
    PlantString(kStoredText, "gamestored");
    PlantF32(kFirstFloat, 9.5f);
    PlantF32(kSecondFloat, 2.5f);
    PlantF64(kDoubleValue, 0.125);
    PlantF32(kSseFloat, 7.0f);
    PlantU32(kWord, uint32_t(-42));
    PlantU32(kVariable, 0x40A00000);  // 5.0f, and a word of 5: a value in range everywhere
    PlantBytes(kTable, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44, 0x00});
    PlantU32(kVirtualTable, kCode + 0x900);
    PlantU32(kVirtualTable + 4, kVirtualRoutine);
    PlantBytes(kVirtualRoutine, Code().Push(kVirtualText).Ret().bytes);
    PlantString(kVirtualText, "gamevirtual");
  }
  void PlantFailingRoutine() {
    Code code;
    code.MoveEcx(kMovedOnly).Push(kUnprintable).Push(kWritableText).Push(kLongText);
    code.LoadFloat(kHugeFloat).LoadFloat(kNotANumber).Ret();
    PlantBytes(kFailing, code.bytes);
    PlantBytes(kUnprintableReader, Code().Push(kUnprintable).Ret().bytes);
    PlantBytes(kLongReader, Code().Push(kLongText).Ret().bytes);
    PlantBytes(kHugeReader, Code().LoadFloat(kHugeFloat).Ret().bytes);
    PlantBytes(kNotANumberReader, Code().LoadFloat(kNotANumber).Ret().bytes);
    PlantString(kMovedOnly, "movedonly");
    PlantBytes(kUnprintable, {'a', 0x01, 0x02, 0});
    PlantString(kWritableText, "inwritabledata");
    PlantString(kLongText, std::string(40, 'L'));
    PlantF32(kHugeFloat, 1.0e6f);
    PlantF32(kNotANumber, std::numeric_limits<float>::quiet_NaN());
    PlantBytes(kUnreadable, {0x68, 0x00, 0x00, 0x10, 0x04, 0xFF, 0xFF});
  }
  static GameDataEntry Entry(const std::string& key, GameDataEntry::Form form) {
    GameDataEntry e;
    e.key = key;
    e.form = form;
    e.file = "config/test.toml";
    return e;
  }
  static GameDataEntry AtAddress(const std::string& key, uint32_t address) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kAddress);
    e.address = address;
    return e;
  }
  static GameDataEntry WithText(const std::string& key, const std::string& text) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kText);
    e.text = text;
    return e;
  }
  static GameDataEntry WithNumber(const std::string& key, double number) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kNumber);
    e.number = number;
    return e;
  }
  // A number the table wrote as a whole number.
  static GameDataEntry WithWhole(const std::string& key, int64_t number) {
    GameDataEntry e = WithNumber(key, double(number));
    e.whole = true;
    e.integer = number;
    return e;
  }
};

TEST_F(GameDataTest, EachKindOfReferenceFindsItsValueInTheRoutinesCode) {
  PlantReferringRoutine();
  const guest::GameDataCount n = guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdPack), "gamepack");
  EXPECT_EQ(Text(kGdItems), "menu_enter2.swf");
  EXPECT_EQ(Text(kGdItems + 16), "item1");  // no locator: it keeps its stand-in
  EXPECT_EQ(Text(kGdMoved), "gamemoved");
  EXPECT_EQ(Text(kGdStored), "gamestored");
  EXPECT_EQ(kGdScale(), 2.5f);   // the factor as it is
  EXPECT_EQ(kGdTurned(), 9.5f);  // the factor turned round: the image's float, as it is there
  EXPECT_EQ(kGdDouble(), 0.125);
  EXPECT_EQ(kGdSse(), 7.0f);  // read by movss, then added
  EXPECT_EQ(kGdWord(), -42);
  const GameDataTable table = kGdTable();
  EXPECT_THAT(table.cells, ::testing::ElementsAre(0x11, 0x22, 0x33, 0x44));
  EXPECT_EQ(Text(kGdVirtual), "gamevirtual");
  // The whole storage of a located text is rewritten: nothing of a longer stand-in remains.
  EXPECT_EQ(memory::Load8(kGdPack + 9), 0);
  EXPECT_EQ(Source(kGdPack), ElementSource::kLocated);
  EXPECT_EQ(Source(kGdItems + 16), ElementSource::kStandIn);
  EXPECT_EQ(Source(kGdFixed), ElementSource::kFixed);
  EXPECT_EQ(Source(kGdWithoutLocator), ElementSource::kStandIn);
  EXPECT_EQ(n.located, 11u);
  EXPECT_EQ(n.fromTable, 0u);
  EXPECT_TRUE(LogContains("11 found by their locators in the routines' code"));
  EXPECT_TRUE(LogContains("0 from the game-data table"));

  // Memory reset: every stand-in is back.
  memory::Reset(guest::kUnlocatedDataBase, guest::kUnlocatedDataEnd - guest::kUnlocatedDataBase);
  guest::WriteUnlocatedData();
  EXPECT_EQ(Text(kGdPack), "standinpack____");
  EXPECT_EQ(Source(kGdPack), ElementSource::kStandIn);
}

// The player's log holds one line per kind of outcome; the lines for each value go to the
// notes file beside it.
TEST_F(GameDataTest, TheLogCountsEachKindOfOutcomeAndTheNotesBesideItNameEachValue) {
  PlantReferringRoutine();
  PlantFailingRoutine();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hvn_game_data_notes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(log::OpenFile((folder / "halvern.log").string()));
  EXPECT_EQ(guest::GameDataNotesPath(), (folder / "halvern-game-data.log").string());
  const guest::GameDataCount n =
      guest::ResolveGameData(Image(), {WithText("kGdWithoutLocator", "unmark2"), WithText("kGdNoSuchName", "x")});
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  log::CloseFile();
  guest::ForgetResolvedGameData();
  auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string lines = text.str();  // the log is a text file: lines end in \r\n on Windows
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    return lines;
  };
  const std::string logText = read(folder / "halvern.log"), notes = read(folder / "halvern-game-data.log");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(n.located, 11u);
  EXPECT_EQ(n.fromTable, 1u);
  EXPECT_EQ(n.tableRefused, 1u);
  EXPECT_GT(n.locatorsFailed, 10u);
  const std::string counts[] = {
      "game data: " + std::to_string(n.atImageAddresses + 11) + " of the game's values read from the image (" +
          std::to_string(n.atImageAddresses) + " at their addresses, 11 found by their locators in the routines' code)",
      "game data: 1 from the game-data table (1 of its entries refused)",
      "game data: " + std::to_string(n.standIn) + " standing in",
      "game data: " + std::to_string(n.locatorsFailed) + " locators found nothing (each says why in " +
          (folder / "halvern-game-data.log").string() + ")",
      "game data: " + std::to_string(n.fixed) + " fixed by this program",
  };
  for (const std::string& line : counts) EXPECT_THAT(logText, HasSubstr(line + "\n"));
  // Each value's line is in the notes, not in the log; the table's refusal and a name the game
  // looked for and did not find are in the log too.
  for (const char* line : {"game data: kGdPack read from the image at 04100000: \"gamepack\"",
                           "game data: kGdWithoutLocator from the table (config/test.toml [game_data] kGdWithoutLocator): \"unmark2\"",
                           "game data: kGdMissing stays a stand-in (\"missing\"): routine 04001000 refers to",
                           "game data: the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""}) {
    EXPECT_THAT(notes, HasSubstr(line));
    if (std::string(line).find("not found in pack") == std::string::npos) {
      EXPECT_THAT(logText, Not(HasSubstr(line)));
    }
  }
  EXPECT_THAT(logText, HasSubstr("kGdNoSuchName: no value of the game's data has that name; ignored"));
  EXPECT_THAT(logText, HasSubstr("the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""));
  // The game's own text, found and longer than its storage, is a value that cannot work.
  EXPECT_THAT(logText, HasSubstr("game data: kGdTooLong, found by its locator in routine 04001480, does not fit its "
                                 "storage: \"" + std::string(40, 'L') +
                                 "\" needs 41 bytes and its storage holds 16 (at 04100220); the stand-in "
                                 "\"toolong________\" stays\n"));
  size_t gameDataLines = 0;
  for (size_t at = logText.find("game data: "); at != std::string::npos; at = logText.find("game data: ", at + 1))
    ++gameDataLines;
  // The counts, the refusal, the name not found, the text too long, and the two values only the
  // table gives, the three the start needs that stand in and the two of the list with needed parts.
  EXPECT_EQ(gameDataLines, 5u + 3u + 5u + 2u);
}

TEST_F(GameDataTest, ValuesAtTheEdgesOfTheirChecksAreTaken) {
  PlantBytes(kEdges, Code().LoadFloat(kTopValue).Push(kEdgeText).Ret().bytes);
  PlantBytes(kBottomEdge, Code().LoadFloat(kBottomValue).Ret().bytes);
  PlantF32(kTopValue, 10.0f);
  PlantF32(kBottomValue, -4.0f);
  PlantString(kEdgeText, " a~");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdAtTop(), 10.0f);
  EXPECT_EQ(kGdAtBottom(), -4.0f);
  EXPECT_EQ(Text(kGdEdgeText), " a~");
}

TEST_F(GameDataTest, AReferenceThatIsNotThereOrAValueThatFailsKeepsTheStandInAndSaysWhy) {
  PlantFailingRoutine();
  guest::ResolveGameData(Image(), {});
  struct Case {
    uint32_t storage;
    const char* standIn;
    std::string line;
  };
  const Case cases[] = {
      {kGdWrongKind, "wrongkind", "kGdWrongKind stays a stand-in (\"wrongkind\"): routine 04001000 refers to the "
                                  "image's read-only data by address stored 0 times; this locator wants number 1"},
      {kGdMissing, "missing", "kGdMissing stays a stand-in (\"missing\"): routine 04001000 refers to the image's "
                              "read-only data by pushed address 2 times; this locator wants number 4"},
      {kGdUnprintable, "unprintable", "kGdUnprintable stays a stand-in (\"unprintable\"): \"a\\x01\\x02\" is not "
                                      "printable text (at 04100210)"},
      {kGdTooLong, "toolong________", "kGdTooLong stays a stand-in (\"toolong________\"): \"" + std::string(40, 'L') +
                                           "\" needs 41 bytes and its storage holds 16 (at 04100220)"},
      {kGdUnreadable, "unreadable", "kGdUnreadable stays a stand-in (\"unreadable\"): the code of routine 04002000 "
                                    "cannot be read at 04002005"},
      {kGdNotCode, "notcode", "kGdNotCode stays a stand-in (\"notcode\"): routine 05000000 is not in the title's code"},
      {kGdCounted, "counted", "kGdCounted stays a stand-in (\"counted\"): routine 04001000 refers to the image's "
                              "read-only data by pushed address 2 times, not 3"},
      // Two texts the routine pushes alike, one asked for by its place among them (from the last).
      {kGdTextByOrder, "byorder", "kGdTextByOrder stays a stand-in (\"byorder\"): routine 04001000 reads 2 distinct "
                                  "places of the image's read-only data by pushed address; which one is meant is told "
                                  "only by their order in the code, which a compiler chooses"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.standIn);
    EXPECT_EQ(Text(k.storage), k.standIn);
    EXPECT_EQ(Source(k.storage), ElementSource::kStandIn);
    EXPECT_TRUE(LogContains("game data: " + k.line)) << ::testing::PrintToString(LogLines());
  }
  EXPECT_EQ(kGdOutOfRange(), 50.0f);
  EXPECT_TRUE(LogContains("kGdOutOfRange stays a stand-in (50): 1000000 is outside 0..100 (at 04100260)"));
  EXPECT_EQ(kGdNotFinite(), 60.0f);
  EXPECT_TRUE(LogContains("kGdNotFinite stays a stand-in (60): nan is not a finite number (at 04100264)"));
  // The huge float and the one that is no number, read alike: the second in code order is refused,
  // whatever its value would be.
  EXPECT_EQ(kGdByOrder(), 70.0f);
  EXPECT_EQ(Source(kGdByOrder.kAddress), ElementSource::kStandIn);
  EXPECT_TRUE(LogContains("kGdByOrder stays a stand-in (70): routine 04001000 reads 2 distinct places of the image's "
                          "read-only data by float read; which one is meant is told only by their order in the code, "
                          "which a compiler chooses"));
  // The routine's moved address is there all along: the locator asked for another kind.
  EXPECT_EQ(Text(kMovedOnly), "movedonly");
}

TEST_F(GameDataTest, ACallsArgumentsAreFollowedFromThePushesBeforeIt) {
  Code code;
  // FindItem(pack, item1, 1); Other(eax = ?, pack); FindItem(pack, item2, 1) with the pack in esi.
  code.MoveEsi(kCallPack).Raw({0x6A, 0x01}).Push(kCallItem1).PushEsi().CallTo(kCalling, kFinder);
  code.Raw({0x83, 0xC4, 0x0C});  // add esp, 12
  code.Raw({0xA1}).Word(kCallFloatWord).PushEax();  // mov eax, [float]; push eax
  code.Raw({0xFF, 0x35}).Word(kCallCount);        // push dword [count]
  code.PushEsi().PushEax().CallTo(kCalling, kOther);
  code.Raw({0x6A, 0x01}).Push(kCallItem2).PushEsi().CallTo(kCalling, kFinder).Ret();
  PlantBytes(kCalling, code.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantBytes(kOther, Code().Ret().bytes);
  PlantString(kCallPack, "gamepack");
  PlantString(kCallItem1, "menu_a.swf");
  PlantString(kCallItem2, "menu_b.swf");
  PlantU32(kCallCount, 42);
  PlantF32(kCallFloatWord, 0.625f);
  guest::ResolveGameData(Image(), {});
  // Other(eax, esi, [count], [float]): the words its third and fourth arguments are read from
  // (a variable's first value may lie in the writable data).
  EXPECT_EQ(kGdCallWord(), 42u);
  EXPECT_EQ(kGdCallFloat(), 0.625f);
  EXPECT_EQ(Text(kGdCallNames), "gamepack");
  EXPECT_EQ(Text(kGdCallNames + 16), "menu_a.swf");
  EXPECT_EQ(Text(kGdCallNames + 32), "gamepack");  // esi keeps its value across the calls
  EXPECT_EQ(Text(kGdCallNames + 48), "menu_b.swf");
  EXPECT_EQ(Text(kGdCallMisses + 16 * 3), "gamepack");  // Other's one argument of the image's data: esi
  EXPECT_EQ(Text(kGdCallAmbiguous), "ambiguous");
  const char* lines[] = {
      "kGdCallMisses[0] stays a stand-in (\"third\"): routine 04003000 calls 04003800 2 times; this locator wants "
      "call 3",
      "kGdCallMisses[1] stays a stand-in (\"fourth\"): call 1 of 04003800 in routine 04003000 pushes 3 arguments, "
      "not 4",
      "kGdCallMisses[2] stays a stand-in (\"unknown\"): argument 0 of call 1 of 04003900 in routine 04003000 is no "
      "address in the image's read-only data",
      "kGdCallAmbiguous stays a stand-in (\"ambiguous\"): call 1 of 04003800 in routine 04003000 has 2 arguments "
      "in the image's read-only data, not 1",
      "kGdCountedCall stays a stand-in (\"countedcall\"): routine 04003000 calls 04003800 2 times, not 1",
      "kGdCallByOrder stays a stand-in (\"codeorder\"): routine 04003000 calls 04003800 2 times, handing 2 distinct "
      "arguments; which one is meant is told only by their order in the code, which a compiler chooses",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
}

TEST_F(GameDataTest, ATableEntryWinsOverTheLocatorAndIsCheckedTheSameWay) {
  PlantReferringRoutine();
  PlantString(kReadOnly + 0x300, "tablepack");
  PlantString(kWritable + 0x300, "inwritable");
  PlantF64(kWritable + 0x318, 0.75);
  GameDataEntry bad = Entry("kGdStored", GameDataEntry::Form::kBad);
  bad.problem = "is an array, not an address, a text or a number";
  GameDataEntry outOfRange = WithNumber("kGdSse", 20.0);  // an entry of a file names its line
  outOfRange.line = 9;
  const std::vector<GameDataEntry> table = {
      AtAddress("kGdPack", kReadOnly + 0x300),
      WithNumber("kGdScale", 3.5),
      WithText("kGdItems[1]", "tableitem"),
      WithNumber("kGdWord", 12),
      AtAddress("kGdDouble", kWritable + 0x318),  // an entry's number may lie in the writable data
      AtAddress("kGdMoved", kWritable + 0x300),  // not read-only data: the stand-in stays, the locator is not asked
      outOfRange,                                // outside its locator's range
      WithText("kGdNoSuchName", "x"),
      WithText("kGdFixed", "x"),
      WithText("kGdItems", "x"),
      WithText("kGdItems[2]", "x"),
      WithText("kGdDouble", "x"),
      WithNumber("kGdTable", 5),
      WithText("kGdVirtual", std::string(300, 'v')),  // its reason is longer than any line buffer of old
      WithWhole("kGdAtTop", 7),                         // a whole number for a float: that number
      WithWhole("kGdAfterShort", 4000000000),           // all 32 bits of an unsigned word
      WithWhole("kGdEdgeText", 0x4100300),              // a whole number where a text goes: say how an address is written
      WithWhole("kGdAtBottom", -5),                     // outside its locator's range, as a whole number too
      WithText("kGdShort", "longer12345"),        // past its stand-in, into the free bytes after it
      WithText("kGdCountedCall", ""),             // an empty name for a stand-in that has one
      WithText("kGdCallNames[1]", std::string(16, 'i')),  // a list's text before the last has its stride only
      bad,
      WithText("kGdWithoutLocator", "unmark2"),
  };
  const guest::GameDataCount n = guest::ResolveGameData(Image(), table);
  EXPECT_EQ(Text(kGdPack), "tablepack");
  EXPECT_EQ(kGdScale(), 3.5f);
  EXPECT_EQ(Text(kGdItems + 16), "tableitem");
  EXPECT_EQ(kGdWord(), 12);
  EXPECT_EQ(Text(kGdWithoutLocator), "unmark2");
  EXPECT_EQ(Source(kGdPack), ElementSource::kTable);
  EXPECT_EQ(Source(kGdWithoutLocator), ElementSource::kTable);
  EXPECT_EQ(kGdDouble(), 0.75);
  EXPECT_EQ(Text(kGdShort), "longer12345");
  EXPECT_EQ(kGdAtTop(), 7.0f);
  EXPECT_EQ(kGdAfterShort(), 4000000000u);
  EXPECT_EQ(n.fromTable, 9u);

  EXPECT_EQ(Text(kGdMoved), "standinmoved___");
  EXPECT_EQ(kGdSse(), 1.0f);
  EXPECT_EQ(Text(kGdStored), "standinstored__");
  EXPECT_EQ(Text(kGdVirtual), "standinvirtual");
  EXPECT_EQ(Text(kGdFixed), "fixed");
  // Entries that name no text of a list leave its locators to do their work.
  EXPECT_EQ(Text(kGdItems), "menu_enter2.swf");
  const std::string lines[] = {
      "config/test.toml [game_data] kGdMoved: 04200300 is not in the image's read-only data; the stand-in "
      "\"standinmoved___\" stays",
      "config/test.toml line 9: kGdSse: 20 is outside 0..10; the stand-in 1 stays",
      "config/test.toml [game_data] kGdNoSuchName: no value of the game's data has that name; ignored",
      "config/test.toml [game_data] kGdFixed: this program fixes this value; ignored",
      "config/test.toml [game_data] kGdItems: kGdItems holds 2 texts; name one as kGdItems[0] to kGdItems[1]; ignored",
      "config/test.toml [game_data] kGdItems[2]: kGdItems holds 2 texts",
      "config/test.toml [game_data] kGdDouble: a number or record takes no text; the value of an earlier entry stays",
      "config/test.toml [game_data] kGdTable: a record takes its image address, not a value; the stand-in a record "
      "of 8 bytes stays",
      "config/test.toml [game_data] kGdVirtual: \"" + std::string(300, 'v') +
          "\" needs 301 bytes and its storage holds 144; the stand-in \"standinvirtual\" stays",
      "config/test.toml [game_data] kGdEdgeText: a text takes no number; an image address is written "
      "{ address = 0x4100300 }; the stand-in \"edgetext\" stays",
      "config/test.toml [game_data] kGdAtBottom: -5 is outside -4..10; the stand-in 1 stays",
      "config/test.toml [game_data] kGdCountedCall: the text there is empty; the stand-in \"countedcall\" stays",
      "config/test.toml [game_data] kGdCallNames[1]: \"iiiiiiiiiiiiiiii\" needs 17 bytes and its storage holds 16",
      "config/test.toml [game_data] kGdStored: is an array, not an address, a text or a number; the stand-in "
      "\"standinstored__\" stays",
  };
  for (const std::string& line : lines)
    EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  // Each entry taken over what its locator finds in the image says so once; the others do not.
  const std::string instead[] = {
      "game data: config/test.toml [game_data] kGdPack: the table's value \"tablepack\" is used for kGdPack "
      "instead of the disc's \"gamepack\", which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdScale: the table's value 3.5 is used for kGdScale instead of "
      "the disc's 2.5, which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdWord: the table's value 12 is used for kGdWord instead of the "
      "disc's -42, which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdDouble: the table's value 0.75 is used for kGdDouble instead "
      "of the disc's 0.125, which its locator finds in routine 04000000",
  };
  for (const std::string& line : instead)
    EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  size_t said = 0;
  for (const std::string& line : LogLines()) said += line.find("instead of the disc's") != std::string::npos;
  EXPECT_EQ(said, std::size(instead));
}

// A value the table or the image gives that breaks a rule of the title's code is named, with the
// rule and where it came from, and taken all the same; stand-ins and values that keep their
// rules are not named.
TEST_F(GameDataTest, AValueThatBreaksARuleOfTheTitlesCodeIsNamedWithTheRuleAndItsSource) {
  PlantBytes(kRuled, Code().Push(kRuledText).Ret().bytes);
  PlantString(kRuledText, "Avent");
  GameDataEntry level = WithText("kGdLevelName", "toolonglevel");
  level.line = 3;
  const guest::GameDataCount n = guest::ResolveGameData(
      Image(), {level, WithText("kGdPrefixes[0]", "ABCD"), WithText("kGdPrefixes[1]", "VWXYZ"),
                WithText("kGdRouted[0]", "Hello"), WithText("kGdRouted[1]", "Nope")});
  const std::string lines[] = {
      "game data: kGdLevelName \"toolonglevel\", from the table (config/test.toml line 3: kGdLevelName), breaks a rule "
      "of the title's code: a level name fits its 9-byte record, and it has 12 characters",
      "game data: kGdPrefixes[0] \"ABCD\", from the table (config/test.toml [game_data] kGdPrefixes[0]), breaks a rule "
      "of the title's code: the first prefix is 3 characters, and it has 4 characters",
      "game data: kGdRouted[2] \"Avent\", found by its locator in routine 04009000, breaks a rule of the title's code: "
      "a name of this routine begins with H to N, and it begins with \"A\"",
  };
  for (const std::string& line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  size_t named = 0;
  for (const std::string& line : LogLines()) named += line.find("breaks a rule") != std::string::npos;
  EXPECT_EQ(named, 3u);  // not the prefix of 5, the H and the N, nor the stand-in "Ox"
  EXPECT_EQ(n.rulesBroken, 3u);
  EXPECT_EQ(Text(kGdLevelName), "toolonglevel");  // taken all the same
  EXPECT_EQ(Text(kGdRouted + 32), "Avent");
  for (const auto& [rule, text, broken] : std::vector<std::tuple<guest::ValueRule, std::string, std::string>>{
           {guest::LengthWithin(0, 8, ""), "", ""},
           {guest::LengthWithin(0, 8, ""), "12345678", ""},
           {guest::LengthWithin(0, 8, ""), "123456789", "it has 9 characters"},
           {guest::LengthWithin(3, 3, ""), "ab", "it has 2 characters"},
           {guest::LengthWithin(1, 3, ""), "", "it has 0 characters"},
           {guest::FirstCharacterWithin(-128, 'G', ""), "\xE9t", ""},  // a byte above 0x7F counts as negative
           {guest::FirstCharacterWithin(-128, 'G', ""), "Go", ""},
           {guest::FirstCharacterWithin(-128, 'G', ""), "Ho", "it begins with \"H\""},
           {guest::FirstCharacterWithin('V', 127, ""), "Vibe", ""},
           {guest::FirstCharacterWithin('V', 127, ""), "\xE9t", "it begins with \"\\xE9\""},
           {guest::FirstCharacterWithin('V', 127, ""), "", "it is empty"}})
    EXPECT_EQ(guest::RuleBroken(rule, text), broken) << text;
}

// A start that stops names the values that stand in for want of their locators, of those the run
// has read (a page of storage at a time), once.
TEST_F(GameDataTest, AStopNamesTheStandInsTheRunHasRead) {
  PlantBytes(kBare, Code().Ret().bytes);
  guest::ResolveGameData(Image(), {});
  guest::NameStandInsOnTheWay();
  EXPECT_FALSE(LogContains("stand-ins of the program's")) << "nothing read yet";
  EXPECT_FALSE(LogContains("stand-in of the program's"));
  EXPECT_EQ(Text(kGdReadOnTheWay), "readontheway");  // the watch lets the read through
  EXPECT_EQ(kGdReadNeighbour(), 77u);
  EXPECT_GUEST_TRAP(runtime::Trap(&c, 0x4000010, "a test's stop"), "a test's stop");
  const std::vector<std::string> lines = LogLines();
  size_t header = 0;
  while (header < lines.size() && lines[header].find("stand-ins of the program's") == std::string::npos) ++header;
  ASSERT_LT(header, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[header], HasSubstr("error: game data: the game has read 2 stand-ins of the program's (or data "
                                       "beside them) whose locators found nothing:"));
  EXPECT_GT(header, 0u);
  EXPECT_THAT(lines[header - 1], Not(HasSubstr("game data")));  // the trap's own lines come first
  ASSERT_EQ(lines.size(), header + 3) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[header + 1], HasSubstr("error: game data:   kGdReadOnTheWay \"readontheway\", not found in routine "
                                           "0400A000: routine 0400A000 refers to the image's read-only data by pushed "
                                           "address 0 times; this locator wants number 1"));
  EXPECT_THAT(lines[header + 2], HasSubstr("error: game data:   kGdBesideARead \"besidearead\", not found in routine "
                                           "0400A000: routine 0400A000 refers to the image's read-only data by address "
                                           "moved into a register 0 times; this locator wants number 1"));
  guest::NameStandInsOnTheWay();  // once a start
  EXPECT_EQ(LogLines().size(), lines.size());
  // Forgotten, the watches are gone: the unread value's storage reads as ever.
  guest::WriteUnlocatedData();
  EXPECT_EQ(Text(kGdNotRead), "notread");
  EXPECT_FALSE(memory::PageTouched(kGdNotRead));
}

TEST_F(GameDataTest, AFailedLookupOfAStandInNameIsReportedOnce) {
  PlantReferringRoutine();
  guest::ResolveGameData(Image(), {});
  const auto reports = [&] {
    size_t count = 0;
    for (const std::string& line : LogLines()) count += line.find("is not found in") != std::string::npos;
    return count;
  };
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  EXPECT_TRUE(LogContains("game data: the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""));
  guest::NoteStandInNotFound(kGdItems + 16 + 3, "pack \"gamepack\"");  // the same text
  guest::NoteStandInNotFound(kGdPack, "the pack table");                // located: the game's own name
  guest::NoteStandInNotFound(kGdFixed, "a table");                      // fixed by the program
  guest::NoteStandInNotFound(kGdScale.kAddress, "a table");             // not a text
  guest::NoteStandInNotFound(0x04100000, "a table");                    // not our storage
  EXPECT_EQ(reports(), 1u);
  guest::NoteStandInNotFound(kGdWithoutLocator, "the text database");
  EXPECT_EQ(reports(), 2u);
  // After a memory reset every stand-in may be reported again.
  guest::WriteUnlocatedData();
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  EXPECT_EQ(reports(), 3u);
}

// At start the log names each value only the table gives that it does not, and each value the
// start needs that stands in, with why and what goes without it (a list's in one line); a value
// the title finds in the player's files is left to its finder.
TEST_F(GameDataTest, AValueTheStartCannotDoWithoutIsNamedAtStartWithWhatGoesWithoutIt) {
  PlantBytes(kNeedy, Code().Push(kNeedyText).CallTo(kNeedy, kFinder).Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantString(kNeedyText, "gameneed");
  const auto linesWith = [&](const std::string& text) {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  };
  const std::string tableOnly = "error: game data: kGdTableOnly stands in (\"tableonly\"): only the game-data table can "
                                "give it, and it has no entry for it; without it, the test's screen shows the stand-in";
  const std::string bare = "error: game data: kGdTableOnlyBare stands in (\"bareonly\"): only the game-data table can "
                           "give it, and it gives none that is taken";
  const std::string word = "error: game data: kGdNeededWord stands in (9): its locator found nothing: routine 0400B000 "
                           "refers to the image's read-only data by word read 0 times; this locator wants number 1; "
                           "without it, the test's picture is black";
  const std::string list = "error: game data: kGdNeededList[1] and 1 more of its 3 texts stand in (\"needb\", ...): its "
                           "locator found nothing: routine 0400B000 calls 04003800 1 times; this locator wants call 2; "
                           "without it, the test's items are not told apart";
  // Of a list's needed texts, each is named with the narrowest declaration that covers it.
  const std::string parts = "error: game data: kGdNeededParts[0] and 1 more of its 4 texts stand in (\"parta\", ...): no "
                            "locator reads it and the game-data table has no entry for it; without it, the test's parts "
                            "are lost";
  const std::string part = "error: game data: kGdNeededParts[1] stands in (\"partb\"): no locator reads it and the "
                           "game-data table has no entry for it; without it, the test's second part is lost";
  const std::string unreached = "error: game data: kGdUnreached stands in (\"unreach\"): no locator reaches it in the "
                                "test's reader (04009000) (its entry is known to no one) and the game-data table has no "
                                "entry for it; without it, the test's menu is blank";
  // The bare value's entry is refused (an empty text for a stand-in that has one).
  guest::ResolveGameData(Image(), {WithText("kGdTableOnlyBare", "")});
  EXPECT_EQ(linesWith("kGdUnreachedList"), 0u) << "not needed";
  for (const std::string& line : {tableOnly, bare, word, list, parts, part, unreached})
    EXPECT_EQ(linesWith(line), 1u) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(linesWith("kGdNeededParts["), 2u) << "the fourth text is not needed";
  guest::ElementAt at;
  ASSERT_TRUE(guest::FindElement(kGdNeededParts, &at));
  const std::vector<std::pair<uint32_t, const char*>> withouts = {
      {0, "the test's parts are lost"}, {1, "the test's second part is lost"}, {2, "the test's parts are lost"}, {3, nullptr}};
  for (const auto& [element, without] : withouts)
    EXPECT_STREQ(guest::NeededWithout(*at.declaration, element), without) << element;
  EXPECT_EQ(linesWith(bare + ";"), 0u) << "a value without what it affects ends with the entry";
  EXPECT_EQ(linesWith("kGdNeededList[0] and"), 0u) << "found";
  EXPECT_EQ(linesWith("kGdInFiles stands in"), 0u) << "its finder names it";
  EXPECT_EQ(Text(kGdNeededList), "gameneed");

  // Given by the table, by the image, or by the player's files, none is named.
  Code needs;
  for (uint32_t k = 0; k < 3; ++k) needs.Push(kNeedyText + 0x10 * k).CallTo(kNeedy, kFinder);
  PlantBytes(kNeedy, needs.LoadEax(kNeedyText + 0x30).Ret().bytes);
  PlantString(kNeedyText + 0x10, "gameneed2");
  PlantString(kNeedyText + 0x20, "gameneed3");
  PlantU32(kNeedyText + 0x30, 33);
  const size_t before = LogLines().size();
  guest::ResolveGameData(Image(), {WithText("kGdTableOnly", "fromtable"), WithText("kGdTableOnlyBare", "bare2"),
                                   WithText("kGdNeededParts[0]", "tparta"), WithText("kGdNeededParts[1]", "tpartb"),
                                   WithText("kGdNeededParts[2]", "tpartc"), WithText("kGdUnreached", "fromtable")});
  const std::vector<std::string> lines = LogLines();
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], Not(HasSubstr("only the game-data table can give it")));
    EXPECT_THAT(lines[i], Not(HasSubstr("; without it, ")));
  }
  EXPECT_EQ(kGdNeededWord(), 33u);
  EXPECT_EQ(Text(kGdNeededList + 32), "gameneed3");
}

// A value the title finds in the player's files is checked as a text of the image and held to its
// rules, which refuse it here; one the table gives keeps the table's. What is taken counts as read
// from the disc.
// A table's refused entries are each named up to the bound, in the table's order; past it one
// line counts the rest, and the entries after them are still taken.
TEST_F(GameDataTest, ATablesRefusedEntriesAreNamedUpToABoundAndTheRestCounted) {
  for (const size_t bad : {guest::kTableRefusalsNamed, guest::kTableRefusalsNamed + 3}) {
    SCOPED_TRACE(bad);
    const size_t before = LogLines().size();
    std::vector<GameDataEntry> table;
    for (size_t k = 0; k < bad; ++k) table.push_back(WithText("kGdNoSuch" + std::to_string(k), "x"));
    table.push_back(WithText("kGdWithoutLocator", "unmark3"));
    const guest::GameDataCount n = guest::ResolveGameData(Image(), table);
    EXPECT_EQ(n.tableRefused, bad);
    EXPECT_EQ(Text(kGdWithoutLocator), "unmark3");
    const std::vector<std::string> lines = LogLines();
    std::vector<std::string> named, counts;
    for (size_t k = before; k < lines.size(); ++k) {
      const std::string line = lines[k].substr(lines[k].find("] ") + 2);  // without its time
      if (line.find(": no value of the game's data has that name; ignored") != std::string::npos) named.push_back(line);
      if (line.find("more entries of the game-data table are refused") != std::string::npos) counts.push_back(line);
    }
    ASSERT_EQ(named.size(), guest::kTableRefusalsNamed);
    for (size_t k = 0; k < named.size(); ++k)
      EXPECT_EQ(named[k], "error: game data: config/test.toml [game_data] kGdNoSuch" + std::to_string(k) +
                              ": no value of the game's data has that name; ignored\n");
    if (bad > guest::kTableRefusalsNamed)
      EXPECT_EQ(counts, std::vector<std::string>{"error: game data: 3 more entries of the game-data table are refused "
                                                 "(23 in all); the first 20 are named\n"});
    else
      EXPECT_TRUE(counts.empty()) << counts[0];
    guest::ForgetResolvedGameData();
    guest::WriteUnlocatedData();
  }
}

// A name built from texts of the game's data is named with those of them that stand in, each
// built name once, and a name built only from found or table texts says nothing; the last sixteen
// notes of a start are kept, and a new start has none.
TEST_F(GameDataTest, ANameBuiltFromStandInsIsNamedWithThem) {
  PlantReferringRoutine();
  guest::ResolveGameData(Image(), {WithText("kGdWithoutLocator", "unmark4")});
  ASSERT_EQ(Source(kGdPack), ElementSource::kLocated);
  ASSERT_EQ(Source(kGdItems), ElementSource::kLocated);
  ASSERT_EQ(Source(kGdItems + 16), ElementSource::kStandIn);
  const std::string built = "a name it built from the program's stand-ins, not from the game's own texts: ";
  guest::NoteNameBuilt("lvl_a", "d:\\lvl_a", {kGdPack, kGdWithoutLocator});
  EXPECT_EQ(guest::StandInsBehindName("lvl_a"), "");
  guest::NoteNameBuilt("lvl_b", "lvl_b", {kGdItems + 16});
  guest::NoteNameBuilt("lvl_b", "d:\\lvl_b", {kGdPack, kGdMissing, kGdItems, kGdItems + 16});
  // Texts are quoted as the game data's lines quote them, a backslash written as its code.
  const std::string both = built + "\"lvl_b\" from kGdItems[1] \"item1\"; \"d:\\x5Clvl_b\" from kGdMissing \"missing\" "
                           "and kGdItems[1] \"item1\"";
  EXPECT_EQ(guest::StandInsBehindName("lvl_b"), both);
  EXPECT_EQ(guest::StandInsBehindName("lvl_c"), "");
  // Sixteen notes in all: both of lvl_b's kept; one more drops the older.
  for (int k = 0; k < 14; ++k) guest::NoteNameBuilt("lvl_b", "d:\\lvl_b", {kGdMissing, kGdItems + 16});
  EXPECT_EQ(guest::StandInsBehindName("lvl_b"), both) << "the same name built alike is said once";
  guest::NoteNameBuilt("lvl_c", "lvl_c", {kGdMissing});
  EXPECT_EQ(guest::StandInsBehindName("lvl_b"),
            built + "\"d:\\x5Clvl_b\" from kGdMissing \"missing\" and kGdItems[1] \"item1\"");
  EXPECT_EQ(guest::StandInsBehindName("lvl_c"), built + "\"lvl_c\" from kGdMissing \"missing\"");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(guest::StandInsBehindName("lvl_c"), "");
  guest::ForgetResolvedGameData();
}

TEST_F(GameDataTest, AValueFoundInThePlayersFilesIsCheckedAndTheTableStillWins) {
  const struct {
    std::string text;
    std::string why;  // "" when it is taken
    const char* held;
  } cases[] = {
      {"AB", "\"AB\" breaks a rule of the title's code: the test compares 3 characters, and it has 2 characters", "XYZ"},
      {"A\x01" "C", "\"A\\x01C\" is not printable text", "XYZ"},
      {std::string(300, 'Q'), "\"" + std::string(300, 'Q') + "\" needs 301 bytes and its storage holds 256", "XYZ"},
      {"QRS", "", "QRS"},
      {"TUV", "", "TUV"},  // a later finding replaces an earlier one
      {"TU", "\"TU\" breaks a rule of the title's code: the test compares 3 characters, and it has 2 characters", "TUV"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 8));
    EXPECT_EQ(guest::TakeFoundText(kGdInFiles, k.text, "the test's movies"), k.why);
    EXPECT_EQ(Text(kGdInFiles), k.held);
    EXPECT_EQ(Source(kGdInFiles), std::string(k.held) == "XYZ" ? ElementSource::kStandIn : ElementSource::kLocated);
  }
  // Withdrawn, the text stands in again; once more, nothing changes.
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "");
  EXPECT_EQ(Text(kGdInFiles), "XYZ");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kStandIn);
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "kGdInFiles stands in already");
  EXPECT_EQ(Text(kGdInFiles), "XYZ");
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "QRS", "the test's movies"), "");
  EXPECT_EQ(Text(kGdInFiles), "QRS");
  EXPECT_EQ(guest::WithdrawFoundText(kGdWithoutLocator, "the test's movies disagree"),
            "kGdWithoutLocator is not declared as found in the player's files");
  EXPECT_EQ(guest::TakeFoundText(kGdWithoutLocator, "some", "the test's movies"),
            "kGdWithoutLocator is not declared as found in the player's files");
  EXPECT_EQ(Text(kGdWithoutLocator), "unmarked");
  char notText[64];
  std::snprintf(notText, sizeof notText, "%08X holds no text of the game's data", uint32_t(kGdScale.kAddress));
  EXPECT_EQ(guest::TakeFoundText(kGdScale.kAddress, "some", "the test's movies"), notText);
  EXPECT_EQ(kGdScale(), 1.0f);

  // The names list says where the title finds it.
  EXPECT_THAT(guest::GameDataNames(), testing::HasSubstr("\n# \"kGdInFiles\" = \"XYZ\"  # text of 4 bytes, found in the player's files (an entry "
                                                        "here takes its place)  <- "
                                                        "found in the player's files: the test's movies\n"));

  guest::ResolveGameData(Image(), {WithText("kGdInFiles", "TBL")});
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "MOV", "the test's movies"), "the game-data table gives it");
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "MOV", "the test's movies"), "the game-data table gives it");
  EXPECT_EQ(Text(kGdInFiles), "TBL");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kTable);
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "the game-data table gives it");
  EXPECT_EQ(Text(kGdInFiles), "TBL");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kTable);
  // The player hears once that the table's entry is used instead of what the files give.
  const std::string instead = "game data: the table's value \"TBL\" is used for kGdInFiles instead of \"MOV\", which the "
                              "test's movies give";
  size_t said = 0;
  for (const std::string& line : LogLines()) said += line.find(instead) != std::string::npos;
  EXPECT_EQ(said, 1u) << ::testing::PrintToString(LogLines());
}

// A value no locator reaches is listed as an entry to fill in, with the routine that reads it and
// why; each element of a list the reason covers says so, and a value without one says nothing.
TEST(GameDataNames, AValueNoLocatorReachesSaysWhichRoutineReadsItAndWhy) {
  const std::string names = guest::GameDataNames();
  for (const char* line :
       {"\n\"kGdUnreached\" = \"unreach\"  # text of 8 bytes  <- no locator reaches it in the test's reader "
        "(04009000): its entry is known to no one\n",
        "\n\"kGdUnreachedList[0]\" = \"una\"  # text of 8 bytes  <- no locator reaches it in the test's lister: it "
        "computes the address\n",
        "\n\"kGdUnreachedList[1]\" = \"unb\"  # text of 8 bytes  <- no locator reaches it in the test's lister: it "
        "computes the address\n",
        "\n\"kGdWithoutLocator\" = \"unmarked\"  # text of 9 bytes\n"})
    EXPECT_THAT(names, HasSubstr(line));
  guest::ElementAt at;
  ASSERT_TRUE(guest::FindElement(kGdUnreachedList + 8, &at));
  ASSERT_NE(guest::UnreachedOf(*at.declaration, 1), nullptr);
  EXPECT_STREQ(guest::UnreachedOf(*at.declaration, 1)->reader, "the test's lister");
  ASSERT_TRUE(guest::FindElement(kGdWithoutLocator, &at));
  EXPECT_EQ(guest::UnreachedOf(*at.declaration, 0), nullptr);
}

TEST(GameDataNames, ElementsAndFoldersAreNamedAsTheTableWritesThem) {
  guest::DataDeclaration list = guest::TextsDeclaration("kList", guest::UnlocatedData(kBlock, 0x2000), 8, {"a", "b"});
  EXPECT_EQ(guest::ElementName(list, 1), "kList[1]");
  guest::DataDeclaration one = guest::TextsDeclaration("kOne", guest::UnlocatedData(kBlock, 0x2010), 8, {"a"});
  EXPECT_EQ(guest::ElementName(one, 0), "kOne");
  for (const auto& [file, folder] : std::vector<std::pair<const char*, const char*>>{
           {"/src/halvern/title/frontend/front_end.h", "frontend"},
           {"title/core/packs.h", "core"},
           {"C:\\src\\title\\main\\hero_table.h", "main"},
           {"/src/host/runtime/game_data_test.cpp", ""},
           {"/src/subtitle/core/x.h", ""}}) {
    one.file = file;
    EXPECT_EQ(guest::DeclaringFolder(one), folder) << file;
  }
}

}  // namespace game_data_test
