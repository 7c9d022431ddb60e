/*
 * Turns a guest path into an upper-cased root and a list of checked components, or refuses it with
 * a short reason. ParseGuestPath first normalises separators, then recognises the root, and hands
 * what is left to SplitParts and AppendComponents, which resolve ".." and pass each name to
 * IsSafeComponent. The root is kept apart from the components, so ".." can remove names but cannot
 * touch the root. ParseDeviceRoot decides which device roots exist, both for the parser and for
 * callers that hold a root already.
 */
#include "host/shell/xbox_paths.h"

#include <span>

namespace files {
namespace {

// A null reason means the caller does not want the text. The string is written only on refusal, so
// after a success it keeps its earlier content.
void Say(std::string* reason, const char* text) {
  if (reason) *reason = text;
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Names Windows opens as devices in any folder, with or without an extension. The
// superscript digits (Latin-1 0xB9, 0xB2, 0xB3) count as digits there too.
bool IsHostDeviceName(std::string_view component) {
  // The base ends at the first dot, not the last: "nul.tar.gz" gives "nul". Spaces before the dot
  // are then dropped, so "CON .txt" is caught too, while ".hidden" has an empty base and matches
  // nothing.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = UpperAscii(base);
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (std::string_view name : kNames)
    if (upper == name) return true;
  // Exactly one character may follow the prefix, so "com1.txt" is a device name but "COM10" is
  // not.
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0)) {
    const unsigned char digit = static_cast<unsigned char>(upper[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}

// Splits at '\', leaving out empty and "." parts.
std::vector<std::string_view> SplitParts(std::string_view rest) {
  // The returned views point into the caller's text, which has to outlive them. "\res\\.\a" yields
  // "res" and "a".
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find('\\', at);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(at, end - at);
    at = end + 1;
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  return parts;
}

// Appends the canonical components of parts to out; ".." may not climb above out's start.
bool AppendComponents(std::span<const std::string_view> parts, std::vector<std::string>& out,
                      std::string* reason) {
  // Parts are applied from left to right, so "res", "sub", "..", "font.lmp" leaves "res" and
  // "font.lmp". On failure out keeps what was added so far, and the caller has to discard it.
  for (std::string_view part : parts) {
    // This test comes before IsSafeComponent, which refuses ".." as a name.
    if (part == "..") {
      if (out.empty()) {
        Say(reason, "climbs above its root");
        return false;
      }
      out.pop_back();
      continue;
    }
    if (!IsSafeComponent(part, reason)) return false;
    out.emplace_back(part);
  }
  return true;
}

}  // namespace

// Bytes outside a-z stay as they are, whatever the locale, so names in other encodings are not
// altered.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool IsSafeComponent(std::string_view component, std::string* reason) {
  if (component.empty() || component == "." || component == "..") {
    Say(reason, "empty or relative name");
    return false;
  }
  if (component.size() > kMaxComponent) {
    Say(reason, "name too long");
    return false;
  }
  for (char ch : component) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this conversion.
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F) {
      Say(reason, "control character");
      return false;
    }
    if (ch == ':') {
      Say(reason, "stream or drive form inside a name");
      return false;
    }
    if (ch == '\\' || ch == '/' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' ||
        ch == '|') {
      Say(reason, "reserved character");
      return false;
    }
  }
  // back() needs a non-empty name, which the first check guarantees.
  if (component.back() == '.' || component.back() == ' ') {
    Say(reason, "name ends in a dot or a space");
    return false;
  }
  if (IsHostDeviceName(component)) {
    Say(reason, "host device name");
    return false;
  }
  return true;
}

std::optional<ObjectPath> ParseGuestPath(std::string_view input, std::string* reason) {
  if (input.empty()) {
    Say(reason, "empty path");
    return std::nullopt;
  }
  if (input.size() > kMaxGuestPath) {
    Say(reason, "path too long");
    return std::nullopt;
  }
  // A private copy is needed because slashes are rewritten in place. view, rest and the split
  // parts all point into it, while the result holds strings of its own.
  std::string path(input);
  for (char& ch : path) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F) {
      Say(reason, "control character");
      return std::nullopt;
    }
    if (ch == '/') ch = '\\';
  }

  ObjectPath out;
  std::string_view rest;
  std::string_view view(path);
  // "X:" alone or "X:\...", plain or behind "\??\".
  auto driveForm = [&](std::string_view p) -> bool {
    if (p.size() < 2 || !IsLetter(p[0]) || p[1] != ':') return false;
    out.root = std::string("\\??\\") + UpperAscii(p.substr(0, 2));
    rest = p.substr(2);
    return true;
  };
  // This has to come before the device branch: SplitParts drops empty parts, so "\\Device\CdRom0"
  // would otherwise pass as a device path. Forward slashes are already converted, so "//host/x" is
  // refused here as well.
  if (view.size() >= 2 && view[0] == '\\' && view[1] == '\\') {
    Say(reason, "UNC or host device form");
    return std::nullopt;
  }
  if (view.substr(0, 4) == "\\??\\") {
    if (!driveForm(view.substr(4))) {
      Say(reason, "unknown link");
      return std::nullopt;
    }
  } else if (view[0] == '\\') {
    // A device path: its root components must be there as written, never reached by "..".
    const std::vector<std::string_view> parts = SplitParts(view.substr(1));
    size_t used = 0;
    if (parts.size() >= 2 && EqualsIgnoreCase(parts[0], "Device") && EqualsIgnoreCase(parts[1], "CdRom0")) {
      out.root = "\\DEVICE\\CDROM0";
      used = 2;
    } else if (parts.size() >= 3 && EqualsIgnoreCase(parts[0], "Device") &&
               EqualsIgnoreCase(parts[1], "Harddisk0")) {
      // The third part is taken over unchecked and judged by ParseDeviceRoot below. "partition5"
      // becomes a known root, while "Partition0" or ".." gives Device::None and is refused.
      out.root = "\\DEVICE\\HARDDISK0\\" + UpperAscii(parts[2]);
      used = 3;
    }
    if (used == 0 || ParseDeviceRoot(out.root).device == Device::None) {
      Say(reason, "unknown device");
      return std::nullopt;
    }
    // Only the parts below the root are passed on, so "\Device\CdRom0\.." finds no component to
    // remove and fails.
    if (!AppendComponents(std::span(parts).subspan(used), out.components, reason)) return std::nullopt;
    return out;
  } else if (!driveForm(view)) {
    Say(reason, "relative path");
    return std::nullopt;
  }
  // After a drive: nothing, or a separator. "D:foo" is relative to a current folder the
  // console does not have.
  if (!rest.empty() && rest[0] != '\\') {
    Say(reason, "drive-relative path");
    return std::nullopt;
  }
  if (!AppendComponents(SplitParts(rest), out.components, reason)) return std::nullopt;
  return out;
}

DeviceRoot ParseDeviceRoot(std::string_view root) {
  DeviceRoot out;
  if (root == "\\DEVICE\\CDROM0") {
    out.device = Device::CdRom;
    return out;
  }
  constexpr std::string_view kPartition = "\\DEVICE\\HARDDISK0\\PARTITION";
  // The length check allows a single digit, so "PARTITION10" is not taken for partition 1. The
  // comparison is case-sensitive and relies on the caller for upper case.
  if (root.size() == kPartition.size() + 1 && root.substr(0, kPartition.size()) == kPartition) {
    const char digit = root.back();
    if (digit >= '1' && digit <= '7') {
      out.device = Device::HardDisk;
      out.partition = digit - '0';
    }
  }
  return out;
}

}  // namespace files
