#pragma once
// Test helpers for the file system: a scratch folder that is removed afterwards, and a
// mount of a disc (image or folder) with a hard disk inside it.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/disc_image_writer.h"
#include "host/shell/files.h"
#include "host/shell/files_host.h"

namespace files_testing {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    // Wine hands out the same few process ids run after run: the clock keeps names apart.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("hvn-files-" + std::to_string(Pid()) + "-" + std::to_string(ticks) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  // Links the tests made inside are removed, never followed.
  ~TempFolder() { files::RemoveTree(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  static long Pid();
  std::filesystem::path path_;
};

inline void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Bytes 0, 1, 2, ... (mod 251), so that any misplaced offset shows.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t((i + seed) % 251);
  return out;
}

inline constexpr uint32_t kTitleId = 0x4D530004;

// Removes a folder with everything in it, never following a link inside: where the program
// itself leaves links in place (Wine), the host removes them.
void RemoveAll(const std::filesystem::path& path);

// Host links, made as the player or other software would make them.
enum class LinkKind : uint8_t { File, Folder, Junction };
// False when the host makes no link of that kind here. Under Wine, which makes none of its
// own but shows the host's symbolic links, each kind is a symbolic link of the host.
bool MakeHostLink(const std::filesystem::path& link, const std::filesystem::path& target, LinkKind kind);

// Another program at work on the hard disk: swaps a folder for a link (or junction) to
// outside and back, again and again, from the moment it is made until Stop. Natively that is
// a thread; under Wine a host shell, which Wine's sharing rules do not hold back; on Windows
// a thread that makes junctions.
class FolderSwapper {
 public:
  FolderSwapper(const std::filesystem::path& folder, const std::filesystem::path& outside);
  ~FolderSwapper();
  FolderSwapper(const FolderSwapper&) = delete;
  FolderSwapper& operator=(const FolderSwapper&) = delete;
  // Ends the swapping with the folder back in place; the number of times the link stood in
  // its place, or -1 when the swapper did not finish.
  int Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Another handle (descriptor) of the same open file, as a process started with it inherited
// finds it; -1 when there is none.
intptr_t CopyHandle(intptr_t handle);

// A run of the file system in another process, ended from outside as a kill or a crash ends
// it: natively a fork of this process that runs body; on Windows a copy of this test program
// that runs only the disabled test childTest ("Suite.DISABLED_Name"), which runs body itself
// and finds the folder given here with ChildFolder.
class KilledRun {
 public:
  KilledRun(const std::function<void()>& body, const std::string& childTest, const std::filesystem::path& folder);
  // Kills it when it still runs.
  ~KilledRun();
  KilledRun(const KilledRun&) = delete;
  KilledRun& operator=(const KilledRun&) = delete;
  bool started() const { return started_; }
  // Ends it at once and waits until it is gone.
  void Kill();
  // In the copy of the test program: the folder its parent gave.
  static std::filesystem::path ChildFolder();

 private:
  bool started_ = false;
  intptr_t process_ = 0;
};

}  // namespace files_testing

#ifdef _WIN32
#include <process.h>
inline long files_testing::TempFolder::Pid() { return long(_getpid()); }
#else
#include <unistd.h>
inline long files_testing::TempFolder::Pid() { return long(getpid()); }
#endif
