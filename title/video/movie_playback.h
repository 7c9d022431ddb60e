#pragma once
// Playing an open movie: decoding the current frame's audio into the track rings and its
// picture into the frame buffers, telling the caller when the next frame is due, stepping,
// pausing and closing.

#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

uint32_t VideoKitDecodeFrame(X86Context& c, uint32_t movie);
uint32_t VideoKitShouldWait(X86Context& c, uint32_t movie);
uint32_t VideoKitPause(X86Context& c, uint32_t movie, uint32_t flag);
uint32_t VideoKitNextFrame(X86Context& c, uint32_t movie);
uint32_t VideoKitClose(X86Context& c, uint32_t movie);
void NoteFrameGap(uint32_t movie, uint32_t now);
// Appends n decoded bytes at the track ring's write position, dropping the oldest bytes when
// the ring is full.
void AppendTrackSamples(uint32_t track, uint32_t samples, uint32_t n);

}  // namespace video
