// Message boxes and the system log.
#include <windows.h>

#include <cstdlib>

#include "host/shell/app_win32.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"

namespace shell {
namespace {

// An absent value, one of another type and one too long for the buffer all come back as an empty
// string, which callers replace with their own wording. The size passed is in bytes, not
// characters.
std::string RegistryString(HKEY root, const wchar_t* key, const wchar_t* value) {
  wchar_t buffer[256];
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
  return Narrow(buffer);
}

// Returns 0 on failure, so a missing value cannot be told from a stored zero.
DWORD RegistryDword(HKEY root, const wchar_t* key, const wchar_t* value) {
  DWORD data = 0, size = sizeof data;
  if (RegGetValueW(root, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS) return 0;
  return data;
}

}  // namespace

// Unset, empty and "0" all mean interactive; any other value, even "false", turns message boxes
// off.
bool Interactive() {
  const char* value = std::getenv("HVN_NONINTERACTIVE");
  return !value || !*value || std::string(value) == "0";
}

// The text is logged before the interactive check, so an unattended run still records it. The
// flush comes before the box because MessageBoxW blocks until someone answers it.
void ShowMessage(const std::string& text, bool error) {
  log::Print(error ? log::kError : log::kInfo, "message: %s", text.c_str());
  if (!Interactive()) return;
  log::Flush();
  MessageBoxW(MainWindow(), Widen(text).c_str(), Widen(Profile().displayTitle).c_str(),
              MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONWARNING));
}

void WriteSystemLog() {
  const wchar_t* kVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  std::string product = RegistryString(HKEY_LOCAL_MACHINE, kVersionKey, L"ProductName");
  std::string display = RegistryString(HKEY_LOCAL_MACHINE, kVersionKey, L"DisplayVersion");
  std::string build = RegistryString(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentBuild");
  DWORD revision = RegistryDword(HKEY_LOCAL_MACHINE, kVersionKey, L"UBR");
  // Each missing part has a fallback, and the space before the display version appears only when
  // there is one, as in "Windows 10 Pro 22H2, build 19045.1".
  log::Print(log::kInfo, "system: %s%s%s, build %s.%lu", product.empty() ? "Windows" : product.c_str(),
             display.empty() ? "" : " ", display.c_str(), build.empty() ? "?" : build.c_str(),
             (unsigned long)revision);

  // Wine announces itself through an export of its ntdll.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    using WineVersion = const char*(__cdecl*)();
    using WineHost = void(__cdecl*)(const char**, const char**);
    // On Windows itself the lookup gives null and the Wine line is left out.
    auto version = reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    auto host = reinterpret_cast<WineHost>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")));
    if (version) {
      const char* system = nullptr;
      const char* release = nullptr;
      // Both pointers start null, so without this second export the line simply ends after the
      // Wine version.
      if (host) host(&system, &release);
      log::Print(log::kInfo, "system: running under Wine %s%s%s%s", version(), system ? " on " : "",
                 system ? system : "", release ? (std::string(" ") + release).c_str() : "");
    }
  }

  std::string cpu = RegistryString(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                   L"ProcessorNameString");
  // The native variant describes the real machine even to a 32-bit process running under WOW64.
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  MEMORYSTATUSEX memory{};
  // The call fails unless the structure's length is set beforehand.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  // Shifting by 20 turns bytes into MiB: 17,179,869,184 becomes 16384.
  log::Print(log::kInfo, "system: %s, %lu logical processors, %llu MiB of memory",
             cpu.empty() ? "processor unknown" : cpu.c_str(), (unsigned long)info.dwNumberOfProcessors,
             (unsigned long long)(memory.ullTotalPhys >> 20));
  // Measures the main window's monitor if that window exists by now, otherwise the primary one.
  auto [width, height] = DesktopSize();
  log::Print(log::kInfo, "system: desktop %dx%d; program in %s", width, height, shell::PathText(ExeDirectory()).c_str());
}

}  // namespace shell
