#pragma once
// Paths as UTF-8 text, for log lines and messages (a path's narrow string on Windows is in
// the system code page and cannot hold every name).

#include <filesystem>
#include <string>

namespace shell {

// Never throws: a name that is not valid Unicode (a Windows name with a lone surrogate) keeps
// its ASCII characters and shows '?' for the rest.
inline std::string PathText(const std::filesystem::path& path) {
  try {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    std::string text;
    for (auto ch : path.native()) text.push_back(ch >= 0x20 && ch < 0x7F ? char(ch) : '?');
    return text;
  }
}

}  // namespace shell
