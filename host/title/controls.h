#pragma once
// Keyboard and mouse on player 1, the active button layout and the device the player used
// last.
//
// The window procedure's messages (controls_win32.cpp) become the input calls below; every
// poll of player 1 merges them into the pad through the controller hook. While the player
// is in the game with keyboard and mouse, the cursor is hidden and confined to the window.
//
// Locks: the UI mutex (window messages) comes before the controls mutex; the peripheral
// overrides' handle-map lock (when a poller holds it) comes before the controls mutex; the
// diagnostic pad's mutex is taken after the controls mutex is released. The input mutex is
// never held here.

#include <atomic>
#include <cstdint>
#include <functional>

#include "host/input/pad_state.h"

struct HWND__;

namespace controls {

// Button layouts (prompt sets): 0 automatic, 1 the title's own, 2 taken as 3, 3 modern Xbox,
// 4 PlayStation, 5 keyboard and mouse.
inline constexpr uint32_t kLayoutAuto = 0;
inline constexpr uint32_t kLayoutTitle = 1;
inline constexpr uint32_t kLayoutXbox = 3;
inline constexpr uint32_t kLayoutPlayStation = 4;
inline constexpr uint32_t kLayoutKeyboard = 5;

// 3 Xbox-style pad, 4 PlayStation-style pad, 5 keyboard and mouse.
extern std::atomic<uint32_t> LastDeviceKind;
// The layout chosen by the settings, the native menu or the diagnostic pad.
extern std::atomic<uint32_t> LayoutOverride;

uint32_t ActiveLayout();
// Normalises the button_layout setting, makes it the override and marks the title started.
void AnnounceLayout();
// Whether the player is in the game (not in a menu): the title has started, player 1 has a
// hero and the front end is closed.
bool InGame();

// Title profile hooks.
void OnWindowCreated(HWND__* window);
bool OnWindowMessage(HWND__* window, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
void OnControllerState(int slot, input::PadState& pad);

// What the window messages do, apart from the Windows calls.
// Focus lost, application deactivated or window destroyed: clears every key and the mouse
// and wheel state. Returns true when the cursor was hidden (the caller releases it).
bool ClearInput();
void MouseWheel(int32_t delta);
// A key down or up (virtual-key code, Shift already resolved to left or right).
void Key(uint32_t virtualKey, bool down);
// Mouse buttons: key-table entries 1 (left), 2 (right), 4 (middle).
void MouseButton(uint32_t entry, bool down);
// Relative raw mouse motion.
void RawMouseMotion(int32_t dx, int32_t dy);
// The cursor-clip timer's tick: what to do with the cursor now.
struct CursorAction {
  bool confine = false;  // clip the cursor to the client rectangle
  bool hide = false;     // hide it (once)
  bool release = false;  // release the clip and show the cursor again
};
CursorAction CursorTick(bool foreground);
// Whether keyboard, mouse and merging work while the window is in the background (both
// HVN_TEST_INPUT and HVN_PAD_COMMAND_FILE set).
bool BackgroundInput();

// The host services the merge asks: whether the main window is the foreground window, and
// the millisecond clock (GetTickCount64 on Windows).
struct Platform {
  std::function<bool()> foreground;
  std::function<uint64_t()> nowMs;
};
Platform& CurrentPlatform();
Platform DefaultPlatform();

// Tests: clears all state and reads the environment again.
void ResetForTests();

}  // namespace controls
