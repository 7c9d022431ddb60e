#pragma once
// The frame machinery every drawing loop of the title shares: the table of frame
// callbacks and its two runs, the step count and index of a frame, the frame bracket
// BeginFrame / EndFrame with the frame counter, and the small display words the frame loop
// sets (gamma ramp, fade, display latch).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/frame.h"

namespace mainloop {

// The frame words, declared with the title's shared state.
using state::FrameCallback;
using state::kFrameCallbackTable;
using state::kFrameCallbackCapacity;
using state::FrameCallbackCount;
using state::FrameCallbackIndex;
using state::FrameCounter;
using state::GameTick;
using state::StepIndex;
using state::FrameOpen;
using state::GammaLevel;
using state::FadeLevel;
using state::kFadeColourWords;
using state::DisplayLatchInput;
using state::DisplayLatchIsZero;
using state::DisplayLatchWide;
using state::DisplayLatchLock;
using state::DisplayLatchSource;
using state::FrameLatch;
using state::TheFrameLatch;

void RegisterFrameCallback(uint32_t handler, int32_t order, uint32_t name, uint32_t mask);
void UnregisterFrameCallback(uint32_t handler);
void RunFrameCallbacks(X86Context& c, uint32_t skip, uint32_t match);
bool FindFrameCallbackByName(uint32_t name);
int32_t UpdateStepCount(X86Context& c);
void SetStepIndex(int32_t index);
int32_t GetStepIndex();
void BeginFrame(X86Context& c, uint32_t colour, uint32_t unused);
void EndFrame(X86Context& c, uint32_t unused0, uint32_t unused1);
int32_t IsFrameOpen();
uint8_t LatchFrameInputs();
void SetDisplayLatchInput(uint8_t input);
int32_t LimitFadeLevel(int32_t amount);
int32_t SetFadeOffsets(int32_t r, int32_t g, int32_t b, uint32_t unused);
void SetIdentityGamma(X86Context& c, int32_t level);

}  // namespace mainloop
