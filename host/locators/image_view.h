#pragma once
// The image as the engine reads it: the sections of the player's image as the program maps them, and
// what the engine asks of the program around it (a reader of the image's bytes, the routines it binds
// and what their calls do with the stack, the values it declares), which the resolution of the game's
// data (host/runtime/game_data.h) fills in.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace x86 {
struct WalkLimits;
}

namespace guest {

// The image as mapped: its sections' guest ranges.
struct ImageSection {
  uint32_t begin = 0, end = 0;
  bool writable = false, executable = false;
};
struct ImageLayout {
  std::vector<ImageSection> sections;
  uint32_t codeBegin = 0, codeEnd = 0;  // the translated code range
};

// The section that holds an address, or null.
const ImageSection* SectionAt(const ImageLayout& image, uint32_t address);
// Whether an address lies in the image's data (a section that is no code).
bool InImageData(const ImageLayout& image, uint32_t address);
// Where the image keeps its constants: the references a locator counts lie here, so that the
// title's own variables (its writable data) and its code never take a constant's place.
bool InReadOnlyData(const ImageLayout& image, uint32_t address);

// The known entries of the C runtime and the platform libraries, whose calls a locator's count
// of a routine's calls leaves out.
using LibraryEntries = std::set<uint32_t>;

// What a call of a routine the program binds does with the stack: the bytes of arguments it takes
// there, and whether it removes them itself.
struct StackContract {
  uint32_t stackBytes = 0;
  bool calleePops = false;
};
// The contracts of the routines the program binds, by entry: what a call of one does with the
// stack (the arguments a routine that removes its own takes, and how many bytes it removes).
using Contracts = std::map<uint32_t, StackContract>;

// The image with what the engine asks of the program around it.
struct ImageView : ImageLayout {
  // Copies `bytes` bytes of the image at `address` to `to`; false where they cannot be read.
  std::function<bool(void* to, uint32_t address, uint64_t bytes)> read;
  // Whether a routine the program binds starts at an address.
  std::function<bool(uint32_t address)> routineAt;
  LibraryEntries library;
  Contracts contracts;
  // Whether the program declares data (a record, a table, a variable) that begins at an address.
  std::function<bool(uint32_t address)> knownDataStart;
  // Whether an address lies in a value of the image the program declares at its own address.
  std::function<bool(uint32_t address)> knownImageValueAt;
  // The name of the declaration whose storage begins at an address, for the lines about OtherThan.
  std::function<std::string(uint32_t address)> declarationNameAt;
};

// The limits the locators walk a routine's code of the image with (x86_decoder.h): the title's
// code, its other routines' entries (where `routineAt` says one starts), and the image's constants
// where a jump table may lie, its bytes read with `read`. They refer to `image`, which must outlive
// them.
x86::WalkLimits LocatorWalkLimits(const ImageLayout& image, std::function<bool(uint32_t address)> routineAt,
                                  std::function<bool(void* to, uint32_t address, uint64_t bytes)> read);
// The same with the view's routines and reader.
x86::WalkLimits LocatorWalkLimits(const ImageView& image);

}  // namespace guest
