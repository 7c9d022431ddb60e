// The plain hit points' table as a disc lays it out: the flag word answers 0 (no hit is ignored)
// and leaves both floats as they were. The maximum (slots 7 and 8) is the float +4 and the current
// value (slots 9 and 10) the float +8: each setter keeps what its getter then answers, and leaves
// the other float alone. The maximum's setter and the current value's getter log their first run.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kPairTable = 0x1C292C;

class ValuePairSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    testing_guest::PlantDeclaredEntries(kPairTable);
    dispatch::PlantVirtuals(kPairTable);
  }
};

TEST_F(ValuePairSlotsTest, TheFlagWordIsZero) {
  const uint32_t pair = Alloc(12);
  memory::Store32(pair, kPairTable);
  memory::StoreF32(pair + 4, 37.5f);
  memory::StoreF32(pair + 8, 120.25f);
  const uint32_t slot5 = memory::Load32(kPairTable + 4 * 5);
  c.edx = 0x5A5A5A5A;
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(slot5, pair)), 0u);
  EXPECT_EQ(memory::LoadF32(pair + 4), 37.5f);
  EXPECT_EQ(memory::LoadF32(pair + 8), 120.25f);
}

TEST_F(ValuePairSlotsTest, TheMaximumIsTheFirstFloatAndTheCurrentValueTheSecond) {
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
  for (const char* name : {"ValuePairSetMaximumStandIn", "ValuePairCurrentStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
