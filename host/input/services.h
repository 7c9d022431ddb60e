#pragma once
// What the controllers and the title adaptations use of the shell, the file system, the
// kernel's pool allocator and the graphics layer, in one place.
//
// Those components are built beside this one. Until they are part of the build, each
// service here is a stand-in (services.cpp) that the program replaces with the real call
// as the component lands, and tests fill with their own fakes. Callers use only Get().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/input/pad_state.h"

namespace services {

// The fields of the player's settings record that these components read and write (the
// shell's record carries the same names). Read and change them under UiMutex.
struct Settings {
  int32_t display_mode = 1;  // 0 fullscreen, 1 borderless, 2 windowed
  int32_t width = 0;         // 0 with height 0: the desktop's size
  int32_t height = 0;
  int32_t render_percent = 100;
  int32_t language = 0;       // text language 0..5
  int32_t button_layout = 0;  // 0..5
};

struct Services {
  // Shell.
  std::function<std::mutex&()> uiMutex;
  std::function<Settings&()> settings;
  std::function<bool()> saveSettings;  // writes settings.toml; false after an error line
  std::function<std::pair<uint32_t, uint32_t>()> outputSize;
  std::function<std::filesystem::path()> exeDirectory;
  std::function<void()> postClose;
  std::function<void()> postReapplyDisplayMode;
  std::function<void(const std::string& image)> relaunch;  // never returns in the program
  std::function<std::optional<std::string>(const std::string& launchPath)> findRecompiledImage;
  // The title profile's hooks that the gamepads call (either may be empty).
  std::function<void(int slot, input::PadState& pad)> controllerState;
  std::function<void(int slot, uint16_t& low, uint16_t& high)> rumble;
  // File system.
  std::function<void(const std::string& link, const std::string& target)> createSymbolicLink;
  // Kernel pool memory (guest address, 0 when none fits).
  std::function<uint32_t(uint32_t size, uint32_t alignment)> allocatePool;
  std::function<void(uint32_t address)> freePool;
  // Graphics: asks the next present for a frame capture.
  std::function<void()> requestFrameCapture;
};

Services& Get();
// Puts every service back to its program default (tests, between cases).
void Reset();

}  // namespace services
