// The shell's platform services on Windows.
#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "host/shell/shell.h"
#include "host/shell/window_win32.h"

namespace shell {
namespace {
// Null until SetMainWindow stores a window, and the functions below treat null as "no window yet"
// rather than as an error.
std::atomic<HWND> g_mainWindow{nullptr};
}  // namespace

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call, with no buffer, only returns the length in UTF-16 units; the second fills a
  // string of that size. The explicit byte count keeps a terminator out of the result: the two
  // UTF-8 bytes of "é" give n = 1. Empty text has to return earlier because the API rejects a zero
  // length.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

const std::vector<std::string>& Arguments() {
  // Built on first use and never freed, so the returned reference stays valid through static
  // destruction at exit.
  static const std::vector<std::string>* arguments = [] {
    auto* list = new std::vector<std::string>;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
      // Starts at 1 to leave out argv[0], the program's name.
      for (int i = 1; i < count; ++i) list->push_back(Narrow(argv[i]));
      LocalFree(argv);
    }
    return list;
  }();
  return *arguments;
}

const std::filesystem::path& ExeDirectory() {
  static const std::filesystem::path* directory = [] {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
      if (n == 0) return new std::filesystem::path(std::filesystem::current_path());
      // A truncated path returns the full buffer size, so only a smaller n means that it fitted;
      // otherwise the buffer doubles (260, 520, ...) and the call is repeated.
      if (n < buffer.size()) {
        buffer.resize(n);
        break;
      }
      buffer.resize(buffer.size() * 2);
    }
    return new std::filesystem::path(std::filesystem::path(buffer).parent_path());
  }();
  return *directory;
}

std::pair<int, int> DesktopSize() {
  HMONITOR monitor = g_mainWindow.load()
                         ? MonitorFromWindow(g_mainWindow.load(), MONITOR_DEFAULTTOPRIMARY)
                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info))
    return {int(info.rcMonitor.right - info.rcMonitor.left),
            int(info.rcMonitor.bottom - info.rcMonitor.top)};
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

HWND__* MainWindow() { return g_mainWindow.load(); }
void SetMainWindow(HWND window) { g_mainWindow.store(window); }

void PostReapplyDisplayMode() {
  // Posting queues the message and returns without waiting for the window's thread; with no window
  // the request is dropped.
  if (HWND w = g_mainWindow.load()) PostMessageW(w, kReapplyDisplayMode, 0, 0);
}

void PostClose() {
  if (HWND w = g_mainWindow.load()) PostMessageW(w, WM_CLOSE, 0, 0);
}

}  // namespace shell
