#pragma once
// Host files under the folders the guest's devices map to: positional reads and writes,
// flushing to the disk, and folders held open, through which entries are found, opened,
// created, renamed and removed. Platform parts in files_host_posix.cpp and
// files_host_win32.cpp.
//
// A folder held open stays the folder it was when it was opened, whatever another program
// does to the path that led there meanwhile (moves it, or puts a link in its place): what is
// done through it happens in that folder, and a link among its entries is never followed.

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
    Read,       // an existing file, read only
    CreateNew,  // a new empty file, read and write; fails when the name is taken (by a link too)
  };
  // Opens a file by its path (links followed). Only Read. Null when the host refuses; then
  // notFound says whether the file was missing.
  static std::unique_ptr<HostFile> Open(const std::filesystem::path& path, Mode mode,
                                        bool* notFound = nullptr);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Bytes read (short at the end of the file), or -1 on a host error.
  int64_t ReadAt(uint64_t offset, void* data, size_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  uint64_t Size();
  // Empties the file.
  bool Truncate();
  // Flushes written data to the disk.
  bool Sync();

 private:
  friend class HostFolder;
  explicit HostFile(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
};

// What a host entry is, without following a link at its end. Symbolic links, junctions and
// the other reparse points that stand for a name elsewhere are links; a reparse point that
// keeps its data elsewhere but is a file or folder here (a cloud placeholder, say) is not.
// Other is anything else that is there (a device, a pipe); Unknown an entry the host will not
// say anything of (a name it cannot hold, a folder it may not look into).
enum class EntryKind : uint8_t { Missing, File, Folder, Link, Other, Unknown };

class HostFolder {
 public:
  // Opens a folder by its path; links on the way are followed (where the player keeps the
  // folder is the player's choice). Null when it is no folder that opens.
  static std::shared_ptr<HostFolder> Open(const std::filesystem::path& path);
  ~HostFolder();
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

  // The path the folder was reached by, for log lines (it may lead elsewhere by now).
  const std::filesystem::path& path() const { return path_; }

  // What an entry is; a link is a link, whatever it names.
  EntryKind KindOf(const std::filesystem::path& name) const;
  // The names of the entries, in no particular order.
  std::vector<std::filesystem::path> List() const;
  // A folder inside. Null when it is missing, no folder or a link; kind then says which.
  std::shared_ptr<HostFolder> Folder(const std::filesystem::path& name, EntryKind* kind = nullptr) const;
  // Makes a new empty folder inside; false when the name is taken (a link's too) or the host
  // refuses.
  bool MakeFolder(const std::filesystem::path& name) const;
  // A file inside, opened in mode; a link is refused, never followed. Null when the host
  // refuses; then notFound says whether the file was missing.
  std::unique_ptr<HostFile> File(const std::filesystem::path& name, HostFile::Mode mode,
                                 bool* notFound = nullptr) const;
  // Removes an entry: a file, an empty folder, or a link itself (never what it names).
  // False when it stays (a host that cannot remove a link without touching what it names
  // leaves it).
  bool Remove(const std::filesystem::path& name) const;
  // Renames an entry of this folder to another name in it (replacing a file there when
  // replace is set, even one that others have open for reading where the host allows that),
  // and makes the rename itself durable.
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) const;

 private:
  friend class HeldFile;
  HostFolder(intptr_t handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_;
  std::filesystem::path path_;
};

// What a host path is, without following a link at its end.
EntryKind KindOf(const std::filesystem::path& path);

// The path the host resolves an existing entry to, every link on the way followed; empty when
// the entry cannot be opened.
std::filesystem::path RealPath(const std::filesystem::path& path);

// Removes an entry of a folder with everything in it, without following any link inside: a
// link is removed itself where the host allows that, else left in place with a log line.
// False when anything stays. The form with a path opens the folder that holds it.
bool RemoveTree(const HostFolder& folder, const std::filesystem::path& name);
bool RemoveTree(const std::filesystem::path& path);

// A name for a file being written (after base, when given), unique among the names this
// process makes: a file made with it under Mode::CreateNew is new, never one of the title's.
// It is base, a dot, two numbers joined by a hyphen and ".partial" ("slot.sav.81234-7.partial").
std::filesystem::path TemporaryName(const std::filesystem::path& base);
// Whether a name has the form TemporaryName gives (with a base, or without one when bare).
bool IsTemporaryName(const std::filesystem::path& name, bool bare = false);

// A file of a folder held by this process alone: no other process can hold it until this one
// lets go of it or ends, however it ends (the system closes what a process leaves open).
class HeldFile {
 public:
  enum class Outcome : uint8_t { Held, InUse, Failed };
  // Holds the file name of folder, made when it is missing. A link in its place is never
  // followed: that fails, as does a folder or anything else there.
  static std::unique_ptr<HeldFile> Take(const HostFolder& folder, const std::filesystem::path& name,
                                        Outcome& outcome);
  // Takes up a hold that the process which started this one passed on (Bequeath): null
  // unless handle is open here and is the file name of folder.
  static std::unique_ptr<HeldFile> Adopt(intptr_t handle, const HostFolder& folder, const std::filesystem::path& name);
  // Whether a process holds the file at path now.
  static bool IsHeld(const std::filesystem::path& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  // Lets the processes this one starts from now on inherit the hold; the handle they find it by.
  intptr_t Bequeath();

 private:
  explicit HeldFile(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
};

// Writes a whole file into a folder: a temporary file beside it, flushed, then renamed into
// place. A crash at any point leaves the old file or the new one, never a part. With
// hardDisk, the hard disk's folder that folder was reached from (or folder itself), a
// temporary file left behind is noted in that hard disk, and its next mount removes it.
bool WriteFileAtomically(const HostFolder& folder, const std::filesystem::path& name,
                         std::span<const uint8_t> bytes, std::shared_ptr<HostFolder> hardDisk = nullptr);

}  // namespace files
