#pragma once
// The services of other components that the controllers and the title adaptations call and
// that tests must observe without their effects (ending the process, writing the settings
// file, posting to the main window), or that are not part of this build yet (the kernel's
// pool allocator, the graphics layer's capture request, and the file system, which the
// program does not link yet: stand-ins until they land). The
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
  // File system: adds or replaces a drive link.
  std::function<void(const std::string& link, const std::string& target)> createSymbolicLink;
  // Kernel pool memory (zero-filled; guest address, 0 when none fits).
  std::function<uint32_t(uint32_t size, uint32_t alignment)> allocatePool;
  std::function<void(uint32_t address)> freePool;
  // Graphics: asks the next present for a frame capture.
  std::function<void()> requestFrameCapture;
};

Services& Get();
// Puts every service back to its program default (tests, between cases).
void Reset();

}  // namespace services
