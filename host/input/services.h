#pragma once
// The services of other components that the controllers and the title adaptations call and
// that tests must observe without their effects (ending the process, writing the settings
// file, posting to the main window), or that are not part of this build yet (the graphics
// layer's capture request: a stand-in until it lands). The
// program uses the defaults; tests fill their own. Callers use only Get().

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
  // Graphics: asks the next present for a frame capture.
  std::function<void()> requestFrameCapture;
};

Services& Get();
// Puts every service back to its program default (tests, between cases).
void Reset();

}  // namespace services
