#include "host/shell/files_testing.h"

namespace files_testing {

// A junction is the Windows form of a link to a folder; here both are symbolic links.
bool MakeHostLink(const std::filesystem::path& link, const std::filesystem::path& target, LinkKind kind) {
  std::error_code ec;
  if (kind == LinkKind::File)
    std::filesystem::create_symlink(target, link, ec);
  else
    std::filesystem::create_directory_symlink(target, link, ec);
  return !ec;
}

}  // namespace files_testing
