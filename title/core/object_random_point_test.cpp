#include <cstdint>

#include "host/testing/guest_test.h"
#include "title/math/constants.h"

namespace core {
namespace {

using guest::Thiscall;

// The per-object generator at +52 drives both unit-sphere samplers: each component is
// NextRandomFloat x 2.0 - 1.0, a point outside the sphere is drawn again. From state 12 the
// first point, (-0.5186, -0.2660, -0.9279), lies outside (squared length 1.2008); the second,
// (-0.77587890625, -0.236663818359375, 0.18865966796875), is taken; the state ends at
// 2552661810 after six steps.
class ObjectRandomPointTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4954, 1.0f / 65536.0f);
    PlantF32(math::kTwo.kAddress, 2.0f);
    PlantF32(math::kOne.kAddress, 1.0f);
    object = AllocFilled(88);
    memory::Store32(object + 52, 12);
  }
  uint32_t object = 0;
};

TEST_F(ObjectRandomPointTest, InPlaceLeavesTheAcceptedPointInTheOutput) {
  const uint32_t out = AllocFilled(12);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x5A0A8, object, out);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(out), -0.77587890625f);
  EXPECT_EQ(memory::LoadF32(out + 4), -0.236663818359375f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.18865966796875f);
  EXPECT_EQ(memory::Load32(object + 52), 2552661810u);
}

TEST_F(ObjectRandomPointTest, ByResultCopiesTheAcceptedPointAndReturnsTheResult) {
  const uint32_t result = AllocFilled(12);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, object, result)), result);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(result), -0.77587890625f);
  EXPECT_EQ(memory::LoadF32(result + 4), -0.236663818359375f);
  EXPECT_EQ(memory::LoadF32(result + 8), 0.18865966796875f);
  EXPECT_EQ(memory::Load32(object + 52), 2552661810u);
}

}  // namespace
}  // namespace core
