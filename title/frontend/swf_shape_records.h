#pragma once
// The shape and morph-shape definition records. They are not stored: while the movie is
// parsed their style arrays and edge records become calls of the building operations of the
// character being defined, in the order the file gives them.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

void SwfDefineShape(X86Context& c, uint32_t movie, uint8_t withAlpha);
void SwfReadStyles(X86Context& c, uint32_t movie, uint8_t withAlpha);
bool SwfReadShapeRecord(X86Context& c, uint32_t movie, uint32_t x, uint32_t y, uint8_t withAlpha);
void SwfDefineMorphShape(X86Context& c, uint32_t movie);

}  // namespace frontend
