/*
 * Ends the title's run, either by relaunching the program for another image or by ending the
 * process. ReturnToFirmware takes the launch path from the guest's launch data page, asks the
 * installed hooks for a matching image, and falls back to EndProcess. The hooks are shared under
 * g_hooksMutex, and the page is reached through a guest word that has to be set first.
 */
#include "host/kernel/firmware.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "host/kernel/allocators.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

std::mutex g_hooksMutex;
FirmwareHooks& Hooks() {
  static FirmwareHooks* hooks = new FirmwareHooks;  // never destroyed: read while exiting
  return *hooks;
}

// Guest address of the word that holds the page's address; while it is 0, LaunchDataPage and
// EnsureLaunchDataPage both return 0.
std::atomic<uint32_t> g_launchPageWord{0};

[[noreturn]] void EndProcess(int code) {
  std::function<void(int)> exitProcess;
  {
    // The hook is copied under the lock and called after it is released, so a hook that itself
    // calls SetFirmwareHooks does not deadlock.
    std::lock_guard lock(g_hooksMutex);
    exitProcess = Hooks().exitProcess;
  }
  if (exitProcess) exitProcess(code);
  log::Flush();
  // Reached when no hook is set or the hook returns. _Exit skips static destructors and atexit
  // handlers, which is why the log is flushed first.
  std::_Exit(code);
}

void HalReturnToFirmware(uint32_t reason) { ReturnToFirmware(reason); }
KERNEL_EXPORT(49, HalReturnToFirmware, guest::Stdcall);

void KeBugCheck(X86Context& c, uint32_t code) {
  log::Print(log::kError, "KeBugCheck %08X", code);
  runtime::Trap(&c, c.eip, "KeBugCheck");
}
KERNEL_EXPORT(95, KeBugCheck, guest::Stdcall);

}  // namespace

void SetFirmwareHooks(FirmwareHooks hooks) {
  std::lock_guard lock(g_hooksMutex);
  Hooks() = std::move(hooks);
}

void SetLaunchDataPageWord(uint32_t word) { g_launchPageWord.store(word); }

uint32_t LaunchDataPageWord() { return g_launchPageWord.load(); }

uint32_t LaunchDataPage() {
  uint32_t word = LaunchDataPageWord();
  return word ? memory::Load32(word) : 0;
}

uint32_t EnsureLaunchDataPage() {
  uint32_t word = LaunchDataPageWord();
  if (!word) return 0;
  uint32_t page = memory::Load32(word);
  if (!page) {
    page = memory::AllocateContiguous(kLaunchPageSize);
    // Storing the address in the guest word makes later calls find this same page instead of
    // allocating another.
    memory::Store32(word, page);
  }
  return page;
}

void ReturnToFirmware(uint32_t reason) {
  uint32_t page = LaunchDataPage();
  if (reason == uint32_t(FirmwareReturn::QuickReboot) && page) {
    // The path field covers page bytes 8 to 527, as 8 + 520 = 528 is where the flags begin.
    std::string path = memory::ReadGuestCString(page + kLaunchPathOffset, kLaunchPathSize);
    std::function<std::optional<std::string>(const std::string&)> find;
    std::function<void(const std::string&)> relaunch;
    {
      std::lock_guard lock(g_hooksMutex);
      find = Hooks().findRecompiledImage;
      relaunch = Hooks().relaunch;
    }
    std::optional<std::string> image;
    // An empty path or a missing hook leaves image empty, so control reaches the plain ending
    // below.
    if (!path.empty() && find) image = find(path);
    if (image && relaunch) {
      log::Print(log::kInfo, "boot: the title launches %s, relaunching as %s", path.c_str(),
                 image->c_str());
      relaunch(*image);
      EndProcess(0);  // a relaunch that came back could not start the new instance
    }
    if (!path.empty())
      log::Print(log::kInfo, "boot: the title launches %s, which is not recompiled; ending",
                 path.c_str());
  }
  log::Print(log::kInfo, "boot: the title returned to the firmware (reason %u)", reason);
  EndProcess(0);
}

}  // namespace kernel
