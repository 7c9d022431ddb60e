// The Windows side of keyboard and mouse: raw mouse input, the cursor-clip timer and the
// window messages that feed the portable input calls of controls.cpp.
#include <windows.h>

#include "host/shell/log.h"
#include "host/title/bridges.h"
#include "host/title/controls.h"

namespace controls {
namespace {

// The cursor-clip timer's identifier ("HVN"), clear of the shell's own timers.
constexpr UINT_PTR kCursorTimer = 0x48564E;
constexpr UINT kCursorTimerMs = 16;

std::atomic<HWND> g_window{nullptr};

void ReleaseCursor() {
  ClipCursor(nullptr);
  ShowCursor(TRUE);
}

}  // namespace

Platform DefaultPlatform() {
  return {[] {
            HWND w = g_window.load();
            return w != nullptr && GetForegroundWindow() == w;
          },
          [] { return uint64_t(GetTickCount64()); }};
}

void OnWindowCreated(HWND__* window) {
  g_window = window;
  RAWINPUTDEVICE mouse{};
  mouse.usUsagePage = 1;
  mouse.usUsage = 2;
  mouse.dwFlags = 0;  // raw input only while the window has the focus
  mouse.hwndTarget = window;
  if (!RegisterRawInputDevices(&mouse, 1, sizeof mouse))
    log::Print(log::kError, "Controls: raw mouse registration failed %lu", GetLastError());
  SetTimer(window, kCursorTimer, kCursorTimerMs, nullptr);
  title::StartFrameCaptureTimer();
}

bool OnWindowMessage(HWND__* window, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result) {
  if (message == WM_TIMER && wParam == kCursorTimer) {
    CursorAction action = CursorTick(GetForegroundWindow() == window);
    if (action.confine) {
      // Taken again on every tick, so moving or resizing the window is followed.
      RECT r;
      GetClientRect(window, &r);
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      MapWindowPoints(window, nullptr, corners, 2);
      RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
      ClipCursor(&screen);
      if (action.hide) ShowCursor(FALSE);
    } else if (action.release) {
      ReleaseCursor();
    }
    if (result) *result = 0;
    return true;
  }
  if (message == WM_DESTROY || message == WM_KILLFOCUS || (message == WM_ACTIVATEAPP && wParam == 0)) {
    if (ClearInput()) ReleaseCursor();
  }
  if (GetForegroundWindow() != window && !BackgroundInput()) return false;
  switch (message) {
    case WM_MOUSEWHEEL:
      MouseWheel(int16_t(HIWORD(wParam)));
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      uint32_t vk = uint32_t(wParam);
      if (vk == VK_SHIFT) vk = MapVirtualKeyW(uint32_t(lParam >> 16) & 0xFF, MAPVK_VSC_TO_VK_EX);
      Key(vk, message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
      break;
    }
    case WM_LBUTTONDOWN: MouseButton(1, true); break;
    case WM_LBUTTONUP: MouseButton(1, false); break;
    case WM_RBUTTONDOWN: MouseButton(2, true); break;
    case WM_RBUTTONUP: MouseButton(2, false); break;
    case WM_MBUTTONDOWN: MouseButton(4, true); break;
    case WM_MBUTTONUP: MouseButton(4, false); break;
    case WM_INPUT: {
      alignas(8) uint8_t buffer[48];
      UINT size = sizeof buffer;
      static_assert(sizeof(RAWINPUTHEADER) == 24 && sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE) == 48);
      UINT got = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, buffer, &size,
                                 sizeof(RAWINPUTHEADER));
      if (got != sizeof buffer) break;
      const RAWINPUT* raw = reinterpret_cast<const RAWINPUT*>(buffer);
      if (raw->header.dwType != RIM_TYPEMOUSE || (raw->data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE)) break;
      RawMouseMotion(raw->data.mouse.lLastX, raw->data.mouse.lLastY);
      break;
    }
    default:
      break;
  }
  return false;  // these messages also reach the window's normal handling
}

}  // namespace controls
