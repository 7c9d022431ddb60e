#pragma once
// The title profile: everything the generic shell needs to know about the one title it
// runs, and the hooks by which the title's adaptations join in. Filled once, by one static
// initialiser of the title's host code (host/title), before wWinMain runs.
//
// The shell calls each hook only when it is set.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/shell/settings.h"

struct HWND__;
namespace input {
struct PadState;
}

namespace shell {

// An executable image of the title that this program can run (a launch target).
struct TitleImage {
  std::string name;        // the image's name; the program file is name + ".exe"
  std::string executable;  // lower case, e.g. "default.xbe"
};

// A settings key of the title: an integer field of UserSettings, stored under name.
struct SettingsKey {
  const char* name;
  int32_t UserSettings::*field;
};

struct TitleProfile {
  std::string displayTitle;    // window title and message boxes
  std::string programName;     // the program file without ".exe"
  std::wstring windowClass;    // also names the crash dumps
  std::string shortName;       // names the log file
  std::string settingsFile = "settings.toml";
  std::string splashName = "splash";  // "splash.bmp" or "splash.png" next to the program
  std::string noGameMessage;   // shown when the game's files are not found
  std::vector<TitleImage> images;
  std::vector<SettingsKey> settingsKeys;

  // Hooks.
  std::function<void(UserSettings&)> afterSettingsLoad;  // once the file is read
  std::function<void()> startUp;                         // after the system log
  std::function<void()> beforeTitleStart;                // image mapped, title not started
  std::function<void(HWND__* window)> windowCreated;
  // Called under the UI mutex after Dear ImGui's handler and before the shell's own
  // handling; true when it handled the message, and the window procedure returns *result.
  std::function<bool(HWND__* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     intptr_t* result)>
      windowMessage;
  std::function<void()> perPresent;
  std::function<void(int slot, input::PadState& pad)> controllerState;
  std::function<void(int slot, uint16_t& low, uint16_t& high)> rumble;
  // Components of a path below "\Device\CdRom0"; a non-empty host path replaces the disc's
  // file.
  std::function<std::wstring(const std::vector<std::string>& components)> discPathRedirect;
};

// The one profile.
TitleProfile& Profile();

}  // namespace shell
