#include "host/title/diagnostic_pad.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/gpu/backend.h"
#include "host/runtime/memory.h"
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

// Reads the first line of the file, without the CR of a CR LF ending. Nothing when the file is
// missing, unreadable or empty; an empty line is a line. A line longer than kMaxPadCommand keeps
// only the words that fit whole in its first kMaxPadCommand characters: the word the limit cuts,
// and the space before it, are dropped with the rest, so a cut address or command is never used.
std::optional<std::string> ReadFirstLine(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;  // at most one character past the limit, enough to see where the cut falls
  size_t length = 0;
  bool any = false, endsInCr = false;
  char ch;
  while (in.get(ch)) {
    any = true;
    if (ch == '\n') break;
    if (line.size() <= kMaxPadCommand) line.push_back(ch);
    ++length;
    endsInCr = ch == '\r';
  }
  if (!any) return std::nullopt;
  if (endsInCr) {
    --length;
    if (line.size() > length) line.pop_back();
  }
  if (length > kMaxPadCommand) {
    const size_t space = line.rfind(' ', kMaxPadCommand);
    line.resize(space == std::string::npos ? 0 : space);
  }
  return line;
}

// The words of a peek line: the whole of it, split at single spaces.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Whether a guest range can be read without a fault: inside the address space and on no guard.
bool Readable(uint32_t address, uint32_t length) {
  if (!memory::Fits(address, length)) return false;
  for (uint64_t page = address & ~uint64_t(memory::kPageSize - 1); page < uint64_t(address) + length;
       page += memory::kPageSize)
    if (memory::IsGuard(uint32_t(page))) return false;
  return true;
}

void LogWords(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    const std::optional<uint32_t> address = ParsePeekAddress(words[i]);
    uint32_t word = 0;
    if (!address) {
      log::Print(log::kInfo, "HVN guest word %.16s: not an address", words[i].c_str());
    } else if (!Readable(*address, 4) || !memory::CopyFromGuest(&word, *address, 4)) {
      log::Print(log::kInfo, "HVN guest word %08X: outside guest memory", *address);
    } else {
      log::Print(log::kInfo, "HVN guest word %08X = %08X", *address, word);
    }
  }
}

void LogText(const std::vector<std::string>& words) {
  const std::optional<uint32_t> address = words.size() == 2 ? ParsePeekAddress(words[1]) : std::nullopt;
  if (!address) {
    log::Print(log::kInfo, "HVN guest text: one address expected");
    return;
  }
  if (!Readable(*address, 1)) {
    log::Print(log::kInfo, "HVN guest text %08X: outside guest memory", *address);
    return;
  }
  // Up to the terminator, the limit, the end of the address space or a guard page.
  char bytes[kMaxPeekText];
  uint32_t length = 0;
  while (length < kMaxPeekText && memory::Fits(*address, uint64_t(length) + 1) && Readable(*address + length, 1) &&
         memory::CopyFromGuest(&bytes[length], *address + length, 1) && bytes[length] != 0)
    ++length;
  std::string text;
  for (uint32_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text.push_back(char(c));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  log::Print(log::kInfo, "HVN guest text %08X = \"%s\"", *address, text.c_str());
}

bool IsPeek(const std::string& line) {
  return line.starts_with("TEST_PEEK ") || line.starts_with("TEST_PEEK_TEXT ");
}

// Acts on a control line or a peek; false for any other line (a pad command, or a line that
// names nothing, which presses nothing).
bool ActOnControlLine(DiagnosticState& s, const std::string& line) {
  const bool testInput = std::getenv("HVN_TEST_INPUT") != nullptr;
  if (IsPeek(line)) {
    if (!testInput) return true;
    const std::vector<std::string> words = Words(line);
    if (words[0] == "TEST_PEEK") LogWords(words);
    else LogText(words);
  } else if (line == "CAPTURE") {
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
  } else {
    return false;
  }
  return true;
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

std::optional<uint32_t> ParsePeekAddress(const std::string& word) {
  if (word.empty() || word.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : word) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | uint32_t(digit);
  }
  return value;
}

void DiagnosticPad(int slot, input::PadState& pad) {
  const char* path = std::getenv("HVN_PAD_COMMAND_FILE");
  if (slot != 0 || path == nullptr) return;
  DiagnosticState& s = Diagnostic();
  std::lock_guard lock(s.mutex);
  const auto now = std::chrono::steady_clock::now();
  if (std::optional<std::string> line = ReadFirstLine(path)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc);  // leaves the file empty
    log::Print(log::kInfo, "HVN diagnostic pad: %s", line->c_str());
    // A control line or a peek leaves a press in progress as it is, so that a test can read what
    // the press does while it lasts; any other line is the command now, and one that names no
    // command ends the press.
    if (!ActOnControlLine(s, *line)) {
      s.command = *line;
      s.deadline = now + kPressTime;
    }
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
