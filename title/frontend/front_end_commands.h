#pragma once
// The menus' command channel: a command is a name, optionally followed by a comma and an
// argument; the dispatcher splits the argument off and routes the name, by one of four
// prefixes or else by its first letter, to the routine that carries it out.

#include <cstdint>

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
// Found in the image: the addresses RunFrontEndCommand pushes.
GUEST_LOCATE(kFrontEndCommandPrefixes, 0, guest::PushedAddress(0x14F231, 1).Of(4));
GUEST_LOCATE(kFrontEndCommandPrefixes, 1, guest::PushedAddress(0x14F231, 2).Of(4));
GUEST_LOCATE(kFrontEndCommandPrefixes, 2, guest::PushedAddress(0x14F231, 3).Of(4));
GUEST_LOCATE(kFrontEndCommandPrefixes, 3, guest::PushedAddress(0x14F231, 4).Of(4));

void RunFrontEndCommand(X86Context& c, uint32_t timeline, uint32_t command);

}  // namespace frontend
