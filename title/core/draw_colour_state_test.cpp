/*
 * Checks that copying the colour offsets and resetting the draw colour state each touch only their
 * own fields. SetUp gives every colour word its own value, so a write to the wrong place shows up,
 * and each test calls one routine at its guest address and compares the whole state.
 */
#include "host/testing/guest_test.h"
#include "title/core/lighting.h"

namespace core {
namespace {

constexpr uint32_t kCopyColourOffsetsAt = 0x50C0B;
constexpr uint32_t kResetColourStateAt = 0x50C3A;

class DrawColourStateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    DrawColourState& d = ColourState();
    for (int16_t k = 0; k < 4; ++k) {
      d.fill[k] = int16_t(11 + k);
      d.colourA[k] = int16_t(21 + k);
      d.colourB[k] = int16_t(31 + k);
    }
    d.scale0 = 0.5f;
    // With 40 in the settings, an offset of 128 would come out as 168 if the two were added.
    Settings().baseB[0] = 40;  // the settings' colour B is not added in
  }
};

TEST_F(DrawColourStateTest, TheOffsetsAreCopiedUnchangedIntoColourB) {
  // The record has a word past its four, and the state one past colour B: neither is copied.
  const uint32_t record = Alloc(12);
  const int16_t offsets[4] = {128, -5, 255, 7};
  for (uint32_t k = 0; k < 4; ++k) memory::Store16(record + 2 * k, uint16_t(offsets[k]));
  memory::Store16(record + 8, 0x5555);
  memory::Store16(kDrawColourState + 36, 0x7777);
  Call<guest::Cdecl, void(uint32_t)>(kCopyColourOffsetsAt, record);
  // The caller removes the argument under this convention, so the stack pointer must be back at
  // its start.
  EXPECT_EQ(c.esp, kStackTop);
  const DrawColourState& d = ColourState();
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(d.colourB[k], offsets[k]) << k;
    EXPECT_EQ(d.fill[k], 11 + int(k)) << k;
    EXPECT_EQ(d.colourA[k], 21 + int(k)) << k;
  }
  EXPECT_EQ(memory::Load16(kDrawColourState + 36), 0x7777);  // nothing past colour B
}

TEST_F(DrawColourStateTest, TheResetClearsFillAndColourAAndTurnsTheLightsOff) {
  LightsOff = 0;
  // A separate flag from LightsOff, which the reset has to leave alone.
  PointLightsOff = 0;
  Call<guest::Cdecl, void()>(kResetColourStateAt);
  const DrawColourState& d = ColourState();
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(d.fill[k], 0) << k;
    EXPECT_EQ(d.colourA[k], 0) << k;
    EXPECT_EQ(d.colourB[k], 31 + int(k)) << k;
  }
  EXPECT_EQ(d.scale0, 0.5f);
  EXPECT_EQ(LightsOff, 1);
  EXPECT_EQ(PointLightsOff, 0);
}

}  // namespace
}  // namespace core
