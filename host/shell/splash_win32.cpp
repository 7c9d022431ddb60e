// The splash screen: "splash.png" or "splash.bmp" next to the program, decoded with WIC
// and shown in a layered window until the first frame (at least one second).
#include <windows.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "host/shell/app_win32.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"
#include "host/shell/window_win32.h"

namespace shell {
namespace {

constexpr ULONGLONG kSplashMinimumMs = 1000;
constexpr wchar_t kSplashClass[] = L"HalvernSplash";

HWND g_splash = nullptr;  // main thread only
// Tick count taken when the splash was shown; it has meaning only while g_splash is set.
ULONGLONG g_shownAt = 0;

// Accepts null and leaves null behind, so Decode can release all four pointers however far it got.
template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Decodes the image into premultiplied 32-bit BGRA rows.
bool Decode(const std::filesystem::path& file, std::vector<uint8_t>& pixels, UINT& width, UINT& height) {
  IWICImagingFactory* factory = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  // Each step needs the object made by the one before, and && stops at the first failure, leaving
  // the later pointers null. The 8192 limit keeps the byte count within a UINT: 8192 * 8192 * 4 is
  // 268,435,456.
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&factory))) &&
            SUCCEEDED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                         WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 &&
            width <= 8192 && height <= 8192;
  if (ok) {
    // Widening to size_t first keeps the product out of 32-bit arithmetic. A 640x480 image has a
    // stride of 2560 bytes and takes 1,228,800 in all.
    pixels.resize(size_t(width) * height * 4);
    ok = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size()), pixels.data()));
  }
  // Runs on success and failure alike, in the reverse order of creation.
  Release(converter);
  Release(frame);
  Release(decoder);
  Release(factory);
  return ok;
}

}  // namespace

void ShowSplash() {
  std::filesystem::path file;
  // The PNG wins when both files exist. With the error_code overload, a path that cannot be
  // examined counts as absent instead of throwing.
  for (const char* extension : {".png", ".bmp"}) {
    std::filesystem::path candidate = ExeDirectory() / Widen(Profile().splashName + extension);
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
      file = candidate;
      break;
    }
  }
  if (file.empty()) {
    log::Print(log::kDetail, "splash: no %s.png or %s.bmp", Profile().splashName.c_str(),
               Profile().splashName.c_str());
    return;
  }
  // Decode creates its factory through COM, which must be initialised on this thread first.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::vector<uint8_t> pixels;
  UINT width = 0, height = 0;
  if (!Decode(file, pixels, width, height)) {
    log::Print(log::kError, "splash: cannot decode %s", shell::PathText(file.filename()).c_str());
    return;
  }

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // The default procedure is enough because the window never paints itself: UpdateLayeredWindow
  // supplies its whole picture.
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_APPSTARTING);
  windowClass.lpszClassName = kSplashClass;
  RegisterClassExW(&windowClass);

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Centres the image in the work area, which leaves out the taskbar. The casts to int matter
  // because width is unsigned: an area of 1920 and an image of 2400 give -240, where unsigned
  // arithmetic would wrap. An image 640 wide starts 640 from the left edge.
  int x = monitor.rcWork.left + (int(monitor.rcWork.right - monitor.rcWork.left) - int(width)) / 2;
  int y = monitor.rcWork.top + (int(monitor.rcWork.bottom - monitor.rcWork.top) - int(height)) / 2;
  g_splash = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSplashClass,
                             Widen(Profile().displayTitle).c_str(), WS_POPUP, x, y, int(width),
                             int(height), nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!g_splash) {
    log::Print(log::kError, "splash: cannot create its window");
    return;
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = LONG(width);
  info.bmiHeader.biHeight = -LONG(height);  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    // One copy is enough because both sides hold width * 4 bytes per row, top row first; 32-bit
    // DIB rows carry no padding.
    std::memcpy(bits, pixels.data(), pixels.size());
    HGDIOBJ old = SelectObject(memory, bitmap);
    POINT origin{0, 0}, at{x, y};
    SIZE size{LONG(width), LONG(height)};
    // AC_SRC_ALPHA expects colours already multiplied by alpha, which is why Decode converts to
    // PBGRA. The constant 255 leaves the image's own alpha unchanged.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(g_splash, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    // The bitmap must be out of the device context before DeleteObject can free it. The layered
    // window keeps its own copy of the picture.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Shows the window without taking the focus from whatever is active.
  ShowWindow(g_splash, SW_SHOWNOACTIVATE);
  g_shownAt = GetTickCount64();
  log::Print(log::kInfo, "splash: %s (%ux%u)", shell::PathText(file.filename()).c_str(), width, height);
}

// Time still to wait before the splash has had its minimum: 300 ms after showing it returns 700,
// and from 1000 ms on, or with no splash, 0. Comparing before subtracting keeps the unsigned
// result from wrapping.
UINT SplashRemainingMs() {
  if (!g_splash) return 0;
  ULONGLONG shown = GetTickCount64() - g_shownAt;
  return shown >= kSplashMinimumMs ? 0 : UINT(kSplashMinimumMs - shown);
}

// Clearing the handle makes a second call do nothing and SplashRemainingMs return 0. Windows lets
// only the thread that created a window destroy it.
void CloseSplash() {
  if (!g_splash) return;
  DestroyWindow(g_splash);
  g_splash = nullptr;
}

}  // namespace shell
