#pragma once
// Guest routines of the tests' own (callbacks, virtual slots, hook tables) stand at unlocated
// entries of a block that no title subsystem uses, never at addresses of the image's code.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace testing_core {

inline constexpr uint32_t TestRoutine(uint32_t k) { return dispatch::TitleEntry(0x2F, k); }

}  // namespace testing_core
