#pragma once
// The player's settings: one record for the whole process, loaded from settings.toml next
// to the program at start-up and written back by Save. Fields carry the names of their keys
// in the file.
//
// Read and change the record under shell::UiMutex while the program runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct UserSettings {
  enum DisplayMode : int32_t { kFullscreen = 0, kBorderless = 1, kWindowed = 2 };

  int32_t display_mode = kBorderless;
  int32_t width = 0;   // 0 with height 0: the desktop's size
  int32_t height = 0;
  int32_t render_percent = 100;
  int32_t fps_cap = 60;  // 0: no limit
  bool vsync = true;
  int32_t anisotropic_filtering = 0;
  std::string join_ip;  // address or host name of the machine to join; empty: none
  // Key of the saved-game signatures, in hex; empty: the game's own key from its executable.
  std::string save_signature_key;

  // The title's own keys (declared by the title profile, which names them in the file).
  int32_t language = 0;       // text language 0..5
  int32_t button_layout = 0;  // 0..5
};

namespace settings {

// The one settings record.
UserSettings& Get();

// Loads the file into the record. A missing file, a file that does not parse or a key of
// the wrong type or range keeps the defaults (for the whole file, or that key) and logs one
// line saying why. Remembers the path for Save. Returns true when the file was read.
bool Load(const std::filesystem::path& file);
// Parses settings text into a record that starts from its current values; the parse
// error, if any, comes back in error and the record is left untouched.
bool Parse(const std::string& text, UserSettings& into, std::string* error);
// The settings as the file holds them (every key).
std::string Print(const UserSettings& settings);
// Writes every key to the file Load read (or to file), through a temporary file so that a
// failed write never leaves a broken settings file. Returns false after an error line.
bool Save();
bool SaveTo(const std::filesystem::path& file);
// The file that Load read and Save writes.
std::filesystem::path File();

// The output size: the settings' width and height when both are non-zero, else the
// desktop's size.
std::pair<uint32_t, uint32_t> OutputSize();
std::pair<uint32_t, uint32_t> OutputSizeFor(const UserSettings& s, std::pair<int, int> desktop);

const char* DisplayModeName(int32_t mode);

// The bytes of a key written in hex (an even number of digits, at most 64 bytes); nothing
// for any other text. An empty text is an empty key.
std::optional<std::vector<uint8_t>> ParseHexKey(const std::string& text);

}  // namespace settings
