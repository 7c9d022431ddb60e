/*
 * Runs the timer through its guest addresses against a game tick held in guest memory, with fakes
 * for text, screen, look-ups and scripts. Time passes when a test moves that tick and calls the
 * update; a draw then leaves its trace in the list of calls and the list of text parameters. SetUp
 * constructs one timer that the tests share, so the planted formats, vtable slots and starting
 * tick must come before that construction or before the first draw.
 */
#include "title/hud/hud_timer.h"

#include <string>
#include <utility>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

class HudTimerTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    FakeSharedScript();
    PlantString(0x1B4820, "%d");
    PlantString(0x1B995C, "0%d");
    PlantString(0x1B9594, "clk");
    PlantU32(0x2C300C, 0xFC);
    // The game tick starts at 500 and not 0, so a start tick that was never copied would be
    // noticed.
    PlantU32(0x2AFD58, 500);
    PlantU32(0x1B990C + 4 * kSlotPrepareDraw, HudTestEntry(11));
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(11), [this](uint32_t self) { calls.push_back(self == timer ? "prepare" : "prepare of another"); });
    Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x3A7DC, [](uint32_t out, uint32_t format, float v, uint32_t a, uint32_t b) {
          EXPECT_EQ(a | b, 0u);
          char text[32];
          std::snprintf(text, sizeof text, Narrow(format).c_str(), int(v));
          // The terminator is stored before the loop ends, so the reader of the buffer finds its
          // end.
          for (uint32_t i = 0;; ++i) {
            memory::Store16(out + 2 * i, uint8_t(text[i]));
            if (!text[i]) break;
          }
        });
    keyed = Alloc(16);
    // Slot 2 gives the finished text and slot 5 takes a parameter, the two slots that the draw
    // uses.
    memory::Store32(keyed, MakeVtable({0, 0, HudTestEntry(0x42), 0, 0, HudTestEntry(0x45)}));
    Fake<Cdecl, uint32_t()>(0x113CA, [this] { return keyed; });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(HudTestEntry(0x45), [this](uint32_t, int32_t i, uint32_t t) {
      // The text is read during the call, because the draw writes the seconds over the minutes in
      // the same buffer.
      const std::u16string w = ReadWide(t);
      parameters.push_back(std::to_string(i) + "=" + std::string(w.begin(), w.end()));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        HudTestEntry(0x42), [this](uint32_t, uint32_t key, uint32_t zero, int32_t limit) {
          calls.push_back("keyed " + Narrow(key) + " " + std::to_string(zero) + " " + std::to_string(limit));
          return Wide(u"CLOCK");
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F1F7, [this](uint32_t, uint32_t name) {
      EXPECT_EQ(name, 0x1B4764u);
      // An answer other than 0 means that a tracker is listed and moves the clock down.
      return trackerListed;
    });
    timer = Alloc(1632);
    // The fill makes a field that the constructor leaves alone easy to see.
    memory::FillGuest(timer, 0xEE, 1632);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4EC70, timer)), timer);
    // A display time of 0 would make the draw return at once.
    t().base.displayTime = -1.0f;  // as the factory leaves it
    calls.clear();
  }
  HudElementE& t() { return memory::Ref<HudElementE>(timer); }
  // Moves the tick first and then updates once, so Tick(0) is an update in which no time passes.
  // Four ticks are one second.
  void Tick(int32_t ticks) {
    PlantU32(0x2AFD58, memory::Load32(0x2AFD58) + uint32_t(ticks));
    Call<Thiscall, void(uint32_t)>(0x4ECFD, timer);
  }
  void Draw() {
    calls.clear();
    parameters.clear();
    Call<Thiscall, void(uint32_t)>(0x501E4, timer);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void Start(int32_t limit, uint32_t down) { Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x4DB69, timer, limit, down); }

  uint32_t timer = 0, keyed = 0, trackerListed = 0;
  std::vector<std::string> parameters;
};

TEST_F(HudTimerTest, ConstructionStartsStoppedAtZeroWithoutALimitRoutine) {
  EXPECT_EQ(t().base.vtable, 0x1B990Cu);
  EXPECT_EQ(t().startTick, 500);
  EXPECT_EQ(t().elapsed, 0.0f);
  EXPECT_EQ(t().limit, 0);
  EXPECT_EQ(t().limitRoutine, 0u);
  EXPECT_EQ(t().countingDown | t().paused | t().reached, 0);
  EXPECT_EQ(t().base.style, 0);
  EXPECT_EQ(t().base.fadeTarget, 128);
  EXPECT_EQ(t().base.fadeStep, 2.56f);
  // The fill is still there, which proves that the constructor does not write the colour.
  EXPECT_EQ(t().colour, 0xEEEEEEEEu);  // the factory sets it
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4ECDA, timer)), 0x1B477Cu);
  t().colour = 0x8026545F;
  t().base.alpha = 64.0f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DD72, timer)), 0x4026545Fu);
}

TEST_F(HudTimerTest, ANinetySecondCountdownShowsItsMinutesAndSeconds) {
  t().colour = 0x8026545F;
  Start(90, 1);
  EXPECT_EQ(t().limit, 90);
  EXPECT_EQ(t().countingDown, 1);
  Draw();
  EXPECT_EQ(parameters, (std::vector<std::string>{"0=1", "1=30"}));
  // 81 updates of one second leave 90 - 81 = 9 seconds, below ten and so shown with a leading
  // zero.
  for (int i = 0; i < 81; ++i) Tick(4);
  EXPECT_EQ(t().elapsed, 81.0f);
  Draw();
  EXPECT_EQ(parameters, (std::vector<std::string>{"0=0", "1=09"}));
  // The alpha byte is 00 although the colour carries 80, because the element's alpha supplies it.
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "style FC 6 0026545F -1", "keyed clk 0 1000000",
                                             "box 640 64 CLOCK 1000000", "state"}));
}

TEST_F(HudTimerTest, ACountUpShowsTheSecondsBelowTenThroughTheTwoDigitFormatOnly) {
  struct Case {
    int32_t seconds;
    std::vector<std::string> shown;
  };
  const Case cases[] = {{0, {"0=0", "1=00"}}, {9, {"0=0", "1=09"}}, {10, {"0=0", "1=10"}},
                        {70, {"0=1", "1=10"}}, {129, {"0=2", "1=09"}}};
  // The limit of 600 lies above the longest case, so the timer does not fire and close while it is
  // being read.
  Start(600, 0);
  int32_t at = 0;
  for (const Case& k : cases) {
    // The seconds reached carry over from case to case, so the timer runs on and is not started
    // again: from 10 to 70 takes 60 more updates.
    for (; at < k.seconds; ++at) Tick(4);
    Draw();
    EXPECT_EQ(parameters, k.shown) << k.seconds;
  }
}

TEST_F(HudTimerTest, TheLimitFiresOnceAndClosesTheTimer) {
  std::vector<uint32_t> routines;
  t().limitRoutine = HudTestEntry(0x70);
  Fake<Cdecl, void(uint32_t)>(HudTestEntry(0x70), [&](uint32_t e) { routines.push_back(e); });
  PlantString(timer + 0x53C, "time_up");
  Start(2, 1);
  // 7 x 0.25 = 1.75 is cut to 1, still under the limit of 2; the eighth tick makes exactly 2.0.
  Tick(7);  // 1.75 s
  EXPECT_TRUE(routines.empty());
  Tick(1);
  EXPECT_EQ(routines, (std::vector<uint32_t>{timer}));
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{"time_up"}));
  EXPECT_EQ(t().reached, 1);
  EXPECT_EQ(t().base.displayTime, 1.5f);
  // Another second goes by above the limit, and the reached flag holds back both the routine and
  // the script entry.
  Tick(4);
  EXPECT_EQ(routines.size(), 1u);
  EXPECT_EQ(scriptEntries.size(), 1u);
}

TEST_F(HudTimerTest, WithoutARoutineOnlyTheEntryRunsEvenAnEmptyOne) {
  Start(0, 0);
  // Elapsed 0 is not below limit 0, so the first update fires. The script entry runs although its
  // name is empty.
  Tick(0);
  EXPECT_EQ(scriptEntries, (std::vector<std::string>{""}));
}

TEST_F(HudTimerTest, APausedTimerKeepsItsValueAndDoesNotJumpOnResuming) {
  Start(100, 0);
  Tick(8);
  EXPECT_EQ(t().elapsed, 2.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4DB96, timer, 1u);
  // These 40 ticks would be 10 seconds. If resuming did not move the start tick, the next update
  // would show 13.0 and not 3.0.
  Tick(40);
  EXPECT_EQ(t().elapsed, 2.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4DB96, timer, 0u);
  EXPECT_EQ(t().startTick, int32_t(memory::Load32(0x2AFD58)));
  Tick(4);
  EXPECT_EQ(t().elapsed, 3.0f);
  Draw();
  EXPECT_EQ(parameters, (std::vector<std::string>{"0=0", "1=03"}));
}

TEST_F(HudTimerTest, SetPausedZeroOnARunningTimerKeepsTheStartButResumeRestarts) {
  Start(100, 0);
  PlantU32(0x2AFD58, 520);
  // The timer is not paused, so the start stays at 500 and the 20 ticks since then still count.
  // Resume moves it to 520 and drops them.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4DB96, timer, 0u);
  EXPECT_EQ(t().startTick, 500);
  Call<Thiscall, void(uint32_t)>(0x4DBC6, timer);
  EXPECT_EQ(t().startTick, 520);
  EXPECT_EQ(t().paused, 0);
  Call<Thiscall, void(uint32_t)>(0x4DBBC, timer);
  EXPECT_EQ(t().paused, 1);
  // Pausing again leaves the start where the first pause found it.
  PlantU32(0x2AFD58, 530);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4DB96, timer, 1u);
  EXPECT_EQ(t().startTick, 520);
  EXPECT_EQ(t().paused, 1);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudTimerTest, UnderATrackerTheTimerStandsLowerAndItsLabelShows) {
  Start(754, 0);
  // 10 x 300 ticks are 3000, or 750 seconds, which is 12 minutes 30 and still under the limit of
  // 754.
  for (int i = 0; i < 10; ++i) Tick(300);  // 750 s
  trackerListed = 0x6600;
  // The key decides whether a label is drawn at all; the text drawn is the wide string planted
  // next.
  PlantString(timer + 0x10, "label_key");
  memory::Store16(timer + 0x112, u'L');
  memory::Store16(timer + 0x114, 0);
  t().base.alpha = 64.5f;
  t().colour = 0x8026545F;
  Draw();
  EXPECT_EQ(parameters, (std::vector<std::string>{"0=12", "1=30"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "style FC 6 4026545F -1", "keyed clk 0 1000000",
                                             "box 640 121 CLOCK 1000000", "font 40665B43 64 0",
                                             "box 640 138 L 1000000", "state"}));
  // The lengths asked for, in order: 10 and 75 place the clock at 121, then 0 and 17 place the
  // label at 138.
  EXPECT_EQ(lengths, (std::vector<int32_t>{10, 75, 0, 17}));
  EXPECT_EQ(t().base.drawnX, 640.0f);
  EXPECT_EQ(t().base.drawnY, 121.0f);
}

TEST_F(HudTimerTest, APlacedTimerStandsAtItsPointAndNothingDrawsWithoutTime) {
  // One coordinate below 0 is no place: centred, 10 + 18 under the safe top.
  for (const auto& [px, py] : {std::pair{33.9f, -1.0f}, std::pair{-1.0f, 44.0f}}) {
    t().base.x = px;
    t().base.y = py;
    Draw();
    // The fourth call is the clock's box, after prepare, style and the keyed text.
    EXPECT_EQ(calls[3], "box 640 64 CLOCK 1000000") << px;
  }
  t().base.x = 33.9f;
  t().base.y = 44.0f;
  Draw();
  // A placed timer cuts its coordinates to whole numbers, so 33.9 draws at 33.
  EXPECT_EQ(calls[3], "box 33 44 CLOCK 1000000");
  t().base.displayTime = 0.0f;
  Draw();
  // Not even the prepare call is made, since the display time is tested before it.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hud
