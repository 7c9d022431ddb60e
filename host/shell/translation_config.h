#pragma once
// The translation configuration of the image (config/*.toml), built into the program:
// the release the title was translated from and the [functions] table of extra function
// entry points, which names an address in the message of a guest trap at a call target
// without a translated function.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace translation {

struct Function {
  std::string name;
  std::string file;  // the configuration file that lists it
};

struct Config {
  std::string releaseSha1;  // empty: not pinned
  uint32_t entryPoint = 0;  // 0: not pinned
  std::map<uint32_t, Function> functions;
};

// Adds one configuration file's contents to into. False, with the reason in error, when
// the text is not TOML or a key or value has the wrong form.
bool ParseConfig(const std::string& text, const std::string& fileName, Config& into,
                 std::string* error);

// The configuration built into the program, parsed at first use (an embedded file that
// does not parse is logged and left out).
const Config& Get();

// For dispatch::SetMissingFunctionNamer: "config/halvern.toml [functions] 0x2148C =
// \"TitleMain\"" when the address is listed, else empty.
std::string NameMissingFunction(uint32_t address);

// The embedded files (generated from config/*.toml by the build).
struct EmbeddedFile {
  const char* name;
  const char* text;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

}  // namespace translation
