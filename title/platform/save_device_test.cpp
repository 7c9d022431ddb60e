/*
 * Drives the save device through its request queue and checks the result byte, the slot table and
 * the files left on the fixture's drive. The usual path is to queue codes, run the worker over
 * them and read the result with code 23. The device list (code 1) comes before requests that need
 * a drive, because without a listed device they end in error 1. The result byte outlives a
 * request, so the loops over error cases clear it for each round. Later tests call the slot, space
 * and status routines directly, and one runs the worker on a real thread while the main thread
 * polls.
 */
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "title/platform/save_device.h"
#include "title/platform/save_device_testing.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using save_testing::SaveDeviceTest;

// Lists the waiting codes in the order they will be taken, reading the ring directly so that
// checking it neither takes a request nor waits on the mutex.
std::vector<uint32_t> PendingCodes() {
  std::vector<uint32_t> codes;
  const SaveRequestQueue& q = *TheSaveRequestQueue;
  // The added 8 keeps the difference from going negative once the write index has wrapped: read 6
  // and write 1 give (1 - 6 + 8) % 8 = 3 entries, at places 6, 7 and 0.
  int32_t n = (q.writeIndex - q.readIndex + 8) % 8;
  // Equal indices mean either an empty or a full ring; a nonzero spare byte marks the full one.
  if (n == 0 && q.spare) n = 8;
  for (int32_t i = 0; i < n; ++i) codes.push_back(uint32_t(q.entries[(q.readIndex + i) & 7].code));
  return codes;
}

TEST_F(SaveDeviceTest, PendingQueryLooksAtTheHeadWithoutTakingIt) {
  EXPECT_EQ(Request(20), 0);
  Queue(2);
  EXPECT_EQ(Request(20), 1);
  EXPECT_EQ(Request(20), 1);
  EXPECT_EQ(PendingCodes(), (std::vector<uint32_t>{2}));
  // The query on the empty queue counts here too, so its early answer must also release the mutex.
  EXPECT_EQ(mutexWaits.load(), mutexReleases.load());
}

// 0x1FF is cut to its low byte 0xFF, which reads back as -1 because the result is a signed byte.
// Codes 9 and 24 are answered at once and leave nothing in the queue.
TEST_F(SaveDeviceTest, ResultByteKeepsTheLowByteAndReadsBackSignExtended) {
  EXPECT_EQ(Request(22, 0x1FF), 1);
  EXPECT_EQ(SaveResult(), -1);
  EXPECT_EQ(Request(23), -1);
  EXPECT_EQ(Request(22, 13), 1);
  EXPECT_EQ(Request(23), 13);
  EXPECT_EQ(Request(9), 42);
  EXPECT_EQ(Request(24), 1);
  EXPECT_TRUE(PendingCodes().empty());
}

TEST_F(SaveDeviceTest, ANinthPendingRequestIsRefusedAndTheEightAreKept) {
  for (int32_t code : {1, 11, 2, 8, 13, 12, 3, 5}) Queue(code);
  // With eight entries the write index has come round to the read index, so this answer also shows
  // that a full queue is not mistaken for an empty one.
  EXPECT_EQ(Request(20), 1);
  EXPECT_EQ(Request(15, 4), 1);  // answered, but not queued
  EXPECT_TRUE(LogContains("refused"));
  EXPECT_EQ(PendingCodes(), (std::vector<uint32_t>{1, 11, 2, 8, 13, 12, 3, 5}));
  // Taking one makes room again.
  EXPECT_NE((Call<Cdecl, uint32_t(uint8_t)>(kTakeSaveRequestAt, uint8_t(0))), 0u);
  // The take moved the read index to 1, so this request goes into entry 0 and the order now runs
  // from entry 1 round to entry 0.
  Queue(15, 4);
  EXPECT_EQ(PendingCodes(), (std::vector<uint32_t>{11, 2, 8, 13, 12, 3, 5, 15}));
}

// Both forms answer the guest address of the entry inside the ring, not a copy. A peek leaves the
// read index alone, so the take that follows answers the same address; an empty queue answers 0.
TEST_F(SaveDeviceTest, TakeHandsOutTheEntryAndPeekLeavesIt) {
  Queue(19, 3);
  const uint32_t peeked = Call<Cdecl, uint32_t(uint8_t)>(kTakeSaveRequestAt, uint8_t(1));
  ASSERT_NE(peeked, 0u);
  EXPECT_EQ(memory::Load<SaveRequestEntry>(peeked).code, 19);
  EXPECT_EQ(memory::Load<SaveRequestEntry>(peeked).a, 3);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint8_t)>(kTakeSaveRequestAt, uint8_t(0))), peeked);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint8_t)>(kTakeSaveRequestAt, uint8_t(0))), 0u);
}

TEST_F(SaveDeviceTest, StatusTextFollowsTheStateOrThePendingRequest) {
  const uint32_t buffer = Alloc(256);
  // Two wide 'A's are put in first, so the empty text below must have been written by the request.
  memory::Store32(buffer, 0x00410041);
  // State -1 asks for the text of the pending request. With nothing queued there is no text, just
  // as for state 6, which lies past the five keys.
  EXPECT_EQ(Request(21, int32_t(buffer), -1), 1);
  EXPECT_EQ(Wide(buffer), u"");
  struct Case {
    int32_t code;
    std::u16string text;
  } cases[] = {{4, u"SaveStat1"}, {13, u"SaveStat1"}, {15, u"SaveStat3"}, {17, u"SaveStat4"}, {2, u"SaveStat5"}};
  for (const Case& k : cases) {
    Queue(k.code);
    EXPECT_EQ(Request(21, int32_t(buffer), -1), 1);
    EXPECT_EQ(Wide(buffer), k.text) << k.code;
    // Without the reset the first case's code would stay at the head of the queue for the later
    // cases.
    ResetSaveRequests(c);
  }
  EXPECT_EQ(Request(21, int32_t(buffer), 2), 1);
  EXPECT_EQ(Wide(buffer), u"SaveStat2");
  EXPECT_EQ(Request(21, int32_t(buffer), 6), 1);
  EXPECT_EQ(Wide(buffer), u"");
}

TEST_F(SaveDeviceTest, StateOneFormatsWithTheDeviceNamesFirstBytes) {
  Queue(1);
  Queue(11, 0);
  RunWorker();
  const uint32_t buffer = Alloc(256);
  formatValues.clear();
  Request(21, int32_t(buffer), 1);
  ASSERT_EQ(formatValues.size(), 1u);
  // The format gets the first four letters of the name packed into one word, lowest byte first,
  // and not the address of the text: "Hard" arrives as 0x64726148.
  EXPECT_EQ(formatValues[0], uint32_t('H') | uint32_t('a') << 8 | uint32_t('r') << 16 | uint32_t('d') << 24);
}

// Start has to clear both the queue and the result, so a request and an error are planted
// beforehand. The thread call is replaced by one that starts nothing, so no worker could have
// taken the request away.
TEST_F(SaveDeviceTest, StartMakesTheMutexAndTheWorkerAndEmptiesTheQueue) {
  Queue(2);
  SetSaveResult(9);
  std::vector<uint32_t> thread;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kCreateMutexAt, [](uint32_t a, uint32_t owned, uint32_t n) {
    // All three arguments are zero: default security, not owned by the creator, and no name. A
    // mutex owned from the start would hold up the worker until the main thread released it.
    EXPECT_EQ(a | owned | n, 0u);
    return 0x44u;
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kCreateThreadAt, [&](uint32_t a, uint32_t stack, uint32_t start, uint32_t p, uint32_t f, uint32_t id) {
        thread = {a, stack, start, p, f, id};
        return 0x55u;
      });
  EXPECT_EQ(Request(0), 1);
  EXPECT_EQ(thread, (std::vector<uint32_t>{0, 65000, kSaveWorkerAt, 0, 0, 0}));
  EXPECT_EQ(TheSaveRequestQueue->mutex, 0x44u);
  EXPECT_EQ(TheSaveRequestQueue->thread, 0x55u);
  EXPECT_EQ(Request(23), 0);
  EXPECT_EQ(Request(20), 0);
}

// Codes 3 and 17 pass through the worker without effect. The planted 5 must survive, so the worker
// may not clear the result for each request it takes.
TEST_F(SaveDeviceTest, AnUnhandledCodeIsRemovedWithoutTouchingTheResult) {
  SetSaveResult(5);
  Queue(3);
  Queue(17);
  RunWorker();
  EXPECT_EQ(Request(20), 0);
  EXPECT_EQ(Request(23), 5);
}

// --- The worker and the save file ---

TEST_F(SaveDeviceTest, ASaveIsTheDataAndItsSignatureAndReadsBackWhole) {
  const std::vector<uint8_t> data = SaveData("lvl_2", 0x5C);
  PutSaveBuffer(data);
  for (int32_t code : {1, 11, 2}) Queue(code);
  // The request carries the slot index from 0, while the display name counts from 1: slot 2
  // becomes "Halvern 3".
  Queue(13, 2);
  Queue(12);
  RunWorker();
  EXPECT_EQ(Request(23), 0);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].name, u"Halvern 3");
  const std::vector<uint8_t> file = File(saves[0].folder + "savedata.dat");
  // 53,248 bytes of save data and the 20-byte signature after them.
  EXPECT_EQ(file.size(), 53268u);
  EXPECT_EQ(file, SaveFileBytes(data));
  EXPECT_EQ(File(saves[0].folder + "saveimage.xbx").size(), 3u);
  // The scan ran before the write and found no saves, so this entry shows that the write itself
  // brings the slot table up to date.
  EXPECT_EQ(SaveSlotAt(2).empty, 0);
  EXPECT_EQ(Text(SaveSlotAddress(2)), "lvl_2");
  EXPECT_EQ(CurrentStorageDevice.Get(), -1);
  EXPECT_EQ(closes, int(open.size()));

  // Wiped so that the bytes compared below can only have come from the file.
  memory::FillGuest(kSaveBuffer, 0, kSaveDataSize);
  // The unmount left the current device at -1, yet the read works: it needs a listed device, not a
  // mounted one.
  Queue(19, 2);
  RunWorker();
  EXPECT_EQ(Request(23), 0);
  EXPECT_EQ(GuestBytes(kSaveBuffer, kSaveDataSize), data);
  EXPECT_EQ(openFinds, 0);
}

TEST_F(SaveDeviceTest, AReadRefusesShortDamagedOrLongFiles) {
  const std::vector<uint8_t> good = SaveFileBytes(SaveData("lvl_1", 7));
  // Dropping 20 bytes leaves exactly the 53,248 data bytes with no signature, which counts as a
  // read error (8). A file that is long enough but wrong counts as damage (13).
  std::vector<uint8_t> shortFile(good.begin(), good.end() - 20);
  std::vector<uint8_t> longFile = good;
  longFile.push_back(0);
  std::vector<uint8_t> changed = good;
  changed[5000] ^= 1;
  std::vector<uint8_t> badDigest = good;
  // The signature starts at 53,248, so this changes its third byte and leaves the data whole.
  badDigest[53250] ^= 0x80;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int8_t result;
  } cases[] = {{"whole", good, 0},      {"20 bytes short", shortFile, 8}, {"a trailing byte", longFile, 13},
               {"a changed byte", changed, 13}, {"a changed digest", badDigest, 13}};
  for (const Case& k : cases) {
    saves.clear();
    files.clear();
    AddSave(u'1', k.file);
    // A good read does not clear an older error, so the whole file could not report 0 after a
    // failed case without this.
    SetSaveResult(0);
    Queue(1);
    Queue(19, 0);
    RunWorker();
    EXPECT_EQ(Request(23), k.result) << k.what;
    // The slot table agrees: a refused file shows as a damaged, occupied slot.
    Queue(2);
    RunWorker();
    EXPECT_EQ(Text(SaveSlotAddress(0)), k.result == 0 ? "lvl_1" : "Damaged") << k.what;
    EXPECT_EQ(SaveSlotAt(0).empty, 0) << k.what;
  }
}

// The only save is in slot 1. A read of a missing save reports the read error 8, whereas a delete
// of one reports 9.
TEST_F(SaveDeviceTest, AReadOfASlotWithoutASaveIsError8AndEmptiesTheQueue) {
  AddSave(u'2', SaveFileBytes(SaveData("lvl_1", 7)));
  Queue(1);
  Queue(19, 0);
  Queue(12);
  RunWorker();
  EXPECT_EQ(Request(23), 8);
  EXPECT_EQ(Request(20), 0);
}

TEST_F(SaveDeviceTest, AReadKeepsAnOlderErrorEvenWhenItSucceeds) {
  AddSave(u'1', SaveFileBytes(SaveData("lvl_1", 7)));
  Queue(1);
  // The list is built before the error is planted, so that only the read runs between setting the
  // result and checking it.
  RunWorker();
  Request(22, 11);
  Queue(19, 0);
  RunWorker();
  EXPECT_EQ(Request(23), 11);
  // The data still arrives in the buffer although the result says 11. A caller that wants to know
  // how a read went must clear the result before queueing it.
  EXPECT_EQ(memory::Load8(kSaveBuffer + 100), 7);
}

TEST_F(SaveDeviceTest, AFailedWriteKeepsThePreviousSave) {
  const std::vector<uint8_t> before = SaveData("lvl_old", 1);
  const std::string folder = AddSave(u'1', SaveFileBytes(before));
  // A write limit of 4096 stops within the data; 53,250 lets all 53,248 data bytes through and
  // stops two bytes into the signature; -1 sets no limit. The new save goes to a scratch file that
  // replaces the old one last, so a failure at any of these steps leaves the old file as it was.
  struct Case {
    const char* what;
    int64_t writeLimit;
    bool failCommit, failCopy, failSignature;
  } cases[] = {{"the data write falls short", 4096, false, false, false},
               {"the signature write falls short", 53250, false, false, false},
               {"the signature cannot start", -1, false, false, true},
               {"the file cannot be committed", -1, true, false, false},
               {"the scratch file cannot replace the save", -1, false, true, false}};
  for (const Case& k : cases) {
    writeLimit = k.writeLimit;
    failCommit = k.failCommit;
    failCopy = k.failCopy;
    failSignature = k.failSignature;
    PutSaveBuffer(SaveData("lvl_new", 2));
    SetSaveResult(0);
    Queue(1);
    Queue(13, 0);
    Queue(12);
    RunWorker();
    EXPECT_EQ(Request(23), 7) << k.what;
    EXPECT_EQ(Request(20), 0) << k.what;  // the unmount went with the failed write
    EXPECT_EQ(File(folder + "savedata.dat"), SaveFileBytes(before)) << k.what;
  }
  // With the disk well again the same save lands, and reads back.
  writeLimit = -1;
  failCommit = failCopy = failSignature = false;
  // The result is still 7 from the last case and is not cleared here, so the 0 below shows that a
  // good write replaces an older error, unlike a read.
  Queue(13, 0);
  RunWorker();
  EXPECT_EQ(Request(23), 0);
  EXPECT_EQ(File(folder + "savedata.dat"), SaveFileBytes(SaveData("lvl_new", 2)));
  EXPECT_EQ(Text(SaveSlotAddress(0)), "lvl_new");
}

TEST_F(SaveDeviceTest, ASaveGameThatCannotBeCreatedIsError7) {
  failCreateSaveGame = true;
  Queue(1);
  Queue(13, 0);
  RunWorker();
  EXPECT_EQ(Request(23), 7);
  // The failure comes before any file is opened, so there is none to close.
  EXPECT_TRUE(open.empty());
}

TEST_F(SaveDeviceTest, SpaceChecksStoreTheShortfallAndKeepTheQueue) {
  // One save needs 6 blocks and the check for all slots needs 42. With 4 free, code 8 stores 6 - 4
  // = 2 and reports 11; exactly 6 is enough, and a surplus is stored as 0, not as a negative
  // number.
  struct Case {
    int32_t code;
    uint64_t freeBlocks;
    uint32_t shortfall;
    int32_t result;
  } cases[] = {{8, 10, 0, 0}, {8, 4, 2, 11}, {8, 6, 0, 0}, {7, 42, 0, 0}, {7, 40, 2, 11}};
  for (const Case& k : cases) {
    // A block is 16 KiB, hence the shift by 14.
    freeBytes = k.freeBlocks << 14;
    const uint32_t shortfall = Alloc(4);
    // The filler shows that a shortfall of 0 is really written and not just left in place.
    memory::Store32(shortfall, 0xDEAD);
    SetSaveResult(0);
    Queue(1);
    Queue(k.code, int32_t(shortfall));
    Queue(3);
    RunWorker();
    EXPECT_EQ(memory::Load32(shortfall), k.shortfall) << k.code << " " << k.freeBlocks;
    EXPECT_EQ(Request(23), k.result) << k.code << " " << k.freeBlocks;
    EXPECT_EQ(Request(20), 0);  // the request after the check still ran
  }
}

TEST_F(SaveDeviceTest, MountingADeviceThatIsNotListedIsError1) {
  Queue(1);
  // The list holds only the hard disk at index 0, so index 1 names no device and the current
  // device stays at -1.
  Queue(11, 1);
  Queue(2);
  RunWorker();
  EXPECT_EQ(Request(23), 1);
  EXPECT_EQ(Request(20), 0);
  EXPECT_EQ(CurrentStorageDevice.Get(), -1);
  // Without a device list, scans and saves have no device either.
  StorageDeviceCount = 0;
  for (int32_t code : {2, 4, 13, 15, 19}) {
    // Cleared each time, so that every code has to report the missing device itself.
    SetSaveResult(0);
    Queue(code);
    RunWorker();
    EXPECT_EQ(Request(23), 1) << code;
  }
}

TEST_F(SaveDeviceTest, TheDeviceListHoldsTheHardDisk) {
  Queue(1);
  Queue(11, 0);
  RunWorker();
  EXPECT_EQ(StorageDeviceCount.Get(), 1);
  const StorageDevice& d = StorageDeviceAt(0);
  EXPECT_EQ(d.slot, 0xFF);
  EXPECT_EQ(d.port, 0xFF);
  EXPECT_EQ(d.available, 1);
  EXPECT_EQ(d.driveLetter, 'U');
  EXPECT_EQ(d.mounted, 1);
  EXPECT_EQ(Wide(kStorageDevices + 6), u"Hard Disk");
  EXPECT_EQ(CurrentStorageDevice.Get(), 0);
}

TEST_F(SaveDeviceTest, AListTakesEightSavedGamesWithTheirTimes) {
  // Ten saves against a list of eight; the digits repeat after six, which the list accepts because
  // it does not sort by slot.
  for (int i = 0; i < 10; ++i) AddSave(char16_t(u'1' + i % 6), SaveFileBytes(SaveData("x", 0)));
  saves[0].name = u"Halvern 1 with a display name far longer than forty-one characters";
  Queue(1);
  Queue(16, 0);
  RunWorker();
  EXPECT_EQ(Request(23), 0);
  EXPECT_EQ(SavedGameCount.Get(), 8);
  const SavedGameEntry first = memory::Load<SavedGameEntry>(kSavedGameList);
  // The name field holds 42 bytes, so 41 characters and the terminator fit; the cut falls just
  // after the space that follows "longer".
  EXPECT_EQ(std::string(first.name), "Halvern 1 with a display name far longer ");
  EXPECT_EQ(first.year, 2005);
  EXPECT_EQ(first.month, 3);
  EXPECT_EQ(first.day, 7);
  EXPECT_EQ(first.hour, 14);
  EXPECT_EQ(first.minute, 5);
  EXPECT_EQ(Text(kSavedGameList + 50), "Halvern 2");
  // The list stops with two saves unvisited, so the search must be closed explicitly and not only
  // when it runs out.
  EXPECT_EQ(openFinds, 0);
}

TEST_F(SaveDeviceTest, DeleteRemovesTheSlotsSaveOrReportsItMissing) {
  AddSave(u'1', SaveFileBytes(SaveData("lvl_1", 1)));
  AddSave(u'4', SaveFileBytes(SaveData("lvl_4", 4)));
  Queue(1);
  // Slot 2 has no save. The missing save is reported as 9 but, unlike a failed write, does not
  // empty the queue.
  Queue(15, 2);
  Queue(3);
  RunWorker();
  EXPECT_EQ(Request(23), 9);
  EXPECT_EQ(Request(20), 0);  // kept: the request behind it ran
  EXPECT_EQ(saves.size(), 2u);
  // Slot 3 is the save with digit 4. Success replaces the 9 left by the earlier delete, and the
  // slot table is refreshed although no scan was queued.
  Queue(15, 3);
  RunWorker();
  EXPECT_EQ(Request(23), 0);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(SaveSlotAt(3).empty, 1);
  EXPECT_EQ(Text(SaveSlotAddress(0)), "lvl_1");
  saves.clear();
  Queue(15, 0);
  RunWorker();
  EXPECT_EQ(Request(23), 9);
}

// --- Slots and free space ---

TEST_F(SaveDeviceTest, ScanWithoutSavesLeavesEverySlotEmpty) {
  // The scan is called directly, without the device list request that would fill in the drive
  // letter.
  StorageDeviceAt(0).driveLetter = 'U';
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kScanSavesAt)), 1);
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    EXPECT_EQ(SaveSlotAt(k).empty, 1);
    EXPECT_EQ(Text(SaveSlotAddress(k)), "Empty");
  }
}

TEST_F(SaveDeviceTest, ScanPlacesSavesByTheDigitAfterThePrefix) {
  std::vector<uint8_t> data = SaveData("lvl_3", 0);
  // Laid out as ProgressHeader: the name in bytes 0 to 8, the heroes at 9 and 10, the game values
  // at 11 and 12, three flags, the date at 16 and the settings from 20. The 0xEE is the first game
  // value; the slot must show the second, 2.
  const uint8_t header[40] = {'l', 'v', 'l', '_', '3', 0, 0, 0, 0, 4, 9, 0xEE, 2, 1, 1, 1,
                              0x05, 0x3B, 0x57, 0x7D, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                              20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  // The header goes in before the file bytes are made, because the signature covers it and a later
  // change would make the slot "Damaged".
  std::memcpy(data.data(), header, 40);
  AddSave(u'3', SaveFileBytes(data));
  // Digit 9 would be slot index 8, past the six slots, so this save must be passed over without
  // touching the table.
  AddSave(u'9', SaveFileBytes(data));
  StorageDeviceAt(0).driveLetter = 'U';
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kScanSavesAt)), 1);
  const SaveSlot& s = SaveSlotAt(2);
  EXPECT_EQ(Text(SaveSlotAddress(2)), "lvl_3");
  EXPECT_EQ(s.empty, 0);
  EXPECT_EQ(s.playerOneHero, 4);
  EXPECT_EQ(s.playerTwoHero, 9);
  EXPECT_EQ(s.gameByte, 2);
  EXPECT_EQ(s.reservedFlag, 1);
  EXPECT_EQ(s.mark, 1);
  EXPECT_EQ(s.stickyMark, 1);
  // The date bytes 05 3B 57 7D are read lowest byte first.
  EXPECT_EQ(s.date, 0x7D573B05u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s.settings[i], 10 + i);
  for (int32_t k : {0, 1, 3, 4, 5}) EXPECT_EQ(SaveSlotAt(k).empty, 1) << k;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kParseSlotIndexAt, AllocWide(u"Halvern 1"))), 0);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kParseSlotIndexAt, AllocWide(u"Halvern 6"))), 5);
}

TEST_F(SaveDeviceTest, ALevelNameWithoutItsEndIsCutToItsField) {
  std::vector<uint8_t> data = SaveData("", 'A');
  std::memset(data.data(), 'Q', 40);  // no terminator anywhere in the header
  AddSave(u'1', SaveFileBytes(data));
  StorageDeviceAt(0).driveLetter = 'U';
  Call<Cdecl, uint8_t()>(kScanSavesAt);
  // The name field is 9 bytes, so 8 characters are kept; an unbounded copy would run on into the
  // hero bytes.
  EXPECT_EQ(Text(SaveSlotAddress(0)), "QQQQQQQQ");
  EXPECT_EQ(SaveSlotAt(0).empty, 0);
}

TEST_F(SaveDeviceTest, FreeSpaceCountsWhole16KiBBlocks) {
  StorageDeviceAt(0).driveLetter = 'U';
  // Partial blocks are dropped: 100,000 / 16,384 gives 6. In the last case 2^46 bytes are 2^32
  // blocks, which fall out of the 32-bit count and leave 5.
  struct Case {
    uint64_t bytes;
    int32_t blocks;
  } cases[] = {{100000, 6}, {16383, 0}, {16384, 1}, {(1ull << 46) + 5 * 16384, 5}};
  for (const Case& k : cases) {
    freeBytes = k.bytes;
    EXPECT_EQ((Call<Cdecl, int32_t()>(kGetFreeSpaceAt)), k.blocks) << k.bytes;
  }
  // A failed system call counts as no free space at all.
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kGetDiskFreeSpaceExAt, [](uint32_t, uint32_t, uint32_t, uint32_t) { return 0u; });
  EXPECT_EQ((Call<Cdecl, int32_t()>(kGetFreeSpaceAt)), 0);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kBlocksPerSaveAt)), 6);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kBlocksForAllSlotsAt)), 42);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetSaveDataSizeAt)), 0xD000u);
}

TEST_F(SaveDeviceTest, AnySlotFlaggedFallsBackToTheStatusByte) {
  // The reset clears the flags of all slots, so the first two answers depend on the status byte
  // alone.
  SaveDeviceResetSlots(c);
  TheSaveStatus().fallbackFlag = 0;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kAnySlotFlaggedAt)), 0);
  TheSaveStatus().fallbackFlag = 1;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kAnySlotFlaggedAt)), 1);
  TheSaveStatus().fallbackFlag = 0;
  SaveSlotAt(4).reservedFlag = 1;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kAnySlotFlaggedAt)), 1);
}

TEST_F(SaveDeviceTest, MarkedSaveNeedsAnIntactCurrentSlotAndAStickyMark) {
  SaveDeviceResetSlots(c);
  SaveStatus& s = TheSaveStatus();
  s.currentSlot = -1;
  // With no current slot (-1) the answer is the remembered byte, even though no slot in the table
  // carries a mark.
  s.markedFound = 1;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsMarkedSaveAvailableAt)), 1);
  s.markedFound = 0;
  s.currentSlot = 1;
  // The mark may sit in any slot; the current slot only has to be occupied and intact.
  SaveSlotAt(5).stickyMark = 1;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsMarkedSaveAvailableAt)), 0);  // slot 1 is empty
  SaveSlotAt(1).empty = 0;
  // A damaged slot also counts as occupied, so it is told apart by its text.
  memory::WriteGuestCString(SaveSlotAddress(1), "Damaged", 16);
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsMarkedSaveAvailableAt)), 0);
  memory::WriteGuestCString(SaveSlotAddress(1), "lvl_1", 16);
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsMarkedSaveAvailableAt)), 1);
  // A successful check is stored in the status record, where the case without a current slot finds
  // it.
  EXPECT_EQ(s.markedFound, 1);
}

// The worker for real: its own host thread and guest stack, the queue under a real mutex,
// while the main thread queues requests and polls the result as the sequences do.
TEST_F(SaveDeviceTest, TheWorkerThreadCarriesOutRequestsQueuedFromTheMainThread) {
  std::recursive_mutex queueMutex;
  std::atomic<bool> stop{false};
  std::unique_ptr<std::thread> worker;
  // The worker needs a guest stack of its own; sharing the main thread's would let the two
  // overwrite each other's frames.
  const uint32_t stackTop = Alloc(0x20000) + 0x20000 - 16;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [&](uint32_t h, uint32_t) {
    EXPECT_EQ(h, 0x44u);
    queueMutex.lock();
    return 0u;
  });
  Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [&](uint32_t h) {
    EXPECT_EQ(h, 0x44u);
    queueMutex.unlock();
    return 1u;
  });
  Fake<Stdcall, void(uint32_t)>(libs::kSleepAt, [&](uint32_t) {
    // The worker's loop has no end of its own, so the exception thrown from its sleep is the way
    // out; it is caught at the bottom of the thread.
    if (stop) throw save_testing::StopSaveWorker{};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kCreateMutexAt,
                                                         [](uint32_t, uint32_t, uint32_t) { return 0x44u; });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kCreateThreadAt, [&](uint32_t, uint32_t stack, uint32_t start, uint32_t parameter, uint32_t, uint32_t) {
        EXPECT_LE(stack, 0x20000u);
        // The values are captured by copy because the thread outlives this call.
        worker = std::make_unique<std::thread>([start, parameter, stackTop] {
          X86Context tc{};
          tc.esp = stackTop;
          try {
            guest::CallAt<Stdcall, uint32_t(uint32_t)>(tc, start, parameter);
          } catch (const save_testing::StopSaveWorker&) {
          }
        });
        return 0x55u;
      });
  PutSaveBuffer(SaveData("lvl_t", 3));
  const uint32_t shortfall = Alloc(4);
  ASSERT_EQ(Request(0), 1);
  for (int32_t code : {1, 11, 2}) Queue(code);
  Queue(8, int32_t(shortfall));
  Queue(13, 0);
  Queue(12);
  // The time limit turns a stuck worker into a failed check below instead of an endless wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Request(20) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(Request(20), 0);
  stop = true;
  // After the join the worker no longer runs, so the saves and the slot table can be read without
  // a lock.
  worker->join();
  EXPECT_EQ(Request(23), 0);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(File(saves[0].folder + "savedata.dat"), SaveFileBytes(SaveData("lvl_t", 3)));
  EXPECT_EQ(Text(SaveSlotAddress(0)), "lvl_t");
}

// The front end's enqueue wrappers: each queues its own code with zero arguments and answers 1.
TEST_F(SaveDeviceTest, TheThinWrappersQueueTheirOwnCodes) {
  const uint32_t wrappers[] = {kRequestDeviceListAt, kRequestScanSavesAt, kRequestCode3At, kRequestResetSlotsAt,
                               kRequestCode5At};
  // Filler in every entry, so the zero arguments checked below must have been written by the
  // wrappers.
  std::memset(TheSaveRequestQueue->entries, 0xCD, sizeof TheSaveRequestQueue->entries);
  for (uint32_t at : wrappers) EXPECT_EQ((Call<Cdecl, int32_t()>(at)), 1);
  EXPECT_EQ(PendingCodes(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  const SaveRequestQueue& q = *TheSaveRequestQueue;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(q.entries[(q.readIndex + i) & 7].a, 0) << i;
    EXPECT_EQ(q.entries[(q.readIndex + i) & 7].b, 0) << i;
  }
}

// The status accessors read and write their own fields of the status record, nothing beside them.
TEST_F(SaveDeviceTest, StatusAccessorsTouchTheirOwnFields) {
  // With every byte set to 0xCD, a write that strays into a neighbouring field shows up.
  memory::FillGuest(kSaveStatus, 0xCD, sizeof(SaveStatus));
  SaveStatus& s = TheSaveStatus();
  s.busy = 0x5B;
  s.loadApplied = 0x3C;
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsSaveBusyAt)), 0x5B);
  EXPECT_EQ((Call<Cdecl, uint8_t()>(kIsLoadAppliedAt)), 0x3C);
  // The number is stored as given, with no range check: 6 is already past the last slot index, 5.
  Call<Cdecl, void(int32_t)>(kSetSaveSlotAt, 6);
  EXPECT_EQ(s.currentSlot, 6);
  EXPECT_EQ(uint32_t(s.cleared), 0xCDCDCDCDu);
  EXPECT_EQ(uint32_t(s.device), 0xCDCDCDCDu);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetSaveBufferAt)), kSaveBuffer);
  // The guest stack pointer is back where it began, so none of these calls left arguments behind.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace platform
