#include "host/shell/game_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/disc_image.h"
#include "host/shell/disc_image_writer.h"
#include "host/shell/path_text.h"
#include "host/shell/test_files.h"
#include "host/testing/guest_test.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

class GameLocationTest : public testing_guest::GuestTest {
 protected:
  // The program sits six folders deep, so that "assets" can be placed at every level the
  // search covers and one above it.
  std::filesystem::path Level(int up) const {
    std::filesystem::path p = exe();
    for (int i = 0; i < up; ++i) p = p.parent_path();
    return p;
  }
  std::filesystem::path exe() const { return folder.path() / "l6" / "l5" / "l4" / "l3" / "l2" / "l1" / "bin"; }
  void PutGame(const std::filesystem::path& dir, const std::string& name = "default.xbe") const {
    folder.Write(std::filesystem::relative(dir / name, folder.path()), "XBEH" + dir.string());
  }
  boot::GameSearch Search(std::string env = {}) const { return {exe(), std::move(env)}; }

  shell_test::ScratchFolder folder;
};

TEST_F(GameLocationTest, CandidatesComeInOrder) {
  std::filesystem::create_directories(exe());
  folder.Write(std::filesystem::relative(exe() / "dump-path.txt", folder.path()),
               "  " + (folder.path() / "games").string() + "  \r\nsecond line\n");
  auto list = boot::AssetFolderCandidates(Search((folder.path() / "env").string()));
  ASSERT_EQ(list.size(), 8u);
  for (int up = 0; up <= 5; ++up) EXPECT_EQ(list[size_t(up)], Level(up) / "assets") << up;
  EXPECT_EQ(list[6], folder.path() / "env");
  EXPECT_EQ(list[7], folder.path() / "games");

  folder.Write(std::filesystem::relative(exe() / "dump-path.txt", folder.path()), "games\n");
  list = boot::AssetFolderCandidates(Search());
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[6], exe() / "games");
}

TEST_F(GameLocationTest, FirstFolderHoldingTheGameWins) {
  struct Case {
    const char* what;
    std::vector<int> assetsAt;  // levels above the program that hold a game
    bool env, dump;
    std::string expect;  // "level N", "env", "dump" or "" for none
  } cases[] = {
      {"nothing anywhere", {}, false, false, ""},
      {"next to the program", {0, 3}, true, true, "level 0"},
      {"three folders up", {3}, true, true, "level 3"},
      {"five folders up", {5}, false, false, "level 5"},
      {"six folders up is too far", {6}, false, false, ""},
      {"the variable before dump-path.txt", {}, true, true, "env"},
      {"dump-path.txt last", {6}, false, true, "dump"},
  };
  for (const Case& k : cases) {
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(exe());
    for (int up : k.assetsAt) PutGame(Level(up) / "assets");
    std::filesystem::create_directories(Level(1) / "assets");  // present but empty: skipped
    std::string env;
    if (k.env) {
      PutGame(folder.path() / "env");
      env = (folder.path() / "env").string();
    }
    if (k.dump) {
      PutGame(folder.path() / "dump");
      folder.Write(std::filesystem::relative(exe() / "dump-path.txt", folder.path()),
                   (folder.path() / "dump").string() + "\n");
    }
    auto game = boot::LocateGame(Search(env));
    if (k.expect.empty()) {
      EXPECT_FALSE(game) << k.what;
      continue;
    }
    ASSERT_TRUE(game) << k.what;
    std::filesystem::path expected = k.expect == "env"    ? folder.path() / "env"
                                     : k.expect == "dump" ? folder.path() / "dump"
                                                          : Level(k.expect[6] - '0') / "assets";
    EXPECT_EQ(game->source, expected) << k.what;
    EXPECT_FALSE(game->discImage);
    EXPECT_EQ(std::string(game->xbe.begin(), game->xbe.end()), "XBEH" + expected.string()) << k.what;
  }
}

TEST_F(GameLocationTest, NamesCompareWithoutCase) {
  PutGame(exe() / "assets", "DEFAULT.XBE");
  auto game = boot::LocateGame(Search());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->source, exe() / "assets");
}

TEST_F(GameLocationTest, UnreadableDiscImageIsReportedAndTheSearchGoesOn) {
  folder.Write(std::filesystem::relative(exe() / "assets" / "halvern.iso", folder.path()), std::string(70000, 'x'));
  PutGame(folder.path() / "env");
  boot::GameProblem problem;
  auto game = boot::LocateGame(Search((folder.path() / "env").string()), &problem);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->source, folder.path() / "env");
  EXPECT_TRUE(LogContains("halvern.iso is not a readable disc image: it has no volume descriptor of the console's discs"));
}

// A disc image that is there but damaged is named with what is wrong with it, when nothing
// else holds the game.
TEST_F(GameLocationTest, ADamagedDiscImageIsNamedWithItsReason) {
  auto image = [](std::vector<uint8_t> xbe, size_t keep = SIZE_MAX) {
    files::DiscImageWriter w;
    if (!xbe.empty() || keep == 0) w.AddFile("default.xbe", std::move(xbe));
    w.AddFile("res/a.pak", std::vector<uint8_t>(100, 7));
    std::vector<uint8_t> bytes = w.Build();
    if (keep != 0 && keep < bytes.size()) bytes.resize(keep);
    return bytes;
  };
  const std::vector<uint8_t> xbe(10000, 0x58);
  const std::vector<uint8_t> whole = image(xbe);
  // The directory tables come first, then the files: a cut of the last 7048 bytes ends inside
  // default.xbe whichever of the two files is last.
  const size_t descriptorEnd = (files::kVolumeDescriptorSector + 1) * files::kDiscSectorSize;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"text", std::vector<uint8_t>(descriptorEnd, 'x'), "it has no volume descriptor of the console's discs"},
      {"zeros", std::vector<uint8_t>(70000, 0), "it has no volume descriptor of the console's discs"},
      {"cut in default.xbe", image(xbe, whole.size() - 2048 - 5000), "it is cut short"},
      {"cut after the descriptor", image(xbe, descriptorEnd), "it is cut short"},
      // An image that ends before its descriptor's place is one cut short, not one of another kind.
      {"cut in the descriptor", image(xbe, descriptorEnd - 1), "it is cut short"},
      {"cut before the descriptor", image(xbe, files::kVolumeDescriptorSector * files::kDiscSectorSize), "it is cut short"},
      {"ten bytes", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'd', 'i', 's', 'c'}, "it is cut short"},
      {"no default.xbe", image({}), "it holds no default.xbe"},
      {"an empty default.xbe", image({}, 0), "its default.xbe is empty"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove_all(folder.path());
    folder.Write(std::filesystem::relative(exe() / "assets" / "halvern.iso", folder.path()), k.bytes);
    boot::GameProblem problem;
    EXPECT_FALSE(boot::LocateGame(Search(), &problem));
    EXPECT_EQ(problem.file, exe() / "assets" / "halvern.iso");
    EXPECT_EQ(problem.reason, k.reason);
    EXPECT_TRUE(LogContains("halvern.iso is not a readable disc image: " + k.reason));
  }
  // A sound image beside a damaged one is the game, and nothing is said to be wrong.
  folder.Write(std::filesystem::relative(exe() / "assets" / "b.iso", folder.path()), whole);
  boot::GameProblem problem;
  auto game = boot::LocateGame(Search(), &problem);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->source, exe() / "assets" / "b.iso");
  EXPECT_EQ(game->xbe, xbe);
  boot::GameProblem none;
  std::filesystem::remove(exe() / "assets" / "halvern.iso");
  EXPECT_TRUE(boot::LocateGame(Search(), &none));
  EXPECT_TRUE(none.file.empty());
}

// A disc image named in place of its folder (by dump-path.txt or HVN_ASSET_DIR) is the game
// as it would be in a folder, alone of its folder's images; a damaged one is named with what is
// wrong with it; any other file named so is said in one line and the search goes on.
TEST_F(GameLocationTest, ADiscImageNamedInPlaceOfItsFolderIsTheGame) {
  files::DiscImageWriter w;
  const std::vector<uint8_t> xbe(5000, 0x3C);
  w.AddFile("default.xbe", xbe);
  const std::vector<uint8_t> whole = w.Build();
  const std::filesystem::path games = folder.path() / "games";
  folder.Write(std::filesystem::relative(games / "Halvern.ISO", folder.path()), whole);
  folder.Write(std::filesystem::relative(games / "a.iso", folder.path()), std::string(70000, 'x'));
  std::filesystem::create_directories(exe());
  const std::filesystem::path dumpPath = std::filesystem::relative(exe() / "dump-path.txt", folder.path());
  for (const bool fromDump : {true, false}) {
    SCOPED_TRACE(fromDump ? "dump-path.txt" : "HVN_ASSET_DIR");
    folder.Write(dumpPath, fromDump ? (games / "Halvern.ISO").string() + "\r\n" : std::string());
    boot::GameProblem problem;
    auto game = boot::LocateGame(Search(fromDump ? std::string() : (games / "Halvern.ISO").string()), &problem);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->source, games / "Halvern.ISO");
    EXPECT_TRUE(game->discImage);
    EXPECT_EQ(game->xbe, xbe);
    EXPECT_TRUE(problem.file.empty());
    EXPECT_FALSE(LogContains("a.iso"));
  }
  // Damaged: named as in a folder.
  std::vector<uint8_t> cut = whole;
  cut.resize(whole.size() - 2048);
  folder.Write(std::filesystem::relative(games / "Halvern.ISO", folder.path()), cut);
  folder.Write(dumpPath, (games / "Halvern.ISO").string() + "\n");
  boot::GameProblem problem;
  EXPECT_FALSE(boot::LocateGame(Search(), &problem));
  EXPECT_EQ(problem.file, games / "Halvern.ISO");
  EXPECT_EQ(problem.reason, "it is cut short");
  EXPECT_TRUE(LogContains("Halvern.ISO is not a readable disc image: it is cut short"));
  // Another file: one line, and the next place is searched.
  PutGame(folder.path() / "dump");
  folder.Write(dumpPath, (folder.path() / "dump").string() + "\n");
  folder.Write(std::filesystem::relative(games / "default.xbe", folder.path()), "XBEH");
  auto game = boot::LocateGame(Search((games / "default.xbe").string()));
  ASSERT_TRUE(game);
  EXPECT_EQ(game->source, folder.path() / "dump");
  EXPECT_TRUE(LogContains("error: boot: " + shell::PathText(games / "default.xbe") +
                          " is a file, neither a folder nor a disc image (.iso); it is ignored"));
}

// A place HVN_ASSET_DIR or dump-path.txt names that is not there (nothing by that name, a path
// through a file, a device) is named in one line with what is wrong, and the search goes on: past
// the variable to dump-path.txt, and past dump-path.txt to nothing found, whose message says it.
TEST_F(GameLocationTest, ANamedPlaceThatIsNotThereIsNamedAndTheSearchGoesOn) {
  std::filesystem::create_directories(exe());
  folder.Write("file.txt", "not a folder");
  const std::filesystem::path dumpPath = std::filesystem::relative(exe() / "dump-path.txt", folder.path());
  const std::string text = shell::PathText(folder.path());
  const std::string sep(1, char(std::filesystem::path::preferred_separator));
  struct Case {
    const char* what;
    std::string place;
    std::string wrong;  // said after the name
  } cases[] = {
      {"missing", text + sep + "missing", "which does not exist"},
      {"its folder missing", text + sep + "gone" + sep + "deeper" + sep + "games",
       "which does not exist: there is no folder " + text + sep + "gone"},
      {"through a file", text + sep + "file.txt" + sep + "sub",
       "which lies under " + text + sep + "file.txt, a file and not a folder"},
#ifdef _WIN32
      {"NUL", "NUL", "a device, neither a folder nor a disc image"},
      {"con", "con", "a device, neither a folder nor a disc image"},
      {"COM1 in a folder", text + "\\COM1.iso", "a device, neither a folder nor a disc image"},
      {"the device namespace", "\\\\.\\PhysicalDrive0", "a device, neither a folder nor a disc image"},
#else
      {"a device", "/dev/null", "a device, neither a folder nor a disc image"},
      {"a pipe", text + "/pipe", "a device, neither a folder nor a disc image"},
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
#endif
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Named by the variable: the game in dump-path.txt's folder is found all the same.
    PutGame(folder.path() / "dump");
    folder.Write(dumpPath, (folder.path() / "dump").string() + "\n");
    boot::GameProblem problem;
    auto game = boot::LocateGame(Search(k.place), &problem);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->source, folder.path() / "dump");
    EXPECT_TRUE(LogContains("error: boot: HVN_ASSET_DIR names " + k.place + ", " + k.wrong + "; it is ignored"));
    // Named by dump-path.txt, with nothing else to find: the problem says it. A name of no
    // folder there is one beside the program.
    std::filesystem::remove_all(folder.path() / "dump");
    folder.Write(dumpPath, k.place + "\r\n");
    const std::filesystem::path named(k.place);
    const std::string dumped = named.is_relative() && !named.has_root_directory() ? shell::PathText(exe() / named) : k.place;
    boot::GameProblem none;
    EXPECT_FALSE(boot::LocateGame(Search(), &none));
    EXPECT_TRUE(none.file.empty());
    EXPECT_EQ(none.namedPlace, "dump-path.txt names " + dumped + ", " + k.wrong + ".");
    EXPECT_TRUE(LogContains("error: boot: dump-path.txt names " + dumped + ", " + k.wrong + "; it is ignored"));
  }
  // A file that is no disc image, named: the message names it too; the "assets" folders, which
  // need not be there, are never said to be missing.
  folder.Write(dumpPath, (folder.path() / "file.txt").string() + "\n");
  boot::GameProblem problem;
  EXPECT_FALSE(boot::LocateGame(Search(), &problem));
  EXPECT_EQ(problem.namedPlace, "dump-path.txt names " + text + sep +
                                    "file.txt, a file that is neither a folder nor a disc image (.iso).");
  EXPECT_FALSE(LogContains("assets, which"));
}

// Names Windows takes for devices, and names beside them that are files.
TEST(WindowsDeviceNames, ReservedNamesAndTheDeviceNamespace) {
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"NUL", true},           {"nul", true},           {"Con", true},             {"PRN", true},
      {"aux", true},           {"COM1", true},          {"com9", true},            {"LPT3", true},
      {"COM0", true},          {"CONIN$", true},        {"conout$", true},         {"COM\xC2\xB9", true},
      {"NUL.iso", true},       {"nul .txt", true},      {"C:\\games\\CON", true}, {"C:/games/aux.iso", true},
      {"D:NUL", true},         {"games\\NUL\\", true},  {"\\\\.\\PhysicalDrive0", true},
      {"\\\\.\\C:", true},     {"//./COM3", true},      {"\\\\?\\GLOBALROOT\\Device\\Null", true},
      {"NULL", false},         {"COM", false},          {"COM10", false},          {"LPTX", false},
      {"CONSOLE", false},      {"nul_games", false},    {"C:\\NUL\\games", false}, {"halvern.iso", false},
      {"\\\\?\\C:\\games", false}, {"\\\\.\\C:\\games", false}, {"\\\\?\\UNC\\host\\share", false},
      {"\\\\host\\share\\games", false}, {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(boot::IsWindowsDeviceName(k.name), k.device) << k.name;
}

// A first line of dump-path.txt that is not UTF-8 (a Latin-1 name, stray bytes) is reported
// once and the search goes on as if the file were absent; a UTF-8 name outside ASCII is read.
TEST_F(GameLocationTest, ADumpPathThatIsNotUtf8IsReportedAndLeftOut) {
  std::filesystem::create_directories(exe());
  const std::string bad[] = {
      "C:\\Jogos\\caf\xE9",          // Latin-1
      "\xFF\xFE\x80garbage\x9C",     // stray bytes
      "games\xC0\xAF",               // an overlong '/'
      "games\xED\xA0\x80",           // a surrogate
      "games\xE2\x82",               // cut short
      "games\xF4\x90\x80\x80",       // past U+10FFFF
  };
  PutGame(folder.path() / "env");
  for (const std::string& line : bad) {
    SCOPED_TRACE(testing::PrintToString(line));
    folder.Write(std::filesystem::relative(exe() / "dump-path.txt", folder.path()), line + "\r\n");
    EXPECT_EQ(boot::AssetFolderCandidates(Search()).size(), 6u);
    auto game = boot::LocateGame(Search((folder.path() / "env").string()));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->source, folder.path() / "env");
  }
  EXPECT_TRUE(LogContains("boot: the first line of dump-path.txt is not UTF-8 text; it is ignored"));

  folder.Write(std::filesystem::relative(exe() / "dump-path.txt", folder.path()), "jogos \xC3\xA9 \xE3\x82\xB2\n");
  auto list = boot::AssetFolderCandidates(Search());
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[6], exe() / std::filesystem::path(u8"jogos \u00E9 \u30B2"));
}

}  // namespace
