/*
 * Holds one process-wide table of callbacks, preset to the program's own functions, which tests
 * overwrite through Get and restore with Reset.
 */
#include "host/input/services.h"

#include "host/shell/boot.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"

namespace services {
namespace {

Services Defaults() {
  Services s;
  s.saveSettings = [] { return settings::Save(); };
  s.postClose = [] { shell::PostClose(); };
  s.postReapplyDisplayMode = [] { shell::PostReapplyDisplayMode(); };
  s.relaunch = [](const std::string& image) { boot::Relaunch(image); };
  return s;
}

}  // namespace

Services& Get() {
  // Never destroyed, so calls made during exit still find it.
  static Services* s = new Services(Defaults());
  return *s;
}

void Reset() { Get() = Defaults(); }

}  // namespace services
