#pragma once
// A call's arguments: the calls of a callee one by one (each path into a call its arguments are
// reached with), chosen by what they are handed, beside or apart from an anchor, and the argument a
// locator takes from the call it counts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

std::string SlotCalleeText(uint32_t slot);

std::string CalleeText(uint32_t callee);

// The number a push or a store of a register hands on, when the register holds one the code wrote
// (an address moved into it first, by a compiler that stores its calls' arguments or moves an
// address into a register to store it in several places, or kept in it across calls).
std::optional<uint32_t> HeldNumber(const x86::RoutineFlow& flow, const RoutineCode& c, size_t i);

// The words of a call's arguments, first first: those written since the call before, as many as
// the callee takes when that is known.
std::vector<x86::Word> ArgumentWords(const RoutineCode& c, const x86::Machine& m, size_t call);

// How the names list and the notes show a locator's anchor: "beside its call of 0006B45E".
std::string AnchorText(const Locator& l);

// How the names list and the notes show which calls DataArgumentOnly and Handed count: " handed the
// number 0xAF0", " with that argument in the image's read-only data".
std::string ArgumentChoiceText(const Locator& l);

struct CallScope {
  const std::vector<bool>* region = nullptr;  // not null: counts only the calls whose instruction is in it
  std::optional<uint32_t> leftOut, leftOutToo;  // leaves out the calls whose taken argument is there
};

Found FindCallArgument(const ImageView& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                       const LibraryEntries& library, const CallScope& scope = {});

// The address a call of the callee finds in ecx or edx (l.argument kEcxArgument or kEdxArgument):
// the nth such direct call in code order (counted back from the last with FromLast; Of(n): exactly n
// calls), and what the register holds there along every way to it, which must be an address of the
// image's read-only data the code moved there.
Found FindRegisterArgument(const ImageLayout& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                           const LibraryEntries& library);

// The instruction of call `nth` (1: the first) of the direct calls of `callee` in a routine's code,
// counted in the order they run (InTheOrderTheyRun), or nothing when that call has no place in it.
std::optional<size_t> NthCallToRun(const RoutineCode& c, uint32_t callee, uint32_t nth);

// The straight runs of a routine's code that hold the anchor a locator names (Beside, Apart):
// a call of its routine, a store to its address, its number.
std::set<uint32_t> AnchoredRuns(const x86::Walk& walk, const Locator& l, const LibraryEntries& library);

}  // namespace guest::locators
