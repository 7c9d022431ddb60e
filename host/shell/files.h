#pragma once
// The console's file system on the host.
//
// Devices: "\Device\CdRom0" is the disc, served from a disc image (.iso) or from a folder
// of extracted files (default.xbe with its folders beside it); "\Device\Harddisk0\PartitionN"
// (N = 1..7) is the folder "PartitionN" of the hard-disk folder ("hdd", or "hdd" and the
// instance number, next to the program). Drive letters are symbolic links ("\??\D:") kept
// in one link map: D: is the disc, T: and U: the title's data and save folders on partition
// 1, Z: the utility drive on partition 5 once the title mounts it.
//
// Every guest path is outside input. It is canonicalised (xbox_paths.h) and, after links,
// must name one of the devices above. The host entry is then reached from the folder the
// device maps to one folder at a time, each opened from the one before (files_host.h): a host link or junction inside the hard-disk or disc folder is
// refused wherever it leads, and another program that moves a folder or puts a link in its
// place meanwhile cannot lead a read or a write out of the folder. A refused path gets the
// console's not-found status and a log line.
//
// The folders the program makes and uses below the hard-disk folder (the partitions, the
// title's folders, the folders of pending writes and of recovered files) are held to the
// same: a link or junction in the place of one is never followed, never written through and
// nothing in what it names is removed; the mount says so in one log line and goes on without
// that folder.
//
// Writes on the hard disk go to a temporary file in the hard disk's own folder of pending
// writes, which replaces the target (copied beside it, flushed, then renamed over it) when
// the last handle to it closes: a save lands whole or not at all, whatever happens to the
// process in between. Every open of that path meanwhile shares the temporary file, so the
// title sees its own writes. A replace that keeps failing (tried 7 times within 630 ms of
// waits) leaves the new contents in one copy in the folder "recovered" of the hard disk's
// folder as it is then, says so in the log and fails the closing call. A copy that a run
// staged beside its file and left behind (killed on the way, or unable to remove it) is
// removed by the next mount, and nothing else is.
//
// Lock order: the link map's mutex and the mount mutex are taken alone; the pending-writes
// registry's mutex before a file's own mutex.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "host/kernel/objects.h"
#include "host/shell/disc_image.h"
#include "host/shell/files_host.h"
#include "host/shell/xbox_paths.h"

namespace kernel {

// An open file behind a guest handle.
class File : public Object {
 public:
  // Where the bytes live: a disc image entry, a host file, or a pending write.
  class Backend {
   public:
    virtual ~Backend() = default;
    // Bytes read, or -1 on a host error.
    virtual int64_t ReadAt(uint64_t offset, void* data, size_t size) = 0;
    virtual bool WriteAt(uint64_t offset, const void* data, size_t size) { return false; }
    virtual uint64_t Size() = 0;
    // Whether the medium holds the file's bytes from offset, size of them clipped to the
    // file's end (a disc image cut short lacks the ends of some files).
    virtual bool Holds(uint64_t offset, uint64_t size) { return true; }
    // Drops the writes that have not landed yet, so that the file stays as it was; false when
    // there are none to drop.
    virtual bool Abandon() { return false; }
  };

  File(std::string path, bool canWrite, std::shared_ptr<Backend> backend)
      : Object(Type::File), path_(std::move(path)), canWrite_(canWrite), backend_(std::move(backend)) {}

  const std::string& path() const { return path_; }
  bool canWrite() const { return canWrite_; }
  // The guest's open flags (overlapped, no buffering, ...), kept for the system library.
  uint32_t flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }

  // NTSTATUS; done receives the bytes moved. A read at or past the end moves 0 bytes and
  // succeeds; callers that report the end of the file test for that.
  uint32_t ReadAt(uint64_t offset, void* data, uint32_t size, uint32_t& done);
  uint32_t WriteAt(uint64_t offset, const void* data, uint32_t size, uint32_t& done);
  uint64_t Size();
  // Whether the medium holds the bytes a read from offset of size bytes would move: false for
  // bytes of the file that lie past the end of a disc image cut short, which a read there
  // leaves out.
  bool Holds(uint64_t offset, uint64_t size);
  // Drops the writes through this handle that have not landed, where no other handle shares
  // them (what another handle wrote lands as it would); false when nothing was dropped.
  bool AbandonWrites();

  // The file pointer of synchronous reads and writes.
  uint64_t position() const;
  void SetPosition(uint64_t position);

 private:
  std::string path_;
  bool canWrite_;
  uint32_t flags_ = 0;
  std::shared_ptr<Backend> backend_;
  mutable std::mutex mutex_;  // guards position_
  uint64_t position_ = 0;
};

// A symbolic link of the object namespace ("\??\D:" -> "\Device\CdRom0").
class Link : public Object {
 public:
  Link(std::string name, std::string target)
      : Object(Type::Link), name_(std::move(name)), target_(std::move(target)) {}
  const std::string& name() const { return name_; }
  const std::string& target() const { return target_; }

 private:
  std::string name_, target_;
};

}  // namespace kernel

namespace files {

// NTSTATUS values of the file system (the kernel's common ones are in objects.h).
inline constexpr uint32_t kStatusSuccess = kernel::kStatusSuccess;
inline constexpr uint32_t kStatusNotFound = kernel::kStatusObjectNameNotFound;  // 0xC0000034
inline constexpr uint32_t kStatusCollision = kernel::kStatusObjectNameCollision;
inline constexpr uint32_t kStatusPathNotFound = 0xC000003A;
inline constexpr uint32_t kStatusAccessDenied = 0xC0000022;
inline constexpr uint32_t kStatusEndOfFile = 0xC0000011;
inline constexpr uint32_t kStatusIsADirectory = 0xC00000BA;
inline constexpr uint32_t kStatusNotADirectory = 0xC0000103;
inline constexpr uint32_t kStatusDiskFull = 0xC000007F;
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
// The medium cannot give the bytes asked for (a disc image cut short before them).
inline constexpr uint32_t kStatusDeviceDataError = 0xC000009C;
inline constexpr uint32_t kStatusInvalidParameter = kernel::kStatusInvalidParameter;

struct MountOptions {
  std::filesystem::path disc;      // a disc image file, or a folder with default.xbe
  std::filesystem::path hardDisk;  // the hard-disk folder (HardDiskFolder)
  uint32_t titleId = 0;            // names the T: and U: folders
};

// Reads a file from the root folder of a disc image (the game locator reads default.xbe
// this way). False after a log line when the image cannot be opened, is not a disc of the
// console, is cut short or does not hold the file; reason then says which ("it is cut
// short").
bool ReadDiscImageFile(const std::filesystem::path& image, const std::string& name,
                       std::vector<uint8_t>& bytes, std::string* reason = nullptr);

// Mounts the disc and the hard disk and sets the default links (D:, T:, U:), creating the
// partition and title folders and removing what earlier runs left unfinished. False after an
// error line when the disc cannot be read.
bool Mount(const MountOptions& options);
// Forgets the mount, the links and the redirect hook (tests, between cases).
void Unmount();

// "hdd" next to the program for instances 0 and 1 (which therefore never run side by side),
// "hdd" followed by the instance number for instances 2 to 8.
std::filesystem::path HardDiskFolder(const std::filesystem::path& exeDirectory, int instance);
// The host folder of a hard-disk partition, empty when nothing is mounted.
std::filesystem::path PartitionFolder(int partition);
// The mounted disc image, or null when the disc is a folder or nothing is mounted.
std::shared_ptr<DiscImage> MountedDiscImage();

// The title profile's disc-path redirect: given the components of a path below
// "\Device\CdRom0", returns a host file to open instead, or an empty string.
using DiscPathRedirect = std::function<std::wstring(const std::vector<std::string>& components)>;
void SetDiscPathRedirect(DiscPathRedirect hook);

// Adds or replaces a link (names upper-cased, '/' turned into '\'); logs
// "files: link %s -> %s". A name that is not a drive link ("\??\X:" or "X:") is refused
// with a log line. Returns the status.
uint32_t CreateSymbolicLink(const std::string& name, const std::string& target);
uint32_t DeleteSymbolicLink(const std::string& name);
// The link's target, or an empty string.
std::string LinkTarget(const std::string& name);

// Where a guest path lands.
struct Resolved {
  enum class Kind : uint8_t { DiscImage, Host };
  Kind kind = Kind::Host;
  Device device = Device::None;
  int partition = 0;
  std::vector<std::string> components;  // below the device root
  std::string objectPath;               // "\DEVICE\HARDDISK0\PARTITION1\UDATA\...", for logs
  std::filesystem::path host;           // Kind::Host: the host file or folder (may not exist)
  // Kind::Host, not redirected: the folder that holds the entry, held open, and the entry's
  // name and kind in it; a null folder when a folder on the way is missing. A path naming the
  // disc folder itself has an empty name.
  std::shared_ptr<HostFolder> folder;
  std::filesystem::path name;
  EntryKind entry = EntryKind::Missing;
  // On the hard disk: its folder, held open, that the entry was reached from. What a write
  // of the entry keeps beside it (its temporary file, the note of a copy staged beside the
  // entry) goes there, the folder the entry lies in, whatever the hard disk's path leads to
  // by then.
  std::shared_ptr<HostFolder> hardDisk;
  bool writable = false;                // on a hard-disk partition
  bool redirected = false;              // chosen by the disc-path redirect
};
// Resolves a guest path through the links (and, on the disc, the redirect hook). A path
// that is refused or names no device gives kStatusNotFound after a log line.
uint32_t ResolvePath(const std::string& guestPath, Resolved& out);

// Creation dispositions, as the system library passes them.
enum Disposition : uint32_t {
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};

struct OpenResult {
  uint32_t status = kStatusNotFound;
  std::shared_ptr<kernel::File> file;
  bool existed = false;  // the file was there before (CreateAlways and OpenAlways report it)
};
OpenResult OpenFile(const std::string& guestPath, bool write, uint32_t disposition);

// Collects what the commits that run on this thread while it lives come to. The last handle
// of a written hard-disk file commits it as it closes; the closing call watches, so that a
// file that could not land is reported to the title rather than dropped.
class CommitWatch {
 public:
  CommitWatch();
  ~CommitWatch();
  CommitWatch(const CommitWatch&) = delete;
  CommitWatch& operator=(const CommitWatch&) = delete;
  // Success, or the status of the first commit that failed.
  uint32_t status() const { return status_; }
  // The current watch of this thread, or null; Note keeps the first failure.
  static CommitWatch* Current();
  void Note(uint32_t status) {
    if (status_ == kStatusSuccess) status_ = status;
  }

 private:
  CommitWatch* outer_;
  uint32_t status_ = kStatusSuccess;
};

// Reads the whole file of a guest path (disc image or host file); on failure out is empty.
uint32_t ReadWholeFile(const std::string& guestPath, std::vector<uint8_t>& out);
// Copies a file; the copy lands whole or not at all, and one that cannot land fails the call.
uint32_t CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Free and total bytes of the device a guest folder lies on (0 free on the disc).
uint32_t QueryFreeSpace(const std::string& guestPath, uint64_t& available, uint64_t& total);

// Reads in the background, on the file system's reader thread, in pieces of at most
// kReadPiece bytes however long the read: each piece goes to `piece` with its place in the
// read (a status other than success ends the read with that status), then done runs with
// the status and the bytes read.
inline constexpr uint32_t kReadPiece = 1u << 20;
using ReadPiece = std::function<uint32_t(uint32_t at, std::span<const uint8_t> bytes)>;
using ReadDone = std::function<void(uint32_t status, uint32_t done)>;
void ReadAsync(std::shared_ptr<kernel::File> file, uint64_t offset, uint32_t length, ReadPiece piece,
               ReadDone done);

// Turns a guest path component (8-bit, Latin-1) into a host path component and back.
std::filesystem::path HostComponent(const std::string& component);
std::string GuestComponent(const std::filesystem::path& hostName);

}  // namespace files
