// The title adaptations' hooks in the title profile (the profile's names and files are
// filled by profile.cpp), in the file system and in this title's graphics extension.
#include <span>

#include "host/gpu/hvn_extension.h"
#include "host/shell/files.h"
#include "host/shell/title_profile.h"
#include "host/title/control_layouts.h"
#include "host/title/controls.h"
#include "host/title/language.h"

namespace title {
namespace {

controls::TextureInfo Info(const gpu::TextureDesc& d) {
  return {d.data, d.format, d.width, d.height, d.depth, d.cube};
}

const bool kHooksSet = [] {
  shell::TitleProfile& p = shell::Profile();
  p.beforeTitleStart = language::OnTitleStart;
  p.windowCreated = controls::OnWindowCreated;
  p.windowMessage = controls::OnWindowMessage;
  p.controllerState = controls::OnControllerState;
  p.discPathRedirect = language::RedirectDiscPath;
  files::SetDiscPathRedirect(language::RedirectDiscPath);
  d3d::HvnParticleExtension::SetTextureHooks(
      [](const gpu::TextureDesc& d) { return controls::TextureKeySalt(Info(d)); },
      [](const gpu::TextureUpload& u) {
        if (!u.desc || !u.pixels) return;
        // The converted level: height rows of pitch bytes.
        std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(u.pixels), size_t(u.pitch) * u.height);
        controls::PatchUploadedTexture(Info(*u.desc), u.face, u.level, bytes, u.pitch);
      });
  return true;
}();

}  // namespace
}  // namespace title
