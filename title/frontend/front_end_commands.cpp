#include "title/frontend/front_end_commands.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/frontend/entries.h"
#include "title/frontend/menu_commands.h"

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
constexpr uint32_t kCommandNameStride = 24;

// strncmp over the first n characters of a command and a prefix of the image.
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
uint32_t CommandNameAfter(const std::string& name, uint32_t prefixLength) {
  return uint32_t(std::min<size_t>(prefixLength + 1, name.size()));
}

// Each routine's names, as many as it compares, and the commands it answers in words.
struct RoutedNames {
  uint32_t names, count;
  const char* what;
};
const RoutedNames kRoutedNames[8] = {
    {kGameStateCommandNames, 26, "the game-state commands"},
    {kOptionCommandNames, 11, "the option commands"},
    {kGameFlagCommandNames, 9, "the game-flag commands"},
    {kLabelCommandNames, 4, "the label commands"},
    {kEarlyLetterCommandNames, 35, "the commands of first letters up to G"},
    {kMiddleLetterCommandNames, 14, "the commands of first letters H to N"},
    {kGameActionCommandNames, 34, "the commands of first letters O to U"},
    {kLateLetterCommandNames, 3, "the commands of first letters above U"},
};

bool GivenByTheDisc(uint32_t address) {
  guest::ElementAt at;
  return guest::FindElement(address, &at) &&
         (at.source == guest::ElementSource::kLocated || at.source == guest::ElementSource::kTable);
}

// The command the dispatcher runs on this thread (its address and its whole text), while it does.
struct DispatchedCommand {
  uint32_t address = 0;
  std::string text;
};
thread_local DispatchedCommand t_dispatchedCommand;

// The unanswered commands named in this start.
struct UnansweredCommands {
  std::mutex mutex;
  uint32_t start = 0xFFFFFFFF;
  std::set<std::string> named;
  bool moreSaid = false;
};
UnansweredCommands& TheUnansweredCommands() {
  static auto* u = new UnansweredCommands;  // never destroyed: a menu may run a command during exit
  return *u;
}
constexpr size_t kUnansweredCommandsNamed = 32;  // a movie that sends made-up commands does not fill the log

}  // namespace

CommandRouting RouteCommandName(const std::string& name) {
  for (uint32_t i = 0; i < 4; ++i)
    if (CommandHasPrefix(name, kFrontEndCommandPrefixes + 16 * i, kCommandPrefixLengths[i]))
      return {CommandRoute(i), CommandNameAfter(name, kCommandPrefixLengths[i])};
  // The first letter routes the rest; bytes from 0x80 count as negative characters.
  const int8_t first = name.empty() ? 0 : int8_t(name[0]);
  if (first <= 'G') return {CommandRoute::kEarlyLetter, 0};
  if (first <= 'N') return {CommandRoute::kMiddleLetter, 0};
  if (first <= 'U') return {CommandRoute::kGameAction, 0};
  return {CommandRoute::kLateLetter, 0};
}

bool DiscAnswersCommand(const std::string& command) {
  const std::string name = command.substr(0, command.find(','));
  const CommandRouting r = RouteCommandName(name);
  if (r.route <= CommandRoute::kLabel && !GivenByTheDisc(kFrontEndCommandPrefixes + 16 * uint32_t(r.route))) return false;
  const RoutedNames& routed = kRoutedNames[size_t(r.route)];
  const std::string passed = name.substr(r.skip);
  for (uint32_t i = 0; i < routed.count; ++i) {
    const uint32_t at = routed.names + kCommandNameStride * i;
    // The routine runs the first name that is equal: a later one of the disc's does not answer.
    if (memory::ReadGuestCString(at, 256) == passed) return GivenByTheDisc(at);
  }
  return false;
}

// The game gives no message for a command that no routine answers: the routine its prefix or its
// first letter selects finds no name equal to it and does nothing. The program names it in the log
// once a start (the first 32), and the command still does nothing. The reason is that the
// dispatcher's prefixes and the routines' names are the player's disc's only where a locator found
// them or the game-data table gives them, and otherwise stand-ins of ours: a menu entry that starts
// nothing then most likely sends a name that differs from a stand-in, and the line says which
// command it was and whose names it missed.
void NoteUnansweredCommand(uint32_t name, CommandRoute route) {
  const DispatchedCommand& d = t_dispatchedCommand;
  const std::string passed = memory::ReadGuestCString(name, kCommandTextLimit);
  const std::string whole = d.address != 0 && name >= d.address && name - d.address <= d.text.size() ? d.text : passed;
  UnansweredCommands& u = TheUnansweredCommands();
  std::lock_guard lock(u.mutex);
  if (u.start != guest::GameDataStart()) {
    u.start = guest::GameDataStart();
    u.named.clear();
    u.moreSaid = false;
  }
  if (u.named.count(whole)) return;
  if (u.named.size() >= kUnansweredCommandsNamed) {
    if (!u.moreSaid)
      log::Print(log::kError, "front end: more menu commands that nothing answers are sent; they are not named");
    u.moreSaid = true;
    return;
  }
  u.named.insert(whole);
  log::Print(log::kError, "front end: nothing answers the menu command \"%s\": %s have no name \"%s\", so it does nothing",
             whole.c_str(), kRoutedNames[size_t(route)].what, passed.c_str());
}

void RunFrontEndCommand(X86Context& c, uint32_t timeline, uint32_t command) {
  const std::string whole = memory::ReadGuestCString(command, kCommandTextLimit);
  const DispatchedCommand outer = std::exchange(t_dispatchedCommand, DispatchedCommand{command, whole});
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
  const CommandRouting r = RouteCommandName(name);
  const uint32_t passed = command + r.skip;
  switch (r.route) {
    case CommandRoute::kGameState: kCommandGameState(c, timeline, passed, argument, number); break;
    case CommandRoute::kOption: kCommandOption(c, timeline, passed, argument, number); break;
    case CommandRoute::kGameFlag: kCommandGameFlag(c, timeline, passed, argument, number); break;
    case CommandRoute::kLabel: kCommandLabel(c, timeline, passed, argument, number); break;
    case CommandRoute::kEarlyLetter: kCommandEarlyLetter(c, timeline, passed, argument, number); break;
    case CommandRoute::kMiddleLetter: kCommandMiddleLetter(c, timeline, passed, argument, number); break;
    case CommandRoute::kGameAction: kCommandGameAction(c, timeline, passed, argument, number); break;
    case CommandRoute::kLateLetter: kCommandLateLetter(c, timeline, passed, argument, number); break;
  }
  if (comma != std::string::npos) memory::Store8(command + uint32_t(comma), ',');
  t_dispatchedCommand = outer;
}
GUEST_ROUTINE(kRunFrontEndCommandAt, RunFrontEndCommand, guest::Thiscall);

}  // namespace frontend
