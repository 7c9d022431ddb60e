#pragma once
// Host files under the folders the guest's devices map to: positional reads and writes,
// flushing to the disk, and the replace-by-rename that makes a save land whole or not at
// all. Platform parts in files_host_posix.cpp and files_host_win32.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace files {

class HostFile {
 public:
  enum class Mode : uint8_t {
    Read,            // an existing file, read only
    Create,          // a new empty file (replacing any), read and write
  };
  // Null when the host refuses; then notFound says whether the file was missing.
  static std::unique_ptr<HostFile> Open(const std::filesystem::path& path, Mode mode,
                                        bool* notFound = nullptr);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Bytes read (short at the end of the file), or -1 on a host error.
  int64_t ReadAt(uint64_t offset, void* data, size_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  uint64_t Size();
  // Flushes written data to the disk.
  bool Sync();

 private:
  explicit HostFile(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
};

// What a host entry is, without following a link at its end. Symbolic links, junctions and
// the other reparse points that stand for a name elsewhere are links; a reparse point that
// keeps its data elsewhere but is a file or folder here (a cloud placeholder, say) is not.
enum class EntryKind : uint8_t { Missing, File, Folder, Link, Other };
EntryKind KindOf(const std::filesystem::path& path);

// The path the host resolves an existing entry to, every link on the way followed; empty when
// the entry cannot be opened.
std::filesystem::path RealPath(const std::filesystem::path& path);

// Removes one entry of the given kind: a file, an empty folder, or a link itself (never what
// it names). False when it stays.
bool RemoveEntry(const std::filesystem::path& path, EntryKind kind);

// Whether a host path may stand for a guest path under root: no entry that exists from
// checkFrom (root, or a folder above it) down to path is a link, and what exists of path
// resolves inside root. On refusal why says what was wrong, for the log.
bool StaysInside(const std::filesystem::path& checkFrom, const std::filesystem::path& root,
                 const std::filesystem::path& path, std::string* why);

// Removes a file or a folder with everything in it without following any link inside: a
// link is removed itself where the host allows that, else left in place with a log line.
// False when anything stays.
bool RemoveTree(const std::filesystem::path& path);

// Renames from over to (replacing it, even while others have it open for reading where the
// host allows that) and makes the rename itself durable. Both lie on one volume.
bool ReplaceByRename(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes a whole file through a temporary file: flush, then rename. A crash at any point
// leaves the old file or the new one, never a part.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace files
