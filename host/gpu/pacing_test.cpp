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

}  // namespace
}  // namespace gpu
