/*
 * Gives the file system tests links, a folder swapper, handle copies and a killable child process,
 * both on Windows and under Wine. IsWine picks the route at run time: Win32 calls on Windows, host
 * programs such as ln, rm and sh under Wine. Those host programs are started without a handle to
 * wait on, so the code polls the disk for their effect, with a time limit. KilledRun starts this
 * same executable again and passes the folder through an environment variable.
 */
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "host/shell/files_testing.h"

namespace files_testing {
namespace {

std::wstring Wide(const char* utf8) {
  // With a length of -1 the count includes the terminating zero, which is popped at the end: "ab"
  // gives n = 3 and a string of 2.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(n > 0 ? size_t(n) : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  if (!out.empty()) out.pop_back();
  return out;
}

// Wine's ntdll exports this function and the one in Windows does not, so finding it tells the two
// apart.
bool IsWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The host's (Unix) name of a path under Wine; empty when there is none.
std::string UnixName(const std::filesystem::path& path) {
  using UnixNameOf = char*(CDECL*)(const WCHAR*);
  auto unixName = reinterpret_cast<UnixNameOf>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(path.c_str()) : nullptr;
  if (!name) return {};
  std::string out = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return out;
}

// Starts a host program under Wine (its arguments already quoted in the command line).
bool StartHostProgram(const char* program, const std::wstring& arguments) {
  using DosNameOf = WCHAR*(CDECL*)(const char*);
  auto dosName = reinterpret_cast<DosNameOf>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  WCHAR* dos = dosName ? dosName(program) : nullptr;
  if (!dos) return false;
  // CreateProcessW may write into its command line, so it gets a string of its own. The first word
  // becomes the program's argument zero.
  std::wstring command = Wide(program) + L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool started = ::CreateProcessW(dos, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  if (started) {
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return started;
}

// Wine's own links are stubs, so the link is made by the host's ln, which Wine can start.
bool MakeWineLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  // Wine shows a link to nothing as nothing at all, so a link to nothing is made to a file put
  // there for the while, which goes once the link shows.
  HANDLE stand = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CREATE_NEW fails when the target already exists, so this is true only for a file made here,
  // and a real target is not deleted below.
  const bool standIn = stand != INVALID_HANDLE_VALUE;
  if (standIn) ::CloseHandle(stand);
  bool shown = false;
  const std::string t = UnixName(target), l = UnixName(link);
  if (!t.empty() && !l.empty() &&
      StartHostProgram("/bin/ln", L"-s \"" + Wide(t.c_str()) + L"\" \"" + Wide(l.c_str()) + L"\"")) {
    // Wine gives no usable handle to a host process: wait for the link to show instead.
    for (int i = 0; i < 500 && !shown; ++i) {
      // ln runs on its own, so its success is judged by the link showing up: 500 tries 10 ms
      // apart, about 5 seconds at most.
      shown = ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!shown) ::Sleep(10);
    }
  }
  if (standIn) ::DeleteFileW(target.c_str());
  return shown;
}

// The mount-point form of a reparse buffer, which the system headers keep to drivers.
struct MountPointReparse {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  // Offsets and lengths are in bytes, not characters, and offsets count from the start of names.
  WORD substituteOffset, substituteLength, printOffset, printLength;
  WCHAR names[1];
};

// A junction is an empty folder that carries a reparse point, so the folder is made first; the
// call fails when the link's name is already taken.
bool MakeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  // Backup semantics are what let CreateFileW open a folder at all.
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
  // The 8 counts the four offset and length fields; the 8 added in the call below counts tag,
  // dataLength and reserved. For C:\t that makes 36 and 44 bytes.
  r->dataLength = WORD(8 + r->printOffset + r->printLength + 2);
  DWORD n = 0;
  const bool made = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, r, r->dataLength + 8, nullptr, 0, &n, nullptr);
  ::CloseHandle(h);
  // Without the reparse point a plain empty folder would be left under the link's name.
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

}  // namespace

void RemoveAll(const std::filesystem::path& path) {
  // On Windows the result of RemoveTree is final; only Wine goes on, and only when something is
  // still there.
  if ((files::RemoveTree(path) && files::KindOf(path) == files::EntryKind::Missing) || !IsWine()) return;
  // Wine removes what a link names rather than the link: the host's rm removes the link.
  const std::string name = UnixName(path);
  if (name.empty() || !StartHostProgram("/bin/rm", L"-rf \"" + Wide(name.c_str()) + L"\"")) return;
  for (int i = 0; i < 500 && std::filesystem::exists(path); ++i) ::Sleep(10);
}

bool MakeHostLink(const std::filesystem::path& link, const std::filesystem::path& target, LinkKind kind) {
  // The kind is dropped here, since ln -s makes the same link for a file and a folder.
  if (IsWine()) return MakeWineLink(link, target);
  constexpr DWORD kUnprivileged = 0x2;  // developer mode allows links without the privilege
  switch (kind) {
    case LinkKind::File: return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivileged) != 0;
    case LinkKind::Folder:
      return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged) != 0;
    case LinkKind::Junction: return MakeJunction(link, target);
  }
  return false;
}

struct FolderSwapper::State {
  // Under Wine: the host shell's script and the files it watches and leaves.
  std::filesystem::path script, stopFile, doneFile;
  // On Windows: a thread.
  std::atomic<bool> stop{false};
  int swaps = 0;
  std::thread thread;
  // Set by the first Stop, or at once when the host shell could not be started; later calls then
  // return result unchanged.
  bool stopped = false;
  int result = -1;
};

FolderSwapper::FolderSwapper(const std::filesystem::path& folder, const std::filesystem::path& outside)
    : state_(std::make_unique<State>()) {
  std::filesystem::path away = folder;
  away += L".away";
  if (!IsWine()) {
    state_->thread = std::thread([state = state_.get(), folder, outside, away] {
      while (!state->stop) {
        // A failed move leaves the folder where it was, so the loop just tries again.
        if (!::MoveFileExW(folder.c_str(), away.c_str(), 0)) continue;
        // MakeJunction creates the folder entry itself, so it needs the name that the move has
        // just freed. RemoveDirectoryW then takes away the junction and not what it points to.
        if (MakeJunction(folder, outside)) {
          ++state->swaps;
          ::RemoveDirectoryW(folder.c_str());
        }
        ::MoveFileExW(away.c_str(), folder.c_str(), 0);
      }
    });
    return;
  }
  // The script and its signal files lie beside the outside folder, so the swapping does not move
  // them.
  const std::filesystem::path base = outside.parent_path() / L"swapper";
  state_->script = base;
  state_->script += L".sh";
  state_->stopFile = base;
  state_->stopFile += L".stop";
  state_->doneFile = base;
  state_->doneFile += L".done";
  // The script loops until the stop file appears or n reaches 100000, so it ends even if nobody
  // stops it. mv -T treats its destination as the exact name instead of moving into a folder found
  // there. The count is written under another name and then renamed, so Stop cannot read a
  // half-written done file.
  std::ofstream out(state_->script, std::ios::binary);
  out << "d='" << UnixName(folder) << "'\n"
      << "o='" << UnixName(outside) << "'\n"
      << "s='" << UnixName(state_->stopFile) << "'\n"
      << "f='" << UnixName(state_->doneFile) << "'\n"
      << "n=0\n"
      << "while [ ! -e \"$s\" ] && [ $n -lt 100000 ]; do\n"
      << "  if mv -T \"$d\" \"$d.away\"; then\n"
      << "    ln -s \"$o\" \"$d\" && n=$((n+1))\n"
      << "    rm -f \"$d\"\n"
      << "    mv -T \"$d.away\" \"$d\"\n"
      << "  fi\n"
      << "  sleep 0.005\n"
      << "done\n"
      << "echo $n > \"$f.new\" && mv \"$f.new\" \"$f\"\n";
  // Closed before the shell starts, so that the whole script is on disk when it is read.
  out.close();
  if (!StartHostProgram("/bin/sh", L"\"" + Wide(UnixName(state_->script).c_str()) + L"\"")) state_->stopped = true;
}

FolderSwapper::~FolderSwapper() { Stop(); }

int FolderSwapper::Stop() {
  if (state_->stopped) return state_->result;
  state_->stopped = true;
  if (state_->thread.joinable()) {
    state_->stop = true;
    state_->thread.join();
    return state_->result = state_->swaps;
  }
  std::ofstream(state_->stopFile) << "stop";
  // Waits up to 30 seconds; the done file is written after the last round has put the folder back.
  for (int i = 0; i < 3000 && !std::filesystem::exists(state_->doneFile); ++i) ::Sleep(10);
  std::ifstream in(state_->doneFile);
  // A failed extraction can store 0, which would pass for a finished run with no swaps, so -1 is
  // set again.
  if (!(in >> state_->result)) state_->result = -1;
  in.close();
  std::error_code ignored;
  for (const auto& file : {state_->script, state_->stopFile, state_->doneFile}) std::filesystem::remove(file, ignored);
  return state_->result;
}

intptr_t CopyHandle(intptr_t handle) {
  HANDLE copy = nullptr;
  // The access argument of 0 is ignored because of DUPLICATE_SAME_ACCESS. The copy is a handle of
  // its own, which the caller has to close.
  if (!::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(handle), ::GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
    return -1;
  return reinterpret_cast<intptr_t>(copy);
}

// The child takes its environment at creation, so the variable is set before CreateProcessW and
// cleared right after. body is unused, because a new process cannot run a function object of this
// one.
KilledRun::KilledRun(const std::function<void()>&, const std::string& childTest, const std::filesystem::path& folder) {
  ::SetEnvironmentVariableW(L"HVN_TEST_CHILD_FOLDER", folder.c_str());
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + Wide(childTest.c_str()) +
                      L" --gtest_also_run_disabled_tests";
  // Its output goes nowhere: the test looks at what it leaves on the disk.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The handle must be inheritable and CreateProcessW must be told to inherit; with either one
  // missing, the child could not use it for its standard streams.
  HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  started_ = ::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(nul);
  ::SetEnvironmentVariableW(L"HVN_TEST_CHILD_FOLDER", nullptr);
  if (!started_) return;
  ::CloseHandle(process.hThread);
  // Kept open until Kill, which needs it to end the process and to wait for it.
  process_ = reinterpret_cast<intptr_t>(process.hProcess);
}

KilledRun::~KilledRun() { Kill(); }

void KilledRun::Kill() {
  if (!started_) return;
  // Cleared first, so a second call does not use the closed handle.
  started_ = false;
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  ::TerminateProcess(process, 9);
  ::WaitForSingleObject(process, 10000);
  ::CloseHandle(process);
}

std::filesystem::path KilledRun::ChildFolder() {
  wchar_t folder[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"HVN_TEST_CHILD_FOLDER", folder, 32768);
  // The call returns 0 when the variable is not set and the needed size when the buffer is too
  // small; both give an empty path.
  return n == 0 || n >= 32768 ? std::filesystem::path() : std::filesystem::path(std::wstring(folder, n));
}

}  // namespace files_testing
