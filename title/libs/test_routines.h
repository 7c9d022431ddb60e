#pragma once
// Routines of the library tests' own (comparators, constructors, scratch bindings) stand at
// unlocated entries of a block no subsystem uses, never on the image's code.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace testing_libs {

inline constexpr uint32_t TestRoutine(uint32_t k) { return dispatch::TitleEntry(0x2E, k); }

}  // namespace testing_libs
