#include "host/shell/files.h"

#include "host/shell/path_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "host/runtime/trap.h"
#include "host/shell/files_host.h"
#include "host/shell/log.h"

namespace fs = std::filesystem;

namespace kernel {

uint32_t File::ReadAt(uint64_t offset, void* data, uint32_t size, uint32_t& done) {
  done = 0;
  const int64_t n = backend_->ReadAt(offset, data, size);
  if (n < 0) return files::kStatusUnsuccessful;
  done = uint32_t(n);
  return files::kStatusSuccess;
}

uint32_t File::WriteAt(uint64_t offset, const void* data, uint32_t size, uint32_t& done) {
  done = 0;
  if (!canWrite_) return files::kStatusAccessDenied;
  if (size && !backend_->WriteAt(offset, data, size)) return files::kStatusDiskFull;
  done = size;
  return files::kStatusSuccess;
}

uint64_t File::Size() { return backend_->Size(); }

bool File::Holds(uint64_t offset, uint64_t size) { return backend_->Holds(offset, size); }

uint64_t File::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void File::SetPosition(uint64_t position) {
  std::lock_guard lock(mutex_);
  position_ = position;
}

}  // namespace kernel

namespace files {
namespace {

// Links may name links; a chain longer than this is a loop.
constexpr int kMaxLinkHops = 8;
constexpr size_t kCopyChunk = 1 << 20;
// ReadWholeFile refuses files past this (the largest the runtime reads is the executable).
constexpr uint64_t kMaxWholeFile = uint64_t(1) << 31;
// The largest file ReadDiscImageFile hands back (the executable, in practice).
constexpr uint32_t kMaxDiscRootFile = 256u << 20;

class HostFileSource : public ByteSource {
 public:
  explicit HostFileSource(std::unique_ptr<HostFile> file) : file_(std::move(file)), size_(file_->Size()) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* data, size_t size) override {
    const int64_t n = file_->ReadAt(offset, data, size);
    return n < 0 ? 0 : size_t(n);
  }

 private:
  std::unique_ptr<HostFile> file_;
  uint64_t size_;
};

// The listings of the disc's folders. The disc does not change while it is mounted, so each
// folder is listed once, the first time a name is looked for in it, and kept until the disc is
// mounted again: a name its listing does not hold is missing, which no host call has to find
// out again. The hard disk's folders change, and are listed every time.
class DiscListings {
 public:
  // The entries of a listed folder by their guest names upper-cased, in the listing's order.
  using Listing = std::unordered_map<std::string, std::vector<fs::path>>;
  // The listing of a folder of the disc, by the path it was reached by.
  std::shared_ptr<const Listing> Of(const HostFolder& folder) {
    const std::string key = folder.path().string();
    {
      std::lock_guard lock(mutex_);
      auto it = folders_.find(key);
      if (it != folders_.end()) return it->second;
    }
    auto listing = std::make_shared<Listing>();
    for (fs::path& name : folder.List()) (*listing)[UpperAscii(GuestComponent(name))].push_back(std::move(name));
    std::lock_guard lock(mutex_);
    return folders_.emplace(key, std::move(listing)).first->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Listing>> folders_;
};

struct MountState {
  std::mutex mutex;
  bool mounted = false;
  std::shared_ptr<DiscImage> image;  // the disc as an image, or
  fs::path discFolder;               // the disc as a folder
  std::shared_ptr<DiscListings> discListings;  // its folders' listings, new at each mount
  std::shared_ptr<HostFolder> discRoot;        // the disc's folder, held open while mounted
  fs::path hardDisk;
  DiscPathRedirect redirect;
};
MountState& mount() {
  static MountState* s = new MountState;  // never destroyed: reader threads may outlive exit
  return *s;
}

struct LinkMap {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<kernel::Link>> links;
};
LinkMap& links() {
  static LinkMap* m = new LinkMap;
  return *m;
}

std::string Join(const std::string& root, const std::vector<std::string>& components) {
  std::string out = root;
  for (const std::string& c : components) out += "\\" + c;
  return out;
}

// ---- Host folders

bool FoldedEqual(const fs::path& hostName, const std::string& guestName) {
  return EqualsIgnoreCase(GuestComponent(hostName), guestName);
}

// Finds an entry of a folder ignoring ASCII case, as the console's file systems do: its host
// name, and what it is. A name not found is used as written (a file about to be created).
// With listings, the folder is one of the disc's, and is listed once.
fs::path FindEntry(const HostFolder& folder, const std::string& guestName, EntryKind& kind,
                   DiscListings* listings = nullptr) {
  const fs::path exact = HostComponent(guestName);
  if (listings) {
    const std::shared_ptr<const DiscListings::Listing> listing = listings->Of(folder);
    kind = EntryKind::Missing;
    auto it = listing->find(UpperAscii(guestName));
    if (it == listing->end()) return exact;
    // The name as written first, as below.
    for (bool asWritten : {true, false}) {
      for (const fs::path& name : it->second) {
        if ((name == exact) != asWritten) continue;
        kind = folder.KindOf(name);
        if (kind != EntryKind::Missing) return name;
      }
    }
    return exact;
  }
  kind = folder.KindOf(exact);
  if (kind != EntryKind::Missing) return exact;
  for (const fs::path& name : folder.List()) {
    if (!FoldedEqual(name, guestName)) continue;
    kind = folder.KindOf(name);
    if (kind != EntryKind::Missing) return name;
  }
  kind = EntryKind::Missing;
  return exact;
}

void LogLeftAlone(const fs::path& path) {
  log::Print(log::kError, "files: %s is a host link or junction; it is left alone and not used",
             shell::PathText(path).c_str());
}

// A folder the program keeps below the hard disk's folder, made when it is missing. A link
// in its place is never followed: the folder is then left out, after a log line.
std::shared_ptr<HostFolder> OwnFolder(const HostFolder& in, const fs::path& name) {
  in.MakeFolder(name);
  EntryKind kind;
  std::shared_ptr<HostFolder> folder = in.Folder(name, &kind);
  if (!folder && kind == EntryKind::Link)
    LogLeftAlone(in.path() / name);
  else if (!folder)
    log::Print(log::kError, "files: cannot create the folder %s", shell::PathText(in.path() / name).c_str());
  return folder;
}

// ---- Pending writes

// The hard disk's folder of temporary files, beside the partitions: no guest path reaches
// it, so no guest file can take a temporary file's name. A run that ends in the middle of a
// write leaves its temporary file there; the next mount removes it.
//
// The new contents land as a copy made in the target's own folder and renamed over the
// target there: every step goes through the target's folder held open, never through a path
// another program could have changed meanwhile.
constexpr char kPendingFolder[] = "pending-writes";
// New contents that could not replace their file are kept here, named after it (then with
// ".1", ".2", ... after the name while those are taken, up to this many names): one copy for
// each write that failed.
constexpr char kRecoveredFolder[] = "recovered";
constexpr int kRecoveredNames = 100;
// A replace that fails is tried again this many times, waiting twice as long each time from
// 10 ms (630 ms in all): a scanner or an indexer that has the old file open lets go within
// moments. The copy into the recovered folder is tried once.
constexpr int kReplaceRetries = 6;

// A hard disk's folder and its folder of pending writes, opened for one write (nothing is
// held open between writes, so that the player's folders stay free to move); null when there
// is none to use.
struct HardDiskFolders {
  std::shared_ptr<HostFolder> root, pending;
};
HardDiskFolders HardDiskOf(std::shared_ptr<HostFolder> root) {
  HardDiskFolders out;
  out.root = std::move(root);
  if (!out.root) return out;
  out.root->MakeFolder(kPendingFolder);
  out.pending = out.root->Folder(kPendingFolder);
  return out;
}
// The mounted hard disk's folder as its path leads now.
HardDiskFolders MountedHardDisk() {
  fs::path path;
  {
    MountState& m = mount();
    std::lock_guard lock(m.mutex);
    if (!m.mounted) return {};
    path = m.hardDisk;
  }
  return HardDiskOf(HostFolder::Open(path));
}

// Renames a temporary file of ours in folder. A host may report a rename as failed that
// happened (Wine does when it cannot name the file afterwards): the temporary file being gone
// from the folder says it did.
bool RenameOurs(const HostFolder& folder, const fs::path& from, const fs::path& to, bool replace) {
  return folder.Rename(from, to, replace) || folder.KindOf(from) == EntryKind::Missing;
}

// tries receives the renames tried.
bool ReplaceWithRetries(const HostFolder& folder, const fs::path& from, const fs::path& to, int& tries) {
  for (int attempt = 0;; ++attempt) {
    tries = attempt + 1;
    if (RenameOurs(folder, from, to, true)) return true;
    if (attempt == kReplaceRetries) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
  }
}

// ---- Staged copies

// A copy made beside the file it is to replace, then renamed over it, is noted in the folder
// of pending writes of the hard disk its folder was reached from while it exists: the folders
// below the hard disk's that lead to it and its own name, one a line, in the host's own form
// of names. The note lies in the same folder as the copy (both are reached from the one
// hard-disk folder held open), so a mount of that folder finds it, whatever the hard disk's
// path has led to meanwhile. A run that ends
// before the copy is renamed or removed leaves the note, and the next mount removes the copy
// it names (RemoveStagedCopy). So does a copy that could not be removed (Wine removes by
// path, which another program may have pointed elsewhere meanwhile). Nothing but a noted
// copy is ever removed so: a file of the title's or the player's may have any name.
constexpr char kNoteExtension[] = ".staged";
// A note is a few names long; a larger file in its place is none of ours.
constexpr uint64_t kMaxNote = 64 * 1024;

class StagedCopy {
 public:
  // A copy for base in folder, not yet made, which was reached from (or is) hardDisk.root.
  // Its note goes into hardDisk.pending; without one the copy is not noted.
  StagedCopy(const HostFolder& folder, const fs::path& base, HardDiskFolders hardDisk)
      : folder_(folder), name_(TemporaryName(base)), hardDisk_(std::move(hardDisk)) {}
  ~StagedCopy();
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;

  // Makes the copy from source's bytes (or from bytes), flushed to the disk; false when it
  // cannot be written.
  bool Write(HostFile& source);
  bool Write(std::span<const uint8_t> bytes);
  // Renames the copy to target: over a file there (tried again a while), or only where
  // there is none. True when it landed.
  bool Land(const fs::path& target, bool replace);
  // The renames Land tried.
  int tries() const { return tries_; }

 private:
  std::unique_ptr<HostFile> Create();
  void Note();

  const HostFolder& folder_;
  fs::path name_;
  HardDiskFolders hardDisk_;  // the note lies in its folder of pending writes
  fs::path note_;             // the note, while there is one
  bool made_ = false, landed_ = false;
  int tries_ = 0;
};

void StagedCopy::Note() {
  if (!hardDisk_.root || !hardDisk_.pending) return;
  // The folder was reached from the hard disk's folder, so its path begins with that one's.
  const fs::path relative = folder_.path().lexically_relative(hardDisk_.root->path());
  if (relative.empty()) return;
  fs::path::string_type text;
  for (const fs::path& part : relative) {
    if (part == "..") return;
    if (part != ".") text += part.native() + fs::path::value_type('\n');
  }
  text += name_.native() + fs::path::value_type('\n');
  fs::path note = TemporaryName({});
  note.replace_extension(kNoteExtension);
  auto file = hardDisk_.pending->File(note, HostFile::Mode::CreateNew);
  if (!file) return;
  if (!file->WriteAt(0, text.data(), text.size() * sizeof(fs::path::value_type)) || !file->Sync()) {
    file.reset();
    hardDisk_.pending->Remove(note);
    return;
  }
  note_ = std::move(note);
}

std::unique_ptr<HostFile> StagedCopy::Create() {
  Note();  // before the copy exists
  auto file = folder_.File(name_, HostFile::Mode::CreateNew);
  made_ = file != nullptr;
  return file;
}

bool StagedCopy::Write(HostFile& source) {
  auto out = Create();
  if (!out) return false;
  std::vector<uint8_t> chunk(kCopyChunk);
  for (uint64_t at = 0;;) {
    const int64_t n = source.ReadAt(at, chunk.data(), chunk.size());
    if (n < 0 || (n > 0 && !out->WriteAt(at, chunk.data(), size_t(n)))) return false;
    if (n == 0) return out->Sync();
    at += uint64_t(n);
  }
}

bool StagedCopy::Write(std::span<const uint8_t> bytes) {
  auto out = Create();
  return out && out->WriteAt(0, bytes.data(), bytes.size()) && out->Sync();
}

bool StagedCopy::Land(const fs::path& target, bool replace) {
  tries_ = 1;
  landed_ = replace ? ReplaceWithRetries(folder_, name_, target, tries_) : RenameOurs(folder_, name_, target, false);
  return landed_;
}

StagedCopy::~StagedCopy() {
  if (made_ && !landed_) folder_.Remove(name_);
  // A copy still there keeps its note for the next mount.
  if (!note_.empty() && (!made_ || landed_ || folder_.KindOf(name_) == EntryKind::Missing))
    hardDisk_.pending->Remove(note_);
}

// Removes the copy a note of an earlier run names, when it is still there: a file with a
// name TemporaryName gives, reached from the hard disk's folder without following a link.
// False when it stays, or may still be there behind a link in the place of its folder.
bool RemoveStagedCopy(const std::shared_ptr<HostFolder>& hardDisk, const HostFolder& pending, const fs::path& note) {
  auto file = pending.File(note, HostFile::Mode::Read);
  if (!file) return true;
  const uint64_t size = file->Size();
  if (size > kMaxNote || size % sizeof(fs::path::value_type)) return true;
  fs::path::string_type text(size_t(size / sizeof(fs::path::value_type)), fs::path::value_type(0));
  if (file->ReadAt(0, text.data(), size_t(size)) != int64_t(size)) return true;
  file.reset();
  std::vector<fs::path> names;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(fs::path::value_type('\n'), at);
    if (end == fs::path::string_type::npos) end = text.size();
    names.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (names.empty() || !IsTemporaryName(names.back())) return true;
  const fs::path name = names.back();
  names.pop_back();
  std::shared_ptr<HostFolder> folder = hardDisk;
  for (const fs::path& part : names) {
    EntryKind kind;
    std::shared_ptr<HostFolder> next = folder->Folder(part, &kind);
    // A folder on the way that a link stands in for now may come back: the note waits for it.
    if (!next) return kind != EntryKind::Link && kind != EntryKind::Unknown;
    folder = std::move(next);
  }
  if (folder->KindOf(name) != EntryKind::File) return true;
  log::Print(log::kInfo, "files: removing %s, a copy left unfinished by an earlier run",
             shell::PathText(folder->path() / name).c_str());
  if (folder->Remove(name)) return true;
  log::Print(log::kError, "files: cannot remove %s; it is left in place", shell::PathText(folder->path() / name).c_str());
  return false;
}

// The commits of this thread while a CommitWatch lives.
thread_local CommitWatch* t_commitWatch = nullptr;

// The temporary file that stands for a hard-disk file while handles with write access
// (or a creating open) are alive. The last reference commits it.
class PendingWrite : public kernel::File::Backend {
 public:
  PendingWrite(std::shared_ptr<HostFolder> folder, fs::path name, HardDiskFolders hardDisk, fs::path tempName,
               std::unique_ptr<HostFile> temp, bool dirty)
      : folder_(std::move(folder)), name_(std::move(name)), hardDisk_(std::move(hardDisk)),
        tempName_(std::move(tempName)), temp_(std::move(temp)), dirty_(dirty) {}
  ~PendingWrite() override;

  int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
    std::lock_guard lock(mutex_);
    return temp_ ? temp_->ReadAt(offset, data, size) : -1;
  }
  bool WriteAt(uint64_t offset, const void* data, size_t size) override {
    std::lock_guard lock(mutex_);
    if (!temp_ || !temp_->WriteAt(offset, data, size)) return false;
    dirty_ = true;
    return true;
  }
  uint64_t Size() override {
    std::lock_guard lock(mutex_);
    return temp_ ? temp_->Size() : 0;
  }
  // Empties the file (a truncating open while it is pending).
  bool Truncate() {
    std::lock_guard lock(mutex_);
    if (!temp_ || !temp_->Truncate()) return false;
    dirty_ = true;
    return true;
  }
  fs::path target() const { return folder_->path() / name_; }
  bool Abandon() override {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    return true;
  }

 private:
  uint32_t Commit();
  fs::path Recover();

  std::shared_ptr<HostFolder> folder_;  // where the file lands, held open
  fs::path name_;
  HardDiskFolders hardDisk_;
  fs::path tempName_;  // in hardDisk_.pending
  std::mutex mutex_;
  std::unique_ptr<HostFile> temp_;
  bool dirty_;
  bool abandoned_ = false;  // the file stays as it was
};

struct PendingRegistry {
  std::recursive_mutex mutex;
  std::map<fs::path::string_type, std::weak_ptr<PendingWrite>> pending;  // by PendingKey
};

// Two spellings of one file differ at most in ASCII case (names are found ignoring case).
fs::path::string_type PendingKey(const fs::path& path) {
  fs::path::string_type key = path.native();
  for (auto& ch : key)
    if (ch >= 'a' && ch <= 'z') ch = fs::path::value_type(ch - 'a' + 'A');
  return key;
}
PendingRegistry& registry() {
  static PendingRegistry* r = new PendingRegistry;
  return *r;
}

}  // namespace
}  // namespace files

namespace kernel {

bool File::AbandonWrites() {
  // Under the registry's mutex, so that no open takes a share of the write meanwhile.
  std::lock_guard lock(files::registry().mutex);
  return backend_.use_count() == 1 && backend_->Abandon();
}

}  // namespace kernel

namespace files {
namespace {

PendingWrite::~PendingWrite() {
  // Committed under the registry's mutex, so that an open of the same path waits for the
  // new contents instead of starting a second temporary file over this one.
  std::lock_guard lock(registry().mutex);
  auto it = registry().pending.find(PendingKey(target()));
  if (it != registry().pending.end() && it->second.expired()) registry().pending.erase(it);
  const uint32_t status = Commit();
  if (t_commitWatch) t_commitWatch->Note(status);
}

uint32_t PendingWrite::Commit() {
  if (!temp_ || !dirty_ || abandoned_) {
    temp_.reset();
    hardDisk_.pending->Remove(tempName_);
    return kStatusSuccess;
  }
  bool written = false;
  int tries = 0;
  {
    // Noted beside the temporary file: in the hard disk the target's folder was reached from.
    StagedCopy copy(*folder_, name_, hardDisk_);
    written = copy.Write(*temp_);
    if (written && copy.Land(name_, true)) {
      temp_.reset();
      hardDisk_.pending->Remove(tempName_);
      return kStatusSuccess;
    }
    tries = copy.tries();
  }
  // The new contents are never dropped: they go where the player can find them.
  const fs::path kept = Recover();
  const std::string why = written ? "it cannot be replaced, tried " + std::to_string(tries) + " times"
                                  : std::string("it cannot be written there");
  log::Print(log::kError, "files: cannot write %s (%s); the previous file is kept, the new contents are in %s",
             shell::PathText(target()).c_str(), why.c_str(), shell::PathText(kept).c_str());
  return written ? kStatusAccessDenied : kStatusDiskFull;
}

fs::path PendingWrite::Recover() {
  const fs::path here = hardDisk_.pending->path() / tempName_;
  // The hard disk's folder as it is now: the player may have moved it and left a link in its
  // place since the file was opened, and where the folder opened then no longer stands where
  // its path leads, a host that tells entries by their paths (Wine) refuses every rename in
  // it. The folder itself may lead anywhere the player chose.
  HardDiskFolders now = MountedHardDisk();
  if (!now.root) now = hardDisk_;
  if (!now.root) return here;
  std::shared_ptr<HostFolder> folder = OwnFolder(*now.root, kRecoveredFolder);
  if (!folder) return here;
  fs::path name;
  for (int n = 0; n < kRecoveredNames && name.empty(); ++n) {
    fs::path candidate = name_;
    if (n) candidate += "." + std::to_string(n);
    if (folder->KindOf(candidate) == EntryKind::Missing) name = std::move(candidate);
  }
  if (name.empty()) return here;
  // One copy: one that cannot land is not followed by another, however many names are free.
  StagedCopy copy(*folder, name, now);
  if (!copy.Write(*temp_) || !copy.Land(name, false)) return here;
  temp_.reset();
  hardDisk_.pending->Remove(tempName_);
  return folder->path() / name;
}

class HostBackend : public kernel::File::Backend {
 public:
  explicit HostBackend(std::unique_ptr<HostFile> file) : file_(std::move(file)) {}
  int64_t ReadAt(uint64_t offset, void* data, size_t size) override { return file_->ReadAt(offset, data, size); }
  uint64_t Size() override { return file_->Size(); }

 private:
  std::unique_ptr<HostFile> file_;
};

class DiscBackend : public kernel::File::Backend {
 public:
  DiscBackend(std::shared_ptr<DiscImage> image, DiscEntry entry)
      : image_(std::move(image)), entry_(std::move(entry)) {}
  int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
    return int64_t(image_->Read(entry_, offset, data, size));
  }
  uint64_t Size() override { return entry_.size; }
  bool Holds(uint64_t offset, uint64_t size) override { return image_->Holds(entry_, offset, size); }

 private:
  std::shared_ptr<DiscImage> image_;
  DiscEntry entry_;
};

// Starts a pending write for the entry r names, empty or holding a copy of the file there.
std::shared_ptr<PendingWrite> StartPendingWrite(const Resolved& r, bool copyExisting, uint32_t& status) {
  status = kStatusAccessDenied;
  // In the hard disk the entry was reached from, which the hard disk's path may no longer
  // lead to.
  HardDiskFolders hardDisk = HardDiskOf(r.hardDisk);
  if (!hardDisk.pending) {
    log::Print(log::kError, "files: cannot write %s: the hard disk has no folder of pending writes to use",
               shell::PathText(r.host).c_str());
    return nullptr;
  }
  const fs::path tempName = TemporaryName({});
  auto temp = hardDisk.pending->File(tempName, HostFile::Mode::CreateNew);
  if (!temp) {
    log::Print(log::kError, "files: cannot create %s", shell::PathText(hardDisk.pending->path() / tempName).c_str());
    return nullptr;
  }
  auto drop = [&](uint32_t why) {
    status = why;
    temp.reset();
    hardDisk.pending->Remove(tempName);
    return nullptr;
  };
  if (copyExisting) {
    auto source = r.folder->File(r.name, HostFile::Mode::Read);
    if (!source) return drop(kStatusAccessDenied);
    std::vector<uint8_t> chunk(kCopyChunk);
    for (uint64_t at = 0;;) {
      const int64_t n = source->ReadAt(at, chunk.data(), chunk.size());
      if (n < 0) return drop(kStatusUnsuccessful);
      if (n > 0 && !temp->WriteAt(at, chunk.data(), size_t(n))) return drop(kStatusDiskFull);
      if (n == 0) break;
      at += uint64_t(n);
    }
  }
  status = kStatusSuccess;
  // A new or emptied file must land even when nothing is written into it.
  auto pending = std::make_shared<PendingWrite>(r.folder, r.name, std::move(hardDisk), tempName, std::move(temp),
                                                !copyExisting);
  registry().pending[PendingKey(r.host)] = pending;
  return pending;
}

OpenResult OpenHost(const Resolved& r, bool write, uint32_t disposition) {
  OpenResult out;
  const bool creates = disposition == kCreateNew || disposition == kCreateAlways || disposition == kOpenAlways;
  const bool truncates = disposition == kCreateAlways || disposition == kTruncateExisting;
  if (r.redirected) {
    // Files the title profile chose in place of disc files are read-only media.
    bool notFound = false;
    auto file = HostFile::Open(r.host, HostFile::Mode::Read, &notFound);
    out.existed = file || !notFound;
    if (out.existed && disposition == kCreateNew)
      out.status = kStatusCollision;
    else if (!out.existed)
      out.status = creates ? kStatusAccessDenied : kStatusNotFound;
    else if (write || truncates || !file)
      out.status = kStatusAccessDenied;
    else
      out.status = kStatusSuccess;
    if (out.status == kStatusSuccess)
      out.file = std::make_shared<kernel::File>(r.objectPath, false, std::make_shared<HostBackend>(std::move(file)));
    return out;
  }
  // A path whose last pending write is being committed right now is opened after that
  // commit, so that it sees the new contents and does not start a temporary file over the
  // one being renamed.
  std::unique_lock lock(registry().mutex, std::defer_lock);
  std::shared_ptr<PendingWrite> pending;
  if (r.writable) {
    lock.lock();
    for (;;) {
      auto it = registry().pending.find(PendingKey(r.host));
      if (it == registry().pending.end()) break;
      pending = it->second.lock();
      if (pending) break;
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
    }
  }
  // What the file is now: on the hard disk a commit may have replaced it since the path was
  // resolved; the disc does not change while it is mounted, and what its listing says stands.
  EntryKind entry = r.entry;
  if (!pending && r.writable && r.folder && !r.name.empty()) entry = r.folder->KindOf(r.name);
  const bool exists = pending || entry != EntryKind::Missing;
  out.existed = exists;
  if (!pending && entry == EntryKind::Folder) {
    out.status = kStatusIsADirectory;
    return out;
  }
  if (!exists && !r.folder) {
    out.status = kStatusPathNotFound;
    return out;
  }
  if (exists && disposition == kCreateNew) {
    out.status = kStatusCollision;
    return out;
  }
  if (!exists && !creates) {
    out.status = kStatusNotFound;
    return out;
  }
  auto readOnly = [&]() {
    auto file = r.folder->File(r.name, HostFile::Mode::Read);
    if (!file) {
      out.status = kStatusAccessDenied;
      return out;
    }
    out.file = std::make_shared<kernel::File>(r.objectPath, false, std::make_shared<HostBackend>(std::move(file)));
    out.status = kStatusSuccess;
    return out;
  };
  if (!r.writable) {
    // The disc, as a folder, is read-only media.
    if (write || !exists || truncates) {
      out.status = kStatusAccessDenied;
      return out;
    }
    return readOnly();
  }
  if (pending) {
    if (truncates && !pending->Truncate()) {
      out.status = kStatusAccessDenied;
      return out;
    }
  } else if (write || !exists || truncates) {
    pending = StartPendingWrite(r, exists && !truncates, out.status);
    if (!pending) return out;
  } else {
    return readOnly();
  }
  out.file = std::make_shared<kernel::File>(r.objectPath, write, std::move(pending));
  out.status = kStatusSuccess;
  return out;
}

OpenResult OpenDisc(const Resolved& r, const std::shared_ptr<DiscImage>& image, bool write, uint32_t disposition) {
  OpenResult out;
  std::optional<DiscEntry> entry = image->Lookup(r.components);
  out.existed = entry.has_value();
  if (!entry) {
    out.status = (disposition == kOpenExisting || disposition == kTruncateExisting) ? kStatusNotFound
                                                                                     : kStatusAccessDenied;
    return out;
  }
  if (entry->IsDirectory()) {
    out.status = kStatusIsADirectory;
    return out;
  }
  if (disposition == kCreateNew) {
    out.status = kStatusCollision;
    return out;
  }
  if (write || disposition == kCreateAlways || disposition == kTruncateExisting) {
    out.status = kStatusAccessDenied;
    return out;
  }
  out.file = std::make_shared<kernel::File>(r.objectPath, false, std::make_shared<DiscBackend>(image, *entry));
  out.status = kStatusSuccess;
  return out;
}

// ---- Background reads

struct ReadJob {
  std::shared_ptr<kernel::File> file;
  uint64_t offset;
  uint32_t length;
  ReadPiece piece;
  ReadDone done;
};
struct ReadQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<ReadJob> jobs;
  bool started = false;
};
ReadQueue& readQueue() {
  static ReadQueue* q = new ReadQueue;
  return *q;
}

void ReaderThread() {
  ReadQueue& q = readQueue();
  for (;;) {
    ReadJob job;
    {
      std::unique_lock lock(q.mutex);
      q.ready.wait(lock, [&] { return !q.jobs.empty(); });
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
    }
    // The length is the guest's to choose: the host buffer is one piece, whatever it asks.
    std::vector<uint8_t> chunk(std::min(job.length, kReadPiece));
    uint32_t done = 0, status = kStatusSuccess;
    while (done < job.length) {
      const uint32_t want = std::min(job.length - done, kReadPiece);
      uint32_t got = 0;
      status = job.file->ReadAt(job.offset + done, chunk.data(), want, got);
      if (status == kStatusSuccess && got) status = job.piece(done, std::span<const uint8_t>(chunk.data(), got));
      if (status != kStatusSuccess) break;
      done += got;
      if (got < want) break;
    }
    job.done(status, done);
  }
}

}  // namespace

bool RemoveTree(const HostFolder& folder, const fs::path& name) {
  const EntryKind kind = folder.KindOf(name);
  if (kind == EntryKind::Missing) return true;
  bool removed = true;
  if (kind == EntryKind::Folder) {
    // Emptied through its own handle: a link put in its place meanwhile is not followed, and
    // is removed itself below.
    if (std::shared_ptr<HostFolder> inner = folder.Folder(name))
      for (const fs::path& entry : inner->List()) removed = RemoveTree(*inner, entry) && removed;
  }
  if (folder.Remove(name)) return removed;
  if (removed)
    log::Print(log::kError, "files: cannot remove %s; it is left in place", shell::PathText(folder.path() / name).c_str());
  return false;
}

bool RemoveTree(const fs::path& path) {
  std::shared_ptr<HostFolder> parent = HostFolder::Open(path.parent_path());
  return parent ? RemoveTree(*parent, path.filename()) : KindOf(path) == EntryKind::Missing;
}

bool IsTemporaryName(const fs::path& name, bool bare) {
  const fs::path::string_type& s = name.native();
  static constexpr char kSuffix[] = ".partial";
  constexpr size_t kSuffixSize = sizeof kSuffix - 1;
  if (s.size() <= kSuffixSize || !std::equal(kSuffix, kSuffix + kSuffixSize, s.end() - kSuffixSize)) return false;
  size_t at = s.size() - kSuffixSize;
  // Steps back over a run of digits; false when there is none.
  auto digits = [&] {
    const size_t end = at;
    while (at > 0 && s[at - 1] >= '0' && s[at - 1] <= '9') --at;
    return at < end;
  };
  if (!digits() || at == 0 || s[at - 1] != '-') return false;
  --at;
  if (!digits()) return false;
  return bare ? at == 0 : at >= 2 && s[at - 1] == '.';
}

fs::path TemporaryName(const fs::path& base) {
  static std::atomic<uint64_t> counter{0};
  fs::path name = base;
  if (!name.empty()) name += ".";
  name += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
          std::to_string(counter++) + ".partial";
  return name;
}

fs::path HostComponent(const std::string& component) {
#ifdef _WIN32
  std::wstring wide;
  for (unsigned char ch : component) wide.push_back(wchar_t(ch));
  return fs::path(wide);
#else
  std::string utf8;
  for (unsigned char ch : component) {
    if (ch < 0x80) {
      utf8.push_back(char(ch));
    } else {
      utf8.push_back(char(0xC0 | (ch >> 6)));
      utf8.push_back(char(0x80 | (ch & 0x3F)));
    }
  }
  return fs::path(utf8);
#endif
}

std::string GuestComponent(const fs::path& hostName) {
  std::string out;
#ifdef _WIN32
  for (wchar_t ch : hostName.native()) out.push_back(ch < 0x100 ? char(ch) : '?');
#else
  const std::string& s = hostName.native();
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch < 0x80) {
      out.push_back(char(ch));
    } else if ((ch == 0xC2 || ch == 0xC3) && i + 1 < s.size()) {
      out.push_back(char(((ch & 0x03) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F)));
    } else {
      out.push_back('?');
    }
  }
#endif
  return out;
}

CommitWatch::CommitWatch() : outer_(t_commitWatch) { t_commitWatch = this; }
CommitWatch::~CommitWatch() { t_commitWatch = outer_; }
CommitWatch* CommitWatch::Current() { return t_commitWatch; }

bool WriteFileAtomically(const HostFolder& folder, const fs::path& name, std::span<const uint8_t> bytes,
                         std::shared_ptr<HostFolder> hardDisk) {
  StagedCopy copy(folder, name, HardDiskOf(std::move(hardDisk)));
  return copy.Write(bytes) && copy.Land(name, true);
}

fs::path HardDiskFolder(const fs::path& exeDirectory, int instance) {
  return exeDirectory / (instance >= 2 ? "hdd" + std::to_string(instance) : std::string("hdd"));
}

bool ReadDiscImageFile(const std::filesystem::path& image, const std::string& name,
                       std::vector<uint8_t>& bytes, std::string* reason) {
  bytes.clear();
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  auto file = HostFile::Open(image, HostFile::Mode::Read);
  if (!file) {
    log::Print(log::kError, "files: cannot open %s", shell::PathText(image).c_str());
    return fail("it cannot be opened");
  }
  // An image that ends before the place of its volume descriptor is one cut short (a copy that
  // stopped early), whatever its first bytes hold.
  const uint64_t size = file->Size();
  if (size < uint64_t(kVolumeDescriptorSector + 1) * kDiscSectorSize) {
    log::Print(log::kError, "files: %s is cut short: it ends before its volume descriptor (%llu bytes)",
               shell::PathText(image).c_str(), static_cast<unsigned long long>(size));
    return fail("it is cut short");
  }
  std::string error;
  auto disc = DiscImage::Open(std::make_unique<HostFileSource>(std::move(file)), &error);
  if (!disc) {
    log::Print(log::kError, "files: %s is not a disc image: %s", shell::PathText(image).c_str(),
               error.c_str());
    return fail("it has no volume descriptor of the console's discs");
  }
  if (!disc->Holds(disc->root())) {
    log::Print(log::kError, "files: %s is cut short: its root folder lies past its end", shell::PathText(image).c_str());
    return fail("it is cut short");
  }
  auto entry = disc->Find(disc->root(), name);
  if (!entry || entry->IsDirectory()) {
    log::Print(log::kError, "files: %s holds no %s", shell::PathText(image).c_str(), name.c_str());
    return fail("it holds no " + name);
  }
  if (entry->size > kMaxDiscRootFile) {
    log::Print(log::kError, "files: %s: %s is too large (%u bytes)", shell::PathText(image).c_str(),
               name.c_str(), entry->size);
    return fail("its " + name + " is too large");
  }
  bytes.resize(entry->size);
  if (!disc->Holds(*entry) || disc->Read(*entry, 0, bytes.data(), bytes.size()) != bytes.size()) {
    log::Print(log::kError, "files: %s: %s is cut short", shell::PathText(image).c_str(), name.c_str());
    bytes.clear();
    return fail("it is cut short");
  }
  return true;
}

bool Mount(const MountOptions& options) {
  std::shared_ptr<DiscImage> image;
  fs::path discFolder;
  std::error_code ec;
  if (fs::is_directory(options.disc, ec)) {
    discFolder = options.disc;
  } else {
    auto file = HostFile::Open(options.disc, HostFile::Mode::Read);
    if (!file) {
      log::Print(log::kError, "files: cannot open the disc %s", shell::PathText(options.disc).c_str());
      return false;
    }
    std::string error;
    image = DiscImage::Open(std::make_unique<HostFileSource>(std::move(file)), &error);
    if (!image) {
      log::Print(log::kError, "files: %s is not a disc image: %s", shell::PathText(options.disc).c_str(), error.c_str());
      return false;
    }
    // An image cut short (a copy that stopped early) still mounts: the title reads what it
    // holds, and its reads past the end come back short, as from a damaged disc. The log says
    // once what is missing, before anything the title makes of it.
    if (const DiscImage::PastTheEnd lost = image->EntriesPastTheEnd(); lost.count != 0) {
      std::string first;
      for (unsigned char ch : lost.first) first.push_back(ch >= 0x20 && ch < 0x7F ? char(ch) : '?');
      if (lost.count == 1)
        log::Print(log::kError, "files: %s is cut short: 1 file lies past its end, %s",
                   shell::PathText(options.disc).c_str(), first.c_str());
      else
        log::Print(log::kError, "files: %s is cut short: %llu files lie past its end, the first %s",
                   shell::PathText(options.disc).c_str(), static_cast<unsigned long long>(lost.count), first.c_str());
      runtime::NoteDamagedFiles("the disc image " + shell::PathText(options.disc.filename()) + " is cut short");
    }
  }
  // The hard-disk folder itself may lead anywhere the player chose; below it, the folders the
  // program makes and uses are never links (OwnFolder).
  fs::create_directories(options.hardDisk, ec);
  std::shared_ptr<HostFolder> hardDisk = HostFolder::Open(options.hardDisk);
  if (!hardDisk) {
    log::Print(log::kError, "files: cannot create the hard-disk folder %s", shell::PathText(options.hardDisk).c_str());
    return false;
  }
  std::shared_ptr<HostFolder> partition1;
  for (int p = 1; p <= 5; ++p) {
    std::shared_ptr<HostFolder> partition = OwnFolder(*hardDisk, "Partition" + std::to_string(p));
    if (p == 1) partition1 = std::move(partition);
  }
  // What an earlier run left unfinished never replaced its file: it goes, and so do the
  // copies it staged beside the files it was replacing.
  std::shared_ptr<HostFolder> pending = OwnFolder(*hardDisk, kPendingFolder);
  if (pending) {
    for (const fs::path& leftover : pending->List()) {
      if (leftover.extension() == kNoteExtension && pending->KindOf(leftover) == EntryKind::File) {
        if (RemoveStagedCopy(hardDisk, *pending, leftover)) pending->Remove(leftover);
        continue;
      }
      log::Print(log::kInfo, "files: removing %s, a write left unfinished by an earlier run",
                 shell::PathText(pending->path() / leftover).c_str());
      RemoveTree(*pending, leftover);
    }
  }
  // The folder of recovered files is made when a file first needs it; a link in its place is
  // said at once all the same.
  if (hardDisk->KindOf(kRecoveredFolder) == EntryKind::Link) LogLeftAlone(hardDisk->path() / kRecoveredFolder);
  char id[16];
  std::snprintf(id, sizeof id, "%08X", options.titleId);
  if (partition1) {
    for (const char* kind : {"TDATA", "UDATA"})
      if (std::shared_ptr<HostFolder> data = OwnFolder(*partition1, kind)) OwnFolder(*data, id);
  }
  {
    MountState& m = mount();
    std::lock_guard lock(m.mutex);
    m.image = std::move(image);
    m.discFolder = discFolder;
    m.discListings = std::make_shared<DiscListings>();
    m.discRoot = discFolder.empty() ? nullptr : HostFolder::Open(discFolder);
    m.hardDisk = options.hardDisk;
    m.mounted = true;
  }
  const std::string titleData = std::string("\\Device\\Harddisk0\\Partition1\\TDATA\\") + id;
  const std::string userData = std::string("\\Device\\Harddisk0\\Partition1\\UDATA\\") + id;
  CreateSymbolicLink("\\??\\D:", "\\Device\\CdRom0");
  CreateSymbolicLink("\\??\\T:", titleData);
  CreateSymbolicLink("\\??\\U:", userData);
  log::Print(log::kInfo, "files: disc %s (%s), hard disk %s", shell::PathText(options.disc).c_str(),
             discFolder.empty() ? "image" : "folder", shell::PathText(options.hardDisk).c_str());
  return true;
}

void Unmount() {
  {
    MountState& m = mount();
    std::lock_guard lock(m.mutex);
    m.mounted = false;
    m.image.reset();
    m.discFolder.clear();
    m.discListings.reset();
    m.discRoot.reset();
    m.hardDisk.clear();
    m.redirect = nullptr;
  }
  std::lock_guard lock(links().mutex);
  links().links.clear();
}

fs::path PartitionFolder(int partition) {
  MountState& m = mount();
  std::lock_guard lock(m.mutex);
  if (!m.mounted || partition < 1 || partition > 7) return {};
  return m.hardDisk / ("Partition" + std::to_string(partition));
}

std::shared_ptr<DiscImage> MountedDiscImage() {
  MountState& m = mount();
  std::lock_guard lock(m.mutex);
  return m.image;
}

void SetDiscPathRedirect(DiscPathRedirect hook) {
  MountState& m = mount();
  std::lock_guard lock(m.mutex);
  m.redirect = std::move(hook);
}

namespace {

// A link name in its map form: "\??\X:" upper-cased; empty when it is not a drive link.
std::string LinkKey(const std::string& name, std::string* reason) {
  std::optional<ObjectPath> p = ParseGuestPath(name, reason);
  if (!p || p->root.compare(0, 4, "\\??\\") != 0 || !p->components.empty()) {
    if (reason && p) *reason = "not a drive link";
    return {};
  }
  return p->root;
}

}  // namespace

uint32_t CreateSymbolicLink(const std::string& name, const std::string& target) {
  std::string reason;
  const std::string key = LinkKey(name, &reason);
  std::string cleanTarget = target;
  for (char& ch : cleanTarget)
    if (ch == '/') ch = '\\';
  if (key.empty()) {
    log::Print(log::kError, "files: link %s refused: %s", name.c_str(), reason.c_str());
    return kStatusInvalidParameter;
  }
  // The target is checked when a path goes through it; an unusable one fails there.
  const std::string upperTarget = UpperAscii(cleanTarget);
  {
    std::lock_guard lock(links().mutex);
    links().links[key] = std::make_shared<kernel::Link>(key, upperTarget);
  }
  log::Print(log::kInfo, "files: link %s -> %s", key.c_str(), upperTarget.c_str());
  return kStatusSuccess;
}

uint32_t DeleteSymbolicLink(const std::string& name) {
  const std::string key = LinkKey(name, nullptr);
  std::lock_guard lock(links().mutex);
  return links().links.erase(key) ? kStatusSuccess : kStatusNotFound;
}

std::string LinkTarget(const std::string& name) {
  const std::string key = LinkKey(name, nullptr);
  std::lock_guard lock(links().mutex);
  auto it = links().links.find(key);
  return it == links().links.end() ? std::string() : it->second->target();
}

uint32_t ResolvePath(const std::string& guestPath, Resolved& out) {
  out = Resolved{};
  std::string reason;
  std::optional<ObjectPath> p = ParseGuestPath(guestPath, &reason);
  auto refuse = [&](const char* why) {
    log::Print(log::kInfo, "files: path \"%s\" refused: %s", guestPath.c_str(), why);
    return kStatusNotFound;
  };
  if (!p) return refuse(reason.c_str());
  for (int hop = 0; p->root.compare(0, 4, "\\??\\") == 0; ++hop) {
    if (hop == kMaxLinkHops) return refuse("too many links");
    std::string target;
    {
      std::lock_guard lock(links().mutex);
      auto it = links().links.find(p->root);
      if (it != links().links.end()) target = it->second->target();
    }
    if (target.empty()) return refuse("no such drive");
    std::optional<ObjectPath> t = ParseGuestPath(target, &reason);
    if (!t) return refuse(("bad link target: " + reason).c_str());
    t->components.insert(t->components.end(), p->components.begin(), p->components.end());
    p = std::move(t);
  }
  const DeviceRoot device = ParseDeviceRoot(p->root);
  if (device.device == Device::None) return refuse("no such device");
  out.device = device.device;
  out.partition = device.partition;
  out.components = p->components;
  out.objectPath = Join(p->root, p->components);

  fs::path basePath;
  DiscPathRedirect redirect;
  bool image = false;
  fs::path partition;  // on the hard disk: the partition's own folder, which may not be a link either
  std::shared_ptr<DiscListings> listings;  // on the disc
  std::shared_ptr<HostFolder> discRoot;
  {
    MountState& m = mount();
    std::lock_guard lock(m.mutex);
    if (!m.mounted) return refuse("nothing is mounted");
    if (device.device == Device::CdRom) {
      redirect = m.redirect;
      image = m.image != nullptr;
      basePath = m.discFolder;
      listings = m.discListings;
      discRoot = m.discRoot;
    } else {
      basePath = m.hardDisk;
      partition = "Partition" + std::to_string(device.partition);
      out.writable = true;
    }
  }
  if (device.device == Device::CdRom) {
    // The hook runs without our locks: it may look at the file system itself.
    if (redirect) {
      std::wstring host = redirect(out.components);
      if (!host.empty()) {
        out.kind = Resolved::Kind::Host;
        out.host = fs::path(host);
        out.redirected = true;
        return kStatusSuccess;
      }
    }
    if (image) {
      out.kind = Resolved::Kind::DiscImage;
      return kStatusSuccess;
    }
  }
  out.kind = Resolved::Kind::Host;
  // Each folder on the way is opened from the one before, and a link is refused at every
  // step: the file is then opened from the last folder, whatever becomes of the path.
  std::shared_ptr<HostFolder> base = discRoot ? discRoot : HostFolder::Open(basePath);
  if (base && !partition.empty()) {
    out.hardDisk = base;
    EntryKind kind;
    base = base->Folder(partition, &kind);
    if (!base && kind == EntryKind::Link) return refuse("a host link inside its folder");
    basePath /= partition;
  }
  if (!base) return refuse("its device's folder cannot be opened");
  out.host = basePath;
  const std::vector<std::string>& names = out.components;
  if (names.empty()) {
    out.folder = base;
    out.entry = EntryKind::Folder;
    return kStatusSuccess;
  }
  std::shared_ptr<HostFolder> folder = base;
  for (size_t i = 0; i < names.size(); ++i) {
    EntryKind kind;
    const fs::path name = FindEntry(*folder, names[i], kind, listings.get());
    out.host /= name;
    if (kind == EntryKind::Link) return refuse("a host link inside its folder");
    if (kind == EntryKind::Unknown) return refuse("the host cannot look at it");
    if (i + 1 == names.size()) {
      out.folder = std::move(folder);
      out.name = name;
      out.entry = kind;
      return kStatusSuccess;
    }
    std::shared_ptr<HostFolder> next = kind == EntryKind::Folder ? folder->Folder(name, &kind) : nullptr;
    if (!next && kind == EntryKind::Link) return refuse("a host link inside its folder");
    if (!next) {
      // A folder on the way is missing (or is no folder): nothing below it exists.
      for (size_t j = i + 1; j < names.size(); ++j) out.host /= HostComponent(names[j]);
      return kStatusSuccess;
    }
    folder = std::move(next);
  }
  return kStatusSuccess;
}

OpenResult OpenFile(const std::string& guestPath, bool write, uint32_t disposition) {
  OpenResult out;
  if (disposition < kCreateNew || disposition > kTruncateExisting) {
    out.status = kStatusInvalidParameter;
    return out;
  }
  Resolved r;
  out.status = ResolvePath(guestPath, r);
  if (out.status != kStatusSuccess) return out;
  if (r.kind == Resolved::Kind::DiscImage) {
    std::shared_ptr<DiscImage> image = MountedDiscImage();
    if (!image) {
      out.status = kStatusNotFound;
      return out;
    }
    return OpenDisc(r, image, write, disposition);
  }
  return OpenHost(r, write, disposition);
}

uint32_t ReadWholeFile(const std::string& guestPath, std::vector<uint8_t>& out) {
  out.clear();
  OpenResult opened = OpenFile(guestPath, false, kOpenExisting);
  if (opened.status != kStatusSuccess) return opened.status;
  const uint64_t size = opened.file->Size();
  if (size > kMaxWholeFile) return kStatusUnsuccessful;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  uint32_t done = 0;
  const uint32_t status = opened.file->ReadAt(0, bytes.data(), uint32_t(size), done);
  if (status != kStatusSuccess) return status;
  if (done != size) return kStatusEndOfFile;
  out = std::move(bytes);
  return kStatusSuccess;
}

uint32_t CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  OpenResult source = OpenFile(from, false, kOpenExisting);
  if (source.status != kStatusSuccess) return source.status;
  OpenResult target = OpenFile(to, true, failIfExists ? kCreateNew : kCreateAlways);
  if (target.status != kStatusSuccess) return target.status;
  // A copy that fails part way leaves the file as it was. A source that ends before its size
  // (a disc image cut short) is a failed read.
  auto fail = [&](uint32_t status) {
    target.file->AbandonWrites();
    return status;
  };
  std::vector<uint8_t> chunk(kCopyChunk);
  const uint64_t size = source.file->Size();
  for (uint64_t at = 0;;) {
    uint32_t got = 0, put = 0;
    uint32_t status = source.file->ReadAt(at, chunk.data(), uint32_t(chunk.size()), got);
    if (status != kStatusSuccess) return fail(status);
    if (got == 0) {
      if (at < size) return fail(kStatusEndOfFile);
      break;
    }
    status = target.file->WriteAt(at, chunk.data(), got, put);
    if (status != kStatusSuccess) return fail(status);
    at += got;
  }
  // The copy lands as its handle closes; one that cannot land is this call's failure.
  CommitWatch watch;
  target.file.reset();
  return watch.status();
}

uint32_t QueryFreeSpace(const std::string& guestPath, uint64_t& available, uint64_t& total) {
  available = total = 0;
  Resolved r;
  const uint32_t status = ResolvePath(guestPath, r);
  if (status != kStatusSuccess) return status;
  if (!r.writable) return kStatusSuccess;  // read-only media: nothing free
  std::error_code ec;
  fs::path at = r.host;
  while (!fs::is_directory(at, ec) && at.has_parent_path() && at.parent_path() != at) at = at.parent_path();
  const fs::space_info space = fs::space(at, ec);
  if (ec) return kStatusUnsuccessful;
  available = space.available;
  total = space.capacity;
  return kStatusSuccess;
}

void ReadAsync(std::shared_ptr<kernel::File> file, uint64_t offset, uint32_t length, ReadPiece piece,
               ReadDone done) {
  ReadQueue& q = readQueue();
  std::lock_guard lock(q.mutex);
  if (!q.started) {
    q.started = true;
    std::thread(ReaderThread).detach();
  }
  q.jobs.push_back({std::move(file), offset, length, std::move(piece), std::move(done)});
  q.ready.notify_one();
}

}  // namespace files
