#pragma once
// Gamepads: every SDL3 call of the program. Four slots, slot n is console port n.
//
// Locks: the input mutex guards every SDL call, the slots, the started flag and the last
// pump time. It is a plain mutex and is released before the title profile's controller
// hook runs. Callers may hold the peripheral overrides' handle-map lock while polling
// (handle-map lock, then input mutex).

#include <cstdint>
#include <functional>
#include <memory>

#include "host/input/gamepad_api.h"
#include "host/input/pad_state.h"

namespace input {

inline constexpr int kSlotCount = 4;

// Starts SDL's gamepad subsystem once (the program's entry, after the window exists).
void Start();
// Puts the gamepad of an SDL joystick id into the first empty slot. Input mutex held.
void OpenGamepad(uint32_t joystickId);
// Fills out with slot 0..3's pad (then the controller hook runs) and returns it.
PadState& PollGamepad(PadState& out, int slot);
// Sets the two motor speeds of a slot's pad, low-frequency (left) motor first.
void SetRumble(int slot, uint16_t low, uint16_t high);

// Converts one gamepad's state (no dead zones: raw values pass through).
PadState ConvertGamepad(GamepadApi& api, Gamepad pad);

// Tests: starts over with no slots, not started, on the given SDL stand-in.
void ResetForTests(std::unique_ptr<GamepadApi> api);
// Tests: runs fn under the input mutex, as every SDL call runs (a test that changes its SDL
// stand-in while the polling thread reads it).
void UnderInputMutexForTests(const std::function<void()>& fn);

}  // namespace input
