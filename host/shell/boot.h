#pragma once
// Boot: from the located game to a running title thread.
//
// In order: reserve guest memory; parse default.xbe; check its entry point against the
// translated entry; map the headers and sections; the title profile's before-start hook;
// the kernel's data exports and clock; the dispatch table (virtual bindings and owned
// virtual tables, now that the image is in memory); the game's data that the title's
// stand-ins take from the image or the game-data table; the kernel imports, resolved by
// ordinal; the partitions; launch.bin and display.bin left by a previous run; then the
// guest main thread, which runs the title's start-up (title_startup.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime/game_data.h"
#include "host/shell/game_location.h"
#include "host/shell/xbe.h"

namespace boot {

struct BootOptions {
  std::filesystem::path hardDisk;  // the "hdd" folder of this instance
  // False: stop after every check and mapping, before the guest main thread (a check of
  // the player's files; HVN_BOOT_ONLY).
  bool startTitle = true;
};

// Boots the title. False after error lines; the shell then tells the player.
bool Boot(GameLocation game, const BootOptions& options);

// The parsed default.xbe, alive for the whole process once Boot has parsed it.
const XbeImage& Image();
bool HasImage();

// The steps, each on its own for tests.

// The decoded entry point must be the entry the title was translated for (when the
// translation names one) and lie in the translated code range.
bool CheckEntryPoint(const XbeImage& image, uint32_t pinnedEntry, std::string* error);
// Copies the headers to the base address and each section to its virtual address (raw
// data, then zeros up to the virtual size).
bool MapImage(const XbeImage& image);
// Writes, for each kernel import, the guest address the title reaches the export at:
// the storage of a data export, else the export's slot in the kernel-export window (an
// ordinal without an export traps there when called, naming it). An import of one of the
// console's data exports that the kernel has not filled fails, naming the ordinal.
struct ImportReport {
  size_t functions = 0, data = 0;
  std::vector<uint32_t> missing;  // ordinals the kernel does not export
};
bool ResolveKernelImports(const XbeImage& image, ImportReport* report, std::string* error);
// Binds the virtual tables read from the image and writes the runtime's own tables;
// false when two routines claim one address.
bool BuildDispatchTable();
// The mapped image as the game-data step reads it (its sections, the translated code range).
guest::ImageLayout ImageLayoutOf(const XbeImage& image);

// Files a previous run leaves in the hard-disk folder, read and deleted at boot.
inline constexpr uint32_t kLaunchDataSize = 4096;
inline constexpr uint32_t kDisplayMagic = 0x50535044;  // "DPSP"
inline constexpr uint64_t kMaxDisplaySize = 64ull * 1024 * 1024;
struct CarriedOver {
  std::vector<uint8_t> launchData;  // launch.bin: the launch data page
  std::vector<uint8_t> display;     // display.bin: a displayed image ("DPSP")
};
CarriedOver TakeCarriedOver(const std::filesystem::path& hardDisk);
// Keeps the launch data page for the instance a relaunch starts: writes the whole page to
// launch.bin in the hard-disk folder (through a temporary file, so the new instance never
// reads a part of it). Nothing is written when the title made no page. False after an
// error line.
bool WriteLaunchData(const std::filesystem::path& hardDisk);
// The hard-disk folder of this instance (files::HardDiskFolder): "hdd", followed by the
// instance number for instances 2 to 8, next to the program.
std::filesystem::path InstanceHardDisk();
// What the boot of this run found.
const CarriedOver& CarriedOverFromPreviousRun();

// The image name of the title profile's image whose executable name ends the launch path
// (after '\' or ';', or the whole path), compared in lower case; nothing otherwise.
std::optional<std::string> FindRecompiledImage(std::string launchPath);

// Starts the program again as a new instance running the named image (the program file
// image + ".exe" in the program's folder) and ends this one: flushes the log; builds the
// new command line from the program file, the current arguments and " --relaunched"
// (unless already there), each argument quoted again; closes the title's sockets; starts
// the new process suspended, creates the handover event for it, resumes it and waits up to
// 15000 ms for the event or the new process's end. Ends the process with exit code 0, also
// when the start failed ("relaunch: cannot start %s.exe (%lu)"). A name that is not one of
// the title profile's images is refused the same way.
[[noreturn]] void Relaunch(const std::string& imageName);
inline constexpr unsigned kRelaunchWaitMs = 15000;

// One argument quoted so that the program's command-line parser reads it back unchanged.
std::string QuoteArgument(const std::string& argument);
// The new instance's command line.
std::string RelaunchCommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace boot
