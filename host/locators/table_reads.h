#pragma once
// Tables the code reads through an index: the bound the code keeps the index below, an index read
// from a variable, the table a loop walks, and the records of one table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"
#include "host/locators/reference_readers.h"
#include "host/locators/x86_decoder.h"

namespace guest::locators {

// Whether the index register of code[i]'s table operand holds, before it, a word the code read as it
// is from an absolute address (a variable's), by what the routine's flow knows.
bool IndexIsAVariable(const RoutineCode& c, size_t i);

// Whether the code keeps the index register of the table read at code[i] below `entries` on the way
// to it: back along the one way into each straight run (its fall-through, the one branch to its
// start, or the one jump table that lists it; a run reached two ways ends the search), the first
// compare of that register with a number (cmp r, imm) followed by a conditional branch whose way
// towards the read lets only an index up to a bound through. A compare that bounds it from below is
// passed over; an instruction that writes the register (a call, eax, ecx or edx) ends the search.
bool IndexKeptBelow(const x86::Walk& walk, size_t i, uint32_t entries);

// The nth record of the table whose records are a routine's references, each once, in any order.
Found RecordsOf(const Locator& l, uint32_t routine, const std::string& kind, std::vector<uint32_t> references);

// The records a loop reads through an index register from one table instead (Records with
// OrWalkedTable): the table's record nth. The records the code reads directly as well (`direct`:
// the loop's first steps a compiler peeled off) must be records of that table.
Found WalkedRecords(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk, const std::string& kind,
                    const std::vector<uint32_t>& direct, bool* oneTable = nullptr);

}  // namespace guest::locators
