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
  // A name from the root of no drive (\games, or \\.\COM1, whose start the library may not
  // read as a root) stays as it is.
  return p.is_relative() && !p.has_root_directory() ? exeDirectory / p : p;
}

// A place the search tries, and what named it (null for the "assets" folders, which need not
// be there).
struct Candidate {
  std::filesystem::path path;
  const char* namedBy = nullptr;
};

std::vector<Candidate> Candidates(const GameSearch& search) {
  std::vector<Candidate> out;
  std::filesystem::path folder = search.exeDirectory;
  for (int level = 0; level <= kAssetFolderLevelsUp; ++level) {
    out.push_back({folder / "assets"});
    std::filesystem::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  if (!search.assetDirVariable.empty())
    if (std::filesystem::path p = FromUtf8(search.assetDirVariable, "HVN_ASSET_DIR"); !p.empty())
      out.push_back({p, "HVN_ASSET_DIR"});
  if (std::filesystem::path dump = DumpPath(search.exeDirectory); !dump.empty()) out.push_back({dump, "dump-path.txt"});
  return out;
}

constexpr const char kDevice[] = "a device, neither a folder nor a disc image";

// What keeps a named place from being searched, said after its name ("which does not exist");
// empty for a folder or a file, which the search looks at.
std::string NamedPlaceProblem(const std::filesystem::path& place) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  // Said before anything looks at it: a device can be slow to answer, or wait for input.
  if (IsWindowsDeviceName(shell::PathText(place))) return kDevice;
#endif
  std::error_code error;
  const fs::file_status status = fs::status(place, error);
  if (status.type() == fs::file_type::directory || status.type() == fs::file_type::regular) return {};
  if (fs::exists(status)) return kDevice;
  if (status.type() != fs::file_type::not_found)
    return "which cannot be looked at" + (error ? " (" + error.message() + ")" : std::string());
  // Nothing by that name: the nearest part of the path that is there says why.
  fs::path missing = place;
  for (fs::path up = place.parent_path(); !up.empty() && up != missing; missing = up, up = up.parent_path()) {
    const fs::file_status above = fs::status(up, error);
    if (above.type() == fs::file_type::directory) break;
    if (fs::exists(above)) return "which lies under " + shell::PathText(up) + ", a file and not a folder";
  }
  if (missing == place) return "which does not exist";
  return "which does not exist: there is no folder " + shell::PathText(missing);
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

bool IsWindowsDeviceName(const std::string& text) {
  auto separator = [](char ch) { return ch == '\\' || ch == '/'; };
  // The device namespace: \\.\name and \\?\name, where only a drive's path (C:\...) and a
  // share's (UNC\...) are files.
  if (text.size() >= 4 && separator(text[0]) && separator(text[1]) && (text[2] == '.' || text[2] == '?') &&
      separator(text[3])) {
    const std::string rest = text.substr(4);
    const bool drivePath = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':' &&
                           separator(rest[2]);
    const bool share = rest.size() >= 4 && Upper(rest.substr(0, 3)) == "UNC" && separator(rest[3]);
    if (!drivePath && !share) return true;
  }
  // The last part, after any drive ("C:NUL"), without its extension and the blanks before it.
  size_t end = text.size();
  while (end > 0 && separator(text[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !separator(text[start - 1])) --start;
  std::string name = text.substr(start, end - start);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  name = Upper(name.substr(0, name.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  static const char* const kReserved[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* reserved : kReserved)
    if (name == reserved) return true;
  if (name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
      std::isdigit(static_cast<unsigned char>(name[3])))
    return true;
  // COM and LPT with a superscript one, two or three.
  if (name.size() == 5 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] == '\xC2' &&
      (name[4] == '\xB9' || name[4] == '\xB2' || name[4] == '\xB3'))
    return true;
  return false;
}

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
  for (Candidate& c : Candidates(search)) out.push_back(std::move(c.path));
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
      if (problem && problem->file.empty()) problem->file = image, problem->reason = reason;
    }
    return std::nullopt;
  };
  // What a named place that holds no game says in the message of a search that finds none.
  auto noteNamed = [&](const Candidate& c, const std::string& sentence) {
    if (problem && c.namedBy && problem->namedPlace.empty()) problem->namedPlace = sentence + ".";
  };
  for (const Candidate& candidate : Candidates(search)) {
    const std::filesystem::path& folder = candidate.path;
    if (candidate.namedBy) {
      if (std::string wrong = NamedPlaceProblem(folder); !wrong.empty()) {
        const std::string sentence = std::string(candidate.namedBy) + " names " + shell::PathText(folder) + ", " + wrong;
        log::Print(log::kError, "boot: %s; it is ignored", sentence.c_str());
        noteNamed(candidate, sentence);
        continue;
      }
    }
    std::error_code error;
    // A disc image named in place of its folder is taken as the search takes it in a folder.
    if (std::filesystem::is_regular_file(folder, error)) {
      if (Lower(shell::PathText(folder.extension())) == ".iso") {
        if (std::optional<GameLocation> game = firstReadable({folder})) return game;
      } else {
        log::Print(log::kError, "boot: %s is a file, neither a folder nor a disc image (.iso); it is ignored",
                   shell::PathText(folder).c_str());
        noteNamed(candidate, std::string(candidate.namedBy ? candidate.namedBy : "") + " names " +
                                 shell::PathText(folder) + ", a file that is neither a folder nor a disc image (.iso)");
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
