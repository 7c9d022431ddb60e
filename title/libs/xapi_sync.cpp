/*
 * Gives the title its events, mutexes and waits on top of the host's kernel objects, which are
 * found by guest handle. The plain waits call their extended forms with alertable off; those hand
 * the handles to objects::WaitForHandles and turn its status into the title's result through
 * WaitResultFromStatus. Failures leave a last error for the title to read, while successes leave
 * the previous one alone. The macro after each guest call binds it to its guest entry as stdcall.
 */
#include "title/libs/xapi_sync.h"
#include "title/libs/entries.h"

#include <mutex>
#include <vector>

#include "host/kernel/clock.h"
#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"
#include "title/libs/xapi_errors.h"

namespace xapi {
namespace {

// Our objects live in one process and are found by handle; a name would only matter to a
// second process, which the console never has. Said once, in case a caller passes one.
void NoteNamedObject(uint32_t name) {
  // Unnamed objects leave before the flag is touched, so they do not use up the single message.
  if (!name) return;
  static std::once_flag once;
  std::call_once(once, [name] {
    log::Print(log::kDetail, "xapi: object name \"%s\" ignored",
               memory::ReadGuestCString(name, 64).c_str());
  });
}

// Turns a host result into the 1 or 0 the title expects and sets the error only on failure.
uint32_t Succeeded(bool ok, uint32_t error) {
  if (!ok) SetLastError(error);
  return ok ? 1 : 0;
}

}  // namespace

uint32_t WaitResultFromStatus(uint32_t status) {
  if (status == kernel::kStatusTimeout) return kWaitTimeout;
  if (status == kernel::kStatusUserApc) return kWaitIoCompletion;
  // The bound is 0x80 + 64 = 0xC0, so an abandoned mutex at index 3 passes through as 0x83.
  // Time-outs and completion routines have returned above; what remains is a failure.
  if (status < kernel::kStatusAbandoned + kMaximumWaitObjects) return status;  // index, or 0x80 + index
  SetLastErrorFromStatus(status);
  return kWaitFailed;
}

uint32_t CreateEvent(uint32_t attributes, uint32_t manualReset, uint32_t initialState, uint32_t name) {
  NoteNamedObject(name);
  return objects::CreateHandle(std::make_shared<kernel::Event>(manualReset != 0, initialState != 0));
}
GUEST_OVERRIDE(libs::kCreateEventAt, CreateEvent, guest::Stdcall);

uint32_t SetEvent(uint32_t handle) {
  // The shared pointer keeps the object alive for this call even if another thread closes the
  // handle meanwhile.
  auto event = objects::LookupHandle(handle);
  if (event) objects::SetEvent(*event);
  return Succeeded(event != nullptr, kErrorInvalidHandle);
}
GUEST_OVERRIDE(libs::kSetEventAt, SetEvent, guest::Stdcall);

uint32_t ResetEvent(uint32_t handle) {
  auto event = objects::LookupHandle(handle);
  if (event) objects::ResetEvent(*event);
  return Succeeded(event != nullptr, kErrorInvalidHandle);
}
GUEST_OVERRIDE(libs::kResetEventAt, ResetEvent, guest::Stdcall);

uint32_t CreateMutex(uint32_t attributes, uint32_t initialOwner, uint32_t name) {
  NoteNamedObject(name);
  // With initialOwner set, the calling thread holds the mutex from the start and must release it
  // before others can obtain it.
  return objects::CreateHandle(kernel::Mutant::Create(initialOwner ? kernel::Thread::Current() : nullptr));
}
GUEST_OVERRIDE(libs::kCreateMutexAt, CreateMutex, guest::Stdcall);

uint32_t ReleaseMutex(uint32_t handle) {
  // A handle to another kind of object fails the cast and is reported like an unknown handle.
  auto mutant = std::dynamic_pointer_cast<kernel::Mutant>(objects::LookupHandle(handle));
  if (!mutant) return Succeeded(false, kErrorInvalidHandle);
  // The release and the wake-up happen under the lock of the waits, so a waiter cannot check the
  // mutex and then miss the notification. A thread that is not the owner wakes nobody.
  std::lock_guard lock(objects::WaitMutex());
  bool released = mutant->Release(kernel::Thread::Current());
  if (released) objects::NotifyAll();
  return Succeeded(released, kErrorNotOwner);
}
GUEST_ROUTINE(0x156579, ReleaseMutex, guest::Stdcall);

uint32_t WaitForSingleObject(uint32_t handle, uint32_t milliseconds) {
  return WaitForSingleObjectEx(handle, milliseconds, 0);
}
GUEST_ROUTINE(0x1566AF, WaitForSingleObject, guest::Stdcall);

uint32_t WaitForSingleObjectEx(uint32_t handle, uint32_t milliseconds, uint32_t alertable) {
  // The single handle is passed as a list of one, so success comes back as index 0.
  return WaitResultFromStatus(objects::WaitForHandles(
      {&handle, 1}, false, kernel::TimeoutFromMilliseconds(milliseconds), alertable != 0));
}
GUEST_OVERRIDE(libs::kWaitForSingleObjectExAt, WaitForSingleObjectEx, guest::Stdcall);

uint32_t WaitForMultipleObjects(uint32_t count, uint32_t handles, uint32_t waitAll, uint32_t milliseconds) {
  return WaitForMultipleObjectsEx(count, handles, waitAll, milliseconds, 0);
}
GUEST_OVERRIDE(libs::kWaitForMultipleObjectsAt, WaitForMultipleObjects, guest::Stdcall);

uint32_t WaitForMultipleObjectsEx(uint32_t count, uint32_t handles, uint32_t waitAll,
                                  uint32_t milliseconds, uint32_t alertable) {
  // A count above 64 gives an empty vector, so a wild value from the title causes no large
  // allocation. The test below checks the count before the copy, which therefore only runs with a
  // vector of matching size.
  std::vector<uint32_t> words(count <= kMaximumWaitObjects ? count : 0);
  if (count == 0 || count > kMaximumWaitObjects ||
      !memory::CopyFromGuest(words.data(), handles, 4ull * count)) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  return WaitResultFromStatus(objects::WaitForHandles(
      words, waitAll != 0, kernel::TimeoutFromMilliseconds(milliseconds), alertable != 0));
}
GUEST_OVERRIDE(libs::kWaitForMultipleObjectsExAt, WaitForMultipleObjectsEx, guest::Stdcall);

// CloseHandle is with the file calls (xapi_files.cpp): closing a written file lands it.

}  // namespace xapi
