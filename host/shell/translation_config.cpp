#include "host/shell/translation_config.h"

#include <cstdio>

#include "host/shell/log.h"

namespace translation {

const Config& Get() {
  static const Config* config = [] {
    auto* c = new Config;
    for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
      std::string error;
      Config one;
      if (!ParseConfig(kEmbeddedFiles[i].text, kEmbeddedFiles[i].name, one, &error)) {
        log::Print(log::kError, "boot: %s: %s", kEmbeddedFiles[i].name, error.c_str());
        continue;
      }
      if (!one.releaseSha1.empty()) c->releaseSha1 = one.releaseSha1;
      if (one.entryPoint) c->entryPoint = one.entryPoint;
      c->functions.merge(one.functions);
    }
    return c;
  }();
  return *config;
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
