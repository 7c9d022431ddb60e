#pragma once
// Our stand-ins for the controller entry points of the console's peripheral library: device
// initialisation, opening and closing an input device, reading its state and setting its
// rumble, served from the gamepads. The library's gamepad device-type record in guest memory
// is kept up to date (connected ports and change bits); the rest of the library stays the
// title's translated code. A host thread re-polls the four ports every 250 ms so that
// hot-plugging reaches the title even while it does not read its pads.
//
// Lock order: the handle-map lock, then the input mutex (inside input::PollGamepad), then,
// after that is released, the controller hook's locks.

#include <cstdint>

#include "host/input/pad_state.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace xapi {

// The library's record of one device type.
struct DeviceTypeRecord {
  uint32_t connected;  // bit n: port n has a controller
  uint32_t changes;    // bit n: port n's connection changed since the library collected
  uint32_t reported;  // the ports the library has reported as present; cleared at initialisation
};
static_assert(sizeof(DeviceTypeRecord) == 12);

// The gamepad device type (the title passes its address when it opens a gamepad), and a
// second device type that is never reported.
inline constexpr guest::Global<DeviceTypeRecord, 0x1abf54> GamepadDeviceType;
inline constexpr guest::Global<DeviceTypeRecord, 0x1abed8> OtherDeviceType;

#pragma pack(push, 1)
// The title's input state, written by a state read.
struct InputStateRecord {
  uint32_t packetNumber;
  uint16_t buttons;
  uint8_t analog[8];
  int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};
// The block a rumble call reads.
struct FeedbackRecord {
  uint32_t status;
  uint32_t event;  // guest handle of an event to signal, or 0
  uint8_t reserved[58];
  uint16_t leftMotor;   // low-frequency
  uint16_t rightMotor;  // high-frequency
};
#pragma pack(pop)
static_assert(sizeof(InputStateRecord) == 22 && offsetof(InputStateRecord, analog) == 6 &&
              offsetof(InputStateRecord, thumbRY) == 20);
static_assert(sizeof(FeedbackRecord) == 70 && offsetof(FeedbackRecord, leftMotor) == 66);

// Result codes, as the library returns them.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorIoPending = 997;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;

struct InputHandle {
  int32_t port = 0;
  uint32_t packetNumber = 0;
  input::PadState last;  // the state last returned for this handle
};

uint32_t InitDevices(uint32_t preallocCount, uint32_t preallocTable);
uint32_t OpenInputDevice(uint32_t deviceType, uint32_t port, uint32_t slot, uint32_t pollingParameters);
uint32_t CloseInputDevice(uint32_t handle);
uint32_t GetInputState(uint32_t handle, uint32_t state);
uint32_t SetInputState(uint32_t handle, uint32_t feedback);

// The peripheral library's device-change query, which the title calls after InitDevices and
// then every frame: (device type, insertion mask out, removal mask out) -> nonzero when a
// port changed since the last call. Only the first call after a change sees it. The
// library's own routine is not part of this program and its entry in the image is not known,
// so ours stands at an unlocated entry.
inline constexpr uint32_t kGetDeviceChangesAt = dispatch::UnlocatedEntry(0x200);
uint32_t GetDeviceChanges(uint32_t deviceType, uint32_t insertions, uint32_t removals);

// The library's memory-unit mount and unmount: (port, slot, address of a drive-letter byte
// or 0) and (port, slot) -> an error code. No memory unit is ever attached here, so both
// answer that no device is connected at that port and slot, and leave the drive letter
// alone. The library's own routines are not part of this program; ours stand at unlocated
// entries.
inline constexpr uint32_t kMountMemoryUnitAt = dispatch::UnlocatedEntry(0x201);
inline constexpr uint32_t kUnmountMemoryUnitAt = dispatch::UnlocatedEntry(0x202);
uint32_t MountMemoryUnit(uint32_t port, uint32_t slot, uint32_t driveLetterOut);
uint32_t UnmountMemoryUnit(uint32_t port, uint32_t slot);

// One port update: polls ports 0..3 and records connection changes in the device-type record.
void UpdatePorts();

// Tests: forgets every handle; the polling thread starts only when allowThread is set.
void ResetForTests(bool allowThread);
// Tests: asks a running polling thread to end and waits for it.
void StopPollThreadForTests();

}  // namespace xapi
