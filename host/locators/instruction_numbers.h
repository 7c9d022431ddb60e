#pragma once
// Numbers the code writes into its instructions: a number compared with or stored into a record's
// field, the dividend of a division, and the offset of a record's byte the code tests for a mask.

#include <cstdint>

#include "host/locators/code_reading.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"
#include "host/locators/x86_decoder.h"

namespace guest::locators {

// A number the routine's code writes into an instruction of the locator's role.
Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk);

// The offset of the record's byte the routine tests for the locator's mask: the nth distinct one.
Found FindTestedField(const Locator& l, uint32_t routine, const x86::Walk& walk);

}  // namespace guest::locators
