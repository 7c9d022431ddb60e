#include "title/main/modal_screens.h"

#include <map>
#include <string>

#include "host/testing/guest_test.h"
#include "title/main/frame.h"
#include "title/main/session.h"

namespace mainloop {
namespace {

constexpr uint32_t kRequestAt = 0x220FC;
constexpr uint32_t kPendingAt = 0x22025;
constexpr uint32_t kModalScreensRunAt = 0x222F7;
constexpr uint32_t kSetNextAt = 0x22014;
constexpr uint32_t kSkippedAt = 0x2202B;
constexpr uint32_t kMarkAt = 0x22031;
constexpr uint32_t kMarkAllAt = 0x22051;
constexpr uint32_t kIsSeenAt = 0x22060;
constexpr uint32_t kModalScreensResetAt = 0x22086;
constexpr uint32_t kFirstUnseenAt = 0x2209A;
constexpr uint32_t kModalScreensSaveAt = 0x220CE;
constexpr uint32_t kModalScreensLoadAt = 0x220E5;

constexpr uint32_t kModalScreensBeginFrameAt = 0x3A790;
constexpr uint32_t kModalScreensEndFrameAt = 0x3A7B9;
constexpr uint32_t kVideoHasFramesAt = 0x13FDAA;
constexpr uint32_t kPollControllersAt = 0x142996;
constexpr uint32_t kFindPackItemAt = 0x53968;
constexpr uint32_t kDrawLoadingFramesAt = 0x1FCEB;

// Every other routine the screens call, as one that returns 0.
constexpr uint32_t kQuietRoutines[] = {0x3A06C, 0x1FC2D, 0x6CA36, 0x5DE52, 0x5E193, 0x13FEA9, 0x13FDB4, 0x13FDAF,
                                       0x13FD02, 0x68E32, 0x68D5D, 0x68C68, 0x72FB8, 0x13FD62, 0x6E948, 0x6E93E};

class ModalScreensTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t at : kQuietRoutines) Quiet(at);
    for (uint32_t at : {kModalScreensBeginFrameAt, kModalScreensEndFrameAt, kDrawLoadingFramesAt}) frames[at] = CountCalls(at);
    PlantString(kTitleLevelName, "title");
    PlantString(kSecondMenuLevelName, "menu2");
    PlantString(kUnskippableLevelName, "lvl07");
    PlantString(kUnskippableScreenName, "finale");
    PlantString(kLevelAfterSessionEnd, "lvl01");
    PlantF32(kModalDefaultSoundLevel.kAddress, 0.75f);
    for (int32_t n = 0; n < kModalScreenCount; ++n)
      PlantU32(kModalScreenNameTable + 4 * uint32_t(n), AllocString("screen" + std::to_string(n)));
    const uint32_t picture = Alloc(8);
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindPackItemAt,
                                                               [picture](uint32_t, uint32_t, uint32_t) { return picture; });
    PlantString(kCurrentLevelName, "lvl03");
  }
  void Quiet(uint32_t at) {
    InstallRaw(at, [](X86Context& c) {
      c.eax = 0;
      c.esp += 4;
    });
  }
  void Request(const std::string& name, uint8_t skippable, uint32_t level, uint32_t buttons) {
    Call<guest::Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(kRequestAt, AllocString(name), skippable, level,
                                                                    buttons);
  }
  void Run() { Call<guest::Cdecl, void()>(kModalScreensRunAt); }
  std::string Text(uint32_t a) {
    std::string s;
    for (uint8_t ch; (ch = memory::Load8(a)) != 0; ++a) s += char(ch);
    return s;
  }
  std::map<uint32_t, int*> frames;
};

TEST_F(ModalScreensTest, TheSeenSet) {
  Call<guest::Cdecl, void()>(kModalScreensResetAt);
  EXPECT_EQ(memory::Load32(kModalScreenSeenSet), 1u);
  EXPECT_EQ(memory::Load32(kModalScreenSeenSet + 4), 0u);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kFirstUnseenAt)), 1);
  for (int32_t n = 1; n < 48; ++n) Call<guest::Cdecl, void(int32_t)>(kMarkAt, n);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kFirstUnseenAt)), 48);
  Call<guest::Cdecl, void(int32_t)>(kMarkAt, 40);
  EXPECT_TRUE((Call<guest::Cdecl, bool(int32_t)>(kIsSeenAt, 40)));
  EXPECT_FALSE((Call<guest::Cdecl, bool(int32_t)>(kIsSeenAt, 50)));
  // Indexes outside the 64 bits change nothing.
  PlantU32(kModalScreenSeenSet + 8, 0);
  PlantU32(kModalScreenSeenSet - 4, 0);
  for (int32_t bad : {64, 100, -1}) Call<guest::Cdecl, void(int32_t)>(kMarkAt, bad);
  EXPECT_EQ(memory::Load32(kModalScreenSeenSet + 8), 0u);
  EXPECT_EQ(memory::Load32(kModalScreenSeenSet - 4), 0u);
  Call<guest::Cdecl, void()>(kMarkAllAt);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kFirstUnseenAt)), 48);

  const uint32_t saved = Alloc(8);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kModalScreensSaveAt, saved)), 8u);
  EXPECT_EQ(memory::Load64(saved), 0xFFFFFFFFFFFFFFFFull);
  PlantU32(saved, 5);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kModalScreensLoadAt, saved)), 8u);
  EXPECT_EQ(memory::Load32(kModalScreenSeenSet), 5u);
}

TEST_F(ModalScreensTest, ARequestMarksItsScreenAndAcceptsTheDefaultButtons) {
  Request("screen33", 1, AllocString("lvl05"), 0);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kPendingAt)), 1u);
  EXPECT_EQ(ModalFirstFrame.Get(), 1);
  EXPECT_EQ(ModalAcceptedButtons.Get(), 0x100Fu);
  EXPECT_EQ(ModalSoundLevel.Get(), 0.75f);
  EXPECT_TRUE((Call<guest::Cdecl, bool(int32_t)>(kIsSeenAt, 33)));
  EXPECT_EQ(Text(kModalLevelName), "lvl05");
  EXPECT_EQ(Text(kModalScreenName), "screen33");

  PlantString(kCurrentLevelName, "title");
  PlantU32(0x1DEFD8, 0x20);
  Request("intro", 1, 0, 0x40);
  EXPECT_EQ(ModalAcceptedButtons.Get(), 0x102Fu);
  PlantString(kCurrentLevelName, "lvl07");
  Request("finale", 1, 0, 0x40);
  EXPECT_EQ(ModalAcceptedButtons.Get(), 0u);
}

TEST_F(ModalScreensTest, NamesFromScriptsAreCutToTheirBuffers) {
  // The three buffers lie one after the other: level, screen name, queued name.
  PlantU8(kModalQueuedName, 0x5A);
  PlantU8(kModalQueuedName + 16, 0x5A);
  Request(std::string(40, 'n'), 1, AllocString(std::string(40, 'l')), 0);
  EXPECT_EQ(Text(kModalScreenName), std::string(15, 'n'));
  EXPECT_EQ(Text(kModalLevelName), std::string(15, 'l'));
  EXPECT_EQ(memory::Load8(kModalQueuedName), 0x5A);
  Call<guest::Cdecl, void(uint32_t)>(kSetNextAt, AllocString(std::string(40, 'q')));
  EXPECT_EQ(Text(kModalQueuedName), std::string(15, 'q'));
  EXPECT_EQ(memory::Load8(kModalQueuedName + 16), 0x5A);
}

TEST_F(ModalScreensTest, NoSkipInTheFirst120Frames) {
  int polls = 0;
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kPollControllersAt, [&](uint32_t, uint32_t record) {
    ++polls;
    memory::Store16(record, 0x0001);
  });
  Fake<guest::Cdecl, uint32_t()>(kVideoHasFramesAt, [] { return 1u; });
  ModalPortsToPoll = 1;
  Request("screen1", 1, 0, 0);
  Run();
  EXPECT_EQ(*frames[kModalScreensBeginFrameAt], 5 + 1);  // five empty frames before the video opens
  for (int i = 2; i <= 120; ++i) Run();
  EXPECT_EQ(polls, 0);
  EXPECT_EQ(ModalPending.Get(), 1);
  Run();
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(ModalPending.Get(), 0);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kSkippedAt)), 1u);
}

TEST_F(ModalScreensTest, ClosingInTheTitleLevelEndsTheSession) {
  Fake<guest::Cdecl, uint32_t()>(kVideoHasFramesAt, [] { return 0u; });
  PlantString(kCurrentLevelName, "title");
  for (uint8_t restart : {0, 1}) {
    SessionEndRequest = 0;
    PlantU8(0x2C4889, restart);
    Request("screen2", 0, 0, 0);
    Run();
    EXPECT_EQ(SessionEndRequest.Get(), restart ? 101 : 1);
    EXPECT_EQ(Text(kRequestedLevelName), "lvl01");
  }
  EXPECT_EQ(*frames[kDrawLoadingFramesAt], 2);
}

TEST_F(ModalScreensTest, AQueuedScreenFollowsAndALevelIsRequested) {
  Fake<guest::Cdecl, uint32_t()>(kVideoHasFramesAt, [] { return 0u; });
  Call<guest::Cdecl, void(uint32_t)>(kSetNextAt, AllocString("screen9"));
  Request("screen8", 0, AllocString("lvl04"), 0);
  Run();
  EXPECT_EQ(Text(kRequestedLevelName), "lvl04");
  EXPECT_EQ(ModalPending.Get(), 1);
  EXPECT_EQ(Text(kModalScreenName), "screen9");
  EXPECT_EQ(ModalAcceptedButtons.Get(), 0x100Fu);
  EXPECT_EQ(Text(kModalQueuedName), "");
  EXPECT_EQ(SessionEndRequest.Get(), 0);
}

TEST_F(ModalScreensTest, TheVolumeSetterStoresItsLevel) {
  ModalSoundLevel = 0.5f;
  Call<guest::Cdecl, void(float)>(0x22005, 0.375f);
  EXPECT_EQ(ModalSoundLevel.Get(), 0.375f);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace mainloop
