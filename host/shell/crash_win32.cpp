// Crash dumps: an unhandled exception, an abort or a guest trap writes a minidump; a guest
// trap also tells the player, and ends the program.
#include <windows.h>
#include <dbghelp.h>

#include <atomic>
#include <csignal>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>

#include "host/runtime/trap.h"
#include "host/shell/app_win32.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"

namespace shell {
namespace {

std::once_flag g_dumpOnce;

void WriteDump(EXCEPTION_POINTERS* exception, const char* why) {
  // One dump per process: a second fault while writing the first would only spoil it.
  std::call_once(g_dumpOnce, [&] {
    log::Print(log::kError, "crash: %s", why);
    std::filesystem::path folder = ExeDirectory() / "CrashDumps";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::filesystem::path file = folder / CrashDumpFileName(Profile().windowClass, now);
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      log::Print(log::kError, "crash: cannot create %s", shell::PathText(file).c_str());
      log::Flush();
      return;
    }
    // A dump needs no symbols, and loading them all (Wine's writer reads the program's whole
    // debug information) takes seconds.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), exception, FALSE};
    BOOL written = MiniDumpWriteDump(
        GetCurrentProcess(), GetCurrentProcessId(), out,
        MINIDUMP_TYPE(MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo),
        exception ? &info : nullptr, nullptr, nullptr);
    CloseHandle(out);
    log::Print(written ? log::kInfo : log::kError, "crash: %s %s", written ? "dump written to" : "no dump in",
               shell::PathText(file).c_str());
    log::Flush();
  });
}

LONG WINAPI UnhandledException(EXCEPTION_POINTERS* exception) {
  char why[96];
  std::snprintf(why, sizeof why, "unhandled exception %08lX at %p",
                (unsigned long)exception->ExceptionRecord->ExceptionCode,
                exception->ExceptionRecord->ExceptionAddress);
  WriteDump(exception, why);
  return EXCEPTION_EXECUTE_HANDLER;
}

void Abort(int) {
  WriteDump(nullptr, "abort");
  log::Flush();
  TerminateProcess(GetCurrentProcess(), 3);
}

// The thread that reports a guest trap; 0 while none does.
std::atomic<DWORD> g_trapReporter{0};

// The trap itself is in the log already, with the registers. What the player is told is
// what happened, in words that point the right way, where the log is, and that the dump is
// being written meanwhile (it takes seconds under some systems), so that a program still
// there after the box is answered is not taken for a hung one.
[[noreturn]] void ReportTrap(const runtime::TrapInfo& trap) {
  DWORD self = GetCurrentThreadId();
  DWORD reporter = 0;
  if (!g_trapReporter.compare_exchange_strong(reporter, self)) {
    // Trapped again while telling the player (a message the box's own loop handles): end now.
    if (reporter == self) ExitNow(runtime::kTrapExitCode);
    // Another thread reports its trap and ends the process; this one waits for that.
    for (;;) Sleep(INFINITE);
  }
  // A stop on the game's damaged files that would show nothing is no fault of the program's: the
  // player hears what failed, and no dump is written.
  if (trap.cause == runtime::TrapCause::kUnseenStop) {
    RestoreDisplayMode();
    ShowMessage(TrapMessage(trap, log::FilePath(), ""), true);
    ExitNow(runtime::kTrapExitCode);
  }
  char why[64];
  std::snprintf(why, sizeof why, "guest trap at %08X", trap.address);
  // Where the system's dump writer takes seconds over a program this size (Wine's reads the
  // unwind data of every function one by one), the player already has the box meanwhile; the
  // program ends once both are done.
  std::thread dump([&why] { WriteDump(nullptr, why); });
  RestoreDisplayMode();
  ShowMessage(TrapMessage(trap, log::FilePath(), PathText(ExeDirectory() / "CrashDumps")), true);
  dump.join();
  ExitNow(runtime::kTrapExitCode);
}

}  // namespace

std::wstring CrashDumpFileName(const std::wstring& windowClass, const SYSTEMTIME& t) {
  wchar_t name[256];
  std::swprintf(name, 256, L"%ls.%04u.%02u.%02u_%02u.%02u.%02u.dmp", windowClass.c_str(),
                unsigned(t.wYear), unsigned(t.wMonth), unsigned(t.wDay), unsigned(t.wHour),
                unsigned(t.wMinute), unsigned(t.wSecond));
  return name;
}

void InstallCrashHandlers() {
  SetUnhandledExceptionFilter(&UnhandledException);
  std::signal(SIGABRT, &Abort);
  runtime::SetTrapHandler(&ReportTrap);
}

}  // namespace shell
