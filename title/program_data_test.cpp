// The whole program's data declarations: every global word, record and buffer of the title and
// every value of its image that the program names, with its address and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/shell/boot.h"
#include "host/shell/translation_config.h"
#include "host/shell/xbe.h"
#include "host/testing/guest_test.h"

namespace {

using guest::DataKind;

std::string Listing() {
  std::string text;
  char line[160];
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    std::snprintf(line, sizeof line, "%08X %6u %-6s %s%s%s\n", d.address, d.size,
                  d.kind == DataKind::kImage ? "image" : "global", d.name, d.within ? " in " : "",
                  d.within ? d.within : "");
    text += line;
  }
  return text;
}

TEST(ProgramData, NoTwoDeclarationsShareBytes) {
  ASSERT_FALSE(guest::DataDeclarations().empty());
  EXPECT_THAT(guest::DataConflicts(guest::DataDeclarations()), ::testing::IsEmpty()) << Listing();
}

// Records of the image that families not built yet locate: nothing the program declares may
// lie on them until a declaration of their own takes their place.
TEST(ProgramData, NothingLandsOnImageRecordsLocatedElsewhere) {
  const guest::DataDeclaration located[] = {
      {"ScanOrderTable", 0x1CFF68, 16 * 64, DataKind::kImage},
      {"SwfDisplayRecords", 0x468168, 128 * 68, DataKind::kGlobal},
  };
  std::vector<guest::DataDeclaration> list = guest::DataDeclarations();
  for (const guest::DataDeclaration& record : located) {
    bool declared = false;
    for (const guest::DataDeclaration& d : list) declared |= std::string(d.name) == record.name;
    if (!declared) list.push_back(record);
  }
  EXPECT_THAT(guest::DataConflicts(list), ::testing::IsEmpty()) << Listing();
}

// The game-data table's names are generated from the declarations: the list a maintainer fills
// config/halvern.toml from must name exactly what the program declares.
constexpr const char* kGameDataNamesFile = "config/game_data_names.txt";
constexpr const char* kGameDataNamesHeading =
    "# The title's stand-ins for the game's data, by the folder that declares them. Each line is an\n"
    "# entry of the [game_data] table (config/halvern.toml, or the file HVN_GAME_DATA names) that\n"
    "# holds the stand-in; after the # come what it holds and, after <-, the reference in a routine's\n"
    "# code that its locator reads at start-up. To give the game's own value, copy the line under\n"
    "# [game_data] and write the value over the stand-in: a text in quotes, a number as it is (a\n"
    "# whole number is that number, for a float too), or the value's address in default.xbe as\n"
    "#   \"kName\" = { address = 0x<hex> }\n"
    "# (a record takes only that). A name with an index keeps its quotes: \"kName[1]\" = \"text\".\n"
    "# A whole number in hex is refused, as it was once how an address was written. A line that\n"
    "# starts with # \" holds a stand-in the table does not take as it stands (a record, which only\n"
    "# its address in the image gives, or a number outside the range the game's lies in): remove\n"
    "# the # and write the game's value. So does the line of a value that start-up finds on the\n"
    "# disc by its locator (\"found on the disc\") or in the player's other files (\"found in the\n"
    "# player's files\"): as a comment it leaves the disc's value in place, and this whole list\n"
    "# copied under [game_data] takes none of those; an entry for one takes the place of the disc's\n"
    "# value, and the log says so.\n"
    "# Generated from the program's declarations: when they change, run\n"
    "#   HVN_WRITE_GAME_DATA_NAMES=1 build/native/title/program_bindings_tests --gtest_filter=ProgramData.*\n"
    "# to write this file anew.\n";

TEST(ProgramData, TheGameDataNamesListTheStandInsByFolder) {
  const std::string names = std::string(kGameDataNamesHeading) + guest::GameDataNames();
  const std::string path = std::string(HVN_SOURCE_DIR) + "/" + kGameDataNamesFile;
  if (std::getenv("HVN_WRITE_GAME_DATA_NAMES")) {
    std::ofstream(path, std::ios::binary) << names;
  }
  std::printf("Values of the game's data without an image address, by folder:\n");
  for (const guest::FolderCount& f : guest::GameDataByFolder())
    std::printf("  %-12s %5zu stand in (%zu of them with a locator), %zu fixed by the program\n",
                f.folder.empty() ? "other" : f.folder.c_str(), f.standIn + f.located, f.located, f.fixed);
  std::ifstream file(path, std::ios::binary);
  std::stringstream written;
  written << file.rdbuf();
  EXPECT_TRUE(written.str() == names) << kGameDataNamesFile << " differs from the declarations; write it anew with "
                                      << "HVN_WRITE_GAME_DATA_NAMES=1";
}

// A table entry names its value by the declaration's name: no two values of the image may share one.
TEST(ProgramData, EveryValueOfTheGameDataHasItsOwnName) {
  std::set<std::string> seen, twice;
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == DataKind::kImage && guest::IsUnlocatedData(d.address) && !seen.insert(d.name).second)
      twice.insert(d.name);
  EXPECT_THAT(twice, ::testing::IsEmpty());
}

// Every value of the image without an address says whether this program fixes it or it is a
// stand-in for the game's data, and a fixed one says why it is fixed.
TEST(ProgramData, EveryValueOfTheGameDataIsMarked) {
  std::set<std::string> unmarked, unexplained;
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    if (d.kind != DataKind::kImage || !guest::IsUnlocatedData(d.address)) continue;
    if (d.origin == guest::ValueOrigin::kUnmarked) unmarked.insert(d.name);
    if (d.origin == guest::ValueOrigin::kFixed && (!d.why || !*d.why)) unexplained.insert(d.name);
  }
  EXPECT_THAT(unmarked, ::testing::IsEmpty());
  EXPECT_THAT(unexplained, ::testing::IsEmpty());
}

// Every locator belongs to a stand-in of the program, names an element it has, and is the only
// one of that element.
TEST(ProgramData, LocatorsNameStandIns) {
  std::set<std::pair<uint32_t, uint32_t>> located;
  for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations()) {
    EXPECT_TRUE(located.insert({l.address, l.element}).second) << l.name << "[" << l.element << "] twice";
    guest::ElementAt at;
    ASSERT_TRUE(guest::FindElement(l.address, &at)) << l.name << " (" << l.file << ":" << l.line << ")";
    EXPECT_EQ(at.declaration->address, l.address) << l.name;
    EXPECT_NE(at.declaration->origin, guest::ValueOrigin::kFixed) << l.name << " is fixed by the program, not a stand-in";
    const uint32_t count = at.declaration->type == guest::ValueType::kText ? at.declaration->size / at.declaration->stride : 1;
    EXPECT_LT(l.element, count) << l.name;
  }
}

// A value said to be out of every locator's reach is a stand-in that has none, that the table
// alone is not declared to give and that the title does not find in the player's files; it
// names the routine that reads it and why.
TEST(ProgramData, AValueNoLocatorReachesHasNoOtherSource) {
  for (const guest::UnreachedDeclaration& u : guest::UnreachedDeclarations()) {
    guest::ElementAt at;
    ASSERT_TRUE(guest::FindElement(u.address, &at)) << u.name;
    const guest::DataDeclaration& d = *at.declaration;
    EXPECT_EQ(d.address, u.address) << u.name;
    EXPECT_EQ(d.origin, guest::ValueOrigin::kStandIn) << u.name;
    const uint32_t count = d.type == guest::ValueType::kText && d.stride ? d.size / d.stride : 1;
    for (uint32_t e = 0; e < count; ++e) {
      if (u.element != guest::kEveryElement && u.element != e) continue;
      for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations())
        EXPECT_FALSE(l.address == d.address && l.element == e) << u.name << "[" << e << "] has a locator";
      EXPECT_EQ(guest::TableOnlyReason(d, e), nullptr) << u.name << "[" << e << "]";
      EXPECT_EQ(guest::FoundInFilesWhere(d, e), nullptr) << u.name << "[" << e << "]";
    }
    EXPECT_LT(u.element == guest::kEveryElement ? 0 : u.element, count) << u.name;
    EXPECT_GT(std::strlen(u.reader), 0u) << u.name;
    EXPECT_GT(std::strlen(u.why), 0u) << u.name;
  }
}

// With the player's image at hand (HVN_TITLE_IMAGE names its default.xbe), every locator must
// find its value there: one that does not is worked out wrongly and names itself in the log.
using ProgramDataImageTest = testing_guest::GuestTest;
TEST_F(ProgramDataImageTest, EveryLocatorFindsItsValueInThePlayersImage) {
  const char* path = std::getenv("HVN_TITLE_IMAGE");
  if (!path || !*path) GTEST_SKIP() << "HVN_TITLE_IMAGE names no image of the title";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<boot::XbeImage> image = boot::ParseXbe(std::move(bytes), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_TRUE(boot::MapImage(*image));
  const guest::GameDataCount n = guest::ResolveGameData(boot::ImageLayoutOf(*image), {});
  std::vector<std::string> failed;
  for (const std::string& line : LogLines())
    if (line.find("stays a stand-in") != std::string::npos) failed.push_back(line);
  EXPECT_THAT(failed, ::testing::IsEmpty());
  EXPECT_EQ(n.located, guest::LocatorDeclarations().size());
}

// Every line of the names list is an entry the table takes: each, filled with a value of its
// kind in place of the stand-in, is read by the table's parser and written over the stand-in.
// (A record the program takes only in a shape of its own is refused when the bytes it names break it.)
using ProgramDataTableTest = testing_guest::GuestTest;
TEST_F(ProgramDataTableTest, EveryLineOfTheNamesListFilledWithAValueIsTakenByTheTable) {
  std::map<std::string, const guest::DataDeclaration*> byName;
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == DataKind::kImage && guest::IsUnlocatedData(d.address)) byName[d.name] = &d;
  std::map<std::pair<uint32_t, uint32_t>, const guest::Locator*> locators;
  for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations()) locators[{l.address, l.element}] = &l.locator;

  // The records' values lie in a data section of the image made of scratch memory.
  const uint32_t imageData = Alloc(0x40000);
  uint32_t nextRecord = imageData;
  struct Expected {
    std::string key;
    uint32_t storage;
    const guest::DataDeclaration* d;
    std::string text;    // a text's
    double number = 0;   // a number's
    uint32_t record = 0; // a record's image address
    bool misshapen = false;  // a record whose bytes do not hold the shape declared for it: refused
  };
  std::vector<Expected> expected;
  std::string filled = "[game_data]\n";
  std::istringstream list(guest::GameDataNames());
  size_t index = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.rfind("# \"", 0) == 0) line = line.substr(2);  // an entry to fill in before it is taken
    if (line.empty() || line[0] == '#') continue;
    ++index;
    ASSERT_EQ(line[0], '"') << line;
    const size_t close = line.find("\" = ");
    ASSERT_NE(close, std::string::npos) << line;
    std::string name = line.substr(1, close - 1);
    uint32_t element = 0;
    if (const size_t open = name.find('['); open != std::string::npos) {
      element = uint32_t(std::stoul(name.substr(open + 1)));
      name.resize(open);
    }
    ASSERT_TRUE(byName.count(name)) << line;
    const guest::DataDeclaration& d = *byName[name];
    Expected e{line.substr(1, close - 1), d.address, &d, "", 0, 0};
    char value[64];
    const guest::Locator* locator = locators.count({d.address, element}) ? locators[{d.address, element}] : nullptr;
    auto inRange = [&](double v) { return !locator || !locator->ranged || (v >= locator->low && v <= locator->high); };
    switch (d.type) {
      case guest::ValueType::kText: {
        e.storage = d.address + element * d.stride;
        e.text = "v" + std::to_string(index);
        e.text.resize(std::min<size_t>(e.text.size(), d.stride - 1));
        std::snprintf(value, sizeof value, "\"%s\"", e.text.c_str());
        break;
      }
      case guest::ValueType::kFloat:
      case guest::ValueType::kDouble:
        // Whole numbers and fractions by turns, inside the locator's range where it has one.
        e.number = index % 2 ? double(index % 50 + 2) : double(index % 50) + 0.25;
        if (!inRange(e.number)) e.number = locator->low + (locator->high - locator->low) / 4;
        std::snprintf(value, sizeof value, index % 2 && inRange(double(index % 50 + 2)) ? "%.0f" : "%.17g", e.number);
        break;
      case guest::ValueType::kSigned:
      case guest::ValueType::kUnsigned:
        e.number = double(index % 100 + 1);
        if (!inRange(e.number)) e.number = std::ceil(locator->low);
        std::snprintf(value, sizeof value, "%.0f", e.number);
        break;
      default: {
        e.record = nextRecord;
        nextRecord += (d.size + 15) & ~15u;
        ASSERT_LE(nextRecord, imageData + 0x40000u);
        std::vector<uint8_t> bytes(d.size);
        for (uint32_t i = 0; i < d.size; ++i) memory::Store8(e.record + i, bytes[i] = uint8_t(index + i * 7 + 1));
        e.misshapen = !guest::RecordShapeBroken(d, bytes).empty();
        std::snprintf(value, sizeof value, "{ address = 0x%X }", e.record);
      }
    }
    filled += line.substr(0, close + 4) + value + "\n";
    expected.push_back(e);
  }
  ASSERT_GT(expected.size(), 0u);

  translation::Config config;
  std::string error;
  ASSERT_TRUE(translation::ParseConfig(filled, "filled.toml", config, &error)) << error;
  ASSERT_EQ(config.gameData.size(), expected.size());
  for (const guest::GameDataEntry& entry : config.gameData)
    EXPECT_NE(entry.form, guest::GameDataEntry::Form::kBad) << entry.key << ": " << entry.problem;

  guest::ImageLayout image;
  image.sections = {{imageData, imageData + 0x40000, false, false}};
  const guest::GameDataCount n = guest::ResolveGameData(image, config.gameData);
  const size_t misshapen = size_t(std::count_if(expected.begin(), expected.end(), [](const Expected& e) { return e.misshapen; }));
  EXPECT_GT(misshapen, 0u) << "no record of a declared shape is given bytes that break it";
  EXPECT_EQ(n.fromTable, expected.size() - misshapen);
  EXPECT_EQ(n.tableRefused, misshapen);
  for (const Expected& e : expected) {
    guest::ElementAt at;
    ASSERT_TRUE(guest::FindElement(e.storage, &at)) << e.key;
    if (e.misshapen) {
      EXPECT_EQ(at.source, guest::ElementSource::kStandIn) << e.key;
      EXPECT_TRUE(LogContains(e.key + ": the record at ")) << e.key;
      continue;
    }
    EXPECT_EQ(at.source, guest::ElementSource::kTable) << e.key;
    switch (e.d->type) {
      case guest::ValueType::kText: EXPECT_EQ(memory::ReadGuestCString(e.storage, 300), e.text) << e.key; break;
      case guest::ValueType::kFloat: EXPECT_EQ(memory::LoadF32(e.storage), float(e.number)) << e.key; break;
      case guest::ValueType::kDouble: EXPECT_EQ(memory::LoadF64(e.storage), e.number) << e.key; break;
      case guest::ValueType::kSigned:
      case guest::ValueType::kUnsigned: {
        uint64_t raw = 0;
        for (uint32_t i = 0; i < std::min<uint32_t>(e.d->size, 8); ++i) raw |= uint64_t(memory::Load8(e.storage + i)) << (8 * i);
        const uint32_t bits = 8 * std::min<uint32_t>(e.d->size, 8);
        const uint64_t mask = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
        EXPECT_EQ(raw, uint64_t(int64_t(e.number)) & mask) << e.key;
        break;
      }
      default:
        for (uint32_t i = 0; i < e.d->size; ++i)
          ASSERT_EQ(memory::Load8(e.storage + i), memory::Load8(e.record + i)) << e.key << " byte " << i;
    }
  }
}

// The names list as it stands: each of its entries is taken by the table with its stand-in as
// the value; each entry it writes as a comment is one the table refuses so, or one of a value the
// disc gives through its locator or its movies, which the table would take in its place. No line
// of such a value is an entry.
TEST_F(ProgramDataTableTest, TheNamesListWritesAsEntriesOnlyWhatTheTableTakesAsItStands) {
  std::string entries = "[game_data]\n", commented = "[game_data]\n", located = "[game_data]\n";
  size_t taken = 0, refused = 0, fromTheDisc = 0;
  std::istringstream list(guest::GameDataNames());
  for (std::string line; std::getline(list, line);) {
    // A value the title finds in the player's other files (the movies) is given by the disc too.
    const bool inFiles = line.find("  <- found in the player's files: ") != std::string::npos;
    const bool unreached = line.find("  <- no locator reaches it in ") != std::string::npos;
    const bool hasLocator = line.find("  <- ") != std::string::npos &&
                            line.find("only from this table") == std::string::npos && !inFiles && !unreached;
    EXPECT_EQ(hasLocator, line.find("found on the disc by its locator") != std::string::npos) << line;
    EXPECT_EQ(inFiles, line.find(", found in the player's files (an entry here takes its place)") != std::string::npos)
        << line;
    if (line.rfind("\"", 0) == 0) {
      EXPECT_FALSE(hasLocator || inFiles) << line;
      entries += line + "\n";
      ++taken;
    } else if (line.rfind("# \"", 0) == 0 && line.find("not as the table takes it") == std::string::npos &&
               line.find("taken at its image address only") == std::string::npos) {
      EXPECT_TRUE(hasLocator || inFiles) << line;
      located += line.substr(2) + "\n";
      ++fromTheDisc;
    } else if (line.rfind("# \"", 0) == 0) {
      commented += line.substr(2) + "\n";
      ++refused;
    }
  }
  ASSERT_GT(taken, 0u);
  ASSERT_GT(refused, 0u);
  ASSERT_GT(fromTheDisc, 0u);
  guest::ImageLayout noImage;
  {
    translation::Config config;
    std::string error;
    ASSERT_TRUE(translation::ParseConfig(entries, "names.toml", config, &error)) << error;
    const guest::GameDataCount n = guest::ResolveGameData(noImage, config.gameData);
    EXPECT_EQ(n.tableRefused, 0u);
    EXPECT_EQ(n.fromTable, taken);
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("game data: names.toml line"), std::string::npos) << line;
  }
  {
    guest::WriteUnlocatedData();
    translation::Config config;
    std::string error;
    ASSERT_TRUE(translation::ParseConfig(commented, "commented.toml", config, &error)) << error;
    const guest::GameDataCount n = guest::ResolveGameData(noImage, config.gameData);
    EXPECT_EQ(n.tableRefused, refused);
    EXPECT_EQ(n.fromTable, 0u);
  }
  guest::WriteUnlocatedData();
  translation::Config config;
  std::string error;
  ASSERT_TRUE(translation::ParseConfig(located, "located.toml", config, &error)) << error;
  const guest::GameDataCount n = guest::ResolveGameData(noImage, config.gameData);
  EXPECT_EQ(n.tableRefused, 0u);
  EXPECT_EQ(n.fromTable, fromTheDisc);
}

// Every rule of the title's code names a text of the game's data, and the program's own stand-ins
// keep the rules they stand under.
TEST(ProgramData, TheStandInsKeepTheRulesOfTheTitlesCode) {
  ASSERT_FALSE(guest::RuleDeclarations().empty());
  for (const guest::RuleDeclaration& r : guest::RuleDeclarations()) {
    guest::ElementAt at;
    ASSERT_TRUE(guest::FindElement(r.address, &at)) << r.name << " (" << r.file << ":" << r.line << ")";
    const guest::DataDeclaration& d = *at.declaration;
    ASSERT_EQ(d.address, r.address) << r.name;
    ASSERT_EQ(d.type, guest::ValueType::kText) << r.name;
    const uint32_t count = d.size / d.stride;
    EXPECT_TRUE(r.element == guest::kEveryElement || r.element < count) << r.name;
    for (uint32_t e = 0; e < count; ++e) {
      if (r.element != guest::kEveryElement && r.element != e) continue;
      std::string text;
      for (size_t i = size_t(e) * d.stride; i < size_t(e + 1) * d.stride && i < d.initial.size() && d.initial[i]; ++i)
        text.push_back(char(d.initial[i]));
      EXPECT_EQ(guest::RuleBroken(r.rule, text), "")
          << guest::ElementName(d, e) << ": " << r.rule.what;
    }
  }
}

}  // namespace
