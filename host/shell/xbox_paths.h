#pragma once
// Guest paths: the console's object-namespace paths ("\Device\CdRom0\res\a.pak",
// "\??\D:\res\a.pak") and the drive-letter forms the system library takes ("D:\res\a.pak"),
// split into a root and canonical components.
//
// Every guest path is outside input: it comes from the player's disc and saves. The parser
// refuses anything that could name a host file outside the folder a device maps to or that
// a host file system reads differently from the console: ".." above the root, absolute host
// and UNC forms, drive-relative forms ("D:foo"), alternate streams ("a:b"), Windows device
// names ("CON", "nul.txt"), names ending in a dot or a space (which Windows trims), control
// and wildcard characters, and over-long names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// A path as the object namespace sees it: an upper-cased root and the components below it.
// Roots are a drive link ("\??\D:"), the disc ("\DEVICE\CDROM0") or a hard-disk partition
// ("\DEVICE\HARDDISK0\PARTITION1").
struct ObjectPath {
  std::string root;
  std::vector<std::string> components;  // never empty, ".", ".." or containing a separator
};

// Parses and canonicalises a guest path. On refusal returns nothing and, when reason is
// given, says why in a few words for the log.
std::optional<ObjectPath> ParseGuestPath(std::string_view path, std::string* reason = nullptr);

// Whether one component is acceptable as a file or folder name (see above).
bool IsSafeComponent(std::string_view component, std::string* reason = nullptr);

// Case folding of the console's file systems: ASCII letters only.
std::string UpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The device a fully expanded root names.
enum class Device : uint8_t { None, CdRom, HardDisk };
struct DeviceRoot {
  Device device = Device::None;
  int partition = 0;  // 1..7 on the hard disk; partition 0 (the raw disk) is refused
};
DeviceRoot ParseDeviceRoot(std::string_view upperRoot);

// The longest guest path we accept, and the longest component.
inline constexpr size_t kMaxGuestPath = 1024;
inline constexpr size_t kMaxComponent = 255;

}  // namespace files
