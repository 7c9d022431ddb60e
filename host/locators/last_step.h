#pragma once
// The last step of a locator's search: the reference it takes among those it counted, and how that
// one is told from the others (by its role alone, by the order calls run, by a record's place in
// one table, or by its place in the code).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"

namespace guest::locators {

// Notes in f what the last step chooses among: the distinct values of `values` (the address, or the
// number, each counted reference stands for; nothing for a call whose argument cannot be followed,
// each such one a candidate of its own), and how it chooses: `how`, or kAlone where they are one.
void NoteCandidates(Found& f, const std::vector<std::optional<uint32_t>>& values, Chosen how);

// The index of the reference that the locator's nth names among those it counted (`values`, in code
// order, or in the order they run for kByRunOrder), counted back from the last with FromLast; nothing
// when nth names none. Notes the choice as NoteCandidates does.
std::optional<size_t> TakeNth(Found& f, const Locator& l, const std::vector<std::optional<uint32_t>>& values, Chosen how);

// The same for references that each stand for a known value.
std::optional<size_t> TakeNth(Found& f, const Locator& l, const std::vector<uint32_t>& values, Chosen how);

// Whether the choice noted in f is one by place in code order among more than one distinct
// candidate. Such a choice is refused: a compiler orders the reads of constants, which have no effects,
// as it likes, and lays out the blocks of a routine's branches (and the calls in them) in an order of
// its own, so the place of a reference among its kind tells nothing of what it is. A locator tells its
// value by its role instead (what the code does with it, the call it is handed to, the field it is
// kept in, a neighbour left out), or counts calls in the order they run, which is the routine's own:
// calls have effects, and no compiler reorders them.
bool ChoosesByPlace(const Found& f);
// How the reason for such a refusal ends.
inline constexpr const char* kToldOnlyByPlace =
    "which one is meant is told only by their order in the code, which a compiler chooses";

}  // namespace guest::locators
