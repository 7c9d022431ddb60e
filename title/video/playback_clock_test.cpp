#include "title/video/playback_clock.h"

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace video {
namespace {

using guest::Stdcall;
using U = uint32_t;

// A counter of 1 MHz and a tick count the test moves by hand.
class PlaybackClockTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Stdcall, U(U)>(libs::kQueryPerformanceFrequencyAt, [this](U out) {
      memory::Store64(out, 1000000);
      return frequencyAnswer;
    });
    Fake<Stdcall, U(U)>(libs::kQueryPerformanceCounterAt, [this](U out) {
      memory::Store64(out, counter);
      return 1u;
    });
    Fake<Stdcall, U()>(libs::kGetTickCountAt, [this] { return tick; });
    PlantU32(0x4ACFB0, 1);
    PlantU32(0x4ACFB4, 0);
  }
  // Moves the counter by ms and the tick count by tickMs.
  U Advance(uint64_t ms, U tickMs) {
    counter += ms * 1000;
    tick += tickMs;
    return PlaybackClock(c);
  }
  uint64_t counter = 5000000000ull;
  U tick = 0x10000, frequencyAnswer = 1;
};

// The counter moves 1000 ms; the tick count by the step: 200 ms either way is kept, 201 is
// taken into the correction.
TEST_F(PlaybackClockTest, MismatchesAbove200AreCorrected) {
  struct Case {
    U tickStep;
    U expected;
    U correction;
  } cases[] = {{1000, 1000, 0}, {1200, 1000, 0}, {800, 1000, 0}, {1201, 1201, 201}, {799, 799, U(-201)}};
  for (const Case& k : cases) {
    PlantU32(0x4ACFB0, 1);
    PlantU32(0x4ACFB4, 0);
    ASSERT_EQ(PlaybackClock(c), 0u);
    EXPECT_EQ(Advance(1000, k.tickStep), k.expected) << k.tickStep;
    EXPECT_EQ(ClockCorrection, k.correction) << k.tickStep;
    // The correction holds for later readings.
    EXPECT_EQ(Advance(10, 10), k.expected + 10) << k.tickStep;
  }
}

TEST_F(PlaybackClockTest, NeverStepsBackAndFallsBackToTheTickCount) {
  PlaybackClock(c);
  EXPECT_EQ(Advance(5000, 5000), 5000u);
  // A reading 3000 ms lower on both counts: the last value stands and nothing changes.
  const U lastTick = ClockLastTick;
  counter -= 3000 * 1000;
  tick -= 3000;
  EXPECT_EQ(PlaybackClock(c), 5000u);
  EXPECT_EQ(ClockLastValue, 5000u);
  EXPECT_EQ(ClockLastTick, lastTick);
  EXPECT_EQ(ClockCorrection, 0u);
  // No counter: the tick count is the clock.
  PlantU32(0x4ACFB0, 1);
  frequencyAnswer = 0;
  tick = 0x2345;
  EXPECT_EQ(PlaybackClock(c), 0x2345u);
  tick = 0x2400;
  EXPECT_EQ(PlaybackClock(c), 0x2400u);
}

}  // namespace
}  // namespace video
