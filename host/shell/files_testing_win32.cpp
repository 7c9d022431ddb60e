#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>

#include "host/shell/files_testing.h"

namespace files_testing {
namespace {

std::wstring Wide(const char* utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(n > 0 ? size_t(n) : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  if (!out.empty()) out.pop_back();
  return out;
}

// Wine's own links are stubs, so the link is made by the host's ln, which Wine can start.
bool MakeWineLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  using UnixName = char*(CDECL*)(const WCHAR*);
  using DosName = WCHAR*(CDECL*)(const char*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
  auto dosName = reinterpret_cast<DosName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
  char* t = unixName(target.c_str());
  char* l = unixName(link.c_str());
  WCHAR* ln = dosName("/bin/ln");
  bool made = false;
  if (t && l && ln) {
    std::wstring command = L"ln -s \"" + Wide(t) + L"\" \"" + Wide(l) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(ln, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
      // Wine gives no usable handle to a host process: wait for the link to show instead.
      for (int i = 0; i < 500 && !made; ++i) {
        made = ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!made) ::Sleep(10);
      }
    }
  }
  ::HeapFree(::GetProcessHeap(), 0, t);
  ::HeapFree(::GetProcessHeap(), 0, l);
  ::HeapFree(::GetProcessHeap(), 0, ln);
  return made;
}

// The mount-point form of a reparse buffer, which the system headers keep to drivers.
struct MountPointReparse {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset, substituteLength, printOffset, printLength;
  WCHAR names[1];
};

bool MakeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE h = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target.wstring(), print = target.wstring();
  std::string buffer(sizeof(MountPointReparse) + 2 * (substitute.size() + print.size() + 2), '\0');
  auto* r = reinterpret_cast<MountPointReparse*>(buffer.data());
  r->tag = IO_REPARSE_TAG_MOUNT_POINT;
  r->substituteLength = WORD(2 * substitute.size());
  r->printOffset = WORD(r->substituteLength + 2);
  r->printLength = WORD(2 * print.size());
  std::memcpy(r->names, substitute.c_str(), 2 * substitute.size() + 2);
  std::memcpy(reinterpret_cast<char*>(r->names) + r->printOffset, print.c_str(), 2 * print.size() + 2);
  r->dataLength = WORD(8 + r->printOffset + r->printLength + 2);
  DWORD n = 0;
  const bool made = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, r, r->dataLength + 8, nullptr, 0, &n, nullptr);
  ::CloseHandle(h);
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

}  // namespace

bool MakeHostLink(const std::filesystem::path& link, const std::filesystem::path& target, LinkKind kind) {
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return MakeWineLink(link, target);
  constexpr DWORD kUnprivileged = 0x2;  // developer mode allows links without the privilege
  switch (kind) {
    case LinkKind::File: return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivileged) != 0;
    case LinkKind::Folder:
      return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged) != 0;
    case LinkKind::Junction: return MakeJunction(link, target);
  }
  return false;
}

}  // namespace files_testing
