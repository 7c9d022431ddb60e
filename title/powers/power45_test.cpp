#include "title/powers/power45.h"

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

class Power45Test : public PowersTest {};

TEST_F(Power45Test, DescriptorOfHeroSix) {
  PlantString(0x1BB3F4, "embers");
  Call<Thiscall, uint32_t(uint32_t)>(kPower45ConstructAt, kPower45Descriptor);
  const PowerDescriptor& d = Descriptor(kPower45Descriptor);
  EXPECT_EQ(d.vtable, 0x1BF6E0u);
  EXPECT_EQ(d.id, 45u);
  EXPECT_EQ(d.heroIndex, 6);
  EXPECT_STREQ(d.keyName, "embers");
  const uint8_t flags[6] = {1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

TEST_F(Power45Test, TheEmberDataWords) {
  const uint32_t entries[] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
  const uint32_t words[] = {0x1E5714, 0x1E5718, 0x1E571C, 0x1E5720, 0x1E5724};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entries[i], 0x12345u)), words[i]) << i;
  }
}

}  // namespace
}  // namespace powers
