/*
 * Lists, creates and deletes saved games and signs data for the title, on top of the host's save
 * folders and HMAC-SHA1. Enumerations and signatures live in kernel objects behind guest handles,
 * and each call that takes such a handle checks the object's type first. A signature runs from
 * begin through any number of updates to end, which closes its handle. The enumeration calls and
 * the start of a signature report failure through the last error, while the other guest calls
 * return the error code itself. The signing key is shared by all threads under one mutex.
 */
#include "title/libs/xapi_saves.h"
#include "title/libs/entries.h"

#include <chrono>
#include <mutex>
#include <string>

#include "host/kernel/crypto.h"
#include "host/kernel/objects.h"
#include "host/shell/files.h"
#include "host/shell/log.h"
#include "host/shell/boot.h"
#include "host/shell/saves.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "title/libs/xapi_files.h"

namespace xapi {
namespace {

// An enumeration in progress: the list is taken once, so saves created or deleted later don't
// change it. Next hands out pointers into that list, valid only while this object lives, and null
// once the list is used up.
class SaveFind : public kernel::Object {
 public:
  explicit SaveFind(std::vector<files::SaveGame> saves) : Object(Type::Other), saves_(std::move(saves)) {}
  const files::SaveGame* Next() { return next_ < saves_.size() ? &saves_[next_++] : nullptr; }

 private:
  std::vector<files::SaveGame> saves_;
  size_t next_ = 0;
};

// A signature in progress. The key goes in at construction, so a key set later affects only
// signatures begun after it.
class Signature : public kernel::Object {
 public:
  explicit Signature(std::span<const uint8_t> key) : Object(Type::Other), hmac_(key) {}
  crypto::HmacSha1& hmac() { return hmac_; }

 private:
  crypto::HmacSha1 hmac_;
};

struct KeyState {
  std::mutex mutex;
  std::vector<uint8_t> key;
  // Kept apart from the key's contents, because an empty key can also be a settled one.
  bool set = false;
};
KeyState& keyState() {
  // Never deleted, so the mutex stays usable even while static objects are destroyed at exit.
  static KeyState* k = new KeyState;
  return *k;
}

std::u16string ReadGuestName(uint32_t address) {
  std::u16string out;
  if (address == 0) return out;
  // Reads one unit more than the limit, so an overlong name comes back longer than
  // kMaxSaveNameLength and can be told from one that just fits.
  for (uint32_t i = 0; i <= files::kMaxSaveNameLength; ++i) {
    // Checked unit by unit, since a short name may end right at the top of the address space; a
    // name that runs past it is cut there.
    if (!memory::Fits(address, 2 * (uint64_t(i) + 1))) break;
    const uint16_t ch = memory::Load16(address + 2 * i);
    if (ch == 0) return out;
    out.push_back(char16_t(ch));
  }
  return out;  // unterminated within the limit: cut there
}

// 100 ns units since 1601, as the system's file times count.
uint64_t FileTime(std::filesystem::file_time_type t) {
  using namespace std::chrono;
  const auto sys = time_point_cast<nanoseconds>(file_clock::to_sys(t));
  const int64_t ns = sys.time_since_epoch().count();
  constexpr int64_t kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970
  // The 1970 epoch itself gives 116444736000000000.
  return uint64_t(ns / 100 + kEpochDifference * 10000000LL);
}

void Fill(Ptr<GameFindData> data, const files::SaveGame& save) {
  memory::FillGuest(data, 0, sizeof(GameFindData));
  GameFindData& d = *data;
  d.fileAttributes = kFileAttributeDirectory;
  const uint64_t t = FileTime(save.lastWrite);
  // The one time the host supplies, the last write, stands in all three fields.
  for (uint32_t* field : {d.creationTime, d.lastAccessTime, d.lastWriteTime}) {
    field[0] = uint32_t(t);
    field[1] = uint32_t(t >> 32);
  }
  memory::WriteGuestCString(memory::AddressOfField(d.fileName), save.folder, sizeof d.fileName);
  memory::WriteGuestCString(memory::AddressOfField(d.saveGameDirectory), save.guestFolder, sizeof d.saveGameDirectory);
  // One unit is held back for the terminator, which the zero fill above has already written: a
  // name of 200 units is cut to 127.
  const size_t n = std::min(save.name.size(), std::size(d.saveGameName) - 1);
  for (size_t i = 0; i < n; ++i) d.saveGameName[i] = uint16_t(save.name[i]);
}

// The key of the saved-game signatures when none was set: the save_signature_key setting,
// else the game's own key from its executable's certificate.
std::vector<uint8_t> DefaultSignatureKey() {
  std::string setting;
  {
    // The setting is copied out so that the UI lock is released before parsing and logging.
    // BeginDataSignature comes here holding the key mutex, so the lock order is key mutex, then UI
    // mutex; a thread that holds the UI mutex must not take the key mutex.
    std::lock_guard lock(shell::UiMutex());
    setting = settings::Get().save_signature_key;
  }
  if (!setting.empty()) {
    // A setting that does not parse as a hex key is passed over, and the game's own key is tried
    // next.
    if (auto key = settings::ParseHexKey(setting)) return *key;
  }
  if (boot::HasImage() && boot::Image().signatureKey) {
    const auto& key = *boot::Image().signatureKey;
    return {key.begin(), key.end()};
  }
  log::Print(log::kError, "xapi: no save-signature key; saved games are signed with an empty key");
  return {};
}

}  // namespace

void SetDataSignatureKey(std::span<const uint8_t> key) {
  KeyState& k = keyState();
  std::lock_guard lock(k.mutex);
  k.key.assign(key.begin(), key.end());
  k.set = true;
}

void ClearDataSignatureKey() {
  KeyState& k = keyState();
  std::lock_guard lock(k.mutex);
  k.key.clear();
  k.set = false;
}

uint32_t FindFirstSaveGame(uint32_t root, Ptr<GameFindData> findData) {
  std::vector<files::SaveGame> saves;
  const uint32_t status = files::ListSaveGames(GuestPath(root), saves);
  if (status != files::kStatusSuccess) return Fail(kErrorPathNotFound, kInvalidHandle);
  // An empty list must be turned away here, because the first record is dereferenced below without
  // a check.
  if (saves.empty()) return Fail(kErrorNoMoreFiles, kInvalidHandle);
  auto find = std::make_shared<SaveFind>(std::move(saves));
  Fill(findData, *find->Next());
  SetLastError(kErrorSuccess);
  return objects::CreateHandle(find);
}
GUEST_OVERRIDE(libs::kFindFirstSaveGameAt, FindFirstSaveGame, guest::Stdcall);

uint32_t FindNextSaveGame(uint32_t findHandle, Ptr<GameFindData> findData) {
  auto find = std::dynamic_pointer_cast<SaveFind>(objects::LookupHandle(findHandle));
  if (!find) return Fail(kErrorInvalidHandle, 0);
  const files::SaveGame* save = find->Next();
  if (!save) return Fail(kErrorNoMoreFiles, 0);
  Fill(findData, *save);
  SetLastError(kErrorSuccess);
  return 1;
}
GUEST_OVERRIDE(libs::kFindNextSaveGameAt, FindNextSaveGame, guest::Stdcall);

uint32_t CloseFindHandle(uint32_t findHandle) {
  // The type check keeps a handle to some other object, such as a file, from being closed through
  // this call.
  if (!std::dynamic_pointer_cast<SaveFind>(objects::LookupHandle(findHandle)))
    return Fail(kErrorInvalidHandle, 0);
  objects::CloseHandle(findHandle);
  return 1;
}
GUEST_OVERRIDE(libs::kCloseFindHandleAt, CloseFindHandle, guest::Stdcall);

uint32_t CreateSaveGame(uint32_t root, uint32_t name, uint32_t disposition, uint32_t createFlags,
                        uint32_t pathBuffer, uint32_t bufferSize) {
  std::string folder;
  const uint32_t status = files::CreateSaveGame(GuestPath(root), ReadGuestName(name), disposition, folder);
  if (status != files::kStatusSuccess) {
    log::Print(log::kDetail, "xapi: CreateSaveGame failed (%08X)", status);
    // A collision gets its own error here, ahead of the general mapping from status to error.
    return status == files::kStatusCollision ? kErrorAlreadyExists : ErrorFromStatus(status);
  }
  if (pathBuffer) {
    // The terminator counts: a 16-character path such as "U:\0123456789AB\" needs a buffer of 17
    // bytes.
    if (folder.size() + 1 > bufferSize) return kErrorInsufficientBuffer;
    memory::WriteGuestCString(pathBuffer, folder, bufferSize);
  }
  return kErrorSuccess;
}
GUEST_OVERRIDE(libs::kCreateSaveGameAt, CreateSaveGame, guest::Stdcall);

uint32_t DeleteSaveGame(uint32_t root, uint32_t name) {
  const uint32_t status = files::DeleteSaveGame(GuestPath(root), ReadGuestName(name));
  return ErrorFromStatus(status);
}
GUEST_OVERRIDE(libs::kDeleteSaveGameAt, DeleteSaveGame, guest::Stdcall);

uint32_t BeginDataSignature(uint32_t kind) {
  if (kind > kSignatureKindMax) return Fail(kErrorInvalidParameter, kInvalidHandle);
  KeyState& k = keyState();
  std::lock_guard lock(k.mutex);
  // The default key is looked up at the first signature and then kept, even when it is empty, so a
  // changed setting takes effect only after ClearDataSignatureKey.
  if (!k.set) {
    k.key = DefaultSignatureKey();
    k.set = true;
  }
  return objects::CreateHandle(std::make_shared<Signature>(k.key));
}
GUEST_OVERRIDE(libs::kBeginDataSignatureAt, BeginDataSignature, guest::Stdcall);

uint32_t UpdateDataSignature(uint32_t signatureHandle, uint32_t data, uint32_t size) {
  auto s = std::dynamic_pointer_cast<Signature>(objects::LookupHandle(signatureHandle));
  if (!s) return kErrorInvalidHandle;
  // The whole range is checked before any of it is hashed, so a refused call leaves the running
  // signature as it was.
  if (!memory::Fits(data, size)) return kErrorNoAccess;
  std::vector<uint8_t> chunk(std::min(size, kGuestChunk));
  // 2.5 MiB goes through in pieces of 1, 1 and 0.5 MiB; a size of 0 adds nothing and succeeds.
  for (uint32_t done = 0; done < size;) {
    const uint32_t n = std::min(size - done, kGuestChunk);
    memory::CopyFromGuest(chunk.data(), data + done, n);
    s->hmac().Update(chunk.data(), n);
    done += n;
  }
  return kErrorSuccess;
}
GUEST_OVERRIDE(libs::kUpdateDataSignatureAt, UpdateDataSignature, guest::Stdcall);

uint32_t EndDataSignature(uint32_t signatureHandle, uint32_t signature) {
  auto s = std::dynamic_pointer_cast<Signature>(objects::LookupHandle(signatureHandle));
  if (!s) return kErrorInvalidHandle;
  const crypto::Sha1Digest digest = s->hmac().Final();
  // The handle is closed before the digest is stored, so the signature is over even when the copy
  // fails with kErrorNoAccess. A zero signature address ends it without storing the digest.
  objects::CloseHandle(signatureHandle);
  if (signature && !memory::CopyToGuest(signature, digest.data(), digest.size())) return kErrorNoAccess;
  return kErrorSuccess;
}
GUEST_OVERRIDE(libs::kEndDataSignatureAt, EndDataSignature, guest::Stdcall);

}  // namespace xapi
