#include "host/shell/shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST_F(ShellTest, InstanceSuffixKeepsInstancesTwoToEightApart) {
  EXPECT_EQ(shell::InstanceSuffix(0), "");
  EXPECT_EQ(shell::InstanceSuffix(1), "");
  EXPECT_EQ(shell::InstanceSuffix(2), "2");
  EXPECT_EQ(shell::InstanceSuffix(8), "8");
}

TEST_F(ShellTest, ProgramFolderAndInstanceOfThisTestProgram) {
  EXPECT_TRUE(std::filesystem::is_directory(shell::ExeDirectory()));
  EXPECT_EQ(shell::InstanceNumber(), 0);
  EXPECT_EQ(shell::CommandLineError(), "");
  std::lock_guard lock(shell::UiMutex());
}

}  // namespace
