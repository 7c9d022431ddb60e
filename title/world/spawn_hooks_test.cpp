#include "title/world/spawn_hooks.h"

#include "title/core/object_names.h"
#include "title/core/object_queries.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class SpawnHooksTest : public WorldTest {};

// The real setters store the factory and the quarter-turn test; twice changes nothing.
TEST_F(SpawnHooksTest, InstallsTheFactoryAndTheQuarterTurnTest) {
  core::EventHook = 0x1111;
  core::RecordFilterHook = 0x2222;
  for (int i = 0; i < 2; ++i) {
    Call<Cdecl, void()>(0xE58C7);
    EXPECT_EQ(uint32_t(core::EventHook), 0xE3934u);
    EXPECT_EQ(uint32_t(core::RecordFilterHook), 0xE29E6u);
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace world
