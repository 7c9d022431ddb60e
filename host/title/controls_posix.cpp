// Builds other than Windows have no window: keyboard and mouse never arrive, and the merge
// treats the program as in the foreground with a monotonic millisecond clock.
#include <chrono>

#include "host/title/bridges.h"
#include "host/title/controls.h"

namespace controls {

Platform DefaultPlatform() {
  return {[] { return true; },
          [] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
          }};
}

void OnWindowCreated(HWND__*) { title::StartFrameCaptureTimer(); }

bool OnWindowMessage(HWND__*, uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; }

}  // namespace controls
