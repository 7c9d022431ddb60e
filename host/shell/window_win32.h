#pragma once
// The main window, inside the shell.
#include <windows.h>

namespace shell {

// Posted by PostReapplyDisplayMode: place the window for the settings' display mode.
inline constexpr UINT kReapplyDisplayMode = WM_APP + 1;

// Posted by ShowMainWindow and EndSplash.
inline constexpr UINT kShowMainWindow = WM_APP + 2;
inline constexpr UINT kEndSplash = WM_APP + 3;
inline constexpr UINT_PTR kSplashTimer = 1;

void SetMainWindow(HWND window);

// The splash: milliseconds it must stay yet (its minimum is one second), and its end.
UINT SplashRemainingMs();
void CloseSplash();

}  // namespace shell
