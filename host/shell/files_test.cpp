#include "host/shell/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <span>

#include "host/runtime/trap.h"
#include "host/shell/files_host.h"
#include "host/shell/saves.h"
#include "host/shell/files_testing.h"
#include "host/shell/path_text.h"
#include "host/testing/guest_test.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace files {
namespace {

namespace fs = std::filesystem;
using files_testing::Bytes;
using files_testing::Pattern;
using files_testing::ReadHostFile;
using files_testing::WriteHostFile;

// The entries below a folder that a run stages or keeps while it writes (links not followed).
std::vector<fs::path> LeftBehind(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (name.extension() == ".partial" || name.extension() == ".staged") out.push_back(it->path());
  }
  return out;
}

// What a run killed in the middle of its saves was doing.
enum class SaveRun : uint8_t {
  kSaves,        // saves again and again: slot.sav, saved games made, written and deleted
  kBlockedSave,  // one save of slot.sav, which meets a folder in its file's place
};
constexpr int kSaveVersions = 5;
std::vector<uint8_t> SlotVersion(int v) { return Pattern(20000 + 4000 * size_t(v), uint8_t(v + 1)); }
std::u16string SaveName(int v) { return u"Save " + std::u16string(1, char16_t(u'A' + v)); }

// The saves of a run, until it is killed. The file "started" in folder tells that it runs.
void RunSaves(SaveRun run, const fs::path& folder) {
  auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
    OpenResult w = OpenFile(path, true, kCreateAlways);
    uint32_t done = 0;
    if (w.file) w.file->WriteAt(0, bytes.data(), uint32_t(bytes.size()), done);
  };
  WriteHostFile(folder / "started", Bytes("started"));
  if (run == SaveRun::kBlockedSave) {
    OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
    uint32_t done = 0;
    if (w.file) w.file->WriteAt(0, "blocked", 7, done);
    // A folder takes the file's place meanwhile: the replace is tried again a while.
    WriteHostFile(folder / "hdd" / "Partition1" / "UDATA" / "4D530004" / "slot.sav" / "blocker.txt", Bytes("x"));
    w.file.reset();
  } else {
    for (int round = 0;; ++round) {
      const int v = round % kSaveVersions;
      write("U:\\slot.sav", SlotVersion(v));
      std::string save;
      if (CreateSaveGame("U:\\", SaveName(v), kOpenAlways, save) == kStatusSuccess) write(save + "data.bin", SlotVersion(v));
      DeleteSaveGame("U:\\", SaveName((v + 2) % kSaveVersions));
    }
  }
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The copy of this test program that a KilledRun starts on Windows.
void RunSavesInChild(SaveRun run) {
  const fs::path folder = files_testing::KilledRun::ChildFolder();
  if (folder.empty()) GTEST_SKIP() << "run only by a test in another process";
  ASSERT_TRUE(Mount({folder / "game.iso", folder / "hdd", files_testing::kTitleId}));
  RunSaves(run, folder);
}
TEST(FilesChild, DISABLED_Saves) { RunSavesInChild(SaveRun::kSaves); }
TEST(FilesChild, DISABLED_BlockedSave) { RunSavesInChild(SaveRun::kBlockedSave); }

class FilesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    objects::ResetForTests();
  }
  void TearDown() override {
    Unmount();
    files_testing::RemoveAll(temp_.path());
    objects::ResetForTests();
    GuestTest::TearDown();
  }
  // The disc as an image (asFolder false) or as extracted files, and an empty hard disk.
  void MountDisc(bool asFolder) {
    const fs::path disc = temp_.path() / (asFolder ? "game" : "game.iso");
    if (asFolder) {
      WriteHostFile(disc / "default.xbe", Pattern(3000));
      WriteHostFile(disc / "res" / "Level1.pak", Pattern(10000, 5));
      WriteHostFile(disc / "res" / "font.lmp", Bytes("disc font"));
    } else {
      DiscImageWriter w;
      w.AddFile("default.xbe", Pattern(3000));
      w.AddFile("res/Level1.pak", Pattern(10000, 5));
      w.AddFile("res/font.lmp", Bytes("disc font"));
      WriteHostFile(disc, w.Build());
    }
    ASSERT_TRUE(Mount({disc, hdd(), files_testing::kTitleId}));
  }
  fs::path hdd() const { return temp_.path() / "hdd"; }
  // Writes text to U:\slot.sav (opened with disposition) while something else puts a folder
  // where the file is to land; the closing call's status.
  uint32_t SaveMeetingAFolderInItsPlace(const std::string& text, uint32_t disposition) {
    OpenResult w = OpenFile("U:\\slot.sav", true, disposition);
    EXPECT_EQ(w.status, kStatusSuccess);
    if (!w.file) return w.status;
    uint32_t done = 0;
    EXPECT_EQ(w.file->WriteAt(0, text.data(), uint32_t(text.size()), done), kStatusSuccess);
    WriteHostFile(userData() / "slot.sav" / "blocker.txt", Bytes("x"));
    CommitWatch watch;
    w.file.reset();
    return watch.status();
  }
  fs::path userData() const { return hdd() / "Partition1" / "UDATA" / "4D530004"; }

  // Starts a run of saves in another process and kills it once until(), polled, holds (the
  // run has started, at the least); false when until() never held.
  bool KillDuringSaves(SaveRun run, const std::function<bool()>& until) {
    const fs::path started = temp_.path() / "started";
    fs::remove(started);
    files_testing::KilledRun child([&] { RunSaves(run, temp_.path()); },
                                   run == SaveRun::kSaves ? "FilesChild.DISABLED_Saves" : "FilesChild.DISABLED_BlockedSave",
                                   temp_.path());
    if (!child.started()) return false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
      if (fs::exists(started) && until()) {
        child.Kill();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }

  files_testing::TempFolder temp_;
};

TEST_F(FilesTest, TheDiscReadsAlikeFromAnImageAndFromAFolder) {
  for (bool asFolder : {false, true}) {
    SCOPED_TRACE(asFolder ? "folder" : "image");
    MountDisc(asFolder);
    for (const char* path : {"D:\\res\\level1.pak", "\\Device\\CdRom0\\RES\\LEVEL1.PAK", "\\??\\d:/res/Level1.pak"}) {
      std::vector<uint8_t> bytes;
      EXPECT_EQ(ReadWholeFile(path, bytes), kStatusSuccess) << path;
      EXPECT_EQ(bytes, Pattern(10000, 5)) << path;
    }
    OpenResult xbe = OpenFile("D:\\default.xbe", false, kOpenExisting);
    ASSERT_EQ(xbe.status, kStatusSuccess);
    EXPECT_EQ(xbe.file->Size(), 3000u);
    uint8_t b[4];
    uint32_t done = 0;
    EXPECT_EQ(xbe.file->ReadAt(2998, b, 4, done), kStatusSuccess);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(b[0], 2998 % 251);
    EXPECT_EQ(OpenFile("D:\\res\\missing.pak", false, kOpenExisting).status, kStatusNotFound);
    EXPECT_EQ(OpenFile("D:\\default.xbe", true, kOpenExisting).status, kStatusAccessDenied);
    EXPECT_EQ(OpenFile("D:\\new.bin", true, kCreateAlways).status, kStatusAccessDenied);
    EXPECT_EQ(OpenFile("D:\\res", false, kOpenExisting).status, kStatusIsADirectory);
    Unmount();
  }
}

// The disc's folders are listed once a mount: a name looked for again is looked up in what
// was listed, so a file put on the disc folder behind the program's back shows only after the
// next mount. The hard disk's folders are looked at every time.
TEST_F(FilesTest, TheDiscsFoldersAreListedOnceAMountAndTheHardDisksEveryTime) {
  MountDisc(true);
  const fs::path disc = temp_.path() / "game";
  EXPECT_EQ(OpenFile("D:\\res\\Late.pak", false, kOpenExisting).status, kStatusNotFound);
  EXPECT_EQ(OpenFile("D:\\intro.bik", false, kOpenExisting).status, kStatusNotFound);
  WriteHostFile(disc / "res" / "LATE.PAK", Bytes("late pack"));
  WriteHostFile(disc / "intro.bik", Bytes("late movie"));
  EXPECT_EQ(OpenFile("D:\\res\\Late.pak", false, kOpenExisting).status, kStatusNotFound);
  EXPECT_EQ(OpenFile("D:\\INTRO.BIK", false, kOpenExisting).status, kStatusNotFound);
  // What was there at the first look is found in any case.
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile("D:\\RES\\FONT.LMP", bytes), kStatusSuccess);
  EXPECT_EQ(bytes, Bytes("disc font"));

  const fs::path saved = userData() / "Slot2.SAV";
  EXPECT_EQ(OpenFile("U:\\slot2.sav", false, kOpenExisting).status, kStatusNotFound);
  WriteHostFile(saved, Bytes("saved elsewhere"));
  EXPECT_EQ(ReadWholeFile("U:\\slot2.sav", bytes), kStatusSuccess);
  EXPECT_EQ(bytes, Bytes("saved elsewhere"));

  Unmount();
  ASSERT_TRUE(Mount({disc, hdd(), files_testing::kTitleId}));
  EXPECT_EQ(ReadWholeFile("D:\\res\\Late.pak", bytes), kStatusSuccess);
  EXPECT_EQ(bytes, Bytes("late pack"));
  EXPECT_EQ(ReadWholeFile("D:\\intro.bik", bytes), kStatusSuccess);
  EXPECT_EQ(bytes, Bytes("late movie"));
}

// No guest path reaches a host file outside the folders the devices map to.
TEST_F(FilesTest, HostilePathsAreRefused) {
  MountDisc(true);
  const fs::path secret = temp_.path() / "secret.txt";
  WriteHostFile(secret, Bytes("not for the guest"));
  const std::string absolute = secret.string();
  const std::string longPath = "U:\\" + std::string(2000, 'a');
  const std::string hostile[] = {
      "D:\\..\\secret.txt",
      "U:\\..\\..\\..\\..\\..\\secret.txt",
      "U:\\a\\..\\..\\secret.txt",
      "\\Device\\Harddisk0\\Partition1\\..\\..\\secret.txt",
      "\\Device\\CdRom0\\..\\Harddisk0\\Partition1\\x",
      "\\??\\D:\\..\\..\\secret.txt",
      absolute,
      "/tmp/secret.txt",
      "C:\\Windows\\win.ini",
      "\\\\?\\C:\\Windows\\win.ini",
      "\\\\.\\PhysicalDrive0",
      "\\\\server\\share\\x",
      "D:secret.txt",
      "D:..\\secret.txt",
      "D:\\res\\font.lmp:stream",
      "D:\\res\\font.lmp::$DATA",
      "D:\\CON",
      "U:\\nul.txt",
      "U:\\com1",
      "U:\\LPT9.log",
      "U:\\CONOUT$",
      "U:\\a.",
      "U:\\a ",
      "U:\\...",
      "U:\\a*b",
      "U:\\a?",
      "U:\\a|b",
      std::string("U:\\a\x01", 5),
      std::string("U:\\a\0b", 6),
      "",
      "relative\\path",
      "\\res\\font.lmp",
      "\\Device\\Harddisk0\\Partition0\\x",
      "\\Device\\Harddisk0\\Partition8\\x",
      "\\Device\\HarddiskVolume1\\x",
      "Q:\\x",
      longPath,
  };
  for (const std::string& path : hostile) {
    for (uint32_t disposition : {kOpenExisting, kCreateAlways}) {
      OpenResult r = OpenFile(path, disposition == kCreateAlways, disposition);
      EXPECT_EQ(r.status, kStatusNotFound) << "\"" << path << "\"";
      EXPECT_FALSE(r.file);
    }
  }
  EXPECT_TRUE(LogContains("files: path \"D:\\..\\secret.txt\" refused: climbs above its root"));
  EXPECT_TRUE(LogContains("refused: host device name"));
  EXPECT_TRUE(LogContains("refused: drive-relative path"));
  EXPECT_EQ(ReadHostFile(secret), Bytes("not for the guest"));
  // Nothing was created beside the hard disk or the disc.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 3u);  // game, hdd, secret.txt
}

// Links and junctions inside the hard-disk and disc folders, put there by the player or by
// other software, are refused, whether they lead out of the folder or not: nothing outside
// is read, written or created.
TEST_F(FilesTest, HostLinksInsideTheFoldersAreRefused) {
  MountDisc(true);
  const fs::path outside = temp_.path() / "outside";
  WriteHostFile(outside / "secret.txt", Bytes("not for the guest"));
  WriteHostFile(userData() / "inner" / "a.bin", Bytes("inside"));
  fs::remove_all(hdd() / "Partition5");
  const struct {
    fs::path link, target;
    files_testing::LinkKind kind;
  } links[] = {
      {userData() / "flink.txt", outside / "secret.txt", files_testing::LinkKind::File},
      {userData() / "dlink", outside, files_testing::LinkKind::Folder},
      {userData() / "junction", outside, files_testing::LinkKind::Junction},
      {userData() / "innerlink", userData() / "inner", files_testing::LinkKind::Folder},
      {hdd() / "Partition5", outside, files_testing::LinkKind::Junction},
      {temp_.path() / "game" / "res" / "linked.pak", outside / "secret.txt", files_testing::LinkKind::File},
  };
  for (const auto& l : links)
    if (!files_testing::MakeHostLink(l.link, l.target, l.kind)) GTEST_SKIP() << "no host links here";
  ASSERT_EQ(CreateSymbolicLink("Z:", "\\Device\\Harddisk0\\Partition5"), kStatusSuccess);

  const struct {
    const char* path;
    bool write;
    uint32_t disposition;
  } cases[] = {
      {"U:\\flink.txt", false, kOpenExisting},
      {"U:\\FLINK.TXT", true, kCreateAlways},
      {"U:\\flink.txt", true, kOpenAlways},
      {"U:\\dlink\\secret.txt", false, kOpenExisting},
      {"U:\\DLink\\secret.txt", true, kTruncateExisting},
      {"U:\\dlink\\new.sav", true, kCreateNew},
      {"U:\\dlink", false, kOpenExisting},
      {"U:\\junction\\secret.txt", false, kOpenExisting},
      {"U:\\junction\\new.sav", true, kCreateAlways},
      {"U:\\innerlink\\a.bin", false, kOpenExisting},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4D530004\\dlink\\secret.txt", false, kOpenExisting},
      {"Z:\\secret.txt", false, kOpenExisting},
      {"Z:\\new.sav", true, kCreateNew},
      {"D:\\res\\linked.pak", false, kOpenExisting},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    OpenResult r = OpenFile(k.path, k.write, k.disposition);
    EXPECT_EQ(r.status, kStatusNotFound);
    EXPECT_FALSE(r.file);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(k.path, bytes), kStatusNotFound);
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_TRUE(LogContains("files: path \"U:\\dlink\\secret.txt\" refused: a host link inside its folder"));
  uint64_t available = 0, total = 0;
  EXPECT_EQ(QueryFreeSpace("U:\\dlink\\", available, total), kStatusNotFound);
  EXPECT_EQ(CopyFile("D:\\res\\font.lmp", "U:\\dlink\\copied.bin", false), kStatusNotFound);
  // Outside, everything is as it was; inside, plain files still open.
  EXPECT_EQ(ReadHostFile(outside / "secret.txt"), Bytes("not for the guest"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) ++entries;
  EXPECT_EQ(entries, 1u);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile("U:\\inner\\a.bin", bytes), kStatusSuccess);
  EXPECT_EQ(ReadWholeFile("D:\\res\\font.lmp", bytes), kStatusSuccess);
}

// Deleting a saved game removes its folder without following any link in it, and a saved
// game that is itself a link is not one.
TEST_F(FilesTest, DeletingASavedGameNeverFollowsALink) {
  MountDisc(false);
  const fs::path outside = temp_.path() / "outside";
  WriteHostFile(outside / "keep" / "precious.txt", Bytes("precious"));
  WriteHostFile(outside / "SaveMeta.xbx", SaveMetaBytes(u"Linked"));
  std::string folder;
  ASSERT_EQ(CreateSaveGame("U:\\", u"Holder", kCreateNew, folder), kStatusSuccess);
  const fs::path holder = userData() / folder.substr(3, 12);
  WriteHostFile(holder / "data.bin", Bytes("save"));
  if (!files_testing::MakeHostLink(holder / "dlink", outside / "keep", files_testing::LinkKind::Folder) ||
      !files_testing::MakeHostLink(holder / "junction", outside / "keep", files_testing::LinkKind::Junction) ||
      !files_testing::MakeHostLink(holder / "flink.txt", outside / "keep" / "precious.txt", files_testing::LinkKind::File) ||
      !files_testing::MakeHostLink(userData() / "0123456789AB", outside, files_testing::LinkKind::Junction))
    GTEST_SKIP() << "no host links here";

  std::vector<SaveGame> saves;
  ASSERT_EQ(ListSaveGames("U:\\", saves), kStatusSuccess);
  ASSERT_EQ(saves.size(), 1u);  // the link to a folder with metadata is no saved game
  EXPECT_EQ(saves[0].name, u"Holder");
  EXPECT_EQ(DeleteSaveGame("U:\\", u"Linked"), kStatusNotFound);
  DeleteSaveGame("U:\\", u"Holder");  // a host that cannot remove a link leaves it, and says so
  ASSERT_EQ(ListSaveGames("U:\\", saves), kStatusSuccess);
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(fs::exists(holder / "data.bin"));
  EXPECT_EQ(ReadHostFile(outside / "keep" / "precious.txt"), Bytes("precious"));
  EXPECT_EQ(ReadHostFile(outside / "SaveMeta.xbx"), SaveMetaBytes(u"Linked"));
}

// The folders the program makes and uses below the hard disk are never followed when a link
// or junction stands in the place of one: the mount leaves what it names alone (nothing made,
// nothing removed there), says so in one line and goes on without it; a save that needs it
// fails with a status the title understands.
TEST_F(FilesTest, LinksInThePlaceOfTheHardDisksOwnFoldersAreLeftAlone) {
  const struct {
    const char* link;       // below the hard-disk folder
    const char* savePath;   // a save that needs the folder: it fails
    uint32_t saveStatus;    // the save's status
  } cases[] = {
      {"pending-writes", "U:\\slot.sav", kStatusAccessDenied},
      {"Partition1", "U:\\slot.sav", kStatusNotFound},
      {"Partition1/UDATA", "U:\\slot.sav", kStatusNotFound},
      {"Partition1/TDATA", "T:\\cache.bin", kStatusNotFound},
      {"Partition1/UDATA/4D530004", "U:\\slot.sav", kStatusNotFound},
      {"Partition1/TDATA/4D530004", "T:\\cache.bin", kStatusNotFound},
      {"Partition3", "\\Device\\Harddisk0\\Partition3\\cache.bin", kStatusNotFound},
  };
  for (files_testing::LinkKind kind : {files_testing::LinkKind::Folder, files_testing::LinkKind::Junction}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.link) + (kind == files_testing::LinkKind::Junction ? " (junction)" : " (link)"));
      files_testing::TempFolder temp;
      const fs::path hdd = temp.path() / "hdd", outside = temp.path() / "outside";
      const fs::path link = hdd / fs::path(k.link).make_preferred();
      WriteHostFile(outside / "precious.txt", Bytes("precious"));
      WriteHostFile(outside / "keep" / "more.txt", Bytes("more"));
      fs::create_directories(link.parent_path());
      if (!files_testing::MakeHostLink(link, outside, kind)) GTEST_SKIP() << "no host links here";
      DiscImageWriter w;
      w.AddFile("default.xbe", Pattern(300));
      WriteHostFile(temp.path() / "game.iso", w.Build());
      ASSERT_TRUE(Mount({temp.path() / "game.iso", hdd, files_testing::kTitleId}));
      EXPECT_TRUE(LogContains(shell::PathText(link) + " is a host link or junction; it is left alone and not used"));
      EXPECT_FALSE(LogContains("a write left unfinished by an earlier run"));
      {
        CommitWatch watch;
        OpenResult save = OpenFile(k.savePath, true, kCreateAlways);
        EXPECT_EQ(save.status, k.saveStatus);
        EXPECT_FALSE(save.file);
      }
      // Everything out there is as it was, and nothing was added.
      EXPECT_EQ(ReadHostFile(outside / "precious.txt"), Bytes("precious"));
      EXPECT_EQ(ReadHostFile(outside / "keep" / "more.txt"), Bytes("more"));
      std::vector<fs::path> entries;
      for (const auto& e : fs::directory_iterator(outside)) entries.push_back(e.path().filename());
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(entries, (std::vector<fs::path>{"keep", "precious.txt"}));
      // The link itself is still there.
      EXPECT_EQ(KindOf(link), EntryKind::Link);
      Unmount();
      files_testing::RemoveAll(temp.path());
    }
  }
}

// New contents that could not replace their file are never kept through a link in the place
// of the folder of recovered files: they stay in the folder of pending writes, which the log
// names.
TEST_F(FilesTest, ALinkInThePlaceOfTheRecoveredFolderIsLeftAlone) {
  MountDisc(false);
  const fs::path outside = temp_.path() / "outside";
  WriteHostFile(outside / "precious.txt", Bytes("precious"));
  if (!files_testing::MakeHostLink(hdd() / "recovered", outside, files_testing::LinkKind::Junction))
    GTEST_SKIP() << "no host links here";
  // The start says so before any file needs the folder.
  Unmount();
  MountDisc(false);
  EXPECT_TRUE(LogContains("files: " + shell::PathText(hdd() / "recovered") +
                          " is a host link or junction; it is left alone and not used"));
  EXPECT_EQ(SaveMeetingAFolderInItsPlace("new save", kCreateAlways), kStatusAccessDenied);
  EXPECT_TRUE(LogContains(shell::PathText(hdd() / "recovered") + " is a host link or junction; it is left alone"));
  EXPECT_TRUE(LogContains("the new contents are in " + shell::PathText(hdd() / "pending-writes")));
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(hdd() / "pending-writes")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadHostFile(kept[0]), Bytes("new save"));
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(outside)) entries.push_back(e.path().filename());
  EXPECT_EQ(entries, (std::vector<fs::path>{"precious.txt"}));
  EXPECT_EQ(ReadHostFile(outside / "precious.txt"), Bytes("precious"));
}

// Another program swaps the save folder for a link to outside and back while the title reads
// and writes its files: no read returns an outside file, no write lands outside, and every
// save reported as written is in the save folder afterwards.
TEST_F(FilesTest, AFolderSwappedForALinkWhileInUseLeadsNowhereOutside) {
  MountDisc(false);
  const fs::path outside = temp_.path() / "outside";
  WriteHostFile(outside / "known.sav", Bytes("outside"));
  WriteHostFile(userData() / "known.sav", Bytes("inside"));
  if (!files_testing::MakeHostLink(temp_.path() / "probe", outside, files_testing::LinkKind::Junction))
    GTEST_SKIP() << "no host links here";
  std::map<std::string, std::vector<uint8_t>> landed;
  int reads = 0, writes = 0;
  // Every other save is a copy of one of the disc's files, a different one each time for each
  // name; a copy reported as made is there afterwards as a written file is.
  const std::pair<const char*, std::vector<uint8_t>> sources[] = {
      {"D:\\default.xbe", Pattern(3000)}, {"D:\\res\\Level1.pak", Pattern(10000, 5)}, {"D:\\res\\font.lmp", Bytes("disc font")}};
  files_testing::FolderSwapper swapper(userData(), outside);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    const std::string name = "slot" + std::to_string(i % 4) + ".sav", text = "save " + std::to_string(i);
    if (i % 2 == 1) {
      const auto& [from, bytes] = sources[(i / 2) % 3];
      if (CopyFile(from, "U:\\" + name, false) == kStatusSuccess) {
        landed[name] = bytes;
        ++writes;
      }
    } else {
      CommitWatch watch;
      OpenResult w = OpenFile("U:\\" + name, true, kCreateAlways);
      uint32_t done = 0;
      const bool wrote = w.status == kStatusSuccess &&
                         w.file->WriteAt(0, text.data(), uint32_t(text.size()), done) == kStatusSuccess;
      w.file.reset();
      if (wrote && watch.status() == kStatusSuccess) {
        landed[name] = Bytes(text);
        ++writes;
      }
    }
    std::vector<uint8_t> bytes;
    if (ReadWholeFile("U:\\known.sav", bytes) == kStatusSuccess) {
      EXPECT_EQ(bytes, Bytes("inside"));
      ++reads;
    }
  }
  const int swaps = swapper.Stop();
  ASSERT_GT(swaps, 0) << "the folder was never swapped";
  EXPECT_GT(reads, 0);
  EXPECT_GT(writes, 0);
  std::vector<fs::path> escaped;
  for (const auto& e : fs::directory_iterator(outside))
    if (e.path().filename() != "known.sav") escaped.push_back(e.path().filename());
  EXPECT_EQ(escaped, std::vector<fs::path>{}) << "in " << swaps << " swaps, " << reads << " reads and " << writes
                                               << " writes";
  EXPECT_EQ(ReadHostFile(outside / "known.sav"), Bytes("outside"));
  for (const auto& [name, bytes] : landed) EXPECT_EQ(ReadHostFile(userData() / name), bytes) << name;
  // The save folder holds the title's files, and at most copies that commits which met a swap
  // staged and could not remove (Wine removes by path); the next mount removes those.
  const std::set<fs::path> titles = {"known.sav", "slot0.sav", "slot1.sav", "slot2.sav", "slot3.sav"};
  auto entries = [&] {
    std::set<fs::path> out;
    for (const auto& e : fs::directory_iterator(userData())) out.insert(e.path().filename());
    return out;
  };
  for (const fs::path& name : entries())
    EXPECT_TRUE(titles.count(name) || IsTemporaryName(name)) << name;
  Unmount();
  MountDisc(false);
  EXPECT_EQ(LeftBehind(hdd()), std::vector<fs::path>{});
  for (const fs::path& name : entries()) EXPECT_TRUE(titles.count(name)) << name;
  for (const auto& [name, bytes] : landed) EXPECT_EQ(ReadHostFile(userData() / name), bytes) << name;
}

TEST_F(FilesTest, DriveLinksAndTheirMap) {
  MountDisc(false);
  EXPECT_EQ(LinkTarget("D:"), "\\DEVICE\\CDROM0");
  EXPECT_EQ(LinkTarget("\\??\\U:"), "\\DEVICE\\HARDDISK0\\PARTITION1\\UDATA\\4D530004");
  EXPECT_TRUE(fs::is_directory(userData()));
  EXPECT_TRUE(fs::is_directory(hdd() / "Partition1" / "TDATA" / "4D530004"));

  EXPECT_EQ(CreateSymbolicLink("\\??\\z:", "/Device/Harddisk0/Partition5"), kStatusSuccess);
  EXPECT_EQ(CreateSymbolicLink("\\??\\Z:", "\\Device\\Harddisk0\\Partition5"), kStatusSuccess);
  EXPECT_TRUE(LogContains("files: link \\??\\Z: -> \\DEVICE\\HARDDISK0\\PARTITION5"));
  {
    OpenResult r = OpenFile("Z:\\cache.bin", true, kCreateNew);
    ASSERT_EQ(r.status, kStatusSuccess);
    uint32_t done = 0;
    EXPECT_EQ(r.file->WriteAt(0, "zz", 2, done), kStatusSuccess);
  }
  EXPECT_EQ(ReadHostFile(hdd() / "Partition5" / "cache.bin"), Bytes("zz"));

  // Links to links resolve; a loop does not.
  EXPECT_EQ(CreateSymbolicLink("X:", "\\??\\Z:\\sub"), kStatusSuccess);
  fs::create_directories(hdd() / "Partition5" / "sub");
  EXPECT_EQ(OpenFile("X:\\a.bin", true, kCreateNew).status, kStatusSuccess);
  EXPECT_TRUE(fs::exists(hdd() / "Partition5" / "sub" / "a.bin"));
  CreateSymbolicLink("X:", "\\??\\Y:");
  CreateSymbolicLink("Y:", "\\??\\X:");
  EXPECT_EQ(OpenFile("X:\\a.bin", false, kOpenExisting).status, kStatusNotFound);
  EXPECT_TRUE(LogContains("too many links"));
  // A target outside the devices leads nowhere.
  CreateSymbolicLink("W:", "C:\\Windows");
  CreateSymbolicLink("V:", "\\Device\\Harddisk0\\Partition1\\..\\..\\..");
  EXPECT_EQ(OpenFile("W:\\win.ini", false, kOpenExisting).status, kStatusNotFound);
  EXPECT_EQ(OpenFile("V:\\x", false, kOpenExisting).status, kStatusNotFound);
  EXPECT_EQ(CreateSymbolicLink("\\Device\\Mine", "\\Device\\CdRom0"), kStatusInvalidParameter);
  EXPECT_EQ(DeleteSymbolicLink("Z:"), kStatusSuccess);
  EXPECT_EQ(OpenFile("Z:\\cache.bin", false, kOpenExisting).status, kStatusNotFound);
}

TEST_F(FilesTest, TheKernelLinkExportsTakeCountedStrings) {
  MountDisc(false);
  auto objectString = [&](const std::string& text) {
    const uint32_t s = Alloc(8);
    memory::Store16(s, uint16_t(text.size()));
    memory::Store16(s + 2, uint16_t(text.size()));
    memory::Store32(s + 4, AllocString(text + "garbage"));  // counted, not terminated
    return s;
  };
  const uint32_t name = objectString("\\??\\E:"), target = objectString("\\Device\\Harddisk0\\Partition1");
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(exports::GuestAddress(67), name, target)),
            kStatusSuccess);
  EXPECT_EQ(LinkTarget("E:"), "\\DEVICE\\HARDDISK0\\PARTITION1");
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(exports::GuestAddress(69), name)), kStatusSuccess);
  EXPECT_EQ(LinkTarget("E:"), "");
}

TEST_F(FilesTest, HardDiskWritesLandWholeWhenTheLastHandleCloses) {
  MountDisc(false);
  const fs::path save = userData() / "slot.sav";
  WriteHostFile(save, Bytes("old save"));
  {
    OpenResult w = OpenFile("U:\\SLOT.SAV", true, kCreateAlways);
    ASSERT_EQ(w.status, kStatusSuccess);
    EXPECT_TRUE(w.existed);
    uint32_t done = 0;
    ASSERT_EQ(w.file->WriteAt(0, "new save data", 13, done), kStatusSuccess);
    EXPECT_EQ(ReadHostFile(save), Bytes("old save"));  // not yet
    // Another open of the same file sees the pending contents.
    OpenResult r = OpenFile("u:\\slot.sav", false, kOpenExisting);
    ASSERT_EQ(r.status, kStatusSuccess);
    EXPECT_EQ(r.file->Size(), 13u);
    w.file.reset();
    EXPECT_EQ(ReadHostFile(save), Bytes("old save"));  // the reader still holds it
  }
  EXPECT_EQ(ReadHostFile(save), Bytes("new save data"));
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));

  // Changing a file in place keeps the rest of it.
  {
    OpenResult w = OpenFile("U:\\slot.sav", true, kOpenExisting);
    ASSERT_EQ(w.status, kStatusSuccess);
    uint32_t done = 0;
    w.file->WriteAt(0, "NEW", 3, done);
  }
  EXPECT_EQ(ReadHostFile(save), Bytes("NEW save data"));
  // A new file opened but never written still lands, empty.
  OpenFile("U:\\empty.bin", true, kCreateNew);
  EXPECT_TRUE(fs::exists(userData() / "empty.bin"));
  EXPECT_EQ(OpenFile("U:\\empty.bin", true, kCreateNew).status, kStatusCollision);
  EXPECT_EQ(OpenFile("U:\\nofolder\\a.bin", true, kCreateAlways).status, kStatusPathNotFound);
  EXPECT_EQ(OpenFile("U:\\missing.bin", false, kOpenExisting).status, kStatusNotFound);
}

// Temporary files live where no guest path reaches, so any guest name is the guest's own.
TEST_F(FilesTest, NoGuestNameMeetsATemporaryFile) {
  MountDisc(false);
  const char* names[] = {"U:\\slot.sav", "U:\\slot.sav.hvn-partial", "U:\\slot.sav.partial", "U:\\slot.sav.new"};
  std::vector<OpenResult> open;
  for (size_t i = 0; i < std::size(names); ++i) {
    open.push_back(OpenFile(names[i], true, kCreateAlways));
    ASSERT_EQ(open.back().status, kStatusSuccess) << names[i];
    uint32_t done = 0;
    const std::string text = "contents " + std::to_string(i);
    ASSERT_EQ(open.back().file->WriteAt(0, text.data(), uint32_t(text.size()), done), kStatusSuccess);
  }
  EXPECT_EQ(OpenFile("\\Device\\Harddisk0\\pending-writes\\x", false, kOpenExisting).status, kStatusNotFound);
  open.clear();
  for (size_t i = 0; i < std::size(names); ++i) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(names[i], bytes), kStatusSuccess) << names[i];
    EXPECT_EQ(bytes, Bytes("contents " + std::to_string(i))) << names[i];
  }
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
}

// What a run killed in the middle of writes left in the folder of pending writes is removed
// at the next mount, one log line each, and the files they were meant for stay as they were.
TEST_F(FilesTest, LeftoverWritesAreRemovedAtMount) {
  MountDisc(false);
  WriteHostFile(userData() / "slot.sav", Bytes("old save"));
  WriteHostFile(hdd() / "pending-writes" / "1-0.partial", Pattern(70000));
  WriteHostFile(hdd() / "pending-writes" / "1-1.partial", Pattern(10));
  Unmount();
  MountDisc(false);
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
  EXPECT_TRUE(LogContains("1-0.partial, a write left unfinished by an earlier run"));
  EXPECT_TRUE(LogContains("1-1.partial, a write left unfinished by an earlier run"));
  EXPECT_EQ(ReadHostFile(userData() / "slot.sav"), Bytes("old save"));
}

// Runs killed at random points of their saves leave nothing half-written once the hard disk
// is mounted again: every file is one whole version, and no copy a run staged or kept while
// it wrote is left anywhere on the hard disk.
TEST_F(FilesTest, KillsDuringSavesLeaveNothingHalfWrittenAfterTheNextMount) {
  MountDisc(false);
  WriteHostFile(userData() / "slot.sav", Bytes("first save"));
#ifdef _WIN32
  constexpr int kKills = 20;  // a new process each
#else
  constexpr int kKills = 30;
#endif
  std::mt19937 random(20260611);
  for (int k = 0; k < kKills; ++k) {
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random));
    std::optional<std::chrono::steady_clock::time_point> since;
    ASSERT_TRUE(KillDuringSaves(SaveRun::kSaves, [&] {
      const auto now = std::chrono::steady_clock::now();
      if (!since) since = now;
      return now - *since >= delay;
    })) << "kill " << k;
  }
  Unmount();
  MountDisc(false);
  EXPECT_EQ(LeftBehind(hdd()), std::vector<fs::path>{});
  const std::vector<uint8_t> slot = ReadHostFile(userData() / "slot.sav");
  bool whole = slot == Bytes("first save");
  for (int v = 0; v < kSaveVersions; ++v) whole = whole || slot == SlotVersion(v);
  EXPECT_TRUE(whole) << slot.size() << " bytes";
  std::vector<SaveGame> saves;
  ASSERT_EQ(ListSaveGames("U:\\", saves), kStatusSuccess);
  for (const SaveGame& save : saves) {
    int v = 0;
    while (v < kSaveVersions && SaveName(v) != save.name) ++v;
    ASSERT_LT(v, kSaveVersions) << save.folder;
    std::vector<uint8_t> data;
    if (ReadWholeFile(save.guestFolder + "data.bin", data) == kStatusSuccess) {
      EXPECT_EQ(data, SlotVersion(v)) << save.folder;
    }
  }
}

// The next mount removes a copy that a killed run staged beside its file, and nothing else:
// neither a file of the title's or of the player's that only looks like one, nor anything
// through a link put in the place of the copy's folder.
TEST_F(FilesTest, TheNextMountRemovesOnlyTheCopiesKilledRunsLeft) {
  MountDisc(false);
  {
    OpenResult w = OpenFile("U:\\keep.sav.123-4.partial", true, kCreateNew);
    ASSERT_EQ(w.status, kStatusSuccess);
    uint32_t done = 0;
    w.file->WriteAt(0, "title's", 7, done);
  }
  WriteHostFile(userData() / "mine.9-9.partial", Bytes("player's"));
  auto copies = [&] {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(userData()))
      if (e.path().filename().native().rfind(fs::path("slot.sav.").native(), 0) == 0) out.push_back(e.path());
    return out;
  };
  ASSERT_TRUE(KillDuringSaves(SaveRun::kBlockedSave, [&] { return !copies().empty(); }));
  const std::vector<fs::path> left = copies();
  ASSERT_EQ(left.size(), 1u);
  const fs::path copy = left[0];
  EXPECT_TRUE(IsTemporaryName(copy.filename()));
  // A link in the place of the copy's folder: nothing through it is removed.
  const fs::path outside = temp_.path() / "outside", away = temp_.path() / "away";
  WriteHostFile(outside / copy.filename(), Bytes("outside"));
  fs::rename(userData(), away);
  if (files_testing::MakeHostLink(userData(), outside, files_testing::LinkKind::Junction)) {
    Unmount();
    MountDisc(false);
    EXPECT_FALSE(LogContains("a copy left unfinished by an earlier run"));
    EXPECT_EQ(ReadHostFile(outside / copy.filename()), Bytes("outside"));
    EXPECT_EQ(KindOf(userData()), EntryKind::Link);
    files_testing::RemoveAll(userData());
  }
  fs::rename(away, userData());
  Unmount();
  MountDisc(false);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(LogContains("files: removing " + shell::PathText(copy) + ", a copy left unfinished by an earlier run"));
  EXPECT_EQ(ReadHostFile(userData() / "keep.sav.123-4.partial"), Bytes("title's"));
  EXPECT_EQ(ReadHostFile(userData() / "mine.9-9.partial"), Bytes("player's"));
  EXPECT_EQ(ReadHostFile(userData() / "slot.sav" / "blocker.txt"), Bytes("x"));
  EXPECT_EQ(ReadHostFile(outside / copy.filename()), Bytes("outside"));
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
}

// A saved game's time is its newest file's: a copy staged beside a file while it is
// replaced, and the folder's own time, which moves as such copies come and go, do not count.
TEST_F(FilesTest, TheSaveListingLeavesStagedCopiesOut) {
  MountDisc(false);
  std::string folder;
  ASSERT_EQ(CreateSaveGame("U:\\", u"Listed", kCreateNew, folder), kStatusSuccess);
  const fs::path save = userData() / folder.substr(3, 12);
  WriteHostFile(save / "data.bin", Bytes("data"));
  const auto base = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - std::chrono::hours(10);
  fs::last_write_time(save / kSaveMetaFile, base);
  fs::last_write_time(save / "data.bin", base + std::chrono::hours(1));
  WriteHostFile(save / TemporaryName("data.bin"), Bytes("staged"));
  std::vector<SaveGame> saves;
  ASSERT_EQ(ListSaveGames("U:\\", saves), kStatusSuccess);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].name, u"Listed");
  EXPECT_TRUE(saves[0].lastWrite == base + std::chrono::hours(1));
}

TEST(TemporaryNameTest, NamesOfTemporaryFilesAreToldApart) {
  const struct {
    const char* name;
    bool withBase, bare;
  } cases[] = {
      {"slot.sav.81234-7.partial", true, false},
      {"a.1-0.partial", true, false},
      {"81234-7.partial", false, true},
      {".1-2.partial", false, false},
      {"slot.sav.partial", false, false},
      {"slot.sav.12-.partial", false, false},
      {"slot.sav.-3.partial", false, false},
      {"slot.sav.1x-3.partial", false, false},
      {"slot.sav1-2.partial", false, false},
      {"slot.sav.1-2.partial.bak", false, false},
      {"slot.sav.1-2.Partial", false, false},
      {"slot.sav", false, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(IsTemporaryName(k.name), k.withBase) << k.name;
    EXPECT_EQ(IsTemporaryName(k.name, true), k.bare) << k.name;
  }
  EXPECT_TRUE(IsTemporaryName(TemporaryName("slot.sav")));
  EXPECT_TRUE(IsTemporaryName(TemporaryName({}), true));
  EXPECT_NE(TemporaryName("slot.sav"), TemporaryName("slot.sav"));
}

// A held file is one process's alone until it lets go or ends: another hold is refused as in
// use, and a link or a folder in its place is never held.
TEST_F(FilesTest, AHeldFileHasOneHolderAtATime) {
  const fs::path dir = temp_.path() / "held", outside = temp_.path() / "outside";
  fs::create_directories(dir / "folder.lock");
  WriteHostFile(outside / "target.lock", Bytes("outside"));
  std::shared_ptr<HostFolder> folder = HostFolder::Open(dir);
  ASSERT_TRUE(folder);
  HeldFile::Outcome outcome = HeldFile::Outcome::Failed;
  auto first = HeldFile::Take(*folder, "in-use.lock", outcome);
  ASSERT_TRUE(first);
  EXPECT_EQ(outcome, HeldFile::Outcome::Held);
  EXPECT_TRUE(HeldFile::IsHeld(dir / "in-use.lock"));
  EXPECT_FALSE(HeldFile::Take(*folder, "in-use.lock", outcome));
  EXPECT_EQ(outcome, HeldFile::Outcome::InUse);
  first.reset();
  EXPECT_FALSE(HeldFile::IsHeld(dir / "in-use.lock"));
  EXPECT_FALSE(HeldFile::IsHeld(dir / "missing.lock"));
  auto again = HeldFile::Take(*folder, "in-use.lock", outcome);
  EXPECT_TRUE(again);
  EXPECT_EQ(outcome, HeldFile::Outcome::Held);

  EXPECT_FALSE(HeldFile::Take(*folder, "folder.lock", outcome));
  EXPECT_EQ(outcome, HeldFile::Outcome::Failed);
  // A link is never followed, to a file that is there or to nothing: nothing is made where
  // it leads, and what is there stays as it was.
  struct LinkCase {
    const char* link;
    const char* target;
    bool targetThere;
  };
  for (const LinkCase& k : {LinkCase{"link.lock", "target.lock", true}, LinkCase{"dangling.lock", "made.lock", false}}) {
    if (!files_testing::MakeHostLink(dir / k.link, outside / k.target, files_testing::LinkKind::File)) continue;
    outcome = HeldFile::Outcome::Held;
    EXPECT_FALSE(HeldFile::Take(*folder, k.link, outcome)) << k.link;
    EXPECT_EQ(outcome, HeldFile::Outcome::Failed) << k.link;
    EXPECT_FALSE(HeldFile::IsHeld(outside / k.target)) << k.link;
    EXPECT_EQ(files::KindOf(outside / k.target), k.targetThere ? EntryKind::File : EntryKind::Missing) << k.link;
    if (k.targetThere) {
      EXPECT_EQ(folder->KindOf(k.link), EntryKind::Link) << k.link;
    }
  }
  EXPECT_EQ(ReadHostFile(outside / "target.lock"), Bytes("outside"));

  // A hold passed on is taken up only as the file it is; anything else is left as it is.
  const intptr_t handed = files_testing::CopyHandle(again->Bequeath());
  ASSERT_NE(handed, -1);
  fs::create_directories(temp_.path() / "other");
  std::shared_ptr<HostFolder> other = HostFolder::Open(temp_.path() / "other");
  EXPECT_FALSE(HeldFile::Adopt(handed, *other, "in-use.lock"));
  EXPECT_FALSE(HeldFile::Adopt(handed, *folder, "other.lock"));
  EXPECT_FALSE(HeldFile::Adopt(0x7FFFFFF0, *folder, "in-use.lock"));
  auto adopted = HeldFile::Adopt(handed, *folder, "in-use.lock");
  ASSERT_TRUE(adopted);
  again.reset();
  EXPECT_TRUE(HeldFile::IsHeld(dir / "in-use.lock"));  // the handed handle still holds it
  adopted.reset();
  EXPECT_FALSE(HeldFile::IsHeld(dir / "in-use.lock"));
}

#ifndef _WIN32
// The system lets go of a hold when its process is killed.
TEST_F(FilesTest, AHoldEndsWithItsProcess) {
  const fs::path dir = temp_.path() / "held";
  fs::create_directories(dir);
  files_testing::KilledRun holder(
      [&] {
        std::shared_ptr<HostFolder> folder = HostFolder::Open(dir);
        HeldFile::Outcome outcome;
        auto held = HeldFile::Take(*folder, "in-use.lock", outcome);
        if (held) WriteHostFile(dir / "taken", Bytes("taken"));
        for (;;) pause();
      },
      "", dir);
  ASSERT_TRUE(holder.started());
  for (int i = 0; i < 5000 && !fs::exists(dir / "taken"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(fs::exists(dir / "taken"));
  std::shared_ptr<HostFolder> folder = HostFolder::Open(dir);
  HeldFile::Outcome outcome;
  EXPECT_TRUE(HeldFile::IsHeld(dir / "in-use.lock"));
  EXPECT_FALSE(HeldFile::Take(*folder, "in-use.lock", outcome));
  EXPECT_EQ(outcome, HeldFile::Outcome::InUse);
  holder.Kill();
  EXPECT_FALSE(HeldFile::IsHeld(dir / "in-use.lock"));
  EXPECT_TRUE(HeldFile::Take(*folder, "in-use.lock", outcome));
}
#endif

// A replace that keeps failing is reported to the closing call, and the new contents are
// kept in a file the log names.
TEST_F(FilesTest, AWriteThatCannotLandIsReportedAndKept) {
  MountDisc(false);
  EXPECT_EQ(SaveMeetingAFolderInItsPlace("new save", kCreateAlways), kStatusAccessDenied);
  EXPECT_EQ(ReadHostFile(hdd() / "recovered" / "slot.sav"), Bytes("new save"));
  EXPECT_TRUE(LogContains("the new contents are in"));
  EXPECT_TRUE(LogContains("recovered"));
  EXPECT_EQ(ReadHostFile(userData() / "slot.sav" / "blocker.txt"), Bytes("x"));
  // A second failure for the same name keeps both.
  fs::remove_all(userData() / "slot.sav");
  EXPECT_EQ(SaveMeetingAFolderInItsPlace("newer", kCreateNew), kStatusAccessDenied);
  EXPECT_EQ(ReadHostFile(hdd() / "recovered" / "slot.sav"), Bytes("new save"));
  EXPECT_EQ(ReadHostFile(hdd() / "recovered" / "slot.sav.1"), Bytes("newer"));
  // With the first 100 names taken there, the new contents stay in the folder of pending
  // writes, which the log names; nothing more is made in the recovered folder.
  for (int n = 2; n < 100; ++n) WriteHostFile(hdd() / "recovered" / ("slot.sav." + std::to_string(n)), Bytes("taken"));
  fs::remove_all(userData() / "slot.sav");
  EXPECT_EQ(SaveMeetingAFolderInItsPlace("newest of all", kCreateNew), kStatusAccessDenied);
  EXPECT_TRUE(LogContains("the new contents are in " + shell::PathText(hdd() / "pending-writes")));
  size_t recovered = 0;
  for (const auto& e : fs::directory_iterator(hdd() / "recovered")) recovered += !e.path().empty();
  EXPECT_EQ(recovered, 100u);
  std::vector<std::vector<uint8_t>> pending;
  for (const auto& e : fs::directory_iterator(hdd() / "pending-writes")) pending.push_back(ReadHostFile(e.path()));
  EXPECT_EQ(pending, std::vector<std::vector<uint8_t>>{Bytes("newest of all")});
  fs::remove_all(hdd() / "recovered");
  // A blocker that goes away within moments is waited out.
  fs::remove_all(userData() / "slot.sav");
  OpenResult w = OpenFile("U:\\slot.sav", true, kCreateNew);
  ASSERT_EQ(w.status, kStatusSuccess);
  uint32_t done = 0;
  w.file->WriteAt(0, "newest", 6, done);
  WriteHostFile(userData() / "slot.sav" / "blocker.txt", Bytes("x"));
  {
    std::thread scanner([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      fs::remove_all(userData() / "slot.sav");
    });
    CommitWatch watch;
    w.file.reset();
    scanner.join();
    EXPECT_EQ(watch.status(), kStatusSuccess);
  }
  EXPECT_EQ(ReadHostFile(userData() / "slot.sav"), Bytes("newest"));
  // Without a watch the failure is still kept and logged; a commit that lands reports success.
  fs::remove_all(userData() / "slot.sav");
  CommitWatch watch;
  OpenFile("U:\\other.sav", true, kCreateNew);
  EXPECT_EQ(watch.status(), kStatusSuccess);
}

// The player moves the hard disk's folder elsewhere and leaves a link in its place (to the
// folder moved, or to another holding the same folders) while the title has a save open. The
// save lands in the folder it was opened in; where the host cannot tell that that folder still
// stands where its path leads (Wine), the closing call hears of the failure after a bounded
// number of tries in a bounded time, the new contents are kept once, in the recovered folder
// of the hard disk as it is now, and nothing else is left that the next start does not
// remove. A save opened after the swap lands where the link points.
TEST_F(FilesTest, AHardDiskSwappedForALinkDuringASaveEndsInBoundedTriesAndFiles) {
  const fs::path moved = temp_.path() / "hdd.moved", elsewhere = temp_.path() / "elsewhere";
  const fs::path saves = fs::path("Partition1") / "UDATA" / "4D530004";
  for (const bool toMoved : {true, false}) {
    SCOPED_TRACE(toMoved ? "a link to the folder moved" : "a link to another folder");
    MountDisc(false);
    const fs::path target = toMoved ? moved : elsewhere;
    fs::create_directories(elsewhere / saves);
    constexpr int kSaves = 3;
    int failed = 0;
    std::vector<std::string> keptTexts;
    for (int i = 0; i < kSaves; ++i) {
      SCOPED_TRACE("save " + std::to_string(i));
      const std::string text = "save number " + std::to_string(i) + (toMoved ? " to the moved folder" : " elsewhere");
      OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
      ASSERT_EQ(w.status, kStatusSuccess);
      uint32_t done = 0;
      ASSERT_EQ(w.file->WriteAt(0, text.data(), uint32_t(text.size()), done), kStatusSuccess);
      fs::rename(hdd(), moved);
      if (!files_testing::MakeHostLink(hdd(), target, files_testing::LinkKind::Junction)) {
        fs::rename(moved, hdd());
        GTEST_SKIP() << "no host links here";
      }
      const size_t linesBefore = LogLines().size();
      const auto start = std::chrono::steady_clock::now();
      uint32_t status;
      {
        CommitWatch watch;
        w.file.reset();
        status = watch.status();
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(seconds, 5.0);
      std::string line;
      const std::vector<std::string> lines = LogLines();
      for (size_t l = linesBefore; l < lines.size(); ++l)
        if (lines[l].find("files: cannot write ") != std::string::npos) line = lines[l];
      if (status == kStatusSuccess) {
        EXPECT_EQ(line, "");
        EXPECT_EQ(ReadHostFile(moved / saves / "slot.sav"), Bytes(text));
      } else {
        ++failed;
        EXPECT_EQ(status, kStatusAccessDenied);
        // Replaced in a bounded number of tries, then kept where the log says, while the
        // link still stands.
        const std::string replaced = "(it cannot be replaced, tried ";
        const size_t tried = line.find(replaced);
        ASSERT_NE(tried, std::string::npos) << line;
        const int tries = std::atoi(line.c_str() + tried + replaced.size());
        EXPECT_GT(tries, 1);
        EXPECT_LE(tries, 7);
        const std::string marker = "the new contents are in ";
        ASSERT_NE(line.find(marker), std::string::npos) << line;
        std::string kept = line.substr(line.find(marker) + marker.size());
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
        EXPECT_EQ(kept, shell::PathText(hdd() / "recovered" / (failed == 1 ? "slot.sav" : "slot.sav." + std::to_string(failed - 1))));
        EXPECT_EQ(ReadHostFile(fs::path(kept)), Bytes(text)) << kept;
        keptTexts.push_back(text);
      }
      // A save opened while the link stands lands where it points.
      const std::string after = text + ", opened after the swap";
      {
        CommitWatch watch;
        OpenResult a = OpenFile("U:\\slot.sav", true, kCreateAlways);
        ASSERT_EQ(a.status, kStatusSuccess);
        ASSERT_EQ(a.file->WriteAt(0, after.data(), uint32_t(after.size()), done), kStatusSuccess);
        a.file.reset();
        EXPECT_EQ(watch.status(), kStatusSuccess);
      }
      EXPECT_EQ(ReadHostFile(target / saves / "slot.sav"), Bytes(after));
      files_testing::RemoveAll(hdd());
      ASSERT_EQ(files::KindOf(hdd()), EntryKind::Missing);
      fs::rename(moved, hdd());
    }
    // One recovered copy for each save that failed, and at most the save's own copy, its note
    // and the file it was written to left besides.
    const fs::path recovered = target == moved ? hdd() / "recovered" : elsewhere / "recovered";
    std::vector<std::vector<uint8_t>> copies;
    std::error_code ec;
    for (fs::directory_iterator it(recovered, ec), end; !ec && it != end; it.increment(ec))
      copies.push_back(ReadHostFile(it->path()));
    std::vector<std::vector<uint8_t>> expected;
    for (const std::string& text : keptTexts) expected.push_back(Bytes(text));
    std::sort(copies.begin(), copies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
    const size_t left = LeftBehind(hdd()).size() + LeftBehind(elsewhere).size();
    EXPECT_LE(left, size_t(3 * failed));
    // The next start removes those.
    Unmount();
    MountDisc(false);
    EXPECT_EQ(LeftBehind(hdd()), std::vector<fs::path>{});
    Unmount();
    files_testing::RemoveAll(hdd());
    files_testing::RemoveAll(elsewhere);
  }
}

// A save resolved while the hard disk's folder stands in its place, whose writing starts only
// once the folder has been moved and a link to another left in its place (the open waits for
// another file's commit meanwhile): what it stages and leaves lies in the folder it was
// resolved in, noted there, and the next start on that folder removes it. Nothing of the
// player's with such a name goes, in either folder.
TEST_F(FilesTest, ASaveResolvedBeforeAHardDiskSwapLeavesNoCopyPastTheNextStart) {
  using namespace std::chrono_literals;
  const fs::path moved = temp_.path() / "hdd.moved", elsewhere = temp_.path() / "elsewhere";
  const fs::path saves = fs::path("Partition1") / "UDATA" / "4D530004";
  fs::create_directories(elsewhere / saves);
  if (!files_testing::MakeHostLink(temp_.path() / "probe", elsewhere, files_testing::LinkKind::Junction))
    GTEST_SKIP() << "no host links here";
  MountDisc(false);
  WriteHostFile(userData() / "slot.sav", Bytes("old save"));
  WriteHostFile(userData() / "player.9-9.partial", Bytes("player's, inside"));
  WriteHostFile(elsewhere / saves / "player.9-9.partial", Bytes("player's, elsewhere"));
  // A commit that keeps every other open of a hard-disk file waiting through its tries: a
  // folder stands in its file's place.
  OpenResult blocked = OpenFile("U:\\blocked.sav", true, kCreateAlways);
  ASSERT_EQ(blocked.status, kStatusSuccess);
  uint32_t done = 0;
  ASSERT_EQ(blocked.file->WriteAt(0, "blocked", 7, done), kStatusSuccess);
  WriteHostFile(userData() / "blocked.sav" / "blocker.txt", Bytes("x"));
  uint32_t blockedStatus = kStatusSuccess;
  std::thread closer([&] {
    CommitWatch watch;
    blocked.file.reset();
    blockedStatus = watch.status();
  });
  std::this_thread::sleep_for(50ms);
  bool linked = false;
  std::thread player([&] {
    std::this_thread::sleep_for(300ms);
    fs::rename(hdd(), moved);
    linked = files_testing::MakeHostLink(hdd(), elsewhere, files_testing::LinkKind::Junction);
  });
  OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
  player.join();
  closer.join();
  ASSERT_TRUE(linked);
  EXPECT_EQ(blockedStatus, kStatusAccessDenied);
  ASSERT_EQ(w.status, kStatusSuccess);
  ASSERT_EQ(w.file->WriteAt(0, "new save", 8, done), kStatusSuccess);
  uint32_t status;
  {
    CommitWatch watch;
    w.file.reset();
    status = watch.status();
  }
  // Where the host renames within the folder held open, the save lands in the folder it was
  // resolved in; where it renames by path (Wine), it fails and is kept in the hard disk as it
  // is now.
  if (status == kStatusSuccess) {
    EXPECT_EQ(ReadHostFile(moved / saves / "slot.sav"), Bytes("new save"));
  } else {
    EXPECT_EQ(status, kStatusAccessDenied);
    EXPECT_EQ(ReadHostFile(moved / saves / "slot.sav"), Bytes("old save"));
    EXPECT_EQ(ReadHostFile(elsewhere / "recovered" / "slot.sav"), Bytes("new save"));
  }
  files_testing::RemoveAll(hdd());
  ASSERT_EQ(files::KindOf(hdd()), EntryKind::Missing);
  fs::rename(moved, hdd());
  Unmount();
  MountDisc(false);
  EXPECT_EQ(LeftBehind(hdd()), std::vector<fs::path>{userData() / "player.9-9.partial"});
  EXPECT_EQ(ReadHostFile(userData() / "player.9-9.partial"), Bytes("player's, inside"));
  Unmount();
  ASSERT_TRUE(Mount({temp_.path() / "game.iso", elsewhere, files_testing::kTitleId}));
  EXPECT_EQ(LeftBehind(elsewhere), std::vector<fs::path>{elsewhere / saves / "player.9-9.partial"});
  EXPECT_EQ(ReadHostFile(elsewhere / saves / "player.9-9.partial"), Bytes("player's, elsewhere"));
}

// A reader of the old file does not stop the new one from landing where the host allows
// that; where it does not, the closing call hears of it and nothing is lost.
TEST_F(FilesTest, AReaderOfTheOldFileNeverLosesTheNewOne) {
  MountDisc(false);
  const fs::path save = userData() / "slot.sav";
  WriteHostFile(save, Bytes("old save"));
  OpenResult reader = OpenFile("U:\\slot.sav", false, kOpenExisting);
  ASSERT_EQ(reader.status, kStatusSuccess);
  OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
  ASSERT_EQ(w.status, kStatusSuccess);
  uint32_t done = 0;
  ASSERT_EQ(w.file->WriteAt(0, "new save", 8, done), kStatusSuccess);
  CommitWatch watch;
  w.file.reset();
  if (watch.status() == kStatusSuccess) {
    EXPECT_EQ(ReadHostFile(save), Bytes("new save"));
  } else {
    EXPECT_EQ(ReadHostFile(save), Bytes("old save"));
    EXPECT_EQ(ReadHostFile(hdd() / "recovered" / "slot.sav"), Bytes("new save"));
  }
  // The reader goes on reading what it opened.
  uint8_t b[8];
  EXPECT_EQ(reader.file->ReadAt(0, b, 8, done), kStatusSuccess);
  EXPECT_EQ(std::vector<uint8_t>(b, b + done), Bytes("old save"));
}

// Guest names are 8-bit Latin-1; on the host they are ordinary Unicode names, found again
// ignoring ASCII case.
TEST_F(FilesTest, LatinOneNamesMapToHostNames) {
  MountDisc(false);
  EXPECT_EQ(OpenFile("U:\\caf\xE9.sav", true, kCreateNew).status, kStatusSuccess);
  EXPECT_TRUE(fs::exists(userData() / fs::path(u8"caf\u00e9.sav")));
  EXPECT_EQ(OpenFile("U:\\CAF\xE9.SAV", false, kOpenExisting).status, kStatusSuccess);
  EXPECT_EQ(GuestComponent(HostComponent("caf\xE9")), "caf\xE9");
#ifndef _WIN32
  // Two bytes each here: a name longer than the host holds is refused, never created.
  const std::string longName(200, '\xE9');
  EXPECT_EQ(OpenFile("U:\\" + longName, true, kCreateAlways).status, kStatusNotFound);
  EXPECT_TRUE(LogContains("refused: the host cannot look at it"));
#endif
}

#ifndef _WIN32
// A process killed in the middle of writing a save leaves the previous save whole.
TEST_F(FilesTest, AKillDuringASaveLeavesThePreviousSave) {
  MountDisc(false);
  const fs::path save = userData() / "slot.sav";
  WriteHostFile(save, Pattern(53268, 1));
  const pid_t child = fork();
  if (child == 0) {
    OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
    uint32_t done = 0;
    std::vector<uint8_t> half = Pattern(26000, 9);
    w.file->WriteAt(0, half.data(), uint32_t(half.size()), done);
    _exit(w.status == kStatusSuccess && done == half.size() ? 0 : 1);  // killed before the close
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadHostFile(save), Pattern(53268, 1));
  EXPECT_FALSE(fs::is_empty(hdd() / "pending-writes"));
  // The next mount removes what the killed run left; the next save starts afresh.
  Unmount();
  MountDisc(false);
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
  EXPECT_TRUE(LogContains("a write left unfinished by an earlier run"));
  {
    OpenResult w = OpenFile("U:\\slot.sav", true, kCreateAlways);
    uint32_t done = 0;
    w.file->WriteAt(0, "ok", 2, done);
  }
  EXPECT_EQ(ReadHostFile(save), Bytes("ok"));
}
#endif

TEST_F(FilesTest, TheRedirectHookServesChosenDiscFiles) {
  MountDisc(false);
  const fs::path replacement = temp_.path() / "ui" / "font.lmp";
  WriteHostFile(replacement, Bytes("replacement font"));
  std::vector<std::vector<std::string>> seen;
  SetDiscPathRedirect([&](const std::vector<std::string>& components) -> std::wstring {
    seen.push_back(components);
    if (components.size() == 2 && EqualsIgnoreCase(components[1], "font.lmp")) return replacement.wstring();
    return {};
  });
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile("D:\\RES\\Font.lmp", bytes), kStatusSuccess);
  EXPECT_EQ(bytes, Bytes("replacement font"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (std::vector<std::string>{"RES", "Font.lmp"}));
  EXPECT_EQ(ReadWholeFile("D:\\res\\level1.pak", bytes), kStatusSuccess);
  EXPECT_EQ(bytes.size(), 10000u);
  EXPECT_EQ(OpenFile("D:\\res\\font.lmp", true, kOpenExisting).status, kStatusAccessDenied);
  const size_t calls = seen.size();
  EXPECT_EQ(ReadWholeFile("U:\\font.lmp", bytes), kStatusNotFound);  // only disc paths ask
  EXPECT_EQ(seen.size(), calls);
}

TEST_F(FilesTest, CopiesFreeSpaceAndFolderNames) {
  MountDisc(false);
  EXPECT_EQ(CopyFile("D:\\res\\font.lmp", "U:\\icon.xbx", false), kStatusSuccess);
  EXPECT_EQ(ReadHostFile(userData() / "icon.xbx"), Bytes("disc font"));
  EXPECT_EQ(CopyFile("D:\\default.xbe", "U:\\icon.xbx", true), kStatusCollision);
  EXPECT_EQ(CopyFile("D:\\default.xbe", "U:\\icon.xbx", false), kStatusSuccess);
  EXPECT_EQ(ReadHostFile(userData() / "icon.xbx"), Pattern(3000));
  EXPECT_EQ(CopyFile("D:\\missing", "U:\\x", false), kStatusNotFound);

  uint64_t available = 0, total = 0;
  EXPECT_EQ(QueryFreeSpace("U:\\", available, total), kStatusSuccess);
  EXPECT_GT(available, 0u);
  EXPECT_GE(total, available);
  EXPECT_EQ(QueryFreeSpace("D:\\", available, total), kStatusSuccess);
  EXPECT_EQ(available, 0u);

  EXPECT_EQ(HardDiskFolder("/games", 0), fs::path("/games") / "hdd");
  EXPECT_EQ(HardDiskFolder("/games", 1), fs::path("/games") / "hdd");
  EXPECT_EQ(HardDiskFolder("/games", 2), fs::path("/games") / "hdd2");
  EXPECT_EQ(HardDiskFolder("/games", 8), fs::path("/games") / "hdd8");
}

// A copy that fails part way (its source ends before its size, or the hard disk takes no
// more) leaves the file it was to replace as it was, and nothing of it behind; one into a file
// another handle is writing leaves that handle's writes to land as they would.
TEST_F(FilesTest, ACopyThatFailsPartWayLeavesTheFileAsItWas) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(3000));
  w.AddFile("font", Pattern(5000, 2));
  const std::vector<uint8_t> whole = w.Build();
  std::string error;
  auto probe = DiscImage::Open(std::make_unique<MemorySource>(whole), &error);
  ASSERT_TRUE(probe) << error;
  const uint64_t font = uint64_t(probe->Lookup(std::vector<std::string>{"font"})->sector) * kDiscSectorSize;
  const fs::path image = temp_.path() / "halvern.iso";
  WriteHostFile(image, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(font + 1000)));
  ASSERT_TRUE(Mount({image, hdd(), files_testing::kTitleId}));
  WriteHostFile(userData() / "icon.xbx", Bytes("old icon"));
  EXPECT_EQ(CopyFile("D:\\font", "U:\\icon.xbx", false), kStatusEndOfFile);
  EXPECT_EQ(ReadHostFile(userData() / "icon.xbx"), Bytes("old icon"));
  EXPECT_EQ(CopyFile("D:\\font", "U:\\new.xbx", true), kStatusEndOfFile);
  EXPECT_FALSE(fs::exists(userData() / "new.xbx"));
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
  // A whole file of the same image copies.
  EXPECT_EQ(CopyFile("D:\\default.xbe", "U:\\new.xbx", true), kStatusSuccess);
  EXPECT_EQ(ReadHostFile(userData() / "new.xbx"), Pattern(3000));

  // Another handle writes the file: what it writes after the failed copy lands.
  OpenResult held = OpenFile("U:\\icon.xbx", true, kOpenExisting);
  ASSERT_EQ(held.status, kStatusSuccess);
  EXPECT_EQ(CopyFile("D:\\font", "U:\\icon.xbx", false), kStatusEndOfFile);
  uint32_t done = 0;
  ASSERT_EQ(held.file->WriteAt(0, "new icon", 8, done), kStatusSuccess);
  held.file.reset();
  const std::vector<uint8_t> landed = ReadHostFile(userData() / "icon.xbx");
  EXPECT_EQ(std::vector<uint8_t>(landed.begin(), landed.begin() + std::min<ptrdiff_t>(8, std::ssize(landed))),
            Bytes("new icon"));

#ifndef _WIN32
  // The hard disk full part way: a host limit on the size of the files this process writes
  // lets the first pieces of the copy into its pending write and refuses a later one.
  constexpr size_t kBig = 3u << 20;
  WriteHostFile(userData() / "icon.xbx", Bytes("old icon"));
  WriteHostFile(userData() / "big.bin", Pattern(kBig, 7));
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limited = before;
  limited.rlim_cur = kBig / 2;
  void (*const handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const uint32_t status = CopyFile("U:\\big.bin", "U:\\icon.xbx", false);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(status, kStatusDiskFull);
  EXPECT_EQ(ReadHostFile(userData() / "icon.xbx"), Bytes("old icon"));
  EXPECT_TRUE(fs::is_empty(hdd() / "pending-writes"));
  // Without the limit the same copy lands whole.
  EXPECT_EQ(CopyFile("U:\\big.bin", "U:\\icon.xbx", false), kStatusSuccess);
  EXPECT_EQ(ReadHostFile(userData() / "icon.xbx"), Pattern(kBig, 7));
#endif
}

// However long a background read asks for, the host holds one piece of it at a time.
TEST_F(FilesTest, BackgroundReadsGoInPieces) {
  MountDisc(false);
  const std::vector<uint8_t> content = Pattern(3 * kReadPiece + 5, 3);
  WriteHostFile(userData() / "big.bin", content);
  OpenResult r = OpenFile("U:\\big.bin", false, kOpenExisting);
  ASSERT_EQ(r.status, kStatusSuccess);
  struct Case {
    uint64_t offset;
    uint32_t length;
    uint32_t expected;
  } cases[] = {
      {0, 0xFFFFFFFF, uint32_t(content.size())},
      {kReadPiece - 1, 2 * kReadPiece, 2 * kReadPiece},
      {content.size() - 3, 0x80000000, 3},
      {content.size(), 16, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    std::vector<uint8_t> seen;
    size_t largest = 0;
    std::promise<std::pair<uint32_t, uint32_t>> finished;
    ReadAsync(
        r.file, k.offset, k.length,
        [&](uint32_t at, std::span<const uint8_t> bytes) {
          EXPECT_EQ(at, seen.size());
          largest = std::max(largest, bytes.size());
          seen.insert(seen.end(), bytes.begin(), bytes.end());
          return kStatusSuccess;
        },
        [&](uint32_t status, uint32_t done) { finished.set_value({status, done}); });
    const auto [status, done] = finished.get_future().get();
    EXPECT_EQ(status, kStatusSuccess);
    EXPECT_EQ(done, k.expected);
    EXPECT_LE(largest, kReadPiece);
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), content.begin() + k.offset));
    EXPECT_EQ(seen.size(), k.expected);
  }
  // A piece that cannot be taken ends the read with its status.
  std::promise<std::pair<uint32_t, uint32_t>> finished;
  ReadAsync(
      r.file, 0, 0xFFFFFFFF, [&](uint32_t at, std::span<const uint8_t>) {
        return at == 0 ? kStatusSuccess : kStatusInvalidParameter;
      },
      [&](uint32_t status, uint32_t done) { finished.set_value({status, done}); });
  EXPECT_EQ(finished.get_future().get(), std::make_pair(kStatusInvalidParameter, kReadPiece));
}

// A disc image cut short inside a file other than default.xbe still mounts; the mount names it
// once, with what lies past its end, and the title's reads there come back short.
TEST_F(FilesTest, AnImageCutShortIsNamedAtMountAndReadsShort) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(3000));
  w.AddFile("font", Pattern(5000, 2));
  w.AddFile("media/fe_menus", Pattern(6000, 3));
  w.AddFile("system", Pattern(7000, 4));
  const std::vector<uint8_t> whole = w.Build();
  const fs::path image = temp_.path() / "halvern.iso";
  auto cutLines = [&] {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find("is cut short") != std::string::npos;
    return n;
  };
  // Whole: no line, and nothing a later stop would name.
  runtime::ForgetDamagedFiles();
  WriteHostFile(image, whole);
  ASSERT_TRUE(Mount({image, hdd(), files_testing::kTitleId}));
  EXPECT_EQ(cutLines(), 0u);
  EXPECT_EQ(runtime::DamagedFiles(), "");
  Unmount();
  // Where each file starts, as the image's own entries say.
  std::string error;
  auto probe = DiscImage::Open(std::make_unique<MemorySource>(whole), &error);
  ASSERT_TRUE(probe) << error;
  const uint64_t font = uint64_t(probe->Lookup(std::vector<std::string>{"font"})->sector) * kDiscSectorSize;
  const uint64_t system = uint64_t(probe->Lookup(std::vector<std::string>{"system"})->sector) * kDiscSectorSize;
  struct Cut {
    uint64_t size;
    std::string line;
  };
  const Cut cuts[] = {
      {system + 1000, " is cut short: 1 file lies past its end, system"},
      {font + 1000, " is cut short: 3 files lie past its end, the first font"},
  };
  for (const Cut& k : cuts) {
    SCOPED_TRACE(k.line);
    WriteHostFile(image, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(k.size)));
    const size_t before = cutLines();
    ASSERT_TRUE(Mount({image, hdd(), files_testing::kTitleId}));
    EXPECT_EQ(cutLines(), before + 1);
    EXPECT_TRUE(LogContains("error: files: " + shell::PathText(image) + k.line));
    // A later stop tells the player of the image.
    EXPECT_EQ(runtime::DamagedFiles(), "the disc image halvern.iso is cut short");
    // The files before the cut read whole.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile("D:\\default.xbe", bytes), kStatusSuccess);
    EXPECT_EQ(bytes, Pattern(3000));
    // The file the cut goes through keeps its size; a read across the end is short, one past
    // it reads nothing.
    const std::string cutFile = k.size == system + 1000 ? "D:\\system" : "D:\\font";
    const uint8_t seed = k.size == system + 1000 ? 4 : 2;
    OpenResult r = OpenFile(cutFile, false, kOpenExisting);
    ASSERT_EQ(r.status, kStatusSuccess);
    EXPECT_EQ(r.file->Size(), k.size == system + 1000 ? 7000u : 5000u);
    std::vector<uint8_t> buf(4000, 0xEE);
    uint32_t done = 0;
    ASSERT_EQ(r.file->ReadAt(200, buf.data(), uint32_t(buf.size()), done), kStatusSuccess);
    EXPECT_EQ(done, 800u);
    const std::vector<uint8_t> held = Pattern(1000, seed);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 800), std::vector<uint8_t>(held.begin() + 200, held.end()));
    EXPECT_EQ(buf[800], 0xEE);
    ASSERT_EQ(r.file->ReadAt(1000, buf.data(), 100, done), kStatusSuccess);
    EXPECT_EQ(done, 0u);
    // The handle tells which of its bytes the image holds: up to the cut, not one past it.
    EXPECT_TRUE(r.file->Holds(200, 800));
    EXPECT_FALSE(r.file->Holds(200, 801));
    EXPECT_FALSE(r.file->Holds(1000, 100));
    OpenResult xbe = OpenFile("D:\\default.xbe", false, kOpenExisting);
    ASSERT_EQ(xbe.status, kStatusSuccess);
    EXPECT_TRUE(xbe.file->Holds(0, 4096));
    EXPECT_EQ(ReadWholeFile(cutFile, bytes), kStatusEndOfFile);
    EXPECT_TRUE(bytes.empty());
    r.file.reset();
    xbe.file.reset();
    Unmount();
  }
  runtime::ForgetDamagedFiles();
}

TEST_F(FilesTest, AMissingOrBadDiscFailsTheMountWithALogLine) {
  EXPECT_FALSE(Mount({temp_.path() / "none.iso", hdd(), 0}));
  WriteHostFile(temp_.path() / "bad.iso", std::vector<uint8_t>(70000, 0));
  EXPECT_FALSE(Mount({temp_.path() / "bad.iso", hdd(), 0}));
  EXPECT_TRUE(LogContains("is not a disc image"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile("D:\\default.xbe", bytes), kStatusNotFound);
}

}  // namespace
}  // namespace files
