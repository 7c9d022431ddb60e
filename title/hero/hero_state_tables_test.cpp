// The state classes' common slot 3: the state object keeps its hero at +4, in every state table,
// in the AI controller's and in their base's.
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
                             kAiDefaultStateVtable, kAiKnockbackStateVtable, kAiStateBaseVtable};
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

// The default state's Enter and Exit change nothing in the state or its hero, and its
// AllowsChangeTo allows every state, the first and the last included.
TEST_F(HeroStateTablesTest, TheDefaultStatesOperationsChangeNothingAndAllowEveryState) {
  const uint32_t table = core::kHeroStates[0].vtable;
  dispatch::PlantVirtuals(table);
  const uint32_t state = Alloc(20), hero = Alloc(2048);
  memory::FillGuest(state, 0xA5, 20);
  memory::Store32(state, table);
  memory::Store32(state + 4, hero);
  memory::FillGuest(hero, 0x3C, 2048);
  Call<Thiscall, void(uint32_t)>(memory::Load32(table + 4 * kStateEnterSlot), state);
  Call<Thiscall, void(uint32_t)>(memory::Load32(table + 4 * kStateExitSlot), state);
  for (uint32_t i = 8; i < 20; ++i) EXPECT_EQ(memory::Load8(state + i), 0xA5) << i;
  for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(memory::Load8(hero + i), 0x3C) << i;
  for (int32_t s = 0; s <= 18; ++s)
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(memory::Load32(table + 4 * kStateAllowsSlot), state, s)), 1)
        << s;
}

}  // namespace
}  // namespace hero
