// The whole program's data declarations: every global word, record and buffer of the title and
// every value of its image that the program names, with its address and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/shell/boot.h"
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
    "# The title's stand-ins for the game's data: the names that [game_data] of config/halvern.toml\n"
    "# takes, by the folder that declares them, each with what it holds, its stand-in and, after <-,\n"
    "# the reference in a routine's code that its locator reads at start-up. Generated from the\n"
    "# program's declarations: when they change, run\n"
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
    std::printf("  %-12s %5zu stand in (%zu of them with a locator), %zu stated\n",
                f.folder.empty() ? "other" : f.folder.c_str(), f.standIn + f.located, f.located, f.stated);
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

// Every value of the image without an address says whether it is the one its description states
// or a stand-in for the game's data.
TEST(ProgramData, EveryValueOfTheGameDataIsMarked) {
  std::set<std::string> unmarked;
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == DataKind::kImage && guest::IsUnlocatedData(d.address) && d.origin == guest::ValueOrigin::kUnmarked)
      unmarked.insert(d.name);
  EXPECT_THAT(unmarked, ::testing::IsEmpty());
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
    EXPECT_NE(at.declaration->origin, guest::ValueOrigin::kStated) << l.name << " is stated";
    const uint32_t count = at.declaration->type == guest::ValueType::kText ? at.declaration->size / at.declaration->stride : 1;
    EXPECT_LT(l.element, count) << l.name;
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

}  // namespace
