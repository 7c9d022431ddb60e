#pragma once
// Paths as UTF-8 text, for log lines and messages (a path's narrow string on Windows is in
// the system code page and cannot hold every name).

#include <filesystem>
#include <string>

namespace shell {

inline std::string PathText(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace shell
