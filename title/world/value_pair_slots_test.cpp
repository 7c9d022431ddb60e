// The plain hit points' flag word answers 0 (no hit is ignored), leaves both floats as they
// were, and logs its first run. The maximum (slots 7 and 8) is the float +4 and the current value
// (slots 9 and 10) the float +8: each setter keeps what its getter then answers, and leaves the
// other float alone.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kPairTable = 0x1C292C;

class ValuePairSlotsTest : public testing_guest::StandInTest {};

TEST_F(ValuePairSlotsTest, TheFlagWordIsZero) {
  dispatch::PlantVirtuals(kPairTable);
  const uint32_t pair = Alloc(12);
  memory::Store32(pair, kPairTable);
  memory::StoreF32(pair + 4, 37.5f);
  memory::StoreF32(pair + 8, 120.25f);
  const uint32_t slot5 = memory::Load32(kPairTable + 4 * 5);
  for (int run = 0; run < 2; ++run) EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(slot5, pair)), 0u);
  EXPECT_EQ(memory::LoadF32(pair + 4), 37.5f);
  EXPECT_EQ(memory::LoadF32(pair + 8), 120.25f);
  EXPECT_EQ(StandInLines("ValuePairFlagsStandIn"), 1u);
}

TEST_F(ValuePairSlotsTest, TheMaximumIsTheFirstFloatAndTheCurrentValueTheSecond) {
  dispatch::PlantVirtuals(kPairTable);
  const uint32_t pair = Alloc(16);
  memory::Store32(pair, kPairTable);
  memory::StoreF32(pair + 4, 37.5f);
  memory::StoreF32(pair + 8, 120.25f);
  memory::Store32(pair + 12, 0x5A5A5A5Au);
  const auto slot = [](uint32_t n) { return memory::Load32(kPairTable + 4 * n); };
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(7), pair)), 37.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(9), pair)), 120.25);
  Call<Thiscall, void(uint32_t, float)>(slot(8), pair, 64.0f);
  EXPECT_EQ(memory::LoadF32(pair + 4), 64.0f);
  EXPECT_EQ(memory::LoadF32(pair + 8), 120.25f);
  Call<Thiscall, void(uint32_t, float)>(slot(10), pair, -3.5f);
  EXPECT_EQ(memory::LoadF32(pair + 8), -3.5f);
  EXPECT_EQ(memory::LoadF32(pair + 4), 64.0f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(7), pair)), 64.0);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(9), pair)), -3.5);
  EXPECT_EQ(memory::Load32(pair), kPairTable);
  EXPECT_EQ(memory::Load32(pair + 12), 0x5A5A5A5Au);
  for (const char* name : {"ValuePairMaximumStandIn", "ValuePairSetMaximumStandIn", "ValuePairCurrentStandIn",
                           "ValuePairSetCurrentStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
