#pragma once
// The system library's threads: creation (optionally suspended), suspension, priorities,
// exit codes, sleeping. Every routine takes its arguments as the system library's callers
// pass them (stack words, callee pops) and reports failures through the last error.

#include <cstdint>

#include "host/runtime/context.h"

namespace xapi {

inline constexpr uint32_t kCreateSuspended = 0x4;
inline constexpr uint32_t kStillActive = 259;  // exit code of a thread that runs on
inline constexpr uint32_t kCurrentThread = 0xFFFFFFFE;
inline constexpr int32_t kPriorityErrorReturn = 0x7FFFFFFF;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Starts a guest thread at `start` with `parameter` as its one argument; what the routine
// returns becomes the exit code. Returns the thread's handle, or 0.
uint32_t CreateThread(uint32_t attributes, uint32_t stackSize, uint32_t start, uint32_t parameter,
                      uint32_t flags, uint32_t idOut);
// Previous suspend count, or 0xFFFFFFFF for a handle that names no thread.
uint32_t ResumeThread(uint32_t thread);
uint32_t SuspendThread(uint32_t thread);
uint32_t SetThreadPriority(uint32_t thread, int32_t priority);
int32_t GetThreadPriority(uint32_t thread);
uint32_t GetCurrentThread();
uint32_t GetCurrentThreadId();
uint32_t GetExitCodeThread(uint32_t thread, uint32_t exitCodeOut);
[[noreturn]] void ExitThread(uint32_t exitCode);
void Sleep(uint32_t milliseconds);
uint32_t SleepEx(uint32_t milliseconds, uint32_t alertable);

}  // namespace xapi
