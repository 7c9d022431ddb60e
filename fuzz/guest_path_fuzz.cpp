// libFuzzer target for guest paths: the parser and the file system's resolution of a path
// to a host file. Every path that resolves to a host file must lie inside the folder its
// device maps to: lexically, with no link on the way below that folder, and once the host
// has followed every link. The folders hold real links and junction-like links to folders,
// inside and outside, which no accepted path may pass.
//
// Input: the bytes are one guest path. A first byte of 0x01 makes the input a drive link
// instead ("name\ntarget\npath"), so that links made by the title are exercised too.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/log.h"
#include "host/shell/xbox_paths.h"

namespace fs = std::filesystem;

// The file system tells the runtime's trap handling of a disc image cut short; the target has no
// traps, and its mounts never meet such an image.
namespace runtime {
void NoteDamagedFiles(const std::string&) {}
}  // namespace runtime

namespace {

struct Folders {
  fs::path top, disc, hardDisk, outside;
};

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

const Folders& Setup() {
  static const Folders folders = [] {
    Folders f;
    f.top = fs::temp_directory_path() / ("hvn-guest-path-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(f.top);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("hvn-guest-path-fuzz-" + std::to_string(::getpid())), ec);
    });
    f.disc = f.top / "game";
    f.hardDisk = f.top / "hdd";
    f.outside = f.top / "outside";
    Write(f.disc / "default.xbe", "xbe");
    Write(f.disc / "res" / "level1.pak", "pak");
    Write(f.outside / "secret.txt", "secret");
    log::SetQuietStderr(true);
    if (!files::Mount({f.disc, f.hardDisk, 0x4D530004})) std::abort();
    const fs::path user = f.hardDisk / "Partition1" / "UDATA" / "4D530004";
    Write(user / "save" / "slot.sav", "save");
    fs::create_directory_symlink(f.outside, user / "out");
    fs::create_directory_symlink(user / "save", user / "in");
    fs::create_symlink(f.outside / "secret.txt", user / "secret.lnk");
    fs::create_directory_symlink(f.outside, f.disc / "res" / "out");
    fs::remove_all(f.hardDisk / "Partition4");
    fs::create_directory_symlink(f.outside, f.hardDisk / "Partition4");
    return f;
  }();
  return folders;
}

bool LexicallyInside(const fs::path& root, const fs::path& path) {
  const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

void Check(const Folders& f, const std::string& guestPath) {
  std::string reason;
  if (auto parsed = files::ParseGuestPath(guestPath, &reason)) {
    for (const std::string& c : parsed->components)
      if (!files::IsSafeComponent(c) || c.find('\\') != std::string::npos) __builtin_trap();
  }
  files::Resolved r;
  if (files::ResolvePath(guestPath, r) != files::kStatusSuccess || r.kind != files::Resolved::Kind::Host) return;
  const fs::path root = r.device == files::Device::CdRom ? f.disc : files::PartitionFolder(r.partition);
  const fs::path checkFrom = r.device == files::Device::CdRom ? f.disc : f.hardDisk;
  if (!LexicallyInside(root, r.host)) __builtin_trap();
  // No link from the partition (or the disc folder) down.
  fs::path at = checkFrom;
  for (const fs::path& part : r.host.lexically_relative(checkFrom)) {
    at /= part;
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) break;
    if (S_ISLNK(st.st_mode)) __builtin_trap();
  }
  // What exists lies inside once every link is followed. A name the host cannot look at (one
  // too long, say) does not exist.
  fs::path deepest = r.host;
  std::error_code unseen;
  while (!fs::exists(fs::symlink_status(deepest, unseen)) && deepest != root) deepest = deepest.parent_path();
  const fs::path real = files::RealPath(deepest), realRoot = files::RealPath(root);
  if (real.empty() || !LexicallyInside(realRoot, real)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& f = Setup();
  std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == '\x01') {
    const size_t a = input.find('\n', 1), b = a == std::string::npos ? a : input.find('\n', a + 1);
    if (b == std::string::npos) return 0;
    const std::string name = input.substr(1, a - 1), target = input.substr(a + 1, b - a - 1);
    files::CreateSymbolicLink(name, target);
    Check(f, input.substr(b + 1));
    files::DeleteSymbolicLink(name);
    // The mount's own drives stay as they were.
    files::CreateSymbolicLink("\\??\\D:", "\\Device\\CdRom0");
    files::CreateSymbolicLink("\\??\\T:", "\\Device\\Harddisk0\\Partition1\\TDATA\\4D530004");
    files::CreateSymbolicLink("\\??\\U:", "\\Device\\Harddisk0\\Partition1\\UDATA\\4D530004");
    return 0;
  }
  Check(f, input);
  return 0;
}
