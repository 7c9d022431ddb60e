#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr uint32_t kResetAt = 0x3C278;
constexpr uint32_t kAddRingAt = 0x3C30C;
constexpr uint32_t kAdvanceAt = 0x3C2EC;
constexpr uint32_t kAddAtAngleAt = 0x3C4EE;
constexpr uint32_t kGrowth = 0x2C0D30;

using AddAtAngleSig = void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t);

class RingsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4B34, 4.0f);
    PlantF32(0x1B4788, 3.0f);
    Fake<Cdecl, uint32_t(float, float, float)>(0x51A55, [](float, float, float) { return 0xFF102030u; });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    Call<Cdecl, void()>(kResetAt);
  }
  uint32_t Add(float x, float y, float z, int16_t stage = 0) {
    Ptr<Vec3f> p = New<Vec3f>(), a = New<Vec3f>(), b = New<Vec3f>();
    *p = {x, y, z};
    *a = {1, 0, 0};
    *b = {0, 1, 0};
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, int16_t)>(kAddRingAt, p.address, a.address, b.address, stage);
  }
  int growing() {
    int n = 0;
    for (uint32_t i = 0; i < 16; ++i) n += memory::Load32(kGrowth + 20 * i + 4) != 0;
    return n;
  }
};

TEST_F(RingsTest, EntriesAreStoredAsScaledWords) {
  const uint32_t e = Add(10.0f, -20.0f, -2.0f, 21);
  ASSERT_NE(e, 0u);
  const int16_t expect[16] = {0x30, 0x20, 0x10, 128, 40, -80, 4, 0, 4, 0, 0, 21, 0, 4, 0, 1};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(int16_t(memory::Load16(e + 2 * i)), expect[i]) << i;
  const uint32_t block = e;  // the first entry starts its block
  EXPECT_EQ(int16_t(memory::Load16(block + 1012)), -2);
  EXPECT_EQ(int16_t(memory::Load16(block + 1014)), 0);
  EXPECT_EQ(memory::Load32(block + 1004), 0x14000040u);
  EXPECT_EQ(memory::Load32(0x2C0E70), 1u);
}

TEST_F(RingsTest, RingsOutsideTheGridOrInAFullBlockAreRefused) {
  struct Case {
    float x, y;
  } outside[] = {{-7681.0f, 0.0f}, {0.0f, 7680.0f}, {8000.0f, 8000.0f}};
  for (const Case& k : outside) EXPECT_EQ(Add(k.x, k.y, 0.0f), 0u) << k.x << "," << k.y;
  for (int i = 0; i < 31; ++i) ASSERT_NE(Add(5.0f, 5.0f, 0.0f), 0u) << i;
  EXPECT_EQ(Add(5.0f, 5.0f, 0.0f), 0u);
  // A refused ring registers no growth.
  Call<Cdecl, AddAtAngleSig>(kAddAtAngleAt, 5.0f, 5.0f, 0.0f, int16_t(0), 2.0f, int16_t(0), uint8_t(1), 1);
  EXPECT_EQ(growing(), 0);
}

TEST_F(RingsTest, TheSeventeenthGrowerGetsNoSlot) {
  for (int i = 0; i < 17; ++i)
    Call<Cdecl, AddAtAngleSig>(kAddAtAngleAt, float(600 * i % 7000), 0.0f, 0.0f, int16_t(0), 2.0f, int16_t(0),
                               uint8_t(1 + i % 2), 1);
  EXPECT_EQ(growing(), 16);
  EXPECT_EQ(memory::Load32(0x2C0E70), 17u);
  EXPECT_EQ(memory::Load8(kGrowth + 20), 2);
  EXPECT_EQ(memory::LoadF32(kGrowth + 16), 2.0f);
}

TEST_F(RingsTest, StagesStopAtTwentyThree) {
  const uint32_t e = Add(0.0f, 0.0f, 0.0f, 21);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 0u);
  EXPECT_EQ(memory::Load16(e + 22), 23);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, 0)), 0u);
}

}  // namespace
}  // namespace mainloop
