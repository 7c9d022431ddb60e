#pragma once
// Call steps: how a locator goes from a routine to the target of one of its calls (by its place, by
// what it calls or hands on, by the way a test of an answer or a jump table's case takes, by what
// becomes of its answer), and the virtual table a constructor stores.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/locator.h"
#include "host/locators/x86_decoder.h"

namespace guest::locators {

// A routine's calls of the title's own code, in code order, with the index of each call's
// instruction in the walk: direct calls that go to no known entry of the libraries, and a jump
// out of the routine into the code (a tail call).
struct TitleCall {
  uint32_t target;
  size_t at;
};

std::vector<TitleCall> TitleCallsAt(Reading& r, uint32_t routine, const x86::Walk& walk);

// The target of call c.nth of the calls of the title's code that every way through a routine makes,
// in the order they run (ThroughCallOnEveryPath): one runs before another when no way from the entry
// reaches the other without passing it. Calls in one straight run keep their order there.
std::optional<uint32_t> CallOnEveryPathOf(Reading& r, uint32_t routine, const x86::Walk& walk,
                                          const std::vector<TitleCall>& calls, const CallStep& c, std::string* why);

// The first call of the title's code on the path a routine takes when the call at walk index
// `call` answers 0: eax tested (test eax, eax; test al, al for a byte answer; or eax, eax; cmp eax,
// 0) after what leaves eax alone (a release of the call's arguments, a register set from others:
// at most four steps that write no part of eax), then a jump on zero (taken) or not zero (not
// taken) with only steps that set no flags between, and from there the call every path reaches
// first (FirstCallOnEveryPath); a return or a way out of the walk first leaves it undecided.
std::optional<size_t> CallWhenZero(const x86::Walk& walk, size_t call, const std::vector<TitleCall>& calls,
                                   std::string* why);

// The first call of the title's code on the way the routine's one jump table takes for the index
// `value`: the table read (jmp [table + index * 4], or a register moved from one just before the
// jump), the index's adjustment in the steps before it (add, sub, lea of a displacement, inc, dec:
// a switch whose lowest case is not 0), the table's entry for the adjusted index, which must be one
// of the cases the walk followed, and from there the call every way reaches first
// (FirstCallOnEveryPath). The index in `calls`, or nothing with why.
std::optional<size_t> CaseCall(Reading& r, const x86::Walk& walk, const std::vector<TitleCall>& calls, uint32_t value,
                               std::string* why);

// How many times the code of `target` calls `callee` directly (a jump to it, a tail call, counts as
// a call), or nothing when it cannot be read.
std::optional<size_t> DirectCallsOf(Reading& r, uint32_t target, uint32_t callee);

// The virtual table a constructor stores into its object (InConstructedTable): the last address of
// the image's read-only data that it stores into the object's first word, through a register that
// points into the object: ecx at the entry, or a register the code copies from one or sets to an
// address in it (`lea ecx, [ecx + 4]` then `mov [ecx - 4], table`, as GCC writes it). A call leaves
// eax, ecx and edx the callee's; any other write ends a register's pointing into the object.
std::optional<uint32_t> ConstructedTable(Reading& r, uint32_t constructor, std::string* why);

// The routine whose entry a routine hands to a call (ThroughHandedEntry): the one address of the
// title's code among the arguments of its calls, of the calls handed `number` when it is not 0.
std::optional<uint32_t> HandedEntryOf(Reading& r, uint32_t routine, const x86::Walk& walk, uint32_t number,
                                      std::string* why);

// The one target of a routine's calls that hands the number to a call of its own (ThroughCallThatHands).
std::optional<uint32_t> TargetThatHands(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                        uint32_t number, std::string* why);

// The floats of the image the answer of the call at code[call] is compared with, along every way on
// from the call (nothing for a compare whose other operand the flow does not know).
std::vector<std::optional<uint32_t>> AnswerComparedWith(const RoutineCode& c, size_t call);

// The one target of the routine's calls whose answer it compares with the float at `with` (or any
// float of the image's read-only data).
std::optional<uint32_t> TargetWhoseAnswerIsCompared(Reading& r, uint32_t routine, const x86::Walk& walk,
                                                    const std::vector<TitleCall>& calls,
                                                    std::optional<uint32_t> with, std::string* why);

// The one target among `targets` (the calls of `routine`) with a call of its own of the title's code
// to a routine that calls c.calling directly exactly c.times times.
std::optional<uint32_t> TargetOverOne(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                      const CallStep& c, std::string* why);

}  // namespace guest::locators
