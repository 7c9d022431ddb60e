// The power layer's emitter component stand-in: nothing is attached, and it says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/testing/stand_in_testing.h"
#include "title/characters/beam_components.h"

namespace powers {
namespace {

class PowerStandInsTest : public testing_guest::StandInTest {};

TEST_F(PowerStandInsTest, TheEmitterComponentIsNotAttached) {
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ((Call<guest::Cdecl, uint8_t(uint32_t, uint32_t, float, uint32_t, int32_t, float, float, uint32_t,
                                          int32_t)>(characters::kAttachEmitterComponentAt, 0x6A00u, 0x6B00u, 2.0f,
                                                    0x6C00u, 20, 0.0f, 0.0f, 0xFFFEu, 4)),
              0);
  EXPECT_EQ(StandInLines("AttachEmitterComponent"), 1u);
}

}  // namespace
}  // namespace powers
