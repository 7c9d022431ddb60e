// The save device's single entry point and its request queue: a few codes are answered at
// once, every other one waits in an eight-entry ring for the worker thread.
#include "title/platform/save_device.h"

#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kNarrowNameBytes = 64;
constexpr uint8_t kQueueFull = 1;  // the spare byte: set while all eight entries are pending

SaveRequestQueue& Queue() { return *TheSaveRequestQueue; }

void LockQueue(X86Context& c) { xapi::kWaitForSingleObject(c, Queue().mutex, 0xFFFFFFFFu); }
void UnlockQueue(X86Context& c) { xapi::kReleaseMutex(c, Queue().mutex); }

bool QueueEmpty() { return Queue().readIndex == Queue().writeIndex && Queue().spare != kQueueFull; }

// The state the status message shows for the request at the head of the queue.
int32_t StateOfPendingRequest(X86Context& c) {
  const uint32_t head = TakeSaveRequest(c, 1);
  if (head == 0) return -1;
  switch (memory::Load32(head)) {
    case 4:
    case 13:
      return 1;
    case 15:
      return 3;
    case 17:
      return 4;
    default:
      return 5;
  }
}

void FormatStatusText(X86Context& c, uint32_t buffer, int32_t state) {
  memory::Store16(buffer, 0);
  guest::StackFrame frame(c);
  const uint32_t narrow = frame.Alloc(kNarrowNameBytes);
  const int8_t device = LoadSaveByte(CurrentStorageDevice.kAddress);
  if (device != -1) kWStrToNarrow(c, narrow, kStorageDevices + 70 * uint32_t(device) + 6);
  if (state == -1) state = StateOfPendingRequest(c);
  if (state < 1 || state > 5) return;
  const uint32_t text = kLookupOrDefault(c, kSaveStatusKeys + 12 * uint32_t(state - 1));
  // The first value of state 1 is the device name's first four bytes, taken as a float.
  const uint32_t first = state == 1 ? memory::Load32(narrow) : 0;
  kFormatTextV(c, buffer, text, first, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

void ResetSaveRequests(X86Context& c) {
  LockQueue(c);
  Queue().readIndex = 0;
  Queue().writeIndex = 0;
  Queue().spare = 0;
  UnlockQueue(c);
}
GUEST_ROUTINE(kResetSaveRequestsAt, ResetSaveRequests, guest::Cdecl);

// A full ring refuses the request rather than overwrite the oldest one: the ring would
// otherwise look empty and every pending request would be lost. Answers 1 when queued.
uint32_t EnqueueSaveRequest(X86Context& c, int32_t code, int32_t a, int32_t b) {
  LockQueue(c);
  SaveRequestQueue& q = Queue();
  if (q.spare == kQueueFull) {
    UnlockQueue(c);
    log::Print(3, "saves: request %d refused, %d requests are already waiting", code, kSaveQueueLength);
    return 0;
  }
  q.entries[q.writeIndex & 7] = {code, a, b};
  q.writeIndex = int8_t((q.writeIndex + 1) & 7);
  if (q.writeIndex == q.readIndex) q.spare = kQueueFull;
  UnlockQueue(c);
  return 1;
}
GUEST_ROUTINE(kEnqueueSaveRequestAt, EnqueueSaveRequest, guest::Cdecl);

// The entry stays where it is until the worker removes it, and the writer never reaches a
// pending entry, so the address stays valid while the request is pending.
uint32_t TakeSaveRequest(X86Context& c, uint8_t peek) {
  LockQueue(c);
  uint32_t entry = 0;
  if (!QueueEmpty()) {
    SaveRequestQueue& q = Queue();
    entry = TheSaveRequestQueue.kAddress + offsetof(SaveRequestQueue, entries) + 12 * uint32_t(q.readIndex & 7);
    if (!peek) {
      q.readIndex = int8_t((q.readIndex + 1) & 7);
      q.spare = 0;
    }
  }
  UnlockQueue(c);
  return entry;
}
GUEST_ROUTINE(kTakeSaveRequestAt, TakeSaveRequest, guest::Cdecl);

int32_t SaveDeviceRequest(X86Context& c, int32_t code, int32_t a, int32_t b) {
  switch (code) {
    case kSaveRequestStart:
      SetSaveResult(0);
      // The queue's mutex is made before the queue is first locked.
      Queue().mutex = xapi::kCreateMutex(c, 0, 0, 0);
      ResetSaveRequests(c);
      Queue().thread = xapi::kCreateThread(c, 0, kSaveWorkerStackSize, kSaveWorkerAt, 0, 0, 0);
      return 1;
    case kSaveRequestBlocksAll:
      return SaveDeviceBlocksForAllSlots();
    case kSaveRequestPending:
      return TakeSaveRequest(c, 1) != 0 ? 1 : 0;
    case kSaveRequestStatusText:
      FormatStatusText(c, uint32_t(a), b);
      return 1;
    case kSaveRequestSetResult:
      SetSaveResult(int8_t(a));
      return 1;
    case kSaveRequestGetResult:
      return SaveResult();
    case kSaveRequestFrameEnd:
      return 1;
    default:
      EnqueueSaveRequest(c, code, a, b);
      return 1;
  }
}
GUEST_ROUTINE(0x13FD24, SaveDeviceRequest, guest::Cdecl);

int32_t RequestDeviceList(X86Context& c) { return SaveDeviceRequest(c, 1, 0, 0); }
GUEST_ROUTINE(kRequestDeviceListAt, RequestDeviceList, guest::Cdecl);
int32_t RequestScanSaves(X86Context& c) { return SaveDeviceRequest(c, 2, 0, 0); }
GUEST_ROUTINE(kRequestScanSavesAt, RequestScanSaves, guest::Cdecl);
int32_t RequestCode3(X86Context& c) { return SaveDeviceRequest(c, 3, 0, 0); }
GUEST_ROUTINE(kRequestCode3At, RequestCode3, guest::Cdecl);
int32_t RequestResetSlots(X86Context& c) { return SaveDeviceRequest(c, 4, 0, 0); }
GUEST_ROUTINE(kRequestResetSlotsAt, RequestResetSlots, guest::Cdecl);
int32_t RequestCode5(X86Context& c) { return SaveDeviceRequest(c, 5, 0, 0); }
GUEST_ROUTINE(kRequestCode5At, RequestCode5, guest::Cdecl);

}  // namespace platform
