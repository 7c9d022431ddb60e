#pragma once
// The jump-table (case) walk: the table a routine's indirect jump reads, the case it takes for an
// index, and the code that case reaches.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/x86_decoder.h"

namespace guest::locators {

// A jump through a table of words read through an index register (jmp [table + index * 4], or a
// register moved from one just before the jump): the read, its table operand, and the index's own
// adjustment in the steps before the read (add, sub, lea of a displacement, inc, dec: a switch whose
// lowest case is not 0), the table's entry for a switch's value being value + adjustment; `source`, the
// step before those that set the index otherwise (a move of the switch's word into it), when there is one.
struct JumpTableRead {
  size_t read = 0;
  const x86::Operand* table = nullptr;
  int64_t adjustment = 0;
  std::optional<size_t> source;
};

std::optional<JumpTableRead> JumpTableOf(const x86::Walk& walk, uint32_t jumpAddress, std::string* why);

// The case the jump at `jumpAddress` takes for the index `value`: the table read (jmp [table + index
// * 4], or a register moved from one just before the jump), the index's adjustment in the steps
// before it, and the table's entry for the adjusted index, which must be one of `cases`.
std::optional<uint32_t> CaseTarget(Reading& r, const x86::Walk& walk, uint32_t jumpAddress,
                                   const std::vector<uint32_t>& cases, uint32_t value, std::string* why);

// The code the case for `value` reaches, of the one jump table of the routine whose entry for it is
// one of its cases; nothing, with why, when no table or more than one has such a case.
std::optional<std::vector<bool>> CaseRegion(Reading& r, const x86::Walk& walk, uint32_t value, std::string* why);

}  // namespace guest::locators
