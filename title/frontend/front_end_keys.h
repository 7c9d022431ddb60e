#pragma once
// Controller buttons as the key-press conditions of the menus' buttons: the first port's keys
// are arrows and lower-case letters, the other players' digits and upper-case letters, so a
// menu can tell the players apart. A code is the key number shifted to its place in a button
// condition word (key x 512).

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

int32_t MapPadToKeyCondition(X86Context& c, int32_t port);
int32_t PollFrontEndKey(X86Context& c);

}  // namespace frontend
