// The plain hit points' flag word answers 0 (no hit is ignored), leaves both floats as they
// were, and logs its first run.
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

}  // namespace
}  // namespace world
