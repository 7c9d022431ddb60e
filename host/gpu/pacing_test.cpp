#include "host/gpu/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace gpu {
namespace {

struct FakeClock {
  double now = 10.0;
  std::vector<double> sleeps;
  FramePacer Pacer() {
    return FramePacer([this] { return now; }, [this](double s) { sleeps.push_back(s), now += s; });
  }
};

TEST(FramePacerTest, HoldsFramesToTheCap) {
  FakeClock clock;
  FramePacer p = clock.Pacer();
  p.Pace(60);  // the first frame only starts the schedule
  EXPECT_TRUE(clock.sleeps.empty());
  clock.now += 0.005;  // a fast frame waits out the rest of its 1/60 s
  p.Pace(60);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(clock.sleeps[0], 1.0 / 60 - 0.005, 1e-9);
  EXPECT_NEAR(clock.now, 10.0 + 1.0 / 60, 1e-9);
  // A slightly late frame does not wait, and the schedule keeps its slots.
  clock.now += 1.0 / 60 + 0.002;
  p.Pace(60);
  EXPECT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(p.last(), 10.0 + 2.0 / 60, 1e-9);
}

TEST(FramePacerTest, LateFrameRestartsAndZeroMeansNoLimit) {
  FakeClock clock;
  FramePacer p = clock.Pacer();
  p.Pace(30);
  clock.now += 0.5;  // far behind: no burst of catch-up frames
  p.Pace(30);
  EXPECT_NEAR(p.last(), clock.now, 1e-9);
  clock.now += 0.001;
  p.Pace(30);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_NEAR(clock.sleeps[0], 1.0 / 30 - 0.001, 1e-9);
  clock.now += 0.001;
  p.Pace(0);
  EXPECT_EQ(clock.sleeps.size(), 1u);
}

// A system sleep that wakes early or late as told: the precise sleep sleeps again while more
// than the margin is left, and spins only through the last of it.
TEST(PreciseSleepTest, SleepsAgainUntilOnlyTheMarginIsLeftThenSpins) {
  struct Case {
    double seconds;
    std::vector<double> wakeFactors;  // each sleep lasts this share of what it was asked
    std::vector<double> expectedSleeps;
  };
  const double m = kSpinMargin;
  const double a = 0.010 - m;          // the first sleep of a 10 ms wait
  const double b = 0.010 - 0.5 * a;    // left after it woke halfway
  const Case cases[] = {
      {0.010, {1.0}, {a}},                           // wakes on time: only the margin is spun
      {0.010, {0.5, 1.0}, {a, b - m}},               // wakes early: sleeps again for the rest
      {0.010, {0.5, 0.25, 1.0}, {a, b - m, (b - 0.25 * (b - m)) - m}},
      {0.010, {1.02}, {a}},                          // wakes late inside the margin: spins less
      {m * 0.75, {}, {}},                            // no more than the margin: spin only
      {0.0, {}, {}},
  };
  for (const Case& c : cases) {
    double now = 5.0;
    std::vector<double> sleeps;
    int spins = 0;
    double spunFrom = -1;
    const double end = now + c.seconds;
    PreciseSleepWith(
        c.seconds, [&] { return now; },
        [&](double s) {
          ASSERT_LT(sleeps.size(), c.wakeFactors.size()) << "one sleep too many of " << c.seconds;
          EXPECT_EQ(spins, 0) << "a sleep after the spin began";
          now += s * c.wakeFactors[sleeps.size()];
          sleeps.push_back(s);
        },
        [&] {
          if (spins++ == 0) spunFrom = end - now;
          now += 0.00001;
        });
    ASSERT_EQ(sleeps.size(), c.expectedSleeps.size()) << c.seconds;
    for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_NEAR(sleeps[i], c.expectedSleeps[i], 1e-12) << c.seconds << " " << i;
    if (c.seconds > 0) {
      EXPECT_GE(now, end) << c.seconds;
      EXPECT_LE(spunFrom, m + 1e-12) << "spun with more than the margin left: " << c.seconds;
      EXPECT_GT(spins, 0) << c.seconds;
    } else {
      EXPECT_EQ(spins, 0);
    }
  }
}

}  // namespace
}  // namespace gpu
