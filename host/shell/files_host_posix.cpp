/*
 * Serves file, folder and lock operations on plain POSIX descriptors. Folder members accept one
 * plain name and resolve it with the *at calls against the folder's open descriptor, so they stay
 * on the same folder even if its path is renamed meanwhile. HostFile objects and HeldFile::Take
 * get their descriptors from OpenRegular, which leaves errno for the caller to interpret. Each
 * object owns the descriptor in handle_ and closes it in its destructor.
 */
#include "host/shell/files_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace files {

namespace {

// Opens a regular file; a FIFO or a device never blocks the open and is refused.
int OpenRegular(int at, const char* name, int flags) {
  // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer. The flag is cleared
  // again below, once the file is known to be regular.
  int fd = ::openat(at, name, flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may itself change errno. Callers test errno for a missing entry, and
    // EACCES never counts as one.
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int ModeFlags(HostFile::Mode mode) {
  // O_EXCL makes any mode but Read fail on a name already taken, even by a dangling link, so an
  // existing file is never opened for writing here.
  return mode == HostFile::Mode::Read ? O_RDONLY : (O_RDWR | O_CREAT | O_EXCL);
}

}  // namespace

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path, Mode mode, bool* notFound) {
  int fd = OpenRegular(AT_FDCWD, path.c_str(), ModeFlags(mode));
  // ENOTDIR means a parent in the path is not a folder, as in "a.txt/b" where a.txt is a file, so
  // the entry cannot exist either.
  if (notFound) *notFound = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (fd < 0) return nullptr;
  return std::unique_ptr<HostFile>(new HostFile(fd));
}

HostFile::~HostFile() { ::close(int(handle_)); }

// Returns fewer bytes than asked only at the end of the file: with 10 bytes in the file, offset 6
// and size 8, the first pread gives 4, the next gives 0, and the result is 4. An error gives -1
// even after some bytes were read.
int64_t HostFile::ReadAt(uint64_t offset, void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(int(handle_), static_cast<char*>(data) + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return int64_t(done);
}

bool HostFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(int(handle_), static_cast<const char*>(data) + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A zero count is treated as failure so the loop cannot spin. Earlier rounds may already have
    // written part of the data.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

uint64_t HostFile::Size() {
  struct stat st;
  return ::fstat(int(handle_), &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool HostFile::Truncate() { return ::ftruncate(int(handle_), 0) == 0; }

bool HostFile::Sync() { return ::fsync(int(handle_)) == 0; }

namespace {

EntryKind KindOfStat(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

EntryKind KindAt(int at, const char* name) {
  struct stat st;
  // Missing is kept apart from Unknown because Remove takes Missing as success.
  if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unknown;
  return KindOfStat(st);
}

// A plain name inside the folder: never empty, "." or "..", never with a separator.
bool PlainName(const std::filesystem::path& name) {
  const std::string& s = name.native();
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos;
}

}  // namespace

EntryKind KindOf(const std::filesystem::path& path) { return KindAt(AT_FDCWD, path.c_str()); }

// Follows a link in the last component, unlike Folder, which refuses one.
std::shared_ptr<HostFolder> HostFolder::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::shared_ptr<HostFolder>(new HostFolder(fd, path));
}

HostFolder::~HostFolder() { ::close(int(handle_)); }

EntryKind HostFolder::KindOf(const std::filesystem::path& name) const {
  if (!PlainName(name)) return EntryKind::Unknown;
  return KindAt(int(handle_), name.c_str());
}

std::vector<std::filesystem::path> HostFolder::List() const {
  std::vector<std::filesystem::path> out;
  // A descriptor of its own: the listing's position is not shared with anyone.
  const int fd = ::openat(int(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  DIR* dir = ::fdopendir(fd);
  // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
  if (!dir) {
    ::close(fd);
    return out;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  ::closedir(dir);
  return out;
}

std::shared_ptr<HostFolder> HostFolder::Folder(const std::filesystem::path& name, EntryKind* kind) const {
  if (kind) *kind = EntryKind::Unknown;
  if (!PlainName(name)) return nullptr;
  const int fd = ::openat(int(handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Found by a second lookup after the failed open, so kind can be Folder while the result is
    // null, for instance when the folder may not be read. A link gives Link.
    if (kind) *kind = KindAt(int(handle_), name.c_str());
    return nullptr;
  }
  if (kind) *kind = EntryKind::Folder;
  return std::shared_ptr<HostFolder>(new HostFolder(fd, path_ / name));
}

bool HostFolder::MakeFolder(const std::filesystem::path& name) const {
  return PlainName(name) && ::mkdirat(int(handle_), name.c_str(), 0755) == 0;
}

std::unique_ptr<HostFile> HostFolder::File(const std::filesystem::path& name, HostFile::Mode mode,
                                           bool* notFound) const {
  if (notFound) *notFound = false;
  if (!PlainName(name)) return nullptr;
  const int fd = OpenRegular(int(handle_), name.c_str(), ModeFlags(mode) | O_NOFOLLOW);
  // A link fails under O_NOFOLLOW with a different error, so it gives null with notFound false.
  if (notFound) *notFound = fd < 0 && errno == ENOENT;
  if (fd < 0) return nullptr;
  return std::unique_ptr<HostFile>(new HostFile(fd));
}

bool HostFolder::Remove(const std::filesystem::path& name) const {
  if (!PlainName(name)) return false;
  const EntryKind kind = KindAt(int(handle_), name.c_str());
  if (kind == EntryKind::Missing) return true;
  // A link is unlinked itself; a folder goes only while it is empty.
  return ::unlinkat(int(handle_), name.c_str(), kind == EntryKind::Folder ? AT_REMOVEDIR : 0) == 0;
}

bool HostFolder::Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) const {
  if (!PlainName(from) || !PlainName(to)) return false;
  const int fd = int(handle_);
  // With RENAME_NOREPLACE the kernel checks the target and renames in one step, so an entry
  // created meanwhile is not overwritten.
  if (::renameat2(fd, from.c_str(), fd, to.c_str(), replace ? 0 : RENAME_NOREPLACE) != 0) return false;
  // The rename is durable once the folder's entry is on the disk.
  ::fsync(fd);
  return true;
}

std::unique_ptr<HeldFile> HeldFile::Take(const HostFolder& folder, const std::filesystem::path& name,
                                         Outcome& outcome) {
  outcome = Outcome::Failed;
  if (!PlainName(name)) return nullptr;
  // No O_EXCL: a lock file left from before is reused, since the lock and not the file's existence
  // marks it as held.
  const int fd = OpenRegular(int(folder.handle_), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  // A lock of the open file itself: the system drops it with the last descriptor.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) outcome = Outcome::InUse;
    ::close(fd);
    return nullptr;
  }
  outcome = Outcome::Held;
  return std::unique_ptr<HeldFile>(new HeldFile(fd));
}

// Takes over a descriptor inherited from a holder that called Bequeath. On null the descriptor
// stays open and remains the caller's.
std::unique_ptr<HeldFile> HeldFile::Adopt(intptr_t handle, const HostFolder& folder, const std::filesystem::path& name) {
  if (handle < 0 || handle > INT32_MAX || !PlainName(name)) return nullptr;
  const int fd = int(handle);
  struct stat held, there;
  // Equal device and inode numbers prove that the descriptor and the name in the folder are the
  // same file.
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
      ::fstatat(int(folder.handle_), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode) ||
      held.st_dev != there.st_dev || held.st_ino != there.st_ino)
    return nullptr;
  // A descriptor that shares the holder's open file takes its lock again at once.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<HeldFile>(new HeldFile(fd));
}

bool HeldFile::IsHeld(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock conflicts with the holder's exclusive one but not with other probes. If granted,
  // it goes with the close below.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

HeldFile::~HeldFile() { ::close(int(handle_)); }

// Clears close-on-exec so that a child process inherits the descriptor. This object still owns it
// and closes it on destruction, so it must live until the child has started.
intptr_t HeldFile::Bequeath() {
  ::fcntl(int(handle_), F_SETFD, 0);
  return handle_;
}

std::filesystem::path RealPath(const std::filesystem::path& path) {
  // Given a null buffer, realpath allocates the result, which must be freed. It fails if any
  // component is missing, and the result is then an empty path.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::filesystem::path out(real);
  ::free(real);
  return out;
}

}  // namespace files
