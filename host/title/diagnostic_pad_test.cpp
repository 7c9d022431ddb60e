/*
 * Drives DiagnosticPad() through a real temporary file: a test writes a line, polls once with
 * Run(), then looks at the returned pad, the emptied file, the log or guest memory. Mode, hold and
 * the current command sit in one process-wide object, so they carry over from one Run() to the
 * next, and several tests build on that. Presses are timed by the real steady clock, not by a fake
 * one, so the timing tests sleep and allow for a slow machine.
 */
#include "host/title/diagnostic_pad.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/gpu/backend.h"
#include "host/runtime/memory.h"
#include "host/title/adaptation_test.h"

namespace controls {
namespace {

// Gives each test its own command file and names it in HVN_PAD_COMMAND_FILE, which DiagnosticPad()
// looks up again on every poll, so a test can point it elsewhere or unset it midway.
class DiagnosticPadTest : public title_test::AdaptationTest {
 protected:
  void SetUp() override {
    AdaptationTest::SetUp();
    file = std::filesystem::temp_directory_path() /
           ("hvn-pad-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    // Creates the file empty. An empty file holds no line at all, so a Run() before the first
    // Write() changes no command.
    Write("");
    title_test::SetEnv("HVN_PAD_COMMAND_FILE", file.string().c_str());
  }
  void TearDown() override {
    std::error_code e;
    // The error_code form does not throw when the file is already gone.
    std::filesystem::remove(file, e);
    AdaptationTest::TearDown();
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is complete before the next Run(), and binary mode keeps CR and LF exactly as given.
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string Contents() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // One poll: the pad is taken by value, so the caller's live pad stays as it was and can be
  // compared with the result.
  input::PadState Run(input::PadState pad = {}, int slot = 0) {
    DiagnosticPad(slot, pad);
    return pad;
  }
  std::filesystem::path file;
};

TEST_F(DiagnosticPadTest, ACommandIsPressedFor150MsAndTheFileEmptied) {
  Write("START\n");
  // Taken before the poll, so the time measured from here is never shorter than the press has
  // really lasted.
  const auto pressed = std::chrono::steady_clock::now();
  input::PadState p = Run();
  EXPECT_EQ(p.buttons, input::kPadStart);
  EXPECT_EQ(p.connected, 1);
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(LogContains("HVN diagnostic pad: START"));
  // Polls within the window see it too (a busy machine may already be past it).
  const uint16_t again = Run().buttons;
  // The press ends 150 ms after a moment no earlier than pressed. If under 140 ms have gone by
  // even now, the poll above surely fell inside it.
  if (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(140)) {
    EXPECT_EQ(again, input::kPadStart);
  }
  // 160 ms is past the 150 ms press. The second poll found an empty file and so did not move the
  // deadline.
  std::this_thread::sleep_for(std::chrono::milliseconds(160));
  EXPECT_EQ(Run().buttons, 0);
}

// Names must match exactly: "UP " with a space and "up" in lower case press nothing, while the CR
// of "RIGHT\r" is removed as part of the line ending. Each line replaces the command before it, so
// the cases need no wait between them.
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
    // Values no command here produces, so any left in the result would show that the live pad came
    // through.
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
  // The A press is still within its time here; the empty line is what ends it.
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
  // Live mode passes the pad through untouched, held triggers included. The hold itself stays set,
  // so both triggers are down again as soon as diagnostic mode returns.
  EXPECT_EQ(Run(live), live);
  Write("INPUT_DIAGNOSTIC\n");
  EXPECT_EQ(Run(live).analog[7], 255);
  Write("CHEAT_RELEASE\n");
  EXPECT_EQ(Run(live).analog[7], 0);
  // The mode is still diagnostic, but without a path the function returns before it touches the
  // pad.
  title_test::UnsetEnv("HVN_PAD_COMMAND_FILE");
  EXPECT_EQ(Run(live), live);  // nothing without the variable
}

TEST_F(DiagnosticPadTest, LayoutCommandsNeedTestInput) {
  Write("TEST_LAYOUT_PS\n");
  Run();
  // The line is consumed and logged all the same; only its effect depends on HVN_TEST_INPUT.
  EXPECT_EQ(LayoutOverride.load(), 0u);
  EXPECT_TRUE(LogContains("HVN diagnostic pad: TEST_LAYOUT_PS"));
  // Looked up again for each control line, so it takes effect without a reset.
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  struct Case {
    const char* line;
    uint32_t layout;
  } cases[] = {{"TEST_LAYOUT_PS", 4}, {"TEST_LAYOUT_XBOX", 3}, {"TEST_LAYOUT_KEYBOARD", 5}, {"TEST_LAYOUT_AUTO", 0}};
  // TEST_LAYOUT_AUTO comes last so that its 0 has to replace the 5 set before it.
  for (const Case& k : cases) {
    Write(std::string(k.line) + "\n");
    Run();
    EXPECT_EQ(LayoutOverride.load(), k.layout) << k.line;
  }
}

TEST_F(DiagnosticPadTest, CaptureRequestsAFrame) {
  // Cleared first so that an earlier request cannot pass for this one; the exchange below clears
  // it again.
  gpu::FrameCaptureRequest() = false;
  Write("CAPTURE\n");
  Run();
  EXPECT_TRUE(gpu::FrameCaptureRequest().exchange(false));
}

TEST_F(DiagnosticPadTest, MissingFileAndOverlongLines) {
  title_test::SetEnv("HVN_PAD_COMMAND_FILE", (file.string() + ".missing").c_str());
  input::PadState live;
  live.buttons = 1;
  EXPECT_EQ(Run(live).buttons, 0);  // still replaced in diagnostic mode
  title_test::SetEnv("HVN_PAD_COMMAND_FILE", file.string().c_str());
  // One word longer than the limit is cut whole: the line is empty and presses nothing.
  Write(std::string(100000, 'A') + "\nB\n");
  // No space lies within the limit, so the cut falls back to the start and leaves an empty line.
  EXPECT_EQ(Run().analog[input::kAnalogA], 0);
  EXPECT_EQ(Run().analog[input::kAnalogB], 0);  // the second line went with the truncation
  EXPECT_EQ(Contents(), "");
  EXPECT_FALSE(LogContains("HVN diagnostic pad: A"));
  // The words before the cut one are kept.
  Write("START " + std::string(300, 'A') + "\n");
  // The line has 306 characters; the last space within the limit is at index 5, so exactly "START"
  // is left, without a trailing space that would spoil the match.
  EXPECT_EQ(Run().buttons, input::kPadStart);
  EXPECT_TRUE(LogContains("HVN diagnostic pad: START\n"));

  // Peeks of 27 whole addresses (252 characters) and a last one: at the limit it is read whole,
  // its CR LF not counted; one character more cuts it, and no part of it is read.
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  memory::Store32(memory::kSharedBase + 0x2340, 0x11223344);
  std::string words = "TEST_PEEK";
  for (int i = 0; i < 27; ++i) words += " 80002340";
  // "TEST_PEEK" has 9 characters and each address with its space 9 more: 9 + 27 * 9 = 252. " 7F0"
  // then brings the line to exactly 256.
  ASSERT_EQ(words.size() + 4, kMaxPadCommand);
  Write(words + " 7F0\r\n");
  Run();
  EXPECT_TRUE(LogContains("HVN diagnostic pad: " + words + " 7F0\n"));
  EXPECT_TRUE(LogContains("HVN guest word 000007F0"));
  // Now 257 characters without the CR. A plain cut at 256 would leave the valid but wrong address
  // 7F1; going back to the space at index 252 drops the whole word.
  Write(words + " 7F10\r\n");
  Run();
  EXPECT_TRUE(LogContains("HVN diagnostic pad: " + words + "\n"));
  EXPECT_FALSE(LogContains("HVN guest word 000007F1"));
  EXPECT_FALSE(LogContains("HVN guest word 00007F10"));
  EXPECT_TRUE(LogContains("HVN guest word 80002340 = 11223344"));
}

// Eight digits of four bits fill 32 bits exactly, so the length limit is also what prevents
// overflow. Leading zeros count towards it, and a prefix, sign or space is refused.
TEST(DiagnosticPadPeek, AddressesAreOneToEightHexadecimalDigits) {
  struct Case {
    const char* word;
    std::optional<uint32_t> address;
  } cases[] = {{"1BA2BC", 0x1BA2BC},   {"001ba2bc", 0x1BA2BC}, {"7", 7},
               {"FFFFFFFF", 0xFFFFFFFF}, {"", std::nullopt},    {"123456789", std::nullopt},
               {"0x10", std::nullopt},  {"G1", std::nullopt},   {"-1", std::nullopt},
               {"1 2", std::nullopt}};
  for (const Case& k : cases) EXPECT_EQ(ParsePeekAddress(k.word), k.address) << k.word;
}

TEST_F(DiagnosticPadTest, APeekLogsGuestWordsUnderTestInputOnly) {
  // The lines below spell this address as 80002340, which fits as long as kSharedBase is
  // 0x80000000.
  const uint32_t at = memory::kSharedBase + 0x2340;
  memory::Store32(at, 0x11223344);
  memory::Store32(at + 4, 0x55667788);
  Write("TEST_PEEK 80002340\n");
  Run();
  EXPECT_TRUE(LogContains("HVN diagnostic pad: TEST_PEEK 80002340"));
  EXPECT_FALSE(LogContains("HVN guest word"));  // not without test input
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  // A bad address is answered on its own and the words after it are still read. FFFFFFFE would
  // need two bytes beyond the 4 GiB space, while FFFFFFFC ends exactly at its end.
  Write("TEST_PEEK 80002340 80002344 80002342 FFFFFFFE FFFFFFFC 0x5\n");
  Run();
  EXPECT_TRUE(LogContains("HVN guest word 80002340 = 11223344"));
  EXPECT_TRUE(LogContains("HVN guest word 80002344 = 55667788"));
  // The bytes from 80002340 are 44 33 22 11 88 77 66 55; the four starting at 80002342 are 22 11
  // 88 77.
  EXPECT_TRUE(LogContains("HVN guest word 80002342 = 77881122"));  // unaligned, little-endian
  EXPECT_TRUE(LogContains("HVN guest word FFFFFFFE: outside guest memory"));
  EXPECT_TRUE(LogContains("HVN guest word FFFFFFFC = "));  // the last whole word is inside
  EXPECT_TRUE(LogContains("HVN guest word 0x5: not an address"));
}

TEST_F(DiagnosticPadTest, APeekOnAGuardPageAnswersInsteadOfFaulting) {
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  const uint32_t guard = 0x7F000000;
  ASSERT_TRUE(memory::SetGuard(guard, memory::kPageSize, true));
  // The second word covers 7EFFFFFE to 7F000001, so it begins on a readable page and ends on the
  // guard. Every page a word touches has to be checked, not just its first.
  Write("TEST_PEEK 7F000010 7EFFFFFE\n");
  Run();
  Write("TEST_PEEK_TEXT 7F000000\n");
  Run();
  // Both answers are already in the log, so lifting the guard here does not affect the checks
  // below.
  EXPECT_TRUE(memory::SetGuard(guard, memory::kPageSize, false));
  EXPECT_TRUE(LogContains("HVN guest word 7F000010: outside guest memory"));
  EXPECT_TRUE(LogContains("HVN guest word 7EFFFFFE: outside guest memory"));  // its last half is on it
  EXPECT_TRUE(LogContains("HVN guest text 7F000000: outside guest memory"));
}

TEST_F(DiagnosticPadTest, ATextPeekLogsTheStringBoundedAndEscaped) {
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  const uint32_t at = memory::kSharedBase + 0x5000;
  ASSERT_TRUE(memory::WriteGuestCString(at, "hero0.mdl", 16));
  // Quotes and backslashes are escaped like control characters, so the quote that closes the
  // logged string cannot be confused with one inside it.
  ASSERT_TRUE(memory::WriteGuestCString(at + 0x100, "a\"b\\\x01", 16));
  ASSERT_TRUE(memory::FillGuest(at + 0x200, 'k', 100));
  // The last byte of the address space: the text must stop after one character even though no
  // terminator follows.
  memory::Store8(0xFFFFFFFF, 'Q');
  struct Case {
    const char* line;
    const char* logged;
  } cases[] = {{"TEST_PEEK_TEXT 80005000", "HVN guest text 80005000 = \"hero0.mdl\""},
               {"TEST_PEEK_TEXT 80005100", "HVN guest text 80005100 = \"a\\x22b\\x5C\\x01\""},
               {"TEST_PEEK_TEXT FFFFFFFF", "HVN guest text FFFFFFFF = \"Q\""},
               {"TEST_PEEK_TEXT 80005000 80005100", "HVN guest text: one address expected"},
               {"TEST_PEEK_TEXT ", "HVN guest text: one address expected"}};
  // With a trailing space and no address, the line still splits into two words, the second empty;
  // that is no valid address, so the answer is the same as for two addresses.
  for (const Case& k : cases) {
    Write(std::string(k.line) + "\n");
    Run();
    EXPECT_TRUE(LogContains(k.logged)) << k.line;
  }
  Write("TEST_PEEK_TEXT 80005200\n");
  Run();
  EXPECT_TRUE(LogContains("HVN guest text 80005200 = \"" + std::string(kMaxPeekText, 'k') + "\""));
  // 100 bytes were filled, so a limit that is one too high would show here.
  EXPECT_FALSE(LogContains(std::string(kMaxPeekText + 1, 'k')));
}

// A control line or a peek, with test input or without, leaves a press in progress on for the
// rest of its time, which it does not lengthen; a line that names no command, or an empty one,
// ends it.
TEST_F(DiagnosticPadTest, ControlLinesAndPeeksLeaveAPressInProgress) {
  struct Case {
    const char* line;
    bool ends;
  };
  // INPUT_LIVE is not in the table: it passes the live pad through, so the stick would read 0
  // although the press is still running.
  const Case cases[] = {{"CAPTURE", false},          {"INPUT_DIAGNOSTIC", false},        {"CHEAT_HOLD", false},
                        {"CHEAT_RELEASE", false},    {"TEST_LAYOUT_PS", false},          {"TEST_LAYOUT_AUTO", false},
                        {"TEST_PEEK 80000000", false}, {"TEST_PEEK_TEXT 80000000", false}, {"NOT_A_COMMAND", true},
                        {"", true}};
  // Without test input, the layout and peek lines do nothing but still count as control lines, so
  // they must not end the press either.
  for (const bool testInput : {false, true}) {
    if (testInput) title_test::SetEnv("HVN_TEST_INPUT", "1");
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.line) + (testInput ? ", test input" : ""));
      Write("MOVE_RIGHT\n");
      const auto pressed = std::chrono::steady_clock::now();
      ASSERT_EQ(Run().thumb_lx, 32767);
      Write(std::string(k.line) + "\n");
      const int16_t after = Run().thumb_lx;
      EXPECT_EQ(Contents(), "") << "the line is taken";
      // A busy machine may be past the press's time already.
      if (k.ends || std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(140)) {
        // A line that ends the press gives 0 however late the poll is, so only the other cases
        // depend on the time check.
        EXPECT_EQ(after, k.ends ? 0 : 32767);
      }
      Write("\n");  // ends it for the next case
      Run();
    }
  }
  EXPECT_TRUE(LogContains("HVN guest word 80000000 = "));
  EXPECT_TRUE(LogContains("HVN diagnostic pad: NOT_A_COMMAND"));
  // The CAPTURE cases left a request pending; it is withdrawn so that it does not outlast the
  // test.
  gpu::FrameCaptureRequest() = false;
  // A peek late in a press does not lengthen it: 160 ms after the press it is over.
  Write("MOVE_RIGHT\n");
  ASSERT_EQ(Run().thumb_lx, 32767);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Write("TEST_PEEK 80000000\n");
  Run();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Had the peek restarted the 150 ms, the press would run until about 250 ms and the stick would
  // still read 32767 here.
  EXPECT_EQ(Run().thumb_lx, 0);
}

// Goes through the real poll instead of Run(): no key or gamepad is touched, so the Y can only
// come from the command file.
TEST_F(DiagnosticPadTest, RunsAsTheLastStepOfPlayerOnesPoll) {
  Write("Y\n");
  input::PadState p = PollPlayerOne();
  EXPECT_EQ(p.analog[input::kAnalogY], 255);
  EXPECT_EQ(p.connected, 1);
}

}  // namespace
}  // namespace controls
