#include "host/input/peripheral.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "host/input/gamepads.h"
#include "host/kernel/allocators.h"
#include "host/kernel/objects.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"

namespace xapi {
namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(250);

struct Handles {
  std::mutex mutex;  // the handle-map lock: the map and the device-type record's words
  std::unordered_map<uint32_t, InputHandle> map;
  bool threadStarted = false;
};
Handles& H() {
  static Handles* h = new Handles;  // the polling thread uses it until the process ends
  return *h;
}

std::atomic<bool> g_stopThread{false};
std::atomic<bool> g_threadRunning{false};

// Handle-map lock held.
void UpdatePortsLocked() {
  uint32_t mask = 0;
  for (int port = 0; port < input::kSlotCount; ++port) {
    input::PadState pad;
    if (input::PollGamepad(pad, port).connected) mask |= 1u << port;
  }
  // The title's own library code reads these words on its threads without our lock, while
  // the polling thread writes them: relaxed accesses, as for any word polled across threads.
  const uint32_t connectedAt = GamepadDeviceType.kAddress + offsetof(DeviceTypeRecord, connected);
  const uint32_t changesAt = GamepadDeviceType.kAddress + offsetof(DeviceTypeRecord, changes);
  const uint32_t connected = memory::LoadRelaxed32(connectedAt);
  if (mask != connected) {
    memory::StoreRelaxed32(changesAt, memory::LoadRelaxed32(changesAt) | (connected ^ mask));
    memory::StoreRelaxed32(connectedAt, mask);
    log::Print(log::kDetail, "xapi: controller ports now %X", mask);
  }
}

// g_threadRunning is set by the starter, so that a stop request cannot miss a thread that
// has not begun yet.
void ControllerPollThread() {
  while (!g_stopThread) {
    auto deadline = std::chrono::steady_clock::now() + kPollPeriod;
    std::this_thread::sleep_until(deadline);
    if (g_stopThread) break;
    std::lock_guard lock(H().mutex);
    UpdatePortsLocked();
  }
  g_threadRunning = false;
}

}  // namespace

void UpdatePorts() {
  std::lock_guard lock(H().mutex);
  UpdatePortsLocked();
}

uint32_t InitDevices(uint32_t, uint32_t) {
  Handles& h = H();
  std::lock_guard lock(h.mutex);
  *GamepadDeviceType = DeviceTypeRecord{};
  *OtherDeviceType = DeviceTypeRecord{};
  // The connected word was just cleared, so every connected port also gets its change bit.
  UpdatePortsLocked();
  if (!h.threadStarted) {
    h.threadStarted = true;
    g_stopThread = false;
    g_threadRunning = true;
    std::thread(ControllerPollThread).detach();
  }
  return kErrorSuccess;
}
GUEST_OVERRIDE(0x1ac18c, InitDevices, guest::Stdcall);

uint32_t OpenInputDevice(uint32_t deviceType, uint32_t port, uint32_t, uint32_t) {
  if (deviceType != GamepadDeviceType.kAddress || port >= uint32_t(input::kSlotCount)) return 0;
  // The handle is a small guest block the title only passes back to us.
  uint32_t handle = memory::AllocatePool(16, 16);
  if (!handle) return 0;
  std::lock_guard lock(H().mutex);
  H().map[handle] = InputHandle{int32_t(port), 0, input::PadState{}};
  return handle;
}
GUEST_OVERRIDE(0x1ad37f, OpenInputDevice, guest::Stdcall);

uint32_t CloseInputDevice(uint32_t handle) {
  {
    std::lock_guard lock(H().mutex);
    H().map.erase(handle);
  }
  memory::FreePool(handle);
  return kErrorSuccess;
}
GUEST_OVERRIDE(0x1ad3d5, CloseInputDevice, guest::Stdcall);

uint32_t GetInputState(uint32_t handle, uint32_t state) {
  int port;
  {
    std::lock_guard lock(H().mutex);
    auto it = H().map.find(handle);
    if (it == H().map.end()) return kErrorInvalidHandle;
    port = it->second.port;
  }
  input::PadState pad;
  input::PollGamepad(pad, port);
  if (!pad.connected) return kErrorDeviceNotConnected;
  std::lock_guard lock(H().mutex);
  auto it = H().map.find(handle);
  if (it == H().map.end()) return kErrorInvalidHandle;  // closed meanwhile by another thread
  InputHandle& entry = it->second;
  if (!(pad == entry.last)) ++entry.packetNumber;
  entry.last = pad;
  InputStateRecord record{entry.packetNumber, pad.buttons, {}, pad.thumb_lx, pad.thumb_ly, pad.thumb_rx, pad.thumb_ry};
  for (int i = 0; i < 8; ++i) record.analog[i] = pad.analog[i];
  memory::CopyToGuest(state, &record, sizeof record);
  return kErrorSuccess;
}
GUEST_OVERRIDE(0x1ad3e1, GetInputState, guest::Stdcall);

uint32_t SetInputState(uint32_t handle, uint32_t feedback) {
  int port;
  {
    std::lock_guard lock(H().mutex);
    auto it = H().map.find(handle);
    if (it == H().map.end()) return kErrorInvalidHandle;
    port = it->second.port;
  }
  FeedbackRecord& block = memory::Ref<FeedbackRecord>(feedback);
  input::SetRumble(port, block.leftMotor, block.rightMotor);
  memory::Store32(feedback + offsetof(FeedbackRecord, status), kErrorSuccess);
  if (uint32_t event = block.event) {
    if (auto object = objects::LookupHandle(event)) objects::SetEvent(*object);
  }
  // Pending, although the status and the event are already complete.
  return kErrorIoPending;
}
GUEST_OVERRIDE(0x1ad454, SetInputState, guest::Stdcall);

uint32_t GetDeviceChanges(uint32_t deviceType, uint32_t insertions, uint32_t removals) {
  uint32_t in = 0, out = 0;
  if (deviceType == GamepadDeviceType.kAddress || deviceType == OtherDeviceType.kAddress) {
    std::lock_guard lock(H().mutex);
    DeviceTypeRecord& r = memory::Ref<DeviceTypeRecord>(deviceType);
    // A port that changed while present both before and now was unplugged and plugged in
    // again: it is reported as removed and inserted.
    out = r.reported & (r.changes | ~r.connected);
    in = r.connected & (r.changes | ~r.reported);
    r.reported = r.connected;
    r.changes = 0;
  }
  if (insertions) memory::Store32(insertions, in);
  if (removals) memory::Store32(removals, out);
  return (in | out) != 0;
}
GUEST_OVERRIDE(kGetDeviceChangesAt, GetDeviceChanges, guest::Stdcall);

uint32_t MountMemoryUnit(uint32_t port, uint32_t slot, uint32_t) {
  log::Print(log::kDetail, "xapi: no memory unit at port %u, slot %u to mount", port, slot);
  return kErrorDeviceNotConnected;
}
GUEST_OVERRIDE(kMountMemoryUnitAt, MountMemoryUnit, guest::Stdcall);

uint32_t UnmountMemoryUnit(uint32_t port, uint32_t slot) {
  log::Print(log::kDetail, "xapi: no memory unit at port %u, slot %u to unmount", port, slot);
  return kErrorDeviceNotConnected;
}
GUEST_OVERRIDE(kUnmountMemoryUnitAt, UnmountMemoryUnit, guest::Stdcall);

void ResetForTests(bool allowThread) {
  StopPollThreadForTests();
  std::lock_guard lock(H().mutex);
  H().map.clear();
  H().threadStarted = !allowThread;
}

void StopPollThreadForTests() {
  g_stopThread = true;
  while (g_threadRunning) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  g_stopThread = false;
}

}  // namespace xapi
