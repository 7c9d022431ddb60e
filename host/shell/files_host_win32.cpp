#include <windows.h>

#include "host/shell/files_host.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace files {

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path, Mode mode, bool* notFound) {
  const DWORD access = mode == Mode::Read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
  const DWORD disposition = mode == Mode::Read ? OPEN_EXISTING : CREATE_ALWAYS;
  HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (notFound) {
    const DWORD e = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    *notFound = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
  }
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return nullptr;
  }
  return std::unique_ptr<HostFile>(new HostFile(reinterpret_cast<intptr_t>(h)));
}

HostFile::~HostFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

int64_t HostFile::ReadAt(uint64_t offset, void* data, size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const uint64_t where = offset + done;
    at.Offset = DWORD(where);
    at.OffsetHigh = DWORD(where >> 32);
    const DWORD chunk = DWORD(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(h, static_cast<char*>(data) + done, chunk, &n, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return int64_t(done);
}

bool HostFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const uint64_t where = offset + done;
    at.Offset = DWORD(where);
    at.OffsetHigh = DWORD(where >> 32);
    const DWORD chunk = DWORD(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(h, static_cast<const char*>(data) + done, chunk, &n, &at) || n == 0) return false;
    done += n;
  }
  return true;
}

uint64_t HostFile::Size() {
  LARGE_INTEGER size;
  return ::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size) ? uint64_t(size.QuadPart) : 0;
}

bool HostFile::Sync() { return ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) != 0; }

EntryKind KindOf(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = ::GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? EntryKind::Missing : EntryKind::Other;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The tag says whether the entry names something elsewhere. Wine shows host symbolic
    // links to folders as reparse points without a tag: those are links too.
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return EntryKind::Other;
    ::FindClose(find);
    const DWORD tag = found.dwReserved0;
    if (tag == 0 || IsReparseTagNameSurrogate(tag)) return EntryKind::Link;
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Folder : EntryKind::File;
}

std::filesystem::path RealPath(const std::filesystem::path& path) {
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= name.size()) return {};
  name.resize(n);
  if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0) return std::filesystem::path(L"\\\\" + name.substr(8));
  if (name.compare(0, 4, L"\\\\?\\") == 0) return std::filesystem::path(name.substr(4));
  return std::filesystem::path(name);
}

bool RemoveEntry(const std::filesystem::path& path, EntryKind kind) {
  // A link to a folder (and a junction) is removed as a folder: that removes the link alone.
  bool folder = kind == EntryKind::Folder;
  if (kind == EntryKind::Link) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  if (folder) return ::RemoveDirectoryW(path.c_str()) != 0;
  if (kind != EntryKind::Link) {
    // Wine shows a link to a file as the file and deletes what it names: a file that does
    // not resolve to where it stands is a link, and stays.
    const std::filesystem::path real = RealPath(path), parent = RealPath(path.parent_path());
    if (real.empty() || parent.empty() || real != parent / path.filename()) return false;
  }
  return ::DeleteFileW(path.c_str()) != 0;
}

namespace {

// FILE_RENAME_INFO as FileRenameInfoEx takes it: flags in place of the replace byte.
struct RenameInfoEx {
  DWORD flags;
  HANDLE rootDirectory;
  DWORD fileNameLength;
  WCHAR fileName[1];
};
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;
constexpr auto kFileRenameInfoEx = FILE_INFO_BY_HANDLE_CLASS(22);

// The rename that replaces a file others still have open (every handle here shares delete
// access): Windows 10 and later on NTFS. False where the host does not have it.
bool PosixRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  HANDLE h = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring target = to.wstring();
  std::string buffer(sizeof(RenameInfoEx) + 2 * target.size(), '\0');
  auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
  info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
  info->fileNameLength = DWORD(2 * target.size());
  std::memcpy(info->fileName, target.c_str(), 2 * target.size());
  const bool renamed = ::SetFileInformationByHandle(h, kFileRenameInfoEx, info, DWORD(buffer.size())) != 0;
  ::CloseHandle(h);
  return renamed;
}

}  // namespace

bool ReplaceByRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return PosixRename(from, to) ||
         ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace files
