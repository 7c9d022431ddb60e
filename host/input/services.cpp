#include "host/input/services.h"

#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace services {
namespace {

// Stand-ins for the services of components that are not part of this build yet. Each says
// in the log what it could not do, so a missing wire shows.
Services Defaults() {
  Services s;
  s.uiMutex = []() -> std::mutex& {
    static std::mutex* m = new std::mutex;
    return *m;
  };
  s.settings = []() -> Settings& {
    static Settings* record = new Settings;
    return *record;
  };
  s.saveSettings = [] {
    log::Print(log::kError, "settings: no settings file in this build");
    return false;
  };
  s.outputSize = [] {
    Settings& r = Get().settings();
    if (r.width > 0 && r.height > 0) return std::pair<uint32_t, uint32_t>(r.width, r.height);
    return std::pair<uint32_t, uint32_t>(1280, 720);
  };
  s.exeDirectory = [] { return std::filesystem::current_path(); };
  s.postClose = [] { log::Print(log::kError, "shell: no main window to close in this build"); };
  s.postReapplyDisplayMode = [] {};
  s.relaunch = [](const std::string& image) {
    log::Print(log::kError, "relaunch: cannot start %s.exe (no shell in this build)", image.c_str());
  };
  s.findRecompiledImage = [](const std::string&) { return std::optional<std::string>(); };
  s.createSymbolicLink = [](const std::string& link, const std::string& target) {
    log::Print(log::kError, "files: no file system in this build for link %s -> %s", link.c_str(),
               target.c_str());
  };
  // A bump allocator in the kernel's pool region; blocks are never reused.
  s.allocatePool = [](uint32_t size, uint32_t alignment) -> uint32_t {
    static std::mutex* m = new std::mutex;
    static uint32_t next = 0xBF000000;
    std::lock_guard lock(*m);
    if (alignment < 16) alignment = 16;
    uint32_t at = (next + alignment - 1) & ~(alignment - 1);
    uint64_t end = uint64_t(at) + ((uint64_t(size) + 15) & ~uint64_t(15));
    if (end > 0xC0000000ull) return 0;
    next = uint32_t(end);
    memory::FillGuest(at, 0, end - at);
    return at;
  };
  s.freePool = [](uint32_t) {};
  s.requestFrameCapture = [] {};
  return s;
}

}  // namespace

Services& Get() {
  static Services* s = new Services(Defaults());
  return *s;
}

void Reset() { Get() = Defaults(); }

}  // namespace services
