// The whole program on a damaged synthetic disc: what the title drops of the player's disc
// without a word of its own, the host names in the log. Each run is a process of its own (the
// title thread runs until the process ends).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime/trap.h"
#include "host/shell/boot.h"
#include "host/shell/disc_image_writer.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"
#include "program/disc_items.h"
#include "program/game_data_disc.h"
#include "program/synthetic_disc.h"

namespace damaged_disc_test {

using namespace std::chrono_literals;

std::atomic<int> g_damagedDiscTraps{0};

// A pack's name as the title's loader keeps it, and the log then names it: lowered.
std::string PackAsLoaded(std::string name) {
  for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

std::string ReadLog(const std::filesystem::path& file) {
  log::Flush();
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  if (!f) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Bytes of no format: a fixed sequence of a small generator, never starting as a movie does.
std::vector<uint8_t> NoiseBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 0x2545F491;
  for (uint8_t& b : bytes) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    b = uint8_t(state >> 11);
  }
  if (bytes[0] == 'F') bytes[0] = 'f';
  return bytes;
}

// Boots the disc with the title thread started and waits for the log to hold `line`; the
// child ends with 0 when it does, once, and nothing trapped.
[[noreturn]] void BootAndExpectOnce(const std::filesystem::path& folder, const disc::SyntheticDisc& d,
                                    const std::string& line) {
  disc::WriteProgramFolder(d, folder);
  log::OpenFile((folder / "halvern.log").string());
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    ++g_damagedDiscTraps;
    std::fprintf(stderr, "guest trap at %08X: %s\n", info.address, info.message.c_str());
    log::Flush();
    for (;;) std::this_thread::sleep_for(1s);
  });
  if (shell::Profile().startUp) shell::Profile().startUp();
  std::optional<GameLocation> game = boot::LocateGame({folder, (folder / "game").string()});
  if (!game || !boot::Boot(std::move(*game), {folder / "hdd", true})) {
    std::fprintf(stderr, "no boot:\n%s", ReadLog(folder / "halvern.log").c_str());
    _exit(2);
  }
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && ReadLog(folder / "halvern.log").find(line) == std::string::npos)
    std::this_thread::sleep_for(20ms);
  // A while longer, for a second line that must not come.
  std::this_thread::sleep_for(2s);
  const std::string log = ReadLog(folder / "halvern.log");
  const size_t found = Occurrences(log, line);
  if (found != 1 || g_damagedDiscTraps != 0) {
    std::fprintf(stderr, "%zu lines \"%s\", %d traps:\n%s", found, line.c_str(), g_damagedDiscTraps.load(), log.c_str());
    _exit(1);
  }
  _exit(0);
}

// Boots the disc (the disc folder, or what `game` makes of the written folder) with the title
// thread started and waits for a guest trap, or a stop the player is told of as of one; the child
// ends with 0 when the log holds `line` once and the box the player is shown is `box` (written
// with the log's path where `box` holds "LOG").
[[noreturn]] void BootAndExpectTrap(const std::filesystem::path& folder, const disc::SyntheticDisc& d,
                                    const std::string& line, const std::string& box,
                                    const std::function<std::filesystem::path()>& game = {}) {
  disc::WriteProgramFolder(d, folder);
  const std::filesystem::path source = game ? game() : folder / "game";
  const std::string logPath = (folder / "halvern.log").string();
  log::OpenFile(logPath);
  static std::string s_line, s_box, s_logPath;
  s_line = line, s_box = box, s_logPath = logPath;
  s_box.replace(s_box.find("LOG"), 3, logPath);
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    const std::string told = shell::TrapMessage(info, log::FilePath(), "");
    const std::string log = ReadLog(s_logPath);
    const size_t found = Occurrences(log, s_line);
    if (told != s_box || found != 1) {
      std::fprintf(stderr, "box \"%s\", %zu lines \"%s\":\n%s", told.c_str(), found, s_line.c_str(), log.c_str());
      _exit(1);
    }
    _exit(0);
  });
  if (shell::Profile().startUp) shell::Profile().startUp();
  std::optional<GameLocation> located = boot::LocateGame({folder, source.string()});
  if (!located || !boot::Boot(std::move(*located), {folder / "hdd", true})) {
    std::fprintf(stderr, "no boot:\n%s", ReadLog(logPath).c_str());
    _exit(2);
  }
  std::this_thread::sleep_for(30s);
  std::fprintf(stderr, "no trap:\n%s", ReadLog(logPath).c_str());
  _exit(3);
}

std::filesystem::path MadeFolder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The menu's movie damaged: random bytes in its place, or its name changed in its pack's
// directory. The title's front end would stay dark for ever with nothing the player presses
// reaching it; the log names the movie once and the player is told in a box which movie failed.
TEST(DamagedDisc, AMenuWithoutItsMovieStopsWithABoxNamingTheMovie) {
  const disc::SyntheticDisc base = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  const disc::DiscNames& n = base.names;
  const std::string damaged = "The game's files look damaged or differ from the release the program was built from: ";
  const struct {
    const char* what;
    std::function<void(disc::SyntheticDisc&)> damage;
    std::string line, box;
  } cases[] = {
      {"random bytes",
       [&](disc::SyntheticDisc& d) { d.packs[n.openPack].Add(n.mainMenuMovie, NoiseBytes(3000)); },
       "error: front end: the movie " + n.mainMenuMovie + " of pack " + PackAsLoaded(n.openPack) +
           " is refused: it does not begin as an uncompressed SWF movie (\"FWS\")\n",
       damaged + "the movie " + n.mainMenuMovie + " of pack " + PackAsLoaded(n.openPack) +
           " is refused, so it has to stop; the log at LOG says where."},
      {"renamed",
       [&](disc::SyntheticDisc& d) {
         std::vector<uint8_t> movie = d.packs[n.openPack].Remove(n.mainMenuMovie);
         ASSERT_FALSE(movie.empty());
         d.packs[n.openPack].Add("x" + n.mainMenuMovie, std::move(movie));
       },
       "error: front end: the pack " + n.openPack + " holds no movie " + n.mainMenuMovie + "\n",
       damaged + "the pack " + n.openPack + " holds no movie " + n.mainMenuMovie + ", so it has to stop; the log at LOG "
           "says where."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::filesystem::path folder = MadeFolder("hvn-damaged-movie");
    ASSERT_FALSE(folder.empty());
    disc::SyntheticDisc d = base;
    k.damage(d);
    EXPECT_EXIT(BootAndExpectTrap(folder, d, k.line, k.box), ::testing::ExitedWithCode(0), "");
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder, ignored);
  }
}

// The start-up picture cut short of its texels: the title prepares it as it is and the menu
// comes, and the log names the picture, its pack and what is wrong, once.
TEST(DamagedDisc, AStartUpPictureCutShortIsNamedOnce) {
  const std::filesystem::path folder = MadeFolder("hvn-damaged-picture");
  ASSERT_FALSE(folder.empty());
  disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  std::vector<uint8_t> logo = disc::PictureItem(disc::QuadrantPicture(64, 32, {0xFF102030, 0xFF405060, 0xFF708090,
                                                                               0xFFA0B0C0}));
  logo.resize(64 + 1024 + 1000);
  d.packs[d.names.bootPack].Add(d.names.logoItem, logo);
  EXPECT_EXIT(BootAndExpectOnce(folder, d,
                                "error: textures: the picture " + d.names.logoItem + " of pack " + PackAsLoaded(d.names.bootPack) +
                                    " is damaged: the palette and texels of its 64x32 texture take 3072 bytes from +64, "
                                    "outside its 2088 bytes\n"),
              ::testing::ExitedWithCode(0), "");
  std::error_code ignored;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder, ignored);
}

// The font pack's item count reads 0xFFFF: the log's first word of it names the pack damaged,
// and the stop that follows (the title's own, on the count) tells the player the files look
// damaged, naming the pack.
TEST(DamagedDisc, ATrapAfterADamagedPackSaysTheFilesLookDamagedAndNamesThePack) {
  const std::filesystem::path folder = MadeFolder("hvn-damaged-count");
  ASSERT_FALSE(folder.empty());
  disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  const std::string pack = d.names.fontPack;
  std::vector<uint8_t> bytes = d.packs[pack].Build();
  d.packs.erase(pack);
  bytes[0] = 0xFF, bytes[1] = 0xFF;
  const size_t size = bytes.size();
  d.files[pack] = std::move(bytes);
  const std::string named = PackAsLoaded(pack);
  EXPECT_EXIT(BootAndExpectTrap(folder, d,
                                "error: files: the pack " + named + " is damaged: its directory gives 65535 items, more "
                                "than its " + std::to_string(size) + " bytes hold\n",
                                "The game's files look damaged or differ from the release the program was built from: "
                                "the pack " + named + " is damaged, so it has to stop; the log at LOG says where."),
              ::testing::ExitedWithCode(0), "");
  std::error_code ignored;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder, ignored);
}

// The disc folder's files written as a disc image in its place, with the pack `pack`'s bytes laid
// out last and the image cut short where they begin (the writer lays each file's bytes out whole):
// the cut loses that pack alone, whatever the disc's names. The image's path.
std::filesystem::path CutImage(const std::filesystem::path& folder, const disc::SyntheticDisc& d,
                               const std::string& pack) {
  files::DiscImageWriter w;
  const std::filesystem::path tree = folder / "game";
  for (const auto& e : std::filesystem::recursive_directory_iterator(tree)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    w.AddFile(std::filesystem::relative(e.path(), tree).generic_string(),
              std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  w.PlaceLast(d.PackFolder() + "/" + pack);
  std::vector<uint8_t> image = w.Build();
  const std::vector<uint8_t> bytes = d.packs.at(pack).Build();
  const auto at = std::search(image.begin(), image.end(), bytes.begin(), bytes.end());
  if (at == image.end()) return {};
  image.resize(size_t(at - image.begin()));
  std::filesystem::remove_all(tree);
  const std::filesystem::path file = folder / "game.iso";
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  return file;
}

// The start-up font pack missing from the disc folder, or lost with the disc image cut short before
// it (its directory entry kept, its bytes past the image's end, so that the read of them is refused):
// the game stops at its read-error screen, which draws its message with that pack's font and so
// shows nothing. The log names the file and why the screen is blank,
// and the player is told in a box what failed: the file, or the cut image the run named first.
TEST(DamagedDisc, AReadErrorScreenWithoutItsFontStopsWithABoxNamingWhatFailed) {
  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  const std::string pack = d.names.fontPack;
  const std::string damaged = "The game's files look damaged or differ from the release the program was built from: ";
  const std::string blank = "\" from the disc; it stops at its read-error screen, which shows nothing: its font is ";
  const std::string cutImage = damaged + "the disc image game.iso is cut short, so it has to stop; the log at LOG says "
                               "where.";
  const struct {
    const char* what;
    std::function<std::filesystem::path(const std::filesystem::path&)> game;
    std::string line, box;
  } cases[] = {
      {"missing from the folder",
       [&](const std::filesystem::path& folder) {
         std::filesystem::remove(folder / "game" / d.PackFolder() / pack);
         return folder / "game";
       },
       "error: game: the game cannot read \"" + pack + blank + "not loaded\n",
       damaged + "the game cannot read \"" + pack + "\" from the disc, so it has to stop; the log at LOG says where."},
      // The loader reads the pack by the name it lowered.
      {"the image cut before it", [&](const std::filesystem::path& folder) { return CutImage(folder, d, pack); },
       "error: game: the game cannot read \"" + PackAsLoaded(pack) + blank + "not loaded\n", cutImage},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::filesystem::path folder = MadeFolder("hvn-damaged-font");
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(BootAndExpectTrap(folder, d, k.line, k.box, [&] { return k.game(folder); }),
                ::testing::ExitedWithCode(0), "");
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder, ignored);
  }
}

}  // namespace damaged_disc_test
