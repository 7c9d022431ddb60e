// Halvern's title profile: names, files, messages, launchable images and settings keys.
// The title adaptations add their hooks to it from their own static initialisers.
#include "host/shell/title_profile.h"

namespace title {
namespace {

const bool kProfileFilled = [] {
  shell::TitleProfile& p = shell::Profile();
  p.displayTitle = "Halvern";
  p.programName = "halvern";
  p.windowClass = L"HalvernWindow";
  p.shortName = "halvern";
  p.settingsFile = "settings.toml";
  p.splashName = "splash";
  p.noGameMessage =
      "Halvern could not find the game's files.\n\n"
      "Put the game's default.xbe with its folders, or the disc image (.iso), in a folder "
      "named \"assets\" next to halvern.exe. Or name the folder that holds them in the "
      "HVN_ASSET_DIR environment variable, or on the first line of a file dump-path.txt "
      "next to halvern.exe.";
  p.images = {{"Halvern", "default.xbe"}};
  p.settingsKeys = {{"language", &UserSettings::language},
                    {"button_layout", &UserSettings::button_layout}};
  return true;
}();

}  // namespace
}  // namespace title
