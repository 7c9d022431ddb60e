#pragma once
// Guest entries of core routines that callers in later folders use and that no description
// places: each stands at an unlocated entry of subsystem 8 (from 0xF00 of its block, the
// routines only service lists describe), where its owner binds it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace core {

// ResolveObjectContact(object a, object b, push-out vector, output float, flag word) -> byte:
// 0 nothing to do, 2 or 6 resolved; may move a. The caller removes the arguments.
inline constexpr uint32_t kResolveObjectContactAt = dispatch::TitleEntry(8, 0xF10);

}  // namespace core
