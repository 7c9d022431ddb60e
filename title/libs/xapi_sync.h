#pragma once
// The system library's synchronisation: events, mutexes, waits and handles. Waits answer
// as the console does: the index of the object obtained (0 for one object), 0x80 plus the
// index for an abandoned mutex, 0xC0 when an alertable wait ran completion routines, 258 on
// time-out and 0xFFFFFFFF (with the last error) for a bad handle or argument.

#include <cstdint>

namespace xapi {

inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitAbandoned0 = 0x80;
inline constexpr uint32_t kWaitIoCompletion = 0xC0;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t kMaximumWaitObjects = 64;

uint32_t CreateEvent(uint32_t attributes, uint32_t manualReset, uint32_t initialState, uint32_t name);
uint32_t SetEvent(uint32_t event);
uint32_t ResetEvent(uint32_t event);
uint32_t CreateMutex(uint32_t attributes, uint32_t initialOwner, uint32_t name);
uint32_t ReleaseMutex(uint32_t mutex);
uint32_t WaitForSingleObject(uint32_t handle, uint32_t milliseconds);
uint32_t WaitForSingleObjectEx(uint32_t handle, uint32_t milliseconds, uint32_t alertable);
uint32_t WaitForMultipleObjects(uint32_t count, uint32_t handles, uint32_t waitAll, uint32_t milliseconds);
uint32_t WaitForMultipleObjectsEx(uint32_t count, uint32_t handles, uint32_t waitAll,
                                  uint32_t milliseconds, uint32_t alertable);
uint32_t CloseHandle(uint32_t handle);

// A kernel wait status as the system library's waits report it (sets the last error for a
// failure).
uint32_t WaitResultFromStatus(uint32_t status);

}  // namespace xapi
