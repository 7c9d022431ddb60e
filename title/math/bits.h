#pragma once
// Bit scans of the title's 64-bit masks.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace math {

inline constexpr uint32_t kHighestSetBit64At = dispatch::TitleEntry(9, 0xB00);

int32_t HighestSetBit64(uint32_t low, uint32_t high);

}  // namespace math

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace math {

inline constexpr guest::Entry<kHighestSetBit64At, guest::Cdecl,
                              int32_t(uint32_t low, uint32_t high)>
    kHighestSetBit64;

}  // namespace math
