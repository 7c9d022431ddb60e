#include "host/shell/shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/hard_disk_hold.h"
#include "host/shell/test_files.h"
#include "host/testing/guest_test.h"

namespace {

using ShellTest = testing_guest::GuestTest;

TEST_F(ShellTest, CommandLineOptions) {
  struct Case {
    std::vector<std::string> args;
    bool relaunched;
    int instance;
    std::string error;
  } cases[] = {
      {{}, false, 0, ""},
      {{"--relaunched"}, true, 0, ""},
      {{"--instance", "0"}, false, 0, ""},
      {{"--instance", "3"}, false, 3, ""},
      {{"--instance", "8", "--relaunched"}, true, 8, ""},
      {{"other", "--instance", "1"}, false, 1, ""},
      // Anything else is an error, never another instance than the one asked for.
      {{"--instance", "9"}, false, 0, "--instance wants a number from 0 to 8, not \"9\""},
      {{"--instance", "99"}, false, 0, "--instance wants a number from 0 to 8, not \"99\""},
      {{"--instance", "-1"}, false, 0, "--instance wants a number from 0 to 8, not \"-1\""},
      {{"--instance", "+2"}, false, 0, "--instance wants a number from 0 to 8, not \"+2\""},
      {{"--instance", "2147483648"}, false, 0, "--instance wants a number from 0 to 8, not \"2147483648\""},
      {{"--instance", "abc"}, false, 0, "--instance wants a number from 0 to 8, not \"abc\""},
      {{"--instance", "3x"}, false, 0, "--instance wants a number from 0 to 8, not \"3x\""},
      {{"--instance", " 3"}, false, 0, "--instance wants a number from 0 to 8, not \" 3\""},
      {{"--instance", ""}, false, 0, "--instance wants a number from 0 to 8, not \"\""},
      {{"--instance"}, false, 0, "--instance wants a number from 0 to 8 after it"},
      {{"--instance", "--relaunched"}, true, 0, "--instance wants a number from 0 to 8 after it"},
  };
  for (const Case& k : cases) {
    shell::CommandLine line = shell::ParseCommandLine(k.args);
    EXPECT_EQ(line.relaunched, k.relaunched) << testing::PrintToString(k.args);
    EXPECT_EQ(line.instance, k.instance) << testing::PrintToString(k.args);
    EXPECT_EQ(line.error, k.error) << testing::PrintToString(k.args);
  }
}

#ifdef _WIN32
// A Windows name that is no valid Unicode (a lone surrogate) still makes a log line.
TEST_F(ShellTest, PathTextNeverThrows) {
  EXPECT_EQ(shell::PathText(std::filesystem::path(std::wstring(L"a\xD800" L"b.iso"))), "a?b.iso");
  EXPECT_EQ(shell::PathText(std::filesystem::path(L"caf\u00E9")), "caf\xC3\xA9");
}
#endif

// Instances 0 and 1 share the log's name and the hard disk; the others have their own, and
// the hard disk's name is the log's suffix on "hdd".
TEST_F(ShellTest, InstanceSuffixKeepsInstancesTwoToEightApart) {
  EXPECT_EQ(shell::InstanceSuffix(0), "");
  EXPECT_EQ(shell::InstanceSuffix(1), "");
  EXPECT_EQ(shell::InstanceSuffix(2), "2");
  EXPECT_EQ(shell::InstanceSuffix(8), "8");
  for (int instance = 0; instance <= shell::kMaxInstance; ++instance)
    EXPECT_EQ(files::HardDiskFolder("games", instance), std::filesystem::path("games") / ("hdd" + shell::InstanceSuffix(instance)))
        << instance;
}

class HardDiskHoldTest : public ShellTest {
 protected:
  void TearDown() override {
    shell::ReleaseHardDisk();
    ShellTest::TearDown();
  }
  // Holds an instance's hard disk as another running instance would.
  std::unique_ptr<files::HeldFile> HoldAsAnother(int instance) {
    const std::filesystem::path hdd = files::HardDiskFolder(folder.path(), instance);
    std::filesystem::create_directories(hdd);
    files::HeldFile::Outcome outcome;
    return files::HeldFile::Take(*files::HostFolder::Open(hdd), shell::kHoldFile, outcome);
  }
  shell_test::ScratchFolder folder;
};

TEST_F(HardDiskHoldTest, AHardDiskInUseIsRefusedAndTheFreeInstancesNamed) {
  const std::filesystem::path hdd2 = files::HardDiskFolder(folder.path(), 2);
  EXPECT_EQ(shell::HoldHardDisk(hdd2, false, std::chrono::milliseconds(0)), shell::HoldOutcome::kHeld);
  EXPECT_TRUE(std::filesystem::is_regular_file(hdd2 / "in-use.lock"));
  auto zero = HoldAsAnother(0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(shell::FreeInstances(folder.path()), (std::vector<int>{3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(HoldAsAnother(2));
  zero.reset();
  EXPECT_EQ(shell::FreeInstances(folder.path()), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8}));
  // Instance 1 uses instance 0's folder.
  auto one = HoldAsAnother(1);
  ASSERT_TRUE(one);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shell::HoldHardDisk(files::HardDiskFolder(folder.path(), 0), false, std::chrono::seconds(5)),
            shell::HoldOutcome::kInUse);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // only a relaunch waits
  EXPECT_EQ(shell::FreeInstances(folder.path()), (std::vector<int>{3, 4, 5, 6, 7, 8}));
}

// A relaunched instance whose hard disk the old instance still holds waits until that one
// ends, and no longer than it was told.
TEST_F(HardDiskHoldTest, ARelaunchedInstanceWaitsForTheOldOneToLetGo) {
  const std::filesystem::path hdd = files::HardDiskFolder(folder.path(), 4);
  auto old = HoldAsAnother(4);
  ASSERT_TRUE(old);
  EXPECT_EQ(shell::HoldHardDisk(hdd, true, std::chrono::milliseconds(200)), shell::HoldOutcome::kInUse);
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    old.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shell::HoldHardDisk(hdd, true, std::chrono::seconds(10)), shell::HoldOutcome::kWaited);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  ending.join();
  EXPECT_FALSE(HoldAsAnother(4));
}

TEST_F(HardDiskHoldTest, TheMessageNamesTheFolderAndTheFreeInstances) {
  const struct {
    int instance;
    std::vector<int> free;
    const char* message;
  } cases[] = {
      {0, {2, 3, 4, 5, 6, 7, 8},
       "Halvern is already running with the hard disk hdd, which instances 0 and 1 share. The free instances "
       "are 2, 3, 4, 5, 6, 7 and 8: start with --instance and one of them."},
      {1, {5}, "Halvern is already running with the hard disk hdd, which instances 0 and 1 share. Instance 5 is "
               "free: start with --instance 5."},
      {3, {}, "Halvern is already running with the hard disk hdd3 of instance 3. No instance is free."},
      {8, {0, 1, 7}, "Halvern is already running with the hard disk hdd8 of instance 8. The free instances are 0, 1 "
                     "and 7: start with --instance and one of them."},
  };
  for (const auto& k : cases)
    EXPECT_EQ(shell::HardDiskInUseMessage("Halvern", k.instance, k.free), k.message) << k.instance;
}

TEST_F(ShellTest, ProgramFolderAndInstanceOfThisTestProgram) {
  EXPECT_TRUE(std::filesystem::is_directory(shell::ExeDirectory()));
  EXPECT_EQ(shell::InstanceNumber(), 0);
  EXPECT_EQ(shell::CommandLineError(), "");
  std::lock_guard lock(shell::UiMutex());
}

// The box after a guest trap sends the player the way its cause points: a part of the program
// missing, the game's data not where the program expected it, the game stopping itself on files
// that look damaged, a stop that would show nothing with what failed; then where the log is and
// that the dump is still being written.
TEST_F(ShellTest, TheTrapMessageFollowsItsCause) {
  using runtime::TrapCause;
  const std::string log = "C:\\Games\\Halvern\\logs\\halvern.log", dumps = "C:\\Games\\Halvern\\CrashDumps";
  const struct {
    TrapCause cause;
    const char* says;
  } cases[] = {
      {TrapCause::kMissingRoutine, "The game reached a part of the program that does not exist, so it has to stop; "},
      {TrapCause::kMissingData, "The game's data is not where the program expected it (the game's disc may differ "
                                "from the release the program was built from), so it has to stop; "},
      {TrapCause::kTitleStopped, "The game stopped itself: its files look damaged or differ from the release the "
                                 "program was built from; "},
      {TrapCause::kOther, "The game ran into an error it cannot get past, so it has to stop; "},
      // A stop that would show nothing names what failed, in the words it is handed.
      {TrapCause::kUnseenStop, "The game's files look damaged or differ from the release the program was built "
                               "from: what, so it has to stop; "},
  };
  for (const auto& k : cases) {
    const std::string text = shell::TrapMessage({0x1C0001, "what", k.cause, ""}, log, dumps);
    EXPECT_EQ(text, std::string(k.says) + "the log at " + log + " says where. A crash dump is being written to " +
                        dumps + "; the program ends when it is written.");
    // Only the missing routine is a missing part of the program.
    EXPECT_EQ(text.find("does not exist") != std::string::npos, k.cause == TrapCause::kMissingRoutine) << text;
  }
  EXPECT_EQ(shell::TrapMessage({0, "", TrapCause::kTitleStopped, ""}, "", ""),
            "The game stopped itself: its files look damaged or differ from the release the program was built from; "
            "the log says where.");
}

// After the run named one of the game's files damaged, a trap of any cause tells the player the
// files look damaged and names that file.
TEST_F(ShellTest, ATrapAfterDamagedFilesSaysTheFilesLookDamagedAndNamesThem) {
  using runtime::TrapCause;
  const std::string log = "C:\\Games\\Halvern\\logs\\halvern.log", dumps = "C:\\Games\\Halvern\\CrashDumps";
  for (TrapCause cause : {TrapCause::kMissingRoutine, TrapCause::kMissingData, TrapCause::kTitleStopped, TrapCause::kOther,
                          TrapCause::kUnseenStop}) {
    const runtime::TrapInfo trap{0x5C83C, "a store to 00000000", cause, "the pack fnt_main is damaged"};
    EXPECT_EQ(shell::TrapMessage(trap, log, dumps),
              "The game's files look damaged or differ from the release the program was built from: the pack fnt_main "
              "is damaged, so it has to stop; the log at " + log + " says where. A crash dump is being written to " +
                  dumps + "; the program ends when it is written.")
        << int(cause);
  }
}

}  // namespace
