#pragma once
// Diagnostic and cheat aids attached to the translated title without changing it: a timer
// thread that asks for frame captures at fixed moments, a per-frame bridge that raises every
// hero to the maximum level on request (HVN_MAX_LEVEL), and four bridges that trace the
// title's music engine (HVN_TRACE_AUDIO). With the variables unset the bridges only forward
// to the title's own routines.

#include <chrono>
#include <cstdint>
#include <functional>

#include "host/runtime/context.h"
#include "host/runtime/globals.h"

namespace title {

// When HVN_CAPTURE_FRAMES exists (any value): a detached thread requests captures about 3,
// 33 and 63 seconds from now. Returns whether it started.
bool StartFrameCaptureTimer();
// The same with the sleep the thread uses (tests pass their own).
bool StartFrameCaptureTimer(std::function<void(std::chrono::seconds)> sleep);
// The capture thread's schedule, with the sleep it uses (tests pass their own).
void RunFrameCaptureSchedule(const std::function<void(std::chrono::seconds)>& sleep);

// Overrides (they run the wrapped routine's translated body with the same context).
void MaxLevelBridge(X86Context& c);            // UpdateAudioFrame, 0x6dbb8
void TraceMusicRequestChannel(X86Context& c);  // RequestMusic, 0x6d77c
void TraceMusicLookup(X86Context& c);          // LookUpMusicTrack, 0x6b718
void TraceMusicStopChannel(X86Context& c);     // StopMusicChannel, 0x6ba4b
void TraceMusicEnqueue(X86Context& c);         // EnqueueMusic, 0x6cce4

// Guest data the bridges read.
inline constexpr uint32_t kHeroTable = 0x1df638;  // 15 records of 120 bytes, level at +3
inline constexpr uint32_t kHeroRecordSize = 120;
inline constexpr uint32_t kHeroCount = 15;
// The title's read-failure hook and its failure count: from the eleventh call, or a forced one,
// it shows the read-error screen and never comes back.
inline constexpr uint32_t kReportReadFailure = 0x1fc62;  // cdecl (force byte, file name or 0)
inline constexpr uint32_t kReadFailureCount = 0x2ae2c1;  // signed byte
// What the read-error screen draws: its message, the text LookupOrDefault gives for a key of the
// image, with the caption font of the start-up font pack.
inline constexpr uint32_t kReadErrorFont = 0x2c3004;     // the font word, 0 until the font is loaded
inline constexpr uint32_t kReadErrorTextKey = 0x1b4e8c;  // the message's key
inline constexpr uint32_t kLookupOrDefault = 0x72d08;    // cdecl (key): the UTF-16 text, or the default
inline constexpr uint32_t kMusicChannels = 0x42af00;  // 3 records of 840 bytes
inline constexpr uint32_t kMusicChannelSize = 840;
inline constexpr uint32_t kMusicQueuedOffset = 836;

// Tests: reads HVN_MAX_LEVEL and HVN_TRACE_AUDIO again.
void ResetBridgesForTests();

}  // namespace title
