/*
 * Builds the translation configuration from the embedded files once and answers from it: the
 * game-data table, which a file named in the environment may extend, and the text that names a
 * listed address. A file that fails to parse is logged and adds nothing, so the callers get
 * whatever the other files gave.
 */
#include "host/shell/translation_config.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/shell/game_location.h"

#include "host/shell/log.h"

namespace translation {

const Config& Get() {
  // Built once, even if threads race to the first call, and not freed, so the reference stays
  // valid until the process ends.
  static const Config* config = [] {
    auto* c = new Config;
    for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
      std::string error;
      Config one;
      if (!ParseConfig(kEmbeddedFiles[i].text, kEmbeddedFiles[i].name, one, &error)) {
        log::Print(log::kError, "boot: %s; nothing of the file was taken", error.c_str());
        continue;
      }
      // An empty hash or a zero entry means the file does not pin it, so an earlier file's value
      // stands; otherwise the later file wins.
      if (!one.releaseSha1.empty()) c->releaseSha1 = one.releaseSha1;
      if (one.entryPoint) c->entryPoint = one.entryPoint;
      // merge keeps the entry already present: for an address listed in two files the first file's
      // name stays.
      c->functions.merge(one.functions);
      c->gameData.insert(c->gameData.end(), one.gameData.begin(), one.gameData.end());
    }
    return c;
  }();
  return *config;
}

std::vector<guest::GameDataEntry> GameDataTable() {
  std::vector<guest::GameDataEntry> table = Get().gameData;
  const char* extra = std::getenv("HVN_GAME_DATA");
  if (!extra || !*extra) return table;
  constexpr uint64_t kLargest = 4 * 1024 * 1024;
  const std::filesystem::path file = std::filesystem::u8path(extra);
  std::error_code error;
  // When the size cannot be had, the test is passed over and the read below reports the failure.
  if (const uint64_t size = std::filesystem::file_size(file, error); !error && size > kLargest) {
    log::Print(log::kError, "boot: HVN_GAME_DATA names %s, which is too large (%llu bytes; a game-data table holds at "
               "most 4 MiB); its game data is left out", extra, static_cast<unsigned long long>(size));
    return table;
  }
  std::vector<uint8_t> bytes;
  if (!boot::ReadHostFile(file, bytes, kLargest)) {
    log::Print(log::kError, "boot: HVN_GAME_DATA names %s, which cannot be read; its game data is left out", extra);
    return table;
  }
  Config one;
  std::string parseError;
  if (!ParseConfig(std::string(bytes.begin(), bytes.end()), extra, one, &parseError)) {
    log::Print(log::kError, "boot: %s; nothing of the file was taken", parseError.c_str());
    return table;
  }
  // Only the game data is taken; [image] and [functions] in this file are still checked, and a
  // mistake there refuses the whole file.
  table.insert(table.end(), one.gameData.begin(), one.gameData.end());
  return table;
}

std::string NameMissingFunction(uint32_t address) {
  const Config& c = Get();
  auto it = c.functions.find(address);
  if (it == c.functions.end()) return {};
  char text[256];
  std::snprintf(text, sizeof text, "%s [functions] 0x%X = \"%s\"", it->second.file.c_str(),
                address, it->second.name.c_str());
  return text;
}

}  // namespace translation
