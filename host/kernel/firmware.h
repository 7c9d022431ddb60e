#pragma once
// Leaving the title: the return-to-firmware and bug-check exports, the launch data page
// that survives a relaunch, and the kernel's data exports.
//
// The shell decides what leaving means (which images it can relaunch, how a relaunch and
// the end of the process go); it installs those decisions here as hooks at start-up, so the
// kernel does not depend on the shell.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kernel {

// Reasons the title gives for returning to the firmware.
enum class FirmwareReturn : uint32_t { Halt = 0, Reboot = 1, QuickReboot = 2, HardReboot = 3, Fatal = 4 };

// The launch data page (one 4096-byte page in the contiguous window): a header with the
// launch type, the title id, the launch path and flags, and the launch data proper.
inline constexpr uint32_t kLaunchPageSize = 4096;
inline constexpr uint32_t kLaunchTypeOffset = 0;
inline constexpr uint32_t kLaunchTitleIdOffset = 4;
inline constexpr uint32_t kLaunchPathOffset = 8;
inline constexpr uint32_t kLaunchPathSize = 520;
inline constexpr uint32_t kLaunchFlagsOffset = 528;
inline constexpr uint32_t kLaunchDataOffset = 0x400;
inline constexpr uint32_t kLaunchDataSize = 3072;

// Kernel export ordinals with guest data behind them.
inline constexpr uint32_t kLaunchDataPageOrdinal = 164;

struct FirmwareHooks {
  // The name of the recompiled image that a launch path names, or nothing.
  std::function<std::optional<std::string>(const std::string& launchPath)> findRecompiledImage;
  // Starts the program again for that image and ends this process; never returns.
  std::function<void(const std::string& imageName)> relaunch;
  // Ends the process with the exit code; never returns. Without it the process ends at
  // once after the log is flushed.
  std::function<void(int exitCode)> exitProcess;
};
void SetFirmwareHooks(FirmwareHooks hooks);

// Fills the kernel's data exports (data_exports.h).
void InitializeDataExports();
// Points the LaunchDataPage export at its word (data_exports.cpp, as it fills the exports).
void SetLaunchDataPageWord(uint32_t word);

// The guest word the LaunchDataPage export names, and the page it points to (0 for none).
uint32_t LaunchDataPageWord();
uint32_t LaunchDataPage();
// The page, made (zero-filled, in the contiguous window) when there is none yet.
uint32_t EnsureLaunchDataPage();

// The export bodies, for host code that leaves the same way.
[[noreturn]] void ReturnToFirmware(uint32_t reason);

}  // namespace kernel
