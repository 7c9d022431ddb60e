#include "title/script/hero_power_names.h"

#include "host/testing/guest_test.h"

namespace script {
namespace {

class HeroPowerNamesTest : public testing_guest::GuestTest {};

// Row by hero (40 bytes), column by power; the first and last of a row and rows past the first.
TEST_F(HeroPowerNamesTest, TheNameComesFromTheHerosRowOfTen) {
  for (uint32_t hero = 0; hero < 3; ++hero)
    for (uint32_t power = 0; power < 10; ++power)
      PlantU32(0x1BAF10 + 40 * hero + 4 * power, 0x1C0000 + 0x100 * hero + power);
  struct Case {
    int32_t hero, power;
    uint32_t name;
  };
  for (Case k : {Case{0, 0, 0x1C0000}, Case{0, 9, 0x1C0009}, Case{1, 0, 0x1C0100}, Case{2, 7, 0x1C0207}}) {
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t, int32_t)>(0x70B46, k.hero, k.power)), k.name)
        << k.hero << " " << k.power;
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace script
