#pragma once
// The translation configuration of the image (config/*.toml), built into the program:
// the release the title was translated from, the [functions] table of extra function
// entry points, which names an address in the message of a guest trap at a call target
// without a translated function, and the [game_data] table, which gives the game's own
// values for the title's stand-ins (host/runtime/game_data.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/game_data.h"

namespace translation {

struct Function {
  std::string name;
  std::string file;  // the configuration file that lists it
};

struct Config {
  std::string releaseSha1;  // empty: not pinned
  uint32_t entryPoint = 0;  // 0: not pinned
  std::map<uint32_t, Function> functions;
  // [game_data]: "name" = a text, a number, or { address = 0x<hex> } (the value's address in
  // the image). An entry that cannot be read is kept as a bad one, so that start-up names it
  // and goes on.
  std::vector<guest::GameDataEntry> gameData;
};

// Adds one configuration file's contents to into. False, with the reason in error (naming the
// file, and for a syntax error or a repeated key its line), when the text is not TOML or a key
// or value has the wrong form; into is then left as it was.
bool ParseConfig(const std::string& text, const std::string& fileName, Config& into,
                 std::string* error);

// The configuration built into the program, parsed at first use (an embedded file that
// does not parse is logged and left out).
const Config& Get();

// The game-data table of this run: the built-in one, then the [game_data] entries of the file
// the HVN_GAME_DATA environment variable names (a later entry of a name wins). A file that
// cannot be read or parsed is named in one error line and left out.
std::vector<guest::GameDataEntry> GameDataTable();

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
