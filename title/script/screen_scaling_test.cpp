/*
 * Calls the scaling routines by guest address and compares them with values worked out from the
 * same unit-scale constants. Display size and progressive scale come from fakes that read fixture
 * fields, so a test can change them at any time. Where intermediate rounding matters, a scoped
 * control word sets single precision first.
 */
#include "title/script/screen_scaling.h"

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;

class ScreenScalingTest : public testing_guest::GuestTest {
 protected:
  // The fakes capture this object and not the values, so assigning to these fields takes effect on
  // the next call.
  int32_t width = 640, height = 480;
  float scale = 0.05f;
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4990, 0.5f);  // the half that rounds away from zero
    Fake<Cdecl, int32_t()>(0x13FCF9, [this] { return width; });
    Fake<Cdecl, int32_t()>(0x13FD02, [this] { return height; });
    Fake<Cdecl, float()>(platform::kGetProgressiveScaleAt, [this] { return scale; });
  }
  int32_t X(float u) { return Call<Cdecl, int32_t(float)>(0x68AD9, u); }
  int32_t Y(float u) { return Call<Cdecl, int32_t(float)>(0x68B97, u); }
  int32_t Viewport(uint32_t at) { return Call<Cdecl, int32_t()>(at); }
};

// Dividing by width times unit scale gives an input worth exactly half a pixel more than two,
// which plain truncation would turn into 2 and not 3.
TEST_F(ScreenScalingTest, UnitsRoundHalvesAwayFromZero) {
  // A unit worth exactly -2.5 pixels and +2.5 pixels: the unit scale cancels against the width.
  const float half = 2.5f / (640.0f * kUnitScaleX0());
  EXPECT_EQ(X(0.0f), 0);
  EXPECT_EQ(X(half), 3);
  EXPECT_EQ(X(-half), -3);
  EXPECT_EQ(Y(1.0f / kUnitScaleY0()), 480);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x68C68, -10)), Y(-10.0f));
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x68C55, 7)), X(7.0f));
  // Far outside the int32 range, so the fixed overflow value is expected.
  EXPECT_EQ(X(1e30f), int32_t(0x80000000u));
}

// The viewport value is taken before the mode change and compared again at the end, since that
// area depends on the progressive scale alone.
TEST_F(ScreenScalingTest, ScaleModeChangesUnitsButNotTheDisplayModeArea) {
  const int32_t before = Viewport(0x68CF8);
  const float u = 1.0f / kUnitScaleX0();
  EXPECT_EQ(X(u), 640);
  Call<Cdecl, void(uint8_t)>(kSetScreenScaleModeAt, uint8_t(1));
  EXPECT_EQ(X(u), int32_t(640.0f * u * kUnitScaleX1() + 0.5f));
  // Control word 0x7F selects single precision, so each product is rounded as in the float
  // expression expected below.
  fpu::ScopedControlWord single(0x7F);
  EXPECT_EQ((Call<Cdecl, float(float)>(0x68CB4, 10.0f)), float(480.0f * 10.0f) * kUnitScaleY1());
  EXPECT_EQ(Viewport(0x68CF8), before);
}

// Widths scale by the display's width and the mode's horizontal unit scale (not the height's).
TEST_F(ScreenScalingTest, WidthsScaleByTheDisplayWidthInEachMode) {
  fpu::ScopedControlWord single(0x7F);
  width = 800, height = 600;
  EXPECT_EQ((Call<Cdecl, float(float)>(kScreenWidthScaledAt, 10.0f)), float(800.0f * 10.0f) * kUnitScaleX0());
  Call<Cdecl, void(uint8_t)>(kSetScreenScaleModeAt, uint8_t(1));
  EXPECT_EQ((Call<Cdecl, float(float)>(kScreenWidthScaledAt, -3.0f)), float(800.0f * -3.0f) * kUnitScaleX1());
  // Float results come back on the x87 register stack; a top of 0 shows that each one was taken
  // off again.
  EXPECT_EQ(c.fpuTop, 0u);
}

// At 0.05, 640 gives 32 and leaves 608, and 480 gives 24 and leaves 456. At full scale both
// margins vanish.
TEST_F(ScreenScalingTest, DisplayModeAreaAndItsMargin) {
  fpu::ScopedControlWord single(0x7F);
  scale = 0.05f;
  EXPECT_EQ(Viewport(0x68CF8), 32);
  EXPECT_EQ(Viewport(0x68D5D), 608);
  EXPECT_EQ(Viewport(0x68DCD), 24);
  EXPECT_EQ(Viewport(0x68E32), 456);
  scale = 1.0f;
  EXPECT_EQ(Viewport(0x68D5D), 0);
  EXPECT_EQ(Viewport(0x68E32), 0);
}

// Neighbours of 2^24 show the rounding to even: 16777217 goes down to 16777216, and 16777219 goes
// up to 16777220.
TEST_F(ScreenScalingTest, IntThroughFloatKeepsTwentyFourBits) {
  struct Case {
    int32_t in, out;
  } cases[] = {{0, 0}, {-5, -5}, {16777216, 16777216}, {-16777216, -16777216}, {16777217, 16777216},
               {16777219, 16777220}};
  for (const Case& k : cases) EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x68CED, k.in)), k.out) << k.in;
}

}  // namespace
}  // namespace script
