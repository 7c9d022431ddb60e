#include "host/title/diagnostic_pad.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "host/gpu/backend.h"
#include "host/shell/log.h"
#include "host/title/controls.h"

namespace controls {
namespace {

constexpr auto kPressTime = std::chrono::milliseconds(150);

struct DiagnosticState {
  std::mutex mutex;  // the diagnostic pad's mutex
  bool diagnostic = true;
  bool hold = false;
  std::string command;
  std::chrono::steady_clock::time_point deadline{};
};
DiagnosticState& Diagnostic() {
  static DiagnosticState* s = new DiagnosticState;
  return *s;
}

// Reads the first line of the file, at most kMaxPadCommand characters of it. Empty when the
// file is missing, unreadable or empty; an empty line is a line.
std::optional<std::string> ReadFirstLine(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool any = false;
  char ch;
  while (in.get(ch)) {
    any = true;
    if (ch == '\n') break;
    if (line.size() < kMaxPadCommand) line.push_back(ch);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void ActOnControlLine(DiagnosticState& s, const std::string& line) {
  const bool testInput = std::getenv("HVN_TEST_INPUT") != nullptr;
  if (line == "CAPTURE") {
    gpu::FrameCaptureRequest() = true;
  } else if (line == "INPUT_DIAGNOSTIC") {
    s.diagnostic = true;
  } else if (line == "INPUT_LIVE") {
    s.diagnostic = false;
  } else if (line == "TEST_LAYOUT_XBOX") {
    if (testInput) LayoutOverride = kLayoutXbox;
  } else if (line == "TEST_LAYOUT_PS") {
    if (testInput) LayoutOverride = kLayoutPlayStation;
  } else if (line == "TEST_LAYOUT_KEYBOARD") {
    if (testInput) LayoutOverride = kLayoutKeyboard;
  } else if (line == "TEST_LAYOUT_AUTO") {
    if (testInput) LayoutOverride = kLayoutAuto;
  } else if (line == "CHEAT_HOLD") {
    s.hold = true;
  } else if (line == "CHEAT_RELEASE") {
    s.hold = false;
  }
}

void Press(const std::string& command, input::PadState& pad) {
  if (command == "A") pad.analog[input::kAnalogA] = 255;
  else if (command == "B") pad.analog[input::kAnalogB] = 255;
  else if (command == "X") pad.analog[input::kAnalogX] = 255;
  else if (command == "Y") pad.analog[input::kAnalogY] = 255;
  else if (command == "MOVE_UP") pad.thumb_ly = 32767;
  else if (command == "MOVE_DOWN") pad.thumb_ly = -32767;
  else if (command == "MOVE_LEFT") pad.thumb_lx = -32767;
  else if (command == "MOVE_RIGHT") pad.thumb_lx = 32767;
  else if (command == "START") pad.buttons = input::kPadStart;
  else if (command == "BACK") pad.buttons = input::kPadBack;
  else if (command == "UP") pad.buttons = input::kPadUp;
  else if (command == "DOWN") pad.buttons = input::kPadDown;
  else if (command == "LEFT") pad.buttons = input::kPadLeft;
  else if (command == "RIGHT") pad.buttons = input::kPadRight;
}

}  // namespace

void DiagnosticPad(int slot, input::PadState& pad) {
  const char* path = std::getenv("HVN_PAD_COMMAND_FILE");
  if (slot != 0 || path == nullptr) return;
  DiagnosticState& s = Diagnostic();
  std::lock_guard lock(s.mutex);
  const auto now = std::chrono::steady_clock::now();
  if (std::optional<std::string> line = ReadFirstLine(path)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc);  // leaves the file empty
    ActOnControlLine(s, *line);
    s.command = *line;
    s.deadline = now + kPressTime;
    log::Print(log::kInfo, "HVN diagnostic pad: %s", line->c_str());
  }
  if (s.diagnostic) {
    pad = input::PadState{};
    pad.connected = 1;
    if (s.hold) pad.analog[input::kAnalogLeftTrigger] = pad.analog[input::kAnalogRightTrigger] = 255;
    if (now < s.deadline) Press(s.command, pad);
  }
}

void ResetDiagnosticPadForTests() {
  DiagnosticState& s = Diagnostic();
  std::lock_guard lock(s.mutex);
  s.diagnostic = true;
  s.hold = false;
  s.command.clear();
  s.deadline = {};
}

}  // namespace controls
