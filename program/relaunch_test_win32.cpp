// A relaunch of the real program on the synthetic disc: halvern.exe confirms a new language on
// its options screen and starts itself again, and the two instances share one log.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/test_files.h"
#include "program/disc_items.h"
#include "program/game_data_disc.h"
#include "program/program_run_win32.h"
#include "program/synthetic_disc.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The main menu, made the options screen: the select key opens the native options, moves
// their language one step on and confirms it, which relaunches the program.
std::vector<uint8_t> LanguageMenuMovie(const disc::DiscNames& names) {
  using namespace disc::swf;
  const std::string prefix = names.commandPrefix + ":";  // the disc's own, which the program finds in these texts
  disc::SwfWriter m(640, 480, 30, 1);
  m.Tag(2, Rectangle(1, 0, 0, 640, 480, 0x204060));
  m.Tag(34, KeyButton(10, 1,
                      {{KeyPress(97), Actions({Push(prefix + "PC_VIDEO_INIT"), Trace(), Push(prefix + "PC_LANG_RIGHT"),
                                               Trace(), Push(prefix + "PC_LANG_KEEP"), Trace()})}}));
  m.Tag(26, Place(1, 1, 0, 0));
  m.Tag(26, Place(2, 10, 0, 0));
  m.Tag(12, Actions({Stop()}));
  m.ShowFrame();
  return m.Finish();
}

class RelaunchedProgram : public testing::Test {
 protected:
  void SetUp() override {
    d.packs[d.names.openPack].Add(d.names.mainMenuMovie, LanguageMenuMovie(d.names));
    disc::WriteProgramFolder(d, folder.path(), "assets");
    shell_test::CopyProgram(HVN_PROGRAM, folder.path() / "halvern.exe");
  }
  void TearDown() override {
    for (HANDLE process : {first, second}) {
      if (!process) continue;
      TerminateProcess(process, 99);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }

  void Start() {
    SetEnvironmentVariableW(L"HVN_NONINTERACTIVE", L"1");
    for (const wchar_t* name : {L"HVN_ASSET_DIR", L"HVN_BOOT_ONLY", L"XBE_CAPTURE_DIR"})
      SetEnvironmentVariableW(name, nullptr);
    SetEnvironmentVariableW(L"HVN_PAD_COMMAND_FILE", (folder.path() / "pad.txt").wstring().c_str());
    first = program_run::StartHalvern(folder.path());
    ASSERT_NE(first, nullptr) << GetLastError();
  }

  std::string Log() const { return folder.Read("logs/halvern.log"); }

  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return program_run::WaitFor(condition, limit);
  }
  // One line for the diagnostic pad; true once the program has taken it.
  bool Send(const std::string& command) { return program_run::SendPad(folder, command); }

  disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  shell_test::ScratchFolder folder;
  HANDLE first = nullptr, second = nullptr;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The instance that relaunches writes its last lines while the new one already writes its own:
// the log keeps both, each line whole, the old instance's start and its relaunch first, and
// never a NUL byte.
TEST_F(RelaunchedProgram, KeepsBothInstancesLinesWholeInOneLog) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Log().find("movie: " + d.names.moviePathPrefix) != std::string::npos; }, 60s))
      << Log() << disc::DescribeChoice(d.choice);
  ASSERT_TRUE(Send("START")) << Log();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Send("A")) << Log();
  // The old instance ends once the new one has shown its first frames (or after its wait).
  ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(first, 0) == WAIT_OBJECT_0; }, 90s)) << Log();
  DWORD code = 99;
  GetExitCodeProcess(first, &code);
  EXPECT_EQ(code, 0u);
  std::string log = Log();
  const size_t startedAt = log.find("relaunch: started Halvern.exe (process ");
  ASSERT_NE(startedAt, std::string::npos) << log;
  const DWORD id = DWORD(std::strtoul(log.c_str() + startedAt + std::strlen("relaunch: started Halvern.exe (process "),
                                      nullptr, 10));
  second = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  // The new instance's lines after its handover are in the log too.
  ASSERT_TRUE(WaitFor([&] { return Log().find("boot: handover complete") != std::string::npos; }, 30s)) << Log();
  log = Log();

  EXPECT_EQ(log.find('\0'), std::string::npos) << "a NUL byte at " << log.find('\0');
  EXPECT_EQ(Count(log, "boot: Halvern starting (instance 0)"), 2u) << log;
  const size_t firstStart = log.find("boot: Halvern starting (instance 0)");
  const size_t confirmed = log.find("Language: confirmed ");
  const size_t relaunched = log.find("Relaunched: --relaunched");
  // The old instance's last lines: its wait's end (the handover, or its 15 s when the new one
  // is slower to show its frames), then its exit.
  size_t handover = log.find("relaunch: handover complete");
  if (handover == std::string::npos) handover = log.find("relaunch: no handover within 15 s");
  ASSERT_NE(confirmed, std::string::npos) << log;
  ASSERT_NE(relaunched, std::string::npos) << log;
  ASSERT_NE(handover, std::string::npos) << log;
  EXPECT_LT(firstStart, confirmed);
  EXPECT_LT(confirmed, startedAt);
  EXPECT_LT(startedAt, relaunched);
  EXPECT_LT(relaunched, handover);
  // The old instance's end follows its handover line.
  const size_t exit = log.find("Exit (0)", handover);
  EXPECT_NE(exit, std::string::npos) << log;
  // Every line is whole: it starts with its time stamp and ends with its line break.
  ASSERT_TRUE(log.ends_with("\r\n")) << log;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find("\r\n", at);
    const std::string line = log.substr(at, end - at);
    EXPECT_TRUE(line.size() > 12 && line[0] == '[' && line[10] == ']') << "a broken line: " << line;
    at = end + 2;
  }
}

}  // namespace
