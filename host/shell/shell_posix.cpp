// The shell's platform services for builds without Windows (the native test build).
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/shell/log.h"
#include "host/shell/shell.h"

namespace shell {

// Takes the arguments from the kernel's record of the command line, so main need not pass them on.
// If that cannot be read, the list is empty.
const std::vector<std::string>& Arguments() {
  static const std::vector<std::string>* arguments = [] {
    auto* list = new std::vector<std::string>;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    bool first = true;
    // Each argument ends in a zero byte. An empty argument is two zero bytes in a row and is kept
    // as an empty string; the first entry, the program name, is dropped.
    while (start < all.size()) {
      size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      if (!first) list->push_back(all.substr(start, end - start));
      first = false;
      start = end + 1;
    }
    return list;
  }();
  return *arguments;
}

const std::filesystem::path& ExeDirectory() {
  static const std::filesystem::path* directory = [] {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to the working directory when the link cannot be read.
    return new std::filesystem::path(error ? std::filesystem::current_path() : exe.parent_path());
  }();
  return *directory;
}

std::pair<int, int> DesktopSize() { return {1280, 720}; }

HWND__* MainWindow() { return nullptr; }
void ShowMainWindow() {}
void EndSplash() {}
bool HandoverPending() { return false; }
void CompleteHandover() {}

void ExitNow(int code) {
  log::Print(log::kInfo, "Exit (%d)", code);
  // _exit runs no destructors or exit handlers, so the log has to be flushed before it.
  log::Flush();
  _exit(code);
}
void PostReapplyDisplayMode() {}
void PostClose() {}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
// A character from 0x80 up becomes a single '?', so the text keeps its length.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t ch : text) out.push_back(ch < 0x80 ? char(ch) : '?');
  return out;
}

}  // namespace shell

#include "host/shell/boot.h"

namespace boot {
// Starts nothing here: it logs the failure and ends the process, so control does not return to the
// caller.
void Relaunch(const std::string& imageName) {
  log::Print(log::kError, "relaunch: cannot start %s.exe (%lu)", imageName.c_str(), 0ul);
  shell::ExitNow(0);
}
}  // namespace boot
