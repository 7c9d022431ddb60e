#include "host/gpu/window_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gpu {
namespace {

struct FitCase {
  uint32_t frameWidth, frameHeight, windowWidth, windowHeight;
  WindowRect expected;
};

// Worked by hand: the side that fills the window is the window's; the other is the frame's
// shape at that scale, to the nearest pixel; the picture is centred, an odd pixel left over
// going to the right or bottom bar.
constexpr FitCase kFitCases[] = {
    {1280, 720, 1280, 1024, {0, 152, 1280, 720}},   // 5:4 desktop: bars of 152 above and below
    {1280, 720, 1920, 1200, {0, 60, 1920, 1080}},   // 16:10
    {1280, 720, 1440, 900, {0, 45, 1440, 810}},     // 16:10
    {1280, 720, 1024, 768, {0, 96, 1024, 576}},     // 4:3
    {1280, 720, 1280, 720, {0, 0, 1280, 720}},      // the frame's own size and shape
    {1280, 720, 1920, 1080, {0, 0, 1920, 1080}},    // its shape, larger
    {1280, 720, 2560, 1080, {320, 0, 1920, 1080}},  // wider: bars left and right
    {1280, 720, 1001, 1000, {0, 218, 1001, 563}},   // 563.06 rounds down; 437 left: 218 above, 219 below
    {1280, 720, 1002, 700, {0, 68, 1002, 564}},     // 563.63 rounds up
    {1280, 720, 999, 333, {203, 0, 592, 333}},      // 592.0 wide; 407 left: 203 left, 204 right
    {1280, 720, 1, 1, {0, 0, 1, 1}},                // never less than a pixel
    {1280, 720, 1, 1000, {0, 499, 1, 1}},
    {1280, 720, 3000, 1, {1499, 0, 2, 1}},          // 1.78 rounds to 2
    {2000, 1, 3, 3, {0, 1, 3, 1}},                  // 0.0015 high is still a pixel
    {1, 2000, 3, 3, {1, 0, 1, 3}},                  // and so is 0.0015 wide
    {640, 480, 1280, 720, {160, 0, 960, 720}},      // a 4:3 frame on a 16:9 window
    {640, 480, 1280, 1024, {0, 32, 1280, 960}},
    {0, 720, 800, 600, {0, 0, 800, 600}},           // no frame to keep the shape of
    {1280, 0, 800, 600, {0, 0, 800, 600}},
    {1280, 720, 0, 0, {0, 0, 0, 0}},
};

TEST(FitToWindowTest, ScalesToFitAndCentres) {
  for (const FitCase& f : kFitCases) {
    WindowRect r = FitToWindow(f.frameWidth, f.frameHeight, f.windowWidth, f.windowHeight);
    SCOPED_TRACE(testing::Message() << f.frameWidth << "x" << f.frameHeight << " in " << f.windowWidth << "x"
                                    << f.windowHeight);
    EXPECT_EQ(r.x, f.expected.x);
    EXPECT_EQ(r.y, f.expected.y);
    EXPECT_EQ(r.width, f.expected.width);
    EXPECT_EQ(r.height, f.expected.height);
  }
}

// Every window up to 300 x 300 for a 16:9 and a 4:3 frame: the picture lies inside the window,
// fills one side, is centred to within the odd pixel and keeps the frame's shape to within
// half a pixel of the side that was scaled.
TEST(FitToWindowTest, EveryWindowKeepsTheShapeInside) {
  struct Frame {
    uint32_t w, h;
  };
  for (Frame f : {Frame{1280, 720}, Frame{640, 480}}) {
    for (uint32_t ww = 1; ww <= 300; ++ww) {
      for (uint32_t wh = 1; wh <= 300; ++wh) {
        WindowRect r = FitToWindow(f.w, f.h, ww, wh);
        auto where = [&] { return testing::Message() << f.w << "x" << f.h << " in " << ww << "x" << wh; };
        ASSERT_TRUE(r.width >= 1 && r.height >= 1) << where();
        ASSERT_TRUE(r.x + r.width <= ww && r.y + r.height <= wh) << where();
        ASSERT_TRUE(r.width == ww || r.height == wh) << where();
        const uint32_t right = ww - r.x - r.width, bottom = wh - r.y - r.height;
        ASSERT_TRUE(right == r.x || right == r.x + 1) << where();
        ASSERT_TRUE(bottom == r.y || bottom == r.y + 1) << where();
        // |width / height - w / h| in units of the scaled side: within half a pixel, unless the
        // one-pixel floor holds it up.
        const int64_t error = r.width == ww ? std::llabs(int64_t(2) * r.height * f.w - int64_t(2) * ww * f.h)
                                            : std::llabs(int64_t(2) * r.width * f.h - int64_t(2) * wh * f.w);
        const int64_t half = r.width == ww ? f.w : f.h;
        if (r.width > 1 && r.height > 1) {
          ASSERT_LE(error, half) << where();
        }
      }
    }
  }
}

}  // namespace
}  // namespace gpu
