// Kernel exports over events, mutants, semaphores, timers, handles and waits.
#include <chrono>
#include <vector>

#include "host/kernel/clock.h"
#include "host/kernel/export_args.h"
#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

// Event and timer types of the kernel's create calls and dispatcher headers.
constexpr uint32_t kNotificationType = 0;
// A bit in the options word, tested with a mask, so other bits may be set beside it.
constexpr uint32_t kDuplicateCloseSource = 1;
constexpr uint32_t kWaitAll = 0;  // wait types of the multiple-object waits
// Checked before a handle or object array is read, which bounds the host copy to 64 entries.
constexpr uint32_t kMaximumWaitObjects = 64;
// Four words make 16 bytes: the type and size bytes, the signal state at +4 and the two list
// pointers at +8 and +12.
constexpr uint8_t kEventHeaderSize = 4;  // the event record in 32-bit words

// Shared ending of the create calls: the handle table takes the object, then the new handle goes
// to the guest if it gave a place for it.
uint32_t Created(uint32_t handleOut, std::shared_ptr<Object> object) {
  uint32_t handle = objects::CreateHandle(std::move(object));
  StoreIfGiven(handleOut, handle);
  return kStatusSuccess;
}

// The cast gives null both for an unknown handle and for an object of another type, so callers
// answer either case with kStatusInvalidHandle.
template <class T>
std::shared_ptr<T> Lookup(uint32_t handle) {
  return std::dynamic_pointer_cast<T>(objects::LookupHandle(handle));
}

// Type 0 makes a notification event, which stays signalled after a wait; any other value makes a
// synchronization event, whose signal one wait takes. Just the low byte of initialState counts, so
// 0x100 means clear.
uint32_t NtCreateEvent(uint32_t handleOut, uint32_t attributes, uint32_t type, uint32_t initialState) {
  return Created(handleOut, std::make_shared<Event>(type == kNotificationType, Flag(initialState)));
}
KERNEL_EXPORT(189, NtCreateEvent, guest::Stdcall);

uint32_t NtSetEvent(uint32_t handle, uint32_t previousOut) {
  auto event = objects::LookupHandle(handle);
  if (!event) return kStatusInvalidHandle;
  StoreIfGiven(previousOut, uint32_t(objects::SetEvent(*event)));
  return kStatusSuccess;
}
KERNEL_EXPORT(225, NtSetEvent, guest::Stdcall);

uint32_t NtClearEvent(uint32_t handle) {
  auto event = objects::LookupHandle(handle);
  if (!event) return kStatusInvalidHandle;
  objects::ResetEvent(*event);
  return kStatusSuccess;
}
KERNEL_EXPORT(186, NtClearEvent, guest::Stdcall);

uint32_t NtPulseEvent(uint32_t handle, uint32_t previousOut) {
  auto event = objects::LookupHandle(handle);
  if (!event) return kStatusInvalidHandle;
  StoreIfGiven(previousOut, uint32_t(objects::PulseEvent(*event)));
  return kStatusSuccess;
}
KERNEL_EXPORT(205, NtPulseEvent, guest::Stdcall);

// With the flag set, the calling thread owns the mutant from the start; a null owner leaves it
// free.
uint32_t NtCreateMutant(uint32_t handleOut, uint32_t attributes, uint32_t initialOwner) {
  return Created(handleOut, Mutant::Create(Flag(initialOwner) ? Thread::Current() : nullptr));
}
KERNEL_EXPORT(192, NtCreateMutant, guest::Stdcall);

uint32_t NtReleaseMutant(uint32_t handle, uint32_t previousOut) {
  auto mutant = Lookup<Mutant>(handle);
  if (!mutant) return kStatusInvalidHandle;
  // One lock covers reading the count, the release and the notification, so no other holder of the
  // wait mutex can change the mutant between them.
  std::lock_guard lock(objects::WaitMutex());
  // Read first because Release changes the count, and the caller is owed the value from before.
  uint32_t previous = mutant->count();
  // A thread that is not the owner gets an error; previousOut is left as it was and nobody is
  // notified.
  if (!mutant->Release(Thread::Current())) return kStatusMutantNotOwned;
  objects::NotifyAll();
  StoreIfGiven(previousOut, previous);
  return kStatusSuccess;
}
KERNEL_EXPORT(221, NtReleaseMutant, guest::Stdcall);

uint32_t NtCreateSemaphore(uint32_t handleOut, uint32_t attributes, int32_t initial, int32_t maximum) {
  // The initial count may be anything from 0 up to and including the maximum: 2 of 2 passes, 3 of
  // 2 is refused.
  if (maximum <= 0 || initial < 0 || initial > maximum) return kStatusInvalidParameter;
  return Created(handleOut, std::make_shared<Semaphore>(initial, maximum));
}
KERNEL_EXPORT(193, NtCreateSemaphore, guest::Stdcall);

uint32_t NtReleaseSemaphore(uint32_t handle, int32_t count, uint32_t previousOut) {
  auto semaphore = Lookup<Semaphore>(handle);
  if (!semaphore) return kStatusInvalidHandle;
  int32_t previous = 0;
  // The release reports failure without a cause, so the status is worked out from the count: zero
  // or less is a bad argument, and a positive count must have gone over the maximum. previousOut
  // is not written in either case.
  if (!objects::ReleaseSemaphore(*semaphore, count, &previous))
    return count <= 0 ? kStatusInvalidParameter : kStatusSemaphoreLimitExceeded;
  StoreIfGiven(previousOut, uint32_t(previous));
  return kStatusSuccess;
}
KERNEL_EXPORT(222, NtReleaseSemaphore, guest::Stdcall);

uint32_t NtCreateTimer(uint32_t handleOut, uint32_t attributes, uint32_t type) {
  return Created(handleOut, std::make_shared<Timer>(type == kNotificationType));
}
KERNEL_EXPORT(194, NtCreateTimer, guest::Stdcall);

uint32_t NtSetTimerEx(uint32_t handle, uint32_t dueTime, uint32_t apcRoutine, uint32_t apcMode,
                      uint32_t apcContext, uint32_t resume, int32_t period, uint32_t previousOut) {
  auto timer = Lookup<Timer>(handle);
  if (!timer) return kStatusInvalidHandle;
  // dueTime is a pointer to the interval. Refusing null here means that ReadInterval below has a
  // value to return.
  if (!dueTime || period < 0) return kStatusInvalidParameter;
  // A completion routine doesn't make the call fail: the message is logged once per process and
  // the timer is still set.
  if (apcRoutine) {
    static std::once_flag once;
    std::call_once(once, [] { log::Print(log::kError, "objects: timer completion routines are not delivered"); });
  }
  // If the conversion gives no timeout, zero stands in for it and the timer is due at once.
  auto wait = TimeoutFromInterval(ReadInterval(dueTime)).value_or(std::chrono::milliseconds(0));
  bool previous;
  {
    // The old state has to be read before Set rearms the timer. The inner scope ends the lock
    // before Set is called.
    std::lock_guard lock(objects::WaitMutex());
    previous = timer->signalState() > 0;
  }
  // The due time is a point on the steady clock, so a change of the host's wall clock doesn't move
  // it.
  timer->Set(std::chrono::steady_clock::now() + wait, std::chrono::milliseconds(period));
  // The output is a one-byte BOOLEAN; the three bytes after it in guest memory stay untouched.
  StoreByteIfGiven(previousOut, previous ? 1 : 0);
  return kStatusSuccess;
}
KERNEL_EXPORT(229, NtSetTimerEx, guest::Stdcall);

uint32_t NtCancelTimer(uint32_t handle, uint32_t stateOut) {
  auto timer = Lookup<Timer>(handle);
  if (!timer) return kStatusInvalidHandle;
  timer->Cancel();
  std::lock_guard lock(objects::WaitMutex());
  // The state reported is the one found after the cancel.
  StoreByteIfGiven(stateOut, timer->signalState() > 0 ? 1 : 0);
  return kStatusSuccess;
}
KERNEL_EXPORT(185, NtCancelTimer, guest::Stdcall);

uint32_t NtClose(uint32_t handle) {
  // This value stands for the calling thread and is answered before the handle table is asked, so
  // closing it succeeds and changes nothing.
  if (handle == objects::kCurrentThreadHandle) return kStatusSuccess;
  return objects::CloseHandle(handle) ? kStatusSuccess : kStatusInvalidHandle;
}
KERNEL_EXPORT(187, NtClose, guest::Stdcall);

uint32_t NtDuplicateObject(uint32_t source, uint32_t targetOut, uint32_t options) {
  // The copy is made before the source is closed, so the object keeps a handle throughout. A
  // failed copy returns early and leaves the source open, even with the close option.
  uint32_t copy = objects::DuplicateHandle(source);
  if (!copy) return kStatusInvalidHandle;
  if (options & kDuplicateCloseSource) objects::CloseHandle(source);
  StoreIfGiven(targetOut, copy);
  return kStatusSuccess;
}
KERNEL_EXPORT(197, NtDuplicateObject, guest::Stdcall);

uint32_t NtWaitForSingleObject(uint32_t handle, uint32_t alertable, uint32_t timeout) {
  // A null timeout pointer arrives as an absent interval, which differs from a pointer to 0: the
  // latter polls and gives kStatusTimeout if the object is not signalled. The span covers the
  // local parameter, which outlives the call.
  return objects::WaitForHandles({&handle, 1}, false, TimeoutFromInterval(ReadInterval(timeout)),
                                 Flag(alertable));
}
KERNEL_EXPORT(233, NtWaitForSingleObject, guest::Stdcall);

uint32_t NtWaitForSingleObjectEx(uint32_t handle, uint32_t waitMode, uint32_t alertable, uint32_t timeout) {
  return NtWaitForSingleObject(handle, alertable, timeout);
}
KERNEL_EXPORT(234, NtWaitForSingleObjectEx, guest::Stdcall);

uint32_t NtWaitForMultipleObjectsEx(uint32_t count, uint32_t handles, uint32_t waitType,
                                    uint32_t waitMode, uint32_t alertable, uint32_t timeout) {
  // A count of zero leaves nothing to wait for, so it is refused along with counts above 64.
  if (count == 0 || count > kMaximumWaitObjects) return kStatusInvalidParameter;
  std::vector<uint32_t> words(count);
  // The handles are copied to the host in one step, at most 256 bytes. An array outside guest
  // memory gives an error status here, not a trap.
  if (!memory::CopyFromGuest(words.data(), handles, 4ull * count)) return kStatusInvalidParameter;
  return objects::WaitForHandles(words, waitType == kWaitAll,
                                 TimeoutFromInterval(ReadInterval(timeout)), Flag(alertable));
}
KERNEL_EXPORT(235, NtWaitForMultipleObjectsEx, guest::Stdcall);

// Dispatcher headers in guest memory: initialising one (re)binds it to a new host object,
// since the same memory may have held another object before (a record on a stack).
void KeInitializeEvent(uint32_t event, uint32_t type, uint32_t state) {
  memory::Store8(event + objects::kHeaderTypeOffset, uint8_t(type));
  memory::Store8(event + 1, 0);
  memory::Store8(event + 2, kEventHeaderSize);
  memory::Store8(event + 3, 0);
  // For an event at 0x1000, the words at 0x1008 and 0x100C both hold 0x1008.
  memory::Store32(event + 8, event + 8);  // an empty wait list points at itself
  memory::Store32(event + 12, event + 8);
  objects::BindHeader(event, std::make_shared<Event>(type == kNotificationType, Flag(state)));
}
KERNEL_EXPORT(108, KeInitializeEvent, guest::Stdcall);

int32_t KeSetEvent(X86Context& c, uint32_t event, uint32_t increment, uint32_t wait) {
  auto object = objects::ObjectForHeader(event);
  // The return value is the previous state and has no room for an error, so an address without an
  // object traps at the guest's instruction.
  if (!object) runtime::Trap(&c, c.eip, "KeSetEvent on %08X, which is no event", event);
  return objects::SetEvent(*object);
}
KERNEL_EXPORT(145, KeSetEvent, guest::Stdcall);

int32_t KeResetEvent(X86Context& c, uint32_t event) {
  auto object = objects::ObjectForHeader(event);
  if (!object) runtime::Trap(&c, c.eip, "KeResetEvent on %08X, which is no event", event);
  return objects::ResetEvent(*object);
}
KERNEL_EXPORT(138, KeResetEvent, guest::Stdcall);

// The reason and mode arguments don't influence the wait.
uint32_t KeWaitForSingleObject(X86Context& c, uint32_t object, uint32_t reason, uint32_t mode,
                               uint32_t alertable, uint32_t timeout) {
  auto target = objects::ObjectForHeader(object);
  if (!target) runtime::Trap(&c, c.eip, "wait on %08X, which is no waitable object", object);
  return objects::Wait(target, TimeoutFromInterval(ReadInterval(timeout)), Flag(alertable));
}
KERNEL_EXPORT(159, KeWaitForSingleObject, guest::Stdcall);

uint32_t KeWaitForMultipleObjects(X86Context& c, uint32_t count, uint32_t objectArray,
                                  uint32_t waitType, uint32_t reason, uint32_t mode,
                                  uint32_t alertable, uint32_t timeout, uint32_t waitBlocks) {
  if (count == 0 || count > kMaximumWaitObjects) return kStatusInvalidParameter;
  std::vector<std::shared_ptr<Object>> targets;
  // Every header is resolved before the wait begins, so one bad entry traps with nothing waited
  // on. The shared pointers in targets keep the objects alive for the whole wait.
  for (uint32_t i = 0; i < count; ++i) {
    // Entries are 32-bit guest addresses: with the array at 0x2000, entry 3 is read from 0x200C.
    uint32_t header = memory::Load32(objectArray + 4 * i);
    auto target = objects::ObjectForHeader(header);
    if (!target) runtime::Trap(&c, c.eip, "wait on %08X, which is no waitable object", header);
    targets.push_back(std::move(target));
  }
  // Wait type 0 needs all the objects; any other value is satisfied by one of them.
  return objects::Wait(targets, waitType == kWaitAll, TimeoutFromInterval(ReadInterval(timeout)),
                       Flag(alertable));
}
KERNEL_EXPORT(158, KeWaitForMultipleObjects, guest::Stdcall);

}  // namespace
}  // namespace kernel
