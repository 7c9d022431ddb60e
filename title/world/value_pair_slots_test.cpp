// The plain hit points' flag word answers 0 (no hit is ignored), leaves both floats as they
// were, and logs its first run; the getters answer what the setters of the same value stored,
// the maximum (slots 7, 8) and the current value (9, 10) each in a float of its own, and each
// logs once.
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

TEST_F(ValuePairSlotsTest, EachGetterAnswersWhatItsSetterStored) {
  dispatch::PlantVirtuals(kPairTable);
  const uint32_t pair = Alloc(16);
  memory::FillGuest(pair, 0x5A, 16);
  memory::Store32(pair, kPairTable);
  const auto slot = [](uint32_t n) { return memory::Load32(kPairTable + 4 * n); };
  const uint32_t esp = c.esp;
  for (int run = 0; run < 2; ++run) {
    const float maximum = run ? 250.5f : 80.0f, current = run ? 12.75f : 64.25f;
    Call<Thiscall, void(uint32_t, float)>(slot(8), pair, maximum);
    Call<Thiscall, void(uint32_t, float)>(slot(10), pair, current);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(7), pair)), double(maximum));
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(9), pair)), double(current));
    EXPECT_EQ(c.esp, esp);
  }
  // The two values sit in the pair's two floats and nothing past them changes.
  EXPECT_EQ(memory::LoadF32(pair + 4), 250.5f);
  EXPECT_EQ(memory::LoadF32(pair + 8), 12.75f);
  for (uint32_t i = 12; i < 16; ++i) EXPECT_EQ(memory::Load8(pair + i), 0x5A) << i;
  EXPECT_EQ(memory::Load32(pair), kPairTable);
  for (const char* name : {"ValuePairMaximumStandIn", "ValuePairSetMaximumStandIn", "ValuePairCurrentStandIn",
                           "ValuePairSetCurrentStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
