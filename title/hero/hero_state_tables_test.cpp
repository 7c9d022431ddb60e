// The state classes' common slot 3: the state object keeps its hero at +4, in every state table
// and in the AI controller's.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Thiscall;

class HeroStateTablesTest : public testing_guest::GuestTest {};

TEST_F(HeroStateTablesTest, SlotThreeOfEveryStateTableBindsTheStateToItsHero) {
  const uint32_t tables[] = {core::kHeroStates[0].vtable, core::kHeroStates[10].vtable, core::kHeroStates[18].vtable,
                             kAiDefaultStateVtable, kAiKnockbackStateVtable};
  uint32_t hero = 0x51000;
  for (const uint32_t table : tables) {
    EXPECT_GE(dispatch::PlantVirtuals(table), 1u);
    const uint32_t state = Alloc(16);
    memory::FillGuest(state, 0xA5, 16);
    memory::Store32(state, table);
    hero += 0x100;
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(table + 4 * kStateBindSlot), state, hero);
    EXPECT_EQ(memory::Load32(state + 4), hero) << std::hex << table;
    EXPECT_EQ(memory::Load32(state), table);
    EXPECT_EQ(memory::Load32(state + 8), 0xA5A5A5A5u);
  }
}

}  // namespace
}  // namespace hero
