#include "host/shell/game_location.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

#include "host/shell/files.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"

namespace boot {
namespace {

std::string Lower(std::string text) {
  for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t extra;
    uint32_t code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// A path from UTF-8 text; empty (after a log line naming where the text came from) when the
// text is not UTF-8, which no path can be built from.
std::filesystem::path FromUtf8(const std::string& text, const char* source) {
  if (!IsUtf8(text)) {
    log::Print(log::kError, "boot: %s is not UTF-8 text; it is ignored", source);
    return {};
  }
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The first line of dump-path.txt, without surrounding blanks; empty when there is none.
std::filesystem::path DumpPath(const std::filesystem::path& exeDirectory) {
  std::ifstream in(exeDirectory / "dump-path.txt", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
  while (!line.empty() && blank(line.back())) line.pop_back();
  size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  line.erase(0, start);
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
  if (line.empty()) return {};
  std::filesystem::path p = FromUtf8(line, "the first line of dump-path.txt");
  if (p.empty()) return {};
  return p.is_relative() ? exeDirectory / p : p;
}

}  // namespace

bool ReadHostFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, uint64_t limit) {
  bytes.clear();
  std::error_code error;
  uint64_t size = std::filesystem::file_size(file, error);
  if (error || size > limit) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.resize(size_t(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  if (uint64_t(in.gcount()) != size) {
    bytes.clear();
    return false;
  }
  return true;
}

std::vector<std::filesystem::path> AssetFolderCandidates(const GameSearch& search) {
  std::vector<std::filesystem::path> out;
  std::filesystem::path folder = search.exeDirectory;
  for (int level = 0; level <= kAssetFolderLevelsUp; ++level) {
    out.push_back(folder / "assets");
    std::filesystem::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  if (!search.assetDirVariable.empty())
    if (std::filesystem::path p = FromUtf8(search.assetDirVariable, "HVN_ASSET_DIR"); !p.empty()) out.push_back(p);
  if (std::filesystem::path dump = DumpPath(search.exeDirectory); !dump.empty()) out.push_back(dump);
  return out;
}

std::optional<GameLocation> LocateGame(const GameSearch& search, GameProblem* problem) {
  // Each image in name order; the first that holds a readable default.xbe is the game.
  auto firstReadable = [&](std::vector<std::filesystem::path> images) -> std::optional<GameLocation> {
    std::sort(images.begin(), images.end());
    for (const std::filesystem::path& image : images) {
      GameLocation game{image, true, {}};
      std::string reason;
      if (files::ReadDiscImageFile(image, "default.xbe", game.xbe, &reason)) {
        if (!game.xbe.empty()) {
          log::Print(log::kInfo, "boot: game found in %s", shell::PathText(image).c_str());
          return game;
        }
        reason = "its default.xbe is empty";
      }
      log::Print(log::kError, "boot: %s is not a readable disc image: %s", shell::PathText(image).c_str(),
                 reason.c_str());
      if (problem && problem->file.empty()) *problem = {image, reason};
    }
    return std::nullopt;
  };
  for (const std::filesystem::path& folder : AssetFolderCandidates(search)) {
    std::error_code error;
    // A disc image named in place of its folder is taken as the search takes it in a folder.
    if (std::filesystem::is_regular_file(folder, error)) {
      if (Lower(shell::PathText(folder.extension())) == ".iso") {
        if (std::optional<GameLocation> game = firstReadable({folder})) return game;
      } else {
        log::Print(log::kError, "boot: %s is a file, neither a folder nor a disc image (.iso); it is ignored",
                   shell::PathText(folder).c_str());
      }
      continue;
    }
    if (!std::filesystem::is_directory(folder, error)) {
      log::Print(log::kDetail, "boot: no folder %s", shell::PathText(folder).c_str());
      continue;
    }
    // Names compare without regard to case, as on the console and on Windows.
    std::filesystem::path xbe;
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!entry.is_regular_file(error)) continue;
      std::string name = Lower(shell::PathText(entry.path().filename()));
      if (name == "default.xbe") xbe = entry.path();
      if (Lower(shell::PathText(entry.path().extension())) == ".iso") images.push_back(entry.path());
    }
    if (!xbe.empty()) {
      GameLocation game{folder, false, {}};
      if (ReadHostFile(xbe, game.xbe)) {
        log::Print(log::kInfo, "boot: game found in %s", shell::PathText(folder).c_str());
        return game;
      }
      log::Print(log::kError, "boot: cannot read %s", shell::PathText(xbe).c_str());
      continue;
    }
    if (std::optional<GameLocation> game = firstReadable(images)) return game;
    if (images.empty())
      log::Print(log::kInfo, "boot: %s holds neither default.xbe nor a disc image",
                 shell::PathText(folder).c_str());
  }
  return std::nullopt;
}

}  // namespace boot
