#pragma once
// The Windows side of the shell, as wWinMain drives it.
#include <windows.h>

#include <string>

namespace shell {

// Crash dumps: an unhandled exception, an abort or a guest trap writes a minidump into
// "CrashDumps" next to the program, named after the window class and the local time. A guest
// trap then tells the player in a message box, in one sentence with the log's path, and
// ends the program with runtime::kTrapExitCode ("Exit (3)").
void InstallCrashHandlers();
std::wstring CrashDumpFileName(const std::wstring& windowClass, const SYSTEMTIME& time);

// Message boxes. In an automated run (HVN_NONINTERACTIVE set) the text goes to the log
// only, so that nothing waits for a click.
bool Interactive();
void ShowMessage(const std::string& text, bool error);

// The system log: Windows version (and Wine when it runs under Wine), processor, memory.
void WriteSystemLog();

// The splash image ("splash.bmp" or "splash.png" next to the program) in a layered window.
void ShowSplash();

// Handover: at start-up, whether the instance that relaunched this one waits for it.
void CheckPendingHandover();
// The name of the handover event of a process.
std::wstring HandoverEventName(DWORD processId);

// The main window: class, hidden 1280 x 720 popup, window procedure, display modes.
HWND CreateMainWindow(HINSTANCE instance);
void ApplyDisplayMode(HWND window);
void RestoreDisplayMode();
// Dear ImGui on the main window: context, Win32 back end, navigation, no ini file.
bool StartImGui(HWND window);

}  // namespace shell
