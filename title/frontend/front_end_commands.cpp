#include "title/frontend/front_end_commands.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using CommandRoutine = void(uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);

constexpr Entry<kRunGameStateCommandAt, Cdecl, CommandRoutine> kCommandGameState;
constexpr Entry<kRunOptionCommandAt, Cdecl, CommandRoutine> kCommandOption;
constexpr Entry<kRunGameFlagCommandAt, Cdecl, CommandRoutine> kCommandGameFlag;
constexpr Entry<kRunLabelCommandAt, Cdecl, CommandRoutine> kCommandLabel;
constexpr Entry<kRunEarlyLetterCommandAt, Cdecl, CommandRoutine> kCommandEarlyLetter;
constexpr Entry<kRunMiddleLetterCommandAt, Cdecl, CommandRoutine> kCommandMiddleLetter;
constexpr Entry<kRunGameActionCommandAt, Cdecl, CommandRoutine> kCommandGameAction;
constexpr Entry<kRunLateLetterCommandAt, Cdecl, CommandRoutine> kCommandLateLetter;

constexpr uint32_t kCommandTextLimit = 0x10000;
constexpr std::array<uint32_t, 4> kCommandPrefixLengths{3, 3, 5, 7};

// strncmp over the first n characters of a guest text and a prefix of the image.
bool CommandHasPrefix(const std::string& command, uint32_t prefix, uint32_t n) {
  const std::string p = memory::ReadGuestCString(prefix, n + 1);
  for (uint32_t i = 0; i < n; ++i) {
    const char a = i < command.size() ? command[i] : '\0';
    const char b = i < p.size() ? p[i] : '\0';
    if (a != b) return false;
    if (a == '\0') return true;
  }
  return true;
}

// The name behind a prefix and its separator. A command that ends before the separator names
// the empty text at its end rather than whatever follows it in memory.
uint32_t CommandNameAfter(uint32_t command, const std::string& name, uint32_t prefixLength) {
  return command + uint32_t(std::min<size_t>(prefixLength + 1, name.size()));
}

}  // namespace

void RunFrontEndCommand(X86Context& c, uint32_t timeline, uint32_t command) {
  const std::string whole = memory::ReadGuestCString(command, kCommandTextLimit);
  const size_t comma = whole.find(',');
  uint32_t argument = 0;
  int32_t number = 0;
  std::string name = whole;
  if (comma != std::string::npos) {
    memory::Store8(command + uint32_t(comma), 0);
    name = whole.substr(0, comma);
    size_t at = comma + 1;
    while (at < whole.size() && whole[at] == ' ') ++at;
    argument = command + uint32_t(at);
    number = std::atoi(whole.c_str() + at);
  }
  if (CommandHasPrefix(name, kFrontEndCommandPrefixes, kCommandPrefixLengths[0])) {
    kCommandGameState(c, timeline, CommandNameAfter(command, name, kCommandPrefixLengths[0]), argument, number);
  } else if (CommandHasPrefix(name, kFrontEndCommandPrefixes + 16, kCommandPrefixLengths[1])) {
    kCommandOption(c, timeline, CommandNameAfter(command, name, kCommandPrefixLengths[1]), argument, number);
  } else if (CommandHasPrefix(name, kFrontEndCommandPrefixes + 32, kCommandPrefixLengths[2])) {
    kCommandGameFlag(c, timeline, CommandNameAfter(command, name, kCommandPrefixLengths[2]), argument, number);
  } else if (CommandHasPrefix(name, kFrontEndCommandPrefixes + 48, kCommandPrefixLengths[3])) {
    kCommandLabel(c, timeline, CommandNameAfter(command, name, kCommandPrefixLengths[3]), argument, number);
  } else {
    // The first letter routes the rest; bytes from 0x80 count as negative characters.
    const int8_t first = name.empty() ? 0 : int8_t(name[0]);
    if (first <= 'G') {
      kCommandEarlyLetter(c, timeline, command, argument, number);
    } else if (first <= 'N') {
      kCommandMiddleLetter(c, timeline, command, argument, number);
    } else if (first <= 'U') {
      kCommandGameAction(c, timeline, command, argument, number);
    } else {
      kCommandLateLetter(c, timeline, command, argument, number);
    }
  }
  if (comma != std::string::npos) memory::Store8(command + uint32_t(comma), ',');
}
GUEST_ROUTINE(kRunFrontEndCommandAt, RunFrontEndCommand, guest::Thiscall);

}  // namespace frontend
