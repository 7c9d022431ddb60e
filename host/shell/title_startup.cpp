/*
 * Runs the guest's start-up sequence on the title thread, from process set-up to TitleMain.
 * RunTitleThread drives it: the installed set-up callback comes first, then the optional drive
 * mount and the thread's TLS data, and only then the initialiser tables, whose code may rely on
 * all of these. Guest code is entered through the dispatcher, and library routines it does not
 * know are logged and skipped. The callback is the one piece of shared state, guarded by a mutex,
 * and must be installed before the title thread starts to have any effect.
 */
#include "host/shell/title_startup.h"

#include <algorithm>
#include <mutex>

#include "host/kernel/threads.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/shell/xbe.h"

namespace boot {
namespace {

constexpr uint32_t kEmptySlot = 0xFFFFFFFF;

std::mutex g_setupMutex;
// Created on first use and never destroyed, so it can be set during static initialisation whatever
// the order of the source files. Callers hold g_setupMutex while they touch it.
std::function<void(X86Context&)>& ProcessSetup() {
  static auto* setup = new std::function<void(X86Context&)>;
  return *setup;
}

// A library routine that may not be in this build: run it when the dispatch table has it.
bool CallLibrary(X86Context& c, uint32_t target, const char* what,
                 std::initializer_list<uint32_t> args = {}) {
  if (!dispatch::FindFunction(target)) {
    log::Print(log::kInfo, "boot: %s at %08X has no translated function; skipped", what, target);
    return false;
  }
  dispatch::CallGuest(c, target, args);
  return true;
}

void PrepareThreadData(X86Context& c, const XbeImage& image) {
  if (!image.tls) return;
  const XbeTls& tls = *image.tls;
  kernel::Thread* thread = kernel::Thread::Current();
  // Without a current kernel thread or a TLS block there is nowhere to copy to, and the index is
  // left unwritten too.
  if (!thread || !thread->tlsBase()) return;
  // Takes the smaller size so that the copy cannot run past the thread's block: a template of
  // 0x120 bytes and a block of 0x100 copy 0x100.
  uint32_t size = std::min(tls.dataEnd - tls.dataStart, thread->tlsSize());
  if (!memory::MoveInGuest(thread->tlsBase(), tls.dataStart, size))
    log::Print(log::kError, "boot: the TLS template at %08X cannot be copied", tls.dataStart);
  if (tls.indexAddress) memory::Store32(tls.indexAddress, 0);
}

}  // namespace

void SetProcessSetup(std::function<void(X86Context&)> setup) {
  std::lock_guard lock(g_setupMutex);
  ProcessSetup() = std::move(setup);
}

uint32_t WalkInitialisers(X86Context& c, const InitialiserTable& table) {
  uint32_t called = 0;
  // Only whole slots inside [begin, end) are read: 0x1DBF00 to 0x1DBF0C gives three. Loading each
  // slot just before its call means that an initialiser can still change the later ones.
  for (uint32_t slot = table.begin; slot + 4 <= table.end; slot += 4) {
    uint32_t target = memory::Load32(slot);
    if (target == 0 || target == kEmptySlot) continue;
    // Applies to library tables only; a title slot goes on to CallGuest even without a function,
    // so that the gap is not passed over quietly.
    if (table.libraryCode && !dispatch::FindFunction(target)) {
      log::Print(log::kInfo, "boot: %s initialiser %08X (slot %08X) has no translated function; skipped",
                 table.name, target, slot);
      continue;
    }
    dispatch::CallGuest(c, target, nullptr, 0);
    ++called;
  }
  log::Print(log::kDetail, "boot: %u %s initialisers run", called, table.name);
  return called;
}

void RunCRuntimeStartup(X86Context& c) {
  // kStartupHook is the address of a pointer, not of code, unlike kTitleMain; a stored zero means
  // that no hook is set.
  if (uint32_t hook = memory::Load32(kStartupHook)) CallLibrary(c, hook, "the C runtime's start-up hook");
  WalkInitialisers(c, kCRuntimeInitialisers);
  WalkInitialisers(c, kTitleInitialisers);
}

void RunTitleThread(X86Context& c, const XbeImage& image) {
  {
    std::function<void(X86Context&)> setup;
    {
      std::lock_guard lock(g_setupMutex);
      // Copies the callback under the lock and calls it after release, so a set-up that itself
      // calls SetProcessSetup does not deadlock.
      setup = ProcessSetup();
    }
    if (setup)
      setup(c);
    else
      log::Print(log::kInfo, "boot: no host stand-in for the system library's process set-up; skipped");
  }
  // The format flag counts only when the mount flag is set too; it becomes the routine's single
  // argument, 1 or 0.
  if (image.initFlags & kInitMountUtilityDrive)
    CallLibrary(c, kMountUtilityDrive, "the utility drive's mount",
                {(image.initFlags & kInitFormatUtilityDrive) ? 1u : 0u});
  PrepareThreadData(c, image);
  WalkInitialisers(c, kSystemLibraryInitialisers);
  RunCRuntimeStartup(c);
  log::Print(log::kInfo, "boot: static initialisation done; TitleMain at %08X", kTitleMain);
  dispatch::CallGuest(c, kTitleMain, {0, 0, 0});
  log::Print(log::kError, "boot: TitleMain returned; leaving to the dashboard");
  dispatch::CallGuest(c, kLeaveToDashboard, {1, 1, 0});
}

}  // namespace boot
