#pragma once
// Finding the player's game files.
//
// The game is an assets folder holding default.xbe with its folders beside it, or one or
// more disc images (.iso). Folders are tried in this order, the first that holds the game
// wins: "assets" next to the program and in each of up to five folders above it; the
// folder named by HVN_ASSET_DIR; the folder named by the first line of dump-path.txt next
// to the program. A disc image named in place of a folder is tried as one found in a folder
// would be; any other file named so, and a named place that is not there (nothing by that
// name, a path through a file, a device), is ignored after a log line naming it and what is
// wrong with it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct GameLocation {
  std::filesystem::path source;  // the assets folder, or the disc image
  bool discImage = false;
  std::vector<uint8_t> xbe;  // the bytes of default.xbe
};

namespace boot {

struct GameSearch {
  std::filesystem::path exeDirectory;
  std::string assetDirVariable;  // HVN_ASSET_DIR, empty when unset
};

// How many folders above the program's are searched for "assets".
inline constexpr int kAssetFolderLevelsUp = 5;
// default.xbe larger than this is not an executable image of the console.
inline constexpr uint64_t kMaxXbeSize = 256ull * 1024 * 1024;

// The folders to try, in order (those named by HVN_ASSET_DIR and dump-path.txt only when
// given).
std::vector<std::filesystem::path> AssetFolderCandidates(const GameSearch& search);

// A disc image that is there but holds no game that can be read, and what was wrong with the
// first place HVN_ASSET_DIR or dump-path.txt named that held no game.
struct GameProblem {
  std::filesystem::path file;  // the image; empty when there is none
  std::string reason;          // "it is cut short", ...
  std::string namedPlace;      // "HVN_ASSET_DIR names D:\games, which does not exist."; empty when none
};

// The first candidate that holds the game (or is a disc image of it), with default.xbe read.
// Nothing found: empty, with a log line for each folder or file that was there but held no
// usable game, and in problem the first disc image met that could not be read.
std::optional<GameLocation> LocateGame(const GameSearch& search, GameProblem* problem = nullptr);

// Whether a name stands for a device on Windows rather than for a file or folder: a path in
// the device namespace (\\.\ or \\?\ before anything but a drive's or a share's path), or
// a last part that is a reserved device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9,
// CONIN$, CONOUT$), in any case, with or without an extension.
bool IsWindowsDeviceName(const std::string& text);

// Reads a whole host file (at most limit bytes); false when it cannot.
bool ReadHostFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                  uint64_t limit = kMaxXbeSize);

}  // namespace boot
