#include "host/shell/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "host/testing/guest_test.h"

namespace {

using LogTest = testing_guest::GuestTest;

TEST_F(LogTest, LinesCarrySecondsAndLevelPrefixes) {
  bool verbose = log::Verbose();
  log::SetVerbose(false);
  log::Print(log::kInfo, "boot: %d sections", 3);
  log::Print(log::kError, "files: cannot open %s", "x");
  log::Print(log::kDetail, "hidden detail");
  log::SetVerbose(true);
  log::Print(log::kDetail2, "shown detail");
  log::SetVerbose(verbose);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[ {0,8}\d+\.\d{3}\] boot: 3 sections\n)")))
      << lines[0];
  EXPECT_THAT(lines[1], testing::EndsWith("] error: files: cannot open x\n"));
  EXPECT_THAT(lines[2], testing::EndsWith("] shown detail\n"));
  EXPECT_EQ(lines[0].find('['), 0u);
  EXPECT_EQ(lines[0].find(']'), 10u);  // "[%9.3f]"
}

}  // namespace
