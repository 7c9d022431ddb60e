// Kernel exports over threads: creation, end, suspension, delays and queued calls.
#include "host/kernel/clock.h"
#include "host/kernel/export_args.h"
#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace kernel {
namespace {

// Guest thread calls become operations on host Thread objects, with an NTSTATUS as the usual
// result. Both creation exports go through StartSystemThread and differ in the sizes, the
// suspended flag and the body they pass. Exports that take a handle resolve it through
// LookupThread, which gives null for an unknown handle and for one that names another kind of
// object, so both end as kStatusInvalidHandle. Delays and yields share the wait code in
// objects::Delay.
std::shared_ptr<Thread> LookupThread(uint32_t handle) {
  return std::dynamic_pointer_cast<Thread>(objects::LookupHandle(handle));
}

uint32_t StartSystemThread(uint32_t handleOut, uint32_t idOut, uint32_t stackSize, uint32_t tlsSize,
                           bool suspended, std::function<void(X86Context&)> body) {
  ThreadOptions options;
  options.name = "guest";
  // A size of 0 keeps the stack size that ThreadOptions starts with; PsCreateSystemThread relies
  // on this.
  if (stackSize) options.stackSize = stackSize;
  options.tlsSize = tlsSize;
  options.suspended = suspended;
  auto thread = StartThread(options, std::move(body));
  // On failure neither output word is written.
  if (!thread) return kStatusNoMemory;
  StoreIfGiven(idOut, thread->id());
  StoreIfGiven(handleOut, objects::CreateHandle(thread));
  return kStatusSuccess;
}

// The system routine, when given, receives both start contexts; without one the first
// context is the routine and the second its argument.
uint32_t PsCreateSystemThreadEx(uint32_t handleOut, uint32_t extensionSize, uint32_t stackSize,
                                uint32_t tlsSize, uint32_t idOut, uint32_t context1,
                                uint32_t context2, uint32_t suspended, uint32_t debugStack,
                                uint32_t systemRoutine) {
  // The contexts are captured by value because the body can run after this call has returned and
  // its parameters are gone.
  return StartSystemThread(handleOut, idOut, stackSize, tlsSize, Flag(suspended),
                           [context1, context2, systemRoutine](X86Context& c) {
                             if (systemRoutine)
                               RunStartRoutine(c, systemRoutine, {context1, context2});
                             else
                               RunStartRoutine(c, context1, {context2});
                           });
}
KERNEL_EXPORT(255, PsCreateSystemThreadEx, guest::Stdcall);

uint32_t PsCreateSystemThread(uint32_t handleOut, uint32_t idOut, uint32_t routine,
                              uint32_t context, uint32_t debugStack) {
  return StartSystemThread(handleOut, idOut, 0, 0, false,
                           [routine, context](X86Context& c) { RunStartRoutine(c, routine, {context}); });
}
KERNEL_EXPORT(254, PsCreateSystemThread, guest::Stdcall);

void PsTerminateSystemThread(uint32_t status) { ExitCurrentThread(status); }
KERNEL_EXPORT(258, PsTerminateSystemThread, guest::Stdcall);

uint32_t NtResumeThread(uint32_t handle, uint32_t previousOut) {
  auto thread = LookupThread(handle);
  if (!thread) return kStatusInvalidHandle;
  StoreIfGiven(previousOut, thread->Resume());
  return kStatusSuccess;
}
KERNEL_EXPORT(224, NtResumeThread, guest::Stdcall);

// While its suspend count is above zero a thread takes no signal: NotifyAll passes it over and
// objects::Wait holds it, even past its time-out.
uint32_t NtSuspendThread(uint32_t handle, uint32_t previousOut) {
  auto thread = LookupThread(handle);
  if (!thread) return kStatusInvalidHandle;
  StoreIfGiven(previousOut, thread->Suspend());
  return kStatusSuccess;
}
KERNEL_EXPORT(231, NtSuspendThread, guest::Stdcall);

uint32_t KeDelayExecutionThread(uint32_t mode, uint32_t alertable, uint32_t interval) {
  // A delay that runs its full time returns kStatusSuccess, since Delay maps the time-out to it.
  // An alertable delay that finds APCs queued runs them and returns kStatusUserApc, without
  // sleeping out the interval.
  return objects::Delay(TimeoutFromInterval(ReadInterval(interval)), Flag(alertable));
}
KERNEL_EXPORT(99, KeDelayExecutionThread, guest::Stdcall);

uint32_t NtYieldExecution() {
  // For a kernel thread even a zero delay passes through objects::Wait, so a suspended thread
  // stops here until resumed. Not being alertable, it leaves queued APCs where they are.
  objects::Delay(std::chrono::milliseconds(0), false);
  return kStatusSuccess;
}
KERNEL_EXPORT(238, NtYieldExecution, guest::Stdcall);

uint32_t NtQueueApcThread(uint32_t handle, uint32_t routine, uint32_t argument1, uint32_t argument2,
                          uint32_t argument3) {
  auto thread = LookupThread(handle);
  if (!thread) return kStatusInvalidHandle;
  // Success means that the call is queued, not that it has run: the target runs its queue itself,
  // in an alertable wait.
  QueueGuestApc(*thread, routine, {argument1, argument2, argument3});
  return kStatusSuccess;
}
KERNEL_EXPORT(206, NtQueueApcThread, guest::Stdcall);

}  // namespace
}  // namespace kernel
