#pragma once
// The diagnostic pad: for automated tests, player 1's pad is driven by a command file named
// by HVN_PAD_COMMAND_FILE. Each poll of player 1 consumes one line of the file (and empties
// it); a pad command is pressed for 150 ms, control lines switch between scripted and live
// input, force a button layout, hold both triggers or ask for a frame capture. A control line
// or a peek leaves a press in progress as it is; any other line becomes the current command, so
// a pad command starts its press anew and a line that names no command ends it.
//
// With HVN_TEST_INPUT set as well, a test can read guest memory through the log: the line
// "TEST_PEEK A1 A2 ..." (hexadecimal addresses) logs "HVN guest word A = W" for each 32-bit word,
// "TEST_PEEK_TEXT A" logs "HVN guest text A = "..."" (the string there, at most kMaxPeekText
// bytes, others than printable ASCII as \xNN); an address whose bytes are not all inside the
// address space, or fall on a guard page, logs "outside guest memory" instead.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/input/pad_state.h"

namespace controls {

// Longest command line acted on. A longer line keeps the words that fit whole within it; the
// word the limit cuts is dropped with the rest of the line.
inline constexpr size_t kMaxPadCommand = 256;

// Longest string a text peek logs.
inline constexpr uint32_t kMaxPeekText = 64;

// A peek's address: one to eight hexadecimal digits, else none.
std::optional<uint32_t> ParsePeekAddress(const std::string& word);

// The last step of the controller hook, for every slot; acts on slot 0 only.
void DiagnosticPad(int slot, input::PadState& pad);

// Tests: diagnostic mode on, hold off, no current command.
void ResetDiagnosticPadForTests();

}  // namespace controls
