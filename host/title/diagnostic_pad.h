#pragma once
// The diagnostic pad: for automated tests, player 1's pad is driven by a command file named
// by HVN_PAD_COMMAND_FILE. Each poll of player 1 consumes one line of the file (and empties
// it); a pad command is pressed for 150 ms, control lines switch between scripted and live
// input, force a button layout, hold both triggers or ask for a frame capture.

#include <cstddef>

#include "host/input/pad_state.h"

namespace controls {

// Longest command line acted on; the rest of a longer line is dropped with it.
inline constexpr size_t kMaxPadCommand = 256;

// The last step of the controller hook, for every slot; acts on slot 0 only.
void DiagnosticPad(int slot, input::PadState& pad);

// Tests: diagnostic mode on, hold off, no current command.
void ResetDiagnosticPadForTests();

}  // namespace controls
