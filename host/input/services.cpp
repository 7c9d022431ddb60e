#include "host/input/services.h"

#include <atomic>
#include <mutex>

#include "host/runtime/memory.h"
#include "host/shell/boot.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"

namespace services {
namespace {

std::atomic<bool> g_captureRequested{false};

Services Defaults() {
  Services s;
  s.saveSettings = [] { return settings::Save(); };
  s.postClose = [] { shell::PostClose(); };
  s.postReapplyDisplayMode = [] { shell::PostReapplyDisplayMode(); };
  s.relaunch = [](const std::string& image) { boot::Relaunch(image); };
  // Until the program links the file system.
  s.createSymbolicLink = [](const std::string& link, const std::string& target) {
    log::Print(log::kError, "files: no file system in this build for the link %s -> %s", link.c_str(),
               target.c_str());
  };
  // Until the kernel's pool allocator is in the build: a bump allocator at the top of the
  // pool region, whose blocks are never reused.
  s.allocatePool = [](uint32_t size, uint32_t alignment) -> uint32_t {
    static std::mutex* m = new std::mutex;
    static uint32_t next = 0xBF000000;
    std::lock_guard lock(*m);
    if (alignment < 16) alignment = 16;
    uint32_t at = (next + alignment - 1) & ~(alignment - 1);
    uint64_t end = uint64_t(at) + ((uint64_t(size) + 15) & ~uint64_t(15));
    if (at < next || end > 0xC0000000ull) return 0;
    next = uint32_t(end);
    memory::FillGuest(at, 0, end - at);
    return at;
  };
  s.freePool = [](uint32_t) {};
  // Until the graphics layer is in the build nothing takes the request.
  s.requestFrameCapture = [] { g_captureRequested = true; };
  return s;
}

}  // namespace

Services& Get() {
  static Services* s = new Services(Defaults());
  return *s;
}

void Reset() { Get() = Defaults(); }

}  // namespace services
