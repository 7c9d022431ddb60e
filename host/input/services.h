#pragma once
// The services of other components that the controllers and the title adaptations call and
// that tests must observe without their effects (ending the process, writing the settings
// file, posting to the main window). The program uses the defaults; tests fill their own.
// Callers use only Get().

#include <cstdint>
#include <functional>
#include <string>

namespace services {

struct Services {
  // Shell.
  std::function<bool()> saveSettings;  // settings::Save
  std::function<void()> postClose;     // shell::PostClose
  std::function<void()> postReapplyDisplayMode;
  std::function<void(const std::string& image)> relaunch;  // boot::Relaunch: never returns
};

Services& Get();
// Puts every service back to its program default (tests, between cases).
void Reset();

}  // namespace services
