#include "host/title/bridges.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/gpu/backend.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "host/title/adaptation_test.h"

namespace title {
namespace {

// An image of the test's own, whose one routine refers to nothing: the locator of the
// stand-in below finds nothing there.
constexpr uint32_t kBridgeImageCode = 0x04000000, kBridgeImageSize = 0x10000;
GUEST_STAND_IN_TEXT(kBridgeReadOnTheWay, guest::kUnlocatedBlockCount - 1, 0x1000, "readbeforethestop");
GUEST_LOCATE(kBridgeReadOnTheWay, 0, guest::PushedAddress(kBridgeImageCode, 1));

class BridgesTest : public title_test::AdaptationTest {
 protected:
  void SetUp() override {
    AdaptationTest::SetUp();
    Body(0x6dbb8, [this](X86Context& c) {
      ++audioFrames;
      c.esp += 4;
    });
    Fake<guest::Stdcall, void(uint32_t, uint32_t)>(0x71310, [this](uint32_t hero, uint32_t level) {
      memory::Store8(kHeroTable + kHeroRecordSize * hero + 3, uint8_t(level));
      ++setLevels;
    });
    InstallRaw(0x1c626, [this](X86Context& c) {
      abilitiesObject = c.ecx;
      abilitiesArgument = memory::Load32(c.esp + 4);
      c.ecx = 0;  // a callee may change ecx: the bridge puts it back
      c.esp += 8;
    });
  }
  void Frame() {
    c.ecx = 0x4444;
    const uint32_t esp = c.esp;
    Call<guest::Cdecl, void()>(0x6dbb8);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(c.ecx, 0x4444u);
  }
  void SetHeroLevel(uint32_t hero, uint8_t level) { PlantU8(kHeroTable + kHeroRecordSize * hero + 3, level); }
  // What the read-error screen would draw: the caption font's word and the message the text
  // lookup gives for the screen's key (none: a null answer). Each lookup's key is kept.
  void ReadErrorScreenDraws(uint32_t font, const std::optional<std::u16string>& message) {
    PlantU32(kReadErrorFont, font);
    uint32_t text = 0;
    if (message) {
      text = Alloc(uint32_t(2 * message->size() + 2));
      for (size_t i = 0; i < message->size(); ++i) memory::Store16(text + 2 * uint32_t(i), uint16_t((*message)[i]));
    }
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kLookupOrDefault, [this, text](uint32_t key) {
      lookedUp.push_back(key);
      return text;
    });
  }
  std::vector<uint32_t> lookedUp;
  int Lines(const std::string& text) {
    int n = 0;
    for (const std::string& l : LogLines()) n += l.find(text) != std::string::npos;
    return n;
  }
  int audioFrames = 0, setLevels = 0;
  uint32_t abilitiesObject = 0, abilitiesArgument = 0;
};

TEST_F(BridgesTest, MaxLevelRaisesHeroesOnceAGameRuns) {
  SetHeroLevel(0, 1);
  SetHeroLevel(3, 5);
  SetHeroLevel(4, 20);
  SetHeroLevel(5, 0);
  title_test::SetEnv("HVN_MAX_LEVEL", "1");
  ResetBridgesForTests();
  Frame();  // no game yet
  EXPECT_EQ(setLevels, 0);
  PlantU32(0x44a88c, 0x10000);
  Frame();
  EXPECT_EQ(audioFrames, 2);
  EXPECT_EQ(setLevels, 2);
  EXPECT_TRUE(LogContains("HVN max level: hero 0 level 1 -> 20"));
  EXPECT_TRUE(LogContains("HVN max level: hero 3 level 5 -> 20"));
  EXPECT_EQ(Lines("native maximum-abilities cheat applied"), 1);
  EXPECT_EQ(abilitiesObject, 0x2adf14u);
  EXPECT_EQ(abilitiesArgument, 5u);
  Frame();  // every record at 20 or 0: nothing more
  EXPECT_EQ(setLevels, 2);
  EXPECT_EQ(Lines("HVN max level"), 3);
  SetHeroLevel(7, 19);  // a hero that joins later
  Frame();
  EXPECT_EQ(setLevels, 3);
}

TEST_F(BridgesTest, WithoutTheVariableTheBridgeOnlyForwards) {
  SetHeroLevel(0, 1);
  PlantU32(0x44a88c, 0x10000);
  Frame();
  EXPECT_EQ(audioFrames, 1);
  EXPECT_EQ(setLevels, 0);
}

TEST_F(BridgesTest, MusicTraces) {
  title_test::SetEnv("HVN_TRACE_AUDIO", "");
  ResetBridgesForTests();
#ifdef _WIN32
  // An empty value removes a variable on Windows.
  title_test::SetEnv("HVN_TRACE_AUDIO", "1");
  ResetBridgesForTests();
#endif
  Body(0x6d77c, [](X86Context& c) { c.esp += 16; });
  Body(0x6b718, [](X86Context& c) {
    c.eax = memory::ReadGuestCString(memory::Load32(c.esp + 4), 16) == "theme" ? 0x300000 : 0;
    c.esp += 8;
  });
  Body(0x6ba4b, [](X86Context& c) { c.esp += 8; });
  Body(0x6cce4, [](X86Context& c) {
    uint32_t channel = memory::Load32(c.esp + 4);
    if (channel < 3) memory::Store32(kMusicChannels + kMusicChannelSize * channel + kMusicQueuedOffset, 4);
    c.esp += 36;
  });
  PlantU32(0x300000 + 60, 0xABCDE);
  PlantU32(kMusicChannels + kMusicChannelSize * 2 + kMusicQueuedOffset, 3);
  using S3 = void(uint32_t, uint32_t, uint32_t);
  Call<guest::Stdcall, S3>(0x6d77c, 1u, AllocString("battle"), 0x10u);
  EXPECT_TRUE(LogContains("HVN music request channel 1 name 'battle' flags 00000010 caller FFFFFFF0"));
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(0x6b718, AllocString("theme"))), 0x300000u);
  EXPECT_TRUE(LogContains("HVN music lookup 'theme' result 00300000 data 000ABCDE"));
  Call<guest::Stdcall, uint32_t(uint32_t)>(0x6b718, AllocString("nothing"));
  EXPECT_TRUE(LogContains("HVN music lookup 'nothing' result 00000000 data 00000000"));
  Call<guest::Stdcall, void(uint32_t)>(0x6ba4b, 2u);
  EXPECT_TRUE(LogContains("HVN music stop channel 2 caller FFFFFFF0"));
  using S8 = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  Call<guest::Stdcall, S8>(0x6cce4, 2u, 0x5150u, 0u, 0u, 0u, 0u, 0u, 0x88u);
  EXPECT_TRUE(LogContains("HVN music enqueue channel 2 queued 3 source 00005150 arg8 00000088"));
  EXPECT_TRUE(LogContains("HVN music enqueue result channel 2 queued 4"));
  size_t lines = LogLines().size();
  Call<guest::Stdcall, S8>(0x6cce4, 3u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);  // forwarded without a trace
  EXPECT_EQ(LogLines().size(), lines);
}

TEST_F(BridgesTest, TracesOffForwardOnly) {
  int requests = 0;
  Body(0x6d77c, [&](X86Context& c) {
    ++requests;
    c.esp += 16;
  });
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6d77c, 1u, AllocString("x"), 0u);
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(LogContains("HVN music"));
}

// The read-error screen names the file once in the log; the unforced failures the title
// shrugs off (the first ten) say nothing.
TEST_F(BridgesTest, ReadFailureNamesTheFileOnceWhenTheErrorScreenComes) {
  ReadErrorScreenDraws(0x5F3C0, u"Disc error");
  runtime::ForgetDamagedFiles();
  runtime::NoteDamagedItemAt(0x5F3C4);  // an item other than its font
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  Body(kReportReadFailure, [&](X86Context& c) {
    calls.emplace_back(memory::Load32(c.esp + 4), memory::Load32(c.esp + 8));
    c.esp += 4;
  });
  const uint32_t name = AllocString("levels.pak");
  PlantU8(kReadFailureCount, 3);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 0, name);
  EXPECT_EQ(Lines("cannot read"), 0);
  PlantU8(kReadFailureCount, 10);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 0, name);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 1, name);
  EXPECT_EQ(Lines("error: game: the game cannot read \"levels.pak\" from the disc; it stops at its read-error screen\n"), 1);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], std::make_pair(1u, name));
  EXPECT_EQ(lookedUp, std::vector<uint32_t>{kReadErrorTextKey}) << "the screen's message, looked for once";

  ResetBridgesForTests();
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 1, 0);
  EXPECT_EQ(Lines("the game cannot read a file it streams from the disc"), 1);
  runtime::ForgetDamagedFiles();
}

// The line naming the file the game cannot read is the stop's last: the stand-ins the run read
// on its way are named before it.
TEST_F(BridgesTest, TheReadErrorScreensLineComesAfterTheStandInsTheRunRead) {
  ReadErrorScreenDraws(0x5F3C0, u"Disc error");
  int screens = 0;
  Body(kReportReadFailure, [&](X86Context& c) {
    ++screens;
    c.esp += 4;
  });
  PlantBytes(kBridgeImageCode, {0xC3});
  guest::ImageLayout image;
  image.sections = {{kBridgeImageCode, kBridgeImageCode + kBridgeImageSize, false, true}};
  image.codeBegin = kBridgeImageCode;
  image.codeEnd = kBridgeImageCode + kBridgeImageSize;
  guest::ResolveGameData(image, {});
  EXPECT_EQ(memory::ReadGuestCString(kBridgeReadOnTheWay, 32), "readbeforethestop");  // the run reads it
  const uint32_t name = AllocString("levels.pak");
  const size_t before = LogLines().size();
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 1, name);
  const std::vector<std::string> all = LogLines();
  const std::vector<std::string> lines(all.begin() + std::ptrdiff_t(before), all.end());
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], testing::HasSubstr("error: game data: the game has read a stand-in of the program's"));
  EXPECT_THAT(lines[1], testing::HasSubstr("error: game data:   kBridgeReadOnTheWay \"readbeforethestop\", not found "
                                           "in routine 04000000"));
  EXPECT_THAT(lines[2], testing::HasSubstr("error: game: the game cannot read \"levels.pak\" from the disc; it stops "
                                           "at its read-error screen"));
  EXPECT_EQ(screens, 1);
}

// A read-error screen that would show nothing (its font not loaded, its message empty or none)
// ends in a stop the player is told of, naming the file: the line says why the screen is blank,
// and the screen itself never runs.
TEST_F(BridgesTest, AReadErrorScreenThatWouldShowNothingEndsInAStopNamingTheFile) {
  const struct {
    uint32_t font;
    bool fontDamaged;
    std::optional<std::u16string> message;
    uint8_t force, count;
    bool named;  // the file's name is handed over
    const char* why;
    size_t lookups;
  } cases[] = {
      {0, false, u"Disc error", 1, 0, true, "its font is not loaded", 0},
      {0x5F3C0, true, u"Disc error", 1, 0, true, "its font is damaged", 0},
      {0x5F3C0, false, u"", 1, 0, true, "its message is empty", 1},
      {0x5F3C0, false, std::nullopt, 1, 0, true, "its message is empty", 1},
      {0, false, u"Disc error", 0, 10, false, "its font is not loaded", 0},  // the eleventh failure, of a streamed file
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    ResetBridgesForTests();
    runtime::ForgetDamagedFiles();
    runtime::NoteDamagedItemAt(0x61A80);  // another item
    if (k.fontDamaged) runtime::NoteDamagedItemAt(k.font);
    lookedUp.clear();
    ReadErrorScreenDraws(k.font, k.message);
    int screens = 0;
    Body(kReportReadFailure, [&](X86Context& c) {
      ++screens;
      c.esp += 4;
    });
    PlantU8(kReadFailureCount, k.count);
    const std::string item = "fnt_" + std::to_string(&k - cases);  // a name of the case's own
    const uint32_t name = k.named ? AllocString(item) : 0;
    const std::string file = k.named ? "the game cannot read \"" + item + "\" from the disc"
                                     : "the game cannot read a file it streams from the disc";
    try {
      Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, k.force, name);
      ADD_FAILURE() << "no stop";
    } catch (const runtime::GuestTrapped& stop) {
      EXPECT_EQ(stop.info.cause, runtime::TrapCause::kUnseenStop);
      EXPECT_EQ(stop.info.address, kReportReadFailure);
      EXPECT_EQ(stop.info.message, file);
    }
    EXPECT_EQ(screens, 0);
    EXPECT_EQ(lookedUp.size(), k.lookups);
    EXPECT_EQ(Lines("error: game: " + file + "; it stops at its read-error screen, which shows nothing: " + k.why +
                    "\n"),
              1);
  }
  runtime::ForgetDamagedFiles();
}

// A name the game built from the program's stand-ins (a pack's path from its format's) is named
// with them in the read-error screen's line; another name is not.
TEST_F(BridgesTest, TheReadErrorScreensLineNamesTheStandInsItsNameWasBuiltFrom) {
  ReadErrorScreenDraws(0x5F3C0, u"Disc error");
  Body(kReportReadFailure, [](X86Context& c) { c.esp += 4; });
  guest::NoteNameBuilt("fnt_main", "d:\\fnt_main", {kBridgeReadOnTheWay});
  guest::NoteNameBuilt("other", "d:\\other", {kBridgeReadOnTheWay});
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kReportReadFailure, 1, AllocString("fnt_main"));
  EXPECT_EQ(Lines("error: game: the game cannot read \"fnt_main\" from the disc (a name it built from the program's "
                  "stand-ins, not from the game's own texts: \"d:\\x5Cfnt_main\" from kBridgeReadOnTheWay "
                  "\"readbeforethestop\"); it stops at its read-error screen\n"),
            1);
  EXPECT_EQ(Lines("other"), 0);
}

TEST_F(BridgesTest, CaptureTimerSchedule) {
  EXPECT_FALSE(StartFrameCaptureTimer([](std::chrono::seconds) {}));
  std::vector<int64_t> sleeps;
  int requests = 0;
  gpu::FrameCaptureRequest() = false;
  RunFrameCaptureSchedule([&](std::chrono::seconds s) {
    // Each request comes after its sleep; the present takes it in between.
    requests += gpu::FrameCaptureRequest().exchange(false);
    EXPECT_EQ(requests, int(sleeps.size()));
    sleeps.push_back(s.count());
  });
  requests += gpu::FrameCaptureRequest().exchange(false);
  EXPECT_THAT(sleeps, testing::ElementsAre(3, 30, 30));
  EXPECT_EQ(requests, 3);
#ifndef _WIN32
  title_test::SetEnv("HVN_CAPTURE_FRAMES", "");  // an empty value still counts
#else
  title_test::SetEnv("HVN_CAPTURE_FRAMES", "1");
#endif
  auto slept = std::make_shared<std::atomic<int>>(0);  // shared with the detached thread
  EXPECT_TRUE(StartFrameCaptureTimer([slept](std::chrono::seconds) { ++*slept; }));
  for (int i = 0; i < 500 && *slept < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last request after the last sleep
  EXPECT_EQ(slept->load(), 3);
  gpu::FrameCaptureRequest() = false;
}

}  // namespace
}  // namespace title
