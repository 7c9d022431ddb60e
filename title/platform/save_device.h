#pragma once
// The save device: the request queue that the title's storage work goes through, the worker
// thread that does that work, the six save slots, the save data block with its progress
// record and unlock block, and the save status record the save sequences keep.
//
// Threads: the main thread queues requests and polls the result byte once per frame; the
// worker takes them one at a time. The queue is guarded by its mutex; the result byte and
// the current device index are single bytes each side reads while the other may write, so
// they are read and written with relaxed atomics.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/state/hero_table.h"
#include "title/platform/entries.h"

namespace platform {

// Located routines of the save device.
inline constexpr uint32_t kTakeSaveRequestAt = 0x142F97;
inline constexpr uint32_t kAnySlotFlaggedAt = 0x67CC3;
inline constexpr uint32_t kIsUnlockLockedAt = 0x67F23;
inline constexpr uint32_t kUnlockEntryAt = 0x68388;
inline constexpr uint32_t kSaveUnlockSnapshotAt = 0x67F72;
inline constexpr uint32_t kClearUnlockMaskAt = 0x67C4D;
inline constexpr uint32_t kClearSaveStatusAt = 0x67C16;
inline constexpr uint32_t kGetSaveSlotAt = 0x67C60;
inline constexpr uint32_t kIsSaveBusyAt = 0x67CB7;
inline constexpr uint32_t kBuildSaveDataAt = 0x687DB;
inline constexpr uint32_t kApplySaveWithoutLevelAt = 0x687B4;
inline constexpr uint32_t kApplySaveWithLevelAt = 0x687BD;
inline constexpr uint32_t kSaveProgressAndNotifyAt = 0x68ABA;
inline constexpr uint32_t kBeginProgressSaveAt = 0x68A95;
inline constexpr uint32_t kStartLoadAt = 0x68154;
inline constexpr uint32_t kStartDeleteAt = 0x681B3;
inline constexpr guest::EntryAddress<0x67D3F, guest::Cdecl, void()> kSaveStepAt;
inline constexpr guest::EntryAddress<0x67E92, guest::Cdecl, void()> kDeleteStepAt;
inline constexpr guest::EntryAddress<0x68204, guest::Cdecl, void()> kLoadStepAt;

// Routines of the save device that no known image address locates.
inline constexpr uint32_t kSaveWorkerAt = dispatch::TitleEntry(11, 0x800);
inline constexpr uint32_t kResetSaveRequestsAt = dispatch::TitleEntry(11, 0x801);
inline constexpr uint32_t kEnqueueSaveRequestAt = dispatch::TitleEntry(11, 0x802);
inline constexpr uint32_t kRequestDeviceListAt = dispatch::TitleEntry(11, 0x803);
inline constexpr uint32_t kRequestScanSavesAt = dispatch::TitleEntry(11, 0x804);
inline constexpr uint32_t kRequestCode3At = dispatch::TitleEntry(11, 0x805);
inline constexpr uint32_t kRequestResetSlotsAt = dispatch::TitleEntry(11, 0x806);
inline constexpr uint32_t kRequestCode5At = dispatch::TitleEntry(11, 0x807);
inline constexpr uint32_t kScanSavesAt = dispatch::TitleEntry(11, 0x808);
inline constexpr uint32_t kParseSlotIndexAt = dispatch::TitleEntry(11, 0x809);
inline constexpr uint32_t kFormatDriveRootAt = dispatch::TitleEntry(11, 0x80A);
inline constexpr uint32_t kGetFreeSpaceAt = dispatch::TitleEntry(11, 0x80B);
inline constexpr uint32_t kBlocksPerSaveAt = dispatch::TitleEntry(11, 0x80C);
inline constexpr uint32_t kBlocksForAllSlotsAt = dispatch::TitleEntry(11, 0x80D);
inline constexpr uint32_t kIsMarkedSaveAvailableAt = dispatch::TitleEntry(11, 0x80E);
inline constexpr uint32_t kGetSaveDataSizeAt = dispatch::TitleEntry(11, 0x80F);
inline constexpr uint32_t kGetSaveBufferAt = dispatch::TitleEntry(11, 0x810);
inline constexpr uint32_t kWriteUnlockBlockAt = dispatch::TitleEntry(11, 0x811);
inline constexpr uint32_t kReadUnlockBlockAt = dispatch::TitleEntry(11, 0x812);
inline constexpr uint32_t kSetSaveSlotAt = dispatch::TitleEntry(11, 0x813);
inline constexpr uint32_t kIsLoadAppliedAt = dispatch::TitleEntry(11, 0x814);
inline constexpr uint32_t kSetSaveStepAt = dispatch::TitleEntry(11, 0x815);
inline constexpr uint32_t kLoadSaveDataAt = dispatch::TitleEntry(11, 0x816);

// Request codes and result codes.
inline constexpr int32_t kSaveRequestStart = 0;
inline constexpr int32_t kSaveRequestDeviceList = 1;
inline constexpr int32_t kSaveRequestScan = 2;
inline constexpr int32_t kSaveRequestResetSlots = 4;
inline constexpr int32_t kSaveRequestRescan = 6;
inline constexpr int32_t kSaveRequestSpaceAll = 7;
inline constexpr int32_t kSaveRequestSpaceOne = 8;
inline constexpr int32_t kSaveRequestBlocksAll = 9;
inline constexpr int32_t kSaveRequestMount = 11;
inline constexpr int32_t kSaveRequestUnmount = 12;
inline constexpr int32_t kSaveRequestWrite = 13;
inline constexpr int32_t kSaveRequestDelete = 15;
inline constexpr int32_t kSaveRequestList = 16;
inline constexpr int32_t kSaveRequestFrontEnd = 17;
inline constexpr int32_t kSaveRequestRead = 19;
inline constexpr int32_t kSaveRequestPending = 20;
inline constexpr int32_t kSaveRequestStatusText = 21;
inline constexpr int32_t kSaveRequestSetResult = 22;
inline constexpr int32_t kSaveRequestGetResult = 23;
inline constexpr int32_t kSaveRequestFrameEnd = 24;

inline constexpr int8_t kSaveErrorNoDevice = 1;
inline constexpr int8_t kSaveErrorMount = 2;
inline constexpr int8_t kSaveErrorUnmount = 3;
inline constexpr int8_t kSaveErrorWrite = 7;
inline constexpr int8_t kSaveErrorRead = 8;
inline constexpr int8_t kSaveErrorNotFound = 9;
inline constexpr int8_t kSaveErrorNoSpace = 11;
inline constexpr int8_t kSaveErrorDamaged = 13;

// The system library's file call arguments the save device passes.
inline constexpr uint32_t kSaveGenericRead = 0x80000000;
inline constexpr uint32_t kSaveGenericWrite = 0x40000000;
inline constexpr uint32_t kSaveCreateAlways = 2;
inline constexpr uint32_t kSaveOpenExisting = 3;
inline constexpr uint32_t kSaveNormalAttributes = 0x80;
inline constexpr uint32_t kSaveInvalidFileHandle = 0xFFFFFFFF;
inline constexpr uint32_t kSaveSignatureFailed = 0xFFFFFFFF;
inline constexpr uint32_t kSaveRootBytes = 16;

inline constexpr uint32_t kSaveDataSize = 0xD000;
inline constexpr uint32_t kSaveFileSignatureSize = 20;
inline constexpr int32_t kSaveSlotCount = 6;
inline constexpr int32_t kSaveQueueLength = 8;
inline constexpr uint32_t kSaveWorkerStackSize = 65000;
inline constexpr uint32_t kSaveSlotTableBytes = 6 * 52;  // the six slots of 52 bytes
inline constexpr uint32_t kSaveWorkerSleepMs = 100;
inline constexpr int32_t kStorageDeviceCapacity = 9;  // the hard disk and eight memory units
inline constexpr int32_t kSavedGameListLength = 8;

struct SaveRequestEntry {
  int32_t code;
  int32_t a;
  int32_t b;
};
static_assert(sizeof(SaveRequestEntry) == 12);

struct SaveRequestQueue {
  int8_t readIndex;
  int8_t writeIndex;
  uint8_t spare;
  uint8_t pad;
  SaveRequestEntry entries[8];
  uint32_t mutex;
  uint32_t thread;
};
static_assert(sizeof(SaveRequestQueue) == 108 && offsetof(SaveRequestQueue, entries) == 4 &&
              offsetof(SaveRequestQueue, mutex) == 100);

struct StorageDevice {
  uint8_t slot;
  uint8_t port;  // 0xFF: the built-in hard disk, which needs no mount
  uint8_t available;
  uint8_t flag;
  uint8_t driveLetter;
  uint8_t mounted;
  uint16_t name[32];
};
static_assert(sizeof(StorageDevice) == 70 && offsetof(StorageDevice, name) == 6);

struct SavedGameEntry {
  char name[42];
  uint16_t year;
  uint8_t month, day, hour, minute, second;
  uint8_t zero;
};
static_assert(sizeof(SavedGameEntry) == 50 && offsetof(SavedGameEntry, year) == 42);

struct SaveSlot {
  char name[16];
  uint8_t empty;
  uint8_t playerOneHero;
  uint8_t playerTwoHero;
  uint8_t gameByte;
  uint8_t reservedFlag;
  uint8_t mark;
  uint8_t stickyMark;
  uint8_t zero[5];
  uint8_t settings[20];
  uint32_t date;
};
static_assert(sizeof(SaveSlot) == 52 && offsetof(SaveSlot, settings) == 28 && offsetof(SaveSlot, date) == 48);

// The first 40 bytes of the progress record, as the slot table reads them.
struct ProgressHeader {
  char levelName[9];
  uint8_t heroIndex[2];
  uint8_t gameValue[2];
  uint8_t reservedFlag;
  uint8_t mark;
  uint8_t stickyMark;
  uint32_t date;
  uint8_t settings[20];
};
static_assert(sizeof(ProgressHeader) == 40 && offsetof(ProgressHeader, date) == 16 &&
              offsetof(ProgressHeader, settings) == 20);
inline constexpr uint32_t kProgressRecordSize = 440;
inline constexpr uint32_t kPlayerEntryOffset = 40;
inline constexpr uint32_t kPlayerEntrySize = 200;
inline constexpr uint32_t kPlayerSlotCopySize = 184;
inline constexpr uint32_t kGameObjectSectionOffset = 16240;
inline constexpr uint32_t kGameObjectSectionSize = 35000;
inline constexpr uint32_t kUnlockBlockSize = 2500;

// The save status record.
struct SaveStatus {
  int32_t shortfall;
  int32_t cleared;
  int32_t currentSlot;
  int32_t device;
  uint8_t loadMode;
  uint8_t markedFound;
  uint8_t fallbackFlag;
  uint8_t deleteFlag;
  uint8_t clearedBytes[3];
  uint8_t spare;
  uint8_t loadApplied;
  uint8_t busy;
  int8_t previousStep;
  int8_t step;
};
static_assert(sizeof(SaveStatus) == 28 && offsetof(SaveStatus, currentSlot) == 8 &&
              offsetof(SaveStatus, loadMode) == 16 && offsetof(SaveStatus, busy) == 25 &&
              offsetof(SaveStatus, step) == 27);

GUEST_DATA(kSaveStatus, 0x3F9B0C, 28);
inline SaveStatus& TheSaveStatus() { return memory::Ref<SaveStatus>(kSaveStatus); }
GUEST_GLOBAL(uint16_t, UnlockMask, 0x3F9128);

// Globals of the save device.
GUEST_UNLOCATED_GLOBAL(SaveRequestQueue, TheSaveRequestQueue, 11, 0x80000, SaveRequestQueue{});
GUEST_UNLOCATED_GLOBAL(int8_t, SaveResultByte, 11, 0x80070, 0);
GUEST_UNLOCATED_GLOBAL(int8_t, CurrentStorageDevice, 11, 0x80071, -1);
GUEST_UNLOCATED_GLOBAL(int8_t, StorageDeviceCount, 11, 0x80072, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SavedGameCount, 11, 0x80073, 0);
GUEST_UNLOCATED_DATA(kStorageDevices, 11, 0x80100, kStorageDeviceCapacity * 70);
GUEST_UNLOCATED_DATA(kSavedGameList, 11, 0x80400, kSavedGameListLength * 50);
GUEST_UNLOCATED_DATA(kSaveSlots, 11, 0x80600, kSaveSlotCount * 52);
GUEST_UNLOCATED_DATA(kUnlockBlock, 11, 0x82000, kUnlockBlockSize);
// The save data and the copy the last load used are 52 KiB each: blocks of their own.
GUEST_UNLOCATED_DATA(kSaveBuffer, 0xBE, 0x80000, kSaveDataSize);
GUEST_UNLOCATED_DATA(kLoadedSave, 0xBD, 0x80000, kSaveDataSize);

inline StorageDevice& StorageDeviceAt(int32_t i) {
  return memory::Ref<StorageDevice>(kStorageDevices + 70 * uint32_t(i));
}
inline SaveSlot& SaveSlotAt(int32_t i) { return memory::Ref<SaveSlot>(kSaveSlots + 52 * uint32_t(i)); }
inline uint32_t SaveSlotAddress(int32_t i) { return kSaveSlots + 52 * uint32_t(i); }

// Texts of the image. The stand-ins name the hard disk, give the console's usual drive root
// and file names, and a display name "Halvern <n>" whose digit follows the prefix.
GUEST_STAND_IN_TEXT(kHardDiskName, 11, 0x81000, "Hard Disk");
// Found in the image: what the save worker hands NarrowToWide for the device list's one record.
// The worker is the routine that SaveDevice::Request's start-up (its code 0) hands to CreateThread
// beside 65000, the worker's stack size.
constexpr guest::Locator SaveWorkerLocator(guest::Locator l) { return l.ThroughHandedEntry(kSaveWorkerStackSize); }
GUEST_LOCATE(kHardDiskName, 0, SaveWorkerLocator(guest::CallArgument(0x13FD24, 0x3A1E2, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kDriveRootFormat, 11, 0x81010, "%c:\\");
// Found in the image: what SaveDevice::FormatDriveRoot hands sprintf, FormatDriveRoot being the
// first of the two routines SaveDevice::GetFreeSpace calls one after the other (the root, then the
// space on it), and GetFreeSpace the first routine the worker calls in its handler of the space
// check (request code 7).
inline constexpr uint32_t kSaveSpaceCheckCode = 7;
GUEST_LOCATE(kDriveRootFormat, 0,
             SaveWorkerLocator(guest::CallArgument(0x13FD24, libs::kSprintfAddress, 1, 1).Of(1))
                 .ThroughCase(kSaveSpaceCheckCode)
                 .ThroughCallOnEveryPath(1, 2));
GUEST_NEEDED(kDriveRootFormat, 0, "the saved games' drive is not found: no game is saved or loaded");
GUEST_STAND_IN_TEXT(kSaveFileFormat, 11, 0x81018, "%ssavedata.dat");
GUEST_STAND_IN_TEXT(kSaveIconFileFormat, 11, 0x81028, "%ssaveimage.xbx");
GUEST_STAND_IN_TEXT(kSaveIconSource, 11, 0x81038, "D:\\media\\saveimage.xbx");
GUEST_STAND_IN_TEXT(kSaveNamePrefix, 11, 0x81050, "Halvern ");
using WideFormat16 = std::array<uint16_t, 16>;
GUEST_STAND_IN_VALUE(WideFormat16, kSaveDisplayNameFormat, 11, 0x81060,
                     (WideFormat16{'H', 'a', 'l', 'v', 'e', 'r', 'n', ' ', '%', 'd', 0}));
GUEST_STAND_IN_TEXT(kDefaultSlotText, 11, 0x81080, "Empty");
// Found in the image: what SaveDevice::ResetSlots hands strcpy for each slot's name, the routine
// the save worker calls that hands memset the 312 bytes of the slot table.
GUEST_LOCATE(kDefaultSlotText, 0,
             SaveWorkerLocator(guest::CallArgument(0x13FD24, 0x161EB0, 1, 1)).ThroughCallThatHands(kSaveSlotTableBytes));
GUEST_STAND_IN_TEXT(kDamagedSaveText, 11, 0x81090, "Damaged");
// The five status message keys, 12 bytes apart, states 1 to 5.
GUEST_STAND_IN_TEXTS(kSaveStatusKeys, 11, 0x810A0, 12, "SaveStat1", "SaveStat2", "SaveStat3", "SaveStat4",
                     "SaveStat5");
// The format that reads an unlockable entry's two numbers from its text.
GUEST_IMAGE_DATA(kUnlockEntryFormat, 0x1BA750, 5);
// The names of the three sequences' frame callbacks and the level the new-game load goes to.
GUEST_STAND_IN_TEXT(kSaveStepName, 11, 0x810E0, "save step");
// Found in the image: what BeginProgressSave hands RegisterFrameCallback.
GUEST_LOCATE(kSaveStepName, 0, guest::CallArgument(0x68A95, 0x3A8CE, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kLoadStepName, 11, 0x810F0, "load step");
// Found in the image: what StartLoad hands RegisterFrameCallback.
GUEST_LOCATE(kLoadStepName, 0, guest::CallArgument(0x68154, 0x3A8CE, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kDeleteStepName, 11, 0x81100, "delete step");
// Found in the image: what StartDelete hands RegisterFrameCallback.
GUEST_LOCATE(kDeleteStepName, 0, guest::CallArgument(0x681B3, 0x3A8CE, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kNewGameLevelName, 11, 0x81110, "frontend");
GUEST_VALUE_RULE(kNewGameLevelName, guest::LengthWithin(0, 8, "a level name fits the 9-byte record of the requested level"));

// Routines and words of other subsystems that the save data and the sequences use. The
// sections' writers and loaders are their owners' routines: the hero table's save and load
// (which stand at the hero table's own entries), the modal screens' seen set (the main loop's
// 8 bytes), the view's save record (thiscall on the view object), the automap's packed
// explored state (the core section) and the hero selection's stage record (the game state's
// 96 bytes).
inline constexpr uint32_t kSaveTextEntrySectionAt = 0x50802;  // TextEntryList::WriteRecord (address) -> 132
inline constexpr uint32_t kLoadTextEntrySectionAt = 0x5082A;  // TextEntryList::Load (address) -> 132
inline constexpr uint32_t kShowSaveMessageAt = dispatch::TitleEntry(16, 0x802);       // (number)
inline constexpr uint32_t kResetForNewGameAt = 0x48B5C;       // ResetSessionState ()
inline constexpr uint32_t kHeroTableSaveAt = dispatch::TitleEntry(10, 0x711);         // HeroTable::Save (address) -> 1823
inline constexpr uint32_t kHeroTableLoadAt = dispatch::TitleEntry(10, 0x712);         // HeroTable::Load (address) -> 1823
inline constexpr uint32_t kSaveViewSectionAt = 0x175B9;  // ViewState::WriteSaveRecord, thiscall (view; address) -> 101
inline constexpr uint32_t kSavePlayerPortsAt = 0x7F1BB;       // (address) -> bytes
inline constexpr uint32_t kFrontEndCancelScreenAt = dispatch::TitleEntry(30, 0x800);  // ()
inline constexpr uint32_t kCaptureSaveSettingsAt = 0x4704B;  // WriteOptionsToProgress (address)
inline constexpr uint32_t kSaveMainLoopBlockAt = 0x220CE;   // SaveModalScreensSeen (address) -> 8
inline constexpr uint32_t kSaveGameStateBlockAt = 0x1B6BD;  // HeroSelect::SaveStages (address) -> 96
inline constexpr uint32_t kLoadMainLoopBlockAt = 0x220E5;   // LoadModalScreensSeen (address) -> 8
inline constexpr uint32_t kLoadGameStateBlockAt = 0x1B6D4;  // HeroSelect::LoadStages (address) -> 96
inline constexpr uint32_t kLoadViewSectionAt = 0x17EC8;  // ViewState::ReadSaveRecord, thiscall (view; address) -> 101
inline constexpr uint32_t kSaveCoreSectionAt = 0x53CD1;  // PackAutomap (address) -> bytes
inline constexpr uint32_t kLoadCoreSectionAt = 0x53D12;  // UnpackAutomap (address) -> bytes
inline constexpr uint32_t kSegmentQueryObjectsAt = 0x5AE4B;
inline constexpr uint32_t kAssignPlayerPortsAt = 0x83384;  // (address) -> 4
GUEST_UNLOCATED_GLOBAL(int32_t, SaveMessageNumber, 16, 0x80000, 0);
// The save indicator's display countdown (the HUD draws the indicator while it runs).
GUEST_GLOBAL(int16_t, SaveNoticeCountdown, 0x2C4894);
GUEST_UNLOCATED_GLOBAL(uint8_t, SaveNoticeFlag, 16, 0x80006, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, LoadedGameFlag, 10, 0x80000, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndInMenuByte, 30, 0x80000, 0);
// Game-state words the save data carries: two saved values, the active-player list, the
// byte set while a save is applied, the byte that keeps the current heroes, and the start
// positions (three floats per player) and headings (16-bit per player).
GUEST_UNLOCATED_GLOBAL(int32_t, SavedGameValueA, 10, 0x80080, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, SavedGameValueB, 10, 0x80084, 0);
using ActivePlayerList = std::array<int32_t, 2>;
GUEST_UNLOCATED_GLOBAL(ActivePlayerList, ActivePlayers, 10, 0x80088, (ActivePlayerList{0, -1}));
GUEST_UNLOCATED_GLOBAL(uint8_t, SaveApplyModeByte, 10, 0x80090, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, KeepHeroesOnLoad, 10, 0x80091, 0);
GUEST_UNLOCATED_DATA(kStartPositions, 10, 0x800A0, 24);
GUEST_UNLOCATED_DATA(kStartHeadings, 10, 0x800B8, 4);
// Texts and distances of the image for applying a save. The stand-ins follow the level
// loader's names and place a second player 2 units towards the first when they are more
// than 10 apart.
GUEST_STAND_IN_TEXT(kSavedLevelPackFormat, 11, 0x81120, "lv_%s");
GUEST_STAND_IN_TEXT(kSavedLevelScriptName, 11, 0x81130, "level.scr");
GUEST_STAND_IN_TEXT(kSavedLevelEntryA, 11, 0x81140, "start");
GUEST_STAND_IN_TEXT(kSavedLevelEntryB, 11, 0x81150, "main");
GUEST_STAND_IN_TEXT(kSavedLevelLoadEntry, 11, 0x81160, "load");
GUEST_STAND_IN_VALUE(float, kFirstPlacementDistance, 11, 0x81170, 10.0f);
GUEST_STAND_IN_VALUE(float, kSecondPlacementDistance, 11, 0x81174, 2.0f);
inline constexpr uint32_t kPlayerSlotBase = 0x44A820;
inline constexpr uint32_t kPlayerSlotStride = 184;

// Sections of the save data start at multiples of 4.
inline uint32_t SaveAlignUp4(uint32_t a) { return (a + 3) & ~3u; }

// The result byte and the device index are shared with the worker without a lock.
inline int8_t LoadSaveByte(uint32_t a) {
  return __atomic_load_n(reinterpret_cast<int8_t*>(memory::GuestBase + a), __ATOMIC_RELAXED);
}
inline void StoreSaveByte(uint32_t a, int8_t v) {
  __atomic_store_n(reinterpret_cast<int8_t*>(memory::GuestBase + a), v, __ATOMIC_RELAXED);
}
inline int8_t SaveResult() { return LoadSaveByte(SaveResultByte.kAddress); }
inline void SetSaveResult(int8_t v) { StoreSaveByte(SaveResultByte.kAddress, v); }

// The system library's saved-game, file and signature calls, as the worker and the slot
// scan call them.
inline constexpr guest::Entry<libs::kReadFileAt, guest::Stdcall,
                              uint32_t(uint32_t file, uint32_t buffer, uint32_t count, uint32_t done, uint32_t overlapped)>
    kSaveReadFile;

// Queue operations, shared by the request entry and the worker.
void ResetSaveRequests(X86Context& c);
uint32_t EnqueueSaveRequest(X86Context& c, int32_t code, int32_t a, int32_t b);
uint32_t TakeSaveRequest(X86Context& c, uint8_t peek);
int32_t SaveDeviceRequest(X86Context& c, int32_t code, int32_t a, int32_t b);

// The save status record and the unlock block.
void SetSaveStep(int8_t step);
uint32_t WriteUnlockBlock(uint32_t address);
uint32_t ReadUnlockBlock(uint32_t address);

// Slots and free space.
uint32_t SaveDeviceResetSlots(X86Context& c);
uint8_t SaveDeviceScanSaves(X86Context& c);
int32_t SaveDeviceParseSlotIndex(X86Context& c, uint32_t name);
uint32_t SaveDeviceFormatDriveRoot(X86Context& c, uint8_t letter, uint32_t buffer);
int32_t SaveDeviceGetFreeSpace(X86Context& c);
int32_t SaveDeviceBlocksPerSave();
int32_t SaveDeviceBlocksForAllSlots();
// Checks a saved game's data file: the 53,248 bytes go to `data`, and the answer is 0 when
// the file is whole and its signature matches, else the read error (8) or damage (13).
int8_t ReadSaveFile(X86Context& c, uint32_t path, uint32_t data);

}  // namespace platform

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace platform {

inline constexpr guest::Entry<kFrontEndCancelScreenAt, guest::Cdecl, void()> kFrontEndCancelScreen;
inline constexpr guest::Entry<kHeroTableLoadAt, guest::Cdecl, uint32_t(uint32_t buffer)> kHeroLoad;
inline constexpr guest::Entry<kHeroTableSaveAt, guest::Cdecl, uint32_t(uint32_t buffer)> kHeroSave;
inline constexpr guest::Entry<kIsMarkedSaveAvailableAt, guest::Cdecl, uint8_t()> kIsMarkedSaveAvailable;
inline constexpr guest::Entry<kShowSaveMessageAt, guest::Cdecl, void(int32_t number)> kShowSaveMessage;

}  // namespace platform
