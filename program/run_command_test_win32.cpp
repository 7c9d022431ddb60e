// halvern.exe started as scripts/run.sh starts it, on the synthetic disc in `assets` beside it:
// the environment the script leaves (Wine's own libraries, no shader compiler of the tests
// beside the program or preferred in the load order), the Vulkan driver the script would
// choose on this machine, and the switch that keeps message boxes in the log. Besides the
// disc's game-data table, only the diagnostic pad and the frame captures are added, to drive
// the menu and look at what the program drew.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/test_files.h"
#include "program/program_run_win32.h"
#include "program/synthetic_disc.h"

namespace run_command_test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

using Frame = program_run::Capture;
using program_run::ReadCapture;

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// A pixel within a few units per channel of a colour.
bool Near(uint32_t pixel, uint32_t colour, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(Channel(pixel, shift) - Channel(colour, shift)) > tolerance) return false;
  return true;
}

// The box around the pixels that satisfy a test.
struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  uint64_t count = 0;
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};
Box BoxOf(const Frame& frame, const std::function<bool(uint32_t)>& test, int fromY = 0, int toY = INT32_MAX) {
  Box b;
  for (uint32_t y = uint32_t(std::max(fromY, 0)); y < frame.height && int(y) < toY; ++y)
    for (uint32_t x = 0; x < frame.width; ++x)
      if (test(frame.At(x, y))) {
        b.left = std::min(b.left, int(x));
        b.right = std::max(b.right, int(x));
        b.top = std::min(b.top, int(y));
        b.bottom = std::max(b.bottom, int(y));
        ++b.count;
      }
  return b;
}

// The environment scripts/run.sh leaves for the program: this one's, less what the test
// environment adds for its own programs (their compiler preferred in the load order, the
// program's diagnostics), with cmake/wine-run.sh's load order; then the given variables.
std::vector<wchar_t> RunScriptEnvironment(const std::map<std::wstring, std::wstring>& added) {
  std::map<std::wstring, std::wstring> vars;
  auto upper = [](std::wstring s) {
    for (wchar_t& ch : s) ch = wchar_t(std::towupper(ch));
    return s;
  };
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) {
      const std::wstring entry = p;
      const size_t eq = entry.find(L'=', 1);
      if (eq == std::wstring::npos) continue;
      const std::wstring name = upper(entry.substr(0, eq));
      if (name.starts_with(L"HVN_") || name.starts_with(L"XBE_") || name == L"WINEDLLOVERRIDES") continue;
      vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  vars[L"WINEDLLOVERRIDES"] = L"mscoree,mshtml=";
  for (const auto& [name, value] : added) vars[name] = value;
  std::vector<wchar_t> out;
  for (const auto& [name, value] : vars) {
    const std::wstring entry = name + L"=" + value;
    out.insert(out.end(), entry.begin(), entry.end());
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

// Where the front end draws a point of its 640 x 480 stage on the 1280 x 720 frame: in the
// wide-screen scale mode the display spans 800 units across (the stage between two margins of
// the wide-screen offset, 80 units) and the stage's 480 down.
double StageX(double x) { return (x + 80) * 1280.0 / 800.0; }
double StageY(double y) { return y * 720.0 / 480.0; }

bool Blue(uint32_t c) {
  const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
  return b >= 48 && b > 2 * r && b > g + 32;
}
bool Yellow(uint32_t c) {
  const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
  return r >= 96 && g >= 96 && r > 2 * b && g > 2 * b;
}

// The menu's two entries (blue bars) and the cursor (yellow) beside the second, each where
// the stage's rectangle maps, within the pixels an edge's rounding may move it.
void ExpectMenuWhereTheTitleDrawsIt(const Frame& menu) {
  constexpr double kEdge = 2.0;
  for (int i = 0; i < 2; ++i) {
    const double top = StageY(disc::kMenuEntryTop[i]), bottom = StageY(disc::kMenuEntryTop[i] + disc::kMenuEntryHeight);
    const Box entry = BoxOf(menu, Blue, int(top) - 8, int(bottom) + 8);
    SCOPED_TRACE(testing::Message() << "entry " << i);
    ASSERT_GT(entry.count, 100u);
    EXPECT_NEAR(entry.left, StageX(disc::kMenuEntryLeft), kEdge);
    EXPECT_NEAR(entry.right + 1, StageX(disc::kMenuEntryRight), kEdge);
    EXPECT_NEAR(entry.top, top, kEdge);
    EXPECT_NEAR(entry.bottom + 1, bottom, kEdge);
  }
  // Nothing blue outside the two bars.
  EXPECT_EQ(BoxOf(menu, Blue).count, BoxOf(menu, Blue, int(StageY(disc::kMenuEntryTop[0])) - 8,
                                          int(StageY(disc::kMenuEntryTop[1] + disc::kMenuEntryHeight)) + 8).count);
  // The cursor's rectangle spans x 2..18 of its own and the entry's height, placed 24 units
  // left of the entries on the second one.
  const Box cursor = BoxOf(menu, Yellow);
  ASSERT_GT(cursor.count, 50u);
  EXPECT_NEAR(cursor.left, StageX(disc::kMenuEntryLeft - 24 + 2), kEdge);
  EXPECT_NEAR(cursor.right + 1, StageX(disc::kMenuEntryLeft - 24 + 18), kEdge);
  EXPECT_NEAR(cursor.top, StageY(disc::kMenuEntryTop[1]), kEdge);
  EXPECT_NEAR(cursor.bottom + 1, StageY(disc::kMenuEntryTop[1] + disc::kMenuEntryHeight), kEdge);
}

class RunCommand : public testing::Test {
 protected:
  void SetUp() override {
    disc::WriteProgramFolder(d, folder.path(), "assets");
    // The program and what ships beside it; nothing of the tests.
    shell_test::CopyProgram(HVN_PROGRAM, folder.path() / "halvern.exe", false);
    std::filesystem::create_directories(folder.path() / "captures");
  }
  void TearDown() override {
    if (process) {
      TerminateProcess(process, 99);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }

  void Start() {
    std::vector<wchar_t> environment = RunScriptEnvironment({
        {L"HVN_NONINTERACTIVE", L"1"},
        {L"HVN_GAME_DATA", (folder.path() / "game_data.toml").wstring()},
        {L"HVN_PAD_COMMAND_FILE", (folder.path() / "pad.txt").wstring()},
        {L"XBE_CAPTURE_DIR", (folder.path() / "captures").wstring()},
        {L"XBE_CAPTURE_FRAME", L"10"},  // the start-up picture's frame
    });
    process = program_run::StartHalvern(folder.path(), environment.data());
    ASSERT_NE(process, nullptr) << GetLastError();
  }

  std::string Log() const { return folder.Read("logs/halvern.log"); }
  bool Running() const { return program_run::Running(process); }
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return program_run::WaitFor(condition, limit, process);
  }
  std::vector<std::filesystem::path> Captures() const { return program_run::FinalCaptures(folder.path() / "captures"); }
  bool Send(const std::string& command) { return program_run::SendPad(folder, command, process); }

  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  shell_test::ScratchFolder folder;
  HANDLE process = nullptr;
};

TEST_F(RunCommand, ShowsTheStartUpPictureAndTheMenuWhereTheTitleDrawsThem) {
  ASSERT_FALSE(std::filesystem::exists(folder.path() / "d3dcompiler_47.dll"));
  ASSERT_TRUE(std::filesystem::exists(folder.path() / "halvern_hlsl.dll"));
  Start();

  // The start-up picture: the disc's 64 x 32 picture of four quadrants, drawn texel for pixel
  // in the middle of the frame (x = 1280 / 2 - 64 / 2, y = 720 / 2 - 32 / 2) with the colour
  // 0x80808080, which scales each texel by 128 / 255.
  ASSERT_TRUE(WaitFor([&] { return !Captures().empty(); }, 90s)) << Log();
  const Frame picture = ReadCapture(Captures().front());
  ASSERT_EQ(picture.width, 1280u) << Captures().front();
  ASSERT_EQ(picture.height, 720u);
  for (int i = 0; i < 4; ++i) {
    uint32_t shown = 0;
    for (int shift : {16, 8, 0})
      shown |= uint32_t(std::lround(Channel(disc::kLogoColours[i], shift) * 128.0 / 255.0)) << shift;
    const Box quadrant = BoxOf(picture, [&](uint32_t c) { return Near(c, shown, 2); });
    SCOPED_TRACE(testing::Message() << "quadrant " << i << ", texel " << std::hex << disc::kLogoColours[i]);
    EXPECT_EQ(quadrant.count, 32u * 16u) << Captures().front();
    EXPECT_EQ(quadrant.left, 608 + 32 * (i % 2));
    EXPECT_EQ(quadrant.right, 608 + 32 * (i % 2) + 31);
    EXPECT_EQ(quadrant.top, 344 + 16 * (i / 2));
    EXPECT_EQ(quadrant.bottom, 344 + 16 * (i / 2) + 15);
  }

  // The front end's menu: start takes the pad, down moves the cursor to the second entry.
  ASSERT_TRUE(WaitFor([&] { return Log().find("movie: " + d.names.moviePathPrefix) != std::string::npos; }, 90s))
      << Log() << disc::DescribeChoice(d.choice);
  ASSERT_TRUE(Send("START")) << Log();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Send("DOWN")) << Log();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Send("CAPTURE")) << Log();
  ASSERT_TRUE(WaitFor([&] { return Captures().size() >= 2; }, 60s)) << Log();
  const Frame menu = ReadCapture(Captures().back());
  ASSERT_EQ(menu.width, 1280u);
  ASSERT_EQ(menu.height, 720u);
  ExpectMenuWhereTheTitleDrawsIt(menu);

  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("under Wine, shaders compile with halvern_hlsl.dll"));
  EXPECT_THAT(log, Not(HasSubstr("rejected by the compiler")));
  EXPECT_THAT(log, Not(HasSubstr("compile failed")));
  EXPECT_THAT(log, Not(HasSubstr("guest trap")));
  EXPECT_TRUE(Running()) << log;
}

}  // namespace
}  // namespace run_command_test
