#pragma once
// The main window, inside the shell.
#include <windows.h>

namespace shell {

// Posted by PostReapplyDisplayMode: place the window for the settings' display mode.
inline constexpr UINT kReapplyDisplayMode = WM_APP + 1;

void SetMainWindow(HWND window);

}  // namespace shell
