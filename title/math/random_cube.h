#pragma once
// A random point of the cube -1..1 on every axis, drawn from the title's shared sequence.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace math {

inline constexpr uint32_t kRandomInUnitCubeAt = dispatch::TitleEntry(17, 0xA00);

uint32_t RandomInUnitCube(X86Context& c, uint32_t out);

}  // namespace math
