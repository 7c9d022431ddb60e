/*
 * Lists, creates and deletes saved games kept as folders below a save root. Each of these calls
 * first turns the guest's root into an open host folder with SaveRoot, then works through that
 * folder. A game is known by the name in its metadata file, not by its folder name, so a lookup
 * scans the folders and reads their metadata. Creating derives a folder name from a hash of the
 * game's name, then writes the metadata that makes the folder count as a save. No state is kept
 * between calls.
 */
#include "host/shell/saves.h"

#include "host/shell/path_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "host/kernel/crypto.h"
#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/log.h"

namespace fs = std::filesystem;

namespace files {
namespace {

// The host folder of a save root, held open; the root must be a folder on a hard-disk
// partition. hardDisk, when asked for, receives the hard disk's folder it was reached from.
uint32_t SaveRoot(const std::string& root, std::shared_ptr<HostFolder>& folder,
                  std::shared_ptr<HostFolder>* hardDisk = nullptr) {
  Resolved r;
  const uint32_t status = ResolvePath(root, r);
  if (status != kStatusSuccess) return status;
  if (hardDisk) *hardDisk = r.hardDisk;
  if (!r.writable) return kStatusAccessDenied;
  if (!r.folder || r.entry != EntryKind::Folder) return kStatusPathNotFound;
  EntryKind kind;
  folder = r.name.empty() ? r.folder : r.folder->Folder(r.name, &kind);
  // kind is read only when Folder() was called: with an empty r.name, folder is r.folder, which
  // the check above found non-null.
  if (!folder) return kind == EntryKind::Link ? kStatusNotFound : kStatusPathNotFound;
  return kStatusSuccess;
}

std::string WithSeparator(const std::string& root) {
  std::string out = root;
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
  return out;
}

bool ReadMeta(const HostFolder& save, std::u16string& name) {
  auto file = save.File(kSaveMetaFile, HostFile::Mode::Read);
  if (!file) return false;
  const uint64_t size = file->Size();
  // Bounds the allocation below; a folder with metadata larger than 4096 bytes does not count as a
  // save.
  if (size > 4096) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->ReadAt(0, bytes.data(), bytes.size()) != int64_t(bytes.size())) return false;
  return ParseSaveMeta(bytes, name);
}

// The newest write time of the folder's entries; the folder's own when it has none. A link
// among them does not count, nor does a copy the program stages while it replaces a file (the
// folder's own time moves with those as they come and go).
fs::file_time_type NewestWrite(const fs::path& folder) {
  std::error_code ec;
  std::optional<fs::file_time_type> newest;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_symlink(e2) || IsTemporaryName(it->path().filename())) continue;
    const fs::file_time_type t = it->last_write_time(e2);
    // An entry whose time cannot be read is skipped; its error stays in e2, so the walk goes on.
    if (!e2 && (!newest || t > *newest)) newest = t;
  }
  return newest ? *newest : fs::last_write_time(folder, ec);
}

// The saved games below a save root: each a folder (never a link) with readable metadata.
struct FoundSave {
  fs::path hostName;
  std::shared_ptr<HostFolder> folder;
  std::u16string name;
};
std::vector<FoundSave> FindSaves(const HostFolder& root) {
  std::vector<FoundSave> out;
  for (const fs::path& entry : root.List()) {
    FoundSave save{entry, root.Folder(entry), {}};
    if (save.folder && ReadMeta(*save.folder, save.name)) out.push_back(std::move(save));
  }
  return out;
}

// Hashes the UTF-16 name, low byte first, and prints six digest bytes as 12 hexadecimal digits, so
// the folder name is plain ASCII whatever characters the game's name has. bump moves only the last
// byte, modulo 256: a digest byte of FE with bump 3 gives 01.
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

bool FindByName(const HostFolder& root, const std::u16string& name, fs::path& folder) {
  std::vector<fs::path> matches;
  for (FoundSave& save : FindSaves(root))
    if (save.name == name) matches.push_back(save.hostName);
  if (matches.empty()) return false;
  // Several folders may hold the same name; the lowest host name wins, so the choice does not hang
  // on the order List() gives.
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

// Reads low-byte-first UTF-16 and takes the first line that starts with exactly "Name="; a
// leftover odd byte is dropped. name is left untouched when false is returned.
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
    // Steps over one line-end character; after a CR LF pair the next pass sees an empty line,
    // which matches nothing.
    at = end + 1;
  }
  return false;
}

uint32_t ListSaveGames(const std::string& root, std::vector<SaveGame>& out) {
  out.clear();
  std::shared_ptr<HostFolder> rootFolder;
  const uint32_t status = SaveRoot(root, rootFolder);
  if (status != kStatusSuccess) return status;
  for (FoundSave& found : FindSaves(*rootFolder)) {
    SaveGame save;
    save.name = std::move(found.name);
    save.folder = GuestComponent(found.hostName);
    if (!IsSafeComponent(save.folder)) continue;
    save.lastWrite = NewestWrite(found.folder->path());
    save.guestFolder = WithSeparator(root) + save.folder + "\\";
    out.push_back(std::move(save));
  }
  std::sort(out.begin(), out.end(), [](const SaveGame& a, const SaveGame& b) { return a.folder < b.folder; });
  return kStatusSuccess;
}

// On success guestFolder names the game's folder, found or new, with a trailing backslash. An
// existing name is a collision for kCreateNew and is opened for kOpenExisting and kOpenAlways; a
// missing one fails for kOpenExisting and is created for the other two.
uint32_t CreateSaveGame(const std::string& root, const std::u16string& name, uint32_t disposition,
                        std::string& guestFolder) {
  std::shared_ptr<HostFolder> rootFolder, hardDisk;
  uint32_t status = SaveRoot(root, rootFolder, &hardDisk);
  if (status != kStatusSuccess) return status;
  // The length limit is the one ParseSaveMeta cuts at, so an accepted name is not shortened when
  // it is read back and compared in FindByName.
  if (name.empty() || name.size() > kMaxSaveNameLength || name.find(u'\0') != std::u16string::npos)
    return kStatusInvalidParameter;
  fs::path existing;
  if (FindByName(*rootFolder, name, existing)) {
    if (disposition == kCreateNew) return kStatusCollision;
    if (disposition != kOpenExisting && disposition != kOpenAlways) return kStatusInvalidParameter;
    guestFolder = WithSeparator(root) + GuestComponent(existing) + "\\";
    return kStatusSuccess;
  }
  if (disposition == kOpenExisting) return kStatusNotFound;
  if (disposition != kCreateNew && disposition != kOpenAlways) return kStatusInvalidParameter;
  std::string folder;
  for (uint32_t bump = 0;; ++bump) {
    // 256 bumps run through each value of the last byte, so by now no candidate is left.
    if (bump == 256) return kStatusCollision;
    folder = FolderNameFor(name, bump);
    if (rootFolder->KindOf(folder) == EntryKind::Missing) break;
  }
  const bool created = rootFolder->MakeFolder(folder);
  std::shared_ptr<HostFolder> save = created ? rootFolder->Folder(folder) : nullptr;
  if (!save || !WriteFileAtomically(*save, kSaveMetaFile, SaveMetaBytes(name), hardDisk)) {
    log::Print(log::kError, "files: cannot create the saved game folder %s",
               shell::PathText(rootFolder->path() / folder).c_str());
    save.reset();
    // Only a folder made by this call is removed; if MakeFolder failed, whatever stands there
    // stays.
    if (created) RemoveTree(*rootFolder, folder);
    return kStatusAccessDenied;
  }
  guestFolder = WithSeparator(root) + folder + "\\";
  return kStatusSuccess;
}

// Removes the one folder FindByName picks; another with the same name stays and can be found by a
// later call.
uint32_t DeleteSaveGame(const std::string& root, const std::u16string& name) {
  std::shared_ptr<HostFolder> rootFolder;
  const uint32_t status = SaveRoot(root, rootFolder);
  if (status != kStatusSuccess) return status;
  fs::path folder;
  if (!FindByName(*rootFolder, name, folder)) return kStatusNotFound;
  // The metadata goes first: a folder left half-deleted by a crash no longer lists. Nothing
  // inside is followed: a link in the folder goes, never what it names.
  if (std::shared_ptr<HostFolder> save = rootFolder->Folder(folder)) save->Remove(kSaveMetaFile);
  if (!RemoveTree(*rootFolder, folder)) {
    log::Print(log::kError, "files: cannot delete the saved game folder %s", shell::PathText(folder).c_str());
    return kStatusAccessDenied;
  }
  return kStatusSuccess;
}

}  // namespace files
