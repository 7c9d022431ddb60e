#pragma once
// The native options and exit menu. The title's front end hands every menu command to one
// handler of the title; ours stands in its place, serves the PC commands of the replacement
// front-end movie itself (exit to desktop; output resolution, display mode, text language
// and button layout) and passes every other command on. What the screen shows goes back to
// the movie as variables. A video change must be confirmed within 15 seconds or it is
// reverted; a language change restarts the program.
//
// Commands arrive on the guest thread that runs the front end; the menu state is used only
// there. Settings are read and changed under the UI mutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "host/runtime/context.h"

namespace title {

struct NativeMenuState {
  bool open = false;
  bool pending = false;       // a video change waits for confirmation
  int64_t deadline = 0;       // steady-clock nanoseconds at which it reverts
  int32_t savedWidth = 0, savedHeight = 0, savedRenderPercent = 0, savedDisplayMode = 0;
  uint32_t menuLanguage = 0;  // shown, not yet confirmed
  uint32_t menuLayout = 0;
  std::atomic<uint32_t> ticks{0};
  int32_t shownCountdown = -1;
};
NativeMenuState& MenuState();

// The command handler's override (OptionsExitMenu, 0x14f231).
void NativeOptionsMenu(X86Context& c);

// Bytes of guest stack a command sets its variables from.
inline constexpr uint32_t kMenuScratchSize = 2048;

const char* LayoutName(uint32_t layout);

// The steady clock in nanoseconds (tests set their own).
std::function<int64_t()>& MenuClock();
// Tests: closed, not pending, clock back to the steady clock.
void ResetMenuForTests();

}  // namespace title
