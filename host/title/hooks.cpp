// The title adaptations' hooks in the title profile (the profile's names and files are
// filled by profile.cpp).
#include "host/shell/files.h"
#include "host/shell/title_profile.h"
#include "host/title/controls.h"
#include "host/title/language.h"

namespace title {
namespace {

const bool kHooksSet = [] {
  shell::TitleProfile& p = shell::Profile();
  p.beforeTitleStart = language::OnTitleStart;
  p.windowCreated = controls::OnWindowCreated;
  p.windowMessage = controls::OnWindowMessage;
  p.controllerState = controls::OnControllerState;
  p.discPathRedirect = language::RedirectDiscPath;
  files::SetDiscPathRedirect(language::RedirectDiscPath);
  return true;
}();

}  // namespace
}  // namespace title
