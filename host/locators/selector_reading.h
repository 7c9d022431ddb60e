#pragma once
// Read with a selector held at a value: what the routine starts with, and the address an
// instruction reads through a register by the known flow (known_flow.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/locators/code_reading.h"
#include "host/locators/known_flow.h"
#include "host/locators/locator.h"

namespace guest::locators {

// What the routine is known to start with when the locator's selector is held at `value`: its
// argument area's field, or the one variable of the image's writable data the routine tests.
std::optional<x86::Seed> SelectorSeed(const Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk,
                                      uint32_t value, std::string* why);

// The address an instruction reads through a register by the evaluation with a selector known: a
// float of the kind loaded or taken through [reg], or (kPushedAddress) a register pushed or stored
// into a word a call takes as its argument (or a stack word it was kept in, pushed).
std::optional<uint32_t> KnownReference(const x86::KnownFlow& known, const x86::RoutineFlow* flow, const x86::Walk& walk,
                                       size_t i, Reference kind);

std::string SelectorText(const Locator& l);

}  // namespace guest::locators
