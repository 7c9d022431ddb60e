#pragma once
// A scratch folder for tests of the shell's file handling, removed afterwards.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shell_test {

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("hvn-shell-" + std::to_string(Pid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) const {
    return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::filesystem::path Write(const std::filesystem::path& relative,
                              const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }
  std::string Read(const std::filesystem::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  static long Pid();
  std::filesystem::path path_;
};

#ifdef _WIN32
// Copies a program to start into a folder, with what ships beside it (its own shader compiler
// library) and, unless asked not to, the shader compiler the test environment put beside this
// test program, if any (under Wine, one that takes the generated shaders): a program finds a
// library in its own folder before the system's.
void CopyProgram(const std::filesystem::path& program, const std::filesystem::path& to,
                 bool withTestCompiler = true);
#endif

}  // namespace shell_test
