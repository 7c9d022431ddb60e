#pragma once
// Screen scaling: the title's 2D layout units turned into pixels of the current display, in
// one of two unit scales, and the display-mode area with the margin outside it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace script {

int32_t ScreenXFromUnit(X86Context& c, float u);
int32_t ScreenYFromUnit(X86Context& c, float u);
int32_t IntThroughFloat(int32_t x);

}  // namespace script
