// Stand-ins for the kernel file system until it is part of the build (see the header).
#include "host/shell/file_system_seam.h"

#include "host/shell/game_location.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"

namespace files {

bool ReadDiscImageFile(const std::filesystem::path& image, const std::string& name,
                       std::vector<uint8_t>& bytes) {
  log::Print(log::kError, "files: %s: this build cannot read disc images yet",
             shell::PathText(image.filename()).c_str());
  bytes.clear();
  return false;
}

bool MountGame(const GameLocation& game, const std::filesystem::path& hardDisk) {
  std::error_code error;
  std::filesystem::create_directories(hardDisk, error);
  log::Print(log::kInfo, "files: no file system in this build; %s and %s not mounted",
             shell::PathText(game.source).c_str(), shell::PathText(hardDisk).c_str());
  return true;
}

}  // namespace files
