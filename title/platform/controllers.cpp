// Controllers and rumble: the four gamepads read into per-port state records once per frame,
// with auto-repeat, filtered sticks and the automatic player assignment, and the two motors
// of each pad driven from the rumble fields of the same records.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr uint32_t kGamepadType = 0x1ABF54;
constexpr uint32_t kOtherDeviceType = 0x1ABED8;
constexpr Entry<dispatch::UnlocatedEntry(0x200), Stdcall, uint32_t(uint32_t type, uint32_t ins, uint32_t rem)>
    kPadGetDeviceChanges;
constexpr guest::Global<uint8_t, 0x316AC2> PadPauseByte;

uint32_t HandleWord(uint32_t port) { return kPadHandles + 4 * port; }
// The entry holds the buttons stored by the last ProcessPad call for this logical port and the
// number of passes they have stayed the same.
PadPrevious& PreviousAt(int32_t port) { return memory::Ref<PadPrevious>(kPadPrevious + 8 * uint32_t(port)); }
uint32_t FeedbackAt(int32_t port) { return kRumbleFeedback + 72 * uint32_t(port); }
int32_t CountDown(int32_t v) { return v > 0 ? v - 1 : 0; }

// Shrinks the stick vector by the dead zone radius and keeps its direction: a length m becomes (m
// - r) times the gain, so output grows from 0 at the edge instead of jumping. With r at 0.25 and m
// at 0.5, both axes are multiplied by 0.5 times the gain.
void FilterStickRadial(const X86Context& c, uint8_t bx, uint8_t by, float& outX, float& outY) {
  const double s = kStickScale();
  const double x = fpu::Round(c, (int32_t(bx) - 128) * s), y = fpu::Round(c, (int32_t(by) - 128) * s);
  const double m = fpu::Round(c, std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y))));
  const double r = kStickDeadZone();
  // With a dead zone above 0, a centred stick (m = 0) leaves here and never reaches the division r
  // / m.
  if (m < r) {
    outX = outY = 0.0f;
    return;
  }
  const double f = fpu::Round(c, fpu::Round(c, 1.0 - fpu::Round(c, r / m)) * kStickGain());
  outX = float(fpu::Round(c, x * f));
  outY = float(fpu::Round(c, y * f));
}

float FilterAxisDeadZone(const X86Context& c, float x) {
  const double d = kAxisDeadZone();
  if (std::fabs(double(x)) <= d) return 0.0f;
  return float(fpu::Round(c, fpu::Round(c, x > kIdleReference() ? x - d : x + d) * kAxisGain()));
}

void ProcessPad(const X86Context& c, PadState& s, uint32_t record, PadPrevious& previous) {
  uint32_t held = memory::Load16(record);
  // The countdown is shared by the ports and drops once per ProcessPad call, so a value of 4 is
  // used up in a single UpdateControllers pass. Start is removed before the press test, so if
  // still held afterwards it counts as a new press.
  if (StartSuppressCountdown != 0) {
    held &= ~0x1000u;
    StartSuppressCountdown = StartSuppressCountdown - 1;
  }
  FilterStickRadial(c, memory::Load8(record + 4), memory::Load8(record + 5), s.rightX, s.rightY);
  FilterStickRadial(c, memory::Load8(record + 2), memory::Load8(record + 3), s.leftX, s.leftY);
  // Left stick directions become button bits above the 16 bits from the record, so they get press,
  // repeat and masking like real buttons. This must come before the block below zeroes the stick.
  if (s.leftX > kStickUpper()) held |= 0x00800000;
  if (s.leftX < kStickLower()) held |= 0x00400000;
  if (s.leftY > kStickUpper()) held |= 0x00200000;
  if (s.leftY < kStickLower()) held |= 0x00100000;
  uint32_t pressed = held & ~previous.buttons;
  uint32_t repeat = pressed;
  // Any change in the held set restarts the count. From 21 on, only multiples of 4 repeat, so the
  // first repeat falls on 24, then 28 and 32.
  if (held != 0 && held == previous.buttons) {
    previous.holdCount = previous.holdCount + 1;
    if (previous.holdCount >= 21 && previous.holdCount % 4 == 0) repeat = held;
  } else {
    previous.holdCount = 0;
  }
  if (InputBlockCountdown != 0) {
    s.leftX = s.leftY = s.rightX = s.rightY = 0.0f;
    const uint32_t allowed = AllowedButtonsA | AllowedButtonsB;
    pressed &= allowed;
    held &= allowed;
    repeat &= allowed;
  }
  s.buttons = held;
  s.pressed = pressed;
  s.repeat = repeat;
  // The masked value is stored, so a button hidden by the input block and still held when it ends
  // shows up as newly pressed.
  previous.buttons = held;
}

}  // namespace

void InitPeripherals(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t table = frame.Alloc(16);
  memory::Store32(table + 0, kGamepadType);
  memory::Store32(table + 4, 4);
  memory::Store32(table + 8, kOtherDeviceType);
  memory::Store32(table + 12, 8);
  xapi::kInitDevices(c, 2, table);
}
GUEST_ROUTINE(kInitPeripheralsAt, InitPeripherals, guest::Cdecl);

// Maps each logical port to the physical port of the same number.
uint32_t ResetPortTable() {
  for (uint32_t i = 0; i < 4; ++i) memory::Store8(kPadPortTable + i, uint8_t(i));
  return 4;
}
GUEST_ROUTINE(kResetPortTableAt, ResetPortTable, guest::Cdecl);

uint32_t GetPadState(int32_t port) { return kPadStates + 56 * uint32_t(port); }
GUEST_ROUTINE(0x5DE0B, GetPadState, guest::Cdecl);

int32_t GetPortMapping(int32_t port) { return int8_t(memory::Load8(kPadPortTable + uint32_t(port))); }
GUEST_ROUTINE(0x5DE18, GetPortMapping, guest::Cdecl);

// Exchanging two entries keeps the table a permutation, so no physical port is read by two logical
// ones.
void SwapPadPorts(int32_t a, int32_t b) {
  const uint8_t pa = memory::Load8(kPadPortTable + uint32_t(a));
  memory::Store8(kPadPortTable + uint32_t(a), memory::Load8(kPadPortTable + uint32_t(b)));
  memory::Store8(kPadPortTable + uint32_t(b), pa);
}
GUEST_ROUTINE(0x5DE32, SwapPadPorts, guest::Cdecl);

uint32_t IsPadConnected(int32_t port) { return PadStateAt(port).connected > 0 ? 1 : 0; }
GUEST_ROUTINE(kIsPadConnectedAt, IsPadConnected, guest::Cdecl);

// The field is a countdown, so a pad unplugged fewer than 15 passes ago is still counted.
int32_t CountConnectedPads() {
  int32_t n = 0;
  for (int32_t i = 0; i < 4; ++i) n += PadStateAt(i).connected != 0;
  return n;
}
GUEST_ROUTINE(kCountConnectedPadsAt, CountConnectedPads, guest::Cdecl);

// Takes a physical port, but handles plug changes for all four, because reading the changes uses
// them up. Buttons are ORed into the record, so the caller clears it first; on a return of 0 the
// record is untouched.
uint8_t PollControllers(X86Context& c, int32_t port, uint32_t record) {
  guest::StackFrame frame(c);
  const uint32_t masks = frame.Alloc(8);
  kPadGetDeviceChanges(c, kGamepadType, masks, masks + 4);
  const uint32_t insertions = memory::Load32(masks), removals = memory::Load32(masks + 4);
  for (uint32_t n = 0; n < 4; ++n) {
    // Removals go before insertions: a pad pulled and replugged between polls has both bits set,
    // and this order ends with the new handle open.
    if ((removals & (1u << n)) && memory::Load32(HandleWord(n))) {
      xapi::kCloseInputDevice(c, memory::Load32(HandleWord(n)));
      memory::Store32(HandleWord(n), 0);
    }
    if (insertions & (1u << n)) {
      if (memory::Load32(HandleWord(n))) xapi::kCloseInputDevice(c, memory::Load32(HandleWord(n)));
      memory::Store32(HandleWord(n), xapi::kOpenInputDevice(c, kGamepadType, n, 0, 0));
    }
  }
  // The unsigned cast also turns a negative port into one that fails the range test.
  const uint32_t handle = uint32_t(port) < 4 ? memory::Load32(HandleWord(uint32_t(port))) : 0;
  if (!handle) return 0;
  const uint32_t state = frame.Alloc(22);
  if (xapi::kGetInputState(c, handle, state) != 0) return 0;
  const uint16_t digital = memory::Load16(state + 4);
  uint8_t b0 = memory::Load8(record), b1 = memory::Load8(record + 1);
  if (digital & 0x01) b1 |= 0x01;
  if (digital & 0x02) b1 |= 0x02;
  if (digital & 0x04) { b0 |= 0x40; memory::Store8(record + 6, 1); }
  if (digital & 0x08) { b0 |= 0x80; memory::Store8(record + 7, 1); }
  if (digital & 0x10) b1 |= 0x10;
  if (digital & 0x20) b1 |= 0x20;
  if (digital & 0x40) b1 |= 0x80;
  if (digital & 0x80) b1 |= 0x40;
  // Entry i gives the record byte and bit for analog button i. Entry 5 is {1, 0x08}, which
  // ProcessPad sees as 0x0800 in the 16-bit word.
  static constexpr struct { uint8_t byte, bit; } kAnalog[8] = {{0, 0x08}, {0, 0x02}, {0, 0x01}, {0, 0x04},
                                                               {0, 0x20}, {1, 0x08}, {1, 0x04}, {0, 0x10}};
  for (uint32_t i = 0; i < 8; ++i)
    if (memory::Load8(state + 6 + i) > 30) (kAnalog[i].byte ? b1 : b0) |= kAnalog[i].bit;
  memory::Store8(record, b0);
  memory::Store8(record + 1, b1);
  auto high = [state](uint32_t axis) { return uint8_t(uint16_t(memory::Load16(state + 14 + 2 * axis)) >> 8); };
  // Flipping the top bit turns the signed high byte into 0 to 255 around 128: 32767 gives 0x7F,
  // then 0xFF. The y axes use 0x7F, which also reverses direction: -32768 gives 0x80, then 0xFF,
  // and rest is 127.
  memory::Store8(record + 2, high(0) ^ 0x80);
  memory::Store8(record + 3, high(1) ^ 0x7F);
  memory::Store8(record + 4, high(2) ^ 0x80);
  memory::Store8(record + 5, high(3) ^ 0x7F);
  return 1;
}
GUEST_ROUTINE(0x142996, PollControllers, guest::Cdecl);

// The loading display's thread polls too, under the drawing mutex; the main thread takes it
// around its own polls so the two never interleave.
void UpdateControllers(X86Context& c) {
  int32_t readThisPass = 0;
  for (int32_t i = 0; i < 4; ++i) {
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(8);
    memory::FillGuest(record, 0, 8);
    kLockDrawMutex(c);
    const uint8_t read = PollControllers(c, int8_t(memory::Load8(kPadPortTable + uint32_t(i))), record);
    kUnlockDrawMutex(c);
    PadState& s = PadStateAt(i);
    if (read == 1) {
      s.connected = 15;
      const int32_t assigned = PlayerAssignmentCount;
      // Moves the first two pads found to logical ports 0 and 1. With pads on 2 and 3, i = 2 swaps
      // 0 with 2, then i = 3 swaps 1 with 3, giving 2, 3, 0, 1. The readThisPass test keeps an
      // already assigned pad on port 0 from being taken as the second player.
      if (assigned <= 1 && readThisPass >= assigned) {
        SwapPadPorts(assigned, i);
        PlayerAssignmentCount = assigned + 1;
      }
      ++readThisPass;
    } else {
      s.connected = CountDown(s.connected);
      // The record was zero-filled, and a stick byte of 0 would read as full deflection; 127 is
      // near the centre.
      for (uint32_t k = 2; k < 6; ++k) memory::Store8(record + k, 127);
    }
    ProcessPad(c, s, record, PreviousAt(i));
    if (s.connected == 0) {
      s.leftX = s.leftY = s.rightX = s.rightY = 0.0f;
      s.activity = CountDown(s.activity);
    } else if (s.buttons != 0) {
      s.activity = 300;
    } else {
      bool active = false;
      for (float v : {s.leftX, s.leftY, s.rightX, s.rightY})
        if (FilterAxisDeadZone(c, v) != kIdleReference()) {
          active = true;
          break;
        }
      s.activity = active ? 300 : CountDown(s.activity);
    }
    // While the pause byte is set, the snapshots keep the last state from before it.
    if (PadPauseByte == 0) memory::CopyToGuest(kPadSnapshots + 56 * uint32_t(i), &s, sizeof s);
    if (PadHook) guest::CallAt<Cdecl, void(int32_t, uint32_t)>(c, PadHook, i, GetPadState(i));
  }
}
GUEST_ROUTINE(0x5E193, UpdateControllers, guest::Cdecl);

// The port table and cleared records must be in place before the first update, which reads through
// the table and may already swap entries.
void InitControllers(X86Context& c) {
  InitPeripherals(c);
  memory::FillGuest(kPadStates, 0, 4 * 56);
  memory::FillGuest(kPadPrevious, 0, 4 * 8);
  ResetPortTable();
  UpdateControllers(c);
}
GUEST_ROUTINE(0x5E396, InitControllers, guest::Cdecl);

// Requests don't add up: a longer one replaces the steps left, a shorter one is ignored. At 30
// steps per unit, 0.5 gives 15 steps.
void RequestRumble(X86Context& c, int32_t port, float duration) {
  if (!VibrationOption) return;
  const int32_t n = fpu::ToInt32(c, std::trunc(fpu::Round(c, double(duration) * kRumbleStepsPerUnit())));
  PadState& s = PadStateAt(port);
  if (n > s.leftMotorSteps) s.leftMotorSteps = n;
}
GUEST_ROUTINE(0x5DF36, RequestRumble, guest::Cdecl);

void RequestRumbleTimed(X86Context& c, int32_t port, float duration, float strength) {
  PadState& s = PadStateAt(port);
  if (s.connected == 0 || !VibrationOption) return;
  const int32_t n = fpu::ToInt32(c, std::trunc(fpu::Round(c, double(duration) * kRumbleStepsPerUnit())));
  // The steps left are never negative, so n is at least 1 past this point and the division for the
  // decay is defined.
  if (n <= s.rightMotorSteps) return;
  if (strength < 0.0f) strength = 0.0f;
  if (strength > 1.0f) strength = 1.0f;
  s.rightMotorStrength = strength;
  s.rightMotorSteps = n;
  // Strength falls linearly to about 0 over the n steps. SendPadRumble subtracts before sending,
  // so 1.0 over 4 steps is sent as 0.75, 0.5, 0.25 and 0.
  s.strengthDecay = float(fpu::Round(c, double(strength) / n));
}
GUEST_ROUTINE(0x5DF65, RequestRumbleTimed, guest::Cdecl);

void SendPadRumble(X86Context& c, int32_t port) {
  const uint32_t block = FeedbackAt(port);
  // 997 is the Windows pending status: the previous send still owns the block. Returning before
  // the counters change means no step is lost while waiting.
  if (memory::Load32(block) == 997) return;
  PadState& s = PadStateAt(port);
  uint16_t left = 0, right = 0;
  if (s.leftMotorSteps != 0) {
    left = 0xFFFF;
    s.leftMotorSteps = s.leftMotorSteps - 1;
  }
  if (s.rightMotorStrength > kIdleReference()) {
    s.rightMotorStrength = float(fpu::Round(c, double(s.rightMotorStrength) - s.strengthDecay));
    if (s.rightMotorStrength < 0.0f) s.rightMotorStrength = 0.0f;
  }
  if (s.rightMotorSteps != 0) {
    right = uint16_t(fpu::ToInt32(c, std::trunc(fpu::Round(c, double(s.rightMotorStrength) * kRumbleMotorScale()))));
    s.rightMotorSteps = s.rightMotorSteps - 1;
  }
  // The block keeps the last speeds, so an unchanged pair costs no device call. When the steps run
  // out, the speeds computed as 0 differ once and stop the motors.
  if (left != memory::Load16(block + 66) || right != memory::Load16(block + 68)) {
    memory::Store16(block + 66, left);
    memory::Store16(block + 68, right);
    const uint32_t physical = memory::Load8(kPadPortTable + uint32_t(port)) & 3;
    if (const uint32_t handle = memory::Load32(HandleWord(physical))) xapi::kSetInputState(c, handle, block);
  }
}
GUEST_ROUTINE(kSendPadRumbleAt, SendPadRumble, guest::Cdecl);

void StepRumble(X86Context& c) {
  // This runs even when paused ports are skipped below, so the input block is measured in calls of
  // this function, not in controller updates.
  InputBlockCountdown = CountDown(InputBlockCountdown);
  for (int32_t port = 0; port < 4; ++port) {
    if (PadPauseByte != 0 && core::kReturnsOne(c) == 0) continue;
    SendPadRumble(c, port);
  }
}
GUEST_ROUTINE(0x5DE7E, StepRumble, guest::Cdecl);

void StopAllRumble(X86Context& c) {
  for (int32_t i = 0; i < 4; ++i) {
    PadState& s = PadStateAt(i);
    // The previous-buttons entries are left alone, so a button held through this call is not
    // reported as a new press by the next update.
    s.buttons = s.pressed = s.repeat = 0;
    s.leftMotorSteps = s.rightMotorSteps = 0;
    s.rightMotorStrength = 0.0f;
  }
  // Here n is a physical port. Every block gets the same zero speeds, so the logical mapping is
  // not needed.
  for (uint32_t n = 0; n < 4; ++n) {
    const uint32_t block = FeedbackAt(int32_t(n));
    memory::Store16(block + 66, 0);
    memory::Store16(block + 68, 0);
    if (const uint32_t handle = memory::Load32(HandleWord(n))) xapi::kSetInputState(c, handle, block);
  }
}
GUEST_ROUTINE(0x5DE52, StopAllRumble, guest::Cdecl);

}  // namespace platform
