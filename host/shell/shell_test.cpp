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
  } cases[] = {
      {{}, false, 0},
      {{"--relaunched"}, true, 0},
      {{"--instance", "3"}, false, 3},
      {{"--instance", "8", "--relaunched"}, true, 8},
      {{"--instance", "9"}, false, 8},
      {{"--instance", "-2"}, false, 0},
      {{"--instance"}, false, 0},
      {{"--instance", "two"}, false, 0},
      {{"--instance", "--relaunched"}, true, 0},
      {{"other", "--instance", "1"}, false, 1},
  };
  for (const Case& k : cases) {
    shell::CommandLine line = shell::ParseCommandLine(k.args);
    EXPECT_EQ(line.relaunched, k.relaunched) << testing::PrintToString(k.args);
    EXPECT_EQ(line.instance, k.instance) << testing::PrintToString(k.args);
  }
  EXPECT_TRUE(LogContains("--instance wants a number from 0 to 8"));
}

TEST_F(ShellTest, InstanceSuffixKeepsInstancesTwoToEightApart) {
  EXPECT_EQ(shell::InstanceSuffix(0), "");
  EXPECT_EQ(shell::InstanceSuffix(1), "");
  EXPECT_EQ(shell::InstanceSuffix(2), "2");
  EXPECT_EQ(shell::InstanceSuffix(8), "8");
}

TEST_F(ShellTest, ProgramFolderAndInstanceOfThisTestProgram) {
  EXPECT_TRUE(std::filesystem::is_directory(shell::ExeDirectory()));
  EXPECT_EQ(shell::InstanceNumber(), 0);
  std::lock_guard lock(shell::UiMutex());
}

}  // namespace
