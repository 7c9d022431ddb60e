// The shell's side of the graphics layer's host services: the player's settings, the
// splash, the handover between instances and the main window.

#include <string>

#include "host/gpu/d3d8.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#ifdef _WIN32
#include "host/shell/app_win32.h"
#endif

namespace gpu {
void RenderImGuiOverlay(Context& context);
}

namespace d3d {
namespace {

HostServices ShellServices() {
  HostServices s;
  s.settings = [] {
    std::lock_guard lock(shell::UiMutex());
    const UserSettings& u = settings::Get();
    DisplaySettings d;
    d.fps_cap = u.fps_cap;
    d.vsync = u.vsync;
    d.render_percent = u.render_percent;
    return d;
  };
  s.render_percent = [] {
    std::lock_guard lock(shell::UiMutex());
    return int(settings::Get().render_percent);
  };
  s.first_frame = [] { shell::EndSplash(); };
  s.handover_pending = [] { return shell::HandoverPending(); };
  s.complete_handover = [] { shell::CompleteHandover(); };
  s.window = shell::MainWindow();
#ifdef _WIN32
  s.overlay = gpu::RenderImGuiOverlay;
  s.tell_player = [](const std::string& text) { shell::ShowMessage(text, true); };
#endif
  return s;
}

[[maybe_unused]] const bool kInstalled = (SetDefaultServices(ShellServices), true);

}  // namespace

}  // namespace d3d
