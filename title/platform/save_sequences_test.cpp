/*
 * Runs the save, load and delete sequences frame by frame against a simulated save device, and
 * checks the status record and the unlock mask next to them. The fixture replaces the game
 * routines that the sequences call with fakes that note their arguments, so a test can see which
 * callbacks, messages and sections were used. A test sets up saves and free space, starts a
 * sequence through its guest entry, and lets Frames alternate between the callback and the worker.
 * It then compares files, status fields and the recorded calls.
 */
#include <cstdio>

#include "title/platform/save_device.h"
#include "title/platform/save_device_testing.h"
#include "title/state/session.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using save_testing::SaveDeviceTest;

class SaveSequenceTest : public SaveDeviceTest {
 protected:
  void SetUp() override {
    SaveDeviceTest::SetUp();
    // Every sequence that a test starts passes through this fake, so the expected order 55 and
    // mask 2 hold for saves, loads and deletes alike.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(
        0x3A8CE, [this](uint32_t handler, int32_t order, uint32_t, uint32_t mask) {
          EXPECT_EQ(order, 55);
          EXPECT_EQ(mask, 2u);
          registered.push_back(handler);
        });
    Fake<Cdecl, void(uint32_t)>(0x3A95E, [this](uint32_t handler) { unregistered.push_back(handler); });
    Fake<Cdecl, void(uint8_t)>(0x1F0DC, [this](uint8_t show) {
      EXPECT_EQ(show, 1);
      ++overlays;
    });
    Fake<Cdecl, void(int32_t)>(0x3A06C, [this](int32_t frames) { gamma.push_back(frames); });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, void(uint8_t)>(kBuildSaveDataAt, [this](uint8_t mark) { builds.push_back(mark); });
    Fake<Cdecl, void(int32_t)>(kShowSaveMessageAt, [this](int32_t n) { messages.push_back(n); });
    Fake<Cdecl, void()>(kResetForNewGameAt, [this] { ++newGames; });
    // The returned 132 is the section size that LoadStep uses to find the hero table. Both loaders
    // store offsets from the save buffer, so the tests do not depend on its address.
    Fake<Cdecl, uint32_t(uint32_t)>(kLoadTextEntrySectionAt, [this](uint32_t at) {
      sections.push_back(at - kSaveBuffer);
      return 132u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kHeroTableLoadAt, [this](uint32_t at) {
      sections.push_back(at - kSaveBuffer);
      return 1823u;
    });
    Fake<Cdecl, void()>(kFrontEndCancelScreenAt, [this] { ++cancels; });
    // Starts with no current device, so a -1 at the end of a test shows that a device mounted on
    // the way was unmounted again.
    StoreSaveByte(CurrentStorageDevice.kAddress, -1);
  }
  // One frame: the registered sequence's callback, then the worker between frames.
  void Frames(uint32_t callback, int n) {
    // The loop ends once the callback has unregistered itself, so a larger n does no harm. The
    // worker still runs after that last call, which carries out an unmount queued in it.
    for (int i = 0; i < n && Registered(callback); ++i) {
      Call<Cdecl, void()>(callback);
      RunWorker();
    }
  }
  // Counts registrations minus removals, so a callback that was registered again after its removal
  // is seen as active.
  bool Registered(uint32_t handler) const {
    int n = 0;
    for (uint32_t h : registered) n += h == handler;
    for (uint32_t h : unregistered) n -= h == handler;
    return n > 0;
  }

  std::vector<uint32_t> registered, unregistered, sections;
  std::vector<int32_t> gamma, messages;
  std::vector<uint8_t> builds;
  int overlays = 0, newGames = 0, cancels = 0;
  uint8_t inGame = 0;
};

TEST_F(SaveSequenceTest, StatusClearLeavesTheStepsAndTheShortfall) {
  SaveStatus& s = TheSaveStatus();
  // A pattern other than 0 makes each byte that the clear leaves alone visible.
  memory::FillGuest(kSaveStatus, 0x5A, sizeof(SaveStatus));
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kClearSaveStatusAt)), 0u);
  EXPECT_EQ(s.currentSlot, -1);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kGetSaveSlotAt)), -1);
  // Everything from the second word to the busy byte is cleared, except the slot (-1), the
  // delete flag, the spare byte and the load-applied byte.
  for (uint32_t at = 4; at < 26; ++at) {
    const uint8_t v = memory::Load8(kSaveStatus + at);
    // These four bytes are the slot, already checked as -1 above.
    if (at >= 8 && at < 12) continue;
    const bool kept = at == 19 || at == 23 || at == 24;
    EXPECT_EQ(v, kept ? 0x5A : 0) << at;
  }
  EXPECT_EQ(memory::Load32(kSaveStatus), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load16(kSaveStatus + 26), 0x5A5Au);
  Call<Cdecl, void(int8_t)>(kSetSaveStepAt, int8_t(3));
  EXPECT_EQ(s.previousStep, 0x5A);
  EXPECT_EQ(s.step, 3);
  // Setting the same step again must not move 3 into previousStep; the old 0x5A has to remain.
  Call<Cdecl, void(int8_t)>(kSetSaveStepAt, int8_t(3));
  EXPECT_EQ(s.previousStep, 0x5A);
}

TEST_F(SaveSequenceTest, UnlockEntriesMapSevenToSixAndUnlockOnce) {
  PlantString(kUnlockEntryFormat, "%d_%d");
  // Runs the host's sscanf on copies of the guest strings, then stores both numbers back through
  // the guest addresses.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kSscanfAt, [](uint32_t text, uint32_t format, uint32_t a, uint32_t b) {
        int x = 0, y = 0;
        const int n = std::sscanf(memory::ReadGuestCString(text, 64).c_str(),
                                  memory::ReadGuestCString(format, 16).c_str(), &x, &y);
        memory::Store32(a, uint32_t(x));
        memory::Store32(b, uint32_t(y));
        return int32_t(n);
      });
  std::vector<uint32_t> snapshot;
  Fake<Cdecl, uint32_t(uint32_t)>(kSaveTextEntrySectionAt, [&](uint32_t at) {
    snapshot.push_back(at - kUnlockBlock);
    return 132u;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSaveViewSectionAt, [&](uint32_t, uint32_t at) {
    snapshot.push_back(at - kUnlockBlock);
    return 30u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(kSavePlayerPortsAt, [&](uint32_t at) {
    snapshot.push_back(at - kUnlockBlock);
    return 4u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(kHeroTableSaveAt, [&](uint32_t at) {
    snapshot.push_back(at - kUnlockBlock);
    return 1823u;
  });
  UnlockMask = 0;
  // The first two texts both name entry 6, since the second number decides and 7 is mapped to 6.
  // The last one holds no numbers, so it counts as not locked.
  const uint32_t seven = AllocString("2_7"), six = AllocString("4_6"), none = AllocString("boss");
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(kIsUnlockLockedAt, seven)), 1);
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(kIsUnlockLockedAt, none)), 0);
  Call<Cdecl, void(uint32_t)>(kUnlockEntryAt, seven);
  EXPECT_EQ(UnlockMask.Get(), 1u << 6);
  EXPECT_EQ(memory::Load8(kUnlockBlock), 6);
  // Each section starts at the next multiple of 4 after the one before: 4 + 132 = 136, then 136 +
  // 30 = 166 rounded up to 168, then 168 + 4 = 172.
  EXPECT_EQ(snapshot, (std::vector<uint32_t>{4, 136, 168, 172}));
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(kIsUnlockLockedAt, six)), 0);
  snapshot.clear();
  // The bit for entry 6 is already set, so neither text may take a second snapshot over the first.
  Call<Cdecl, void(uint32_t)>(kUnlockEntryAt, six);
  Call<Cdecl, void(uint32_t)>(kUnlockEntryAt, seven);
  EXPECT_TRUE(snapshot.empty());
  EXPECT_EQ(UnlockMask.Get(), 1u << 6);
  // The block and the mask go into the save data together.
  const uint32_t out = Alloc(2600);
  // The mask lies at offset 2500 and takes 2 bytes, which gives 2502.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kWriteUnlockBlockAt, out)), 2502u);
  EXPECT_EQ(memory::Load8(out), 6);
  EXPECT_EQ(memory::Load16(out + 2500), 1u << 6);
  // Cleared first, so the value checked at the end can only come from the data read back.
  Call<Cdecl, void()>(kClearUnlockMaskAt);
  EXPECT_EQ(UnlockMask.Get(), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kReadUnlockBlockAt, out)), 2502u);
  EXPECT_EQ(UnlockMask.Get(), 1u << 6);
}

TEST_F(SaveSequenceTest, SaveWithoutStartBuildsAndQueuesNothing) {
  Call<Cdecl, void(uint8_t)>(kSaveProgressAndNotifyAt, uint8_t(0));
  EXPECT_EQ(builds, (std::vector<uint8_t>{0}));
  EXPECT_TRUE(registered.empty());
  EXPECT_EQ(Request(20), 0);
}

TEST_F(SaveSequenceTest, ASaveIntoAnEmptySlotWithoutRoomEndsWithMessage3) {
  // Four free blocks of 16 KiB, which leaves the save two blocks short.
  freeBytes = 4 << 14;
  TheSaveStatus().currentSlot = 1;
  Call<Cdecl, void()>(kBeginProgressSaveAt);
  EXPECT_EQ(builds, (std::vector<uint8_t>{1}));
  EXPECT_EQ(TheSaveStatus().markedFound, 1);
  EXPECT_EQ(SaveNoticeFlag.Get(), 1);
  EXPECT_EQ(SaveNoticeCountdown.Get(), 120);
  ASSERT_TRUE(Registered(kSaveStepAt));
  // Five calls are enough: device list, mount, scan and space check, then the error step that
  // shows the message. The rest of the eight are not used.
  Frames(kSaveStepAt, 8);
  EXPECT_EQ(messages, (std::vector<int32_t>{3}));
  EXPECT_EQ(SaveMessageNumber.Get(), 2);
  EXPECT_EQ(TheSaveStatus().shortfall, 2);
  EXPECT_FALSE(Registered(kSaveStepAt));
  EXPECT_TRUE(saves.empty());  // the write was never queued
}

TEST_F(SaveSequenceTest, ASaveRunsTheWholeSequenceAndSkipsTheSpaceCheckForAnOccupiedSlot) {
  // The digit 3 in the name belongs to slot index 2. The scan in the sequence finds this file and
  // marks the slot as occupied before the space check is considered.
  AddSave(u'3', SaveFileBytes(SaveData("lvl_old", 1)));
  freeBytes = 0;  // a check would fail
  PutSaveBuffer(SaveData("lvl_new", 9));
  TheSaveStatus().currentSlot = 2;
  Call<Cdecl, void(uint8_t)>(kSaveProgressAndNotifyAt, uint8_t(1));
  Frames(kSaveStepAt, 8);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Request(23), 0);
  EXPECT_FALSE(Registered(kSaveStepAt));
  // Compares the whole file, so the signature must match the new data as well.
  EXPECT_EQ(File(saves[0].folder + "savedata.dat"), SaveFileBytes(SaveData("lvl_new", 9)));
  EXPECT_EQ(CurrentStorageDevice.Get(), -1);
}

TEST_F(SaveSequenceTest, AFailedSaveShowsMessage1) {
  // The space check passes and the failure comes from the write, so the shortfall stays 0 and the
  // general message is chosen.
  failCreateSaveGame = true;
  TheSaveStatus().currentSlot = 0;
  Call<Cdecl, void()>(kBeginProgressSaveAt);
  Frames(kSaveStepAt, 8);
  EXPECT_EQ(messages, (std::vector<int32_t>{1}));
  EXPECT_FALSE(Registered(kSaveStepAt));
}

TEST_F(SaveSequenceTest, ALoadReadsTheSaveAndHandsTheLevelOn) {
  AddSave(u'2', SaveFileBytes(SaveData("lvl_9", 4)));
  // Makes StartLoad set the gamma and step 2 cancel the front end screen.
  inGame = 1;
  // LoadStep begins with the mount and, unlike SaveStep, queues no device list, so the test runs a
  // request of its own beforehand.
  Request(1);
  RunWorker();
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, uint8_t)>(kStartLoadAt, 1, uint8_t(0))), 1);
  EXPECT_EQ(gamma, (std::vector<int32_t>{20}));
  EXPECT_EQ(TheSaveStatus().busy, 1);
  // One frame for each step: mount, read, unmount, copying the level name, and finishing.
  Frames(kLoadStepAt, 5);
  EXPECT_EQ(TheSaveStatus().loadApplied, 1);
  EXPECT_EQ(LoadedGameFlag.Get(), 1);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(Text(state::kRequestedLevelName), "lvl_9");
  EXPECT_FALSE(Registered(kLoadStepAt));
  EXPECT_EQ(TheSaveStatus().busy, 0);
  EXPECT_EQ(overlays, 4);  // steps 0 to 3
}

TEST_F(SaveSequenceTest, ALoadWaitsForTheFrameCountdown) {
  AddSave(u'1', SaveFileBytes(SaveData("lvl_1", 4)));
  Request(1);
  RunWorker();
  Call<Cdecl, int32_t(int32_t, uint8_t)>(kStartLoadAt, 0, uint8_t(0));
  state::FrameCountdown = 3;
  // Four frames reach step 4, and the other two find the countdown still at 3 and leave the
  // callback registered.
  Frames(kLoadStepAt, 6);
  EXPECT_TRUE(Registered(kLoadStepAt));
  state::FrameCountdown = 0;
  Frames(kLoadStepAt, 1);
  EXPECT_FALSE(Registered(kLoadStepAt));
}

TEST_F(SaveSequenceTest, ANewGameLoadRestoresTheProfileSections) {
  AddSave(u'1', SaveFileBytes(SaveData("lvl_1", 4)));
  // Values that differ from the expected 0 and 2, so the checks below prove that the load replaced
  // them.
  memory::Store32(kPlayerSlotBase, 77);
  memory::Store32(kPlayerSlotBase + 184, 78);
  Request(1);
  RunWorker();
  Call<Cdecl, int32_t(int32_t, uint8_t)>(kStartLoadAt, 0, uint8_t(1));
  // Stops before step 4 has run, so the busy byte seen as 0 below was cleared by step 3 itself.
  Frames(kLoadStepAt, 4);
  EXPECT_EQ(newGames, 1);
  EXPECT_EQ(memory::Load32(kPlayerSlotBase), 0u);
  EXPECT_EQ(memory::Load32(kPlayerSlotBase + 184), 2u);
  EXPECT_EQ(sections, (std::vector<uint32_t>{440, 572}));
  // The level comes from the new game name and not from the save, which holds lvl_1.
  EXPECT_EQ(Text(state::kRequestedLevelName), "frontend");
  EXPECT_EQ(TheSaveStatus().busy, 0);
}

TEST_F(SaveSequenceTest, ADamagedLoadUnmountsClearsBusyAndKeepsTheError) {
  std::vector<uint8_t> file = SaveFileBytes(SaveData("lvl_1", 4));
  // One changed bit makes the stored signature disagree with the data, although the file keeps its
  // length.
  file[300] ^= 1;
  AddSave(u'1', file);
  Request(1);
  RunWorker();
  Call<Cdecl, int32_t(int32_t, uint8_t)>(kStartLoadAt, 0, uint8_t(0));
  Frames(kLoadStepAt, 4);
  EXPECT_FALSE(Registered(kLoadStepAt));
  EXPECT_EQ(TheSaveStatus().busy, 0);
  EXPECT_EQ(TheSaveStatus().loadApplied, 0);
  // The unmount that follows the failure must not overwrite the error of the read.
  EXPECT_EQ(Request(23), 13);
  EXPECT_EQ(CurrentStorageDevice.Get(), -1);  // the unmount ran after the failure
}

TEST_F(SaveSequenceTest, ADeleteWaitsForAnEarlierErrorToBeCleared) {
  AddSave(u'1', SaveFileBytes(SaveData("lvl_1", 4)));
  Request(1);
  RunWorker();
  // Puts an error in the result byte before the delete starts; StartDelete does not clear it.
  Request(22, 8);
  Call<Cdecl, void(int32_t)>(kStartDeleteAt, 0);
  Frames(kDeleteStepAt, 4);
  EXPECT_EQ(saves.size(), 1u);
  EXPECT_TRUE(Registered(kDeleteStepAt));
  Request(22, 0);
  // With the result back at 0, three frames mount, delete and unmount, starting from the step 0
  // that was never left.
  Frames(kDeleteStepAt, 4);
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(Registered(kDeleteStepAt));
  EXPECT_EQ(SaveSlotAt(0).empty, 1);
}

}  // namespace
}  // namespace platform
