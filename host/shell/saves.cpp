#include "host/shell/saves.h"

#include "host/shell/path_text.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "host/kernel/crypto.h"
#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/log.h"

namespace fs = std::filesystem;

namespace files {
namespace {

// The host folder of a save root; the root must lie on a hard-disk partition.
uint32_t SaveRoot(const std::string& root, fs::path& host) {
  Resolved r;
  const uint32_t status = ResolvePath(root, r);
  if (status != kStatusSuccess) return status;
  if (!r.writable) return kStatusAccessDenied;
  std::error_code ec;
  if (!fs::is_directory(r.host, ec)) return kStatusPathNotFound;
  host = r.host;
  return kStatusSuccess;
}

std::string WithSeparator(const std::string& root) {
  std::string out = root;
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
  return out;
}

bool ReadMeta(const fs::path& folder, std::u16string& name) {
  const fs::path meta = folder / kSaveMetaFile;
  if (KindOf(meta) != EntryKind::File || !StaysInside(folder, folder, meta, nullptr)) return false;
  auto file = HostFile::Open(meta, HostFile::Mode::Read);
  if (!file) return false;
  const uint64_t size = file->Size();
  if (size > 4096) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->ReadAt(0, bytes.data(), bytes.size()) != int64_t(bytes.size())) return false;
  return ParseSaveMeta(bytes, name);
}

fs::file_time_type NewestWrite(const fs::path& folder) {
  std::error_code ec;
  fs::file_time_type newest = fs::last_write_time(folder, ec);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    const fs::file_time_type t = it->last_write_time(e2);
    if (!e2 && t > newest) newest = t;
  }
  return newest;
}

std::string FolderNameFor(const std::u16string& name, uint32_t bump) {
  std::vector<uint8_t> bytes;
  for (char16_t ch : name) {
    bytes.push_back(uint8_t(ch));
    bytes.push_back(uint8_t(ch >> 8));
  }
  crypto::Sha1Digest d = crypto::Sha1Of(bytes);
  d[5] = uint8_t(d[5] + bump);
  char out[13];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X%02X%02X", d[0], d[1], d[2], d[3], d[4], d[5]);
  return out;
}

bool FindByName(const fs::path& rootHost, const std::u16string& name, std::string& folder) {
  std::error_code ec;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(rootHost, ec), end; !ec && it != end; it.increment(ec)) {
    if (KindOf(it->path()) != EntryKind::Folder) continue;  // a link is no saved game
    std::u16string found;
    if (ReadMeta(it->path(), found) && found == name) matches.push_back(GuestComponent(it->path().filename()));
  }
  if (matches.empty()) return false;
  std::sort(matches.begin(), matches.end());
  folder = matches.front();
  return true;
}

}  // namespace

std::vector<uint8_t> SaveMetaBytes(const std::u16string& name) {
  std::u16string text = u"Name=" + name + u"\r\n";
  std::vector<uint8_t> bytes;
  for (char16_t ch : text) {
    bytes.push_back(uint8_t(ch));
    bytes.push_back(uint8_t(ch >> 8));
  }
  return bytes;
}

bool ParseSaveMeta(const std::vector<uint8_t>& bytes, std::u16string& name) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(at, end - at);
    if (line.compare(0, 5, u"Name=") == 0) {
      name = line.substr(5, kMaxSaveNameLength);
      return true;
    }
    at = end + 1;
  }
  return false;
}

uint32_t ListSaveGames(const std::string& root, std::vector<SaveGame>& out) {
  out.clear();
  fs::path rootHost;
  const uint32_t status = SaveRoot(root, rootHost);
  if (status != kStatusSuccess) return status;
  std::error_code ec;
  for (fs::directory_iterator it(rootHost, ec), end; !ec && it != end; it.increment(ec)) {
    if (KindOf(it->path()) != EntryKind::Folder) continue;  // a link is no saved game
    SaveGame save;
    if (!ReadMeta(it->path(), save.name)) continue;
    save.folder = GuestComponent(it->path().filename());
    if (!IsSafeComponent(save.folder)) continue;
    save.lastWrite = NewestWrite(it->path());
    save.guestFolder = WithSeparator(root) + save.folder + "\\";
    out.push_back(std::move(save));
  }
  std::sort(out.begin(), out.end(), [](const SaveGame& a, const SaveGame& b) { return a.folder < b.folder; });
  return kStatusSuccess;
}

uint32_t CreateSaveGame(const std::string& root, const std::u16string& name, uint32_t disposition,
                        std::string& guestFolder) {
  fs::path rootHost;
  uint32_t status = SaveRoot(root, rootHost);
  if (status != kStatusSuccess) return status;
  if (name.empty() || name.size() > kMaxSaveNameLength || name.find(u'\0') != std::u16string::npos)
    return kStatusInvalidParameter;
  std::string folder;
  if (FindByName(rootHost, name, folder)) {
    if (disposition == kCreateNew) return kStatusCollision;
    if (disposition != kOpenExisting && disposition != kOpenAlways) return kStatusInvalidParameter;
    guestFolder = WithSeparator(root) + folder + "\\";
    return kStatusSuccess;
  }
  if (disposition == kOpenExisting) return kStatusNotFound;
  if (disposition != kCreateNew && disposition != kOpenAlways) return kStatusInvalidParameter;
  std::error_code ec;
  for (uint32_t bump = 0;; ++bump) {
    if (bump == 256) return kStatusCollision;
    folder = FolderNameFor(name, bump);
    if (KindOf(rootHost / folder) == EntryKind::Missing) break;
  }
  const fs::path host = rootHost / folder;
  const bool created = fs::create_directory(host, ec);
  if (!created || !WriteFileAtomically(host / kSaveMetaFile, SaveMetaBytes(name))) {
    log::Print(log::kError, "files: cannot create the saved game folder %s", shell::PathText(host).c_str());
    if (created) RemoveTree(host);
    return kStatusAccessDenied;
  }
  guestFolder = WithSeparator(root) + folder + "\\";
  return kStatusSuccess;
}

uint32_t DeleteSaveGame(const std::string& root, const std::u16string& name) {
  fs::path rootHost;
  const uint32_t status = SaveRoot(root, rootHost);
  if (status != kStatusSuccess) return status;
  std::string folder;
  if (!FindByName(rootHost, name, folder)) return kStatusNotFound;
  const fs::path host = rootHost / HostComponent(folder);
  // The metadata goes first: a folder left half-deleted by a crash no longer lists. Nothing
  // inside is followed: a link in the folder goes, never what it names.
  RemoveEntry(host / kSaveMetaFile, KindOf(host / kSaveMetaFile));
  if (!RemoveTree(host)) {
    log::Print(log::kError, "files: cannot delete the saved game folder %s", folder.c_str());
    return kStatusAccessDenied;
  }
  return kStatusSuccess;
}

}  // namespace files
