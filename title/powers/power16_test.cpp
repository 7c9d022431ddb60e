#include "title/powers/power16.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using power_testing::PowerClassFixture;

class Power16Test : public PowerClassFixture {};

TEST_F(Power16Test, TheEffectComponentTestAnswersOneOrZeroNeverTheComponent) {
  const uint32_t o = MakeObject();
  memory::Store32(o + power_testing::kObjList, MakeVtable({0, 0, 0x10538A}));
  const auto carries = [&] { return Call<Cdecl, uint32_t(uint32_t)>(0xB88C7, o); };
  EXPECT_EQ(carries(), 0u);
  typeOfVtable[0x888000] = 0x1DD999;  // another kind of component
  const uint32_t other = Alloc(16);
  memory::Store32(other, 0x888000);
  Attached(o).push_back(other);
  EXPECT_EQ(carries(), 0u);
  typeOfVtable[0x888800] = 0x1DD888;
  const uint32_t effect = Alloc(16);
  memory::Store32(effect, 0x888800);
  Attached(o).push_back(effect);
  EXPECT_EQ(carries(), 1u);
  EXPECT_EQ(findTypes.back(), 0x1DD888u);
}

}  // namespace
}  // namespace powers
