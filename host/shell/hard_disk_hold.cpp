/*
 * Claims a hard-disk folder for this process by keeping one lock file open, and hands that claim
 * to a relaunched instance through an environment variable. PassHoldOn writes the held file's
 * handle there as decimal text; in the new process HoldHardDisk reads it back and adopts it, or
 * else falls back to taking the file itself. The hold lives in one process-wide slot, which Hold()
 * returns. FreeInstances and HardDiskInUseMessage serve the case where the folder turns out to be
 * taken.
 */
#include "host/shell/hard_disk_hold.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/shell.h"

namespace shell {
namespace {

// Names the handle of a hold passed on to a relaunched instance.
constexpr char kHoldVariable[] = "HVN_HARD_DISK_HOLD";
constexpr auto kHoldRetry = std::chrono::milliseconds(50);

std::unique_ptr<files::HeldFile>& Hold() {
  // The pointer is never deleted, so no static destructor closes the file while the rest of the
  // process is still shutting down.
  static auto* hold = new std::unique_ptr<files::HeldFile>;  // held until the process ends
  return *hold;
}

// The variable's value, removed from the environment so that no later process finds it.
std::optional<std::string> TakeHoldVariable() {
#ifdef _WIN32
  wchar_t value[32];
  const DWORD n = GetEnvironmentVariableW(Widen(kHoldVariable).c_str(), value, 32);
  if (n == 0) return std::nullopt;
  SetEnvironmentVariableW(Widen(kHoldVariable).c_str(), nullptr);
  // A value that does not fit makes the call return the size it needs, not a length, so the buffer
  // must not be read. The empty text then fails to parse as a handle.
  if (n >= 32) return std::string();
  return Narrow(std::wstring(value, n));
#else
  const char* value = std::getenv(kHoldVariable);
  if (!value) return std::nullopt;
  std::string text = value;
  unsetenv(kHoldVariable);
  return text;
#endif
}

void SetHoldVariable(const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableW(Widen(kHoldVariable).c_str(), Widen(value).c_str());
#else
  setenv(kHoldVariable, value.c_str(), 1);
#endif
}

}  // namespace

HoldOutcome HoldHardDisk(const std::filesystem::path& hardDisk, bool relaunched, std::chrono::milliseconds wait) {
  std::error_code ignored;
  std::filesystem::create_directories(hardDisk, ignored);
  std::shared_ptr<files::HostFolder> folder = files::HostFolder::Open(hardDisk);
  // Taken before any return and even when not relaunched, so that a stale handle number is not
  // inherited by later child processes.
  const std::optional<std::string> passed = TakeHoldVariable();
  if (!folder) return HoldOutcome::kFailed;
  if (relaunched && passed) {
    long long handle = 0;
    auto [end, ec] = std::from_chars(passed->data(), passed->data() + passed->size(), handle);
    // The whole text must be a number: "123x" parses as 123 but stops at the x, and is refused.
    if (ec == std::errc() && end == passed->data() + passed->size())
      if (auto held = files::HeldFile::Adopt(intptr_t(handle), *folder, kHoldFile)) {
        Hold() = std::move(held);
        return HoldOutcome::kHandedOver;
      }
  }
  // Without a relaunch the deadline is already reached, so the loop makes one attempt and answers
  // kInUse if it finds the file held.
  const auto deadline = std::chrono::steady_clock::now() + (relaunched ? wait : std::chrono::milliseconds(0));
  for (bool waited = false;; waited = true) {
    files::HeldFile::Outcome outcome;
    if (auto held = files::HeldFile::Take(*folder, kHoldFile, outcome)) {
      Hold() = std::move(held);
      return waited ? HoldOutcome::kWaited : HoldOutcome::kHeld;
    }
    if (outcome == files::HeldFile::Outcome::Failed) return HoldOutcome::kFailed;
    if (std::chrono::steady_clock::now() >= deadline) return HoldOutcome::kInUse;
    std::this_thread::sleep_for(kHoldRetry);
  }
}

void ReleaseHardDisk() { Hold().reset(); }

bool PassHoldOn() {
  if (!Hold()) return false;
  SetHoldVariable(std::to_string(static_cast<long long>(Hold()->Bequeath())));
  return true;
}

std::vector<int> FreeInstances(const std::filesystem::path& exeDirectory) {
  std::vector<int> free;
  // A snapshot only: an instance listed here can be taken before the user starts it.
  for (int instance = 0; instance <= kMaxInstance; ++instance)
    if (!files::HeldFile::IsHeld(files::HardDiskFolder(exeDirectory, instance) / kHoldFile)) free.push_back(instance);
  return free;
}

std::string HardDiskInUseMessage(const std::string& title, int instance, const std::vector<int>& free) {
  const std::string folder = PathText(files::HardDiskFolder({}, instance));
  std::string text = title + " is already running with the hard disk " + folder +
                     (instance < 2 ? ", which instances 0 and 1 share."
                                   : " of instance " + std::to_string(instance) + ".");
  if (free.empty()) return text + " No instance is free.";
  if (free.size() == 1)
    return text + " Instance " + std::to_string(free[0]) + " is free: start with --instance " +
           std::to_string(free[0]) + ".";
  text += " The free instances are ";
  // For 2, 5 and 7 this appends "2", then ", 5", then " and 7".
  for (size_t i = 0; i < free.size(); ++i)
    text += (i == 0 ? "" : i + 1 == free.size() ? " and " : ", ") + std::to_string(free[i]);
  return text + ": start with --instance and one of them.";
}

}  // namespace shell
