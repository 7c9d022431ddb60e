// Crash dumps: an unhandled exception or an abort writes a minidump.
#include <windows.h>
#include <dbghelp.h>

#include <csignal>
#include <cwchar>
#include <mutex>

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
}

}  // namespace shell
