#pragma once
// Components over the nodes and colour of their owner's model: 25 pieces of a second model at
// random nodes, each with its own pulsing scale that shrinks away over the last 30 updates; a
// tint with a sparkle at every few nodes; and a fade of the model's alpha to nothing.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// The pulsing pieces are the record their factory builds (ModelScatterComponent): the piece
// model at +12, its draw parameter at +16, the node of each piece from +20, its scale vector
// from +120, the three direction bytes of each piece from +420, +445 and +470, and the
// remaining updates at +496.
inline constexpr int32_t kPulsingPiecesShrinkUpdates = 30;
bool PulsingPiecesComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
void PulsingPiecesComponentDraw(X86Context& c, uint32_t self);

void SectionSparkleComponentDraw(X86Context& c, uint32_t self);

// The fade is its factory's record (TypedComponentI): the alpha fraction at +12 (1.0 at the
// start) and the step per update at +16.
void ModelFadeComponentApply(X86Context& c, uint32_t self);
bool ModelFadeComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

}  // namespace components
