#pragma once
// A running instance holds its hard-disk folder, so that no second process writes saves in
// it or replaces its log: instances 0 and 1 share the folder "hdd" and the log named after
// the title alone, and instances 2 to 8 have their own.
//
// The hold is a file in the folder ("in-use.lock") that the process keeps open for itself
// alone; the system lets go of it when the process ends, however it ends. A relaunch passes
// it on to the new instance, which takes it up when started with "--relaunched"; one that
// finds it still held all the same waits for the old instance to end, as the old one waits
// for its first frames.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

inline constexpr char kHoldFile[] = "in-use.lock";

enum class HoldOutcome : uint8_t {
  kHeld,        // taken
  kHandedOver,  // taken up from the instance that relaunched this one
  kWaited,      // taken once the instance that relaunched this one let go of it
  kInUse,       // another process holds it
  kFailed,      // the folder or the file cannot be made or opened
};

// Takes this process's hold on a hard-disk folder (made when it is missing), kept until the
// process ends or ReleaseHardDisk. A relaunched process first takes up a hold passed on to
// it, and otherwise waits up to `wait` while another process holds the folder; any other
// process is answered at once.
HoldOutcome HoldHardDisk(const std::filesystem::path& hardDisk, bool relaunched, std::chrono::milliseconds wait);
// Lets go of the hold (tests).
void ReleaseHardDisk();
// Passes the hold on to the processes this one starts from now on (a relaunch): they inherit
// it, and learn where to find it from the environment. False when there is no hold.
bool PassHoldOn();

// The instances (0 to 8) whose hard-disk folder next to the program no process holds.
std::vector<int> FreeInstances(const std::filesystem::path& exeDirectory);
// What a process that finds its instance's hard disk held is told.
std::string HardDiskInUseMessage(const std::string& title, int instance, const std::vector<int>& free);

}  // namespace shell
