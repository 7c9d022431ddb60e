#pragma once
// The script machine's built-in float commands: 32-bit floats carried in cells as their
// IEEE bits, bound into every module before the game's own commands.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

inline constexpr uint32_t kFloatCommandCount = 16;

// The (name, handler) list of the float commands, ended by a null name. The names are the
// ones the scripts' float library imports.
// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kFloatCommandNames, 12, 0x50000, 16, "float", "floatstr", "floatmul", "floatdiv",
                     "floatadd", "floatsub", "floatfract", "floatround", "floatcmp", "floatsqrt",
                     "floatpower", "floatlog", "floatsin", "floatcos", "floattan", "floatabs");
struct FloatCommandList {
  uint32_t words[2 * (kFloatCommandCount + 1)];
};
inline constexpr FloatCommandList MakeFloatCommandList() {
  FloatCommandList list{};
  for (uint32_t i = 0; i < kFloatCommandCount; ++i) {
    list.words[2 * i] = kFloatCommandNames + 16 * i;
    list.words[2 * i + 1] = kFloatFromIntAt + 4 * i;
  }
  return list;
}
GUEST_FIXED_VALUE(FloatCommandList, kFloatCommandList, 12, 0x50100, MakeFloatCommandList(), guest::kFixedOwnEntries);
static_assert(kFloatAbsAt == kFloatFromIntAt + 4 * (kFloatCommandCount - 1), "handlers stand in list order");

// Degree- and grade-to-radian factors.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(double, kDegreesToRadians, 12, 0x50190, 3.14159265358979323846 / 180.0);
GUEST_STAND_IN_VALUE(double, kGradesToRadians, 12, 0x50198, 3.14159265358979323846 / 200.0);

constexpr guest::Entry<kRegisterFloatCommandsAt, guest::Cdecl, int32_t(uint32_t module)> kRegisterFloatCommands;

}  // namespace script
