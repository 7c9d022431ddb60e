#pragma once
// Opening a movie from a file or from the caller's memory: the header, the record and its
// block of buffers, the track table and frame index, the frame buffers, the way frames are
// reached (streamed through the reader, one whole-file copy, or the memory image), the
// audio tracks, the background jobs and the first frame; and making a frame current.

#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

// Error texts of the image.
inline constexpr uint32_t kOpenErrorNoFile = 0x1CD85C;
inline constexpr uint32_t kOpenErrorHeader = 0x1CD848;
inline constexpr uint32_t kOpenErrorNoFrames = 0x1CD814;
inline constexpr uint32_t kOpenErrorMemory = 0x1CD7E8;
inline constexpr uint32_t kOpenErrorIndex = 0x1CD7F8;

uint32_t ScanFrameIndex(uint32_t index, uint32_t count, uint32_t window, uint32_t firstOut, uint32_t keyOut);
void GotoFrame(X86Context& c, uint32_t movie, uint32_t frame);
void StartClock(X86Context& c, uint32_t movie);
uint32_t VideoKitOpen(X86Context& c, uint32_t source, uint32_t flags);
// The frame's bytes: [start, end) of the current frame's data.
uint32_t CurrentFrameEnd(uint32_t movie);

}  // namespace video
