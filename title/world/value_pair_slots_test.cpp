// The plain hit points' flag word answers 0 (no hit is ignored), leaves both floats as they
// were, and logs its first run. The current value (slots 9 get, 10 set) and the maximum (7 get,
// 8 set) are two floats apart: each getter answers what its setter was given last, a setter
// leaves the other float alone, and each of the four logs its first run.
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

TEST_F(ValuePairSlotsTest, CurrentAndMaximumAreKeptApart) {
  dispatch::PlantVirtuals(kPairTable);
  const uint32_t pair = Alloc(12);
  memory::Store32(pair, kPairTable);
  memory::StoreF32(pair + 4, 37.5f);
  memory::StoreF32(pair + 8, 120.25f);
  const auto slot = [](uint32_t n) { return memory::Load32(kPairTable + 4 * n); };
  const auto get = [&](uint32_t n) { return Call<Thiscall, double(uint32_t)>(slot(n), pair); };
  const auto set = [&](uint32_t n, float v) { Call<Thiscall, void(uint32_t, float)>(slot(n), pair, v); };
  const uint32_t esp = c.esp;
  EXPECT_EQ(get(9), 37.5);
  EXPECT_EQ(get(7), 120.25);
  set(10, 12.75f);
  EXPECT_EQ(get(9), 12.75);
  EXPECT_EQ(get(7), 120.25);
  set(8, 64.5f);
  EXPECT_EQ(get(7), 64.5);
  EXPECT_EQ(get(9), 12.75);
  set(10, -3.0f);  // a hit past zero keeps its sign: the owners test it
  EXPECT_EQ(get(9), -3.0);
  EXPECT_EQ(c.esp, esp);
  for (const char* name : {"ValuePairMaximumStandIn", "ValuePairSetMaximumStandIn", "ValuePairCurrentStandIn",
                           "ValuePairSetCurrentStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
