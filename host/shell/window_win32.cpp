// The main window: class, window procedure, display modes, Dear ImGui, and the end of the
// process.
#include "host/shell/window_win32.h"

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "host/shell/app_win32.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wParam,
                                                             LPARAM lParam);

namespace shell {
namespace {

constexpr int kInitialWidth = 1280;
constexpr int kInitialHeight = 720;
constexpr DWORD kWindowedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::atomic<bool> g_imguiReady{false};
// Set when fullscreen changed the monitor's mode; only the main thread touches it.
bool g_changedMode = false;
std::wstring g_changedDevice;

struct Monitor {
  RECT area, work;
  std::wstring device;
};

Monitor MonitorOf(HWND window) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return {info.rcMonitor, info.rcWork, info.szDevice};
}

int Width(const RECT& r) { return int(r.right - r.left); }
int Height(const RECT& r) { return int(r.bottom - r.top); }

bool ChangeMode(const std::wstring& device, uint32_t width, uint32_t height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  LONG result = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_FULLSCREEN, nullptr);
  if (result != DISP_CHANGE_SUCCESSFUL) {
    log::Print(log::kError, "window: the monitor refuses %ux%u (%ld); staying at the desktop's size",
               width, height, long(result));
    return false;
  }
  g_changedMode = true;
  g_changedDevice = device;
  return true;
}

// Whether this thread's window procedure holds the UI mutex. Windows calls made while it
// handles a message may send the window another one at once, on the same thread (Dear
// ImGui's mouse tracking on WM_MOUSEMOVE sends a WM_NCHITTEST); that inner run goes on
// under the hold of the outer one instead of waiting for it for ever.
thread_local bool t_windowHoldsUiMutex = false;

class WindowUiLock {
 public:
  WindowUiLock() : outer_(!t_windowHoldsUiMutex) {
    if (!outer_) return;
    UiMutex().lock();
    t_windowHoldsUiMutex = true;
  }
  ~WindowUiLock() {
    if (!outer_) return;
    t_windowHoldsUiMutex = false;
    UiMutex().unlock();
  }
  WindowUiLock(const WindowUiLock&) = delete;
  WindowUiLock& operator=(const WindowUiLock&) = delete;

 private:
  bool outer_;
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    WindowUiLock lock;
    if (g_imguiReady.load() && ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam)) return 1;
    if (auto& hook = Profile().windowMessage) {
      intptr_t result = 0;
      if (hook(window, message, wParam, lParam, &result)) return LRESULT(result);
    }
  }
  switch (message) {
    case kReapplyDisplayMode:
      ApplyDisplayMode(window);
      return 0;
    case kShowMainWindow:
      ApplyDisplayMode(window);
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      return 0;
    case kEndSplash:
    case WM_TIMER:
      if (message == WM_TIMER && wParam != kSplashTimer) break;
      KillTimer(window, kSplashTimer);
      if (UINT wait = SplashRemainingMs()) {
        SetTimer(window, kSplashTimer, wait, nullptr);
      } else {
        CloseSplash();
        SendMessageW(window, kShowMainWindow, 0, 0);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no menu
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void ShowMainWindow() {
  if (HWND w = MainWindow()) PostMessageW(w, kShowMainWindow, 0, 0);
}

void EndSplash() {
  if (HWND w = MainWindow()) PostMessageW(w, kEndSplash, 0, 0);
}

HWND CreateMainWindow(HINSTANCE instance) {
  const TitleProfile& profile = Profile();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = profile.windowClass.c_str();
  if (!RegisterClassExW(&windowClass)) {
    log::Print(log::kError, "window: cannot register the window class (%lu)", (unsigned long)GetLastError());
    return nullptr;
  }
  std::string title = profile.displayTitle;
  if (std::string suffix = InstanceSuffix(InstanceNumber()); !suffix.empty()) title += " (" + suffix + ")";
  HWND window = CreateWindowExW(0, profile.windowClass.c_str(), Widen(title).c_str(), WS_POPUP,
                                CW_USEDEFAULT, CW_USEDEFAULT, kInitialWidth, kInitialHeight, nullptr,
                                nullptr, instance, nullptr);
  if (!window) {
    log::Print(log::kError, "window: cannot create the main window (%lu)", (unsigned long)GetLastError());
    return nullptr;
  }
  SetMainWindow(window);
  log::Print(log::kInfo, "window: created (%dx%d, hidden)", kInitialWidth, kInitialHeight);
  return window;
}

void ApplyDisplayMode(HWND window) {
  UserSettings s;
  {
    std::lock_guard lock(UiMutex());
    s = settings::Get();
  }
  Monitor monitor = MonitorOf(window);
  if (g_changedMode && s.display_mode != UserSettings::kFullscreen) RestoreDisplayMode();
  auto [width, height] = settings::OutputSizeFor(s, {Width(monitor.area), Height(monitor.area)});
  DWORD style = WS_POPUP;
  RECT place = monitor.area;
  if (s.display_mode == UserSettings::kFullscreen) {
    if (int(width) != Width(monitor.area) || int(height) != Height(monitor.area)) {
      if (ChangeMode(monitor.device, width, height)) monitor = MonitorOf(window);
      place = monitor.area;
    }
  } else if (s.display_mode == UserSettings::kWindowed) {
    style = kWindowedStyle;
    RECT frame{0, 0, LONG(width), LONG(height)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    int w = std::min(Width(frame), Width(monitor.work));
    int h = std::min(Height(frame), Height(monitor.work));
    int x = monitor.work.left + (Width(monitor.work) - w) / 2;
    int y = monitor.work.top + (Height(monitor.work) - h) / 2;
    place = RECT{x, y, x + w, y + h};
  }
  LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongPtrW(window, GWL_STYLE, LONG_PTR(style) | visible);
  SetWindowPos(window, HWND_TOP, place.left, place.top, Width(place), Height(place),
               SWP_FRAMECHANGED | SWP_NOACTIVATE);
  log::Print(log::kInfo, "window: %s, output %ux%u", settings::DisplayModeName(s.display_mode), width, height);
}

void RestoreDisplayMode() {
  if (!g_changedMode) return;
  ChangeDisplaySettingsExW(g_changedDevice.c_str(), nullptr, nullptr, 0, nullptr);
  g_changedMode = false;
}

bool StartImGui(HWND window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplWin32_Init(window)) {
    log::Print(log::kError, "window: Dear ImGui's Win32 back end did not start");
    return false;
  }
  g_imguiReady.store(true);
  log::Print(log::kInfo, "window: Dear ImGui %s", ImGui::GetVersion());
  return true;
}

void ExitNow(int code) {
  RestoreDisplayMode();
  log::Print(log::kInfo, "Exit (%d)", code);
  log::Flush();
  // At once: other threads keep running until the end and may use static objects, so
  // static destructors must not run.
  TerminateProcess(GetCurrentProcess(), UINT(code));
  std::_Exit(code);
}

}  // namespace shell
