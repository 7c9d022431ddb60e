/*
 * Keeps one settings record for the process and the path it came from, and carries the record
 * between memory and disk. Load notes the path, parses into a copy and publishes that copy only on
 * success; Save prints the record and hands it to SaveTo for the noted path. The functions here
 * take no lock themselves, so callers guard the record.
 */
#include "host/shell/settings.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "host/shell/log.h"
#include "host/shell/shell.h"

namespace settings {
namespace {

// Empty until Load has run, which is how Save knows it has nowhere to write.
std::filesystem::path& FilePath() {
  static auto* path = new std::filesystem::path;
  return *path;
}

}  // namespace

UserSettings& Get() {
  static UserSettings* settings = new UserSettings;  // never destroyed: read until exit
  return *settings;
}

const char* DisplayModeName(int32_t mode) {
  switch (mode) {
    case UserSettings::kFullscreen: return "fullscreen";
    case UserSettings::kWindowed: return "windowed";
    default: return "borderless";
  }
}

std::filesystem::path File() { return FilePath(); }

bool Load(const std::filesystem::path& file) {
  // Noted before the open, so that a later Save can create a file that was missing.
  FilePath() = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Print(log::kInfo, "settings: %s not found; using the defaults",
               shell::PathText(file.filename()).c_str());
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // Parsing works on a copy, so a text that fails halfway leaves the record as it was.
  UserSettings loaded = Get();
  if (!Parse(text, loaded, &error)) {
    log::Print(log::kError, "settings: %s is not valid (%s); using the defaults",
               shell::PathText(file.filename()).c_str(), error.c_str());
    return false;
  }
  Get() = loaded;
  return true;
}

bool SaveTo(const std::filesystem::path& file) {
  std::string text = Print(Get());
  std::filesystem::path temporary = file;
  temporary += ".new";
  {
    // The enclosing block closes the stream before the rename, which Windows can refuse for an
    // open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing brings out a late write error, such as a full disk, in time for the check below.
    out.flush();
    if (!out) {
      log::Print(log::kError, "settings: cannot write %s", shell::PathText(temporary).c_str());
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    log::Print(log::kError, "settings: cannot replace %s (%s)", shell::PathText(file).c_str(),
               error.message().c_str());
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool Save() {
  if (FilePath().empty()) {
    log::Print(log::kError, "settings: nothing loaded, nowhere to save");
    return false;
  }
  return SaveTo(FilePath());
}

std::pair<uint32_t, uint32_t> OutputSizeFor(const UserSettings& s, std::pair<int, int> desktop) {
  // One dimension alone does not count: 1280 x 0 takes the desktop's size.
  if (s.width > 0 && s.height > 0) return {uint32_t(s.width), uint32_t(s.height)};
  // Clamped first, since a negative int would turn into a huge unsigned number.
  return {uint32_t(desktop.first > 0 ? desktop.first : 0),
          uint32_t(desktop.second > 0 ? desktop.second : 0)};
}

std::pair<uint32_t, uint32_t> OutputSize() {
  // Two words, read without the UI mutex: callers may already hold it.
  return OutputSizeFor(Get(), shell::DesktopSize());
}

std::optional<std::vector<uint8_t>> ParseHexKey(const std::string& text) {
  constexpr size_t kMaxKeyBytes = 64;
  // The even length also keeps text[i + 1] below within the text.
  if (text.size() % 2 || text.size() > 2 * kMaxKeyBytes) return std::nullopt;
  auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> key;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "a5" gives 10 << 4 | 5 = 165.
    key.push_back(uint8_t(hi << 4 | lo));
  }
  return key;
}

}  // namespace settings
