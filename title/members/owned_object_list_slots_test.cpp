// The component list's table: the walk the owners call with every hit and the notice the hero's
// teardown sends hand nothing on and keep the list as it is; the factor's setter and getter keep
// the list's own float (+8). Each stand-in logs once.
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kListTable = 0x1BA04C;

class ComponentListWalksTest : public testing_guest::StandInTest {};

TEST_F(ComponentListWalksTest, TheWalksAndTheTeardownNoticeKeepTheListAndTheFactorIsItsOwn) {
  dispatch::PlantVirtuals(kListTable);
  const auto slot = [](uint32_t n) { return memory::Load32(kListTable + 4 * n); };
  const uint32_t list = Alloc(24), node = Alloc(16), record = Alloc(32);
  memory::FillGuest(list, 0x3D, 24);
  memory::Store32(list, kListTable);
  memory::Store32(list + 4, node);
  memory::StoreF32(list + 8, 1.0f);
  memory::FillGuest(node, 0x6E, 16);
  memory::FillGuest(record, 0x2B, 32);
  const uint32_t esp = c.esp;
  for (int run = 0; run < 2; ++run) {
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(9), list, record);
    Call<Thiscall, void(uint32_t)>(slot(11), list);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(memory::Load32(list), kListTable);
  EXPECT_EQ(memory::Load32(list + 4), node);
  EXPECT_EQ(memory::LoadF32(list + 8), 1.0f);
  for (uint32_t i = 12; i < 24; ++i) EXPECT_EQ(memory::Load8(list + i), 0x3D) << i;
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::Load8(node + i), 0x6E) << i;
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(memory::Load8(record + i), 0x2B) << i;
  // The defeated state hands the list 1.0; any factor given is the one answered.
  for (const float factor : {1.0f, 0.375f, 6.5f}) {
    Call<Thiscall, void(uint32_t, float)>(slot(12), list, factor);
    EXPECT_EQ(memory::LoadF32(list + 8), factor);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(13), list)), double(factor));
  }
  for (const char* name : {"ComponentListHitStandIn",
                           "ComponentListSwitchOffStandIn", "ComponentListSetFactorStandIn",
                           "ComponentListFactorStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace members
