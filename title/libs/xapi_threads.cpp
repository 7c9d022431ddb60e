/*
 * Maps the title's thread calls onto host kernel threads. CreateThread starts a thread that runs
 * the guest routine and returns a handle; the calls that take a handle resolve it through
 * LookupThread, which sets the last error when it fails. Each caller then returns its own failure
 * value, so the two must be kept apart. Sleeping goes through the same delay in both forms.
 */
#include "title/libs/xapi_threads.h"
#include "title/libs/entries.h"

#include <cstdio>

#include "host/kernel/clock.h"
#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/runtime/memory.h"
#include "title/libs/xapi_errors.h"

namespace xapi {
namespace {

// A handle to an object that is not a thread fails the cast and counts as invalid, just like an
// unknown one.
std::shared_ptr<kernel::Thread> LookupThread(uint32_t handle) {
  auto thread = std::dynamic_pointer_cast<kernel::Thread>(objects::LookupHandle(handle));
  if (!thread) SetLastError(kErrorInvalidHandle);
  return thread;
}

}  // namespace

uint32_t CreateThread(uint32_t attributes, uint32_t stackSize, uint32_t start, uint32_t parameter,
                      uint32_t flags, uint32_t idOut) {
  char name[32];
  std::snprintf(name, sizeof name, "guest %08X", start);
  kernel::ThreadOptions options;
  options.name = name;
  // A size of 0 keeps the default that ThreadOptions starts with.
  if (stackSize) options.stackSize = stackSize;
  options.suspended = (flags & kCreateSuspended) != 0;
  // The values are captured by copy because the routine may run after CreateThread has returned.
  auto thread = kernel::StartThread(options, [start, parameter](X86Context& c) {
    kernel::RunStartRoutine(c, start, {parameter});
  });
  if (!thread) {
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  // The ID is stored after the start, so unless the thread was created suspended it may already be
  // running by then.
  if (idOut) memory::Store32(idOut, thread->id());
  return objects::CreateHandle(thread);
}
GUEST_OVERRIDE(libs::kCreateThreadAt, CreateThread, guest::Stdcall);

uint32_t ResumeThread(uint32_t handle) {
  auto thread = LookupThread(handle);
  // The failure value is all ones because 0 is a valid suspend count.
  return thread ? thread->Resume() : 0xFFFFFFFF;
}
GUEST_OVERRIDE(libs::kResumeThreadAt, ResumeThread, guest::Stdcall);

uint32_t SuspendThread(uint32_t handle) {
  auto thread = LookupThread(handle);
  return thread ? thread->Suspend() : 0xFFFFFFFF;
}
GUEST_OVERRIDE(libs::kSuspendThreadAt, SuspendThread, guest::Stdcall);

uint32_t SetThreadPriority(uint32_t handle, int32_t priority) {
  auto thread = LookupThread(handle);
  if (!thread) return 0;
  thread->SetPriority(priority);
  return 1;
}
GUEST_OVERRIDE(libs::kSetThreadPriorityAt, SetThreadPriority, guest::Stdcall);

int32_t GetThreadPriority(uint32_t handle) {
  auto thread = LookupThread(handle);
  return thread ? thread->priority() : kPriorityErrorReturn;
}
GUEST_OVERRIDE(libs::kGetThreadPriorityAt, GetThreadPriority, guest::Stdcall);

// Every thread receives the same constant, so it stands for whichever thread uses it and cannot
// identify one to another.
uint32_t GetCurrentThread() { return kCurrentThread; }
GUEST_OVERRIDE(libs::kGetCurrentThreadAt, GetCurrentThread, guest::Stdcall);

uint32_t GetCurrentThreadId() {
  kernel::Thread* self = kernel::Thread::Current();
  // A host thread without a kernel thread behind it has no current object and gets 0.
  return self ? self->id() : 0;
}
GUEST_OVERRIDE(libs::kGetCurrentThreadIdAt, GetCurrentThreadId, guest::Stdcall);

uint32_t GetExitCodeThread(uint32_t handle, uint32_t exitCodeOut) {
  auto thread = LookupThread(handle);
  if (!thread) return 0;
  // The exit code is read only once the thread has ended; until then the title sees kStillActive.
  memory::Store32(exitCodeOut, thread->ended() ? thread->exitCode() : kStillActive);
  return 1;
}
GUEST_OVERRIDE(libs::kGetExitCodeThreadAt, GetExitCodeThread, guest::Stdcall);

void ExitThread(uint32_t exitCode) { kernel::ExitCurrentThread(exitCode); }
GUEST_OVERRIDE(libs::kExitThreadAt, ExitThread, guest::Stdcall);

void Sleep(uint32_t milliseconds) { SleepEx(milliseconds, 0); }
GUEST_OVERRIDE(libs::kSleepAt, Sleep, guest::Stdcall);

uint32_t SleepEx(uint32_t milliseconds, uint32_t alertable) {
  uint32_t status = objects::Delay(kernel::TimeoutFromMilliseconds(milliseconds), alertable != 0);
  // Only an interruption by completion routines is reported. A delay that ran its full time gives
  // 0, whatever status the host returned.
  return status == kernel::kStatusUserApc ? kernel::kStatusUserApc : 0;
}
GUEST_OVERRIDE(libs::kSleepExAt, SleepEx, guest::Stdcall);

}  // namespace xapi
