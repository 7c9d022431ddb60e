#include "host/title/diagnostic_pad.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/gpu/backend.h"
#include "host/title/adaptation_test.h"

namespace controls {
namespace {

class DiagnosticPadTest : public title_test::AdaptationTest {
 protected:
  void SetUp() override {
    AdaptationTest::SetUp();
    file = std::filesystem::temp_directory_path() /
           ("hvn-pad-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    Write("");
    title_test::SetEnv("HVN_PAD_COMMAND_FILE", file.string().c_str());
  }
  void TearDown() override {
    std::error_code e;
    std::filesystem::remove(file, e);
    AdaptationTest::TearDown();
  }
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string Contents() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  input::PadState Run(input::PadState pad = {}, int slot = 0) {
    DiagnosticPad(slot, pad);
    return pad;
  }
  std::filesystem::path file;
};

TEST_F(DiagnosticPadTest, ACommandIsPressedFor150MsAndTheFileEmptied) {
  Write("START\n");
  const auto pressed = std::chrono::steady_clock::now();
  input::PadState p = Run();
  EXPECT_EQ(p.buttons, input::kPadStart);
  EXPECT_EQ(p.connected, 1);
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(LogContains("HVN diagnostic pad: START"));
  // Polls within the window see it too (a busy machine may already be past it).
  const uint16_t again = Run().buttons;
  if (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(140)) {
    EXPECT_EQ(again, input::kPadStart);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(160));
  EXPECT_EQ(Run().buttons, 0);
}

TEST_F(DiagnosticPadTest, PadCommands) {
  struct Case {
    const char* line;
    uint16_t buttons;
    int analog;
    int16_t lx, ly;
  } cases[] = {{"A", 0, 0, 0, 0},           {"B", 0, 1, 0, 0},           {"X", 0, 2, 0, 0},
               {"Y", 0, 3, 0, 0},           {"MOVE_UP", 0, -1, 0, 32767}, {"MOVE_DOWN", 0, -1, 0, -32767},
               {"MOVE_LEFT", 0, -1, -32767, 0}, {"MOVE_RIGHT", 0, -1, 32767, 0}, {"BACK", 0x20, -1, 0, 0},
               {"UP", 0x01, -1, 0, 0},      {"DOWN", 0x02, -1, 0, 0},    {"LEFT", 0x04, -1, 0, 0},
               {"RIGHT", 0x08, -1, 0, 0},   {"UP ", 0, -1, 0, 0},        {"up", 0, -1, 0, 0},
               {"RIGHT\r", 0x08, -1, 0, 0}};
  for (const Case& k : cases) {
    Write(std::string(k.line) + "\n");
    input::PadState live;
    live.buttons = 0x80;
    live.thumb_rx = 100;
    input::PadState p = Run(live);
    EXPECT_EQ(p.buttons, k.buttons) << k.line;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.analog[i], i == k.analog ? 255 : 0) << k.line;
    EXPECT_EQ(p.thumb_lx, k.lx) << k.line;
    EXPECT_EQ(p.thumb_ly, k.ly) << k.line;
    EXPECT_EQ(p.thumb_rx, 0) << k.line;  // the live pad is replaced
  }
}

TEST_F(DiagnosticPadTest, OnlyTheFirstLineIsReadAndTheRestLost) {
  Write("A\r\nB\n");
  EXPECT_EQ(Run().analog[input::kAnalogA], 255);
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(LogContains("HVN diagnostic pad: A"));
  EXPECT_FALSE(LogContains("HVN diagnostic pad: A\r"));
  Write("\n");  // an empty line is a command that presses nothing
  EXPECT_EQ(Run().analog[input::kAnalogA], 0);
  EXPECT_TRUE(LogContains("HVN diagnostic pad: "));
}

TEST_F(DiagnosticPadTest, LiveInputHoldAndOtherSlots) {
  input::PadState live;
  live.connected = 1;
  live.buttons = 0x40;
  EXPECT_EQ(Run(live).buttons, 0);  // diagnostic mode from the start
  EXPECT_EQ(Run(live, 1), live);    // other players are left alone
  Write("CHEAT_HOLD\n");
  input::PadState p = Run(live);
  EXPECT_EQ(p.analog[6], 255);
  EXPECT_EQ(p.analog[7], 255);
  Write("INPUT_LIVE");  // no line ending at the end of the file
  EXPECT_EQ(Run(live), live);
  Write("INPUT_DIAGNOSTIC\n");
  EXPECT_EQ(Run(live).analog[7], 255);
  Write("CHEAT_RELEASE\n");
  EXPECT_EQ(Run(live).analog[7], 0);
  title_test::UnsetEnv("HVN_PAD_COMMAND_FILE");
  EXPECT_EQ(Run(live), live);  // nothing without the variable
}

TEST_F(DiagnosticPadTest, LayoutCommandsNeedTestInput) {
  Write("TEST_LAYOUT_PS\n");
  Run();
  EXPECT_EQ(LayoutOverride.load(), 0u);
  EXPECT_TRUE(LogContains("HVN diagnostic pad: TEST_LAYOUT_PS"));
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  struct Case {
    const char* line;
    uint32_t layout;
  } cases[] = {{"TEST_LAYOUT_PS", 4}, {"TEST_LAYOUT_XBOX", 3}, {"TEST_LAYOUT_KEYBOARD", 5}, {"TEST_LAYOUT_AUTO", 0}};
  for (const Case& k : cases) {
    Write(std::string(k.line) + "\n");
    Run();
    EXPECT_EQ(LayoutOverride.load(), k.layout) << k.line;
  }
}

TEST_F(DiagnosticPadTest, CaptureRequestsAFrame) {
  gpu::FrameCaptureRequest() = false;
  Write("CAPTURE\n");
  Run();
  EXPECT_TRUE(gpu::FrameCaptureRequest().exchange(false));
}

TEST_F(DiagnosticPadTest, MissingFileAndOverlongLine) {
  title_test::SetEnv("HVN_PAD_COMMAND_FILE", (file.string() + ".missing").c_str());
  input::PadState live;
  live.buttons = 1;
  EXPECT_EQ(Run(live).buttons, 0);  // still replaced in diagnostic mode
  title_test::SetEnv("HVN_PAD_COMMAND_FILE", file.string().c_str());
  Write(std::string(100000, 'A') + "\nB\n");
  EXPECT_EQ(Run().analog[input::kAnalogA], 0);  // cut to the limit: matches nothing
  EXPECT_EQ(Contents(), "");
}

TEST_F(DiagnosticPadTest, RunsAsTheLastStepOfPlayerOnesPoll) {
  Write("Y\n");
  input::PadState p = PollPlayerOne();
  EXPECT_EQ(p.analog[input::kAnalogY], 255);
  EXPECT_EQ(p.connected, 1);
}

}  // namespace
}  // namespace controls
