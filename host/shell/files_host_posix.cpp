#include "host/shell/files_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace files {

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path, Mode mode, bool* notFound) {
  int flags = O_CLOEXEC;
  flags |= mode == Mode::Read ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0644);
  if (notFound) *notFound = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<HostFile>(new HostFile(fd));
}

HostFile::~HostFile() { ::close(int(handle_)); }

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
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

uint64_t HostFile::Size() {
  struct stat st;
  return ::fstat(int(handle_), &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool HostFile::Sync() { return ::fsync(int(handle_)) == 0; }

EntryKind KindOf(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Other;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

std::filesystem::path RealPath(const std::filesystem::path& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::filesystem::path out(real);
  ::free(real);
  return out;
}

bool RemoveEntry(const std::filesystem::path& path, EntryKind kind) {
  return (kind == EntryKind::Folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0;
}

bool ReplaceByRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The rename is durable once the folder's entry is on the disk.
  int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace files
