#include "host/shell/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Two processes write one log in a relaunch: the old instance, which opened it afresh, and the
// new one, which adds to it. Every line lands whole at the end of the file as it then is: none
// overwrites another, and no gap of NUL bytes opens where the other wrote meanwhile.
TEST_F(LogTest, LinesLandAtTheEndOfAFileAnotherWriterAddsTo) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("hvn-log-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log");
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::ofstream(path, std::ios::binary) << "stale lines of an earlier run\n";
  ASSERT_TRUE(log::OpenFile(path.string(), false));
  log::Print(log::kInfo, "old instance: relaunch: started");
  std::FILE* other = std::fopen(path.string().c_str(), "ab");
  ASSERT_NE(other, nullptr);
  std::fputs("[    1.500] new instance: boot: starting\n", other);
  std::fflush(other);
  log::Print(log::kInfo, "old instance: relaunch: handover complete");
  std::fputs("[    1.750] new instance: boot: handover complete\n", other);
  std::fclose(other);
  log::Print(log::kInfo, "old instance: Exit (0)");
  log::Flush();
  std::string text = read();
  EXPECT_EQ(text.find("stale"), std::string::npos) << text;
  EXPECT_EQ(text.find('\0'), std::string::npos) << text;
  const char* order[] = {"old instance: relaunch: started", "new instance: boot: starting",
                         "old instance: relaunch: handover complete", "new instance: boot: handover complete",
                         "old instance: Exit (0)"};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in\n" << text;
    if (found != std::string::npos) at = found;
  }
  // Opened to add to it, the log keeps what the file holds.
  ASSERT_TRUE(log::OpenFile(path.string(), true));
  log::Print(log::kInfo, "relaunched instance: started");
  log::Flush();
  text = read();
  EXPECT_NE(text.find("old instance: Exit (0)"), std::string::npos) << text;
  EXPECT_NE(text.find("relaunched instance: started"), std::string::npos) << text;

  // Lines that wait in the buffer go out whole, however many there are: what another writer adds
  // meanwhile falls between two of them, never inside one.
  ASSERT_TRUE(log::OpenFile(path.string(), false));
  const bool verbose = log::Verbose();
  log::SetVerbose(true);
  other = std::fopen(path.string().c_str(), "ab");
  ASSERT_NE(other, nullptr);
  const std::string filler(997, 'x');
  for (int i = 0; i < 150; ++i) {
    log::Print(log::kDetail, "detail %03d %s", i, filler.c_str());
    std::fputs("[    2.000] other\n", other);
    std::fflush(other);
  }
  std::fclose(other);
  log::SetVerbose(verbose);
  log::Flush();
  text = read();
  int details = 0;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    from = end + 1;
    if (line == "[    2.000] other") continue;
    EXPECT_TRUE(line.size() > 1000 && line.ends_with(filler) && line.find("] detail ") == 10) << line.substr(0, 80);
    ++details;
  }
  EXPECT_EQ(details, 150);
#ifdef _WIN32
  log::OpenFile("NUL", true);
#else
  log::OpenFile("/dev/null", true);
#endif
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Standard error on a pipe (a script that reads the program's output, a run stopped early) gets
// each line as it is printed, not in blocks that a stop would tear.
TEST_F(LogTest, EachLineReachesAStandardErrorPipeAsItIsPrinted) {
#ifdef _WIN32
  int fds[2];
  ASSERT_EQ(_pipe(fds, 1 << 16, _O_BINARY), 0);
  auto dupFd = _dup;
  auto dup2Fd = _dup2;
  auto writeFd = [](int fd, const char* p, unsigned n) { return _write(fd, p, n); };
  auto readFd = [](int fd, char* p, unsigned n) { return _read(fd, p, n); };
  auto closeFd = _close;
#else
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto dupFd = dup;
  auto dup2Fd = dup2;
  auto writeFd = [](int fd, const char* p, unsigned n) { return int(write(fd, p, n)); };
  auto readFd = [](int fd, char* p, unsigned n) { return int(read(fd, p, n)); };
  auto closeFd = close;
#endif
  std::fflush(stderr);
  const int saved = dupFd(2);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2Fd(fds[1], 2), 0);
  log::SetQuietStderr(false);
  log::Print(log::kInfo, "boot: one line on the pipe");
  log::Print(log::kInfo, "boot: and a second");
  // Written past the C runtime's buffer: it comes after the lines only if they went out first.
  const char mark[] = "<mark>";
  writeFd(2, mark, sizeof mark - 1);
  log::SetQuietStderr(true);
  std::fflush(stderr);
  dup2Fd(saved, 2);
  closeFd(saved);
  closeFd(fds[1]);
  std::string text;
  char chunk[512];
  for (int got; (got = readFd(fds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(got));
  closeFd(fds[0]);
  const size_t first = text.find("] boot: one line on the pipe");
  const size_t second = text.find("] boot: and a second");
  const size_t at = text.find(mark);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second) << text;
  EXPECT_LT(second, at) << text;
}

}  // namespace
