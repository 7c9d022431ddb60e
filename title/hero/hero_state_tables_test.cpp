// The state classes' common slot 3: the state object keeps its hero at +4, in every state table,
// in the AI controller's and in their base's.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "host/testing/stand_in_testing.h"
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

// The AI controller's slots the characters' attacks reach do nothing: the controller, the
// direction handed to the pushes and the stack are as they were, the test answers 0, and each
// logs its first run.
using HeroAiControllerSlotsTest = testing_guest::StandInTest;

TEST_F(HeroAiControllerSlotsTest, TheAttacksNoticesAndPushesDoNothing) {
  dispatch::PlantVirtuals(kAiControllerVtable);
  const uint32_t controller = Alloc(500), direction = Alloc(12);
  for (uint32_t i = 4; i < 500; ++i) memory::Store8(controller + i, uint8_t(i * 3 + 7));
  memory::Store32(controller, kAiControllerVtable);
  memory::StoreF32(direction, 0.6f);
  memory::StoreF32(direction + 4, -0.8f);
  memory::StoreF32(direction + 8, 2.5f);
  const auto slot = [](uint32_t n) { return memory::Load32(kAiControllerVtable + 4 * n); };
  const uint32_t esp = c.esp;
  for (int twice = 0; twice < 2; ++twice) {
    Call<Thiscall, void(uint32_t)>(slot(6), controller);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(8), controller, 0);
    Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(9), controller, direction, 1.5f);
    Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(12), controller, direction, 3.25f);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(slot(14), controller)), 0u);
  }
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 500; ++i) ASSERT_EQ(memory::Load8(controller + i), uint8_t(i * 3 + 7)) << i;
  EXPECT_EQ(memory::LoadF32(direction), 0.6f);
  EXPECT_EQ(memory::LoadF32(direction + 4), -0.8f);
  EXPECT_EQ(memory::LoadF32(direction + 8), 2.5f);
  for (const char* name : {"AiControllerNoticeStandIn", "AiControllerWordStandIn", "AiControllerSecondPushStandIn",
                           "AiControllerPushStandIn", "AiControllerTestStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace hero
