// Relaunch and the handover between the old and the new instance.
#include <windows.h>

#include <atomic>

#include "host/shell/app_win32.h"
#include "host/shell/boot.h"
#include "host/shell/hard_disk_hold.h"
#include "host/shell/log.h"
#include "host/shell/service_seams.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"

namespace shell {
namespace {
std::atomic<HANDLE> g_handoverEvent{nullptr};
}  // namespace

std::wstring HandoverEventName(DWORD processId) {
  return L"Local\\" + Profile().windowClass + L".handover." + std::to_wstring(processId);
}

void CheckPendingHandover() {
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, HandoverEventName(GetCurrentProcessId()).c_str());
  if (!event) return;
  g_handoverEvent.store(event);
  log::Print(log::kInfo, "boot: the previous instance waits for the handover");
}

bool HandoverPending() { return g_handoverEvent.load() != nullptr; }

void CompleteHandover() {
  HANDLE event = g_handoverEvent.exchange(nullptr);
  if (!event) return;
  SetEvent(event);
  CloseHandle(event);
  log::Print(log::kInfo, "boot: handover complete");
}

}  // namespace shell

namespace boot {

void Relaunch(const std::string& imageName) {
  log::Flush();
  // The name becomes a program path: only the profile's own images are started.
  bool known = false;
  for (const shell::TitleImage& image : shell::Profile().images) known = known || image.name == imageName;
  if (!known) {
    log::Print(log::kError, "relaunch: cannot start %s.exe (%lu)", imageName.c_str(),
               (unsigned long)ERROR_FILE_NOT_FOUND);
    shell::ExitNow(0);
  }
  std::wstring program = (shell::ExeDirectory() / shell::Widen(imageName + ".exe")).wstring();
  std::wstring line = shell::Widen(RelaunchCommandLine(shell::Narrow(program), shell::Arguments()));
  xnet::CloseAllSockets();
  const std::filesystem::path hardDisk = InstanceHardDisk();
  WriteLaunchData(hardDisk);  // before the new instance can look for it

  // The new instance inherits this one's hold on the hard disk, so that no other process can
  // take it in between.
  const bool passing = shell::PassHoldOn();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, passing, CREATE_SUSPENDED,
                      nullptr, shell::ExeDirectory().wstring().c_str(), &startup, &process)) {
    log::Print(log::kError, "relaunch: cannot start %s.exe (%lu)", imageName.c_str(),
               (unsigned long)GetLastError());
    std::error_code ignored;  // no later, unrelated start may take it for its own
    std::filesystem::remove(hardDisk / "launch.bin", ignored);
    shell::ExitNow(0);
  }
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, shell::HandoverEventName(process.dwProcessId).c_str());
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  log::Print(log::kInfo, "relaunch: started %s.exe (process %lu); waiting for its first frames",
             imageName.c_str(), (unsigned long)process.dwProcessId);
  HANDLE waits[2] = {process.hProcess, event};
  DWORD result = WaitForMultipleObjects(event ? 2 : 1, waits, FALSE, kRelaunchWaitMs);
  log::Print(log::kInfo, "relaunch: %s",
             result == WAIT_OBJECT_0 + 1 ? "handover complete"
             : result == WAIT_OBJECT_0   ? "the new instance ended"
                                         : "no handover within 15 s");
  shell::ExitNow(0);
}

}  // namespace boot
