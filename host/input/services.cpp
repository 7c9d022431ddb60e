#include "host/input/services.h"

#include <atomic>

#include "host/shell/boot.h"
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
