// The six save slots: rebuilt from the saved games on the hard disk (each file checked for
// its size and data signature), the slot number read back from a saved game's display name,
// and free space counted in the platform's 16 KiB blocks.
#include <cstring>
#include <string>

#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/libs/xapi_saves.h"
#include "title/platform/save_device.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kSlotPathBytes = 260;
constexpr uint32_t kLevelNameChars = 8;  // the progress record's name field holds 8 and its end

// Whether a slot's name holds the damaged-save text (strstr of the name and that text).
bool SlotNameDamaged(int32_t slot) {
  const std::string name = memory::ReadGuestCString(SaveSlotAddress(slot), sizeof(SaveSlot::name));
  // A damaged slot has no flag of its own. The scan marks it by this text in the name alone, so
  // the name has to be searched.
  const std::string damaged = memory::ReadGuestCString(kDamagedSaveText, 64);
  return name.find(damaged) != std::string::npos;
}

// The limit bounds how much is read from the source, while the write is bounded by the name field.
// The name is the first field of a slot, so the slot's address serves as the target.
void CopySlotName(int32_t slot, uint32_t text, uint32_t limit) {
  const std::string s = memory::ReadGuestCString(text, limit);
  memory::WriteGuestCString(SaveSlotAddress(slot), s, sizeof(SaveSlot::name));
}

}  // namespace

uint32_t SaveDeviceResetSlots(X86Context&) {
  // Zero would mean occupied in the empty field, so the loop has to set it to 1 after the fill.
  memory::FillGuest(kSaveSlots, 0, kSaveSlotCount * sizeof(SaveSlot));
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    SaveSlotAt(k).empty = 1;
    CopySlotName(k, kDefaultSlotText, sizeof(SaveSlot::name));
  }
  return SaveSlotAddress(kSaveSlotCount - 1);  // what the last name copy leaves in eax
}
GUEST_ROUTINE(kSaveDeviceResetSlotsAt, SaveDeviceResetSlots, guest::Cdecl);

// Turns the digit after the prefix into an index from 0: '1' is 0x31 and gives 0, '6' gives 5. Any
// other character gives a number outside the slots, so the caller must check the range before
// using it.
int32_t SaveDeviceParseSlotIndex(X86Context&, uint32_t name) {
  // The prefix is stored with one byte per character but the name with two, so its length is
  // doubled to get the byte offset.
  const uint32_t prefix = uint32_t(memory::ReadGuestCString(kSaveNamePrefix, 64).size());
  return int32_t(memory::Load16(name + 2 * prefix)) - 0x31;
}
GUEST_ROUTINE(kParseSlotIndexAt, SaveDeviceParseSlotIndex, guest::Cdecl);

uint32_t SaveDeviceFormatDriveRoot(X86Context& c, uint8_t letter, uint32_t buffer) {
  // The letter is widened with its sign, as a C char is when passed to a variadic function such as
  // sprintf.
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, buffer, kDriveRootFormat,
                                                              int32_t(int8_t(letter)));
  return buffer;
}
GUEST_ROUTINE(kFormatDriveRootAt, SaveDeviceFormatDriveRoot, guest::Cdecl);

int32_t SaveDeviceGetFreeSpace(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t available = frame.Alloc(8, 8);
  SaveDeviceFormatDriveRoot(c, StorageDeviceAt(0).driveLetter, root);
  // A failed query answers 0, which callers cannot tell from a full disk.
  if (xapi::kGetDiskFreeSpaceExRoutine(c, root, available, 0, 0) == 0) return 0;
  // Shifting by 14 divides by 16384 and drops a partly free block: 70000 free bytes count as 4
  // blocks.
  return int32_t(uint32_t(memory::Load64(available) >> 14));
}
GUEST_ROUTINE(kGetFreeSpaceAt, SaveDeviceGetFreeSpace, guest::Cdecl);

uint32_t GetSaveDataSize() { return kSaveDataSize; }
GUEST_ROUTINE(kGetSaveDataSizeAt, GetSaveDataSize, guest::Cdecl);

// The shift rounds down before 3 blocks are added. A data size of 20000 would give 24096 >> 14 =
// 1, so 4 blocks.
int32_t SaveDeviceBlocksPerSave() { return int32_t(((GetSaveDataSize() + 4096) >> 14) + 3); }
GUEST_ROUTINE(kBlocksPerSaveAt, SaveDeviceBlocksPerSave, guest::Cdecl);

// With 4 blocks per save, six slots would need 6 * 4 + 6 = 30.
int32_t SaveDeviceBlocksForAllSlots() { return kSaveSlotCount * SaveDeviceBlocksPerSave() + 6; }
GUEST_ROUTINE(kBlocksForAllSlotsAt, SaveDeviceBlocksForAllSlots, guest::Cdecl);

// The file must be exactly the data and its signature: a short file, a bad signature or
// anything after the signature is refused. Every read is bounded by its buffer.
int8_t ReadSaveFile(X86Context& c, uint32_t path, uint32_t data) {
  const uint32_t file = xapi::kCreateFileRoutine(c, path, kSaveGenericRead, 0, 0, kSaveOpenExisting, kSaveNormalAttributes, 0);
  if (file == kSaveInvalidFileHandle) return kSaveErrorRead;
  guest::StackFrame frame(c);
  const uint32_t done = frame.Alloc(4);
  const uint32_t digest = frame.Alloc(kSaveFileSignatureSize);
  const uint32_t stored = frame.Alloc(kSaveFileSignatureSize);
  const uint32_t trailing = frame.Alloc(kSaveFileSignatureSize);
  int8_t result = 0;
  // ReadFile also succeeds when the file ends early, so the number of bytes read has to be
  // compared as well.
  if (kSaveReadFile(c, file, data, kSaveDataSize, done, 0) == 0 || memory::Load32(done) != kSaveDataSize) {
    result = kSaveErrorRead;
  } else {
    const uint32_t signature = xapi::kBeginDataSignatureRoutine(c, 0);
    if (signature == kSaveSignatureFailed) {
      result = kSaveErrorRead;
    } else {
      xapi::kUpdateDataSignatureRoutine(c, signature, data, kSaveDataSize);
      xapi::kEndDataSignatureRoutine(c, signature, digest);
      // Clears the count of the previous read, so that it cannot be mistaken for the count of the
      // next one.
      memory::Store32(done, 0);
      if (kSaveReadFile(c, file, stored, kSaveFileSignatureSize, done, 0) == 0 ||
          memory::Load32(done) != kSaveFileSignatureSize) {
        result = kSaveErrorRead;
      } else {
        // The two signatures lie in guest memory and are copied to host arrays so that memcmp can
        // compare them.
        uint8_t a[kSaveFileSignatureSize], b[kSaveFileSignatureSize];
        memory::CopyFromGuest(a, digest, kSaveFileSignatureSize);
        memory::CopyFromGuest(b, stored, kSaveFileSignatureSize);
        if (std::memcmp(a, b, kSaveFileSignatureSize) != 0) {
          result = kSaveErrorDamaged;
        } else {
          memory::Store32(done, 0);
          // At the end of the file ReadFile succeeds with a count of 0, which is the good case
          // here. A single byte more makes the count nonzero and the file damaged.
          if (kSaveReadFile(c, file, trailing, kSaveFileSignatureSize, done, 0) != 0 && memory::Load32(done) != 0)
            result = kSaveErrorDamaged;
        }
      }
    }
  }
  // All paths after a successful open meet here, so an early return added above would leave the
  // file open.
  xapi::kCloseHandleRoutine(c, file);
  return result;
}

// Rebuilds the slots from the disk and returns 1 whether or not saves were found. A slot without a
// file keeps the default text and the empty mark from the reset.
uint8_t SaveDeviceScanSaves(X86Context& c) {
  SaveDeviceResetSlots(c);
  guest::StackFrame frame(c);
  const uint32_t root = frame.Alloc(kSaveRootBytes);
  const uint32_t find = frame.Alloc(sizeof(xapi::GameFindData));
  const uint32_t path = frame.Alloc(kSlotPathBytes);
  // Files are read into a buffer of their own, so a scan does not disturb the save data waiting to
  // be written from the save buffer. SaveStep relies on this, since it scans before it writes.
  const uint32_t data = frame.Alloc(kSaveDataSize);
  SaveDeviceFormatDriveRoot(c, StorageDeviceAt(0).driveLetter, root);
  const uint32_t handle = xapi::kFindFirstSaveGameRoutine(c, root, find);
  if (handle == kSaveInvalidFileHandle) return 1;
  do {
    const int32_t n = SaveDeviceParseSlotIndex(c, find + offsetof(xapi::GameFindData, saveGameName));
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next saved game.
    if (n < 0 || n >= kSaveSlotCount) continue;
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(
        c, libs::kSprintfAddress, path, kSaveFileFormat, find + offsetof(xapi::GameFindData, saveGameDirectory));
    SaveSlot& slot = SaveSlotAt(n);
    if (ReadSaveFile(c, path, data) == 0) {
      // The header is laid over the start of the file's data, which is also where the level name
      // is read from.
      const ProgressHeader h = memory::Load<ProgressHeader>(data);
      // The file is the player's: its level name is cut to its field whatever it holds.
      CopySlotName(n, data, kLevelNameChars);
      slot.empty = 0;
      slot.playerOneHero = h.heroIndex[0];
      slot.playerTwoHero = h.heroIndex[1];
      slot.gameByte = h.gameValue[1];
      slot.reservedFlag = h.reservedFlag;
      slot.mark = h.mark;
      slot.stickyMark = h.stickyMark;
      slot.date = h.date;
      std::memcpy(slot.settings, h.settings, sizeof(slot.settings));
    } else {
      // The fill leaves empty at 0, so a damaged slot counts as occupied and SaveStep skips the
      // space check for it. The text has to be written after the fill, which would otherwise erase
      // it.
      memory::FillGuest(SaveSlotAddress(n), 0, sizeof(SaveSlot));
      CopySlotName(n, kDamagedSaveText, sizeof(SaveSlot::name));
    }
  } while (xapi::kFindNextSaveGameRoutine(c, handle, find) != 0);
  // Reached only with a valid search handle, since the function returns earlier when the first
  // search fails.
  xapi::kCloseFindHandleRoutine(c, handle);
  return 1;
}
GUEST_ROUTINE(kScanSavesAt, SaveDeviceScanSaves, guest::Cdecl);

uint8_t AnySlotFlagged() {
  for (int32_t k = 0; k < kSaveSlotCount; ++k)
    if (SaveSlotAt(k).reservedFlag) return 1;
  // With no slot flagged, the answer comes from the status record, where ClearSaveStatus sets this
  // byte to 0.
  return TheSaveStatus().fallbackFlag;
}
GUEST_ROUTINE(kAnySlotFlaggedAt, AnySlotFlagged, guest::Cdecl);

uint8_t IsMarkedSaveAvailable() {
  SaveStatus& s = TheSaveStatus();
  const int32_t current = s.currentSlot;
  // With no current slot there is nothing to look up, and -1 must not be used as an index below.
  if (current == -1) return s.markedFound;
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    if (!SaveSlotAt(current).empty && !SlotNameDamaged(current) && SaveSlotAt(k).stickyMark) {
      // The finding is remembered: later calls return 1 even after the slots change, until
      // ClearSaveStatus resets the byte. BeginProgressSave sets the same byte without looking at
      // the slots.
      s.markedFound = 1;
      return 1;
    }
  }
  return s.markedFound;
}
GUEST_ROUTINE(kIsMarkedSaveAvailableAt, IsMarkedSaveAvailable, guest::Cdecl);

}  // namespace platform
