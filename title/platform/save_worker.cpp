// The save worker: the title's storage thread. It takes the queued requests one at a time,
// does the saved-game work on the hard disk and reports each outcome in the result byte.
//
// A save is written to a scratch file in the saved-game folder and copied over the data file
// only once the data and its signature are written and the file has closed cleanly: a write
// that fails half-way leaves the player's previous save as it was.
#include <cstring>

#include "host/input/peripheral.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/libs/xapi_saves.h"
#include "title/platform/save_device.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<xapi::kMountMemoryUnitAt, Stdcall, uint32_t(uint32_t port, uint32_t slot, uint32_t drive)>
    kWorkerMountMemoryUnit;
constexpr Entry<xapi::kUnmountMemoryUnitAt, Stdcall, uint32_t(uint32_t port, uint32_t slot)>
    kWorkerUnmountMemoryUnit;

constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kFolderBytes = 256;
constexpr uint32_t kPathBytes = 260;
constexpr uint32_t kDisplayNameBytes = 256;
constexpr uint32_t kSavedGameNameChars = 41;
// The array's size counts the closing zero, so it is 5 bytes. Save adds that to kPathBytes, which
// leaves room for the longest path plus the suffix.
constexpr char kScratchSuffix[] = ".new";

// How a handler tells SaveWorker what to do with the queue. With error 0 the request is taken off
// and kept has no effect. With an error, kept true stores the error and takes off only this
// request, while kept false stores it and resets the whole queue, so requests waiting behind it
// are dropped.
struct WorkerOutcome {
  int8_t error;
  bool kept;  // the request is removed normally and the queue stays as it is
};
constexpr WorkerOutcome kWorkerDone{0, false};

bool HasDevice() { return StorageDeviceCount.Get() >= 1; }
// Device numbers run from 0 to the count less one: with one device, 0 passes while 1 and -1 fail.
bool ValidDevice(int32_t a) { return HasDevice() && a >= 0 && a < StorageDeviceCount.Get(); }

void DriveRoot(X86Context& c, int32_t device, uint32_t root) {
  SaveDeviceFormatDriveRoot(c, StorageDeviceAt(device).driveLetter, root);
}

uint32_t FindName(uint32_t find) { return find + offsetof(xapi::GameFindData, saveGameName); }
uint32_t FindFolder(uint32_t find) { return find + offsetof(xapi::GameFindData, saveGameDirectory); }

void FormatPath(X86Context& c, uint32_t out, uint32_t format, uint32_t folder) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, out, format, folder);
}

// Fills entry 0 as the hard disk. The count is zero while the entry is rewritten, and RunHandler
// raises it to 1 only after the name is in place too, so HasDevice is false for a half-built
// entry.
WorkerOutcome BuildDeviceList() {
  StorageDeviceCount = 0;
  StorageDevice& d = StorageDeviceAt(0);
  d.slot = 0xFF;
  // Port 0xFF marks a device that is not a memory unit: Mount and Unmount then skip the system
  // calls and only change the bookkeeping.
  d.port = 0xFF;
  d.available = 1;
  d.flag = 0;
  d.driveLetter = 'U';
  return kWorkerDone;
}

// Here a is the guest address of a word that receives the shortfall in blocks. With 100 blocks
// needed and 60 free it stores 40 and reports no space; with enough room the word stays 0. The
// error is a kept one, so requests queued behind the check still run.
WorkerOutcome CheckSpace(X86Context& c, int32_t code, uint32_t a) {
  const int32_t free = SaveDeviceGetFreeSpace(c);
  const int32_t needed = code == kSaveRequestSpaceAll ? SaveDeviceBlocksForAllSlots() : SaveDeviceBlocksPerSave();
  memory::Store32(a, 0);
  if (needed > free) {
    memory::Store32(a, uint32_t(needed - free));
    return {kSaveErrorNoSpace, true};
  }
  return kWorkerDone;
}

WorkerOutcome Mount(X86Context& c, int32_t a) {
  if (!ValidDevice(a)) return {kSaveErrorNoDevice, false};
  StorageDevice& d = StorageDeviceAt(a);
  // The device is marked as mounted and made current only after the system call succeeds, so a
  // failed mount leaves both values as they were.
  if (d.port != 0xFF && kWorkerMountMemoryUnit(c, d.port, d.slot, 0) != 0) return {kSaveErrorMount, false};
  d.mounted = 1;
  StoreSaveByte(CurrentStorageDevice.kAddress, int8_t(a));
  return kWorkerDone;
}

WorkerOutcome Unmount(X86Context& c, int32_t a) {
  if (!ValidDevice(a)) return {kSaveErrorNoDevice, false};
  StorageDevice& d = StorageDeviceAt(a);
  if (d.port != 0xFF && kWorkerUnmountMemoryUnit(c, d.port, d.slot) != 0) return {kSaveErrorUnmount, false};
  d.mounted = 0;
  // -1 stands for no current device. It replaces the old number whichever valid device was
  // unmounted.
  StoreSaveByte(CurrentStorageDevice.kAddress, -1);
  return kWorkerDone;
}

// Writes the data and its signature into an open file; false when any write falls short.
bool WriteSaveContents(X86Context& c, uint32_t file) {
  guest::StackFrame frame(c);
  // The system calls write the byte count and the digest through guest addresses, so both live in
  // the guest stack frame and not in host variables.
  const uint32_t done = frame.Alloc(4);
  const uint32_t digest = frame.Alloc(kSaveFileSignatureSize);
  // A write can succeed and still store fewer bytes than asked, for instance on a full disk, so
  // the count is compared as well as the return value.
  if (xapi::kWriteFileRoutine(c, file, kSaveBuffer, kSaveDataSize, done, 0) == 0 || memory::Load32(done) != kSaveDataSize)
    return false;
  const uint32_t signature = xapi::kBeginDataSignatureRoutine(c, 0);
  if (signature == kSaveSignatureFailed) return false;
  xapi::kUpdateDataSignatureRoutine(c, signature, kSaveBuffer, kSaveDataSize);
  xapi::kEndDataSignatureRoutine(c, signature, digest);
  // Clears the count left by the first write, so that the last test can only pass on what the
  // second write reports. The digest follows the data directly in the file.
  memory::Store32(done, 0);
  return xapi::kWriteFileRoutine(c, file, digest, kSaveFileSignatureSize, done, 0) != 0 &&
         memory::Load32(done) == kSaveFileSignatureSize;
}

// Writes kSaveBuffer to the given zero-based slot on device 0. Each failure returns an error that
// is not kept, so SaveWorker also drops what is queued behind it. The order is fixed: create or
// open the folder, fill and close the scratch file, copy it over the data file, then rescan and
// add the icon.
WorkerOutcome Save(X86Context& c, int32_t slot) {
  if (!HasDevice()) return {kSaveErrorNoDevice, false};
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t name = frame.Alloc(kDisplayNameBytes);
  const uint32_t folder = frame.Alloc(kFolderBytes);
  const uint32_t path = frame.Alloc(kPathBytes);
  const uint32_t scratch = frame.Alloc(kPathBytes + sizeof(kScratchSuffix));
  const uint32_t icon = frame.Alloc(kPathBytes);
  DriveRoot(c, 0, root);
  // The format routine takes its arguments as 32-bit words, so the slot number goes over as the
  // bit pattern of a float. Slot 2 is shown as 3, passed as 3.0f, which is 0x40400000.
  const float number = float(slot + 1);
  uint32_t numberBits;
  std::memcpy(&numberBits, &number, 4);
  kFormatTextV(c, name, kSaveDisplayNameFormat.kAddress, numberBits, 0, 0, 0, 0, 0, 0, 0);
  // Open-always reuses the folder when a save of this name exists and creates it otherwise. The
  // call also fills in folder, from which the data, scratch and icon paths are built.
  if (xapi::kCreateSaveGameRoutine(c, root, name, kOpenAlways, 0, folder, kFolderBytes) != 0)
    return {kSaveErrorWrite, false};
  FormatPath(c, path, kSaveFileFormat, folder);
  const std::string target = memory::ReadGuestCString(path, kPathBytes - 1);
  memory::WriteGuestCString(scratch, target + kScratchSuffix, kPathBytes + sizeof(kScratchSuffix));
  // Create-always empties a scratch file left behind by an earlier attempt, so old bytes cannot
  // trail the new contents.
  const uint32_t file = xapi::kCreateFileRoutine(c, scratch, kSaveGenericWrite, 0, 0, kSaveCreateAlways, kSaveNormalAttributes, 0);
  if (file == kSaveInvalidFileHandle) return {kSaveErrorWrite, false};
  // Both results are collected before either is tested: the handle is closed even after a short
  // write, and the copy below starts from a closed file.
  const bool written = WriteSaveContents(c, file);
  // The close commits the scratch file; a commit that fails counts as a failed write.
  const bool closed = xapi::kCloseHandleRoutine(c, file) != 0;
  if (!written || !closed) {
    log::Print(log::kError, "saves: writing slot %d failed; the saved game there is kept", slot + 1);
    return {kSaveErrorWrite, false};
  }
  // The last argument 0 lets the copy replace an existing data file; with 1 a second save to the
  // same slot would be refused.
  if (xapi::kCopyFileRoutine(c, scratch, path, 0) == 0) {
    log::Print(log::kError, "saves: replacing the saved game of slot %d failed; it is kept", slot + 1);
    return {kSaveErrorWrite, false};
  }
  SaveDeviceScanSaves(c);
  FormatPath(c, icon, kSaveIconFileFormat, folder);
  // The result is not tested: the data file is already in place, so a missing icon does not turn
  // the save into a failure.
  xapi::kCopyFileRoutine(c, kSaveIconSource, icon, 0);
  return kWorkerDone;
}

// Finds the save by walking the saved games on device 0 and parsing the slot index out of each
// display name, because the folder name is known only from the find record. Having no saved games
// and having none for this slot both give the read error.
WorkerOutcome Read(X86Context& c, int32_t slot) {
  if (!HasDevice()) return {kSaveErrorNoDevice, false};
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t find = frame.Alloc(sizeof(xapi::GameFindData));
  const uint32_t path = frame.Alloc(kPathBytes);
  DriveRoot(c, 0, root);
  const uint32_t handle = xapi::kFindFirstSaveGameRoutine(c, root, find);
  if (handle == kSaveInvalidFileHandle) return {kSaveErrorRead, false};
  bool found = false;
  do {
    if (SaveDeviceParseSlotIndex(c, FindName(find)) == slot) {
      found = true;
      break;
    }
  } while (xapi::kFindNextSaveGameRoutine(c, handle, find) != 0);
  // The search handle is closed on both ways out of the loop. The find record stays in the frame,
  // so its folder can still be used below.
  xapi::kCloseFindHandleRoutine(c, handle);
  if (!found) return {kSaveErrorRead, false};
  FormatPath(c, path, kSaveFileFormat, FindFolder(find));
  const int8_t result = ReadSaveFile(c, path, kSaveBuffer);
  return {result, false};
}

// Searches by display name as Read does, but a missing save is a kept error: the caller sees
// kSaveErrorNotFound and later requests still run.
WorkerOutcome Delete(X86Context& c, int32_t slot) {
  if (!HasDevice()) return {kSaveErrorNoDevice, false};
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t find = frame.Alloc(sizeof(xapi::GameFindData));
  DriveRoot(c, 0, root);
  const uint32_t handle = xapi::kFindFirstSaveGameRoutine(c, root, find);
  if (handle == kSaveInvalidFileHandle) return {kSaveErrorNotFound, true};
  do {
    if (SaveDeviceParseSlotIndex(c, FindName(find)) == slot) {
      xapi::kDeleteSaveGameRoutine(c, root, FindName(find));
      // The search is closed before the rescan, which starts after the deletion so that it no
      // longer meets the deleted save.
      xapi::kCloseFindHandleRoutine(c, handle);
      SaveDeviceScanSaves(c);
      return kWorkerDone;
    }
  } while (xapi::kFindNextSaveGameRoutine(c, handle, find) != 0);
  xapi::kCloseFindHandleRoutine(c, handle);
  return {kSaveErrorNotFound, true};
}

struct SystemTimeRecord {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
// List loads the whole record from guest memory in one go, so the eight 16-bit fields must fill
// exactly the 16 bytes the system call writes, with no padding.
static_assert(sizeof(SystemTimeRecord) == 16);

// Rebuilds the saved-game list for a device, up to kSavedGameListLength entries. Further saves are
// left out without an error.
WorkerOutcome List(X86Context& c, int32_t device) {
  if (!ValidDevice(device)) return {kSaveErrorNoDevice, false};
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t find = frame.Alloc(sizeof(xapi::GameFindData));
  const uint32_t time = frame.Alloc(sizeof(SystemTimeRecord));
  DriveRoot(c, device, root);
  // Names and dates rely on this fill: a short name ends at the zeros because the copy loop stops
  // before storing one, and a date that cannot be converted stays all zero.
  memory::FillGuest(kSavedGameList, 0, kSavedGameListLength * sizeof(SavedGameEntry));
  SavedGameCount = 0;
  const uint32_t handle = xapi::kFindFirstSaveGameRoutine(c, root, find);
  // No saved games is a normal outcome here: the count stays 0 and the request succeeds, whereas
  // Read reports an error for it.
  if (handle == kSaveInvalidFileHandle) return kWorkerDone;
  for (;;) {
    const uint32_t entry = kSavedGameList + sizeof(SavedGameEntry) * SavedGameCount.Get();
    SavedGameEntry& e = memory::Ref<SavedGameEntry>(entry);
    // The low byte of each 16-bit unit, cut to the entry's 41 characters.
    for (uint32_t i = 0; i < kSavedGameNameChars; ++i) {
      const uint16_t u = memory::Load16(FindName(find) + 2 * i);
      if (u == 0) break;
      e.name[i] = char(u & 0xFF);
    }
    if (xapi::kFileTimeToSystemTime(c, find + offsetof(xapi::GameFindData, lastWriteTime), time) != 0) {
      const SystemTimeRecord t = memory::Load<SystemTimeRecord>(time);
      e.year = t.year;
      e.month = uint8_t(t.month);
      e.day = uint8_t(t.day);
      e.hour = uint8_t(t.hour);
      e.minute = uint8_t(t.minute);
      e.second = uint8_t(t.second);
    }
    // Raised only once the entry is filled, so the entries below the count are complete ones.
    SavedGameCount = uint8_t(SavedGameCount.Get() + 1);
    // The full-list test comes first, so no further save is fetched that the next pass would write
    // beyond the last entry.
    if (SavedGameCount.Get() >= kSavedGameListLength || xapi::kFindNextSaveGameRoutine(c, handle, find) == 0) break;
  }
  xapi::kCloseFindHandleRoutine(c, handle);
  return kWorkerDone;
}

// Maps a request code to its handler. Most codes clear the result byte before working, so that an
// old error is not taken for the new outcome. The meaning of r.a depends on the code: a guest
// address for the space checks, a device for mount, unmount and list, a slot for write, read and
// delete.
WorkerOutcome RunHandler(X86Context& c, const SaveRequestEntry& r) {
  switch (r.code) {
    case kSaveRequestDeviceList: {
      SetSaveResult(0);
      const WorkerOutcome o = BuildDeviceList();
      kNarrowToWide(c, kStorageDevices + offsetof(StorageDevice, name), kHardDiskName);
      StorageDeviceCount = 1;
      return o;
    }
    case kSaveRequestScan:
    case kSaveRequestRescan:
      SetSaveResult(0);
      if (!HasDevice()) return {kSaveErrorNoDevice, false};
      SaveDeviceScanSaves(c);
      return kWorkerDone;
    case kSaveRequestResetSlots:
      SetSaveResult(0);
      if (!HasDevice()) return {kSaveErrorNoDevice, false};
      SaveDeviceResetSlots(c);
      return kWorkerDone;
    case kSaveRequestSpaceAll:
    case kSaveRequestSpaceOne:
      SetSaveResult(0);
      return CheckSpace(c, r.code, uint32_t(r.a));
    case kSaveRequestMount:
      SetSaveResult(0);
      return Mount(c, r.a);
    case kSaveRequestUnmount:
      // An unmount after a failed read must not wipe the error the front end reads.
      return Unmount(c, r.a);
    case kSaveRequestWrite:
      SetSaveResult(0);
      return Save(c, r.a);
    case kSaveRequestDelete:
      SetSaveResult(0);
      return Delete(c, r.a);
    case kSaveRequestList:
      SetSaveResult(0);
      return List(c, r.a);
    case kSaveRequestRead:
      return Read(c, r.a);  // leaves an older error in place
    // An unknown code counts as done, so SaveWorker takes it off the queue and it cannot block the
    // requests behind it.
    default:
      return kWorkerDone;
  }
}

// The head request, copied under the queue's lock.
bool PeekRequestCopy(X86Context& c, SaveRequestEntry& out) {
  // The wait has no time limit. The lock is held only for the copy, so other threads can queue
  // requests while the handler does its slow disk work.
  xapi::kWaitForSingleObject(c, TheSaveRequestQueue->mutex, 0xFFFFFFFFu);
  const SaveRequestQueue& q = *TheSaveRequestQueue;
  // Equal indices alone do not mean an empty queue: a nonzero spare also counts as pending.
  const bool pending = q.readIndex != q.writeIndex || q.spare != 0;
  // The ring has eight entries and the mask wraps the index: 9 reads entry 1. The request is
  // copied but stays at the head until SaveWorker has its outcome.
  if (pending) out = q.entries[q.readIndex & 7];
  xapi::kReleaseMutex(c, TheSaveRequestQueue->mutex);
  return pending;
}

}  // namespace

// The thread's endless loop; it has no way out. The request stays queued while its handler runs,
// and the result byte is written before the request is taken off or the queue reset, so the
// outcome is there by the time the request is gone.
uint32_t SaveWorker(X86Context& c, uint32_t) {
  for (;;) {
    SaveRequestEntry r{};
    if (PeekRequestCopy(c, r)) {
      const WorkerOutcome o = RunHandler(c, r);
      if (o.error == 0 || o.kept) {
        if (o.error != 0) SetSaveResult(o.error);
        TakeSaveRequest(c, 0);
      } else {
        SetSaveResult(o.error);
        ResetSaveRequests(c);
      }
    }
    // Sleeps after every pass, with or without work, and outside the queue's lock. Two queued
    // requests are therefore at least one sleep apart.
    xapi::kSleep(c, kSaveWorkerSleepMs);
  }
}
GUEST_ROUTINE(kSaveWorkerAt, SaveWorker, guest::Stdcall);

}  // namespace platform
