// The program itself, run under test: copied into a scratch folder and started as a
// player would, with HVN_NONINTERACTIVE set so that its message boxes go to the log.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/kernel/firmware.h"
#include "host/runtime/memory.h"
#include "host/shell/app_win32.h"
#include "host/shell/boot.h"
#include "host/shell/disc_image_writer.h"
#include "host/shell/files_testing.h"
#include "host/shell/hard_disk_hold.h"
#include "host/shell/log.h"
#include "host/shell/path_text.h"
#include "host/shell/settings.h"
#include "host/shell/title_startup.h"
#include "host/shell/title_profile.h"
#include "host/shell/shell.h"
#include "host/shell/test_files.h"
#include "host/shell/xbe_builder.h"

namespace {

using testing::HasSubstr;

void CopyProgram(const std::filesystem::path& to) { shell_test::CopyProgram(HVN_PROGRAM, to); }

struct ProgramRun {
  bool finished = false;
  DWORD exitCode = 0;
  std::string log;
};

class ProgramTest : public testing::Test {
 protected:
  using Environment = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

  // Starts the program from a folder (the scratch folder unless given; the program is copied
  // there once) without waiting for it. Its standard error goes to the file errors when
  // given, else nowhere: the tests read its log file.
  HANDLE Launch(const Environment& environment, const std::wstring& arguments = L"", std::filesystem::path dir = {},
                const std::filesystem::path& errors = {}) {
    if (dir.empty()) dir = folder.path();
    std::filesystem::create_directories(dir);
    std::filesystem::path program = dir / "halvern.exe";
    if (!std::filesystem::exists(program)) CopyProgram(program);
    SetEnvironmentVariableW(L"HVN_NONINTERACTIVE", L"1");
    for (const wchar_t* name : {L"HVN_ASSET_DIR", L"HVN_BOOT_ONLY"}) SetEnvironmentVariableW(name, nullptr);
    for (auto [name, value] : environment) SetEnvironmentVariableW(name, value);

    std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE error = errors.empty() ? nul
                                  : CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = nul;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  dir.c_str(), &startup, &process);
    if (error != nul) CloseHandle(error);
    CloseHandle(nul);
    if (!started) {
      ADD_FAILURE() << "cannot start the program: " << GetLastError();
      return nullptr;
    }
    CloseHandle(process.hThread);
    running_.push_back(process.hProcess);
    return process.hProcess;
  }

  // A program a test started and did not wait for is ended with the test, whatever failed.
  void TearDown() override {
    for (HANDLE process : running_) {
      TerminateProcess(process, 99);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }

  // Waits for a started program (killing it after timeout) and reads its log.
  ProgramRun Finish(HANDLE process, DWORD timeoutMs = 30000, const std::string& logName = "halvern.log",
                    std::filesystem::path dir = {}) {
    if (dir.empty()) dir = folder.path();
    ProgramRun run;
    if (!process) return run;
    running_.erase(std::remove(running_.begin(), running_.end(), process), running_.end());
    run.finished = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    if (!run.finished) {
      TerminateProcess(process, 99);
      WaitForSingleObject(process, 5000);
    }
    GetExitCodeProcess(process, &run.exitCode);
    CloseHandle(process);
    std::ifstream in(dir / "logs" / logName, std::ios::binary);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  }

  // Starts the program from the scratch folder and waits for it (killing it after timeout).
  ProgramRun Start(const Environment& environment, const std::wstring& arguments = L"", DWORD timeoutMs = 30000,
                   const std::string& logName = "halvern.log", std::filesystem::path dir = {}) {
    return Finish(Launch(environment, arguments, dir), timeoutMs, logName, dir);
  }

  // Waits until a running program's log holds text; false when it ends or time runs out first.
  bool WaitForLog(HANDLE process, const std::string& logName, const std::string& text, DWORD timeoutMs = 30000) {
    for (ULONGLONG end = GetTickCount64() + timeoutMs; GetTickCount64() < end;) {
      if (folder.Read(std::filesystem::path("logs") / logName).find(text) != std::string::npos) return true;
      if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return false;
    }
    return false;
  }

  shell_test::ScratchFolder folder;

 private:
  std::vector<HANDLE> running_;
};

TEST_F(ProgramTest, WithoutGameFilesItSaysSoAndExitsCleanly) {
  ProgramRun run = Start({});
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 0u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("boot: Halvern starting"));
  EXPECT_THAT(run.log, HasSubstr("system: "));
  EXPECT_THAT(run.log, HasSubstr("message: Halvern could not find the game's files."));
  EXPECT_THAT(run.log, HasSubstr("Exit (0)"));
  std::string settings = folder.Read("settings.toml");
  EXPECT_THAT(settings, HasSubstr("display_mode = 'borderless'"));
  EXPECT_THAT(settings, HasSubstr("button_layout = 0"));
}

// A 4 x 2 bitmap, 24 bits per pixel, bottom-up rows padded to 4 bytes.
std::vector<uint8_t> SmallBitmap() {
  std::vector<uint8_t> b(54 + 2 * 12, 0x40);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  put32(26, 1 | (24 << 16));
  put32(30, 0);
  put32(34, 24);
  put32(38, 2835), put32(42, 2835), put32(46, 0), put32(50, 0);
  return b;
}

TEST_F(ProgramTest, SyntheticGameBootsToItsEntryPoint) {
  folder.Write("assets/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  folder.Write("splash.bmp", SmallBitmap());
  folder.Write("hdd2/launch.bin", std::string(64, 'L'));
  ProgramRun run = Start({{L"HVN_BOOT_ONLY", L"1"}}, L"--instance 2", 30000, "halvern-2.log");
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 0u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("boot: game found in"));
  EXPECT_THAT(run.log, HasSubstr("boot: default.xbe SHA-1 d7ff14aaa41c9b63a35539bfbc6a1371f30cea8f"));
  EXPECT_THAT(run.log, HasSubstr("splash: splash.bmp (4x2)"));
  EXPECT_THAT(run.log, HasSubstr("window: created (1280x720, hidden)"));
  EXPECT_THAT(run.log, HasSubstr("window: Dear ImGui"));
  EXPECT_THAT(run.log, HasSubstr("boot: entry point 00011000"));
  EXPECT_THAT(run.log, HasSubstr("boot: 4 kernel imports resolved"));
  EXPECT_THAT(run.log, HasSubstr("boot: launch data from the previous run (64 bytes)"));
  EXPECT_THAT(run.log, HasSubstr("boot: ready; the title would start at 00011000"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "hdd2" / "launch.bin"));
}

TEST_F(ProgramTest, RunsFromAFolderWhoseNameIsNotAscii) {
  std::filesystem::path dir = folder.path() / std::filesystem::path(u8"Jogos \u00E9 \u30B2\u30FC\u30E0");
  std::filesystem::create_directories(dir / "assets");
  {
    std::vector<uint8_t> xbe = boot_test::XbeBuilder::Minimal().Build();
    std::ofstream out(dir / "assets" / "default.xbe", std::ios::binary);
    out.write(reinterpret_cast<const char*>(xbe.data()), std::streamsize(xbe.size()));
  }
  ProgramRun run = Start({{L"HVN_BOOT_ONLY", L"1"}}, L"", 30000, "halvern.log", dir);
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 0u) << run.log;
  EXPECT_THAT(run.log, HasSubstr(shell::PathText(dir / "assets")));
  EXPECT_THAT(run.log, HasSubstr("boot: ready"));
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.toml"));
}

// The main window of a process, or null.
HWND WindowOf(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found;
  } search{processId, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t name[64];
        if (owner != s->processId || !GetClassNameW(w, name, 64) || std::wstring(name) != L"HalvernWindow") return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The synthetic game runs past its title's start: its sound and graphics devices come up, and
// the window keeps answering while the mouse moves over it. The program is then ended from
// outside.
TEST_F(ProgramTest, SyntheticGameStartsItsTitleThread) {
  folder.Write("game/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  std::wstring game = (folder.path() / "game").wstring();
  bool shown = false, answered = false;
  HANDLE process = Launch({{L"HVN_ASSET_DIR", game.c_str()}});
  [&] {
    for (int i = 0; i < 600 && !shown; ++i) {
      if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return;
      shown = folder.Read("logs/halvern.log").find("window: borderless") != std::string::npos;
    }
    HWND window = WindowOf(GetProcessId(process));
    if (!window) return;
    RECT r;
    GetClientRect(window, &r);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(r.right / 2, r.bottom / 2));
    DWORD_PTR ignored = 0;
    answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored) != 0;
    Sleep(500);
    TerminateProcess(process, 0);
  }();
  ProgramRun run = Finish(process);
  EXPECT_THAT(run.log, HasSubstr("boot: guest main thread"));
  EXPECT_THAT(run.log, HasSubstr("boot: static initialisation done; TitleMain at 0002148C"));
  EXPECT_THAT(run.log, HasSubstr("d3d: device 1280x720 created"));
  EXPECT_TRUE(shown) << run.log;
  EXPECT_TRUE(answered) << run.log;
  EXPECT_THAT(run.log, testing::Not(HasSubstr("crash")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "CrashDumps"));
}

// A guest trap in the running game: the title's first initialiser names an address past the
// title's code, where no routine can be (one inside the code that nothing binds would run the
// initialisers' logged stand-in). The player is told in one sentence where the log is, with no advice they cannot
// use; the log keeps the trap and its registers, a dump is written, and the program ends with
// "Exit (3)".
TEST_F(ProgramTest, AGuestTrapIsShownLoggedAndDumpedAndEndsTheProgram) {
  boot_test::XbeBuilder xbe = boot_test::XbeBuilder::Minimal();
  constexpr uint32_t kTableSection = 0x1DB000;
  std::vector<uint8_t> table(0x2000, 0);
  boot_test::XbeBuilder::Put32(table, boot::kTitleInitialisers.begin - kTableSection, 0x1C0001);
  xbe.sections.push_back({".init", kTableSection, 0x2000, table});
  folder.Write("assets/default.xbe", xbe.Build());
  // Writing the dump takes Wine's dump writer many seconds over the whole program.
  ProgramRun run = Start({}, L"", 120000);
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 3u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("error: guest trap at 001C0001: no translated function for indirect-call "
                                 "target 001C0001\r\n"));
  EXPECT_THAT(run.log, HasSubstr("  eax="));
  EXPECT_THAT(run.log, HasSubstr("  esp="));
  const std::string logPath = shell::PathText(folder.path() / "logs" / "halvern.log");
  const std::string dumpFolder = shell::PathText(folder.path() / "CrashDumps");
  EXPECT_THAT(run.log, HasSubstr("error: message: The game reached a part of the program that does not exist, so "
                                 "it has to stop; the log at " + logPath + " says where. A crash dump is being "
                                 "written to " + dumpFolder + "; the program ends when it is written.\r\n"));
  EXPECT_THAT(run.log, testing::Not(HasSubstr("[functions]")));
  EXPECT_THAT(run.log, HasSubstr("crash: dump written to"));
  // The box does not wait for the dump.
  EXPECT_LT(run.log.find("message: The game reached"), run.log.find("crash: dump written to"));
  EXPECT_THAT(run.log, testing::EndsWith("Exit (3)\r\n"));
  std::vector<std::filesystem::path> dumps;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder.path() / "CrashDumps", error))
    dumps.push_back(e.path());
  ASSERT_EQ(dumps.size(), 1u) << run.log;
  EXPECT_EQ(folder.Read(std::filesystem::path("CrashDumps") / dumps[0].filename()).substr(0, 4), "MDMP");
}

TEST_F(ProgramTest, BrokenGameAndSettingsAreReportedAndNothingIsOverwritten) {
  folder.Write("assets/default.xbe", std::string("XBEH and nothing else"));
  const std::string broken = "display_mode = [\n";
  folder.Write("settings.toml", broken);
  ProgramRun run = Start({});
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 1u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("error: settings: settings.toml is not valid"));
  EXPECT_THAT(run.log, HasSubstr("error: boot: default.xbe cannot be loaded: the file is 21 bytes"));
  EXPECT_THAT(run.log, HasSubstr("message: The game failed to start, see the log in the logs folder."));
  EXPECT_EQ(folder.Read("settings.toml"), broken);
}

// A bad command line is reported (added to the first instance's log, and in a message box
// when someone is there to see it) and ends the program with code 2 before it touches any
// instance's files.
TEST_F(ProgramTest, ABadCommandLineIsReportedAndEndsTheProgram) {
  folder.Write("assets/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  const struct {
    const wchar_t* arguments;
    const char* logged;
  } cases[] = {
      {L"--instance 99", "--instance wants a number from 0 to 8, not \"99\""},
      {L"--instance -1", "--instance wants a number from 0 to 8, not \"-1\""},
      {L"--instance abc", "--instance wants a number from 0 to 8, not \"abc\""},
      {L"--instance 2147483648", "--instance wants a number from 0 to 8, not \"2147483648\""},
      {L"--instance", "--instance wants a number from 0 to 8 after it"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(shell::Narrow(k.arguments));
    folder.Write("logs/halvern.log", "[    0.000] an earlier run\n");
    ProgramRun run = Start({{L"HVN_BOOT_ONLY", L"1"}}, k.arguments);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.exitCode, 2u) << run.log;
    EXPECT_THAT(run.log, HasSubstr("an earlier run"));
    EXPECT_THAT(run.log, HasSubstr(std::string("error: message: The command line is not valid: ") + k.logged + "."));
    EXPECT_THAT(run.log, HasSubstr("Exit (2)"));
    EXPECT_THAT(run.log, testing::Not(HasSubstr("boot: ")));
    for (const char* other : {"hdd", "hdd8", "logs/halvern-8.log", "settings.toml"})
      EXPECT_FALSE(std::filesystem::exists(folder.path() / other)) << other;
  }
}

// Start-up input the program cannot use is one log line each, and the program goes on: a
// first line of dump-path.txt that is not UTF-8 is left out of the search, and a number too
// large for the settings file spoils only its own key.
TEST_F(ProgramTest, UnreadableStartUpInputIsReportedAndTheProgramGoesOn) {
  folder.Write("dump-path.txt", std::string("C:\\Jogos\\caf\xE9\r\n"));
  folder.Write("settings.toml", "width = 99999999999999999999\nfps_cap = 30\ndisplay_mode = 'windowed'\n");
  ProgramRun run = Start({});
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 0u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("error: boot: the first line of dump-path.txt is not UTF-8 text; it is ignored"));
  EXPECT_THAT(run.log, HasSubstr("message: Halvern could not find the game's files."));
  EXPECT_THAT(run.log, HasSubstr("error: settings: width is a number too large to read, outside 0..16384; keeping 0"));
  EXPECT_THAT(run.log, HasSubstr("settings: fps_cap = 30"));
  EXPECT_THAT(run.log, HasSubstr("settings: display_mode = 'windowed'"));
  EXPECT_THAT(run.log, testing::Not(HasSubstr("crash")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "CrashDumps"));
}

// A place the player named that is not there is said in the log, and the first of them in the
// message that no game was found: a device named by the variable (never opened), and a folder
// under a file named by dump-path.txt.
TEST_F(ProgramTest, ANamedPlaceThatIsNotThereIsSaidInTheMessage) {
  folder.Write("notes.txt", "a file");
  folder.Write("dump-path.txt", "notes.txt\\games\r\n");
  const std::string under = shell::PathText(folder.path() / "notes.txt" / "games");
  ProgramRun run = Start({{L"HVN_ASSET_DIR", L"COM1"}});
  ASSERT_TRUE(run.finished) << run.log;
  EXPECT_EQ(run.exitCode, 0u) << run.log;
  EXPECT_THAT(run.log, HasSubstr("error: boot: HVN_ASSET_DIR names COM1, a device, neither a folder nor a disc image; "
                                 "it is ignored"));
  const std::string wrong = "dump-path.txt names " + under + ", which lies under " +
                            shell::PathText(folder.path() / "notes.txt") + ", a file and not a folder";
  EXPECT_THAT(run.log, HasSubstr("error: boot: " + wrong + "; it is ignored"));
  EXPECT_THAT(run.log, HasSubstr("message: Halvern could not find the game's files."));
  EXPECT_THAT(run.log, HasSubstr("next to halvern.exe.\r\n\r\nHVN_ASSET_DIR names COM1, a device, neither a folder nor a "
                                 "disc image."));
  EXPECT_THAT(run.log, testing::Not(HasSubstr("crash")));
}

// A link in the place of the hard disk's folder of pending writes or of recovered files is
// said at start and left alone: nothing in what it names is removed.
TEST_F(ProgramTest, ALinkInThePlaceOfTheHardDisksOwnFoldersIsLeftAlone) {
  folder.Write("assets/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  folder.Write("outside/precious.txt", "precious");
  folder.Write("outside/second.txt", "second");
  std::filesystem::create_directories(folder.path() / "hdd");
  for (const char* name : {"pending-writes", "recovered"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path link = folder.path() / "hdd" / name;
    if (!files_testing::MakeHostLink(link, folder.path() / "outside", files_testing::LinkKind::Junction))
      GTEST_SKIP() << "no host links here";
    ProgramRun run = Start({{L"HVN_BOOT_ONLY", L"1"}});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.exitCode, 0u) << run.log;
    EXPECT_THAT(run.log, HasSubstr("error: files: " + shell::PathText(link) +
                                   " is a host link or junction; it is left alone and not used"));
    EXPECT_THAT(run.log, testing::Not(HasSubstr("a write left unfinished")));
    EXPECT_THAT(run.log, HasSubstr("boot: ready"));
    EXPECT_EQ(folder.Read("outside/precious.txt"), "precious");
    EXPECT_EQ(folder.Read("outside/second.txt"), "second");
    files_testing::RemoveAll(link);
  }
}

// A disc image that is there but damaged is named, with what is wrong with it, and ends the
// program with a failure, as a damaged default.xbe does.
TEST_F(ProgramTest, ADamagedDiscImageIsNamedAndEndsTheProgram) {
  files::DiscImageWriter w;
  w.AddFile("default.xbe", boot_test::XbeBuilder::Minimal().Build());
  std::vector<uint8_t> cut = w.Build();
  cut.resize(cut.size() - 3000);
  const struct {
    std::vector<uint8_t> image;
    const char* reason;
  } cases[] = {
      {cut, "it is cut short"},
      {std::vector<uint8_t>(5000, 'x'), "it is cut short"},
      {std::vector<uint8_t>(70000, 'x'), "it has no volume descriptor of the console's discs"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.reason);
    folder.Write("assets/halvern.iso", k.image);
    ProgramRun run = Start({});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.exitCode, 1u) << run.log;
    EXPECT_THAT(run.log, HasSubstr(std::string("error: message: halvern.iso is not a readable disc image: ") + k.reason + "."));
    EXPECT_THAT(run.log, testing::Not(HasSubstr("could not find the game's files")));
    EXPECT_THAT(run.log, HasSubstr("Exit (1)"));
  }
}

// A second process that would use a hard disk in use is refused before it opens the log or
// mounts anything: the running one's log and saves stay as they are, and the message names
// the free instances. Instances 0 and 1 share the hard disk "hdd".
TEST_F(ProgramTest, ASecondProcessOnAHardDiskInUseIsRefusedAndTouchesNothing) {
  folder.Write("game/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  folder.Write("hdd/Partition1/slot.sav", "the first one's save");
  const std::wstring game = (folder.path() / "game").wstring();
  HANDLE first = Launch({{L"HVN_ASSET_DIR", game.c_str()}});
  ASSERT_TRUE(WaitForLog(first, "halvern.log", "boot: guest main thread")) << folder.Read("logs/halvern.log");
  for (const wchar_t* arguments : {L"--instance 1", L""}) {
    SCOPED_TRACE(shell::Narrow(arguments));
    const std::string before = folder.Read("logs/halvern.log");
    ProgramRun second =
        Finish(Launch({{L"HVN_ASSET_DIR", game.c_str()}}, arguments, {}, folder.path() / "second.txt"));
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 3u);
    const std::string errors = folder.Read("second.txt");
    EXPECT_THAT(errors, HasSubstr("error: message: Halvern is already running with the hard disk hdd, which "
                                  "instances 0 and 1 share. The free instances are 2, 3, 4, 5, 6, 7 and 8: start "
                                  "with --instance and one of them."));
    EXPECT_THAT(errors, HasSubstr("Exit (3)"));
    EXPECT_THAT(errors, testing::Not(HasSubstr("boot: ")));
    // The first one's log only went on.
    EXPECT_EQ(second.log.substr(0, before.size()), before);
    EXPECT_THAT(second.log, testing::Not(HasSubstr("starting (instance 1)")));
    EXPECT_EQ(WaitForSingleObject(first, 0), DWORD(WAIT_TIMEOUT)) << "the first one ended";
  }
  EXPECT_EQ(folder.Read("hdd/Partition1/slot.sav"), "the first one's save");
  ProgramRun run = Finish(first, 0);
  EXPECT_THAT(run.log, HasSubstr("boot: hard disk " + shell::PathText(folder.path() / "hdd") + " held for this instance"));
  // Once the first one is gone, the hard disk is free again.
  ProgramRun again = Start({{L"HVN_BOOT_ONLY", L"1"}, {L"HVN_ASSET_DIR", game.c_str()}}, L"--instance 1");
  ASSERT_TRUE(again.finished) << again.log;
  EXPECT_EQ(again.exitCode, 0u) << again.log;
  EXPECT_THAT(again.log, HasSubstr("boot: ready"));
}

// Instances 1 and 2 have hard disks of their own, and run side by side.
TEST_F(ProgramTest, InstancesOneAndTwoRunSideBySide) {
  folder.Write("game/default.xbe", boot_test::XbeBuilder::Minimal().Build());
  const std::wstring game = (folder.path() / "game").wstring();
  HANDLE one = Launch({{L"HVN_ASSET_DIR", game.c_str()}}, L"--instance 1");
  HANDLE two = Launch({{L"HVN_ASSET_DIR", game.c_str()}}, L"--instance 2");
  EXPECT_TRUE(WaitForLog(one, "halvern.log", "boot: guest main thread")) << folder.Read("logs/halvern.log");
  EXPECT_TRUE(WaitForLog(two, "halvern-2.log", "boot: guest main thread")) << folder.Read("logs/halvern-2.log");
  EXPECT_EQ(WaitForSingleObject(one, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(two, 0), DWORD(WAIT_TIMEOUT));
  ProgramRun first = Finish(one, 0), second = Finish(two, 0, "halvern-2.log");
  EXPECT_THAT(first.log, HasSubstr("boot: Halvern starting (instance 1)"));
  EXPECT_THAT(first.log, HasSubstr("boot: hard disk " + shell::PathText(folder.path() / "hdd") + " held"));
  EXPECT_THAT(second.log, HasSubstr("boot: Halvern starting (instance 2)"));
  EXPECT_THAT(second.log, HasSubstr("boot: hard disk " + shell::PathText(folder.path() / "hdd2") + " held"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "hdd" / "Partition1"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "hdd2" / "Partition1"));
}

// Run only as the relaunching program of the test below (in a copy of this test program).
TEST(RelaunchChild, DISABLED_RelaunchIntoHalvern) {
  shell::Profile().images = {{"Halvern", "default.xbe"}};
  shell::Profile().windowClass = L"HalvernWindow";
  log::OpenFile((shell::ExeDirectory() / "relaunch.log").string());
  // The title's launch: a path and a full page of launch data.
  ASSERT_TRUE(memory::Reserve());
  kernel::InitializeDataExports();
  uint32_t page = kernel::EnsureLaunchDataPage();
  ASSERT_NE(page, 0u);
  memory::WriteGuestCString(page + kernel::kLaunchPathOffset, "\\Device\\CdRom0\\default.xbe", kernel::kLaunchPathSize);
  for (uint32_t i = 0; i < kernel::kLaunchDataSize; ++i) memory::Store8(page + kernel::kLaunchDataOffset + i, uint8_t(i * 7));
  // It holds its hard disk as the program does, until the new instance takes it over.
  ASSERT_EQ(shell::HoldHardDisk(boot::InstanceHardDisk(), false, std::chrono::milliseconds(0)), shell::HoldOutcome::kHeld);
  boot::Relaunch("Halvern");
}

TEST_F(ProgramTest, RelaunchStartsTheNewInstanceWithTheSameArgumentsAndWaitsForIt) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::filesystem::copy_file(self, folder.path() / "relauncher.exe");
  CopyProgram(folder.path() / "Halvern.exe");
  SetEnvironmentVariableW(L"HVN_NONINTERACTIVE", L"1");
  std::wstring line = L"\"" + (folder.path() / "relauncher.exe").wstring() +
                      L"\" --gtest_filter=RelaunchChild.* --gtest_also_run_disabled_tests --instance 2";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                folder.path().c_str(), &startup, &process);
  CloseHandle(nul);
  ASSERT_TRUE(started);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 40000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u);
  std::string parent = folder.Read("relaunch.log");
  EXPECT_THAT(parent, HasSubstr("relaunch: launch data page kept in"));
  EXPECT_THAT(parent, HasSubstr("relaunch: started Halvern.exe"));
  // The relaunching instance wrote its page where instance 2 looks (this new instance finds no
  // game and ends before it would read it).
  std::string kept = folder.Read("hdd2/launch.bin");
  ASSERT_EQ(kept.size(), 4096u);
  EXPECT_EQ(std::string(kept.c_str() + 8), "\\Device\\CdRom0\\default.xbe");
  for (size_t i = 0; i < 3072; ++i) ASSERT_EQ(uint8_t(kept[0x400 + i]), uint8_t(i * 7)) << i;
  EXPECT_THAT(parent, HasSubstr("relaunch: the new instance ended"));
  EXPECT_THAT(parent, HasSubstr("Exit (0)"));
  std::string child = folder.Read("logs/halvern-2.log");
  EXPECT_THAT(child, HasSubstr("Relaunched: --gtest_filter=RelaunchChild.* --gtest_also_run_disabled_tests "
                               "--instance 2 --relaunched"));
  EXPECT_THAT(child, HasSubstr("message: Halvern could not find the game's files."));
  // It was handed the hard disk while the old instance still held it.
  EXPECT_THAT(child, HasSubstr("boot: hard disk " + shell::PathText(folder.path() / "hdd2") +
                               " handed over by the previous instance"));
}

// Run only in a copy of this test program, by the test below.
TEST(CrashChild, DISABLED_Crash) {
  shell::Profile().windowClass = L"HalvernWindow";
  log::OpenFile((shell::ExeDirectory() / "crash.log").string());
  shell::InstallCrashHandlers();
  const char* how = std::getenv("HVN_TEST_CRASH");
  if (how && std::string(how) == "abort") std::abort();
  *static_cast<volatile int*>(nullptr) = 1;
}

TEST_F(ProgramTest, CrashesAndAbortsWriteAMinidump) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::filesystem::copy_file(self, folder.path() / "crasher.exe");
  for (const wchar_t* how : {L"fault", L"abort"}) {
    std::filesystem::remove_all(folder.path() / "CrashDumps");
    SetEnvironmentVariableW(L"HVN_TEST_CRASH", how);
    std::wstring line = L"\"" + (folder.path() / "crasher.exe").wstring() +
                        L"\" --gtest_filter=CrashChild.* --gtest_also_run_disabled_tests --gtest_catch_exceptions=0";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.path().c_str(), &startup, &process);
    CloseHandle(nul);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::vector<std::filesystem::path> dumps;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder.path() / "CrashDumps", error))
      dumps.push_back(e.path());
    ASSERT_EQ(dumps.size(), 1u) << folder.Read("crash.log");
    std::string name = dumps[0].filename().string();
    EXPECT_EQ(name.rfind("HalvernWindow.", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("HalvernWindow.2026.03.07_09.05.01.dmp").size()) << name;
    EXPECT_EQ(folder.Read(std::filesystem::path("CrashDumps") / name).substr(0, 4), "MDMP");
    EXPECT_THAT(folder.Read("crash.log"), HasSubstr("crash: dump written to"));
  }
  SetEnvironmentVariableW(L"HVN_TEST_CRASH", nullptr);
}

// Pumps the calling thread's messages until WM_QUIT or the deadline; true on WM_QUIT.
bool PumpUntilQuit(DWORD deadlineMs) {
  ULONGLONG end = GetTickCount64() + deadlineMs;
  MSG m;
  while (GetTickCount64() < end) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) return true;
      DispatchMessageW(&m);
    }
    Sleep(5);
  }
  return false;
}

TEST(ShellWin32Test, MainWindowTakesEachDisplayModeAndClosesOnRequest) {
  shell::Profile().windowClass = L"HalvernTestWindow";
  shell::Profile().displayTitle = "Halvern test";
  HWND w = shell::CreateMainWindow(GetModuleHandleW(nullptr));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shell::MainWindow(), w);
  EXPECT_FALSE(IsWindowVisible(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_EQ(r.bottom - r.top, 720);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP);

  UserSettings saved = settings::Get();
  settings::Get().display_mode = UserSettings::kWindowed;
  settings::Get().width = 800;
  settings::Get().height = 600;
  shell::ApplyDisplayMode(w);
  GetClientRect(w, &r);
  EXPECT_EQ(r.right - r.left, 800);
  EXPECT_EQ(r.bottom - r.top, 600);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_CAPTION);

  settings::Get().display_mode = UserSettings::kBorderless;
  shell::PostReapplyDisplayMode();  // placed by the window procedure
  EXPECT_FALSE(PumpUntilQuit(200));
  GetWindowRect(w, &r);
  auto [width, height] = shell::DesktopSize();
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_CAPTION);
  settings::Get() = saved;

  shell::PostClose();
  EXPECT_TRUE(PumpUntilQuit(5000));
  EXPECT_FALSE(IsWindow(w));
}

// A message sent to the window while the window procedure handles another one (Windows
// calls such as mouse tracking do it, on the window's own thread) is handled at once, still
// under the UI mutex: the inner run must neither wait for the outer one's hold nor go
// without it.
TEST(ShellWin32Test, AMessageSentWhileTheWindowHandlesOneIsHandledUnderTheSameHold) {
  constexpr UINT kOuter = WM_USER + 0x61, kInner = WM_USER + 0x62;
  shell::TitleProfile& profile = shell::Profile();
  auto savedHook = profile.windowMessage;
  std::vector<UINT> seen;
  bool innerSawTheMutexHeld = false;
  LRESULT innerResult = 0;
  profile.windowMessage = [&](HWND__* window, uint32_t message, uintptr_t wParam, intptr_t, intptr_t* result) {
    if (message == kOuter) {
      seen.push_back(message);
      innerResult = SendMessageW(window, kInner, wParam + 1, 0);
      *result = 0;
      return true;
    }
    if (message == kInner) {
      seen.push_back(message);
      std::thread other([&] {
        innerSawTheMutexHeld = !shell::UiMutex().try_lock();
        if (!innerSawTheMutexHeld) shell::UiMutex().unlock();
      });
      other.join();
      *result = LRESULT(0x500 + wParam);
      return true;
    }
    return false;
  };
  std::atomic<bool> done{false};
  std::thread windowThread([&] {
    shell::Profile().windowClass = L"HalvernNestedMessageWindow";
    HWND w = shell::CreateMainWindow(GetModuleHandleW(nullptr));
    if (!w) {
      ADD_FAILURE() << "no window";
    } else {
      SendMessageW(w, kOuter, 0x21, 0);
      DestroyWindow(w);
    }
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) Sleep(10);
  if (!done) {
    // The window's thread waits for itself; nothing here can end that wait.
    std::fprintf(stderr, "the nested message never ran: the window procedure waits for its own hold\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  windowThread.join();
  profile.windowMessage = savedHook;
  EXPECT_EQ(seen, (std::vector<UINT>{kOuter, kInner}));
  EXPECT_EQ(innerResult, 0x522);
  EXPECT_TRUE(innerSawTheMutexHeld);
  EXPECT_TRUE(shell::UiMutex().try_lock());
  shell::UiMutex().unlock();
}

TEST(ShellWin32Test, CrashDumpNamesFollowClassAndLocalTime) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 1;
  EXPECT_EQ(shell::CrashDumpFileName(L"HalvernWindow", t), L"HalvernWindow.2026.03.07_09.05.01.dmp");
}

TEST(ShellWin32Test, RelaunchArgumentsSurviveTheCommandLineParser) {
  std::vector<std::string> arguments = {"--instance", "2", "with space", "quote\"inside",
                                        "trailing\\", "back\\\\\"slash", ""};
  std::string line = boot::RelaunchCommandLine("C:\\Program Files\\Halvern\\halvern.exe", arguments);
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(shell::Widen(line).c_str(), &count);
  ASSERT_NE(argv, nullptr);
  std::vector<std::string> parsed;
  for (int i = 0; i < count; ++i) parsed.push_back(shell::Narrow(argv[i]));
  LocalFree(argv);
  std::vector<std::string> expected = {"C:\\Program Files\\Halvern\\halvern.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  expected.push_back("--relaunched");
  EXPECT_EQ(parsed, expected);
}

}  // namespace
