#pragma once
// A pulsing glow sprite at an offset from its owner, and the message board: a point where
// player 1's hero holds a button for 99 updates to have the board show its ten texts one
// after another in the middle of the screen.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// The glow marker is the record of the class its factory builds (SparkBallComponent): the
// forward, side and height offsets at +16, +20 and +24 (+12 is not read here).
void GlowMarkerComponentDraw(X86Context& c, uint32_t self);

// The message board is the record its factory builds (NameSetComponent): its point, a signed
// 16-bit hold count, the active byte, the text index, the frame count of the text and the
// ten 256-byte texts.
inline constexpr int32_t kMessageBoardTexts = 10;
inline constexpr int32_t kMessageBoardHoldUpdates = 99;
inline constexpr int32_t kMessageBoardTextFrames = 240;

bool MessageBoardComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
void MessageBoardComponentDraw(X86Context& c, uint32_t self);

}  // namespace components
