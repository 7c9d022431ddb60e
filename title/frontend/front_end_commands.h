#pragma once
// The menus' command channel: a command is a name, optionally followed by a comma and an
// argument; the dispatcher splits the argument off and routes the name, by one of four
// prefixes or else by its first letter, to the routine that carries it out.

#include <cstdint>
#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace frontend {

// Stand-ins for the image's four routing prefixes (3, 3, 5 and 7 characters, each followed in
// a command by one separator character).
GUEST_STAND_IN_TEXTS(kFrontEndCommandPrefixes, 30, 0x38000, 16, "GET", "OPT", "FLAGS", "LABELTX");
// The dispatcher compares each over its own number of characters and skips one more.
GUEST_ELEMENT_RULE(kFrontEndCommandPrefixes, 0, guest::LengthWithin(3, 3, "the dispatcher compares its first prefix over 3 characters"));
GUEST_ELEMENT_RULE(kFrontEndCommandPrefixes, 1, guest::LengthWithin(3, 3, "the dispatcher compares its second prefix over 3 characters"));
GUEST_ELEMENT_RULE(kFrontEndCommandPrefixes, 2, guest::LengthWithin(5, 5, "the dispatcher compares its third prefix over 5 characters"));
GUEST_ELEMENT_RULE(kFrontEndCommandPrefixes, 3, guest::LengthWithin(7, 7, "the dispatcher compares its fourth prefix over 7 characters"));
// Found in the image: the prefixes RunFrontEndCommand compares the command with (strncmp, whose
// entry is not known: a call of the title's code, handed the prefix and the number of characters
// compared), each told by that number, the two of three characters in the order the tests run.
constexpr guest::Locator kPrefixTest(uint32_t characters, uint32_t nth, uint32_t of) {
  return guest::CallArgument(0x14F231, guest::kAnyTitleRoutine, nth, guest::kTheDataArgument)
      .Handed(characters)
      .InTheOrderTheyRun()
      .Of(of);
}
GUEST_LOCATE(kFrontEndCommandPrefixes, 0, kPrefixTest(3, 1, 2));
GUEST_LOCATE(kFrontEndCommandPrefixes, 1, kPrefixTest(3, 2, 2));
GUEST_LOCATE(kFrontEndCommandPrefixes, 2, kPrefixTest(5, 1, 1));
GUEST_LOCATE(kFrontEndCommandPrefixes, 3, kPrefixTest(7, 1, 1));

// The menus cannot work without them: a command routed by a prefix the disc does not give
// reaches the routine of another.
GUEST_NEEDED(kFrontEndCommandPrefixes, guest::kEveryElement,
             "the menus' commands behind the routing prefixes (the game-state, option, game-flag and label "
             "commands) reach none of their routines and start nothing");

void RunFrontEndCommand(X86Context& c, uint32_t timeline, uint32_t command);

// The routines the dispatcher routes to, in the order of its tests: the four of the prefixes,
// then the four of the first letters.
enum class CommandRoute : uint8_t {
  kGameState, kOption, kGameFlag, kLabel, kEarlyLetter, kMiddleLetter, kGameAction, kLateLetter,
};
// Where the dispatcher sends a command's name (its text before the comma), by the prefixes as
// they stand, and the characters the name it passes on skips (a prefix and its separator).
struct CommandRouting {
  CommandRoute route;
  uint32_t skip;
};
CommandRouting RouteCommandName(const std::string& name);

// Whether the dispatcher answers a command (a name, optionally a comma and an argument) by the
// player's disc's own names: the routing prefix that routes it, where one does, and the name of its
// routine that it equals are the disc's (found in its image or given by the game-data table), not
// stand-ins of the program's.
bool DiscAnswersCommand(const std::string& command);

// From a command routine, on its path where none of its names equals the one it was given: names
// the command in the log (the dispatcher's whole text while it runs one), once per start.
void NoteUnansweredCommand(uint32_t name, CommandRoute route);

}  // namespace frontend
