#pragma once
// Guest entries of core routines that callers in later folders use and that no description
// places: each stands at an unlocated entry of subsystem 8 (from 0xF00 of its block, the
// routines only service lists describe), where its owner binds it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace core {

// GameObject::SetSizeFactor(this, value): stores the base object's size factor (the float that
// construction and reset set to 1.0); the callee removes the argument.
inline constexpr uint32_t kGameObjectSetSizeFactorAt = dispatch::TitleEntry(8, 0xF80);

}  // namespace core
