#pragma once
// Process-wide services of the shell that every component may use: the command line
// (instance number, relaunch flag), the UI mutex, the program's folder, and, on Windows,
// the main window and the requests other components post to it.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime/trap.h"
#include "host/shell/path_text.h"

struct HWND__;  // the Windows window handle type, without <windows.h>

namespace shell {

// What the shell reads from the command line.
struct CommandLine {
  bool relaunched = false;  // "--relaunched": started by a previous instance (boot::Relaunch)
  int instance = 0;         // "--instance N", 0..8; 0 when absent or bad
  std::string error;        // what is wrong with the command line; empty when nothing is
};
inline constexpr int kMaxInstance = 8;

// Reads the options the shell knows from the arguments (the program name excluded);
// others are left alone. "--instance" wants a whole number from 0 to 8 after it: nothing, a
// word or a number outside the range is an error (instance 0 stands meanwhile), which the
// program reports before it does anything else, and ends.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The program's own arguments (without the program name), UTF-8, read once.
const std::vector<std::string>& Arguments();
// The number after "--instance" on the command line, 0..8; read once and cached.
int InstanceNumber();
// What is wrong with the program's own command line (ParseCommandLine's error), or empty.
const std::string& CommandLineError();
bool Relaunched();
// The suffix that keeps an instance's files apart: "" for instances 0 and 1, else the
// number (log "halvern-2.log", hard-disk folder "hdd2").
std::string InstanceSuffix(int instance);

// Taken by the window procedure, the ImGui frame and everyone who reads or changes the
// settings while the program runs.
std::mutex& UiMutex();

// The folder of the program file.
const std::filesystem::path& ExeDirectory();

// The desktop's size in pixels (the primary monitor's, or the main window's monitor once
// it exists). Builds without a desktop report 1280 x 720.
std::pair<int, int> DesktopSize();

// Windows only: the main window (null before it exists), and requests posted to it.
HWND__* MainWindow();
// Places the main window for the settings' display mode and size (posts WM_APP+1).
void PostReapplyDisplayMode();
// Asks the main window to close; the program then ends through its destruction.
void PostClose();

// Shows the main window in the settings' display mode (the splash then gives way to it).
void ShowMainWindow();
// Ends the splash screen (the first presented frame calls it); the splash stays at least
// one second in all.
void EndSplash();

// Handover between a relaunching instance and the new one: the new instance keeps the old
// window on screen until it has presented two frames, then completes the handover, which
// lets the old instance end.
bool HandoverPending();
void CompleteHandover();

// Ends the process at once, without joining threads or running static destructors (host
// threads may still use them): restores an exclusive display mode, logs "Exit (%d)" and
// flushes the log.
[[noreturn]] void ExitNow(int code);

// What the player is told when the game stops on a guest trap: what happened, in words that
// send them the right way (a part of the program missing, the game's data not where the
// program expected it, the game stopping itself on its damaged files, a stop on a screen that
// would show nothing with what failed; after the run named a file of the game damaged, that its
// files look damaged, naming that file), where the log is
// (when there is one: logPath empty leaves it out) and, when dumpFolder is not empty, that a
// crash dump is being written there while the message is shown.
std::string TrapMessage(const runtime::TrapInfo& trap, const std::string& logPath, const std::string& dumpFolder);

// UTF-8 <-> UTF-16 for paths and messages on Windows.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace shell
