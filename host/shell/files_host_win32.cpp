#include <windows.h>
#include <winternl.h>

#include "host/shell/files_host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The listing call of the native file API, which the system headers keep to drivers.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apc, PVOID apcContext,
                                               PIO_STATUS_BLOCK io, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS type, BOOLEAN singleEntry,
                                               PUNICODE_STRING mask, BOOLEAN restartScan);

namespace files {
namespace {

constexpr NTSTATUS kNtNotImplemented = NTSTATUS(0xC0000002);
constexpr NTSTATUS kNtInvalidInfoClass = NTSTATUS(0xC0000003);
constexpr NTSTATUS kNtInvalidParameter = NTSTATUS(0xC000000D);
constexpr NTSTATUS kNtNoSuchFile = NTSTATUS(0xC000000F);
constexpr NTSTATUS kNtNameNotFound = NTSTATUS(0xC0000034);
constexpr NTSTATUS kNtPathNotFound = NTSTATUS(0xC000003A);
constexpr NTSTATUS kNtNotSupported = NTSTATUS(0xC00000BB);
constexpr NTSTATUS kNtSharingViolation = NTSTATUS(0xC0000043);
constexpr NTSTATUS kNtNameCollision = NTSTATUS(0xC0000035);
constexpr auto kFileRenameInformationEx = FILE_INFORMATION_CLASS(65);
constexpr auto kFileDispositionInformation = FILE_INFORMATION_CLASS(13);
constexpr auto kFileNamesInformation = FILE_INFORMATION_CLASS(12);
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// Wine shows a host symbolic link as what it names: a handle opened through one is the
// target's, whatever the open asked for. There an entry is also checked against where it
// stands (see StandsWhereNamed).
bool HostShowsLinksAsTargets() {
  static const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

bool NotFound(NTSTATUS status) {
  return status == kNtNameNotFound || status == kNtPathNotFound || status == kNtNoSuchFile;
}

// A plain name inside the folder: never empty, "." or "..", never with a separator.
bool IsPlainName(const std::filesystem::path& name) {
  const std::wstring& s = name.native();
  return !s.empty() && s != L"." && s != L".." && s.find_first_of(L"\\/") == std::wstring::npos &&
         s.size() < 32767;
}

// Opens an entry of the folder `root` by its name alone, the entry itself rather than what a
// link there names (where the host can tell them apart).
NTSTATUS OpenRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                      ULONG options, HANDLE& out, ULONG share = kShareAll) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = text.MaximumLength = USHORT(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  out = nullptr;
  return ::NtCreateFile(&out, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                        disposition,
                        options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT,
                        nullptr, 0);
}

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE& out() { return h_; }
  HANDLE release() { return std::exchange(h_, nullptr); }
  void Reset() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_;
};

std::wstring FinalPath(HANDLE h) {
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= name.size()) return {};
  name.resize(n);
  return name;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the entry opened as h is the one the folder lists under name, rather than what a
// link of that name leads to: for a folder, the listing shows a link to a folder as a reparse
// point and gives the identity of what stands there (asked of the folder itself, so that it
// holds whatever happened to the paths meanwhile); for a file, the host resolves the opened
// file's name to where it really is.
bool StandsWhereNamed(HANDLE h, HANDLE folder, const std::wstring& name, bool isFolder) {
  if (!isFolder) {
    const std::wstring parent = FinalPath(folder);
    return SameText(FinalPath(h), parent + (parent.empty() || parent.back() == L'\\' ? L"" : L"\\") + name);
  }
  // A listing of its own: a folder handle keeps what it listed first.
  Handle listing;
  if (OpenRelative(folder, L"", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, listing.out()) != 0) return false;
  alignas(8) unsigned char buffer[sizeof(FILE_ID_BOTH_DIR_INFORMATION) + 2 * MAX_PATH + 64];
  UNICODE_STRING mask;
  mask.Buffer = const_cast<PWSTR>(name.c_str());
  mask.Length = mask.MaximumLength = USHORT(name.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK io{};
  if (::NtQueryDirectoryFile(listing.get(), nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                             FileIdBothDirectoryInformation, TRUE, &mask, TRUE) != 0)
    return false;
  const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFORMATION*>(buffer);
  if (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
  const std::wstring listed(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
  if (!SameText(listed, name)) return false;
  FILE_INTERNAL_INFORMATION id{};
  if (::NtQueryInformationFile(h, &io, &id, sizeof id, FileInternalInformation) != 0) return false;
  // A zero identity is a folder on another device (a mount point), which has none to compare.
  return entry->FileId.QuadPart == 0 || entry->FileId.QuadPart == id.IndexNumber.QuadPart;
}

// What the entry opened as h (named name in folder) is.
EntryKind Classify(HANDLE h, HANDLE folder, const std::wstring& name) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return EntryKind::Unknown;
  // The tag says whether a reparse point names something elsewhere; Wine shows mount points
  // as reparse points without one.
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (tag.ReparseTag == 0 || IsReparseTagNameSurrogate(tag.ReparseTag)))
    return EntryKind::Link;
  const bool isFolder = tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  if (HostShowsLinksAsTargets() && !StandsWhereNamed(h, folder, name, isFolder)) return EntryKind::Link;
  return isFolder ? EntryKind::Folder : EntryKind::File;
}

}  // namespace

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path, Mode mode, bool* notFound) {
  const DWORD access = mode == Mode::Read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
  const DWORD disposition = mode == Mode::Read ? OPEN_EXISTING : CREATE_NEW;
  HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool HostFile::Truncate() {
  FILE_END_OF_FILE_INFO end{};
  return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool HostFile::Sync() { return ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) != 0; }

EntryKind KindOf(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = ::GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? EntryKind::Missing : EntryKind::Unknown;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The tag says whether the entry names something elsewhere. Wine shows host symbolic
    // links to folders as reparse points without a tag: those are links too.
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return EntryKind::Unknown;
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

std::shared_ptr<HostFolder> HostFolder::Open(const std::filesystem::path& path) {
  HANDLE h = ::CreateFileW(path.c_str(), kFolderAccess | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
      !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);
    return nullptr;
  }
  return std::shared_ptr<HostFolder>(new HostFolder(reinterpret_cast<intptr_t>(h), path));
}

HostFolder::~HostFolder() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

EntryKind HostFolder::KindOf(const std::filesystem::path& name) const {
  if (!IsPlainName(name)) return EntryKind::Unknown;
  HANDLE folder = reinterpret_cast<HANDLE>(handle_);
  Handle h;
  const NTSTATUS status = OpenRelative(folder, name.native(), FILE_READ_ATTRIBUTES, FILE_OPEN, 0, h.out());
  if (NotFound(status)) return EntryKind::Missing;
  if (status != 0) return EntryKind::Unknown;
  return Classify(h.get(), folder, name.native());
}

std::vector<std::filesystem::path> HostFolder::List() const {
  std::vector<std::filesystem::path> out;
  // A handle of its own: a folder handle keeps what it listed first.
  Handle listing;
  if (OpenRelative(reinterpret_cast<HANDLE>(handle_), L"", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE,
                   listing.out()) != 0)
    return out;
  std::vector<unsigned char> buffer(64 * 1024);
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io{};
    if (::NtQueryDirectoryFile(listing.get(), nullptr, nullptr, nullptr, &io, buffer.data(), ULONG(buffer.size()),
                               kFileNamesInformation, FALSE, nullptr, restart) != 0)
      break;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_NAMES_INFORMATION*>(buffer.data() + at);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") out.emplace_back(name);
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
  return out;
}

std::shared_ptr<HostFolder> HostFolder::Folder(const std::filesystem::path& name, EntryKind* kind) const {
  if (kind) *kind = EntryKind::Unknown;
  if (!IsPlainName(name)) return nullptr;
  HANDLE folder = reinterpret_cast<HANDLE>(handle_);
  Handle h;
  const NTSTATUS status = OpenRelative(folder, name.native(), kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE, h.out());
  if (status != 0) {
    if (kind) *kind = KindOf(name);
    return nullptr;
  }
  const EntryKind found = Classify(h.get(), folder, name.native());
  if (kind) *kind = found;
  if (found != EntryKind::Folder) return nullptr;
  return std::shared_ptr<HostFolder>(new HostFolder(reinterpret_cast<intptr_t>(h.release()), path_ / name));
}

bool HostFolder::MakeFolder(const std::filesystem::path& name) const {
  if (!IsPlainName(name)) return false;
  Handle h;
  return OpenRelative(reinterpret_cast<HANDLE>(handle_), name.native(), FILE_LIST_DIRECTORY, FILE_CREATE,
                      FILE_DIRECTORY_FILE, h.out()) == 0;
}

std::unique_ptr<HostFile> HostFolder::File(const std::filesystem::path& name, HostFile::Mode mode,
                                           bool* notFound) const {
  if (notFound) *notFound = false;
  if (!IsPlainName(name)) return nullptr;
  HANDLE folder = reinterpret_cast<HANDLE>(handle_);
  const bool read = mode == HostFile::Mode::Read;
  Handle h;
  const NTSTATUS status = OpenRelative(folder, name.native(), read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE),
                                       read ? FILE_OPEN : FILE_CREATE, FILE_NON_DIRECTORY_FILE, h.out());
  if (notFound) *notFound = NotFound(status);
  if (status != 0) return nullptr;
  // A new file is the one just made; an existing one must be a file standing here.
  if (read && Classify(h.get(), folder, name.native()) != EntryKind::File) return nullptr;
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) return nullptr;
  return std::unique_ptr<HostFile>(new HostFile(reinterpret_cast<intptr_t>(h.release())));
}

bool HostFolder::Remove(const std::filesystem::path& name) const {
  if (!IsPlainName(name)) return false;
  HANDLE folder = reinterpret_cast<HANDLE>(handle_);
  Handle h;
  const NTSTATUS status = OpenRelative(folder, name.native(), DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0, h.out());
  if (NotFound(status)) return true;
  if (status != 0) return false;
  // Wine deletes what a link names, never the link: there a link stays.
  if (HostShowsLinksAsTargets() && Classify(h.get(), folder, name.native()) == EntryKind::Link) return false;
  struct {
    BOOLEAN deleteFile;
  } disposition{TRUE};
  IO_STATUS_BLOCK io{};
  return ::NtSetInformationFile(h.get(), &io, &disposition, sizeof disposition, kFileDispositionInformation) == 0;
}

bool HostFolder::Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) const {
  if (!IsPlainName(from) || !IsPlainName(to)) return false;
  HANDLE folder = reinterpret_cast<HANDLE>(handle_);
  Handle h;
  if (OpenRelative(folder, from.native(), DELETE | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE, h.out()) != 0 ||
      Classify(h.get(), folder, from.native()) != EntryKind::File)
    return false;
  // The new name is looked up in this folder's handle, never through a path.
  const std::wstring& target = to.native();
  const ULONG nameBytes = ULONG(target.size() * sizeof(wchar_t));
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->RootDirectory = folder;
  info->FileNameLength = nameBytes;
  std::memcpy(info->FileName, target.c_str(), nameBytes);
  IO_STATUS_BLOCK io{};
  // POSIX semantics replace a file that others have open for reading (Windows 10 and later,
  // on NTFS); elsewhere the plain rename.
  static_assert(offsetof(FILE_RENAME_INFORMATION, RootDirectory) == sizeof(void*));
  ULONG flags = replace ? (kRenameReplaceIfExists | kRenamePosixSemantics) : 0;
  std::memcpy(buffer.data(), &flags, sizeof flags);
  NTSTATUS status = ::NtSetInformationFile(h.get(), &io, info, ULONG(buffer.size()), kFileRenameInformationEx);
  if (status == kNtInvalidInfoClass || status == kNtNotImplemented || status == kNtInvalidParameter ||
      status == kNtNotSupported) {
    std::memset(buffer.data(), 0, sizeof(void*));
    info->ReplaceIfExists = replace;
    status = ::NtSetInformationFile(h.get(), &io, info, ULONG(buffer.size()), FileRenameInformation);
  }
  if (status != 0) return false;
  // Durable once the renamed file's record is on the disk.
  ::FlushFileBuffers(h.get());
  return true;
}

std::unique_ptr<HeldFile> HeldFile::Take(const HostFolder& folder, const std::filesystem::path& name,
                                         Outcome& outcome) {
  outcome = Outcome::Failed;
  if (!IsPlainName(name)) return nullptr;
  HANDLE dir = reinterpret_cast<HANDLE>(folder.handle_);
  const std::wstring& entry = name.native();
  Handle h;
  // The file is opened when it is there, and made only as a new entry: where the host follows
  // a link whatever the open asks (Wine), an open that may also create would make the file a
  // link to nothing names. Making a new entry fails on any name that is taken, a link's too,
  // dangling or not (the host's own exclusive create never follows one), and the open is then
  // tried again: the name was taken meanwhile, or it is such a link, which never opens.
  NTSTATUS status = kNtNameNotFound;
  for (int attempt = 0; attempt < 4 && NotFound(status); ++attempt) {
    // Shared with no one: every other open of the file fails while this handle lives.
    status = OpenRelative(dir, entry, GENERIC_READ | GENERIC_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE, h.out(), 0);
    if (!NotFound(status)) break;
    status = OpenRelative(dir, entry, GENERIC_READ | GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, h.out(), 0);
    if (status == kNtNameCollision) status = kNtNameNotFound;
  }
  if (status == kNtSharingViolation) outcome = Outcome::InUse;
  if (status != 0) return nullptr;
  if (Classify(h.get(), dir, entry) != EntryKind::File || ::GetFileType(h.get()) != FILE_TYPE_DISK) return nullptr;
  outcome = Outcome::Held;
  return std::unique_ptr<HeldFile>(new HeldFile(reinterpret_cast<intptr_t>(h.release())));
}

std::unique_ptr<HeldFile> HeldFile::Adopt(intptr_t handle, const HostFolder& folder, const std::filesystem::path& name) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  DWORD flags = 0;
  if (!IsPlainName(name) || !h || h == INVALID_HANDLE_VALUE || !::GetHandleInformation(h, &flags) ||
      ::GetFileType(h) != FILE_TYPE_DISK)
    return nullptr;
  // Never closed when it is something else: it is then some other handle of this process.
  const std::wstring parent = FinalPath(reinterpret_cast<HANDLE>(folder.handle_));
  if (parent.empty() ||
      !SameText(FinalPath(h), parent + (parent.back() == L'\\' ? L"" : L"\\") + name.native()))
    return nullptr;
  ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  return std::unique_ptr<HeldFile>(new HeldFile(handle));
}

bool HeldFile::IsHeld(const std::filesystem::path& path) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  ::CloseHandle(h);
  return false;
}

HeldFile::~HeldFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

intptr_t HeldFile::Bequeath() {
  ::SetHandleInformation(reinterpret_cast<HANDLE>(handle_), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle_;
}

}  // namespace files
